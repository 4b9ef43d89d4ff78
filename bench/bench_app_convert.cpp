// End-to-end conversion speed: makes a 256 x 256 x 256 and a 512 x 512 x 256
// unsigned-byte .wlz volume with the project's writer, then times load_WLZ and
// save_PNGstack with one worker and with every core, side by side in one run
// (best of 3 runs for the smaller volume, of 2 for the larger), and prints
// each load beside the object-file read alone.
// For the smaller volume it also times plane-innermost per-voxel sampling
// through the workspace, the order the loader avoids.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QDir>

#include "BenchSupport.h"
#include "UByteVolumeFile.h"
#include "VOLIO.h"
#include "Volume.h"
#include "WlzFile.h"

namespace {

// The specimen as a .wlz file, by the project's writer.
bool make_volume(const std::string &path, int x, int y, int z)
{
  std::vector<unsigned char> block = specimen(x, y, z);
  return write_ubyte_volume(path, x, y, z, block);
}

struct Split { double load, write; };

Split convert(const std::string &file, const std::string &out, int workers)
{
  QDir().mkpath(QString::fromStdString(out));
  Volume vol;
  VolumeIO io;
  io.vol = &vol;
  io.workers = workers;
  Quiet q;
  const double t0 = now();
  io.load_WLZ(QString::fromStdString(file), 4);
  const double t1 = now();
  io.save_PNGstack(QString::fromStdString(out));
  const double t2 = now();
  return {t1 - t0, t2 - t1};
}

WlzObject *read_object(const std::string &file)
{
  FILE *fp = std::fopen(file.c_str(), "rb");
  WlzObject *obj = fp ? WlzReadObj(fp, nullptr) : nullptr;
  if(fp)
    std::fclose(fp);
  return obj;
}

// The object-file read alone, the floor under any load.
double read_alone(const std::string &file)
{
  const double t0 = now();
  WlzObject *obj = read_object(file);
  const double t = now() - t0;
  WlzFreeObj(obj);
  return obj ? t : -1;
}

// The loader's work done the straightforward way: read, then every voxel
// through the workspace with the plane innermost.
double per_voxel_plane_innermost(const std::string &file)
{
  const double t0 = now();
  WlzObject *obj = read_object(file);
  if(!obj)
    return -1;
  const WlzIBox3 b = WlzBoundingBox3I(obj, nullptr);
  const int x = b.xMax - b.xMin + 1, y = b.yMax - b.yMin + 1, z = b.zMax - b.zMin + 1;
  std::vector<unsigned char> data(static_cast<std::size_t>(x) * y * z);
  WlzGreyValueWSp *ws = WlzGreyValueMakeWSp(obj, nullptr);
  for(int i = 0; i < x; ++i)
    for(int j = 0; j < y; ++j)
      for(int k = 0; k < z; ++k)
      {
        WlzGreyValueGet(ws, k + b.zMin, j + b.yMin, i + b.xMin);
        data[(static_cast<std::size_t>(k) * y + j) * x + i] = ws->greyValues[0].ubv;
      }
  const double t = now() - t0;
  WlzGreyValueFreeWSp(ws);
  WlzFreeObj(obj);
  return t;
}

}  // namespace

int main()
{
  char tmpl[] = "/tmp/bench_app_convert.XXXXXX";
  if(!mkdtemp(tmpl))
    return 1;
  const std::string dir = tmpl;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::printf("bench_app_convert: load_WLZ + save_PNGstack, 1 worker vs %d (all cores)\n", cores);
  struct Size { int x, y, z; };
  const Size sizes[] = {{256, 256, 256}, {512, 512, 256}};
  int status = 0;
  for(const Size &s : sizes)
  {
    char name[64];
    std::snprintf(name, sizeof name, "%dx%dx%d", s.x, s.y, s.z);
    const std::string file = dir + "/" + name + ".wlz";
    if(!make_volume(file, s.x, s.y, s.z))
    {
      std::fprintf(stderr, "cannot make %s\n", file.c_str());
      status = 1;
      continue;
    }
    // Best of a few runs, the two settings taking turns, so that warm-up
    // and the neighbours' load weigh on both alike.
    const int reps = (s.x == 256) ? 3 : 2;
    Split one{1e30, 1e30}, all{1e30, 1e30};
    for(int r = 0; r < reps; ++r)
    {
      const Split a = convert(file, dir + "/out1_" + name, 1);
      const Split b = convert(file, dir + "/outN_" + name, cores);
      one = {std::min(one.load, a.load), std::min(one.write, a.write)};
      all = {std::min(all.load, b.load), std::min(all.write, b.write)};
    }
    double read = 1e30;
    for(int r = 0; r < reps; ++r)
      read = std::min(read, read_alone(file));
    std::printf("%-12s read alone %7.3f s;  load, 1 worker: x%.2f of it;  %d workers: x%.2f of it\n", name, read,
                one.load / read, cores, all.load / read);
    std::printf("%-12s 1 worker : load %7.3f s  write %7.3f s  total %7.3f s\n", name, one.load, one.write,
                one.load + one.write);
    std::printf("%-12s %2d workers: load %7.3f s  write %7.3f s  total %7.3f s\n", name, cores, all.load, all.write,
                all.load + all.write);
    std::printf("%-12s speed-up  : load x%.2f  write x%.2f  total x%.2f;  write share %.0f%% / %.0f%%\n", name,
                one.load / all.load, one.write / all.write, (one.load + one.write) / (all.load + all.write),
                100.0 * one.write / (one.load + one.write), 100.0 * all.write / (all.load + all.write));
    if(s.x == 256)
    {
      double ref = 1e30;
      for(int r = 0; r < reps; ++r)
        ref = std::min(ref, per_voxel_plane_innermost(file));
      std::printf("%-12s read + per-voxel sampling, plane innermost: %.3f s (load, 1 worker: x%.2f of it; %d workers: x%.2f)\n",
                  name, ref, ref / one.load, cores, ref / all.load);
    }
    std::fflush(stdout);
  }
  QDir(QString::fromStdString(dir)).removeRecursively();
  return status;
}
