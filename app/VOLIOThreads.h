#ifndef VOLIO_THREADS_H
#define VOLIO_THREADS_H
/*
 * The worker threads of the pool (VOLIOPool.h) and what they cost in
 * address space.  Under a per-process address-space limit (RLIMIT_AS, as a
 * batch scheduler sets it) every byte mapped counts, touched or not: a
 * thread's stack and every heap the C library's allocator reserves for a
 * thread.  So the workers share the process's one heap, run on small stacks
 * of their own that are unmapped once they are joined, and are planned
 * within the room that the limit leaves before any is started.
 */
#include <pthread.h>

#include <cstddef>

/* A thread on a stack mapped for it alone, with a guard page below it, and
 * unmapped once the thread is joined: nothing of a worker stays mapped after
 * the work, so later work finds the room the workers had. */
class VolioThread
{
public:
  VolioThread() = default;
  VolioThread(const VolioThread &) = delete;
  VolioThread &operator=(const VolioThread &) = delete;
  ~VolioThread();

  /* Runs body(arg, index) on the new thread; false, with nothing left
   * mapped, when the system refuses the stack or the thread.  Never
   * throws. */
  bool start(void (*body)(void *, int), void *arg, int index);
  /* Waits for the thread to end and unmaps its stack. */
  void join();

private:
  static void *enter(void *self);

  pthread_t id_{};
  void *map_ = nullptr;
  std::size_t map_size_ = 0;
  bool running_ = false;
  void (*body_)(void *, int) = nullptr;
  void *arg_ = nullptr;
  int index_ = 0;
};

/* How many of `threads` workers, each needing `per_worker` bytes of its
 * own besides its stack, fit in the address space that the process's limit
 * leaves over what is mapped now, keeping room for the calling thread.
 * What is mapped is read from /proc; where /proc cannot be read, the count
 * is the most whose room can be reserved now.  Without a limit, all of
 * them.  1 means the calling thread alone: a single worker beside a
 * waiting caller only costs a stack. */
int volio_workers_that_fit(int threads, std::size_t per_worker);

/* True when the process's address space is limited (RLIMIT_AS). */
bool volio_address_space_limited();

/* The address space that the process's limit leaves over what is mapped
 * now: SIZE_MAX without a limit, 0 where what is mapped cannot be read. */
std::size_t volio_address_space_left();

/* Has the allocator keep one heap for all threads rather than reserve a
 * heap of 64 MiB of address space for each thread that allocates.  Done
 * once, before the first worker starts; later calls do nothing.  The pool
 * asks for it under an address-space limit; the converter's loader and
 * slice writer ask for it always, since their workers allocate little (a
 * slice's encoder and bytes) and run no slower on one heap.  Workers that
 * allocate as they go, as marching cubes' do plane by plane, run faster on
 * heaps of their own where address space costs nothing. */
void volio_share_one_heap();

/* Hands the free memory at the top of the allocator's heap back to the
 * system.  The allocator keeps some of what it frees for later use; under
 * an address-space limit, what work on several workers made it take for
 * them (the C library's record of each thread, an exception that stopped
 * one) would otherwise stay mapped after the workers are gone and take
 * room from what follows. */
void volio_trim_heap();

#endif /* VOLIO_THREADS_H */
