// Makes the n-th C++ allocation of a stretch of code fail as a full memory
// would: the program's new-handler is called when it set one, and
// std::bad_alloc thrown when not.  For the application layer, whose
// allocations go through operator new.
// Replaces the global operator new and delete (the plain, array and
// nothrow forms, which must all pair up): include it in exactly one source
// file of a test program.  The count is global: armed for every thread it
// is meant for a stretch where one thread allocates (a run on one worker);
// armed for the arming thread only, the allocations of other threads pass
// and are not counted, so that the n-th allocation of that thread fails
// however many workers run beside it.
#ifndef FAILING_NEW_H
#define FAILING_NEW_H

#include <atomic>
#include <cstdlib>
#include <new>

namespace failing_new
{
inline std::atomic<long> &fail_at()
{
  static std::atomic<long> n{0};
  return n;
}
inline std::atomic<long> &made()
{
  static std::atomic<long> n{0};
  return n;
}
inline std::atomic<bool> &one_thread()
{
  static std::atomic<bool> b{false};
  return b;
}
inline bool &armed_here()
{
  static thread_local bool b = false;
  return b;
}
inline bool counted() { return !one_thread().load() || armed_here(); }

enum class Threads
{
  All,
  ThisOnly
};

// Allocation `n` from now on (counted from 1) fails; 0 fails none.  The
// count of allocations starts again either way.
struct Guard
{
  explicit Guard(long n, Threads which = Threads::All)
  {
    fail_at() = 0;
    made() = 0;
    armed_here() = true;
    one_thread() = (which == Threads::ThisOnly);
    fail_at() = n;
  }
  ~Guard()
  {
    fail_at() = 0;
    one_thread() = false;
    armed_here() = false;
  }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;
  long count() const { return made(); }
};
}  // namespace failing_new

void *operator new(std::size_t n)
{
  const long at = failing_new::fail_at().load();
  if(at > 0 && failing_new::counted() && ++failing_new::made() == at)
  {
    // As the C++ library's: the program's new-handler is asked first, and
    // when it returns the memory is sought again (and found, here).
    const std::new_handler h = std::get_new_handler();
    if(h == nullptr)
      throw std::bad_alloc();
    h();
  }
  void *p = std::malloc(n ? n : 1);
  if(p == nullptr)
    throw std::bad_alloc();
  return p;
}
void *operator new[](std::size_t n) { return operator new(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
  try
  {
    return operator new(n);
  }
  catch(const std::bad_alloc &)
  {
    return nullptr;
  }
}
void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept { return operator new(n, t); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

#endif
