// RAW volumes: the .dat header's line rules, load_RAW against .raw files made
// here byte by byte (one, four and six channels, every target mode, centring
// in texture sizes, cropping below them, short files, bad headers), save_RAW
// and the round trip, the fatal errors, and reloading by a volume's kind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

#include "CapturedStdout.h"
#include "DatHeader.h"
#include "EglContext.h"
#include "VOLIO.h"
#include "Volume.h"

namespace {

using Bytes = std::vector<unsigned char>;

class Raw : public testing::Test
{
protected:
  // Every test in the fixture gets a fresh QTemporaryDir. Qt removes it, with all the .dat and
  // .raw files written into it, when the fixture is destroyed. If the folder could not be made,
  // the test stops here rather than writing elsewhere.
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    // FatalErrors uses EXPECT_EXIT. The threadsafe style runs each death statement in a newly
    // started copy of the test binary rather than a plain fork of the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // Every file a test makes or reads is named relative to the temporary folder, so tests never
  // touch each other's files.
  QString path(const QString &rel) const { return tmp.path() + "/" + rel; }
  void write(const QString &rel, const std::string &bytes) const
  {
    QFile f(path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The full byte count must come back, so a short write fails the test instead of leaving a
    // truncated file behind.
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
  }
  void write(const QString &rel, const Bytes &bytes) const
  {
    write(rel, std::string(bytes.begin(), bytes.end()));
  }
  Bytes read(const QString &rel) const
  {
    QFile f(path(rel));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. A file that fails to open yields an empty vector, which the caller's
    // comparison then reports.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
  }
  // A pair "name.dat" and "name.raw"; the header text as given.
  QString pair(const char *name, const std::string &header, const Bytes &raw) const
  {
    // The .raw sits beside the .dat under the same base name. The returned header path is what
    // load_RAW is given.
    write(QString(name) + ".dat", header);
    write(QString(name) + ".raw", raw);
    return path(QString(name) + ".dat");
  }
  std::string load(Volume &v, const QString &dat, int mode) const
  {
    // A VolumeIO made for a single call, pointed at the caller's volume. It returns the text
    // printed during the load, so tests can compare progress lines and error messages exactly.
    VolumeIO io;
    io.vol = &v;
    return captured([&] { io.load_RAW(dat, mode); });
  }
  QTemporaryDir tmp;
};

std::string resolution(int x, int y, int z, int channels)
{
  // Always names UCHAR, even for six channels. The tests below show that only the channel count
  // decides how the .raw bytes are read.
  return "Resolution: " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
         "\nChannels: " + std::to_string(channels) + "\nFormat: UCHAR\n";
}

// Four bytes of voxel (i, j, k) of a volume of working dimensions x, y.
const unsigned char *voxel(const Volume &v, int i, int j, int k)
{
  // Every working buffer loaded here holds four bytes a voxel. The voxel number is widened to
  // size_t before being multiplied by 4.
  return v.data + 4 * static_cast<std::size_t>(v.index(i, j, k));
}

Bytes floats(const std::vector<float> &values)
{
  // Copies each float's in-memory bytes, in the host's byte order, as the raw data of a
  // six-channel file.
  Bytes b(values.size() * 4);
  std::memcpy(b.data(), values.data(), b.size());
  return b;
}

// A one-channel grey value that differs between neighbours on every axis.
unsigned char grey(int i, int j, int k)
{
  // The arithmetic wraps modulo 256. For example grey(0,0,0) is 3, grey(1,0,0) is 10, grey(0,1,0)
  // is 34 and grey(0,0,1) is 104, so a voxel landing one step off on any axis is caught.
  return static_cast<unsigned char>(i * 7 + j * 31 + k * 101 + 3);
}

} // namespace

// ---- the header ------------------------------------------------------------

TEST_F(Raw, HeaderLineRules)
{
  struct Case { const char *what; std::string text; int x, y, z, channels; };
  // Expected x, y, z and channels after parsing each text into a fresh DatHeader. Several cases
  // pin down the rules. A Resolution line sets channels back to 1. Only the first character picks
  // a line's kind: "Rows: 3" acts as a resolution line and gives zeros, while "Cols: 4" sets no
  // channels. Values past 32 bits saturate: 4294967306 becomes INT_MAX, not 10.
  const Case cases[] = {
    {"all three lines", "Resolution: 10 20 30\nChannels: 4\nFormat: UCHAR\n", 10, 20, 30, 4},
    {"resolution resets channels", "Channels: 4\nResolution: 10 20 30\n", 10, 20, 30, 1},
    {"octal and hexadecimal", "Resolution: 010 0x10 16\n", 8, 16, 16, 1},
    {"last line without line end", "Resolution: 10 20 30\nChannels: 4", 10, 20, 30, 4},
    {"only one line, no line end", "Resolution: 3 4 5", 3, 4, 5, 1},
    {"partial resolution", "Resolution: 5 6\n", 5, 6, 0, 1},
    {"first character only", "Rows: 3\nCols: 4\nformat\n", 0, 0, 0, 1},
    {"other lines skipped", "Format: UCHAR\n# comment\n\n", 0, 0, 0, 0},
    {"line ends of two characters", "Resolution: 4 5 6\r\nChannels: 6\r\n", 4, 5, 6, 6},
    {"no blank after the colon", "Resolution:7 8 9\nChannels:4\n", 7, 8, 9, 4},
    {"beyond 32 bits held at the end", "Resolution: 99999999999 -99999999999 4294967306\n", INT_MAX, INT_MIN,
     INT_MAX, 1},
    // The tail of an over-long line is not a line of its own.
    {"over-long line", "Resolution: 1 2 3\n#" + std::string(78, 'x') + "Resolution: 7 7 7 and more\nChannels: 4\n",
     1, 2, 3, 4},
  };
  for(const Case &c : cases)
  {
    write("h.dat", c.text);
    DatHeader h;
    // Every well-formed or odd header is parsed without printing anything. Only an unopenable file
    // prints.
    EXPECT_EQ(captured([&] { h.load_DAT(path("h.dat").toStdString()); }), "") << c.what;
    EXPECT_EQ(h.x, c.x) << c.what;
    EXPECT_EQ(h.y, c.y) << c.what;
    EXPECT_EQ(h.z, c.z) << c.what;
    EXPECT_EQ(h.channels, c.channels) << c.what;
  }

  // Fields are preset to non-default values, so the test can show that a header that cannot be
  // opened leaves them as they were. Only the path and the error line are printed.
  DatHeader h;
  h.x = 5;
  h.channels = 9;
  const std::string missing = path("missing.dat").toStdString();
  EXPECT_EQ(captured([&] { h.load_DAT(missing); }), missing + "\nERROR: OPENING FILE .DAT File! load_DAT() \n");
  EXPECT_EQ(h.x, 5);
  EXPECT_EQ(h.channels, 9);
}

TEST_F(Raw, SaveDatWritesThreeLinesAndReportsFailure)
{
  DatHeader h;
  // save_DAT writes Channels: 4 whatever the header's own channels field holds, as the expected
  // text shows.
  h.channels = 1;  // not what is written
  ASSERT_TRUE(h.save_DAT(path("out.dat").toStdString(), 10, 20, 30));
  const Bytes b = read("out.dat");
  EXPECT_EQ(std::string(b.begin(), b.end()), "Resolution: 10 20 30\nChannels: 4\nFormat: UCHAR\n");
  // False both when the folder does not exist and when the data cannot be written.
  EXPECT_FALSE(h.save_DAT(path("no/such/folder/out.dat").toStdString(), 1, 1, 1));
  // /dev/full accepts the open but fails the write, so the failure shows up only when the buffered
  // text is flushed.
  EXPECT_FALSE(h.save_DAT("/dev/full", 1, 1, 1));  // the write fails at the flush
}

// ---- load_RAW: channels, modes, centring -----------------------------------

TEST_F(Raw, CentresTheDataInTextureSizes)
{
  // Fills the file in the order x fastest, then y, then z, which is the order load_RAW reads it.
  Bytes raw;
  for(int k = 0; k < 30; ++k)
    for(int j = 0; j < 20; ++j)
      for(int i = 0; i < 10; ++i)
        raw.push_back(grey(i, j, k));
  Volume v;
  // Mode 4 copies one channel into all four bytes of each voxel.
  const std::string out = load(v, pair("brain", resolution(10, 20, 30, 1), raw), 4);
  // One progress line for 30 planes. It is printed after plane 1, and 1/30 of 100 is 3.33.
  EXPECT_EQ(out, "Loading RAW volume... \n\r\r Progress = 3.33\n");
  EXPECT_EQ(v.name, path("brain.dat"));
  EXPECT_EQ(v.type, -1);
  EXPECT_EQ(v.res_x, 10);
  EXPECT_EQ(v.res_y, 20);
  EXPECT_EQ(v.res_z, 30);
  // Each dimension is enlarged to 32 here: 10, 20 and 30 all become 32, while res_x, res_y and
  // res_z keep the header's sizes.
  EXPECT_EQ(v.x, 32);
  EXPECT_EQ(v.y, 32);
  EXPECT_EQ(v.z, 32);
  ASSERT_EQ(v.data_size, std::size_t(32 * 32 * 32 * 4));
  // The data occupies columns 11 to 20, rows 6 to 25, planes 1 to 30; the
  // rest is zero.
  int wrong = 0;
  for(int k = 0; k < 32; ++k)
    for(int j = 0; j < 32; ++j)
      for(int i = 0; i < 32; ++i)
      {
        // The offsets are half the padding, rounded down: (32-10)/2 = 11, (32-20)/2 = 6 and
        // (32-30)/2 = 1. Every voxel outside that box must be all zeros.
        const bool in = i >= 11 && i <= 20 && j >= 6 && j <= 25 && k >= 1 && k <= 30;
        const unsigned char g = in ? grey(i - 11, j - 6, k - 1) : 0;
        const unsigned char *p = voxel(v, i, j, k);
        wrong += p[0] != g || p[1] != g || p[2] != g || p[3] != g;
      }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Raw, ChannelsAndModesFromAnIndependentWriter)
{
  // One voxel (1 x 1 x 1, working 32 x 32 x 32, at column, row and plane 15)
  // merged into a buffer whose every voxel holds (1, 2, 3, 50).
  const Bytes four = {10, 20, 30, 40};
  struct Case { const char *what; int channels; Bytes raw; int mode; bool merge; Bytes want; };
  // What each mode writes, read off the cases. Mode 1 puts the value into bytes 0 and 3. Mode 4
  // copies four channels, or repeats one. Modes 2 and 3 replace byte 1 or 2 of an existing buffer
  // and raise byte 3 to at least the value. Modes 0 and 9 write nothing. Six-channel floats fit
  // scaling by 255, adding 0.5, truncating and keeping the low byte: 1.5 gives 383, low byte 127;
  // -1.0 gives -254, low byte 2. Out-of-range values and NaN give 0.
  const Case cases[] = {
    {"4 ch mode 1", 4, four, 1, false, {40, 0, 0, 40}},
    {"4 ch mode 4", 4, four, 4, false, {10, 20, 30, 40}},
    {"4 ch mode 2", 4, four, 2, true, {1, 40, 3, 50}},
    {"4 ch mode 3", 4, four, 3, true, {1, 2, 40, 50}},
    {"4 ch mode 2 raises alpha", 4, {1, 1, 1, 77}, 2, true, {1, 77, 3, 77}},
    {"4 ch mode 9 writes nothing", 4, four, 9, true, {1, 2, 3, 50}},
    {"4 ch mode 0, new buffer", 4, four, 0, false, {0, 0, 0, 0}},
    {"1 ch mode 1", 1, {99}, 1, false, {99, 0, 0, 99}},
    {"1 ch mode 4", 1, {99}, 4, false, {99, 99, 99, 99}},
    {"1 ch mode 3", 1, {99}, 3, true, {1, 2, 99, 99}},
    {"6 ch 0.5", 6, floats({0.5f}), 4, false, {128, 128, 128, 128}},
    {"6 ch 1.0", 6, floats({1.0f}), 1, false, {255, 0, 0, 255}},
    {"6 ch 1.5 keeps the low 8 bits", 6, floats({1.5f}), 4, false, {127, 127, 127, 127}},
    {"6 ch -1.0", 6, floats({-1.0f}), 4, false, {2, 2, 2, 2}},
    {"6 ch out of range", 6, floats({1e10f}), 4, false, {0, 0, 0, 0}},
    {"6 ch NaN", 6, floats({std::numeric_limits<float>::quiet_NaN()}), 4, false, {0, 0, 0, 0}},
    {"6 ch mode 2", 6, floats({0.0f}), 2, true, {1, 0, 3, 50}},
  };
  for(const Case &c : cases)
  {
    Volume v;
    if(c.merge)
    {
      // Merging modes need an existing buffer of the working size, four bytes a voxel. Every voxel
      // starts as (1, 2, 3, 50), so only the bytes the mode touches change.
      v.x = v.y = v.z = 32;
      ASSERT_TRUE(v.allocate_bytes(32 * 32 * 32 * 4));
      for(std::size_t n = 0; n < v.data_size; n += 4)
        std::memcpy(v.data + n, "\x01\x02\x03\x32", 4);
    }
    const std::string out = load(v, pair("one", resolution(1, 1, 1, c.channels), c.raw), c.mode);
    // A 1 x 1 x 1 volume is one plane, so its single progress line reads 100.00.
    EXPECT_EQ(out, "Loading RAW volume... \n\r\r Progress = 100.00\n") << c.what;
    ASSERT_EQ(v.data_size, std::size_t(32 * 32 * 32 * 4)) << c.what;
    const unsigned char *p = voxel(v, 15, 15, 15);
    EXPECT_EQ(Bytes(p, p + 4), c.want) << c.what;
    // The neighbour checks that the single voxel did not spill. It must be zero after a replacing
    // load and the fill after a merge.
    const unsigned char *q = voxel(v, 14, 15, 15);  // beside the data
    const Bytes beside = c.merge ? Bytes{1, 2, 3, 50} : Bytes{0, 0, 0, 0};
    EXPECT_EQ(Bytes(q, q + 4), beside) << c.what;
  }
}

TEST_F(Raw, FourChannelsWhoseHeaderEndsWithoutALineEnd)
{
  // 2 x 1 x 1 voxels of four channels; were the last line lost, the eight
  // bytes would be read as eight one-channel voxels.
  Volume v;
  // The header's last line has no line end, yet Channels: 4 is still honoured. Otherwise eight
  // one-channel voxels would appear instead of two.
  load(v, pair("rgba", "Resolution: 2 1 1\nChannels: 4", {1, 2, 3, 4, 5, 6, 7, 8}), 4);
  ASSERT_EQ(v.x, 32);
  const unsigned char *a = voxel(v, 15, 15, 15), *b = voxel(v, 16, 15, 15);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{5, 6, 7, 8}));
}

