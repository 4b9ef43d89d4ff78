#include "VolumeFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <vector>

#include "GaussKernel.h"
#include "ParallelPlanes.h"
#include "VOLIO.h"
#include "VOLIOThreads.h"
#include "WlzCheckedPrivate.h"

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
 * the part of side 2r + 1 around the centre is used.  Empty when a kernel
 * that large cannot be held. */
std::vector<double> smoothing_weights(int size, double sigma, int r)
{
  GaussKernel g;
  g.size = size;
  g.sigma = sigma;
  const int side = 2 * r + 1;
  std::vector<double> w;
  try
  {
    GaussKernel3D k;
    g.build3D(sigma, static_cast<double>(size), k);
    if(k.size() < static_cast<std::size_t>(side))
    {
      return w; /* no kernel: build3D has said why */
    }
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
  }
  catch(const std::bad_alloc &)
  {
    w.clear();
  }
  return w;
}

/* Rows of one channel of the source, converted once to the type the sums
 * are formed in and kept while a window of side x side rows (side planes,
 * side rows each) slides along y: moving to the next output row converts
 * one new row per plane instead of the whole window. */
template <class T>
class RowRing
{
public:
  /* False when the memory cannot be had. */
  bool reserve(int side, int x)
  {
    side_ = side;
    x_ = static_cast<std::size_t>(x);
    try
    {
      buf_.assign(static_cast<std::size_t>(side) * side * x_, T());
      rows_.assign(static_cast<std::size_t>(side) * side, nullptr);
    }
    catch(const std::bad_alloc &)
    {
      return false;
    }
    return true;
  }
  /* Makes rows() point, for every dz and dy in [0, side), at row
   * j - r + dy of plane k - r + dz, where r = (side - 1) / 2; voxel v of
   * the source has its value at src[v * stride]. */
  void window(const unsigned char *src, std::size_t stride, int y, int k, int j, bool first)
  {
    const int r = (side_ - 1) / 2;
    for(int dz = 0; dz < side_; ++dz)
    {
      const std::size_t plane = static_cast<std::size_t>(k - r + dz) * static_cast<std::size_t>(y);
      for(int dy = first ? 0 : side_ - 1; dy < side_; ++dy)
      {
        const int row = j - r + dy;
        const unsigned char *in = src + stride * ((plane + static_cast<std::size_t>(row)) * x_);
        T *out = slot(dz, row);
        for(std::size_t i = 0; i < x_; ++i)
        {
          out[i] = static_cast<T>(in[i * stride]);
        }
      }
      for(int dy = 0; dy < side_; ++dy)
      {
        rows_[static_cast<std::size_t>(dz) * side_ + dy] = slot(dz, j - r + dy);
      }
    }
  }
  const T *const *rows() const { return rows_.data(); }

private:
  T *slot(int dz, int row)
  {
    return buf_.data() + (static_cast<std::size_t>(dz) * side_ + static_cast<std::size_t>(row % side_)) * x_;
  }
  int side_ = 0;
  std::size_t x_ = 0;
  std::vector<T> buf_;
  std::vector<T *> rows_;
};

typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

/* a += w * p[0 .. lanes), the product rounded before the sum. */
template <class V>
inline __attribute__((always_inline)) void add_product(V &a, double w, const double *p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  a += w * v;
}

/* Sixteen voxels' sums of one output row, from voxel i on, in vectors of
 * V (two or four doubles, 16 / lanes of them), each lane adding its terms in the window's order
 * (rows t = dz * side + dy in turn, dx across each) from 0. */
template <class V>
inline __attribute__((always_inline)) void smooth_block(double *out, const double *const *rows, const double *w,
                                                        int side, int i)
{
  const int r = (side - 1) / 2;
  const int terms = side * side;
  const int n = static_cast<int>(sizeof(V) / sizeof(double));
  const int k = 16 / n;
  V a[8];
  for(int q = 0; q < k; ++q)
  {
    a[q] = V{};
  }
  for(int t = 0; t < terms; ++t)
  {
    const double *p = rows[t] + i - r;
    const double *wt = w + static_cast<std::size_t>(t) * side;
    for(int d = 0; d < side; ++d, ++p)
    {
      const double wd = wt[d];
      add_product(a[0], wd, p);
      add_product(a[1], wd, p + n);
      add_product(a[2], wd, p + 2 * n);
      add_product(a[3], wd, p + 3 * n);
      if(k == 8)
      {
        add_product(a[4], wd, p + 4 * n);
        add_product(a[5], wd, p + 5 * n);
        add_product(a[6], wd, p + 6 * n);
        add_product(a[7], wd, p + 7 * n);
      }
    }
  }
  std::memcpy(out + i, a, 16 * sizeof(double));
}

