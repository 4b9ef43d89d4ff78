#include "VOLIO.h"

#include <GL/gl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "OwnMemoryAnswer.h"
#include "PlatformConsole.h"
#include "VOLIOPrivate.h"

namespace {

/* Set on the one thread that ends the process; see volio_fatal_begin. */
thread_local bool ending_here = false;

} // namespace

void volio_fatal_begin()
{
  if(ending_here)
  {
    return;
  }
  /* Two threads may fail at once (a worker whose failure cannot be passed
   * on, and the calling thread); one ends the process, the other waits for
   * the end, so that only the first cause is told. */
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if(ending.test_and_set())
  {
    for(;;)
    {
      ::pause();
    }
  }
  ending_here = true;
  /* From here on only this thread reaches the console: a print of any
   * other thread (a progress line, the slice the ending refused, a warning
   * of Qt's) waits on the stream's lock until the process has ended.  So
   * the cause is told once and the prompt comes last, on a terminal and
   * in a log alike. */
  flockfile(stdout);
  flockfile(stderr);
}

void volio_fatal(const char *message)
{
  volio_fatal_begin();
  volio_remove_unfinished_files();
  std::fputs(message, stdout);
  std::fflush(stdout);
  PlatformPause();
  /* Ended without the exit handlers and destructors of the libraries: a
   * failure inside the image library can leave its locks held or its
   * objects half made, and workers may still be inside it, so running its
   * clean-up could hang or crash where the error is already reported. */
  std::fflush(nullptr);
  _exit(1);
}

const char volio_no_memory_message[] = "\nERROR: Memory Allocation failed...  [main()]\n";

void volio_no_memory()
{
  if(OwnMemoryAnswer::held())
  {
    throw std::bad_alloc();
  }
  volio_fatal(volio_no_memory_message);
}

void VolioProgress::show(double value)
{
  char text[sizeof last_];
  std::snprintf(text, sizeof text, format_, value);
  std::fputs(text, stdout);
  if(!shown_ || std::strcmp(text, last_) != 0)
  {
    std::fflush(stdout);
    std::memcpy(last_, text, sizeof last_);
    shown_ = true;
  }
}

namespace {

/* The percentage that progress shows last, per thread; the first and the
 * last step of an operation are always flushed. */
thread_local int shown_percent = INT32_MIN;

void show_percent(int percent, bool edge)
{
  std::printf("\r\r %d.0%%", percent);
  if(edge || percent != shown_percent)
  {
    std::fflush(stdout);
    shown_percent = percent;
  }
}

} // namespace

void progress(float i, float n)
{
  if(n == 0.0f)
  {
    return;
  }
  const float c = i + 1.0f;
  if(volio_float_to_int(c * 100.0f) % 100 == 0)
  {
    show_percent(static_cast<int>(volio_float_to_int((c / n) * 100.0f + 0.5f)), c <= 1.0f || c >= n);
  }
  else if(c == n)
  {
    std::printf("\n");
  }
}

void progress(int i, int n)
{
  if(n == 0)
  {
    return;
  }
  /* Every whole step is a multiple of 100 once scaled, so each one prints;
   * the percentage is formed in float as in the other variant. */
  const long long c = static_cast<long long>(i) + 1;
  show_percent(static_cast<int>(volio_float_to_int((static_cast<float>(c) / static_cast<float>(n)) * 100.0f + 0.5f)),
               c <= 1 || c >= n);
}

VolumeIO::VolumeIO() : scale(1.0f), vol(nullptr), workers(0)
{
}

VolumeIO::~VolumeIO()
{
}

float VolumeIO::memory_size(float count, const char *type, const char *unit)
{
  struct Named { const char *name; int bytes; };
  static const Named types[] = {
    {"char", 1}, {"unsigned char", 1}, {"signed char", 1},
    {"short", 2}, {"unsigned short", 2},
    {"int", 4}, {"unsigned int", 4}, {"long", 4}, {"unsigned long", 4},
    {"float", 4}, {"double", 8}, {"long double", 8}};
  int size = 0;
  for(const Named &t : types)
  {
    if(type != nullptr && std::strcmp(type, t.name) == 0)
    {
      size = t.bytes;
      break;
    }
  }
  if(size == 0)
  {
    std::cout << "ERROR: no correct type supplied... [memory_size()]" << std::endl;
    return -1.0f;
  }
  const float bytes = count * static_cast<float>(size);
  const char *u = (unit != nullptr) ? unit : "";
  if(std::strcmp(u, "bits") == 0)
  {
    return bytes * 8.0f;
  }
  if(std::strcmp(u, "bytes") == 0)
  {
    return bytes;
  }
  if(std::strcmp(u, "Kb") == 0)
  {
    return bytes * 0.0009765625f;
  }
  if(std::strcmp(u, "MB") == 0)
  {
    return bytes / 1048576.0f;
  }
  if(std::strcmp(u, "GB") == 0)
  {
    return bytes / 1073741824.0f;
  }
  if(std::strcmp(u, "TB") == 0)
  {
    return static_cast<float>(static_cast<double>(bytes) / 1099511627776.0);
  }
  std::cout << "ERROR: no correct units supplied... [memory_size()]" << std::endl;
  return -1.0f;
}

int VolumeIO::max_texture_size()
{
  /* Without a current context the query leaves the value as it is. */
  GLint limit = 0;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
  return static_cast<int>(limit);
}

static int fit_dimension(int v, int limit)
{
  for(int step = 32; step <= 512; step *= 2)
  {
    if(v <= step)
    {
      return step;
    }
  }
  /* Above 512 only a known limit caps the size; with no context to ask the
   * dimension stays, rather than collapsing to nothing. */
  if(limit > 0 && v > limit)
  {
    return limit;
  }
  return v;
}

void VolumeIO::fit_texture_size(int limit)
{
  if(vol == nullptr)
  {
    return;
  }
  vol->x = fit_dimension(vol->x, limit);
  vol->y = fit_dimension(vol->y, limit);
  vol->z = fit_dimension(vol->z, limit);
}

void VolumeIO::fit_texture_size()
{
  fit_texture_size(max_texture_size());
}

int VolumeIO::floor_pow2(int n)
{
  if(n <= 0)
  {
    return 0;
  }
  int shifts = -1;
  while(n != 0)
  {
    n >>= 1;
    ++shifts;
  }
  return 1 << shifts;
}

void VolumeIO::save_OBJ(QString name)
{
  std::printf("Saving OBJ surface... \n");
  if(name.length() < 4 || name.at(name.length() - 4) != QLatin1Char('.'))
  {
    name.append(QStringLiteral(".obj"));
  }
  std::printf("\n");
}
