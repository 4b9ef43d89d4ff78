// Small helpers shared by the benchmark programs.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Seconds on a steady clock.
inline double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Smooth structures with some grain, as a stained specimen shows: x * y * z
// bytes, column fastest, then row, then plane.
inline std::vector<unsigned char> specimen(int x, int y, int z)
{
  std::vector<unsigned char> block(static_cast<std::size_t>(x) * y * z);
  std::uint32_t seed = 12345;
  for(int k = 0; k < z; ++k)
    for(int j = 0; j < y; ++j)
      for(int i = 0; i < x; ++i)
      {
        seed = seed * 1664525u + 1013904223u;
        const double dx = (i - x / 2.0) / x, dy = (j - y / 2.0) / y, dz = (k - z / 2.0) / z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        double v = (r < 0.45) ? 180.0 - 200.0 * r + 30.0 * std::sin(i * 0.1) * std::cos(j * 0.13) : 10.0;
        v += static_cast<double>(seed >> 28);
        block[(static_cast<std::size_t>(k) * y + j) * x + i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return block;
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
