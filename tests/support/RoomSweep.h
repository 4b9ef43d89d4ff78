// Work run in children of its own, each under an address-space limit
// (RLIMIT_AS) a given room above what the child has mapped when it starts,
// so that the tests can find the least room a piece of work needs and try
// it with more workers at that room and above.  The work returns its exit
// status: 0 for the answer of one worker without a limit, 1 for a clean
// refusal, anything else for a fault.  Then the same for programs of their
// own started under a limit, as "ulimit -v" sets it, and the processors
// kept busy while work runs.
#ifndef ROOM_SWEEP_H
#define ROOM_SWEEP_H

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "CapturedStdout.h"
#include "ChildProcess.h"

// What f prints, into *out, for work run under a limit: 0 when it was
// captured, 1 when the capture itself (the test's own strings and file)
// ran out of memory, which is no answer of the work's, 2 when f threw.
inline int captured_under_limit(const std::function<void()> &f, std::string *out)
{
  bool threw = false;
  try
  {
    *out = captured([&]() {
      try
      {
        f();
      }
      catch(...)
      {
        threw = true;
      }
    });
  }
  catch(const std::bad_alloc &)
  {
    return threw ? 2 : 1;
  }
  return threw ? 2 : 0;
}

// work(kb) in a child under a limit kb KB above what the child has mapped;
// status 3 when the limit could not be set.
inline TimedRun run_with_room(long kb, const std::function<int(long)> &work, int seconds = 60)
{
  return run_timed(
      [&]() {
        long pages = 0;
        if(std::FILE *f = std::fopen("/proc/self/statm", "r"))
        {
          if(std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
          std::fclose(f);
        }
        const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                             static_cast<rlim_t>(kb) * 1024;
        const rlimit lim{bytes, bytes};
        if(pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0)
          _exit(3);
        std::fflush(nullptr);
        _exit(work(kb));
      },
      seconds);
}

// each(i) for every i in [0, count), on `threads` threads at once.
inline void for_each_at_once(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &each)
{
  std::atomic<std::size_t> next(0);
  std::vector<std::thread> pool;
  for(unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&]() {
      for(std::size_t i; (i = next++) < count;)
        each(i);
    });
  for(std::thread &t : pool)
    t.join();
}

// run(kb) for each of `kbs`, one child per processor at a time.
inline std::vector<TimedRun> run_each(const std::vector<long> &kbs, const std::function<TimedRun(long)> &run)
{
  std::vector<TimedRun> runs(kbs.size());
  for_each_at_once(kbs.size(), std::max(2u, std::thread::hardware_concurrency()),
                   [&](std::size_t i) { runs[i] = run(kbs[i]); });
  return runs;
}

// Each of `rooms` (KB) run so, several children at once.
inline std::vector<TimedRun> run_with_rooms(const std::vector<long> &rooms, const std::function<int(long)> &work)
{
  return run_each(rooms, [&](long kb) { return run_with_room(kb, work); });
}

// The least room (KB), in steps of step_kb from step_kb up to most_kb, at
// which work gives 0; 0 when none does.  A status other than 0 or 1 below it
// is a fault, reported in *fault.
inline long least_room(long step_kb, long most_kb, const std::function<int(long)> &work, TimedRun *fault)
{
  for(long from = step_kb; from <= most_kb; from += 16 * step_kb)
  {
    std::vector<long> rooms;
    for(long kb = from; kb < from + 16 * step_kb && kb <= most_kb; kb += step_kb)
      rooms.push_back(kb);
    const std::vector<TimedRun> runs = run_with_rooms(rooms, work);
    for(std::size_t i = 0; i < runs.size(); ++i)
    {
      if(runs[i].status == 0)
        return rooms[i];
      if(runs[i].status != 1)
      {
        *fault = runs[i];
        return 0;
      }
    }
  }
  return 0;
}

