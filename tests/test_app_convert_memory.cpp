// Memory running out anywhere in the converter's process: in its own code,
// in the image library and in the C++ runtime.  The real wlzconv program is
// run on a small working folder with an allocator wrapper loaded into it
// (tests/preload/failalloc.cpp) that fails one allocation, the n-th of the
// main thread or the n-th made by the workers, for every n in turn.  Every
// run must end within 30 s, either with status 0, the closing line and
// exactly the right slices, or with status 1 and a message that says that
// memory ran out (nothing else fails in these runs, so a message that
// blames a slice's write names the wrong cause); slice files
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
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <poll.h>
#include <pty.h>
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

// Our environment with `extra` in place of the variables it names.
std::vector<std::string> environment_with(const std::vector<std::string> &extra)
{
  std::vector<std::string> env(extra);
  for(char **e = environ; *e != nullptr; ++e)
  {
    const std::string s(*e);
    const std::string key = s.substr(0, s.find('='));
    if(std::none_of(extra.begin(), extra.end(), [&](const std::string &x) { return x.compare(0, key.size() + 1, key + "=") == 0; }))
      env.push_back(s);
  }
  return env;
}

std::vector<char *> pointers_to(std::vector<std::string> &strings)
{
  std::vector<char *> p;
  for(std::string &s : strings)
    p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

// Runs the converter in `dir` with `extra` added to the environment; a run
// that has not ended after kSeconds is killed.  Everything the child needs
// is made before the fork, since the test runs several children at once
// from several threads.
TimedRun run_converter(const std::string &dir, const std::vector<std::string> &extra)
{
  std::vector<std::string> env = environment_with(extra);
  std::vector<char *> envp = pointers_to(env);
  char *const argv[] = {const_cast<char *>("wlzconv"), nullptr};
  return run_timed(
      [&]() {
        if(chdir(dir.c_str()) == 0)
          execve(kProgram, argv, envp.data());
      },
      kSeconds);
}

// Runs `worker` on as many threads as there are cores, at least two, so
// that several runs of the converter go on at once, and waits for them.
void on_every_core(const std::function<void()> &worker)
{
  std::vector<std::thread> pool;
  const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
  for(unsigned i = 0; i < hw; ++i)
    pool.emplace_back(worker);
  for(std::thread &th : pool)
    th.join();
}

const char *const kPrompt = "Press any key to continue . . . ";

// Runs the converter in `dir` as from a terminal: standard input and output
// are a pseudo-terminal, and a key is pressed `keyAfterMs` after the prompt
// has appeared, as a user reads and answers it.  What the terminal showed
// is in `out`, its line ends as the terminal writes them ("\r\n").
TimedRun run_on_terminal(const std::string &dir, const std::vector<std::string> &extra, int keyAfterMs)
{
  TimedRun r;
  std::vector<std::string> env = environment_with(extra);
  std::vector<char *> envp = pointers_to(env);
  char *const argv[] = {const_cast<char *>("wlzconv"), nullptr};
  std::fflush(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if(pid < 0)
    return r;
  if(pid == 0)
  {
    if(chdir(dir.c_str()) == 0)
      execve(kProgram, argv, envp.data());
    _exit(127);
  }
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::seconds(kSeconds);
  clock::time_point keyAt = clock::time_point::max();
  bool pressed = false;
  char buf[4096];
  for(;;)
  {
    const auto now = clock::now();
    if(now >= deadline)
    {
      r.hung = true;
      break;
    }
    if(!pressed && keyAt == clock::time_point::max() && r.out.find(kPrompt) != std::string::npos)
      keyAt = now + std::chrono::milliseconds(keyAfterMs);
    if(!pressed && now >= keyAt)
    {
      pressed = write(master, "k", 1) == 1;
      continue;
    }
    pollfd p{master, POLLIN, 0};
    if(poll(&p, 1, 20) > 0)
    {
      const ssize_t n = read(master, buf, sizeof buf);
      if(n <= 0)
        break;  // every descriptor on the terminal is closed: the program ended
      r.out.append(buf, static_cast<std::size_t>(n));
    }
  }
  if(r.hung)
    kill(pid, SIGKILL);
  close(master);
  int st = 0;
  waitpid(pid, &st, 0);
  if(!r.hung && WIFEXITED(st))
    r.status = WEXITSTATUS(st);
  else if(!r.hung && WIFSIGNALED(st))
    r.signal = WTERMSIG(st);
  return r;
}

// What a run that failed printed: its messages ("ERROR: ..." lines, of
// which there must be exactly one, the cause) and whether the prompt came
// last, with nothing but the line end after it.
struct Ending
{
  std::vector<std::string> errors;
  bool promptLast = false;
};

Ending ending_of(const std::string &out)
{
  Ending e;
  for(std::size_t at = out.find("ERROR: "); at != std::string::npos; at = out.find("ERROR: ", at + 1))
    e.errors.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
  const std::size_t prompt = out.find(kPrompt);
  e.promptLast = prompt != std::string::npos && out.find(kPrompt, prompt + 1) == std::string::npos &&
                 out.find_first_not_of("\r\n", prompt + std::strlen(kPrompt)) == std::string::npos;
  return e;
}

// The messages that say memory ran out: the converter's own, the loader's,
// and the volume's, which names its size.
bool says_memory(const std::string &error)
{
  auto starts = [&](const char *text) { return error.compare(0, std::strlen(text), text) == 0; };
  return starts("ERROR: Memory Allocation failed...") ||
         (starts("ERROR: Volume of x: ") && error.find(" too large for memory in ") != std::string::npos);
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
  error,         // status 1 saying that memory ran out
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
      const Ending e = ending_of(r.out);
      if(!e.errors.empty() || !e.promptLast)
      {
        *why = "status 0 after " + std::to_string(e.errors.size()) + " messages" +
               (e.promptLast ? "" : ", the prompt not last");
        return Outcome::other_status;
      }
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
    // A run that fails says once that memory ran out, and the prompt comes
    // last.  Memory that the C
    // library's own start-up cannot have, before the program runs, is
    // reported by that library in its own words.
    if(r.status == 1 && r.out.find("Out of memory") != std::string::npos)
      return Outcome::error;
    const Ending e = ending_of(r.out);
    if(r.status == 1 && e.errors.size() == 1 && says_memory(e.errors[0]) && e.promptLast)
      return Outcome::error;
    *why = "status " + std::to_string(r.status) + ", " + std::to_string(e.errors.size()) + " messages" +
           (e.promptLast ? "" : ", the prompt not last");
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
    on_every_core(worker);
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

namespace {

// The same on a terminal, over a volume of many slices that the workers
// write side by side: wherever memory runs out, on a worker or on the main
// thread, the cause is printed once, then the prompt, and nothing after it
// while the prompt waits for its key (no progress line of the main thread,
// no slice that the ending refused).
TEST_F(ConvertMemory, OnATerminalTheCauseIsToldOnceAndThePromptComesLast)
{
  const fs::path work = root_ / "terminal";
  fs::create_directories(work / "IN");
  const int x = 256, y = 256, z = 96;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(x) * y * z);
  for(std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
  std::vector<unsigned char *> lines(static_cast<std::size_t>(y) * z);
  std::vector<unsigned char **> planes(static_cast<std::size_t>(z));
  for(int k = 0; k < z; ++k)
  {
    planes[static_cast<std::size_t>(k)] = lines.data() + static_cast<std::size_t>(k) * y;
    for(int j = 0; j < y; ++j)
      planes[static_cast<std::size_t>(k)][j] = bytes.data() + (static_cast<std::size_t>(k) * y + j) * x;
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  Obj big(WlzFromUByteArray3D(WlzIVertex3{x, y, z}, planes.data(), WlzIVertex3{0, 0, 0}, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_TRUE(write_object(work / "IN" / "m.wlz", big.get()));

  const fs::path report = root_ / "terminal-count.txt";
  const TimedRun clean = run_converter(work.string(), {std::string("LD_PRELOAD=") + kFailAlloc,
                                                      "FAILALLOC_REPORT=" + report.string(), asan_options()});
  ASSERT_EQ(clean.status, 0) << clean.out;
  long mainPoints = 0;
  {
    std::string what;
    std::istringstream in(read_bytes(report));
    in >> what >> mainPoints;
  }
  ASSERT_GT(mainPoints, 100);
  std::vector<std::pair<const char *, long>> points;
  for(long n = 10; n <= 300; n += 10)
    points.emplace_back("FAILALLOC_WORKER", n);
  for(long n = 1; n <= 30; ++n)
    points.emplace_back("FAILALLOC_MAIN", n * mainPoints / 31);

  std::mutex lock;
  std::vector<std::string> bad;
  std::atomic<std::size_t> next(0);
  auto worker = [&]() {
    for(std::size_t i; (i = next++) < points.size();)
    {
      const std::string name = std::string(points[i].first) + "=" + std::to_string(points[i].second);
      const fs::path dir = root_ / ("terminal-" + std::to_string(i));
      fs::copy(work, dir, fs::copy_options::recursive);
      const TimedRun r = run_on_terminal(dir.string(), {std::string("LD_PRELOAD=") + kFailAlloc, name, asan_options()}, 1000);
      std::error_code ec;
      fs::remove_all(dir, ec);
      const Ending e = ending_of(r.out);
      const bool good = !r.hung && r.signal == 0 && e.promptLast &&
                        ((r.status == 0 && e.errors.empty() &&
                          r.out.find("\r\nFINISHED SUCCESSFULLY!\r\n") != std::string::npos) ||
                         (r.status == 1 && e.errors.size() == 1 && says_memory(e.errors[0])));
      if(!good)
      {
        std::lock_guard<std::mutex> g(lock);
        bad.push_back(name + ": status " + std::to_string(r.status) + (r.hung ? ", hung" : "") + ", signal " +
                      std::to_string(r.signal) + ", " + std::to_string(e.errors.size()) + " messages, ends: " +
                      (r.out.size() > 300 ? r.out.substr(r.out.size() - 300) : r.out));
      }
    }
  };
  on_every_core(worker);
  EXPECT_TRUE(bad.empty()) << bad.size() << " of " << points.size() << " runs, the first: " << (bad.empty() ? "" : bad[0]);
}

}  // namespace
