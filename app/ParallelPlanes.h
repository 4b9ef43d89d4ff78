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
#include "VOLIOPool.h"

/* The number of threads that `workers` asks for: itself when above 0, else
 * one per core. */
inline int planes_workers(int workers)
{
  return volio_worker_count(workers);
}

template <class Task, class Done>
void parallel_planes(int begin, int end, int workers, Task task, Done done)
{
  if(end <= begin)
  {
    return;
  }
  volio_run_ordered(end - begin, planes_workers(workers),
                    [&](int w, int t) {
                      task(w, begin + t);
                      return true;
                    },
                    [&](int t, bool) {
                      done(begin + t);
                      return true;
                    });
}

#endif /* PARALLELPLANES_H */
