#include "VolumeFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GaussKernel.h"
#include "ParallelPlanes.h"
#include "VOLIO.h"

namespace {

/* Clamped to [0, 255], then truncated toward zero; not a number gives 0. */
inline unsigned char clamp_byte(double t)
{
  if(t > 255.0)
  {
    return 255;
  }
  if(!(t >= 0.0))
  {
    return 0;
  }
  return static_cast<unsigned char>(static_cast<int>(t));
}

inline unsigned char clamp_byte(long long t)
{
  return static_cast<unsigned char>(t > 255 ? 255 : (t < 0 ? 0 : t));
}

/* A sigma of 0 or below would fill the kernel, and so the volume, with
 * NaN, and a size below 1 gives no kernel at all. */
bool smoothing_ok(int size, double sigma, const char *who)
{
  if(size >= 1 && sigma > 0.0 && std::isfinite(sigma))
  {
    return true;
  }
  std::printf("ERROR: Gaussian smoothing needs sigma above 0 and size of at least 1... [%s()]\n", who);
  std::fflush(stdout);
  return false;
}

void out_of_memory(const char *who)
{
  std::printf("ERROR: not enough memory for the filter's buffers... [%s()]\n", who);
  std::fflush(stdout);
}

/* The smoothing kernel of the given size and sigma as the (2r + 1)^3
 * weights it applies, plane by plane, row by row: with an even size only
 * the part of side 2r + 1 around the centre is used. */
std::vector<double> smoothing_weights(int size, double sigma, int r)
{
  GaussKernel g;
  g.size = size;
  g.sigma = sigma;
  GaussKernel3D k;
  g.build3D(sigma, static_cast<double>(size), k);
  const int side = 2 * r + 1;
  std::vector<double> w;
  w.reserve(static_cast<std::size_t>(side) * side * side);
  for(int a = 0; a < side; ++a)
  {
    for(int b = 0; b < side; ++b)
    {
      for(int c = 0; c < side; ++c)
      {
        w.push_back(k[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)][static_cast<std::size_t>(c)]);
      }
    }
  }
  return w;
}

typedef double Lanes __attribute__((vector_size(32)));

/* acc[i] += wt[d] * buf[i - r + d] for d = 0 .. 2r and every i in [r, x - r),
 * d ascending for each i: several voxels at once, but each voxel's terms
 * are added in the same order as a plain loop would. */
void accumulate_row(double *acc, const double *buf, const double *wt, int r, int x)
{
  const int side = 2 * r + 1;
  const int lanes = static_cast<int>(sizeof(Lanes) / sizeof(double));
  int i = r;
  for(; i + 2 * lanes <= x - r; i += 2 * lanes)
  {
    Lanes a0, a1;
    std::memcpy(&a0, acc + i, sizeof a0);
    std::memcpy(&a1, acc + i + lanes, sizeof a1);
    const double *p = buf + i - r;
    for(int d = 0; d < side; ++d)
    {
      Lanes v0, v1;
      std::memcpy(&v0, p + d, sizeof v0);
      std::memcpy(&v1, p + d + lanes, sizeof v1);
      const double w = wt[d];
      a0 += w * v0;
      a1 += w * v1;
    }
    std::memcpy(acc + i, &a0, sizeof a0);
    std::memcpy(acc + i + lanes, &a1, sizeof a1);
  }
  for(; i < x - r; ++i)
  {
    double a = acc[i];
    const double *p = buf + i - r;
    for(int d = 0; d < side; ++d)
    {
      a += wt[d] * p[d];
    }
    acc[i] = a;
  }
}

/* The Gaussian sum of every interior voxel of an x * y * z grid whose voxel
 * v has its value at src[v * stride]: sum over dz, dy, dx in [-r, r] (dz
 * slowest) of weight times value, starting from 0.  put(v, sum) receives
 * each interior voxel once.  Progress is reported for each interior plane,
 * in order, whatever the number of threads. */
