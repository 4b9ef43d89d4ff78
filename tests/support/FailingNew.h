// Makes the n-th C++ allocation of a stretch of code throw std::bad_alloc,
// for the application layer, whose allocations go through operator new.
// Replaces the global operator new and delete (the plain, array and
// nothrow forms, which must all pair up): include it in exactly one source
// file of a test program.  The count is global, so arm it only
// where one thread allocates (a run on one worker).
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

// Allocation `n` from now on (counted from 1) fails; 0 fails none.  The
// count of allocations starts again either way.
struct Guard
{
  explicit Guard(long n)
  {
    made() = 0;
    fail_at() = n;
  }
  ~Guard() { fail_at() = 0; }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;
  long count() const { return made(); }
};
}  // namespace failing_new

void *operator new(std::size_t n)
{
  const long at = failing_new::fail_at().load();
  if(at > 0 && ++failing_new::made() == at)
    throw std::bad_alloc();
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
