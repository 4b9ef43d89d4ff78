// The converter's work on one file with the worker count of VolumeIO set:
//
//   convert_with_workers WORKERS IN.wlz OUT-FOLDER
//
// loads the file and writes its slices as the converter does, with the
// converter's new-handler, then prints the process's peak address space
// ("peak <kB>") on standard error.  A fatal error ends it as it ends the
// converter: its message on standard output, status 1.  A program of its
// own, so that the peak is this work's alone and an address-space limit set
// before it starts holds all of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VOLIO.h"
#include "Volume.h"

namespace {

long peak_kb()
{
  std::FILE *f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  while(f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
    if(std::strncmp(line, "VmPeak:", 7) == 0)
      kb = std::strtol(line + 7, nullptr, 10);
  if(f != nullptr)
    std::fclose(f);
  return kb;
}

}  // namespace

int main(int argc, char **argv)
{
  if(argc != 4)
  {
    std::fprintf(stderr, "usage: convert_with_workers WORKERS IN.wlz OUT-FOLDER\n");
    return 2;
  }
  std::set_new_handler(volio_no_memory);
  try
  {
    Volume volume;
    VolumeIO io;
    io.vol = &volume;
    io.workers = std::atoi(argv[1]);
    io.load_WLZ(QString::fromLocal8Bit(argv[2]), 4);
    io.save_PNGstack(QString::fromLocal8Bit(argv[3]));
    io.vol = nullptr;
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal(volio_no_memory_message);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "peak %ld\n", peak_kb());
  return 0;
}