template <class Put>
void smooth_planes(const unsigned char *src, std::size_t stride, const std::vector<double> &w, int r, int x, int y,
                   int z, int workers, Put put)
{
  const int side = 2 * r + 1;
  const bool any = x >= side && y >= side && z >= side;
  const std::size_t sx = static_cast<std::size_t>(x), sy = static_cast<std::size_t>(y);
  const int threads = planes_workers(workers);
  std::vector<std::vector<double>> scratch(static_cast<std::size_t>(threads));
  parallel_planes(
      r, z - r, threads,
      [&](int worker, int k) {
        if(!any)
        {
          return;
        }
        std::vector<double> &s = scratch[static_cast<std::size_t>(worker)];
        s.resize(2 * sx);
        double *buf = s.data(), *acc = buf + sx;
        for(int j = r; j < y - r; ++j)
        {
          std::fill(acc, acc + sx, 0.0);
          for(int dz = 0; dz < side; ++dz)
          {
            for(int dy = 0; dy < side; ++dy)
            {
              const unsigned char *row =
                  src + stride * ((static_cast<std::size_t>(k + dz - r) * sy + static_cast<std::size_t>(j + dy - r)) * sx);
              for(std::size_t i = 0; i < sx; ++i)
              {
                buf[i] = static_cast<double>(row[i * stride]);
              }
              accumulate_row(acc, buf, w.data() + (static_cast<std::size_t>(dz) * side + dy) * side, r, x);
            }
          }
          const std::size_t base = (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
          for(int i = r; i < x - r; ++i)
          {
            put(base + static_cast<std::size_t>(i), acc[i]);
          }
        }
      },
      [&](int k) { progress(k, z - r); });
}

/* Runs f(first, last) over consecutive ranges of [0, count) that together
 * cover it, one range per plane of `per` items, on the filter's threads. */
template <class F>
void over_planes(std::size_t count, std::size_t per, int workers, F f)
{
  if(count == 0 || per == 0)
  {
    return;
  }
  const std::size_t planes = (count + per - 1) / per;
  if(planes > static_cast<std::size_t>(INT_MAX))
  {
    f(static_cast<std::size_t>(0), count);
    return;
  }
  parallel_planes(
      0, static_cast<int>(planes), workers,
      [&](int, int k) {
        const std::size_t first = static_cast<std::size_t>(k) * per;
        f(first, std::min(count, first + per));
      },
      [](int) {});
}

}  // namespace

SobelKernel3D::SobelKernel3D()
{
  /* The weight of a tap is 2, 3 or 6 as none, one or both of its two
   * indices across the differentiated axis are the middle one. */
  static const double across[3][3] = {{2, 3, 2}, {3, 6, 3}, {2, 3, 2}};
  static const double side[3] = {-1, 0, 1};
  for(int a = 0; a < 3; ++a)
  {
    for(int b = 0; b < 3; ++b)
    {
      for(int c = 0; c < 3; ++c)
      {
        kx[a][b][c] = side[c] * across[a][b];
        ky[a][b][c] = side[b] * across[a][c];
        kz[a][b][c] = side[a] * across[b][c];
      }
    }
  }
}

SobelKernel3D::~SobelKernel3D()
{
}

VolumeFilter::VolumeFilter()
  : vol(nullptr), x(0), y(0), z(0), copy(nullptr), grad(nullptr), work(nullptr), workers(0), copy_bytes(0),
    work_bytes(0), grad_count(0)
{
}

VolumeFilter::~VolumeFilter()
{
  free_copy();
  std::free(work);
  std::free(grad);
}

std::size_t VolumeFilter::voxels() const
{
  if(x < 1 || y < 1 || z < 1)
  {
    return 0;
  }
  const std::size_t xy = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
  if(xy / static_cast<std::size_t>(y) != static_cast<std::size_t>(x) || xy > SIZE_MAX / 4 / static_cast<std::size_t>(z))
  {
    return SIZE_MAX;
  }
  return xy * static_cast<std::size_t>(z);
}

bool VolumeFilter::take_dimensions()
{
  if(vol == nullptr)
  {
    return false;
  }
  x = vol->x;
  y = vol->y;
  z = vol->z;
  return true;
}

/* Zero-filled buffers: calloc hands out fresh pages without touching them,
 * so a buffer that is then filled costs no extra pass. */
static void *cleared(std::size_t count, std::size_t each, std::size_t &held)
{
  held = 0;
  if(count == 0 || count == SIZE_MAX)
  {
    return nullptr;
  }
  void *p = std::calloc(count, each);
  if(p != nullptr)
  {
    held = count;
  }
  return p;
}

