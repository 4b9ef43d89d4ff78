// Volume filter speed beside scipy.ndimage: gaussian_smooth (size 5, sigma
// 1.0) and gradient (mode 0, one derivative; mode 4, the magnitude of all
// three) on a 256 x 256 x 256 volume, with one thread and with every core,
// against gaussian_filter (sigma 1.0, truncated at 2 sigma, so also five
// taps per axis) and sobel on the same bytes, run by Debian's python3 as a
// child process.  Best of 3 runs each (one for scipy's magnitude, which
// takes seconds); printed as ratios.  Also says how
// many interior voxels of the two smoothings agree (scipy's in doubles,
// rounded once, for that).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "Volume.h"
#include "VolumeFilter.h"

namespace {

const int kSide = 256;

// Best of 3 runs of op on a fresh volume holding `bytes`.
template <class Op>
double best_of_3(const std::vector<unsigned char> &bytes, int workers, Op op, std::vector<unsigned char> *result)
{
  double best = 1e30;
  for(int r = 0; r < 3; ++r)
  {
    Volume v;
    v.x = v.y = v.z = kSide;
    v.allocate_bytes(bytes.size());
    std::memcpy(v.data, bytes.data(), bytes.size());
    VolumeFilter f;
    f.vol = &v;
    f.workers = workers;
    double t;
    {
      Quiet q;
      const double t0 = now();
      op(f);
      t = now() - t0;
    }
    best = std::min(best, t);
    if(result)
      result->assign(v.data, v.data + v.data_size);
  }
  return best;
}

const char *kScript = R"(import sys, time
import numpy as np
from scipy import ndimage
raw, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
a = np.fromfile(raw, dtype=np.uint8).reshape(n, n, n)
def best(f, runs=3):
    t = 1e30
    for _ in range(runs):
        t0 = time.perf_counter(); r = f(); t = min(t, time.perf_counter() - t0)
    return t, r
t, _ = best(lambda: ndimage.gaussian_filter(a, sigma=1.0, truncate=2.0))
print("gaussian_filter", t)
# For the comparison, untimed: in doubles throughout, rounded once at the end
# as the volume filter does (the byte output above rounds after every axis).
g = ndimage.gaussian_filter(a.astype(np.float64), sigma=1.0, truncate=2.0)
np.floor(g + 0.5).astype(np.uint8).tofile(out)
t, _ = best(lambda: ndimage.sobel(a, axis=2, output=np.int16))
print("sobel_x", t)
def magnitude():
    f = a.astype(np.float32)
    return np.sqrt(sum(ndimage.sobel(f, axis=d) ** 2 for d in range(3)))
t, _ = best(magnitude, 1)  # seconds long: one run keeps the program short
print("sobel_magnitude", t)
)";

}  // namespace

int main()
{
  char tmpl[] = "/tmp/bench_app_filter.XXXXXX";
  if(!mkdtemp(tmpl))
    return 1;
  const std::string dir = tmpl;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::printf("bench_app_filter: %d^3 volume, 1 thread vs %d (all cores), beside scipy.ndimage\n", kSide, cores);

  const std::vector<unsigned char> grey = specimen(kSide, kSide, kSide);
  std::vector<unsigned char> rgba(grey.size() * 4);
  for(std::size_t i = 0; i < grey.size(); ++i)
  {
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = grey[i];
    rgba[4 * i + 3] = 255;
  }

  std::vector<unsigned char> smoothed;
  const auto smooth = [](VolumeFilter &f) { f.gaussian_smooth(5, 1.0); };
  const auto grad0 = [](VolumeFilter &f) { f.gradient(0); };
  const auto grad4 = [](VolumeFilter &f) { f.gradient(4); };
  const double s1 = best_of_3(grey, 1, smooth, nullptr);
  const double sn = best_of_3(grey, 0, smooth, &smoothed);
  const double g1 = best_of_3(rgba, 1, grad0, nullptr);
  const double gn = best_of_3(rgba, 0, grad0, nullptr);
  const double m1 = best_of_3(rgba, 1, grad4, nullptr);
  const double mn = best_of_3(rgba, 0, grad4, nullptr);

  // scipy on the same bytes.
  const std::string raw = dir + "/grey.raw", out = dir + "/scipy.raw", script = dir + "/filters.py";
  bool wrote = false;
  if(FILE *fp = std::fopen(raw.c_str(), "wb"))
  {
    wrote = std::fwrite(grey.data(), 1, grey.size(), fp) == grey.size();
    wrote = (std::fclose(fp) == 0) && wrote;
  }
  if(FILE *fp = std::fopen(script.c_str(), "w"))
  {
    wrote = (std::fputs(kScript, fp) >= 0) && wrote;
    wrote = (std::fclose(fp) == 0) && wrote;
  }
  const std::string text =
      wrote ? run_child({"/usr/bin/python3", script, raw, out, std::to_string(kSide)}) : std::string();
  std::map<std::string, double> scipy;
  {
    char name[64];
    double t;
    const char *p = text.c_str();
    int used = 0;
    while(std::sscanf(p, "%63s %lf%n", name, &t, &used) == 2)
    {
      scipy[name] = t;
      p += used;
    }
  }

  const auto line = [&](const char *what, double one, double all, const char *key) {
    std::printf("%-26s 1 thread %7.3f s   %d threads %7.3f s   (x%.2f)", what, one, cores, all, one / all);
    if(scipy.count(key))
      std::printf("   scipy %-16s %7.3f s   scipy / ours: x%.2f (1 thread x%.2f)\n", key, scipy[key],
                  scipy[key] / all, scipy[key] / one);
    else
      std::printf("   scipy: not run (python3-scipy missing?)\n");
  };
  line("gaussian_smooth(5, 1.0)", s1, sn, "gaussian_filter");
  line("gradient(0)", g1, gn, "sobel_x");
  line("gradient(4)", m1, mn, "sobel_magnitude");

  // The two smoothings side by side, interior voxels only.
  std::vector<unsigned char> theirs(grey.size());
  bool read_back = false;
  if(FILE *fp = std::fopen(out.c_str(), "rb"))
  {
    read_back = std::fread(theirs.data(), 1, theirs.size(), fp) == theirs.size();
    std::fclose(fp);
  }
  if(read_back && smoothed.size() == grey.size())
  {
    std::size_t same = 0, near = 0, all = 0;
    for(int k = 2; k < kSide - 2; ++k)
      for(int j = 2; j < kSide - 2; ++j)
        for(int i = 2; i < kSide - 2; ++i)
        {
          const std::size_t v = (static_cast<std::size_t>(k) * kSide + j) * kSide + i;
          const int d = std::abs(static_cast<int>(smoothed[v]) - static_cast<int>(theirs[v]));
          same += d == 0;
          near += d <= 1;
          ++all;
        }
    std::printf("smoothing beside scipy's: %.2f%% of interior voxels equal, %.4f%% within 1\n", 100.0 * same / all,
                100.0 * near / all);
  }
  std::remove(raw.c_str());
  std::remove(out.c_str());
  std::remove(script.c_str());
  rmdir(dir.c_str());
  return 0;
}
