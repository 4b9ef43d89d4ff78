// Gaussian values, sampled kernels and their plots, the plots drawn for real
// into a headless OpenGL context and read back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "CapturedStdout.h"
#include "EglContext.h"
#include "GaussKernel.h"
#include "Sanitized.h"

namespace {

const double kTwoPiF = 6.2831854820251465;

double raw(double r2, double s)
{
  return std::exp(-r2 / (2.0 * s * s)) * (1.0 / std::sqrt(kTwoPiF * s));
}

double sum_of(const GaussKernel1D &k)
{
  double s = 0;
  for(double v : k)
    s += v;
  return s;
}

}  // namespace

TEST(GaussKernel, ParametersFromRadiusAndWidth)
{
  GaussKernel g;
  EXPECT_EQ(g.sigma, 0.0);
  EXPECT_EQ(g.width, 0.0);
  g.set_radius(2);
  EXPECT_EQ(g.size, 5);
  EXPECT_DOUBLE_EQ(g.sigma, 1.020408163265306);
  g.set_radius(0);
  EXPECT_EQ(g.size, 1);
  EXPECT_EQ(g.sigma, 0.2040816326530612);
  EXPECT_EQ(g.width, 0.0);  // only compute_width sets it
  g.sigma = 1.0;
  g.compute_width();
  EXPECT_NEAR(g.width, 2.35482, 1e-5);
}

TEST(GaussKernel, ValuesUseTheSinglePrecisionTwoPiAndOnePrefactor)
{
  GaussKernel g;
  g.sigma = 1.0;
  EXPECT_EQ(g.g1(0.0), 1.0 / std::sqrt(6.2831854820251465));
  EXPECT_NE(g.g1(0.0), 1.0 / std::sqrt(6.283185307179586));
  // sqrt(2 pi s), not s sqrt(2 pi), and the same in every dimension.
  g.sigma = 2.0;
  EXPECT_EQ(g.g1(1.5), raw(2.25, 2.0));
  EXPECT_EQ(g.g2(1.0, -1.0), raw(2.0, 2.0));
  EXPECT_EQ(g.g3(1.0, 2.0, 0.5), raw(5.25, 2.0));
  EXPECT_EQ(g.g3(0, 0, 0), g.g1(0));
}

TEST(GaussKernel, OneDimensionalKernels)
{
  struct Case { double size; std::size_t n; int peak; };
  const Case cases[] = {{5, 5, 2}, {1, 1, 0}, {4, 4, 1}, {5.7, 5, 2}, {0, 0, -1}, {0.5, 0, -1}};
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.size);
    GaussKernel g;
    GaussKernel1D k(9, 42.0);  // whatever it held is replaced
    g.build1D(1.3, c.size, k);
    EXPECT_EQ(g.sigma, 1.3);
    ASSERT_EQ(k.size(), c.n);
    if(c.n == 0)
      continue;
    EXPECT_NEAR(sum_of(k), 1.0, 1e-15);
    int peak = 0;
    for(std::size_t i = 0; i < k.size(); ++i)
      if(k[i] > k[static_cast<std::size_t>(peak)])
        peak = static_cast<int>(i);
    EXPECT_EQ(peak, c.peak);
    // Each entry is the Gaussian of its offset from the centre, divided by
    // the sum taken in index order.
    double total = 0;
    for(std::size_t i = 0; i < k.size(); ++i)
      total += raw((int(i) - c.peak) * (int(i) - c.peak), 1.3);
    for(std::size_t i = 0; i < k.size(); ++i)
      EXPECT_EQ(k[i], raw((int(i) - c.peak) * (int(i) - c.peak), 1.3) / total) << i;
  }
  GaussKernel g;
  GaussKernel1D k;
  g.build1D(0.7, 1, k);
  EXPECT_EQ(k, GaussKernel1D{1.0});
  g.build1D(0.7, 4, k);  // offsets -1, 0, 1, 2
  EXPECT_EQ(k[0], k[2]);
  EXPECT_LT(k[3], k[0]);
}