TEST_F(Raw, PlanesLargerThanOneReadBlock)
{
  // 600 x 500 voxels of four channels are read in more than one block, the
  // second starting inside a row; the file ends inside the second plane's
  // second block.  Working 600 x 512 x 32: rows from 6, planes from 15.
  const int x = 600, y = 500, held = x * y + 270000;
  // The file holds held = 300000 + 270000 = 570000 voxels of the 600000 the header gives. That is
  // 30000 fewer, as the message says.
  Bytes raw(static_cast<std::size_t>(held) * 4);
  for(std::size_t n = 0; n < raw.size(); ++n)
    raw[n] = static_cast<unsigned char>(n * 7 + n / 2401);
  const QString dat = pair("big", resolution(x, y, 2, 4), raw);
  // The same file is read in the replacing modes 4 and 1. The check below derives each voxel's
  // expected bytes from the file itself.
  for(int mode : {4, 1})
  {
    Volume v;
    const std::string out = load(v, dat, mode);
    EXPECT_NE(out.find("big.raw holds 30000 voxels fewer than its header gives"), std::string::npos) << out;
    ASSERT_EQ(v.x, 600);
    ASSERT_EQ(v.y, 512);
    ASSERT_EQ(v.z, 32);
    int wrong = 0;
    for(int t = 0; t < 2 * x * y; ++t)
    {
      // Voxel t of the file lies at column t mod 600, row 6 + (t / 600) mod 500 and plane 15 + t /
      // 300000. Here (512-500)/2 = 6 and (32-2)/2 = 15. Columns have no offset because x stays
      // 600.
      const unsigned char *p = voxel(v, t % x, 6 + t / x % y, 15 + t / (x * y));
      const unsigned char *f = raw.data() + 4 * static_cast<std::size_t>(t);
      // Voxels past the end of the file stay zero. Mode 1 keeps only the fourth channel, in bytes
      // 0 and 3.
      const Bytes want = (t >= held) ? Bytes{0, 0, 0, 0}
                         : (mode == 4) ? Bytes(f, f + 4) : Bytes{f[3], 0, 0, f[3]};
      wrong += Bytes(p, p + 4) != want;
    }
    EXPECT_EQ(wrong, 0) << "mode " << mode;
    // Row 5 lies just before the data rows 6 to 505, and row 506 just after. Both must stay clear.
    EXPECT_EQ(voxel(v, 599, 5, 15)[3], 0);
    EXPECT_EQ(voxel(v, 0, 506, 16)[3], 0);
  }
}

