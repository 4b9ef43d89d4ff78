// Volume filters: smoothing, the Sobel gradient, enhancement, brightness and
// contrast, each against a plain transcription of its rule, on one thread
// and on several, and on volumes whose buffer is smaller than the layout the
// filter works in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CapturedStdout.h"
#include "FailingNew.h"
#include "GaussKernel.h"
#include "RoomSweep.h"
#include "Sanitized.h"
#include "VolumeFilter.h"
#include "Volume.h"

namespace {

std::size_t voxels(const Volume &v)
{
  // The first factor is widened before the multiplication, so the whole product is taken in size_t
  // and not in int.
  return static_cast<std::size_t>(v.x) * v.y * v.z;
}

// A volume of `bytes` bytes per voxel filled with pseudo-random bytes.
void make(Volume &v, int x, int y, int z, int bytes, std::uint32_t seed = 7)
{
  v.x = v.res_x = x;
  v.y = v.res_y = y;
  v.z = v.res_z = z;
  // ASSERT_TRUE in a void helper returns only from make; the calling test goes on, and its checks
  // then fail over an empty volume.
  ASSERT_TRUE(v.allocate_bytes(voxels(v) * bytes));
  // A linear congruential step over 32 bits; the top byte is kept because the low bits of such a
  // generator repeat with short periods. The same seed gives the same bytes on every call, so
  // volumes made twice compare equal.
  for(std::size_t i = 0; i < v.data_size; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    v.data[i] = static_cast<unsigned char>(seed >> 24);
  }
}

// A four-byte volume whose colour bytes all hold `grey`, the alpha bytes
// pseudo-random.
void make_uniform(Volume &v, int side, unsigned char grey)
{
  make(v, side, side, side, 4);
  // Only channels 0 to 2 are set; the alpha byte keeps the pseudo-random value from make, so a
  // filter that touches alpha shows up.
  for(std::size_t i = 0; i < voxels(v); ++i)
    v.data[4 * i] = v.data[4 * i + 1] = v.data[4 * i + 2] = grey;
}

std::vector<unsigned char> bytes_of(const Volume &v)
{
  // The snapshot covers data_size bytes, not x * y * z voxels, so a short or one-byte buffer is
  // compared as it really is.
  return std::vector<unsigned char>(v.data, v.data + v.data_size);
}

unsigned char clamp(double t)
{
  // Clips to 0..255, then truncates toward zero; callers add 0.5 first to round. For example 254.7
  // gives 254, 300 gives 255 and -3 gives 0.
  return static_cast<unsigned char>(static_cast<int>(t > 255 ? 255 : t < 0 ? 0 : t));
}

// The smoothing rule as written: the kernel through build3D, every interior
// voxel's sum over dz, dy, dx (dz slowest) of weight times value.  `stride`
// and `offset` select the byte read; the rounded sum goes to `out`.
void reference_smooth(const std::vector<unsigned char> &src, int stride, int x, int y, int z, int size, double sigma,
                      const std::function<void(std::size_t, unsigned char)> &out)
{
  GaussKernel g;
  GaussKernel3D k;
  g.build3D(sigma, size, k);
  // An even size loses its last tap: size 4 and size 3 both give r = 1, and size 1 gives r = 0, so
  // every voxel counts as interior.
  const int r = (size - 1) / 2;
  // Voxels within r of a face are never passed to `out`; with z = 13 and size 5, r = 2 and only
  // planes 2 to 10 are written.
  for(int kk = r; kk < z - r; ++kk)
    for(int j = r; j < y - r; ++j)
      for(int i = r; i < x - r; ++i)
      {
        double sum = 0;
        // The bit-for-bit tests depend on adding in this order, since floating-point addition is
        // not associative.
        for(int dz = -r; dz <= r; ++dz)
          for(int dy = -r; dy <= r; ++dy)
            for(int dx = -r; dx <= r; ++dx)
              sum += k[dz + r][dy + r][dx + r] *
                     src[stride * ((static_cast<std::size_t>(kk + dz) * y + (j + dy)) * x + (i + dx))];
        // The argument is the voxel index, not the byte index; a four-byte caller turns it into 4
        // * v itself.
        out((static_cast<std::size_t>(kk) * y + j) * x + i, clamp(sum + 0.5));
      }
}

// The gradient rule as written, in doubles over all 27 taps; entries of
// voxels it does not reach stay as `grad` held them.
void reference_gradient(std::vector<unsigned char> &vol, std::vector<short> &grad, int x, int y, int z, int mode)
{
  // Every tap reads the untouched copy, so voxels already written in this pass never feed their
  // neighbours.
  const std::vector<unsigned char> copy = vol;
  SobelKernel3D s;
  for(int k = 1; k <= z - 2; ++k)
    for(int j = 1; j <= y - 2; ++j)
      for(int i = 1; i <= x - 2; ++i)
      {
        double gx[3] = {0, 0, 0}, gy[3] = {0, 0, 0}, gz[3] = {0, 0, 0};
        // All three colour channels get their own sums, but modes 0 to 2 read channel 2 and mode 4
        // reads channel 0.
        for(int b = 0; b < 3; ++b)
        {
          for(int a = 0; a < 3; ++a)
            for(int bb = 0; bb < 3; ++bb)
              for(int c = 0; c < 3; ++c)
              {
                const double v = copy[4 * ((static_cast<std::size_t>(k + a - 1) * y + (j + bb - 1)) * x + (i + c - 1)) + b];
                gx[b] += s.kx[a][bb][c] * v;
                gy[b] += s.ky[a][bb][c] * v;
                gz[b] += s.kz[a][bb][c] * v;
              }
          gx[b] *= 0.019230769230769232;
          gy[b] *= 0.019230769230769232;
          gz[b] *= 0.019230769230769232;
        }
        const std::size_t v = (static_cast<std::size_t>(k) * y + j) * x + i;
        // The casts to short truncate toward zero. Any other mode, 3 included, hits `continue`,
        // which moves to the next i and leaves both grad and vol as they were.
        switch(mode)
        {
          case 0: grad[v] = static_cast<short>(gx[2]); break;
          case 1: grad[v] = static_cast<short>(gy[2]); break;
          case 2: grad[v] = static_cast<short>(gz[2]); break;
          case 4: grad[v] = static_cast<short>(std::sqrt(gx[0] * gx[0] + gy[0] * gy[0] + gz[0] * gz[0])); break;
          default: continue;
        }
        const int e = grad[v];
        // The colour is the entry clipped to a byte: a slope of -10 gives entry -10 and colour 0.
        const unsigned char c = static_cast<unsigned char>(e > 255 ? 255 : e < 0 ? 0 : e);
        vol[4 * v] = vol[4 * v + 1] = vol[4 * v + 2] = c;
        // Alpha is taken back from the copy, so only the three colour bytes change.
        vol[4 * v + 3] = copy[4 * v + 3];
      }
}

// What a run prints and leaves, with a given number of threads.
struct Outcome
{
  // Everything the filter printed while it ran.
  std::string transcript;
  std::vector<unsigned char> data;
  // Left empty when the filter made no gradient buffer.
  std::vector<short> grad;
};

template <class Op>
Outcome run(const Volume &start, int workers, Op op)
{
  Volume v;
  v = start;  // assignment copies four bytes a voxel: trim to what start held
  // The buffer is sized to start.data_size and refilled, so a one-byte volume stays one byte a
  // voxel.
  v.allocate_bytes(start.data_size);
  std::memcpy(v.data, start.data, start.data_size);
  VolumeFilter f;
  f.vol = &v;
  f.workers = workers;
  Outcome r;
  r.transcript = captured([&] { op(f); });
  r.data = bytes_of(v);
  // grad is read only if the filter made one, and then over x * y * z entries.
  if(f.grad)
  {
    r.grad.assign(voxels(v), 0);
    f.get_grad(r.grad.data());
  }
  return r;
}

}  // namespace