TEST(GaussKernel, TwoAndThreeDimensionalKernelsDependOnDistanceOnly)
{
  GaussKernel g;
  GaussKernel2D k2(7, GaussKernel1D(2, 5.0));
  g.build2D(0.9, 5, k2);
  EXPECT_EQ(g.sigma, 0.9);
  ASSERT_EQ(k2.size(), 5u);
  double s2 = 0;
  for(std::size_t i = 0; i < 5; ++i)
  {
    ASSERT_EQ(k2[i].size(), 5u);
    for(std::size_t j = 0; j < 5; ++j)
    {
      s2 += k2[i][j];
      EXPECT_EQ(k2[i][j], k2[j][i]);
      EXPECT_EQ(k2[i][j], k2[4 - i][j]);
    }
  }
  EXPECT_NEAR(s2, 1.0, 1e-15);

  GaussKernel3D k3;
  g.build3D(1.1, 3, k3);
  EXPECT_EQ(g.sigma, 1.1);
  ASSERT_EQ(k3.size(), 3u);
  double by_distance[4] = {-1, -1, -1, -1};
  double s3 = 0;
  for(int i = 0; i < 3; ++i)
    for(int j = 0; j < 3; ++j)
    {
      ASSERT_EQ(k3[i][j].size(), 3u);
      for(int k = 0; k < 3; ++k)
      {
        const int d2 = (i - 1) * (i - 1) + (j - 1) * (j - 1) + (k - 1) * (k - 1);
        const double v = k3[i][j][k];
        s3 += v;
        if(by_distance[d2] < 0)
          by_distance[d2] = v;
        EXPECT_EQ(v, by_distance[d2]) << i << j << k;
      }
    }
  EXPECT_NEAR(s3, 1.0, 1e-15);
  EXPECT_EQ(k3[0][1][1], k3[1][0][1]);
  EXPECT_EQ(k3[1][0][1], k3[1][1][0]);
  EXPECT_GT(by_distance[0], by_distance[1]);
  EXPECT_GT(by_distance[2], by_distance[3]);

  g.build3D(1.1, 0, k3);
  EXPECT_TRUE(k3.empty());
}

TEST(GaussKernel, SigmaOfZeroOrBelowIsRefusedInsteadOfFillingNaN)
{
  const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
  for(double s : bad)
  {
    SCOPED_TRACE(s);
    GaussKernel g;
    g.sigma = 0.5;
    GaussKernel1D k1(3, 1.0);
    GaussKernel2D k2(3, GaussKernel1D(3, 1.0));
    GaussKernel3D k3(3, k2);
    EXPECT_NE(captured([&] { g.build1D(s, 5, k1); }).find("ERROR"), std::string::npos);
    EXPECT_NE(captured([&] { g.build2D(s, 5, k2); }).find("[build2D()]"), std::string::npos);
    EXPECT_NE(captured([&] { g.build3D(s, 5, k3); }).find("[build3D()]"), std::string::npos);
    EXPECT_TRUE(k1.empty());
    EXPECT_TRUE(k2.empty());
    EXPECT_TRUE(k3.empty());
    EXPECT_EQ(g.sigma, 0.5);
  }
  GaussKernel g;
  GaussKernel1D k(2, 1.0);
  EXPECT_NE(captured([&] { g.build1D(1.0, -2, k); }).find("ERROR"), std::string::npos);
  EXPECT_TRUE(k.empty());
  EXPECT_EQ(captured([&] { g.build1D(1.0, 3, k); }), "");
}