void smooth_blocks(double *out, const double *const *rows, const double *w, int side, int x)
{
  const int r = (side - 1) / 2;
  for(int i = r; i + 16 <= x - r; i += 16)
  {
    smooth_block<Pair>(out, rows, w, side, i);
  }
}

#if defined(__x86_64__) || defined(__i386__)
/* The same blocks four lanes wide where the processor has them.  Only the
 * width changes: each multiply and each add still rounds on its own. */
__attribute__((target("avx2"))) void smooth_blocks_avx2(double *out, const double *const *rows, const double *w,
                                                         int side, int x)
{
  const int r = (side - 1) / 2;
  for(int i = r; i + 16 <= x - r; i += 16)
  {
    smooth_block<Quad>(out, rows, w, side, i);
  }
}

bool have_avx2()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

const bool kHaveAvx2 = have_avx2();
#endif

/* The Gaussian sums of voxels r .. x - r - 1 of one output row into out:
 * for each voxel, starting from 0, weight times value over the window's
 * rows t = dz * side + dy in turn and dx across each.  Sixteen voxels are
 * summed side by side in registers, but each voxel's terms are added in
 * that same order, so every sum is the plain loop's to the bit. */
void smooth_row(double *out, const double *const *rows, const double *w, int side, int x)
{
  const int r = (side - 1) / 2;
  const int terms = side * side;
#if defined(__x86_64__) || defined(__i386__)
  if(kHaveAvx2)
  {
    smooth_blocks_avx2(out, rows, w, side, x);
  }
  else
#endif
  {
    smooth_blocks(out, rows, w, side, x);
  }
  const int blocks = std::max(0, x - 2 * r) / 16;
  for(int i = r + 16 * blocks; i < x - r; ++i)
  {
    double a = 0.0;
    for(int t = 0; t < terms; ++t)
    {
      const double *p = rows[t] + i - r;
      const double *wt = w + static_cast<std::size_t>(t) * side;
      for(int d = 0; d < side; ++d)
      {
        a += wt[d] * p[d];
      }
    }
    out[i] = a;
  }
}

/* The bytes of one worker's window (a RowRing of side x side rows of x
 * entries, with its row pointers) and its `sum_rows` rows of x sums, for
 * entries of `entry` bytes; SIZE_MAX for more than a size can count. */
std::size_t window_bytes(int side, int x, std::size_t entry, int sum_rows)
{
  const std::int64_t rows = static_cast<std::int64_t>(side) * side;
  const std::int64_t e = static_cast<std::int64_t>(entry);
  std::int64_t ring = 0, pointers = 0, sums = 0, total = 0;
  std::size_t bytes = 0;
  const bool counted = WlzCheckedMul(rows, x, &ring) && WlzCheckedMul(ring, e, &ring) &&
                       WlzCheckedBytes(rows, static_cast<std::int64_t>(sizeof(void *)), &pointers) &&
                       WlzCheckedMul(sum_rows, x, &sums) && WlzCheckedMul(sums, e, &sums) &&
                       WlzCheckedAdd(ring, pointers, &total) && WlzCheckedAdd(total, sums, &total) &&
                       WlzCheckedToSize(total, &bytes);
  return counted ? bytes : SIZE_MAX;
}

/* The Gaussian sum of every interior voxel of an x * y * z grid whose voxel
 * v has its value at src[v * stride]: sum over dz, dy, dx in [-r, r] (dz
 * slowest) of weight times value, starting from 0.  put(v, sum) receives
 * each interior voxel once.  Progress is reported for each interior plane,
 * in order, whatever the number of threads.  False, before anything is
 * done, when the kernel (side^3 weights in w) or the threads' rows could
 * not be had; the planes themselves allocate nothing and so never fail. */