TEST_F(Raw, ProgressEveryStepPlanes)
{
  // 300 planes: a line at planes 1, 4, 7, ... of the file, 100 lines.
  Volume v;
  // Three hundred planes of one voxel each, all holding 7.
  const std::string out = load(v, pair("tall", resolution(1, 1, 300, 1), Bytes(300, 7)), 4);
  std::size_t lines = 0;
  for(std::size_t at = out.find("Progress"); at != std::string::npos; at = out.find("Progress", at + 1))
    ++lines;
  EXPECT_EQ(lines, 100u);
  // The first lines come at file planes 1, 4 and 7, so the step is 3. Each percentage is the plane
  // number over 300: 1/300 is 0.33 and 4/300 is 1.33. The last line, at plane 298, reads 99.33.
  EXPECT_EQ(out.rfind("Loading RAW volume... \n\r\r Progress = 0.33\r\r Progress = 1.33\r\r Progress = 2.33", 0), 0u);
  EXPECT_NE(out.find("\r\r Progress = 99.33\n"), std::string::npos);
  EXPECT_EQ(v.z, 512);
  // 300 planes need a working depth of 512, and (512-300)/2 = 106, so plane 105 stays zero.
  EXPECT_EQ(voxel(v, 15, 15, 106)[3], 7);  // plane offset (512 - 300) / 2
  EXPECT_EQ(voxel(v, 15, 15, 105)[3], 0);
}