// ---- smoothing -----------------------------------------------------------------

TEST(VolumeFilterSmooth, MatchesThePlainSumBitForBitOnAnyNumberOfThreads)
{
  Volume start;
  make(start, 37, 21, 13, 1);
  struct Case { int size; double sigma; };
  // Sizes 4 and 6 are even, and size 1 has no neighbours at all.
  for(const Case &c : {Case{1, 0.8}, Case{3, 1.0}, Case{4, 0.9}, Case{5, 1.0}, Case{6, 2.5}, Case{7, 1.7}})
  {
    SCOPED_TRACE(c.size);
    std::vector<unsigned char> want = bytes_of(start);
    reference_smooth(bytes_of(start), 1, 37, 21, 13, c.size, c.sigma,
                     [&](std::size_t v, unsigned char b) { want[v] = b; });
    const auto op = [&](VolumeFilter &f) { f.gaussian_smooth(c.size, c.sigma); };
    const Outcome one = run(start, 1, op);
    EXPECT_EQ(one.data, want);
    // The transcript must match too, so the progress lines cannot depend on how the work is split.
    for(int w : {2, 5, 0})
    {
      const Outcome many = run(start, w, op);
      EXPECT_EQ(many.data, one.data) << w;
      EXPECT_EQ(many.transcript, one.transcript) << w;
    }
  }
}

