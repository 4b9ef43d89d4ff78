// Memory running out anywhere in the converter's process: in its own code,
// in the image library and in the C++ runtime.  The real wlzconv program is
// run on a small working folder with an allocator wrapper loaded into it
// (tests/preload/failalloc.cpp) that fails one allocation, the n-th of the
// main thread or the n-th made by the workers, for every n in turn.  Every
// run must end within 30 s, either with status 0, the closing line and
// exactly the right slices, or with status 1 and a message that says that
// memory ran out or names the slice that could not be written; slice files
// stay whole (the old ones or the new ones), no temporary file is left and
// nothing is written outside the output folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "WlzFile.h"
#include "WlzTestObjects.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace wlzt;

const char *const kProgram = WLZ_TEST_BINARY_DIR "/app/wlzconv";
const char *const kFailAlloc = WLZ_FAILALLOC_LIBRARY;
const int kSeconds = 30;
const int kPlanes = 10;

// Runs the converter in `dir` with `extra` added to the environment; a run
// that has not ended after kSeconds is killed.  Everything the child needs
// is made before the fork, since the test runs several children at once
// from several threads.
TimedRun run_converter(const std::string &dir, const std::vector<std::string> &extra)
{
  std::vector<std::string> env(extra);
  for(char **e = environ; *e != nullptr; ++e)
  {
    const std::string s(*e);
    const std::string key = s.substr(0, s.find('='));
    if(std::none_of(extra.begin(), extra.end(), [&](const std::string &x) { return x.compare(0, key.size() + 1, key + "=") == 0; }))
      env.push_back(s);
  }
  std::vector<char *> envp;
  for(std::string &s : env)
    envp.push_back(&s[0]);
  envp.push_back(nullptr);
  char *const argv[] = {const_cast<char *>("wlzconv"), nullptr};
  return run_timed(
      [&]() {
        if(chdir(dir.c_str()) == 0)
          execve(kProgram, argv, envp.data());
      },
      kSeconds);
}

std::string read_bytes(const fs::path &p)
{
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool write_object(const fs::path &p, WlzObject *obj)
{
  FILE *fp = std::fopen(p.c_str(), "wb");
  if(fp == nullptr)
    return false;
  const bool ok = WlzWriteObj(fp, obj) == WLZ_ERR_NONE;
  return (std::fclose(fp) == 0) && ok;
}

std::string slice_name(int k)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "Slice%03d.png", k);
  return buf;
}

