#ifndef TIMER_H
#define TIMER_H
/*
 * Frame rate over blocks of 25 frames, two marks in seconds since start()
 * with their difference, and the processor's clock rate measured against the
 * high-resolution counter.  start() must run before anything that converts
 * counts to seconds.
 */
#include <cstdint>

class Timer
{
public:
  std::int64_t freq;        /* counts per second of the counter */
  std::int64_t start_count; /* counter value taken by start() */
  std::int64_t now;         /* counter value of the last stamp/mark */
  std::uint64_t tsc0, tsc1, tscdiff;
  std::int64_t probe_count; /* counter value read while measuring the clock */
  std::int64_t deadline;    /* one second after the measurement began */
  double fps;               /* frames per second of the last full block */
  double mhz;
  double diff;              /* t2 - t1 */
  int frames;               /* frames in the current block */
  float accum;              /* seconds in the current block */
  float prev;
  float frame_time;         /* seconds from start to the last stamp */
  float delta;
  float t1, t2;

  Timer();

  void start();
  void stamp();
  void frame();
  void elapsed();
  void mark1();
  void mark2();
  void mark_diff();
  void cpu_begin();
  void cpu_end();
  std::uint64_t cpu_cycles();
  /* Busy-waits one second of the counter, counting processor cycles. */
  void cpu_mhz();

private:
  double seconds(std::int64_t count) const;
};

#endif /* TIMER_H */
