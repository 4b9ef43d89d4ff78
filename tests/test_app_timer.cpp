#include "Timer.h"
#include "PlatformTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace
{
// A deterministic stand-in for the clocks: the counter answers `counter`
// and then moves on by `step`; the time-stamp counter likewise.
struct Fake
{
  static std::int64_t freq, counter, step;
  static std::uint64_t tsc, tsc_step;
  static std::int64_t frequency() { return freq; }
  static std::int64_t read_counter()
  {
    const std::int64_t c = counter;
    counter += step;
    return c;
  }
  static std::uint64_t read_tsc()
  {
    const std::uint64_t t = tsc;
    tsc += tsc_step;
    return t;
  }
};
std::int64_t Fake::freq, Fake::counter, Fake::step;
std::uint64_t Fake::tsc, Fake::tsc_step;

class TimerFake : public testing::Test
{
protected:
  void SetUp() override
  {
    Fake::freq = 100;
    Fake::counter = 1000;
    Fake::step = 0;
    Fake::tsc = 0;
    Fake::tsc_step = 0;
    static const PlatformClock clock = {Fake::frequency, Fake::read_counter, Fake::read_tsc};
    PlatformSetClock(&clock);
  }
  void TearDown() override { PlatformSetClock(nullptr); }
  // One frame: the counter at `at`, a stamp, the frame.
  static void frame_at(Timer &t, std::int64_t at)
  {
    Fake::counter = at;
    t.stamp();
    t.frame();
  }
};
}  // namespace

TEST(Timer, StartsWithEveryMeasureAtZero)
{
  Timer t;
  EXPECT_EQ(t.fps, 0.0);
  EXPECT_EQ(t.mhz, 0.0);
  EXPECT_EQ(t.diff, 0.0);
  EXPECT_EQ(t.frames, 0);
  EXPECT_EQ(t.accum, 0.0f);
  EXPECT_EQ(t.frame_time, 0.0f);
  EXPECT_EQ(t.t1, 0.0f);
  EXPECT_EQ(t.t2, 0.0f);
}

TEST(Timer, RealCountersAreMonotonicAndAdvance)
{
  EXPECT_EQ(PlatformCounterFrequency(), 1000000000);
  std::int64_t last = PlatformCounterValue();
  std::uint64_t last_tsc = PlatformTimeStampCounter();
  for(int i = 0; i < 10000; ++i)
  {
    const std::int64_t c = PlatformCounterValue();
    ASSERT_GE(c, last);
    last = c;
  }
  const std::int64_t before = PlatformCounterValue();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(PlatformCounterValue(), before);
  EXPECT_GT(PlatformTimeStampCounter(), last_tsc);

  // Through the timer: seconds since start never go backwards.
  Timer t;
  t.start();
  float prev = 0.0f;
  for(int i = 0; i < 1000; ++i)
  {
    t.stamp();
    t.frame();
    ASSERT_GE(t.frame_time, prev);
    ASSERT_GE(t.delta, 0.0f);
    prev = t.frame_time;
  }
}

TEST_F(TimerFake, FpsChangesOnlyAtTheEndOfEachBlockOf25Frames)
{
  Timer t;
  t.start();  // counter 1000 at 100 counts per second
  EXPECT_EQ(t.freq, 100);
  EXPECT_EQ(t.start_count, 1000);

  // The first frame's delta is the whole time since start.
  frame_at(t, 1010);
  EXPECT_FLOAT_EQ(t.frame_time, 0.1f);
  EXPECT_FLOAT_EQ(t.delta, 0.1f);
  // 24 more frames 2 counts (0.02 s) apart: the block took 0.1 + 24 * 0.02 s.
  for(int i = 1; i < 24; ++i)
  {
    frame_at(t, 1010 + 2 * i);
    ASSERT_EQ(t.fps, 0.0) << "frame " << i + 1;
  }
  frame_at(t, 1010 + 2 * 24);
  EXPECT_NEAR(t.fps, 25.0 / 0.58, 1e-3);
  EXPECT_EQ(t.frames, 0);
  EXPECT_EQ(t.accum, 0.0f);

  // The second block: 25 frames 4 counts apart, 1 s in all.
  const double first_fps = t.fps;
  for(int i = 1; i < 25; ++i)
  {
    frame_at(t, 1058 + 4 * i);
    ASSERT_EQ(t.fps, first_fps);
  }
  frame_at(t, 1058 + 100);
  EXPECT_NEAR(t.fps, 25.0, 1e-3);
}

TEST_F(TimerFake, ElapsedMatchesFrameForTheSameStamp)
{
  Timer a, b;
  a.start();
  b.start();
  Fake::counter = 1234;
  a.stamp();
  b.stamp();
  a.elapsed();
  b.frame();
  EXPECT_EQ(a.frame_time, b.frame_time);
  EXPECT_FLOAT_EQ(a.frame_time, 2.34f);
}

TEST_F(TimerFake, MarksAreSecondsSinceStartAndMayComeInEitherOrder)
{
  Timer t;
  t.start();
  Fake::counter = 1300;
  t.mark2();
  EXPECT_EQ(t.now, 1300);
  Fake::counter = 1500;
  t.mark1();
  EXPECT_EQ(t.now, 1500);
  t.mark_diff();
  EXPECT_FLOAT_EQ(t.t1, 5.0f);
  EXPECT_FLOAT_EQ(t.t2, 3.0f);
  EXPECT_NEAR(t.diff, -2.0, 1e-6);
}

TEST_F(TimerFake, ClockRateIsTheCyclesOfOneCounterSecond)
{
  Fake::freq = 10000000;
  Fake::step = 1000000;  // a tenth of a second per read
  Fake::tsc = 500;
  Fake::tsc_step = 2400000000u;
  Timer t;
  t.start();
  t.cpu_mhz();
  EXPECT_EQ(t.tscdiff, 2400000000u);
  EXPECT_DOUBLE_EQ(t.mhz, 2400.0);
  EXPECT_GT(t.probe_count, t.deadline);
  // The measurement began at the first read after start.
  EXPECT_EQ(t.deadline, t.start_count + Fake::step + t.freq);
}

TEST_F(TimerFake, CpuCyclesIsAnUnsignedDifference)
{
  Fake::tsc = UINT64_MAX - 1;
  Fake::tsc_step = 8;  // wraps between the two readings
  Timer t;
  t.start();
  t.cpu_begin();
  EXPECT_EQ(t.deadline, t.probe_count + 100);
  t.cpu_end();
  EXPECT_EQ(t.cpu_cycles(), 8u);
  EXPECT_EQ(t.tscdiff, 8u);
}

TEST(Timer, RealClockRateMeasurementWaitsOutItsSecond)
{
  Timer t;
  t.start();
  t.cpu_mhz();
  EXPECT_GT(t.probe_count, t.deadline);
  EXPECT_GT(t.tscdiff, 0u);
  EXPECT_DOUBLE_EQ(t.mhz, static_cast<double>(t.tscdiff) * 1e-6);
}