// Every entry below `root`, as paths relative to it.
std::set<std::string> entries_below(const fs::path &root)
{
  std::set<std::string> all;
  std::error_code ec;
  for(fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    all.insert(fs::relative(it->path(), root).string());
  return all;
}

enum class Outcome
{
  done,          // status 0 with the right slices
  error,         // status 1 saying that memory ran out or naming the slice
  hang,          // killed at the deadline
  abort,         // SIGABRT
  segv,          // SIGSEGV or SIGBUS
  other_signal,  // any other signal
  lost_slices,   // status 0 over slices that are not the right ones
  wrong_output,  // a broken slice, a temporary file left, output elsewhere
  other_status   // any other exit status, or status 1 with another message
};

const char *outcome_name(Outcome o)
{
  switch(o)
  {
    case Outcome::done: return "done";
    case Outcome::error: return "error";
    case Outcome::hang: return "hang";
    case Outcome::abort: return "abort";
    case Outcome::segv: return "segv";
    case Outcome::other_signal: return "other signal";
    case Outcome::lost_slices: return "success over lost slices";
    case Outcome::wrong_output: return "wrong output";
    case Outcome::other_status: return "other status";
  }
  return "?";
}

class ConvertMemory : public testing::Test
{
protected:
  // The working folder every run starts from: IN with a 2D object over
  // ragged intervals and a 3D object whose planes hold tables of every
  // kind, an empty plane and a plane without a table; OUT with slices of
  // an earlier run, which a failed run must leave whole.
  static void SetUpTestSuite()
  {
    root_ = fs::temp_directory_path() / ("wlzconv-memory-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path work = root_ / "template";
    fs::create_directories(work / "IN");
    fs::create_directories(work / "OUT" / "stack");

    Obj flat(MakeIntvl2D(WLZ_GREY_UBYTE, 3, 5, 40,
                         {{{0, 4}, {20, 35}}, {{2, 3}}, {}, {{0, 35}}, {{10, 12}, {30, 31}}}));
    ASSERT_TRUE(write_object(work / "IN" / "flat.wlz", flat.get()));

    std::vector<WlzObject *> planes;
    for(int k = 0; k < kPlanes; ++k)
    {
      if(k == 4)
      {
        planes.push_back(nullptr);
        continue;
      }
      WlzIntervalDomain *d = (k % 3 == 1) ? RectDomain(k, k + 14, 2, 25)
                                          : MakeIntvlDomain(k, 2, 25, std::vector<Intervals>(15, {{0, 5}, {9, 9 + k}}));
      auto f = [k](int line, int col) { return (k * 31 + line * 7 + col * 5) % 256; };
      if(k == 7)
        planes.push_back(Obj2D(d));
      else
        planes.push_back(Obj2D(d, TableFor(d, static_cast<WlzGreyTableKind>(k % 3), WLZ_GREY_UBYTE, 0, f)));
    }
    Obj stack(Obj3D(1, planes, 17.0, WLZ_GREY_UBYTE));
    ASSERT_TRUE(write_object(work / "IN" / "stack.wlz", stack.get()));

    for(int k = 0; k < kPlanes; ++k)
    {
      std::ofstream old(work / "OUT" / "stack" / slice_name(k), std::ios::binary);
      old << "a slice of an earlier run, number " << k;
    }

    // What a run in which nothing fails leaves, beside what was there.
    const fs::path clean = root_ / "clean";
    fs::copy(work, clean, fs::copy_options::recursive);
    const TimedRun r = run_converter(clean.string(), {});
    ASSERT_EQ(r.status, 0) << r.out;
    for(const fs::path &side : {work, clean})
      for(const std::string &e : entries_below(side))
        if(e.compare(0, 4, "OUT/") == 0 || e == "OUT")
          old_.emplace(e, std::string());
    for(auto &kv : old_)
    {
      const fs::path was = work / kv.first, now = clean / kv.first;
      kv.second = fs::is_regular_file(was) ? read_bytes(was) : std::string(1, '\0');
      if(fs::is_regular_file(now))
        new_[kv.first] = read_bytes(now);
    }
    ASSERT_EQ(new_.size(), static_cast<std::size_t>(kPlanes + 1)) << "the slices of both objects";
    for(const auto &kv : new_)
      ASSERT_NE(old_[kv.first], kv.second) << kv.first;
  }

  static void TearDownTestSuite() { fs::remove_all(root_); }

  // How a run ended, judged on its exit, its transcript and what it left
  // in its working folder `work`.
  static Outcome judge(const fs::path &work, const TimedRun &r, std::string *why)
  {
    if(r.hung)
      return Outcome::hang;
    if(r.signal == SIGABRT)
      return Outcome::abort;
    if(r.signal == SIGSEGV || r.signal == SIGBUS)
      return Outcome::segv;
    if(r.signal != 0)
      return Outcome::other_signal;
    // Only the output folders and the slices' own names; a run that ends
    // well leaves every slice new, any other leaves each slice whole, the
    // old one, the new one or, where there was none, none.
    for(const std::string &e : entries_below(work))
    {
      if(e == "IN" || e.compare(0, 3, "IN/") == 0)
        continue;
      if(old_.count(e) == 0)
      {
        *why = "left " + e;
        return Outcome::wrong_output;
      }
    }
    std::size_t fresh = 0;
    std::string broken;
    for(const auto &kv : new_)
    {
      const fs::path p = work / kv.first;
      const std::string now = fs::exists(p) ? read_bytes(p) : std::string(1, '\0');
      if(now == kv.second)
        ++fresh;
      else if(now != old_[kv.first] && broken.empty())
        broken = kv.first + " is neither the old slice nor the new one";
    }
    if(r.status == 0)
    {
      const bool finished = r.out.find("\nFINISHED SUCCESSFULLY!\n") != std::string::npos;
      if(!finished || fresh != new_.size())
      {
        *why = std::to_string(fresh) + " of " + std::to_string(new_.size()) + " slices written";
        return Outcome::lost_slices;
      }
      return Outcome::done;
    }
    if(!broken.empty())
    {
      *why = broken;
      return Outcome::wrong_output;
    }
    // A run that fails says that memory ran out or names the slice it
    // could not write.  Memory that the C library's own start-up cannot
    // have, before the program runs, is reported by that library in its
    // own words.
    if(r.status == 1 && (r.out.find("ERROR: Memory Allocation failed...") != std::string::npos ||
                         r.out.find("ERROR: Writing PNG slice ") != std::string::npos ||
                         r.out.find("Out of memory") != std::string::npos))
      return Outcome::error;
    *why = "status " + std::to_string(r.status);
    return Outcome::other_status;
  }

  struct Tally
  {
    long points = 0;
    std::map<Outcome, long> by;
    std::map<Outcome, std::string> first;  // the first run of each bad kind
  };

  // Fails allocation n of the threads that `variable` names, for n from 1
  // to `points`, several runs at a time.
  static Tally sweep(const char *variable, long points)
  {
    Tally t;
    t.points = points;
    std::mutex lock;
    std::atomic<long> next(1);
    auto worker = [&]() {
      for(;;)
      {
        const long n = next++;
        if(n > points)
          return;
        const fs::path work = root_ / (std::string(variable) + "-" + std::to_string(n));
        fs::copy(root_ / "template", work, fs::copy_options::recursive);
        const TimedRun r = run_converter(work.string(), {std::string("LD_PRELOAD=") + kFailAlloc,
                                                    std::string(variable) + "=" + std::to_string(n),
                                                    asan_options()});
        std::string why;
        const Outcome o = judge(work, r, &why);
        std::error_code ec;
        fs::remove_all(work, ec);
        std::lock_guard<std::mutex> g(lock);
        ++t.by[o];
        if(o != Outcome::done && o != Outcome::error && t.first.count(o) == 0)
        {
          const std::string tail = r.out.size() > 600 ? r.out.substr(r.out.size() - 600) : r.out;
          t.first[o] = std::string(variable) + "=" + std::to_string(n) + ": " + why + "\n" + tail;
        }
      }
    };
    std::vector<std::thread> pool;
    const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    for(unsigned i = 0; i < hw; ++i)
      pool.emplace_back(worker);
    for(std::thread &th : pool)
      th.join();
    return t;
  }

  // A sanitizer runtime in the program must accept the wrapper before it in
  // the search order, and a process that ends in the middle of its work
  // holds memory that it has not released.
  static std::string asan_options()
  {
    const char *now = std::getenv("ASAN_OPTIONS");
    std::string s = "ASAN_OPTIONS=";
    if(now != nullptr && *now != '\0')
      s += std::string(now) + ":";
    return s + "verify_asan_link_order=0:detect_leaks=0";
  }

  // The allocations each kind of thread makes in a run where none fails.
  static void count(long *mainPoints, long *workerPoints)
  {
    const fs::path work = root_ / "count";
    fs::copy(root_ / "template", work, fs::copy_options::recursive);
    const fs::path report = root_ / "count.txt";
    const TimedRun r = run_converter(work.string(), {std::string("LD_PRELOAD=") + kFailAlloc,
                                                "FAILALLOC_REPORT=" + report.string(), asan_options()});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string what;
    std::istringstream in(read_bytes(report));
    in >> what >> *mainPoints >> what >> *workerPoints;
    ASSERT_GT(*mainPoints, 100);
    ASSERT_GT(*workerPoints, 0);
  }

  static void expect_sound(const char *threads, const Tally &t)
  {
    std::string summary = std::string(threads) + ": " + std::to_string(t.points) + " points:";
    for(const auto &kv : t.by)
      summary += std::string(" ") + outcome_name(kv.first) + " " + std::to_string(kv.second);
    std::printf("%s\n", summary.c_str());
    for(const auto &kv : t.first)
      ADD_FAILURE() << outcome_name(kv.first) << ", first at " << kv.second;
    // A wrapper that never reached the program would pass every run.
    EXPECT_GT(t.by.count(Outcome::error) ? t.by.at(Outcome::error) : 0, t.points / 2) << summary;
  }

  static fs::path root_;
  // Every entry below OUT before the run (a file's bytes, "\0" for a
  // folder or for none) and every slice file after a clean run.
  static std::map<std::string, std::string> old_, new_;
};

fs::path ConvertMemory::root_;
std::map<std::string, std::string> ConvertMemory::old_, ConvertMemory::new_;

TEST_F(ConvertMemory, EveryAllocationOfTheMainThreadAndOfTheWorkersFailsInTurn)
{
  long mainPoints = 0, workerPoints = 0;
  ASSERT_NO_FATAL_FAILURE(count(&mainPoints, &workerPoints));
  expect_sound("main thread", sweep("FAILALLOC_MAIN", mainPoints));
  expect_sound("workers", sweep("FAILALLOC_WORKER", workerPoints));
}

}  // namespace
