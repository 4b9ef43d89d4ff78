#ifndef VOLIO_POOL_H
#define VOLIO_POOL_H
/*
 * The ordered worker pool: work items run on several threads while what is
 * reported of them comes out in item order, as in a one-thread run.
 */
#include <type_traits>
#include <utility>

/* A call through to a caller's function object, which it does not own or
 * copy: handing work to the pool allocates nothing, so that a pool can be
 * started however little memory is left. */
template <class Signature>
class VolioCall;

template <class R, class... Args>
class VolioCall<R(Args...)>
{
public:
  template <class F, class = typename std::enable_if<!std::is_same<typename std::decay<F>::type, VolioCall>::value>::type>
  VolioCall(F &&f) noexcept
    : object_(const_cast<void *>(static_cast<const void *>(&f))),
      call_([](void *o, Args... a) -> R { return (*static_cast<typename std::remove_reference<F>::type *>(o))(a...); })
  {
  }
  R operator()(Args... a) const { return call_(object_, a...); }

private:
  void *object_;
  R (*call_)(void *, Args...);
};

/* Runs task(worker, t) for every t in [0, n) on up to `threads` workers and
 * calls done(t, ok) on the calling thread for t in increasing order, each as
 * soon as task t has finished.  So whatever done prints comes out exactly as
 * in a sequential run.  A task that fails (returns false or runs out of
 * memory) or a done that returns false (or runs out of memory) stops the
 * work: no task is started after it, done is called for no task that was
 * not started, and the result is false.  The call returns once every
 * running task has finished, and never throws: workers that cannot be
 * started leave the work to those that could, or to the calling thread.
 * After a failure the running tasks are waited for a few seconds only: a
 * task still running then may never return (a failure inside the image
 * library can leave it waiting for good), so the first failed task is
 * reported through done, if it was not yet, and the process ends as on
 * any fatal error (volio_fatal). */
bool volio_run_ordered(int n, int threads, VolioCall<bool(int, int)> task, VolioCall<bool(int, bool)> done);

/* The number of workers to use: `requested`, or one per core when it is 0. */
int volio_worker_count(int requested);

#endif /* VOLIO_POOL_H */
