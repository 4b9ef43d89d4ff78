#include "VOLIOPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "OwnMemoryAnswer.h"
#include "VOLIO.h"
#include "VOLIOThreads.h"

namespace
{
/* How long the calling thread waits, once the work has failed, for the
 * tasks still running to finish.  A task can be stuck for good: a failure
 * inside the image library can leave one of its locks held, and the next
 * task to take it never returns.  Past this the process is ended, since
 * the failure is already known and nothing would be gained by waiting. */
const std::chrono::seconds kStuckAfter(3);

/* The workers started, stopped and joined however the calling thread
 * leaves, so that no worker outlives the pool's state or keeps its stack
 * mapped.  Workers still inside a task after a failure are waited for only
 * as long as kStuckAfter; then the process ends without them. */
struct Joiner
{
  VolioThread *threads;
  int started;
  std::mutex &lock;
  std::condition_variable &changed;
  bool &stop;
  int &running;

  ~Joiner()
  {
    {
      std::unique_lock<std::mutex> g(lock);
      stop = true;
      if(!changed.wait_for(g, kStuckAfter, [&]() { return running == 0; }))
      {
        g.unlock();
        volio_fatal("");
      }
    }
    for(int w = 0; w < started; ++w)
    {
      threads[w].join();
    }
  }
};
}  // namespace

bool volio_run_ordered(int n, int threads, VolioCall<bool(int, int)> task, VolioCall<bool(int, bool)> done)
{
  if(n <= 0)
  {
    return true;
  }
  /* Workers that the address-space limit leaves no room for are not
   * started: the work goes to those that fit, or to this thread. */
  threads = volio_workers_that_fit(std::max(1, std::min(threads, n)), 0);
  /* An exception cannot leave a worker thread: memory that a task cannot
   * have fails that task, as any other failure of it would.  The same holds
   * for done on the calling thread, whose callers are promised a result. */
  auto run_task = [&](int w, int t) -> bool {
    try
    {
      return task(w, t);
    }
    catch(const std::bad_alloc &)
    {
      return false;
    }
  };
  auto report = [&](int t, bool ok) -> bool {
    try
    {
      return done(t, ok);
    }
    catch(const std::bad_alloc &)
    {
      return false;
    }
  };
  auto sequential = [&]() -> bool {
    for(int t = 0; t < n; ++t)
    {
      const bool ok = run_task(0, t);
      if(!report(t, ok) || !ok)
      {
        return false;
      }
    }
    return true;
  };
  if(threads == 1)
  {
    return sequential();
  }
  /* The pool's own state is had first, without throwing: when it cannot
   * be had, the work is done here, one task after the other. */
  std::unique_ptr<unsigned char[]> status;
  std::unique_ptr<VolioThread[]> pool;
  {
    OwnMemoryAnswer answered;
    status.reset(new(std::nothrow) unsigned char[static_cast<std::size_t>(n)]());
    pool.reset(new(std::nothrow) VolioThread[static_cast<std::size_t>(threads)]);
  }
  if(!status || !pool)
  {
    return sequential();
  }
  /* Tasks are taken and their ends recorded under one lock, so that once a
   * failure has set `stop` no worker takes another task. */
  std::mutex lock;
  std::condition_variable changed;
  int next = 0;
  int running = 0;
  bool stop = false;
  auto worker = [&](int w) {
    for(;;)
    {
      int t;
      {
        std::lock_guard<std::mutex> g(lock);
        if(stop || next >= n)
        {
          return;
        }
        t = next++;
        ++running;
      }
      const bool ok = run_task(w, t);
      {
        std::lock_guard<std::mutex> g(lock);
        status[static_cast<std::size_t>(t)] = ok ? 1 : 2;
        --running;
        if(!ok)
        {
          stop = true;
        }
      }
      changed.notify_all();
    }
  };
  bool all = true;
  {
    Joiner joiner{pool.get(), 0, lock, changed, stop, running};
    if(volio_address_space_limited())
    {
      volio_share_one_heap();
    }
    for(int w = 0; w < threads; ++w)
    {
      /* The system may refuse a thread, or the memory to start one: fewer
       * threads only means fewer hands, and with none at all the work is
       * done here. */
      auto run = [](void *body, int i) { (*static_cast<decltype(worker) *>(body))(i); };
      if(!pool[static_cast<std::size_t>(w)].start(run, &worker, w))
      {
        break;
      }
      joiner.started = w + 1;
    }
    if(joiner.started == 0)
    {
      return sequential();
    }
    for(int t = 0; t < n; ++t)
    {
      unsigned char st;
      bool stuck = false;
      int failed = -1;
      {
        std::unique_lock<std::mutex> g(lock);
        /* A task not taken by the time the work stopped is never started. */
        auto ended = [&]() { return status[static_cast<std::size_t>(t)] != 0 || (stop && t >= next); };
        changed.wait(g, [&]() { return stop || ended(); });
        if(!ended() && !changed.wait_for(g, kStuckAfter, ended))
        {
          stuck = true;
          /* Task t is stuck behind a later one that failed: that failure
           * is reported, out of turn, before the process ends. */
          for(int f = t + 1; f < next && failed < 0; ++f)
          {
            failed = (status[static_cast<std::size_t>(f)] == 2) ? f : -1;
          }
        }
        st = status[static_cast<std::size_t>(t)];
      }
      if(stuck)
      {
        if(failed >= 0)
        {
          report(failed, false);
        }
        volio_fatal("");
      }
      if(st == 0 || !report(t, st == 1) || st != 1)
      {
        all = false;
        break;
      }
    }
  }
  return all;
}

int volio_worker_count(int requested)
{
  if(requested > 0)
  {
    return requested;
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw ? static_cast<int>(hw) : 1;
}
