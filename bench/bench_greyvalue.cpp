// Random access through the grey-value workspace against a plain array read
// of the same bytes, over a 256 x 256 x 256 unsigned-byte object made by the
// array import.  Two orders: raster (column fastest) and the volume import's
// (plane fastest, so every lookup changes plane).  Each lookup loop runs
// beside its plain loop in the same run; the best of three is reported, as
// nanoseconds per voxel and as the ratio.  No arguments.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Wlz.h"

namespace {

constexpr int kN = 256;

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Checksums keep both loops honest: each must touch every byte.
uint64_t LookupRaster(WlzGreyValueWSp *w)
{
  uint64_t sum = 0;
  for(int p = 0; p < kN; ++p)
    for(int l = 0; l < kN; ++l)
      for(int k = 0; k < kN; ++k)
      {
        WlzGreyValueGet(w, p, l, k);
        sum += w->greyValues[0].ubv;
      }
  return sum;
}

uint64_t PlainRaster(const unsigned char *d)
{
  uint64_t sum = 0;
  for(int p = 0; p < kN; ++p)
    for(int l = 0; l < kN; ++l)
      for(int k = 0; k < kN; ++k)
        sum += d[((size_t)p * kN + l) * kN + k];
  return sum;
}

// The import's order: column outermost, then line, plane innermost.
uint64_t LookupPlaneFastest(WlzGreyValueWSp *w)
{
  uint64_t sum = 0;
  for(int k = 0; k < kN; ++k)
    for(int l = 0; l < kN; ++l)
      for(int p = 0; p < kN; ++p)
      {
        WlzGreyValueGet(w, p, l, k);
        sum += w->greyValues[0].ubv;
      }
  return sum;
}

uint64_t PlainPlaneFastest(const unsigned char *d)
{
  uint64_t sum = 0;
  for(int k = 0; k < kN; ++k)
    for(int l = 0; l < kN; ++l)
      for(int p = 0; p < kN; ++p)
        sum += d[((size_t)p * kN + l) * kN + k];
  return sum;
}

template <typename F>
double Time(F f, uint64_t *sum)
{
  double t0 = Now();
  *sum = f();
  return Now() - t0;
}

} // namespace

int main()
{
  const size_t n = (size_t)kN * kN * kN;
  std::vector<unsigned char> block(n);
  uint32_t seed = 2463534242u;
  for(size_t i = 0; i < n; ++i)
  {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    block[i] = (unsigned char)seed;
  }
  std::vector<unsigned char *> lines(1, block.data());
  unsigned char **planes[1] = {lines.data()};
  WlzIVertex3 size = {kN, kN, kN};
  WlzIVertex3 origin = {0, 0, 0};
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzFromUByteArray3D(size, planes, origin, &err);
  WlzGreyValueWSp *w = obj ? WlzGreyValueMakeWSp(obj, &err) : nullptr;
  if(!w)
  {
    std::printf("bench_greyvalue: could not make the object or workspace (error %d)\n", (int)err);
    WlzFreeObj(obj);
    return 1;
  }
  // The object's own copy of the voxels: the plain loops read the same bytes.
  const unsigned char *data = obj->values.vox->planeValues[0].r->values.ubp;

  struct Order
  {
    const char *name;
    uint64_t (*lookup)(WlzGreyValueWSp *);
    uint64_t (*plain)(const unsigned char *);
  } orders[] = {
      {"raster (column fastest)", LookupRaster, PlainRaster},
      {"plane fastest (volume import)", LookupPlaneFastest, PlainPlaneFastest},
  };
  std::printf("WlzGreyValueGet over a %d x %d x %d unsigned-byte object, best of 3\n", kN, kN, kN);
  int status = 0;
  for(const Order &o : orders)
  {
    double best[2] = {1e30, 1e30};
    uint64_t sums[2] = {0, 0};
    for(int rep = 0; rep < 3; ++rep)
    {
      double t = Time([&] { return o.lookup(w); }, &sums[0]);
      best[0] = t < best[0] ? t : best[0];
      t = Time([&] { return o.plain(data); }, &sums[1]);
      best[1] = t < best[1] ? t : best[1];
    }
    const double nsLookup = best[0] * 1e9 / (double)n;
    const double nsPlain = best[1] * 1e9 / (double)n;
    std::printf("%-30s  lookup %7.2f ns/voxel   plain array %7.2f ns/voxel   ratio %6.1fx\n",
                o.name, nsLookup, nsPlain, nsLookup / nsPlain);
    if(sums[0] != sums[1])
    {
      std::printf("  checksums differ: %llu (lookup) vs %llu (plain)\n",
                  (unsigned long long)sums[0], (unsigned long long)sums[1]);
      status = 1;
    }
  }
  WlzGreyValueFreeWSp(w);
  WlzFreeObj(obj);
  return status;
}
