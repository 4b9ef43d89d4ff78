#ifndef BENCH_QUIET_STDOUT_H
#define BENCH_QUIET_STDOUT_H
// Sends standard output (the progress lines of what is timed) to /dev/null
// for the life of the object.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

#endif // BENCH_QUIET_STDOUT_H