// The least room (KB, in 1 MB steps up to 400 MB) at which work gives 0;
// 0, with a failure that says how `who` did, when none does or a fault
// comes first.
inline long least_room_or_fail(const std::function<int(long)> &work, const std::string &who)
{
  TimedRun fault;
  const long lowest = least_room(1024, 400 * 1024, work, &fault);
  if(lowest == 0)
    ADD_FAILURE() << who << " at no limit up to 400 MB above what is mapped: status " << fault.status << ", signal "
                  << fault.signal << "\n" << fault.out;
  return lowest;
}

// Every room from `lowest` to `lowest` + span_kb, in steps of step_kb, run
// so; each where work did not give 0 is a failure (the first five in full).
// The number of them.
inline int expect_every_room(long lowest, long span_kb, long step_kb, const std::function<int(long)> &work)
{
  std::vector<long> rooms;
  for(long kb = lowest; kb <= lowest + span_kb; kb += step_kb)
    rooms.push_back(kb);
  const std::vector<TimedRun> runs = run_with_rooms(rooms, work);
  int failed = 0;
  for(std::size_t i = 0; i < runs.size(); ++i)
    if(runs[i].status != 0 && ++failed <= 5)
      ADD_FAILURE() << (rooms[i] - lowest) / 1024 << " MB above the lowest (" << lowest / 1024
                    << " MB above what is mapped): status " << runs[i].status << ", signal " << runs[i].signal << "\n"
                    << runs[i].out;
  EXPECT_EQ(failed, 0) << "of " << runs.size() << " limits";
  return failed;
}

// args[0] (an absolute path) run with args in a program of its own under
// an address-space limit of kb KB, set before it starts.
inline TimedRun run_program_under_limit(long kb, const std::vector<std::string> &args, int seconds = 120)
{
  std::vector<char *> argv;
  for(const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  return run_timed(
      [&]() {
        const rlimit lim{static_cast<rlim_t>(kb) * 1024, static_cast<rlim_t>(kb) * 1024};
        if(setrlimit(RLIMIT_AS, &lim) == 0)
          execv(argv[0], argv.data());
        _exit(3);
      },
      seconds);
}

// The least limit (KB) in (lo_kb, hi_kb], to within step_kb, at which
// holds(kb) is true, for work that holds at every limit above one at which
// it holds: each round tries as many limits at once as there are
// processors, spread evenly over what is left.  hi_kb is taken to hold.
inline long least_limit(long lo_kb, long hi_kb, long step_kb, const std::function<bool(long)> &holds)
{
  const long probes = std::max(2u, std::thread::hardware_concurrency());
  while(hi_kb - lo_kb > step_kb)
  {
    std::vector<long> kbs;
    for(long i = 1; i <= probes; ++i)
    {
      const long kb = lo_kb + (hi_kb - lo_kb) * i / (probes + 1);
      if(kb > lo_kb && kb < hi_kb && (kbs.empty() || kb > kbs.back()))
        kbs.push_back(kb);
    }
    if(kbs.empty())
      break;
    std::vector<char> held(kbs.size());
    for_each_at_once(kbs.size(), static_cast<unsigned>(kbs.size()), [&](std::size_t i) { held[i] = holds(kbs[i]); });
    std::size_t first = 0;
    while(first < kbs.size() && !held[first])
      ++first;
    if(first < kbs.size())
      hi_kb = kbs[first];
    if(first > 0)
      lo_kb = kbs[first - 1];
  }
  return hi_kb;
}

// Every processor kept busy by threads of the test's own while this lives,
// so that the work under test runs as on a loaded machine, its workers
// taken off their processors at any point.
class BusyProcessors
{
public:
  BusyProcessors()
  {
    for(unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
      spinners_.emplace_back([this]() {
        unsigned long spins = 0;
        while(!stop_.load(std::memory_order_relaxed))
          ++spins;
        sink_ += spins;
      });
  }
  ~BusyProcessors()
  {
    stop_ = true;
    for(std::thread &t : spinners_)
      t.join();
  }
  BusyProcessors(const BusyProcessors &) = delete;
  BusyProcessors &operator=(const BusyProcessors &) = delete;

private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> sink_{0};
  std::vector<std::thread> spinners_;
};

#endif  // ROOM_SWEEP_H