void VolumeFilter::alloc_copy()
{
  free_copy();
  std::size_t n = 0;
  copy = static_cast<unsigned char *>(cleared(voxels(), 4, n));
  copy_bytes = n * 4;
}

void VolumeFilter::alloc_work()
{
  std::free(work);
  std::size_t n = 0;
  work = static_cast<unsigned char *>(cleared(voxels(), 4, n));
  work_bytes = n * 4;
}

void VolumeFilter::alloc_grad()
{
  std::free(grad);
  grad = static_cast<short *>(cleared(voxels(), sizeof(short), grad_count));
}

void VolumeFilter::free_copy()
{
  std::free(copy);
  copy = nullptr;
  copy_bytes = 0;
}

/* The dimensions may have been taken anew since a buffer was made: copy no
 * more than both ends hold. */
void VolumeFilter::put_work()
{
  if(work == nullptr || copy == nullptr)
  {
    return;
  }
  std::memcpy(copy, work, std::min({voxels() * 4, work_bytes, copy_bytes}));
}

void VolumeFilter::get_work(unsigned char *destination)
{
  if(work == nullptr || destination == nullptr)
  {
    return;
  }
  std::memcpy(destination, work, std::min(voxels() * 4, work_bytes));
}

void VolumeFilter::get_grad(short *destination)
{
  if(grad == nullptr || destination == nullptr)
  {
    return;
  }
  std::memcpy(destination, grad, std::min(voxels(), grad_count) * sizeof(short));
}

/* The volume's bytes into a freshly cleared buffer of x * y * z * 4 bytes.
 * A volume of one byte per voxel holds a quarter of that: its bytes come
 * first and the rest stays 0, as in Volume assignment. */
void VolumeFilter::fill_from_volume(unsigned char *dst)
{
  const std::size_t bytes = voxels() * 4;
  const std::size_t have = (vol->data != nullptr) ? std::min(vol->data_size, bytes) : 0;
  if(have)
  {
    std::memcpy(dst, vol->data, have);
  }
}

void VolumeFilter::init()
{
  if(!take_dimensions())
  {
    return;
  }
  alloc_copy();
  if(copy == nullptr)
  {
    if(voxels() != 0)
    {
      out_of_memory("init");
    }
    return;
  }
  fill_from_volume(copy);
}

void VolumeFilter::gaussian_smooth(int size, double sigma)
{
  std::printf("Applying Gaussian Smoothing: (sigma: %.2f, size: %d)\n", sigma, size);
  if(vol == nullptr || !smoothing_ok(size, sigma, "gaussian_smooth"))
  {
    return;
  }
  init();
  if(copy == nullptr)
  {
    return;
  }
  const int r = (size - 1) / 2;
  const int side = 2 * r + 1;
  /* A volume thinner than the kernel has no interior voxel; the kernel
   * then is not needed at all. */
  const bool any = x >= side && y >= side && z >= side;
  const std::vector<double> w = any ? smoothing_weights(size, sigma, r) : std::vector<double>();
  unsigned char *dst = vol->data;
  const std::size_t limit = (dst != nullptr) ? vol->data_size : 0;
  smooth_planes(copy, 1, w, r, x, y, z, workers, [&](std::size_t v, double sum) {
    if(v < limit)
    {
      dst[v] = clamp_byte(sum + 0.5);
    }
  });
  free_copy();
}