TEST(VolumeFilterSmooth, TranscriptAndWhatIsLeft)
{
  Volume v;
  make(v, 6, 5, 4, 1);
  VolumeFilter f;
  f.vol = &v;
  // Interior planes 1 and 2 of 4, reported as steps of z - r = 3.
  EXPECT_EQ(captured([&] { f.gaussian_smooth(3, 1.0); }),
            "Applying Gaussian Smoothing: (sigma: 1.00, size: 3)\n\r\r 67.0%\r\r 100.0%");
  // The filter frees its copy after smoothing but keeps the dimensions it took.
  EXPECT_EQ(f.copy, nullptr);
  EXPECT_EQ(f.x * f.y * f.z, 6 * 5 * 4);
}

TEST(VolumeFilterSmooth, EdgeCases)
{
  {
    // With r = 0 the one weight must give each byte back exactly.
    SCOPED_TRACE("size 1 keeps every voxel");
    Volume v;
    make(v, 9, 8, 7, 1);
    const auto before = bytes_of(v);
    VolumeFilter f;
    f.vol = &v;
    captured([&] { f.gaussian_smooth(1, 2.0); });
    EXPECT_EQ(bytes_of(v), before);
  }
  {
    // Voxel 13, (1 * 3 + 1) * 3 + 1, is the only interior one; flipping it afterwards shows the
    // comparison would notice a change there.
    SCOPED_TRACE("3 x 3 x 3 writes only the centre");
    Volume v;
    make(v, 3, 3, 3, 1);
    auto want = bytes_of(v);
    reference_smooth(want, 1, 3, 3, 3, 3, 1.0, [&](std::size_t i, unsigned char b) { want[i] = b; });
    VolumeFilter f;
    f.vol = &v;
    captured([&] { f.gaussian_smooth(3, 1.0); });
    EXPECT_EQ(bytes_of(v), want);
    want[13] ^= 0xff;
    EXPECT_NE(bytes_of(v), want);
  }
  {
    // With z = 4 and r = 2 the plane loop runs from 2 to 1, so it never runs and no progress is
    // printed.
    SCOPED_TRACE("thinner than the kernel: nothing changes, the message stays");
    Volume v;
    make(v, 20, 20, 4, 1);
    const auto before = bytes_of(v);
    VolumeFilter f;
    f.vol = &v;
    EXPECT_EQ(captured([&] { f.gaussian_smooth(5, 1.0); }), "Applying Gaussian Smoothing: (sigma: 1.00, size: 5)\n");
    EXPECT_EQ(bytes_of(v), before);
  }
  {
    // An odd kernel's weights add up close enough to 1 that 201 rounds back to 201.
    SCOPED_TRACE("a uniform volume keeps its value under odd sizes");
    for(int size : {3, 5, 7})
    {
      Volume v;
      make(v, 12, 11, 10, 1);
      std::memset(v.data, 201, v.data_size);
      VolumeFilter f;
      f.vol = &v;
      captured([&] { f.gaussian_smooth(size, 1.3); });
      EXPECT_EQ(bytes_of(v), std::vector<unsigned char>(v.data_size, 201)) << size;
    }
  }
  {
    // Size 4 keeps only its 3 x 3 x 3 centre, whose weights sum to below 0.99, so the centre voxel
    // becomes 200 * s rounded while voxel (0, 3, 3) on a face keeps 200.
    SCOPED_TRACE("an even size uses the part of side 2r + 1 around the centre");
    Volume v;
    make(v, 8, 8, 8, 1);
    std::memset(v.data, 200, v.data_size);
    VolumeFilter f;
    f.vol = &v;
    captured([&] { f.gaussian_smooth(4, 1.0); });
    GaussKernel g;
    GaussKernel3D k;
    g.build3D(1.0, 4, k);
    double s = 0;
    for(int a = 0; a < 3; ++a)
      for(int b = 0; b < 3; ++b)
        for(int c = 0; c < 3; ++c)
          s += k[a][b][c];
    EXPECT_LT(s, 0.99);
    EXPECT_EQ(v.data[v.index(3, 3, 3)], static_cast<unsigned char>(200 * s + 0.5));
    EXPECT_EQ(v.data[v.index(0, 3, 3)], 200);
  }
}

