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
 *
 * A task or done may return bool, false to stop: no task is started after
 * it and no done is called for a later plane.  One that runs out of memory
 * stops the same way, since an exception cannot cross the worker threads.
 * The result is false when anything stopped the planes short of the end.
 */
#include <type_traits>

#include "VOLIOPool.h"

/* The number of threads that `workers` asks for: itself when above 0, else
 * one per core. */
inline int planes_workers(int workers)
{
  return volio_worker_count(workers);
}

template <class Task, class Done>
bool parallel_planes(int begin, int end, int workers, Task task, Done done)
{
  if(end <= begin)
  {
    return true;
  }
  /* The pool turns memory that a task or done cannot have into a failure
   * that stops the planes. */
  return volio_run_ordered(end - begin, planes_workers(workers),
                           [&](int w, int t) -> bool {
                             if constexpr(std::is_same<decltype(task(w, begin + t)), bool>::value)
                             {
                               return task(w, begin + t);
                             }
                             else
                             {
                               task(w, begin + t);
                               return true;
                             }
                           },
                           [&](int t, bool ok) -> bool {
                             if(!ok)
                             {
                               return false;
                             }
                             if constexpr(std::is_same<decltype(done(begin + t)), bool>::value)
                             {
                               return done(begin + t);
                             }
                             else
                             {
                               done(begin + t);
                               return true;
                             }
                           });
}

#endif /* PARALLELPLANES_H */