void VolumeFilter::gradient(int mode)
{
  if(vol == nullptr)
  {
    return;
  }
  const SobelKernel3D sobel;
  init();
  alloc_grad();
  if(copy == nullptr || grad == nullptr)
  {
    if(voxels() != 0 && copy != nullptr)
    {
      out_of_memory("gradient");
    }
    return;
  }
  /* Modes 0 to 2 read colour byte 2, the magnitude colour byte 0. */
  const bool stores = mode == 0 || mode == 1 || mode == 2 || mode == 4;
  const int channel = (mode == 4) ? 0 : 2;
  const bool any = stores && x >= 3 && y >= 3 && z >= 3;

  /* The kernels' weights are small integers and the bytes are at most 255,
   * so every partial sum is an integer of at most 26 * 255 * 2 in
   * magnitude: summed in 16-bit integers it is exactly the sum of doubles,
   * whatever the order.  Only the taps of non-zero weight are visited. */
  struct Tap { int a, b, c; short w; };
  std::vector<Tap> taps[3];
  const double (*kernels[3])[3][3] = {sobel.kx, sobel.ky, sobel.kz};
  for(int d = 0; d < 3; ++d)
  {
    for(int a = 0; a < 3; ++a)
      for(int b = 0; b < 3; ++b)
        for(int c = 0; c < 3; ++c)
        {
          if(kernels[d][a][b][c] != 0.0)
          {
            taps[d].push_back({a, b, c, static_cast<short>(kernels[d][a][b][c])});
          }
        }
  }
  const int wanted = (mode == 4) ? 3 : 1;
  const int first = (mode == 4) ? 0 : mode;

  const std::size_t sx = static_cast<std::size_t>(x), sy = static_cast<std::size_t>(y);
  unsigned char *dst = vol->data;
  const std::size_t limit = (dst != nullptr) ? vol->data_size / 4 : 0;
  const int threads = planes_workers(workers);
  std::vector<std::vector<short>> scratch(static_cast<std::size_t>(threads));
  const unsigned char *src = copy;
  short *g = grad;
  parallel_planes(
      1, z - 1, threads,
      [&](int worker, int k) {
        if(!any)
        {
          return;
        }
        std::vector<short> &s = scratch[static_cast<std::size_t>(worker)];
        s.resize(12 * sx);
        short *rows = s.data();        /* 9 neighbour rows [a][b] of one channel */
        short *sums = rows + 9 * sx;   /* one row per derivative */
        for(int j = 1; j < y - 1; ++j)
        {
          for(int a = 0; a < 3; ++a)
          {
            for(int b = 0; b < 3; ++b)
            {
              const unsigned char *in =
                  src + 4 * ((static_cast<std::size_t>(k + a - 1) * sy + static_cast<std::size_t>(j + b - 1)) * sx) +
                  channel;
              short *out = rows + (3 * a + b) * sx;
              for(std::size_t i = 0; i < sx; ++i)
              {
                out[i] = in[4 * i];
              }
            }
          }
          for(int d = 0; d < wanted; ++d)
          {
            short *sum = sums + static_cast<std::size_t>(d) * sx;
            std::fill(sum, sum + sx, static_cast<short>(0));
            for(const Tap &t : taps[first + d])
            {
              const short *in = rows + (3 * t.a + t.b) * sx + t.c - 1;
              for(int i = 1; i < x - 1; ++i)
              {
                sum[i] = static_cast<short>(sum[i] + t.w * in[i]);
              }
            }
          }
          const std::size_t base = (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
          for(int i = 1; i < x - 1; ++i)
          {
            const std::size_t v = base + static_cast<std::size_t>(i);
            short e;
            if(mode == 4)
            {
              const double gx = sums[i] * 0.019230769230769232;
              const double gy = sums[sx + static_cast<std::size_t>(i)] * 0.019230769230769232;
              const double gz = sums[2 * sx + static_cast<std::size_t>(i)] * 0.019230769230769232;
              e = static_cast<short>(static_cast<int>(std::sqrt(gx * gx + gy * gy + gz * gz)));
            }
            else
            {
              e = static_cast<short>(static_cast<int>(sums[i] * 0.019230769230769232));
            }
            g[v] = e;
            if(v < limit)
            {
              const unsigned char c = clamp_byte(static_cast<long long>(e));
              unsigned char *p = dst + 4 * v;
              p[0] = c;
              p[1] = c;
              p[2] = c;
              p[3] = src[4 * v + 3];
            }
          }
        }
      },
      [&](int k) { progress(k, z - 1); });
}

void VolumeFilter::enhance(int b, int c, float sigma, int size)
{
  if(vol == nullptr)
  {
    return;
  }
  if(size < 1 || !(sigma > 0.0f) || !std::isfinite(sigma))
  {
    std::printf("Applying Gaussian Smoothing: (sigma: %.2f, size: %d)\n", static_cast<double>(sigma), size);
    smoothing_ok(size, static_cast<double>(sigma), "enhance");
    return;
  }
  take_dimensions();
  init();
  alloc_work();
  std::printf("Applying Gaussian Smoothing: (sigma: %.2f, size: %d)\n", static_cast<double>(sigma), size);
  if(copy == nullptr || work == nullptr)
  {
    if(voxels() != 0 && copy != nullptr)
    {
      out_of_memory("enhance");
    }
    return;
  }
  const int r = (size - 1) / 2;
  const int side = 2 * r + 1;
  const bool any = x >= side && y >= side && z >= side;
  const std::vector<double> w = any ? smoothing_weights(size, static_cast<double>(sigma), r) : std::vector<double>();
  fill_from_volume(work);
  unsigned char *wk = work;
  smooth_planes(copy, 4, w, r, x, y, z, workers, [&](std::size_t v, double sum) {
    const unsigned char t = clamp_byte(sum + 0.5);
    wk[4 * v] = t;
    wk[4 * v + 1] = t;
    wk[4 * v + 2] = t;
  });

  std::printf("Reducing Brightness/Contrast: (brightness: %d, contrast: %d)\n", b, c);
  /* Both passes map one byte to one byte, so each is a table of 256. */
  unsigned char reduce[256], restore[256];
  for(int v = 0; v < 256; ++v)
  {
    reduce[v] = clamp_byte((v - 128) * (c * 0.01) + 128 + b);
    restore[v] = clamp_byte(v * 1.25 - b);
  }
  const std::size_t n = voxels();
  const std::size_t per = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
  over_planes(n, per, workers, [&](std::size_t v0, std::size_t v1) {
    for(std::size_t v = v0; v < v1; ++v)
    {
      unsigned char *p = wk + 4 * v;
      const unsigned char t = reduce[p[0]];
      p[0] = t;
      p[1] = t;
      p[2] = t;
    }
  });

  std::printf("Substracting from original & increasing brightnesscontrast.\n");
  unsigned char *dst = vol->data;
  const std::size_t fit = (dst != nullptr) ? std::min(n, vol->data_size / 4) : 0;
  over_planes(fit, per, workers, [&](std::size_t v0, std::size_t v1) {
    for(std::size_t v = v0; v < v1; ++v)
    {
      unsigned char *p = dst + 4 * v;
      const int d = static_cast<int>(p[0]) - static_cast<int>(wk[4 * v]);
      const unsigned char t = restore[d < 0 ? 0 : d];
      p[0] = t;
      p[1] = t;
      p[2] = t;
    }
  });
  std::fflush(stdout);
}

/* Every voxel byte of the volume through a table of 256. */
void VolumeFilter::map_bytes(const unsigned char *lut)
{
  if(!take_dimensions() || vol->data == nullptr)
  {
    return;
  }
  unsigned char *data = vol->data;
  const std::size_t n = std::min(voxels(), vol->data_size);
  over_planes(n, static_cast<std::size_t>(std::max(x, 1)) * static_cast<std::size_t>(std::max(y, 1)), workers,
              [&](std::size_t v0, std::size_t v1) {
                for(std::size_t v = v0; v < v1; ++v)
                {
                  data[v] = lut[data[v]];
                }
              });
}

void VolumeFilter::brightness_contrast(int b, int c)
{
  unsigned char lut[256];
  for(int v = 0; v < 256; ++v)
  {
    lut[v] = clamp_byte((v - 128) * (c * 0.01) + 128 + b);
  }
  map_bytes(lut);
}

void VolumeFilter::brightness(int b)
{
  unsigned char lut[256];
  for(int v = 0; v < 256; ++v)
  {
    lut[v] = clamp_byte(static_cast<long long>(v) + b);
  }
  map_bytes(lut);
}

void VolumeFilter::contrast(int c)
{
  unsigned char lut[256];
  for(int v = 0; v < 256; ++v)
  {
    lut[v] = clamp_byte((v - 128) * (c * 0.01) + 128);
  }
  map_bytes(lut);
}

double angle(double x, double y)
{
  /* 180 / pi as a single float, widened. */
  const double D = 57.29577791868205;
  if(x == 0.0 && y == 0.0)
  {
    return 0.0;
  }
  if(x == 0.0)
  {
    return 90.0;
  }
  if(x < 0.0 && y > 0.0)
  {
    return 180.0 - std::atan(y / -x) * D;
  }
  if(x > 0.0 && y < 0.0)
  {
    return 180.0 - std::atan(-y / x) * D;
  }
  return std::atan(y / x) * D;
}