namespace {

// Each allocation of the calling thread failing in turn, while 1, 2, 3 or
// one worker per core work beside it, for each filter that allocates: what
// went wrong, or nothing when each run filtered the volume whole or, with a
// message, left it as it was.
std::string failed_allocations_of_the_calling_thread()
{
  struct Case
  {
    const char *name;
    int bytes;
    std::function<void(VolumeFilter &)> op;
  };
  // Smoothing runs on a one-byte volume, gradient and enhancement on four-byte ones.
  const Case cases[] = {{"gaussian_smooth", 1, [](VolumeFilter &f) { f.gaussian_smooth(5, 1.2); }},
                        {"gradient", 4, [](VolumeFilter &f) { f.gradient(4); }},
                        {"enhance", 4, [](VolumeFilter &f) { f.enhance(10, 90, 1.2f, 5); }}};
  std::string wrong;
  for(const Case &c : cases)
  {
    Volume start;
    make(start, 23, 19, 17, c.bytes);
    const std::vector<unsigned char> before = bytes_of(start);
    for(int workers : {1, 2, 3, 0})
    {
      // The result with nothing failing, which every run that reports no failure must match.
      const std::vector<unsigned char> whole = run(start, workers, c.op).data;
      const std::string which = std::string(c.name) + ", workers " + std::to_string(workers);
      // The n-th allocation of this thread fails, for n from 1 upward, until a run makes fewer
      // than n allocations.
      long n = 1;
      for(; n < 100000; ++n)
      {
        Volume v;
        v = start;
        v.allocate_bytes(start.data_size);
        std::memcpy(v.data, start.data, start.data_size);
        bool threw = false;
        long made = 0;
        VolumeFilter f;
        f.vol = &v;
        f.workers = workers;
        const std::string out = captured([&]() {
          // The guard lives only inside the captured call, and ThisOnly leaves the workers'
          // allocations alone.
          failing_new::Guard g(n, failing_new::Threads::ThisOnly);
          try
          {
            c.op(f);
          }
          catch(...)
          {
            threw = true;
          }
          made = g.count();
        });
        const bool failed = out.find("ERROR: not enough memory") != std::string::npos;
        const std::string at = which + ", allocation " + std::to_string(n) + ": ";
        if(threw)
          wrong += at + "threw\n";
        // A run that reported a failure must leave the volume as it was, and any other run must
        // equal `whole`.
        if(bytes_of(v) != (failed ? before : whole))
          wrong += at + (failed ? "changed\n" : "not filtered whole\n");
        // Fewer than n allocations means the failure was never reached, so this run went
        // unhindered and ends the sweep; a message in that run blames memory that never ran out.
        if(made < n)
        {
          if(failed)
            wrong += at + "failed unhindered\n";
          break;
        }
      }
      // Stopping at n below 3 means the filter made at most one allocation, and reaching the cap
      // means the runs never stopped allocating; both are reported.
      if(n < 3 || n >= 100000)
        wrong += which + ": " + std::to_string(n) + " allocations\n";
    }
  }
  return wrong;
}

}  // namespace

// In a child, so that a run that ends the program fails here rather than
// ending the tests.
TEST(VolumeFilterBuffers, EveryFailedAllocationOfTheCallingThreadLeavesTheVolumeWholeOrUnchanged)
{
  // The threadsafe style runs the child as a fresh copy of the test program, which the worker
  // threads need.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      const std::string wrong = failed_allocations_of_the_calling_thread();
      std::fprintf(stderr, "%s", wrong.empty() ? "every run whole\n" : wrong.c_str());
      std::exit(wrong.empty() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "every run whole");
}

