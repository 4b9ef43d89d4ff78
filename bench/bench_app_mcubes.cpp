// Marching-cubes speed beside scikit-image: a smooth sphere field on a
// 128 x 128 x 128 grid of cubes, extracted by MarchingCubes::run on one
// thread and on every core, and by skimage.measure.marching_cubes in a
// python3 child process on the very grid values run samples (129^3 points)
// at the same threshold.  Best of 10 runs each, side by side in one run; the
// child times only the call itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "MarchingCubes.h"

namespace {

struct Timed
{
  double seconds = 1e30;
  int nv = 0, nf = 0;
};

Timed time_run(Volume &v, int workers, float threshold)
{
  Timed t;
  for(int r = 0; r < 10; ++r)
  {
    MarchingCubes mc;
    mc.vol = &v;
    mc.workers = workers;
    const double t0 = now();
    {
      Quiet q;
      mc.run(1.0f, threshold);
    }
    t.seconds = std::min(t.seconds, now() - t0);
    t.nv = mc.mesh.nv;
    t.nf = mc.mesh.nf;
  }
  return t;
}

}  // namespace

int main()
{
  const int size = 128;
  const float threshold = 120.5f;
  Volume v;
  v.x = v.res_x = v.y = v.res_y = v.z = v.res_z = size;
  if(!v.allocate())
  {
    std::fprintf(stderr, "cannot allocate the volume\n");
    return 1;
  }
  const double c = (size - 1) / 2.0;
  for(int k = 0; k < size; ++k)
    for(int j = 0; j < size; ++j)
      for(int i = 0; i < size; ++i)
      {
        const double d = std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c));
        v.data[v.index(i, j, k)] = static_cast<unsigned char>(std::min(255.0, 3.0 * d));
      }

  const Timed one = time_run(v, 1, threshold);
  const Timed all = time_run(v, 0, threshold);
  std::printf("marching cubes, %d^3 cubes of a sphere field, threshold %.1f\n", size, static_cast<double>(threshold));
  std::printf("  MarchingCubes, 1 thread:  %8.2f ms  (%d vertices, %d faces)\n", one.seconds * 1e3, one.nv, one.nf);
  std::printf("  MarchingCubes, all cores: %8.2f ms  (%d vertices, %d faces)\n", all.seconds * 1e3, all.nv, all.nf);

  const std::string py = python_with("skimage.measure");
  if(py.empty())
  {
    std::printf("  scikit-image: python3 with skimage (python3-skimage) not found, no comparison\n");
    return 0;
  }
  // The grid values exactly as run samples them, x slowest, then grid y, then grid z.
  MarchingCubes grid;
  grid.vol = &v;
  grid.n = size;
  grid.step = 1.0f / static_cast<float>(size);
  const int points = size + 1;
  std::vector<unsigned char> values(static_cast<std::size_t>(points) * points * points);
  std::size_t at = 0;
  for(int i = 0; i < points; ++i)
    for(int j = 0; j < points; ++j)
      for(int k = 0; k < points; ++k)
        values[at++] = static_cast<unsigned char>(grid.sample(i * grid.step, j * grid.step, k * grid.step));
  char path[] = "/tmp/bench_mcubes_XXXXXX";
  const int fd = mkstemp(path);
  if(fd < 0 || write(fd, values.data(), values.size()) != static_cast<ssize_t>(values.size()))
  {
    std::fprintf(stderr, "cannot write the grid\n");
    return 1;
  }
  close(fd);
  char script[1024];
  std::snprintf(script, sizeof script,
                "import sys, time, numpy as np\n"
                "from skimage.measure import marching_cubes\n"
                "g = np.fromfile(sys.argv[1], dtype=np.uint8).reshape((%d, %d, %d)).astype(np.float32)\n"
                "best = 1e30\n"
                "for r in range(11):\n"
                "    t0 = time.perf_counter()\n"
                "    verts, faces, normals, values = marching_cubes(g, level=%.1f)\n"
                "    if r: best = min(best, time.perf_counter() - t0)\n"
                "print(best, len(verts), len(faces))\n",
                points, points, points, static_cast<double>(threshold));
  const std::string out = run_child({py, "-c", script, path});
  double sk = 0;
  int skv = 0, skf = 0;
  const bool got = std::sscanf(out.c_str(), "%lf %d %d", &sk, &skv, &skf) == 3;
  unlink(path);
  if(!got || sk <= 0)
  {
    std::printf("  scikit-image: the child gave no timing\n");
    return 1;
  }
  std::printf("  skimage marching_cubes:   %8.2f ms  (%d vertices, %d faces)\n", sk * 1e3, skv, skf);
  std::printf("  ratio MarchingCubes / skimage time: 1 thread %.2f, all cores %.2f (goal: at most 2)\n",
              one.seconds / sk, all.seconds / sk);
  return 0;
}
