// Has the system refuse new threads, as a limit on processes or threads
// (ulimit -u, a container's pids limit) refuses them: while a RefusedThreads
// is alive, pthread_create starts `allowed` more threads and then answers
// EAGAIN.  The definition below takes the place of the C library's in the
// test program that includes this header (once), and hands every call it
// does not refuse to the real one.
#ifndef REFUSED_THREADS_H
#define REFUSED_THREADS_H

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace refused_threads {
// Threads still allowed; negative when nothing is refused.
inline std::atomic<int> &allowed()
{
  static std::atomic<int> n(-1);
  return n;
}
}  // namespace refused_threads

class RefusedThreads
{
public:
  explicit RefusedThreads(int allowed) { refused_threads::allowed() = allowed; }
  ~RefusedThreads() { refused_threads::allowed() = -1; }
  RefusedThreads(const RefusedThreads &) = delete;
  RefusedThreads &operator=(const RefusedThreads &) = delete;
};

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
  using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  std::atomic<int> &left = refused_threads::allowed();
  for(int n = left.load(); n >= 0;)
  {
    if(n == 0)
      return EAGAIN;
    if(left.compare_exchange_weak(n, n - 1))
      break;
  }
  return real(thread, attr, start, arg);
}

#endif /* REFUSED_THREADS_H */