TEST(VolumeFilterSmooth, SigmaOfZeroOrBelowOrSizeBelowOneIsRefused)
{
  struct Case { int size; double sigma; };
  // NaN is included because every ordered comparison with it is false, so the refusal has to hold
  // for it as well.
  for(const Case &c : {Case{5, 0.0}, Case{5, -1.0}, Case{0, 1.0}, Case{-3, 1.0}, Case{5, NAN}})
  {
    SCOPED_TRACE(c.size);
    Volume v;
    make(v, 9, 9, 9, 1);
    const auto before = bytes_of(v);
    VolumeFilter f;
    f.vol = &v;
    const std::string out = captured([&] { f.gaussian_smooth(c.size, c.sigma); });
    // An rfind at position 0 that returns 0 means the transcript starts with the header.
    EXPECT_EQ(out.rfind("Applying Gaussian Smoothing: (sigma: ", 0), 0u) << out;
    EXPECT_NE(out.find("ERROR: Gaussian smoothing needs sigma above 0 and size of at least 1... [gaussian_smooth()]\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(bytes_of(v), before);

    Volume w;
    make(w, 9, 9, 9, 4);
    const auto wbefore = bytes_of(w);
    f.vol = &w;
    // enhance gets the same bad sigma, as a float, and the same size, and must name itself in its
    // message.
    EXPECT_NE(captured([&] { f.enhance(0, 100, static_cast<float>(c.sigma), c.size); }).find("[enhance()]"),
              std::string::npos);
    EXPECT_EQ(bytes_of(w), wbefore);
  }
}

// ---- gradient ------------------------------------------------------------------

TEST(VolumeFilterGradient, MatchesThePlainSumsOnAnyNumberOfThreads)
{
  Volume start;
  make(start, 19, 14, 11, 4);
  for(int mode : {0, 1, 2, 4})
  {
    SCOPED_TRACE(mode);
    std::vector<unsigned char> want = bytes_of(start);
    std::vector<short> grad(voxels(start), 0);
    reference_gradient(want, grad, 19, 14, 11, mode);
    const auto op = [&](VolumeFilter &f) { f.gradient(mode); };
    const Outcome one = run(start, 1, op);
    EXPECT_EQ(one.data, want);
    EXPECT_EQ(one.grad, grad);
    const Outcome many = run(start, 4, op);
    EXPECT_EQ(many.data, one.data);
    EXPECT_EQ(many.grad, one.grad);
    EXPECT_EQ(many.transcript, one.transcript);
  }
  // With z = 11 and r = 1 planes 1 to 9 report (k + 1) / 10, so the progress goes from 20.0% to
  // 100.0%.
  const Outcome r = run(start, 0, [](VolumeFilter &f) { f.gradient(0); });
  std::string progress;
  for(int k = 1; k <= 9; ++k)
    progress += "\r\r " + std::to_string(static_cast<int>((k + 1) / 10.0f * 100.0f + 0.5f)) + ".0%";
  EXPECT_EQ(r.transcript, progress);
}

TEST(VolumeFilterGradient, RampsGiveTheirSlope)
{
  struct Case { int mode; int step; short entry; unsigned char colour; };
  // Each ramp rises along x only, so modes 1 and 2 give 0; a falling ramp gives entry -10 and
  // colour 0, while the magnitude of mode 4 stays 10.
  const Case cases[] = {{0, 10, 10, 10}, {1, 10, 0, 0}, {2, 10, 0, 0}, {4, 10, 10, 10}, {0, -10, -10, 0}, {4, -10, 10, 10}};
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.step);
    Volume v;
    make(v, 6, 5, 5, 4);
    for(int k = 0; k < 5; ++k)
      for(int j = 0; j < 5; ++j)
        for(int i = 0; i < 6; ++i)
        {
          unsigned char *p = v.data + 4 * v.index(i, j, k);
          // Colours run from 100 to 100 + 5 * step, that is 150 or 50, inside a byte.
          p[0] = p[1] = p[2] = static_cast<unsigned char>(100 + c.step * i);
          // Alpha differs from voxel to voxel, so any write to it is caught.
          p[3] = static_cast<unsigned char>(i + 7 * j + 3 * k);
        }
    const auto before = bytes_of(v);
    VolumeFilter f;
    f.vol = &v;
    captured([&] { f.gradient(c.mode); });
    std::vector<short> g(voxels(v));
    f.get_grad(g.data());
    for(int k = 0; k < 5; ++k)
      for(int j = 0; j < 5; ++j)
        for(int i = 0; i < 6; ++i)
        {
          const int idx = v.index(i, j, k);
          // Interior means at least one voxel from every face: i from 1 to 4 for x = 6.
          const bool inner = i >= 1 && i <= 4 && j >= 1 && j <= 3 && k >= 1 && k <= 3;
          const unsigned char *p = v.data + 4 * idx;
          if(inner)
          {
            ASSERT_EQ(g[idx], c.entry) << i << j << k;
            ASSERT_EQ(p[0], c.colour);
            ASSERT_EQ(p[1], c.colour);
            ASSERT_EQ(p[2], c.colour);
          }
          else
          {
            ASSERT_EQ(g[idx], 0);  // never written, cleared
            ASSERT_EQ(std::memcmp(p, before.data() + 4 * idx, 3), 0);
          }
          ASSERT_EQ(p[3], before[4 * idx + 3]);
        }
  }
}

TEST(VolumeFilterGradient, UniformVolumeGivesZeroAndKeepsAlpha)
{
  Volume v;
  make_uniform(v, 5, 90);
  const auto before = bytes_of(v);
  VolumeFilter f;
  f.vol = &v;
  captured([&] { f.gradient(4); });
  for(int k = 0; k < 5; ++k)
    for(int j = 0; j < 5; ++j)
      for(int i = 0; i < 5; ++i)
      {
        const int idx = v.index(i, j, k);
        // On a side of 5, a nonzero i % 4 means i is 1, 2 or 3.
        const bool inner = i % 4 && j % 4 && k % 4;
        for(int b = 0; b < 3; ++b)
          EXPECT_EQ(v.data[4 * idx + b], inner ? 0 : 90);
        EXPECT_EQ(v.data[4 * idx + 3], before[4 * idx + 3]);
      }
}

TEST(VolumeFilterGradient, OtherModesWriteNothing)
{
  for(int mode : {3, -1, 5, 100})
  {
    SCOPED_TRACE(mode);
    Volume v;
    make(v, 7, 6, 5, 4);
    const auto before = bytes_of(v);
    VolumeFilter f;
    f.vol = &v;
    captured([&] { f.gradient(mode); });
    EXPECT_EQ(bytes_of(v), before);
    // The buffers are still made and the entries cleared, even though no voxel is written.
    ASSERT_NE(f.grad, nullptr);
    std::vector<short> g(voxels(v), 1);
    f.get_grad(g.data());
    EXPECT_EQ(g, std::vector<short>(voxels(v), 0));
    ASSERT_NE(f.copy, nullptr);  // copy and grad stay
  }
}

