// Small helpers shared by the benchmark programs.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Seconds on a steady clock.
inline double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sends standard output (the code's progress lines) to /dev/null meanwhile.
struct Quiet
{
  int saved;
  Quiet()
  {
    std::fflush(stdout);
    saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Quiet()
  {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  Quiet(const Quiet &) = delete;
  Quiet &operator=(const Quiet &) = delete;
};

#endif // BENCH_SUPPORT_H
