#include "GaussKernel.h"

#include <GL/gl.h>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

#include "AppLimits.h"
#include "WlzCheckedPrivate.h"

namespace {

/* 2 pi as a single float, widened: the prefactor of every stored kernel and
 * plot was formed with it. */
const double kTwoPi = 6.2831854820251465;

/* The one expression behind g1, g2, g3, the kernels and the plots: the same
 * prefactor 1 / sqrt(2 pi s) in every dimension. */
inline double gauss(double r2, double s)
{
  return std::exp(-r2 / (2.0 * s * s)) * (1.0 / std::sqrt(kTwoPi * s));
}

/* The centre sample of a kernel of the given size. */
inline double centre(double size)
{
  return std::ceil(size * 0.5) - 1.0;
}

/* A sigma of 0 or below gives a kernel of nothing but NaN, and a size below
 * 0 (or one past int) gives no sensible entry count: say so and build none. */
bool kernel_args_ok(double sigma, double size, const char *who)
{
  if(sigma > 0.0 && size >= 0.0 && size < static_cast<double>(INT_MAX) + 1.0)
  {
    return true;
  }
  std::printf("ERROR: Gaussian kernel needs sigma above 0 and size of at least 0 (sigma: %.2f, size: %.2f)... [%s()]\n",
              sigma, size, who);
  std::fflush(stdout);
  return false;
}

/* Every level of a kernel resized to n entries; entries that were there
 * stay until they are overwritten, new ones start at 0. */
void shape(GaussKernel1D &k, std::size_t n)
{
  k.resize(n, 0.0);
}

template <class Inner>
void shape(std::vector<Inner> &k, std::size_t n)
{
  k.resize(n);
  for(Inner &inner : k)
  {
    shape(inner, n);
  }
}

/* The bytes a kernel of n entries per axis takes: its doubles and, above
 * the last level, one vector record per row. */
inline bool kernel_bytes(const GaussKernel1D &, std::int64_t n, std::int64_t &bytes, std::int64_t &rows)
{
  rows = 1;
  return WlzCheckedBytes(n, sizeof(double), &bytes);
}

template <class Inner>
bool kernel_bytes(const std::vector<Inner> &, std::int64_t n, std::int64_t &bytes, std::int64_t &rows)
{
  std::int64_t inner_bytes, inner_rows;
  return kernel_bytes(Inner(), n, inner_bytes, inner_rows) && WlzCheckedMul(inner_bytes, n, &bytes) &&
         WlzCheckedMul(inner_rows, n, &rows) && WlzCheckedAdd(bytes, rows * static_cast<std::int64_t>(sizeof(Inner)), &bytes);
}

/* A kernel of n entries per axis is made only when it fits in the
 * machine's memory: its many small rows would otherwise be handed out one
 * by one until the system ran out, long before any allocation failed. */
template <class Kernel>
bool kernel_fits(std::size_t n)
{
  std::int64_t bytes, rows;
  return n <= static_cast<std::size_t>(INT_MAX) && kernel_bytes(Kernel(), static_cast<std::int64_t>(n), bytes, rows) &&
         static_cast<std::uint64_t>(bytes) <= static_cast<std::uint64_t>(physical_memory());
}

/* Every entry set to the Gaussian of its offsets from the centre c, their
 * squares added up level by level (x*x + y*y + z*z), and the entries added
 * to sum in index order, first index slowest. */
void fill(GaussKernel1D &k, double c, double r2, double s, double &sum)
{
  for(std::size_t i = 0; i < k.size(); ++i)
  {
    const double x = static_cast<double>(i) - c;
    k[i] = gauss(r2 + x * x, s);
    sum += k[i];
  }
}

template <class Inner>
void fill(std::vector<Inner> &k, double c, double r2, double s, double &sum)
{
  for(std::size_t i = 0; i < k.size(); ++i)
  {
    const double x = static_cast<double>(i) - c;
    fill(k[i], c, r2 + x * x, s, sum);
  }
}

void divide(GaussKernel1D &k, double sum)
{
  for(double &v : k)
  {
    v /= sum;
  }
}

template <class Inner>
void divide(std::vector<Inner> &k, double sum)
{
  for(Inner &inner : k)
  {
    divide(inner, sum);
  }
}

/* Only a positive, finite sigma gives a range that a stepped coordinate
 * runs through; an infinite one would never end. */
inline bool plot_range(double s)
{
  return s > 0.0 && std::isfinite(s);
}

/* The green square |x|, |y| = 3s in the plane z = 0, four segments. */
void green_square(double s)
{
  const float a = static_cast<float>(-3.0 * s), b = static_cast<float>(3.0 * s);
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3f(a, b, 0.0f);
  glVertex3f(b, b, 0.0f);
  glVertex3f(a, a, 0.0f);
  glVertex3f(b, a, 0.0f);
  glVertex3f(a, a, 0.0f);
  glVertex3f(a, b, 0.0f);
  glVertex3f(b, a, 0.0f);
  glVertex3f(b, b, 0.0f);
  glEnd();
}

}  // namespace

