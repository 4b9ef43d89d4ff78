// Small helpers shared by the benchmark programs.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

// Seconds on a steady clock.
inline double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new empty file in TMPDIR (or /tmp) whose name begins with prefix; the
// run ends when none can be made.
inline std::string TempPath(const std::string &prefix)
{
  const char *dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "_XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if(fd < 0)
  {
    std::perror("mkstemp");
    std::exit(1);
  }
  close(fd);
  return std::string(buf.data());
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