TEST_F(Raw, WorkingDimensionsBelowTheHeadersCutBothEnds)
{
  // max_texture_size needs a current GL context. A 4 x 4 EGL context supplies one, and the test
  // stops if it cannot be made.
  EglContext gl(4, 4);
  ASSERT_TRUE(gl.ok()) << gl.error();
  const int limit = VolumeIO::max_texture_size();
  ASSERT_GT(limit, 512);
  // One row of limit + 101 columns and one column of limit + 101 planes:
  // the offset (limit - (limit + 101)) / 2 is -50, so 50 voxels are cut at
  // the start and 51 at the end.
  const int n = limit + 101;
  // Once along x and once along z, a line of limit + 101 voxels is loaded. Each voxel holds t mod
  // 251 + 1, never zero, so cut voxels cannot be mistaken for padding.
  struct Case { int x, z; };
  for(const Case c : {Case{n, 1}, Case{1, n}})
  {
    Bytes raw(static_cast<std::size_t>(n));
    for(int t = 0; t < n; ++t)
      raw[static_cast<std::size_t>(t)] = static_cast<unsigned char>(t % 251 + 1);
    Volume v;
    const std::string out = load(v, pair("wide", resolution(c.x, 1, c.z, 1), raw), 4);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(v.res_x, c.x);
    EXPECT_EQ(v.res_z, c.z);
    const int X = v.x, Z = v.z;
    // The long axis is held at the limit rather than enlarged. The single-voxel axes become 32.
    EXPECT_EQ(c.x == n ? X : Z, limit);
    ASSERT_EQ(v.data_size, static_cast<std::size_t>(X) * 32 * static_cast<std::size_t>(Z) * 4);
    int wrong = 0;
    for(int t = 0; t < limit; ++t)
    {
      const unsigned char *p = (c.x == n) ? voxel(v, t, 15, 15) : voxel(v, 15, 15, t);
      // With C++ division truncating toward zero, (limit - n)/2 = -101/2 = -50. Working voxel t
      // therefore holds file voxel t + 50, and the last 51 file voxels fall off the end.
      wrong += p[3] != raw[static_cast<std::size_t>(t + 50)];
    }
    EXPECT_EQ(wrong, 0) << "x " << c.x << " z " << c.z;
  }
}

// ---- load_RAW: refusals and short files ------------------------------------