template <class Put>
bool smooth_planes(const unsigned char *src, std::size_t stride, const std::vector<double> &w, int r, int x, int y,
                   int z, int workers, Put put)
{
  const int side = 2 * r + 1;
  const bool any = x >= side && y >= side && z >= side;
  const std::size_t sx = static_cast<std::size_t>(x), sy = static_cast<std::size_t>(y);
  /* Each worker keeps a window of side x side rows and a row of sums: under
   * an address-space limit only the workers that have room for them are
   * given them, so that asking for more workers never makes a smoothing
   * fail that fewer would finish. */
  const int threads = any ? volio_workers_that_fit(std::min(planes_workers(workers), z - 2 * r),
                                                   window_bytes(side, x, sizeof(double), 1))
                          : 1;
  if(any && w.size() != static_cast<std::size_t>(side) * side * side)
  {
    return false;
  }
  std::vector<RowRing<double>> rings;
  std::vector<std::vector<double>> sums;
  if(any)
  {
    try
    {
      rings.resize(static_cast<std::size_t>(threads));
      sums.resize(static_cast<std::size_t>(threads));
      for(std::vector<double> &s : sums)
      {
        s.assign(sx, 0.0);
      }
    }
    catch(const std::bad_alloc &)
    {
      return false;
    }
    for(RowRing<double> &ring : rings)
    {
      if(!ring.reserve(side, x))
      {
        return false;
      }
    }
  }
  return parallel_planes(
      r, z - r, threads,
      [&](int worker, int k) {
        if(!any)
        {
          return;
        }
        RowRing<double> &ring = rings[static_cast<std::size_t>(worker)];
        double *sum = sums[static_cast<std::size_t>(worker)].data();
        for(int j = r; j < y - r; ++j)
        {
          ring.window(src, stride, y, k, j, j == r);
          smooth_row(sum, ring.rows(), w.data(), side, x);
          const std::size_t base = (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
          for(int i = r; i < x - r; ++i)
          {
            put(base + static_cast<std::size_t>(i), sum[i]);
          }
        }
      },
      [&](int k) { progress(k, z - r); });
}

/* One non-zero tap of a Sobel kernel: window row 3a + b, column offset
 * c - 1, integer weight. */
struct SobelTap
{
  int row, c;
  short w;
};

std::vector<SobelTap> sobel_taps(const double (*k)[3][3])
{
  std::vector<SobelTap> taps;
  for(int a = 0; a < 3; ++a)
    for(int b = 0; b < 3; ++b)
      for(int c = 0; c < 3; ++c)
      {
        if(k[a][b][c] != 0.0)
        {
          taps.push_back({3 * a + b, c, static_cast<short>(k[a][b][c])});
        }
      }
  return taps;
}

typedef short Shorts __attribute__((vector_size(16)));

/* One derivative for voxels 1 .. x - 2 of a row.  The weights are small
 * integers and the bytes at most 255, so every partial sum is an integer of
 * magnitude at most 2 * 26 * 255: formed in 16-bit integers it equals the
 * kernel's sum of doubles exactly, in any order, and the zero taps add
 * nothing to it. */
void sobel_row(short *out, const short *const *rows, const std::vector<SobelTap> &taps, int x)
{
  const int lanes = static_cast<int>(sizeof(Shorts) / sizeof(short));
  int i = 1;
  for(; i + lanes <= x - 1; i += lanes)
  {
    Shorts a = {0, 0, 0, 0, 0, 0, 0, 0};
    for(const SobelTap &t : taps)
    {
      Shorts v;
      std::memcpy(&v, rows[t.row] + i + t.c - 1, sizeof v);
      a += t.w * v;
    }
    std::memcpy(out + i, &a, sizeof a);
  }
  for(; i < x - 1; ++i)
  {
    int a = 0;
    for(const SobelTap &t : taps)
    {
      a += t.w * rows[t.row][i + t.c - 1];
    }
    out[i] = static_cast<short>(a);
  }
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
 * so a buffer that is then filled costs no extra pass.  A large buffer asks
 * for huge pages as well: it is then faulted in 2 MB at a time rather than
 * 4 KB, which on a whole volume is most of what its first filling costs. */
static void *cleared(std::size_t count, std::size_t each, std::size_t &held)
{
  held = 0;
  if(count == 0 || count == SIZE_MAX)
  {
    return nullptr;
  }
  void *p = std::calloc(count, each);
  if(p == nullptr)
  {
    return nullptr;
  }
  held = count;
#ifdef MADV_HUGEPAGE
  const std::size_t huge = std::size_t(1) << 21;
  const std::size_t bytes = count * each;
  if(bytes >= 2 * huge)
  {
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
    if(last > first)
    {
      madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);  // a hint: failure changes nothing
    }
  }
#endif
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
  /* Plane by plane on every thread: the first touch of fresh pages costs
   * more than the copy itself. */
  const unsigned char *from = vol->data;
  over_planes(have, 4 * static_cast<std::size_t>(x) * static_cast<std::size_t>(y), workers,
              [&](std::size_t b0, std::size_t b1) { std::memcpy(dst + b0, from + b0, b1 - b0); });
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
  if(!smooth_planes(copy, 1, w, r, x, y, z, workers, [&](std::size_t v, double sum) {
       if(v < limit)
       {
         dst[v] = clamp_byte(sum + 0.5);
       }
     }))
  {
    out_of_memory("gaussian_smooth");
  }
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
  const int wanted = !stores ? 0 : (mode == 4) ? 3 : 1;
  const int first = (mode == 4) ? 0 : mode;
  std::vector<SobelTap> taps[3];
  const double(*kernels[3])[3][3] = {sobel.kx, sobel.ky, sobel.kz};
  const std::size_t sx = static_cast<std::size_t>(x), sy = static_cast<std::size_t>(y);
  unsigned char *dst = vol->data;
  const std::size_t limit = (dst != nullptr) ? vol->data_size / 4 : 0;
  /* Each worker's window of 3 x 3 rows and its rows of sums, as for the
   * smoothing. */
  const int threads = any ? volio_workers_that_fit(std::min(planes_workers(workers), z - 2),
                                                   window_bytes(3, x, sizeof(short), 3))
                          : 1;
  /* Everything the planes use is had before the first voxel is written, so
   * that running out of memory leaves the volume as it was. */
  std::vector<RowRing<short>> rings;
  std::vector<std::vector<short>> sums;
  bool ok = true;
  try
  {
    for(int d = 0; d < wanted; ++d)
    {
      taps[d] = sobel_taps(kernels[first + d]);
    }
    if(any)
    {
      rings.resize(static_cast<std::size_t>(threads));
      sums.resize(static_cast<std::size_t>(threads));
      for(std::vector<short> &s : sums)
      {
        s.assign(3 * sx, 0);
      }
    }
  }
  catch(const std::bad_alloc &)
  {
    ok = false;
  }
  for(RowRing<short> &ring : rings)
  {
    ok = ok && ring.reserve(3, x);
  }
  if(!ok)
  {
    out_of_memory("gradient");
    return;
  }
  const unsigned char *src = copy;
  short *g = grad;
  parallel_planes(
      1, z - 1, threads,
      [&](int worker, int k) {
        if(!any)
        {
          return;
        }
        RowRing<short> &ring = rings[static_cast<std::size_t>(worker)];
        short *sum = sums[static_cast<std::size_t>(worker)].data();
        for(int j = 1; j < y - 1; ++j)
        {
          ring.window(src + channel, 4, y, k, j, j == 1);
          for(int d = 0; d < wanted; ++d)
          {
            sobel_row(sum + static_cast<std::size_t>(d) * sx, ring.rows(), taps[d], x);
          }
          const std::size_t base = (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
          for(int i = 1; i < x - 1; ++i)
          {
            const std::size_t v = base + static_cast<std::size_t>(i);
            short e;
            if(mode == 4)
            {
              const double gx = sum[i] * 0.019230769230769232;
              const double gy = sum[sx + static_cast<std::size_t>(i)] * 0.019230769230769232;
              const double gz = sum[2 * sx + static_cast<std::size_t>(i)] * 0.019230769230769232;
              e = static_cast<short>(static_cast<int>(std::sqrt(gx * gx + gy * gy + gz * gz)));
            }
            else
            {
              e = static_cast<short>(static_cast<int>(sum[i] * 0.019230769230769232));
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
  if(!smooth_planes(copy, 4, w, r, x, y, z, workers, [&](std::size_t v, double sum) {
       const unsigned char t = clamp_byte(sum + 0.5);
       wk[4 * v] = t;
       wk[4 * v + 1] = t;
       wk[4 * v + 2] = t;
     }))
  {
    out_of_memory("enhance");
    return;
  }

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
