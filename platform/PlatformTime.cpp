/*
 * Sends each of the three time queries through a table of function pointers that starts out as the
 * real monotonic clock and processor counter. PlatformSetClock replaces the table and keeps only
 * the pointer, so a caller's table must outlive its use.
 */
#include "PlatformTime.h"

#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
std::int64_t real_frequency() { return 1000000000; }

std::int64_t real_counter()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds become nanoseconds, to match the rate of 1000000000 above: 2 s and 5 ns give
  // 2000000005.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::uint64_t real_timestamp()
{
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#elif defined(__aarch64__)
  std::uint64_t t;
  asm volatile("mrs %0, cntvct_el0" : "=r"(t));
  return t;
#else
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
#endif
}

const PlatformClock real_clock = {real_frequency, real_counter, real_timestamp};
const PlatformClock *active = &real_clock;
}  // namespace

std::int64_t PlatformCounterFrequency() { return active->frequency(); }

std::int64_t PlatformCounterValue() { return active->counter(); }

std::uint64_t PlatformTimeStampCounter() { return active->timestamp(); }

// Passing null puts the real clock back.
void PlatformSetClock(const PlatformClock *clock) { active = clock ? clock : &real_clock; }