TEST_F(Raw, HeadersThatGiveNoVolumeLeaveItAsItWas)
{
  struct Case { const char *what; std::string header; std::string message; };
  const std::string dat = path("bad.dat").toStdString();
  // Each header either prints nothing (no resolution, or a zero dimension) or prints exactly one
  // error. In every case the volume's buffer, size and dimensions stay untouched.
  const Case cases[] = {
    {"no resolution line", "Channels: 4\nFormat: UCHAR\n", ""},
    {"a zero dimension", "Resolution: 4 0 4\n", ""},
    {"negative", "Resolution: -5 10 10\n",
     "ERROR: RAW header " + dat + " gives no volume that can be held (x: -5, y: 10, z: 10)  [VOLIOload_RAW()]\n"},
    {"four bytes a voxel overflow 64 bits", "Resolution: 2000000000 2000000000 2000000000\n",
     "ERROR: RAW header " + dat +
         " gives no volume that can be held (x: 2000000000, y: 2000000000, z: 2000000000)  [VOLIOload_RAW()]\n"},
    {"too large for memory", "Resolution: 100000 100000 100000\n",
     "ERROR: Volume of x: 100000, y: 100000, z: 100000 too large for memory in " + dat + "  [VOLIOload_RAW()]\n"},
    {"three channels", "Resolution: 2 2 2\nChannels: 3\n",
     "ERROR: RAW header " + dat + " gives 3 channels, not 1, 4 or 6  [VOLIOload_RAW()]\n"},
    {"no channels", "Resolution: 2 2 2\nChannels: 0\n",
     "ERROR: RAW header " + dat + " gives 0 channels, not 1, 4 or 6  [VOLIOload_RAW()]\n"},
  };
  for(const Case &c : cases)
  {
    Volume v;
    // A 3 x 2 x 1 volume with 24 bytes of 9, to be compared after the refused load.
    v.x = v.res_x = 3;
    v.y = v.res_y = 2;
    v.z = v.res_z = 1;
    ASSERT_TRUE(v.allocate_bytes(24));
    std::memset(v.data, 9, 24);
    unsigned char *const before = v.data;
    write("bad.dat", c.header);
    write("bad.raw", Bytes(64, 1));
    EXPECT_EQ(load(v, path("bad.dat"), 4), c.message) << c.what;
    // The name is taken from the argument even when the load is refused.
    EXPECT_EQ(v.name, path("bad.dat"));
    EXPECT_EQ(v.data, before) << c.what;
    EXPECT_EQ(v.data_size, 24u);
    EXPECT_EQ(v.data[23], 9);
    // 321 encodes x = 3, y = 2 and z = 1 in a single comparison.
    EXPECT_EQ(v.x * 100 + v.y * 10 + v.z, 321) << c.what;
    EXPECT_EQ(v.res_x * 100 + v.res_y * 10 + v.res_z, 321) << c.what;
  }

  // A header that cannot be opened (a folder is one): its path and the
  // message, nothing else.
  ASSERT_TRUE(QDir(tmp.path()).mkdir("folder.dat"));
  // A folder named like a header cannot be read as one, and it gives the same message as a missing
  // file.
  for(const char *name : {"missing.dat", "folder.dat"})
  {
    Volume v;
    const std::string header = path(name).toStdString();
    EXPECT_EQ(load(v, path(name), 4), header + "\nERROR: OPENING FILE .DAT File! load_DAT() \n");
    EXPECT_EQ(v.data, nullptr);
    // A fresh Volume's x is 1, as this check expects, and it stays so after the failed load.
    EXPECT_EQ(v.x, 1);
  }
}

TEST_F(Raw, MergeIntoABufferOfOtherDimensionsIsRefused)
{
  // 6000 bytes hold all 10 x 20 x 30 one-channel voxels. The working size is 32 in each dimension.
  const QString dat = pair("m", resolution(10, 20, 30, 1), Bytes(6000, 5));  // working 32 x 32 x 32
  struct Case { const char *what; int x, y, z; std::size_t bytes; };
  // Mode 2 merges into the existing buffer. Each buffer differs from 32 x 32 x 32 at four bytes a
  // voxel in some way: its dimensions, its shape at the same byte size, or its bytes per voxel.
  const Case cases[] = {
    {"larger buffer", 64, 64, 64, std::size_t(64) * 64 * 64 * 4},
    {"other shape, same size", 64, 32, 16, std::size_t(32) * 32 * 32 * 4},
    {"one byte a voxel", 32, 32, 32, std::size_t(32) * 32 * 32},
  };
  for(const Case &c : cases)
  {
    Volume v;
    v.x = v.res_x = c.x;
    v.y = v.res_y = c.y;
    v.z = v.res_z = c.z;
    ASSERT_TRUE(v.allocate_bytes(c.bytes));
    std::memset(v.data, 9, c.bytes);
    unsigned char *const before = v.data;
    // The error names the working size the file would need and the volume's present size. Nothing
    // else is printed, not even the loading line.
    const std::string out = load(v, dat, 2);
    EXPECT_EQ(out, "ERROR: Cannot merge " + dat.toStdString() + " of x: 32, y: 32, z: 32 into a volume of x: " +
                       std::to_string(c.x) + ", y: " + std::to_string(c.y) + ", z: " + std::to_string(c.z) +
                       "  [VOLIOload_RAW()]\n")
        << c.what;
    // The buffer, its dimensions and all of its bytes are kept as they were.
    EXPECT_EQ(v.data, before);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.res_z, c.z);
    bool kept = true;
    for(std::size_t n = 0; n < c.bytes; ++n)
      kept = kept && v.data[n] == 9;
    EXPECT_TRUE(kept) << c.what;
  }
}