// ---- enhancement, brightness, contrast ------------------------------------------

TEST(VolumeFilterEnhance, MatchesThePlainRuleAndPrintsItsSteps)
{
  Volume start;
  make(start, 15, 12, 9, 4);
  for(int workers : {1, 3})
  {
    SCOPED_TRACE(workers);
    const int b = 20, c = 150, size = 3;
    const float sigma = 0.9f;
    std::vector<unsigned char> vol = bytes_of(start), work = vol;
    // The reference chain is to smooth channel 0 into all three work channels, then apply levels,
    // then take the original minus the work. For example an original of 200 over a work value of
    // 180 gives 20 * 1.25 - 20 = 5.
    reference_smooth(vol, 4, 15, 12, 9, size, sigma, [&](std::size_t v, unsigned char t) {
      work[4 * v] = work[4 * v + 1] = work[4 * v + 2] = t;
    });
    for(std::size_t v = 0; v < voxels(start); ++v)
    {
      // Contrast scales the distance from 128 by c / 100, then brightness adds b; c = 150 turns
      // 168 into 60 * 1.5 + 148 = 208.
      const unsigned char t = clamp((work[4 * v] - 128) * (c * 0.01) + 128 + b);
      work[4 * v] = work[4 * v + 1] = work[4 * v + 2] = t;
    }
    for(std::size_t v = 0; v < voxels(start); ++v)
    {
      int d = vol[4 * v] - work[4 * v];
      d = d < 0 ? 0 : d;
      vol[4 * v] = vol[4 * v + 1] = vol[4 * v + 2] = clamp(d * 1.25 - b);
    }
    Volume v;
    // A four-byte start needs no refill, since the assignment already brings all four bytes of
    // each voxel.
    v = start;
    VolumeFilter f;
    f.vol = &v;
    f.workers = workers;
    const std::string out = captured([&] { f.enhance(b, c, sigma, size); });
    EXPECT_EQ(bytes_of(v), vol);
    std::vector<unsigned char> got(work.size());
    // The intermediate work buffer is checked as well as the final volume.
    f.get_work(got.data());
    EXPECT_EQ(got, work);
    std::string progress;
    // z = 9 with r = 1 reports planes 1 to 7 as (k + 1) / 8, from 25.0% to 100.0%.
    for(int k = 1; k <= 7; ++k)
      progress += "\r\r " + std::to_string(static_cast<int>((k + 1) / 8.0f * 100.0f + 0.5f)) + ".0%";
    EXPECT_EQ(out, "Applying Gaussian Smoothing: (sigma: 0.90, size: 3)\n" + progress +
                       "Reducing Brightness/Contrast: (brightness: 20, contrast: 150)\n"
                       "Substracting from original & increasing brightnesscontrast.\n");
  }
}

TEST(VolumeFilterEnhance, UniformVolumeTurnsBlackAndKeepsAlpha)
{
  Volume v;
  make_uniform(v, 6, 77);
  const auto before = bytes_of(v);
  VolumeFilter f;
  f.vol = &v;
  // The smoothing and levels give 77 back, so original minus work is 0 in every channel.
  captured([&] { f.enhance(0, 100, 1.0f, 3); });
  for(std::size_t i = 0; i < voxels(v); ++i)
  {
    EXPECT_EQ(v.data[4 * i], 0);
    EXPECT_EQ(v.data[4 * i + 2], 0);
    EXPECT_EQ(v.data[4 * i + 3], before[4 * i + 3]);
  }
}

TEST(VolumeFilterLevels, BrightnessAndContrastMapEveryByte)
{
  // Worked rows: contrast 200 on 130 gives (130 - 128) * 2 + 128 = 132; brightness 10 with
  // contrast 50 on 200 gives 72 * 0.5 + 138 = 174; the extreme int brightness values must clip and
  // not overflow.
  struct Case { int op, b, c; unsigned char in, out; };
  // op 0 brightness_contrast, 1 brightness, 2 contrast
  const Case cases[] = {
      {0, 0, 100, 0, 0},     {0, 0, 100, 77, 77},   {0, 0, 100, 255, 255}, {2, 0, 0, 0, 128},
      {2, 0, 0, 255, 128},   {2, 0, 200, 0, 0},     {2, 0, 200, 130, 132}, {2, 0, 200, 255, 255},
      {1, 300, 0, 0, 255},   {1, -300, 0, 255, 0},  {1, 5, 0, 100, 105},   {0, 10, 50, 200, 174},
      {1, 2147483647, 0, 9, 255}, {1, -2147483647 - 1, 0, 9, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.b << " " << c.c << " " << int(c.in));
    Volume v;
    make(v, 4, 3, 2, 1);
    std::memset(v.data, c.in, v.data_size);
    VolumeFilter f;
    f.vol = &v;
    f.workers = 2;
    if(c.op == 0)
      f.brightness_contrast(c.b, c.c);
    else if(c.op == 1)
      f.brightness(c.b);
    else
      f.contrast(c.c);
    EXPECT_EQ(bytes_of(v), std::vector<unsigned char>(v.data_size, c.out));
    // The levels functions take the volume's dimensions too.
    EXPECT_EQ(f.x * f.y * f.z, 24);
  }
}