GaussKernel::GaussKernel() : size(0), sigma(0.0), width(0.0)
{
}

GaussKernel::~GaussKernel()
{
}

double GaussKernel::g1(double x)
{
  return gauss(x * x, sigma);
}

double GaussKernel::g2(double x, double y)
{
  return gauss(x * x + y * y, sigma);
}

double GaussKernel::g3(double x, double y, double z)
{
  return gauss(x * x + y * y + z * z, sigma);
}

void GaussKernel::compute_width()
{
  width = 2.0 * std::sqrt(2.0 * std::log(2.0)) * sigma;
}

void GaussKernel::set_radius(int r)
{
  size = 2 * r + 1;
  sigma = static_cast<double>(2 * r + 1) * 0.2040816326530612;
}

void GaussKernel::build1D(double s, double sz, GaussKernel1D &out)
{
  build_kernel(s, sz, out, "build1D");
}

void GaussKernel::build2D(double s, double sz, GaussKernel2D &out)
{
  build_kernel(s, sz, out, "build2D");
}

void GaussKernel::build3D(double s, double sz, GaussKernel3D &out)
{
  build_kernel(s, sz, out, "build3D");
}

template <class Kernel>
void GaussKernel::build_kernel(double s, double sz, Kernel &out, const char *who)
{
  if(!kernel_args_ok(s, sz, who))
  {
    out.clear();
    return;
  }
  const std::size_t n = static_cast<std::size_t>(static_cast<int>(sz));
  /* Shaped aside (every entry is filled below, so none of out's need be
   * kept), so that a kernel that cannot be had leaves out empty and this
   * kernel unchanged, as refused arguments do. */
  Kernel k;
  bool made = kernel_fits<Kernel>(n);
  if(made)
  {
    try
    {
      shape(k, n);
    }
    catch(const std::bad_alloc &)
    {
      made = false;
    }
  }
  if(!made)
  {
    std::printf("ERROR: not enough memory for a Gaussian kernel of size %zu... [%s()]\n", n, who);
    std::fflush(stdout);
    out.clear();
    return;
  }
  out.swap(k);
  sigma = s;
  double sum = 0.0;
  fill(out, centre(sz), 0.0, sigma, sum);
  if(n)
  {
    divide(out, sum);
  }
}

void GaussKernel::plot1D()
{
  const double s = sigma;
  glColor3f(1.0f, 1.0f, 1.0f);
  if(plot_range(s))
  {
    for(GLenum mode : {static_cast<GLenum>(GL_LINE_STRIP), static_cast<GLenum>(GL_POINTS)})
    {
      glBegin(mode);
      for(double x = -3.0 * s; x < 3.0 * s; x += 0.1)
      {
        glVertex3f(static_cast<float>(x), static_cast<float>(g1(x)), 0.0f);
      }
      glEnd();
    }
  }
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3f(static_cast<float>(-3.0 * s), 0.0f, 0.0f);
  glVertex3f(static_cast<float>(3.0 * s), 0.0f, 0.0f);
  glEnd();
}

void GaussKernel::plot2D()
{
  const double s = sigma;
  glColor3f(1.0f, 1.0f, 1.0f);
  if(plot_range(s))
  {
    for(double x = -3.0 * s; x < 3.0 * s; x += 0.1)
    {
      for(GLenum mode : {static_cast<GLenum>(GL_LINE_STRIP), static_cast<GLenum>(GL_POINTS)})
      {
        glBegin(mode);
        for(double y = -3.0 * s; y < 3.0 * s; y += 0.1)
        {
          glVertex3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(g2(x, y)));
        }
        glEnd();
      }
    }
  }
  green_square(s);
}

void GaussKernel::plot3D()
{
  const double s = sigma;
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_POINTS);
  if(plot_range(s))
  {
    for(double x = -3.0 * s; x < 3.0 * s; x += 0.25)
    {
      for(double y = -3.0 * s; y < 3.0 * s; y += 0.25)
      {
        for(double z = -3.0 * s; z < 3.0 * s; z += 0.25)
        {
          const float c = static_cast<float>(10.0 * g3(x, y, z));
          glColor3f(c, c, c);
          glVertex3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        }
      }
    }
  }
  glEnd();
  green_square(s);
}
