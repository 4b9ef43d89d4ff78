// RAW volume loading speed: writes a 512 x 512 x 256 one-channel .raw file
// with its .dat header, then times load_RAW beside a plain fread of the same
// bytes, side by side in one run (best of 5, the two taking turns).
// "cold": a new volume and a new read buffer each time, as a first load;
// "reload": the same volume and the same read buffer again, as reload_data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QDir>

#include "BenchSupport.h"
#include "VOLIO.h"
#include "Volume.h"

namespace {

// A pair of x * y * z one-channel voxels of random grain.
bool make_pair(const std::string &base, int x, int y, int z)
{
  FILE *dat = std::fopen((base + ".dat").c_str(), "w");
  if(!dat)
    return false;
  bool ok = std::fprintf(dat, "Resolution: %d %d %d\nChannels: 1\nFormat: UCHAR\n", x, y, z) > 0;
  ok = (std::fclose(dat) == 0) && ok;
  FILE *raw = std::fopen((base + ".raw").c_str(), "wb");
  if(!raw)
    return false;
  std::vector<unsigned char> plane(static_cast<std::size_t>(x) * y);
  std::uint32_t seed = 12345;
  for(int k = 0; k < z && ok; ++k)
  {
    for(unsigned char &v : plane)
    {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<unsigned char>(seed >> 24);
    }
    ok = std::fwrite(plane.data(), 1, plane.size(), raw) == plane.size();
  }
  ok = (std::fclose(raw) == 0) && ok;
  return ok;
}

// Reads the file into buf, or into a new buffer (not cleared) when buf is null.
double plain_fread(const std::string &file, unsigned char *buf, std::size_t bytes)
{
  const double t0 = now();
  std::unique_ptr<unsigned char[]> fresh;
  if(!buf)
  {
    fresh.reset(new unsigned char[bytes]);
    buf = fresh.get();
  }
  FILE *fp = std::fopen(file.c_str(), "rb");
  if(!fp)
    return -1;
  const std::size_t got = std::fread(buf, 1, bytes, fp);
  std::fclose(fp);
  const double t = now() - t0;
  return got == bytes ? t : -1;
}

double load(VolumeIO &io, const QString &dat, int mode)
{
  Quiet q;
  const double t0 = now();
  io.load_RAW(dat, mode);
  return now() - t0;
}

}  // namespace

int main()
{
  char tmpl[] = "/tmp/bench_app_raw.XXXXXX";
  if(!mkdtemp(tmpl))
    return 1;
  const std::string dir = tmpl;
  const int x = 512, y = 512, z = 256;
  const std::size_t bytes = static_cast<std::size_t>(x) * y * z;
  const std::string base = dir + "/vol";
  if(!make_pair(base, x, y, z))
  {
    std::fprintf(stderr, "cannot write %s.raw\n", base.c_str());
    QDir(QString::fromStdString(dir)).removeRecursively();
    return 1;
  }
  const QString dat = QString::fromStdString(base + ".dat");
  std::printf("bench_app_raw: load_RAW of %d x %d x %d, one channel (%zu bytes), beside fread\n", x, y, z, bytes);
  int status = 0;
  for(int mode : {4, 1})
  {
    const int reps = 5;
    double coldRead = 1e30, coldLoad = 1e30, warmRead = 1e30, warmLoad = 1e30;
    Volume kept;
    VolumeIO keptIo;
    keptIo.vol = &kept;
    std::vector<unsigned char> keptBuf(bytes);
    for(int r = 0; r < reps; ++r)
    {
      coldRead = std::min(coldRead, plain_fread(base + ".raw", nullptr, bytes));
      Volume vol;
      VolumeIO io;
      io.vol = &vol;
      coldLoad = std::min(coldLoad, load(io, dat, mode));
      if(vol.res_x != x || vol.res_z != z || vol.data_size != bytes * 4)
        status = 1;
      warmRead = std::min(warmRead, plain_fread(base + ".raw", keptBuf.data(), bytes));
      warmLoad = std::min(warmLoad, load(keptIo, dat, mode));
    }
    if(coldRead < 0 || warmRead < 0)
      status = 1;
    std::printf("mode %d  cold  : fread %7.4f s  load_RAW %7.4f s  ratio x%.2f\n", mode, coldRead, coldLoad,
                coldLoad / coldRead);
    std::printf("mode %d  reload: fread %7.4f s  load_RAW %7.4f s  ratio x%.2f\n", mode, warmRead, warmLoad,
                warmLoad / warmRead);
    std::fflush(stdout);
  }
  QDir(QString::fromStdString(dir)).removeRecursively();
  return status;
}