TEST_F(Raw, ShortFileIsReportedAndWhatWasReadStays)
{
  // 4 x 4 x 4 voxels of one channel, of which the file holds 40; working
  // 32 x 32 x 32, the data at offset 14 on every axis.
  Bytes raw(40);
  // File voxel t holds t + 1, so a read voxel is never zero and never 9.
  for(int t = 0; t < 40; ++t)
    raw[static_cast<std::size_t>(t)] = static_cast<unsigned char>(t + 1);
  const QString dat = pair("short", resolution(4, 4, 4, 1), raw);
  const std::string message =
      "ERROR: " + path("short.raw").toStdString() + " holds 24 voxels fewer than its header gives  [VOLIOload_RAW()]\n";
  for(int mode : {4, 2})
  {
    Volume v;
    // Mode 2 needs a working-size buffer, here filled with 9 so that kept bytes can be told from
    // written ones.
    if(mode == 2)
    {
      v.x = v.y = v.z = 32;
      ASSERT_TRUE(v.allocate_bytes(32 * 32 * 32 * 4));
      std::memset(v.data, 9, v.data_size);
    }
    // One progress line after plane 1 of 4 (25.00), then the short-file message. The load is not
    // treated as fatal.
    EXPECT_EQ(load(v, dat, mode), "Loading RAW volume... \n\r\r Progress = 25.00\n" + message);
    int wrong = 0;
    // File voxel t maps to working voxel (14 + t mod 4, 14 + (t/4) mod 4, 14 + t/16), with
    // (32-4)/2 = 14 on every axis.
    for(int t = 0; t < 64; ++t)
    {
      const unsigned char *p = voxel(v, 14 + t % 4, 14 + t / 4 % 4, 14 + t / 16);
      const unsigned char g = static_cast<unsigned char>(t + 1);
      if(t < 40)  // read
        wrong += (mode == 4) ? (p[0] != g || p[3] != g) : (p[1] != g || p[0] != 9 || p[3] != std::max<int>(g, 9));
      else  // missing: cleared by a load that replaces, kept by a merge
        wrong += (mode == 4) ? (p[0] != 0 || p[3] != 0) : (p[0] != 9 || p[1] != 9 || p[3] != 9);
    }
    EXPECT_EQ(wrong, 0) << "mode " << mode;
  }

  // A trailing part of a four-channel voxel is no voxel.
  Volume v;
  // Six bytes hold one four-channel voxel and two bytes of a second. The partial voxel is dropped
  // and counted as missing.
  const std::string out = load(v, pair("part", resolution(2, 1, 1, 4), {1, 2, 3, 4, 5, 6}), 4);
  EXPECT_NE(out.find(path("part.raw").toStdString() + " holds 1 voxels fewer"), std::string::npos) << out;
  const unsigned char *a = voxel(v, 15, 15, 15), *b = voxel(v, 16, 15, 15);
  EXPECT_EQ(Bytes(a, a + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(Raw, AReloadUsesTheSameBufferAgain)
{
  Volume v;
  // 32 is already a working size, so the volume is loaded with no padding.
  const QString dat = pair("again", resolution(32, 32, 32, 1), Bytes(32 * 32 * 32, 4));
  load(v, dat, 4);
  unsigned char *const first = v.data;
  // Overwrites the buffer so the test can show the next load rewrites every byte rather than
  // leaving old ones.
  std::memset(v.data, 0xee, v.data_size);  // whatever was there goes
  write("again.raw", Bytes(32 * 32 * 32, 6));
  // Mode 1 replaces the buffer in place: bytes 0 and 3 get the new value 6, and bytes 1 and 2 are
  // cleared.
  load(v, dat, 1);
  EXPECT_EQ(v.data, first);
  bool all = true;
  for(std::size_t n = 0; n < v.data_size; n += 4)
    all = all && v.data[n] == 6 && v.data[n + 1] == 0 && v.data[n + 2] == 0 && v.data[n + 3] == 6;
  EXPECT_TRUE(all);
}

// ---- save_RAW ----------------------------------------------------------------

TEST_F(Raw, SaveThenLoadGivesBackTheBuffer)
{
  Volume v;
  v.x = v.res_x = 32;
  v.y = v.res_y = 64;
  v.z = v.res_z = 32;
  // 32 x 64 x 32 are already working sizes, so a reload should give the identical buffer with no
  // shift.
  ASSERT_TRUE(v.allocate_bytes(32 * 64 * 32 * 4));
  for(std::size_t n = 0; n < v.data_size; ++n)
    v.data[n] = static_cast<unsigned char>((n * 2654435761u) >> 11);
  VolumeIO io;
  io.vol = &v;
  // Given "vol" with no extension, save_RAW writes vol.dat and vol.raw.
  const std::string out = captured([&] { io.save_RAW(path("vol")); });
  // Progress is printed once per plane: 1/32 is 3.12 and 2/32 is 6.25, ending at 100.00.
  EXPECT_EQ(out.rfind("Saving RAW volume... \n\r\r Progress = 3.12\r\r Progress = 6.25", 0), 0u);
  EXPECT_NE(out.find("\r\r Progress = 96.88\r\r Progress = 100.00\n"), std::string::npos);
  const Bytes header = read("vol.dat");
  EXPECT_EQ(std::string(header.begin(), header.end()), "Resolution: 32 64 32\nChannels: 4\nFormat: UCHAR\n");
  EXPECT_EQ(read("vol.raw"), Bytes(v.data, v.data + v.data_size));

  Volume back;
  // Mode 4 on a four-channel file copies each voxel's bytes unchanged.
  load(back, path("vol.dat"), 4);
  EXPECT_EQ(back.x, 32);
  EXPECT_EQ(back.y, 64);
  EXPECT_EQ(back.z, 32);
  ASSERT_EQ(back.data_size, v.data_size);
  EXPECT_EQ(std::memcmp(back.data, v.data, v.data_size), 0);

  // Other dimensions come back enlarged and centred again.
  Volume odd;
  // A 3 x 2 x 2 volume of four bytes a voxel, 48 bytes.
  odd.x = odd.res_x = 3;
  odd.y = odd.res_y = 2;
  odd.z = odd.res_z = 2;
  ASSERT_TRUE(odd.allocate_bytes(48));
  for(std::size_t n = 0; n < 48; ++n)
    odd.data[n] = static_cast<unsigned char>(n + 1);
  io.vol = &odd;
  captured([&] { io.save_RAW(path("odd.dat")); });
  Volume oddBack;
  load(oddBack, path("odd.dat"), 4);
  EXPECT_EQ(oddBack.x, 32);
  for(int k = 0; k < 2; ++k)
    for(int j = 0; j < 2; ++j)
      for(int i = 0; i < 3; ++i)
      {
        // On reload each axis becomes 32, with offsets (32-3)/2 = 14, (32-2)/2 = 15 and (32-2)/2 =
        // 15.
        const unsigned char *p = voxel(oddBack, 14 + i, 15 + j, 15 + k);
        EXPECT_EQ(Bytes(p, p + 4), Bytes(odd.data + 4 * odd.index(i, j, k), odd.data + 4 * odd.index(i, j, k) + 4));
      }
}

TEST_F(Raw, SaveNamesThePair)
{
  Volume v;
  v.x = v.y = v.z = 1;
  ASSERT_TRUE(v.allocate_bytes(4));
  std::memcpy(v.data, "abcd", 4);
  VolumeIO io;
  io.vol = &v;
  struct Case { const char *given, *header, *raw; };
  // The header keeps the name as given, adding .dat only when there is no extension. The raw
  // always takes the base name with .raw, as "c/vol.xyz" beside "c/vol.raw" shows.
  const Case cases[] = {
    {"a/vol", "a/vol.dat", "a/vol.raw"},
    {"b/vol.dat", "b/vol.dat", "b/vol.raw"},
    {"c/vol.xyz", "c/vol.xyz", "c/vol.raw"},
  };
  for(const Case &c : cases)
  {
    // Each case writes into its own one-letter folder, so the count of two files there covers only
    // that save.
    const QString dir = QString(c.given).left(1);
    ASSERT_TRUE(QDir(tmp.path()).mkdir(dir));
    EXPECT_EQ(captured([&] { io.save_RAW(path(c.given)); }), "Saving RAW volume... \n\r\r Progress = 100.00\n");
    // Exactly two files, so no third name is left behind.
    EXPECT_EQ(QDir(path(dir)).entryList(QDir::Files, QDir::Name).size(), 2) << c.given;
    EXPECT_TRUE(QFile::exists(path(c.header))) << c.given;
    EXPECT_EQ(read(c.raw), (Bytes{'a', 'b', 'c', 'd'})) << c.given;
  }
}

TEST_F(Raw, SaveOfAOneByteBufferWritesWhatItHoldsThenZeros)
{
  Volume v;
  v.x = 2;
  v.y = 2;
  v.z = 2;
  // allocate() gives one byte a voxel, 8 bytes for 2 x 2 x 2, as this test expects.
  ASSERT_TRUE(v.allocate());  // 8 bytes, a quarter of what four bytes a voxel need
  for(std::size_t n = 0; n < 8; ++n)
    v.data[n] = static_cast<unsigned char>(n + 1);
  VolumeIO io;
  io.vol = &v;
  // save_RAW writes four bytes for each of the 8 voxels, 32 in all. The first 8 are the buffer's
  // bytes and the rest must be zero.
  captured([&] { io.save_RAW(path("small")); });
  Bytes want(32, 0);
  for(std::size_t n = 0; n < 8; ++n)
    want[n] = static_cast<unsigned char>(n + 1);
  EXPECT_EQ(read("small.raw"), want);
}

TEST_F(Raw, FatalErrors)
{
  Volume v;
  v.x = v.y = 32;
  v.z = 2;
  // 32 x 32 x 2 voxels of four bytes: 8192 bytes in two planes of 4096.
  ASSERT_TRUE(v.allocate_bytes(32 * 32 * 2 * 4));
  std::memset(v.data, 1, v.data_size);
  ASSERT_TRUE(QDir(tmp.path()).mkdir("dir.raw"));
  ASSERT_TRUE(QDir(tmp.path()).mkdir("hdr.dat"));
  // Links to /dev/full: opening succeeds and writing fails.
  ASSERT_TRUE(QFile::link("/dev/full", path("full.raw")));
  ASSERT_TRUE(QFile::link("/dev/full", path("fullhdr.dat")));
  write("noraw.dat", resolution(2, 2, 2, 1));
  write("dir.dat", resolution(2, 2, 2, 1));
  struct Case { const char *what; std::function<void(VolumeIO &)> call; std::string message; };
  // Each expected message is a regular expression matched against the death statement's stderr.
  // Brackets and parentheses are escaped, and .* stands for the temporary path.
  const Case cases[] = {
    {"raw cannot be opened", [&](VolumeIO &io) { io.load_RAW(path("noraw.dat"), 4); },
     "ERROR: Loading RAW volume...  \\[VOLIOload_RAW\\(\\)\\]\n"},
    {"raw is a folder", [&](VolumeIO &io) { io.load_RAW(path("dir.dat"), 4); },
     "ERROR: Loading RAW volume...  \\[VOLIOload_RAW\\(\\)\\]\n"},
    {"header cannot be created", [&](VolumeIO &io) { io.save_RAW(path("no/such/vol")); },
     "ERROR: Writing RAW header .*/no/such/vol.dat...  \\[VOLIOsave_RAW\\(\\)\\]\n"},
    {"header is a folder", [&](VolumeIO &io) { io.save_RAW(path("hdr.dat")); },
     "ERROR: Writing RAW header .*/hdr.dat...  \\[VOLIOsave_RAW\\(\\)\\]\n"},
    {"header cannot be written", [&](VolumeIO &io) { io.save_RAW(path("fullhdr.dat")); },
     "ERROR: Writing RAW header .*/fullhdr.dat...  \\[VOLIOsave_RAW\\(\\)\\]\n"},
    {"raw cannot be created", [&](VolumeIO &io) { io.save_RAW(path("dir")); },
     "ERROR: Saving RAW volume...  \\[VOLIOsave_RAW\\(\\)\\]\n"},
  };
  // A full disk (a 4 KB tmpfs, where the test may mount one) under the raw.
  const QString disk = tmp.path() + "/disk";
  ASSERT_TRUE(QDir().mkpath(disk));
  // Mounting needs root, so the full-disk case is added only where the mount succeeded. A 4 KB
  // tmpfs fits the first 4096-byte plane (50.00) but not the second.
  const bool mounted = geteuid() == 0 &&
                       mount("tmpfs", disk.toStdString().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k") == 0;
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if(mounted)
    all.push_back({"raw cannot be written", [&](VolumeIO &io) { io.save_RAW(disk + "/full"); },
                   "Saving RAW volume... \n\r\r Progress = 50.00.*\nERROR: Writing RAW volume .*"
                   "/full.raw...  \\[VOLIOsave_RAW\\(\\)\\]\n"});
  for(const Case &c : all)
  {
    // dup2(2, 1) sends the process's stdout to stderr, which EXPECT_EXIT matches. Each fatal error
    // must print its message and the prompt, then exit with code 1.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          VolumeIO io;
          io.vol = &v;
          c.call(io);
        },
        testing::ExitedWithCode(1), c.message + "Press any key to continue . . . \n$")
        << c.what;
  }
  // Detaching the mount lets the temporary folder be removed afterwards.
  if(mounted)
    umount2(disk.toStdString().c_str(), MNT_DETACH);
  // A link under the raw's name is replaced by the file, not written through.
  VolumeIO io;
  io.vol = &v;
  // "full.raw" is the link to /dev/full. A save succeeds only if the link is replaced by a real
  // file.
  captured([&] { io.save_RAW(path("full")); });
  EXPECT_FALSE(QFileInfo(path("full.raw")).isSymLink());
  // The file holds all 8192 bytes of the buffer.
  EXPECT_EQ(QFileInfo(path("full.raw")).size(), 32 * 32 * 2 * 4);
}

// ---- reload_data and load_volume ---------------------------------------------

TEST_F(Raw, ReloadByKindAndLoadVolume)
{
  // Two one-channel voxels, 40 and 41.
  const QString dat = pair("r", resolution(2, 1, 1, 1), {40, 41});
  struct Case { int type; const char *name; };
  // The volume's type selects the reader. Only type 1 loads the RAW pair; types -1 and 7 print the
  // reloading line and load nothing.
  for(const Case c : {Case{-1, "r.dat"}, Case{7, "r.dat"}, Case{1, "r.dat"}})
  {
    Volume v;
    v.type = c.type;
    v.name = path(c.name);
    VolumeIO io;
    io.vol = &v;
    const std::string out = captured([&] { io.reload_data(); });
    if(c.type == 1)
    {
      EXPECT_EQ(out, "Reloading Data...\nLoading RAW volume... \n\r\r Progress = 100.00\n");
      ASSERT_NE(v.data, nullptr);
      // A replacing load in mode 4 repeats the one channel into all four bytes.
      EXPECT_EQ(Bytes(voxel(v, 15, 15, 15), voxel(v, 15, 15, 15) + 4), (Bytes{40, 40, 40, 40}));
      EXPECT_EQ(v.type, 1);
    }
    else
    {
      EXPECT_EQ(out, "Reloading Data...\n") << c.type;
      EXPECT_EQ(v.data, nullptr);
    }
  }

  // A WLZ object, though asked for with four channels, comes back at one
  // byte per voxel; a PNG stack at four.
  Volume src;
  src.x = 3;
  src.y = 2;
  src.z = 2;
  // 48 bytes make four bytes for each of 3 x 2 x 2 voxels.
  ASSERT_TRUE(src.allocate_bytes(48));
  for(std::size_t n = 0; n < 48; ++n)
    src.data[n] = static_cast<unsigned char>(n * 5);
  VolumeIO io;
  io.vol = &src;
  const QString old = QDir::currentPath();
  // The current folder is switched to the temporary one, so test.wlz is written there, and
  // restored right after.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  captured([&] { io.save_WLZ("ignored"); });  // always test.wlz
  QDir::setCurrent(old);
  Volume w;
  w.type = 2;
  w.name = path("test.wlz");
  io.vol = &w;
  const std::string wout = captured([&] { io.reload_data(); });
  EXPECT_EQ(wout.rfind("Reloading Data...\n\n   Loading WLZ volume:", 0), 0u) << wout;
  // The reloaded object holds 12 bytes, one for each of the 12 voxels.
  ASSERT_EQ(w.data_size, 12u);
  // Byte 11 equals source byte 47, the fourth byte of the twelfth voxel, which was 47 * 5 modulo
  // 256.
  EXPECT_EQ(w.data[11], 47 * 5 % 256);

  Volume grey;
  grey.x = 3;
  grey.y = 2;
  grey.z = 2;
  // One byte a voxel, all 77, saved as a PNG stack into the folder.
  ASSERT_TRUE(grey.allocate());
  std::memset(grey.data, 77, 12);
  io.vol = &grey;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("stack"));
  captured([&] { io.save_PNGstack(path("stack")); });
  Volume p;
  p.type = 0;
  // Type 0 reloads from a folder name ending in a slash.
  p.name = path("stack") + "/";
  io.vol = &p;
  EXPECT_EQ(captured([&] { io.reload_data(); }).rfind("Reloading Data...\nLoading PNG volume... \n", 0), 0u);
  ASSERT_NE(p.data, nullptr);
  EXPECT_EQ(voxel(p, 0, 0, 0)[3], 77);

  // A name that is empty or has no extension prints nothing and loads nothing.
  for(const char *name : {"", "r"})
  {
    Volume v;
    v.name = name;
    io.vol = &v;
    EXPECT_EQ(captured([&] { io.load_volume(); }), "") << name;
    EXPECT_EQ(v.data, nullptr);
  }
  Volume v;
  v.name = dat;
  io.vol = &v;
  // A name ending in .dat is loaded as RAW, with the loading line printed first.
  EXPECT_EQ(captured([&] { io.load_volume(); }), "Loading volume...\nLoading RAW volume... \n\r\r Progress = 100.00\n");
  // The second voxel, 41, lands one column after the first at 15. The width 2 becomes 32, and
  // (32-2)/2 = 15.
  EXPECT_EQ(voxel(v, 16, 15, 15)[0], 41);
}