// A kernel that cannot be had is refused with a message, out left empty and
// the kernel as it was, rather than ending the program.  3D at size 10^6
// would take 8 * 10^18 bytes: refused before anything is made.  1D at size
// 2^31 - 1 takes 16 GB, which a machine may have: in a child held to 1 GB
// of address space its allocation fails and is caught.
TEST(GaussKernel, AKernelThatCannotBeHadIsRefused)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool sanitized = kAddressSanitized;
  const struct
  {
    const char *what;
    bool needs_cap; // only safe to run under the address-space cap
    std::function<void(GaussKernel &)> build;
  } cases[] = {
    {"3D", false, [](GaussKernel &g) {
       GaussKernel3D k(2, GaussKernel2D(2, GaussKernel1D(2, 1.0)));
       const std::string out = captured([&] { g.build3D(1.0, 1e6, k); });
       if(!k.empty() || out.find("ERROR: not enough memory for a Gaussian kernel of size 1000000... [build3D()]") ==
                          std::string::npos)
         std::exit(1);
     }},
    {"1D", true, [](GaussKernel &g) {
       GaussKernel1D k(2, 1.0);
       const std::string out = captured([&] { g.build1D(1.0, 2147483647.0, k); });
       if(!k.empty() || out.find("[build1D()]") == std::string::npos)
         std::exit(1);
     }},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    if(sanitized && c.needs_cap)
    {
      std::printf("skipped the %s case: the sanitizer's shadow memory needs more address space\n", c.what);
      continue;
    }
    EXPECT_EXIT(
      {
        // Without the sanitizer every case runs capped, so that a kernel
        // wrongly let through fails quickly rather than filling the machine.
        if(!sanitized)
        {
          const rlim_t cap = rlim_t(1) << 30;
          struct rlimit r;
          r.rlim_cur = r.rlim_max = cap;
          setrlimit(RLIMIT_AS, &r);
        }
        GaussKernel g;
        g.sigma = 0.5;
        c.build(g);
        std::exit(g.sigma == 0.5 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  }
}

// ---- plots -------------------------------------------------------------------

namespace {
using Rgba = EglContext::Rgba;
const Rgba kBackground = {0, 0, 64, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kGreen = {0, 255, 0, 255};

// 64 x 64 pixels over x in [-4, 4) at 0.125 per pixel, placed so that x = 0
// (and every multiple of 0.125) falls on a pixel centre: x = 0 is column 32.
class GaussPlot : public testing::Test
{
protected:
  void SetUp() override
  {
    gl.reset(new EglContext(64, 64));
    ASSERT_TRUE(gl->ok()) << gl->error();
  }
  void TearDown() override { gl.reset(); }

  void view(double bottom, double top, double near_z, double far_z)
  {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0625, 3.9375, bottom, top, near_z, far_z);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl->clear(0, 0, 0.25f);
  }
  static int column(double x) { return static_cast<int>(std::floor((x + 4.0625) / 0.125)); }

  // Pixels that are neither background nor the green axes.
  int curve_pixels() const
  {
    return 64 * 64 - gl->count_pixels(kBackground, 2) - gl->count_pixels(kGreen, 2);
  }
  bool green_near(int px, int py) const
  {
    for(int dx = -1; dx <= 1; ++dx)
      for(int dy = -1; dy <= 1; ++dy)
        if(rgba_near(gl->pixel(px + dx, py + dy), kGreen, 2))
          return true;
    return false;
  }

  std::unique_ptr<EglContext> gl;
};
}  // namespace

TEST_F(GaussPlot, OneDimensionalCurveOverItsAxis)
{
  // y in [-0.5, 0.5) at 1/64 per pixel, y = 0 on row 32.
  view(-32.5 / 64, 31.5 / 64, -1, 1);
  GaussKernel g;
  g.sigma = 1.0;
  g.plot1D();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const int peak_row = static_cast<int>(std::floor(g.g1(0) * 64 + 32.5));
  EXPECT_TRUE(rgba_near(gl->pixel(32, peak_row), kWhite, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(32, peak_row + 2), kBackground, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(column(-2.0), 32), kGreen, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(column(2.0), 32), kGreen, 2));
  // The axis and the curve end at 3 sigma.
  EXPECT_TRUE(rgba_near(gl->pixel(column(3.4), 32), kBackground, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(column(-3.4), 32), kBackground, 2));
  EXPECT_GT(curve_pixels(), 40);
}

TEST_F(GaussPlot, TwoDimensionalSurfaceInsideItsSquare)
{
  view(-4.0625, 3.9375, -1, 1);
  GaussKernel g;
  g.sigma = 1.0;
  g.plot2D();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Strips every 0.1 along x fill the inside; the square bounds it at 3.
  EXPECT_TRUE(rgba_near(gl->pixel(32, 32), kWhite, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(column(-2.5), column(2.0)), kWhite, 2));
  for(int c : {column(-3.0), column(3.0)})
  {
    EXPECT_TRUE(green_near(c, 32));
    EXPECT_TRUE(green_near(32, c));
  }
  EXPECT_TRUE(rgba_near(gl->pixel(column(3.5), 32), kBackground, 2));
  EXPECT_TRUE(rgba_near(gl->pixel(32, column(-3.5)), kBackground, 2));
}

TEST_F(GaussPlot, ThreeDimensionalPointsAreShadedByTenTimesTheirValue)
{
  // Only the slice z = 0 lies between the clipping planes.
  view(-4.0625, 3.9375, -0.1, 0.1);
  GaussKernel g;
  g.sigma = 1.0;
  g.plot3D();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(rgba_near(gl->pixel(32, 32), kWhite, 2));  // 10 g3 is above 1
  for(double x : {2.0, 2.5, 2.75})
  {
    const int c = static_cast<int>(std::lround(255 * 10 * g.g3(x, 0, 0)));
    const Rgba want = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), 255};
    EXPECT_TRUE(rgba_near(gl->pixel(column(x), 32), want, 2)) << x << " " << int(gl->pixel(column(x), 32)[0]);
    EXPECT_TRUE(rgba_near(gl->pixel(32, column(-x)), want, 2)) << x;
  }
  // Points every 0.25 only: none between them.
  EXPECT_TRUE(rgba_near(gl->pixel(column(2.125), 32), kBackground, 2));
  EXPECT_TRUE(green_near(column(3.0), 20));
  EXPECT_TRUE(green_near(column(-3.0), 20));
}

TEST_F(GaussPlot, WithoutAPositiveSigmaOnlyTheAxesAreDrawn)
{
  const double bad[] = {-1.0, 0.0, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for(double s : bad)
  {
    SCOPED_TRACE(s);
    GaussKernel g;
    g.sigma = s;
    view(-4.0625, 3.9375, -1, 1);
    g.plot1D();
    EXPECT_EQ(curve_pixels(), 0);
    view(-4.0625, 3.9375, -1, 1);
    g.plot2D();
    EXPECT_EQ(curve_pixels(), 0);
    if(s == -1.0)
    {
      EXPECT_TRUE(green_near(column(3.0), 32));
      EXPECT_TRUE(green_near(32, column(-3.0)));
    }
    view(-4.0625, 3.9375, -1, 1);
    g.plot3D();
    EXPECT_EQ(curve_pixels(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}
