#ifndef PARALLELPLANES_H
#define PARALLELPLANES_H
/*
 * A parallel-for over the planes of a volume whose console transcript stays
 * that of a sequential run.
 *
 *   parallel_planes(begin, end, workers, task, done);
 *
 * runs task(worker, plane) for every plane in [begin, end) on up to
 * `workers` threads (0 or less: one per core) and calls done(plane) on the
 * calling thread for the planes in increasing order, each once that plane's
 * task has finished.  Whatever done prints therefore comes out exactly as in
 * a one-thread run.  `worker` is in [0, planes_workers(workers)) and lets a
 * task keep scratch memory of its own.  A task must write only memory that
 * belongs to its plane; then the results cannot depend on the thread count.
 */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

/* The number of threads that `workers` asks for: itself when above 0, else
 * one per core. */
inline int planes_workers(int workers)
{
  if(workers > 0)
  {
    return workers;
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw ? static_cast<int>(hw) : 1;
}

template <class Task, class Done>
void parallel_planes(int begin, int end, int workers, Task task, Done done)
{
  if(end <= begin)
  {
    return;
  }
  const int n = end - begin;
  const int threads = std::max(1, std::min(planes_workers(workers), n));
  auto sequential = [&]() {
    for(int p = begin; p < end; ++p)
    {
      task(0, p);
      done(p);
    }
  };
  if(threads == 1)
  {
    sequential();
    return;
  }
  std::vector<unsigned char> finished(static_cast<std::size_t>(n), 0);
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<int> next(0);
  auto worker = [&](int w) {
    for(;;)
    {
      const int t = next.fetch_add(1);
      if(t >= n)
      {
        return;
      }
      task(w, begin + t);
      {
        std::lock_guard<std::mutex> g(lock);
        finished[static_cast<std::size_t>(t)] = 1;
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
    sequential();
    return;
  }
  for(int t = 0; t < n; ++t)
  {
    {
      std::unique_lock<std::mutex> g(lock);
      changed.wait(g, [&]() { return finished[static_cast<std::size_t>(t)] != 0; });
    }
    done(begin + t);
  }
  for(std::thread &th : pool)
  {
    th.join();
  }
}

#endif /* PARALLELPLANES_H */
