#include "VOLIOPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

bool volio_run_ordered(int n, int threads, const std::function<bool(int, int)> &task,
                       const std::function<bool(int, bool)> &done)
{
  if(n <= 0)
  {
    return true;
  }
  threads = std::max(1, std::min(threads, n));
  /* An exception cannot leave a worker thread: memory that a task cannot
   * have fails that task, as any other failure of it would. */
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
  auto sequential = [&]() -> bool {
    for(int t = 0; t < n; ++t)
    {
      if(!done(t, run_task(0, t)))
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
  std::vector<unsigned char> status(static_cast<std::size_t>(n), 0);
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<int> next(0);
  std::atomic<bool> stop(false);
  auto worker = [&](int w) {
    for(;;)
    {
      if(stop.load())
      {
        return;
      }
      const int t = next.fetch_add(1);
      if(t >= n)
      {
        return;
      }
      const bool ok = run_task(w, t);
      {
        std::lock_guard<std::mutex> g(lock);
        status[static_cast<std::size_t>(t)] = ok ? 1 : 2;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for(int w = 0; w < threads; ++w)
  {
    /* The system may refuse a thread: fewer threads only means fewer hands,
     * and with none at all the work is done here. */
    try
    {
      pool.emplace_back(worker, w);
    }
    catch(const std::system_error &)
    {
      break;
    }
  }
  if(pool.empty())
  {
    return sequential();
  }
  bool all = true;
  for(int t = 0; t < n; ++t)
  {
    unsigned char st;
    {
      std::unique_lock<std::mutex> g(lock);
      changed.wait(g, [&]() { return status[static_cast<std::size_t>(t)] != 0; });
      st = status[static_cast<std::size_t>(t)];
    }
    if(!done(t, st == 1))
    {
      stop.store(true);
      all = false;
      break;
    }
  }
  for(std::thread &th : pool)
  {
    th.join();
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
