#ifndef VOLIO_POOL_H
#define VOLIO_POOL_H
/*
 * The ordered worker pool: work items run on several threads while what is
 * reported of them comes out in item order, as in a one-thread run.
 */
#include <functional>

/* Runs task(worker, t) for every t in [0, n) on up to `threads` workers and
 * calls done(t, ok) on the calling thread for t in increasing order, each as
 * soon as task t has finished.  So whatever done prints comes out exactly as
 * in a sequential run.  When done returns false no further task is started;
 * the call returns once every running task has finished. */
bool volio_run_ordered(int n, int threads, const std::function<bool(int, int)> &task,
                       const std::function<bool(int, bool)> &done);

/* The number of workers to use: `requested`, or one per core when it is 0. */
int volio_worker_count(int requested);

#endif /* VOLIO_POOL_H */