// ---- buffers and layouts ----------------------------------------------------------

TEST(VolumeFilterBuffers, OneByteVolumesAreNeverReadOrWrittenPastTheirEnd)
{
  // The filters' copy holds four bytes a voxel; a one-byte volume fills its
  // first quarter and the rest is 0.
  Volume v;
  make(v, 10, 9, 8, 1);
  const auto before = bytes_of(v);
  VolumeFilter f;
  f.vol = &v;
  f.init();
  ASSERT_NE(f.copy, nullptr);
  // The first quarter of the copy holds the volume's bytes, and the other three quarters hold
  // zeros.
  EXPECT_EQ(std::vector<unsigned char>(f.copy, f.copy + before.size()), before);
  EXPECT_EQ(std::vector<unsigned char>(f.copy + before.size(), f.copy + 4 * before.size()),
            std::vector<unsigned char>(3 * before.size(), 0));

  // The four-byte filters write only voxels whose four bytes lie in the
  // buffer, as the sanitizer build checks.
  captured([&] { f.gradient(0); });
  EXPECT_EQ(v.data_size, before.size());
  Volume w;
  make(w, 10, 9, 8, 1);
  f.vol = &w;
  captured([&] { f.enhance(0, 100, 1.0f, 3); });
  captured([&] { f.gaussian_smooth(3, 1.0); });
  f.brightness(3);

  // A volume whose buffer falls short of its dimensions, or has none.
  Volume s;
  make(s, 10, 9, 8, 1);
  // z is raised after allocation, so the dimensions claim 20 planes while the buffer holds 8.
  s.z = 20;
  f.vol = &s;
  captured([&] { f.gaussian_smooth(3, 1.0); });
  captured([&] { f.gradient(4); });
  f.contrast(50);
  Volume none;
  // This volume has dimensions but no buffer, and data must stay null through every filter.
  none.x = none.y = none.z = 4;
  f.vol = &none;
  captured([&] { f.gaussian_smooth(3, 1.0); });
  captured([&] { f.enhance(0, 100, 1.0f, 3); });
  f.brightness_contrast(1, 2);
  EXPECT_EQ(none.data, nullptr);
}

TEST(VolumeFilterBuffers, CopiesOutAndBackWithinWhatTheBuffersHold)
{
  Volume v;
  make(v, 4, 4, 4, 4);
  VolumeFilter f;
  f.vol = &v;
  // No dimensions are taken before a filter runs, so put_work and get_work have nothing to copy.
  EXPECT_EQ(f.x, 0);
  f.put_work();  // nothing to copy yet
  unsigned char out[256] = {0};
  f.get_work(out);
  captured([&] { f.enhance(0, 100, 1.0f, 3); });
  ASSERT_NE(f.work, nullptr);
  // A byte written to work comes back through put_work into copy and through get_work into `out`.
  f.work[5] = 42;
  f.put_work();
  EXPECT_EQ(f.copy[5], 42);
  f.get_work(out);
  EXPECT_EQ(out[5], 42);
  // Bigger dimensions taken later do not make the copies run past the
  // buffers made for the smaller ones.
  Volume big;
  make(big, 8, 8, 8, 1);
  f.vol = &big;
  // brightness takes the 8 x 8 x 8 dimensions while work stays at 4 * 64 = 256 bytes, so get_work
  // must leave wide[256] at 9.
  f.brightness(0);
  EXPECT_EQ(f.x * f.y * f.z, 512);
  f.put_work();
  std::vector<unsigned char> wide(8 * 8 * 8 * 4, 9);
  f.get_work(wide.data());
  EXPECT_EQ(wide[256], 9);
  std::vector<short> g(512, 3);
  // With no gradient buffer, get_grad writes nothing and g keeps its 3s.
  f.get_grad(g.data());  // no gradient buffer yet
  EXPECT_EQ(g[0], 3);
  f.alloc_grad();
  f.get_grad(g.data());
  // A freshly made gradient reads back as zeros.
  EXPECT_EQ(g, std::vector<short>(512, 0));
  f.free_copy();
  EXPECT_EQ(f.copy, nullptr);
}

