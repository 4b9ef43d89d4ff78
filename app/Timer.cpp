/*
 * Reads the platform's high-resolution counter to give seconds since start(), a frame rate
 * averaged per block of frames, two marks and their gap, and processor cycles counted across one
 * counter second. start() sets freq and start_count, which every conversion needs; stamp() stores
 * now, which frame() and elapsed() then convert.
 */
#include "Timer.h"

#include "PlatformTime.h"

namespace
{
const int kBlock = 25;
}

/* The counter fields stay zero rather than indeterminate until start(). */
Timer::Timer()
    : freq(0), start_count(0), now(0), tsc0(0), tsc1(0), tscdiff(0), probe_count(0), deadline(0),
      fps(0.0), mhz(0.0), diff(0.0), frames(0), accum(0.0f), prev(0.0f), frame_time(0.0f), delta(0.0f),
      t1(0.0f), t2(0.0f)
{
}

double Timer::seconds(std::int64_t count) const
{
  /* Before start() there is no rate: no time has been measured. */
  if(freq == 0)
  {
    return 0.0;
  }
  // With freq 1,000,000 and a count 2,500,000 past start_count, this gives 2.5 seconds.
  return static_cast<double>(count - start_count) / static_cast<double>(freq);
}

void Timer::start()
{
  freq = PlatformCounterFrequency();
  start_count = PlatformCounterValue();
}

void Timer::stamp() { now = PlatformCounterValue(); }

void Timer::frame()
{
  prev = frame_time;
  frames += 1;
  frame_time = static_cast<float>(seconds(now));
  delta = frame_time - prev;
  accum += delta;
  if(frames >= kBlock)
  {
    // 25 frames whose deltas sum to 0.5 s give 50 fps; the block then starts over.
    fps = accum != 0.0f ? static_cast<double>(frames) / static_cast<double>(accum) : 0.0;
    frames = 0;
    accum = 0.0f;
  }
}

void Timer::elapsed() { frame_time = static_cast<float>(seconds(now)); }

void Timer::mark1()
{
  now = PlatformCounterValue();
  t1 = static_cast<float>(seconds(now));
}

void Timer::mark2()
{
  now = PlatformCounterValue();
  t2 = static_cast<float>(seconds(now));
}

void Timer::mark_diff() { diff = static_cast<double>(t2) - static_cast<double>(t1); }

void Timer::cpu_begin()
{
  probe_count = PlatformCounterValue();
  deadline = probe_count + freq;
  tsc0 = PlatformTimeStampCounter();
}

void Timer::cpu_end() { tsc1 = PlatformTimeStampCounter(); }

std::uint64_t Timer::cpu_cycles()
{
  tscdiff = tsc1 - tsc0;
  return tscdiff;
}

void Timer::cpu_mhz()
{
  probe_count = PlatformCounterValue();
  deadline = probe_count + freq;
  tsc0 = PlatformTimeStampCounter();
  do
  {
    probe_count = PlatformCounterValue();
  } while(!(probe_count > deadline));
  tsc1 = PlatformTimeStampCounter();
  tscdiff = tsc1 - tsc0;
  // tscdiff is the cycles in one counter second, so 3,000,000,000 cycles give 3000 MHz.
  mhz = static_cast<double>(tscdiff) * 0.000001;
}
