#ifndef CAPTURED_STDOUT_H
#define CAPTURED_STDOUT_H
// What a call prints on standard output, printf and streams alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

inline std::string captured(const std::function<void()> &f)
{
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// What a call prints on standard output through stdio, and how many times
// it reached the file below: stdout is swapped for a fully buffered stream
// with room for everything, so each write below it is one flush.
inline std::string captured_flushes(const std::function<void()> &f, int &flushes)
{
  struct Sink
  {
    std::string text;
    int writes = 0;
  } sink;
  cookie_io_functions_t io{};
  io.write = [](void *c, const char *buf, std::size_t n) -> ssize_t {
    Sink *s = static_cast<Sink *>(c);
    s->text.append(buf, n);
    ++s->writes;
    return static_cast<ssize_t>(n);
  };
  std::fflush(stdout);
  FILE *saved = stdout;
  FILE *counting = fopencookie(&sink, "w", io);
  std::vector<char> room(1 << 23);
  setvbuf(counting, room.data(), _IOFBF, room.size());
  stdout = counting;
  f();
  std::fflush(stdout);
  stdout = saved;
  std::fclose(counting);
  flushes = sink.writes;
  return sink.text;
}

#endif // CAPTURED_STDOUT_H