// Under an address-space limit, a smoothing that one worker finishes
// finishes the same with 64 workers asked for: each worker's window of rows
// (here 15 x 15 rows of 2048 sums, 3.7 MB) is given only to the workers
// that have room for it, from the limit at which one worker smooths up to
// 64 MB above that.  Each limit is set in a child of its own.
TEST(VolumeFilterLimits, WhereOneWorkerSmoothsUnderALimitAnyWorkersSmoothTheSame)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than these limits leave";
  Volume v;
  make(v, 2048, 15, 79, 1);
  const std::vector<unsigned char> before = bytes_of(v);
  VolumeFilter ref;
  ref.vol = &v;
  ref.workers = 1;
  const std::string smoothed = captured([&]() { ref.gaussian_smooth(15, 3.0); });
  const std::vector<unsigned char> after = bytes_of(v);
  ASSERT_NE(after, before);
  // Each run returns a status: 0 for the same transcript and voxels, 1 for a refusal that says so
  // and leaves the voxels as they were, and 2 for anything else.
  auto smooth_on = [&](int workers) {
    return [&, workers](long) {
      Volume w;
      w.x = w.res_x = v.x;
      w.y = w.res_y = v.y;
      w.z = w.res_z = v.z;
      // Running short of room for the volume itself counts as a refusal.
      if(!w.allocate_bytes(before.size()))
        return 1;
      std::memcpy(w.data, before.data(), before.size());
      VolumeFilter f;
      f.vol = &w;
      f.workers = workers;
      std::string out;
      if(const int status = captured_under_limit([&]() { f.gaussian_smooth(15, 3.0); }, &out))
        return status;
      // Compared in place: a copy of the voxels could fail under the limit.
      if(out == smoothed && std::memcmp(w.data, after.data(), after.size()) == 0)
        return 0;
      std::fprintf(stderr, "%s", out.c_str() + (out.size() > 300 ? out.size() - 300 : 0));
      return out.find("ERROR: not enough memory") != std::string::npos &&
                 std::memcmp(w.data, before.data(), before.size()) == 0
               ? 1
               : 2;
    };
  };
  // The lowest limit at which one worker gives the reference result; a zero ends the test here.
  const long lowest = least_room_or_fail(smooth_on(1), "one worker smoothed");
  if(lowest == 0)
    return;
  // 64 workers must do the same at every limit from there up to 64 * 1024 above it, in steps of
  // 2048.
  expect_every_room(lowest, 64 * 1024, 2048, smooth_on(64));
}

TEST(SobelKernel3D, WeightsAndSigns)
{
  SobelKernel3D s;
  double pos = 0, neg = 0;
  for(int a = 0; a < 3; ++a)
    for(int b = 0; b < 3; ++b)
      for(int c = 0; c < 3; ++c)
      {
        pos += s.kx[a][b][c] > 0 ? s.kx[a][b][c] : 0;
        neg += s.kx[a][b][c] < 0 ? s.kx[a][b][c] : 0;
        // ky is kx with its last two indices swapped, and kz is kx with its first and last
        // swapped, so one set of weights serves all three axes.
        EXPECT_EQ(s.kx[a][b][c], s.ky[a][c][b]);
        EXPECT_EQ(s.kx[a][b][c], s.kz[c][b][a]);
      }
  // The positive and negative weights balance, so a uniform volume gives 0.
  EXPECT_EQ(pos, 26);
  EXPECT_EQ(neg, -26);
  // Weights: 6 at the face centre, 3 at an edge, 2 at a corner, and 0 in the middle column.
  EXPECT_EQ(s.kx[1][1][2], 6);
  EXPECT_EQ(s.kx[0][1][0], -3);
  EXPECT_EQ(s.kx[2][0][2], 2);
  EXPECT_EQ(s.kx[2][0][1], 0);
  EXPECT_EQ(s.ky[1][0][1], -6);
  EXPECT_EQ(s.kz[2][1][0], 3);
}

TEST(Angle, OrientationInDegrees)
{
  struct Case { double x, y, want, tol; };
  // Opposite directions give the same angle: (1, -1) and (-1, 1) both give about 135, and (0, -5)
  // gives 90.
  const Case cases[] = {
      {0, 0, 0, 0},           {0, 5, 90, 0},          {0, -5, 90, 0},         {1, 0, 0, 0},
      {1, 1, 44.9999987, 1e-7}, {-1, -1, 44.9999987, 1e-7}, {-1, 1, 135.0000013, 1e-7}, {1, -1, 135.0000013, 1e-7},
      {2, 1, std::atan(0.5) * 57.29577791868205, 0}, {-2, 1, 180 - std::atan(0.5) * 57.29577791868205, 0},
  };
  for(const Case &c : cases)
    EXPECT_NEAR(angle(c.x, c.y), c.want, c.tol) << c.x << " " << c.y;
  EXPECT_NE(angle(1, 1), 45.0);  // 180 / pi in single precision
}
