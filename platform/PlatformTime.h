#ifndef PLATFORM_TIME_H
#define PLATFORM_TIME_H
/*
 * High-resolution time sources: a monotonic counter with its rate, and the
 * processor's time-stamp counter.
 */
#include <cstdint>

/* Counts per second of PlatformCounterValue (1e9: the counter is in ns). */
std::int64_t PlatformCounterFrequency();
/* The monotonic counter's current value; never goes backwards. */
std::int64_t PlatformCounterValue();
/* The processor's time-stamp counter (rdtsc on x86-64, the virtual counter
 * on AArch64, a nanosecond clock elsewhere). */
std::uint64_t PlatformTimeStampCounter();

/* The three sources, so that a test can put deterministic ones in place of
 * the real clocks.  PlatformSetClock(nullptr) puts the real ones back. */
struct PlatformClock
{
  std::int64_t (*frequency)();
  std::int64_t (*counter)();
  std::uint64_t (*timestamp)();
};
void PlatformSetClock(const PlatformClock *clock);

#endif /* PLATFORM_TIME_H */
