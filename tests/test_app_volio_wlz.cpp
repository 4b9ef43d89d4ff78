// load_WLZ and save_WLZ: conversion of every grey type to bytes, the bytes of
// the fast loader against per-voxel sampling through the workspace, the
// transcript, and the fatal errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AlcFailHookPrivate.h"
#include "CapturedStdout.h"
#include "VOLIO.h"
#include "Volume.h"
#include "WlzBytes.h"
#include "WlzFile.h"

namespace {

using namespace wlzbytes;

// Fixture for the load tests: each test writes its objects into a temporary directory with file()
// and loads them with load(), which hands back what the loader printed to standard output.
class WlzLoad : public testing::Test
{
protected:
  // The threadsafe death-test style runs each EXPECT_EXIT in a fresh run of the test binary
  // instead of a fork of this process, which may already have run the loader's worker threads.
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // Returns the path even when the write fails, since EXPECT, unlike ASSERT, may be used in a
  // function that returns a value. The default name is what FatalErrors expects at the end of
  // every message.
  QString file(const std::vector<std::uint8_t> &bytes, const char *name = "obj.wlz")
  {
    const QString path = tmp.path() + "/" + name;
    EXPECT_TRUE(write_file(path.toStdString(), bytes));
    return path;
  }
  // Each call uses a fresh VolumeIO bound to v with the given worker count, so a test can check
  // both the volume and its transcript.
  std::string load(Volume &v, const QString &path, int workers = 1)
  {
    VolumeIO io;
    io.vol = &v;
    io.workers = workers;
    return captured([&] { io.load_WLZ(path, 4); });
  }
  // Removed with its contents when the fixture is destroyed, so files written by one test are not
  // seen by the next.
  QTemporaryDir tmp;
};

// The reference: every voxel sampled through the workspace, plane innermost,
// each value taken by its grey type through a 32-bit float and an integer.
std::vector<unsigned char> reference(const QString &path, int &x, int &y, int &z)
{
  // Stays empty if the file cannot be opened or holds no object; callers catch that with
  // ASSERT_FALSE(ref.empty()).
  std::vector<unsigned char> out;
  FILE *fp = std::fopen(path.toLocal8Bit().constData(), "rb");
  if(fp == nullptr)
    return out;
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzReadObj(fp, &err);
  std::fclose(fp);
  if(obj == nullptr)
    return out;
  // The box is inclusive at both ends, hence the +1: column bounds -30 and 45 give 76 columns.
  const WlzIBox3 b = WlzBoundingBox3I(obj, nullptr);
  x = b.xMax - b.xMin + 1;
  y = b.yMax - b.yMin + 1;
  z = b.zMax - b.zMin + 1;
  // The product is taken in size_t so a large box does not overflow int.
  out.assign(static_cast<std::size_t>(x) * y * z, 0);
  WlzGreyValueWSp *ws = WlzGreyValueMakeWSp(obj, nullptr);
  // Without a workspace the loops are skipped and the zeros stay.
  for(int i = 0; i < x && ws; ++i)
    for(int j = 0; j < y; ++j)
      for(int k = 0; k < z; ++k)
      {
        // The workspace is addressed as plane, line, column in the object's own coordinates, so
        // each box index is shifted back by the box minimum.
        WlzGreyValueGet(ws, k + b.zMin, j + b.yMin, i + b.xMin);
        float f = 0;
        // Only the member matching the grey type is read; any other type leaves f at 0.
        switch(ws->greyType)
        {
          case WLZ_GREY_INT: f = static_cast<float>(ws->greyValues[0].inv); break;
          case WLZ_GREY_SHORT: f = ws->greyValues[0].shv; break;
          case WLZ_GREY_UBYTE: f = ws->greyValues[0].ubv; break;
          case WLZ_GREY_FLOAT: f = ws->greyValues[0].flv; break;
          case WLZ_GREY_DOUBLE: f = static_cast<float>(ws->greyValues[0].dbv); break;
          default: break;
        }
        // The float is cut toward zero to 32 bits, while NaN, infinities and magnitudes of 2^31 or
        // more become INT32_MIN, whose low byte is 0. For example 300.0f gives 300 and the byte
        // 44, -1.0f gives 255, and 3e9 gives 0.
        const std::int32_t n = (std::isfinite(f) && std::fabs(f) < 2147483648.0f) ? static_cast<std::int32_t>(f) : INT32_MIN;
        out[(static_cast<std::size_t>(k) * y + j) * x + i] = static_cast<unsigned char>(n & 0xff);
      }
  WlzGreyValueFreeWSp(ws);
  WlzFreeObj(obj);
  return out;
}

// An object with holes, empty lines, planes without domain or values, a
// background and an origin below zero, over more than one block of columns.
Object3D ragged(Grey type, double background, std::function<double(int, int, int)> value)
{
  // The object's box spans planes from -2, lines -5 to 6 and columns -30 to 45, and each plane
  // lies inside it.
  Object3D o;
  o.firstPlane = -2;
  o.firstLine = -5;
  o.lastLine = 6;
  o.firstCol = -30;
  o.lastCol = 45;
  for(int k = 0; k < 6; ++k)
  {
    Plane p;
    // Each plane starts one line lower and three columns further right than the one before and
    // ends one column earlier, and odd planes end a line early, so no two planes share a box.
    // Intervals run from 0 to w, counted from the plane's first column.
    p.firstLine = -5 + k;
    p.lastLine = 6 - (k % 2);
    p.firstCol = -30 + k * 3;
    p.lastCol = 45 - k;
    const int w = p.lastCol - p.firstCol;
    for(int line = p.firstLine; line <= p.lastLine; ++line)
    {
      std::vector<Interval> l;
      // The remainder of a negative sum is negative or zero in C++, so such lines, like m == 0,
      // get no intervals unless they are the plane's first or last line, which always span the
      // full width.
      const int m = (line + k) % 4;
      // For plane 0, where w is 75, this gives intervals 0 to 25, 37 to 39 and 71 to 75.
      if(m == 1)
        l = {{0, w / 3}, {w / 2, w / 2 + 2}, {w - 4, w}};
      else if(m == 2)
        l = {{(line & 3), w - 1}};
      else if(m == 3 || line == p.firstLine || line == p.lastLine)
        l = {{0, w}};
      // An empty vector is pushed as a line with no intervals.
      p.lines.push_back(l);
    }
    if(k == 2)
      p.present = false;  // no domain, no values
    if(k == 3)
      p.rect = true;
    if(k == 4)
      p.hasValues = false;  // a domain without values
    o.planes.push_back(p);
  }
  o.values.type = type;
  o.values.background = background;
  o.values.value = std::move(value);
  return o;
}

}  // namespace

TEST_F(WlzLoad, MatchesPerVoxelSamplingForEveryGreyType)
{
  struct Case { const char *name; Grey type; double bg; std::function<double(int, int, int)> v; };
  // Each type gets values beyond a byte and a background that is itself converted: -3 becomes 253,
  // 70000 becomes 112, 255.9 becomes 255, and 1e12, beyond 32 bits, becomes 0.
  const Case cases[] = {
    {"ubyte", UBYTE, 17, [](int k, int j, int i) { return (k * 61 + j * 7 + i * 3 + 512) % 256; }},
    {"short", SHORT, -3, [](int k, int j, int i) { return k * 900 - j * 301 + i * 37; }},
    {"int", INT, 70000, [](int k, int j, int i) { return (k * 16777217.0) + j * 100003 - i * 999; }},
    {"float", FLOAT, 255.9, [](int k, int j, int i) { return k * 77.3 - j * 9.71 + i * 1.37; }},
    {"double", DOUBLE, 1e12, [](int k, int j, int i) { return (k - 1) * 3e9 + j * 12.25 - i * 0.5; }},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Object3D o = ragged(c.type, c.bg, c.v);
    const QString path = file(object3D(o), "r.wlz");
    int x = 0, y = 0, z = 0;
    const std::vector<unsigned char> ref = reference(path, x, y, z);
    ASSERT_FALSE(ref.empty());
    // Every worker count must give the same bytes as the serial reference.
    for(int workers : {1, 3, 8})
    {
      Volume v;
      load(v, path, workers);
      ASSERT_EQ(v.x, x);
      ASSERT_EQ(v.y, y);
      ASSERT_EQ(v.z, z);
      // One byte per voxel.
      ASSERT_EQ(v.data_size, ref.size());
      int wrong = 0;
      // Mismatches are counted rather than asserted one by one, which keeps a failure's output
      // short.
      for(std::size_t n = 0; n < ref.size(); ++n)
        wrong += (v.data[n] != ref[n]);
      EXPECT_EQ(wrong, 0) << workers << " workers";
    }
    // The object is not trivial: its box holds background and many values.
    std::vector<bool> seen(256, false);
    for(unsigned char b : ref)
      seen[b] = true;
    // More than 20 distinct bytes in the reference means a load of all background or all zeros
    // could not pass.
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 20);
  }
}

// One-plane objects: intervals and a rectangle read run by run, and one seen
// through a transform read voxel by voxel, each against per-voxel sampling.
TEST_F(WlzLoad, OnePlaneObjectsMatchPerVoxelSampling)
{
  // Values depend only on line and column, as suits objects of a single plane.
  const Object3D s = ragged(SHORT, 300, [](int, int j, int i) { return j * 41 - i * 13; });
  const Object3D u = ragged(UBYTE, 5, [](int, int j, int i) { return (j * 17 + i * 5) % 256; });
  const double scaleShift[4][4] = {{1.5, 0, -7, 0}, {0, 0.75, 3, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  struct Case { const char *what; std::vector<std::uint8_t> bytes; };
  // Plane 0 of ragged is built from intervals and plane 3 as a rectangle; the third case reads
  // plane 0 through the scale-and-shift transform.
  const Case cases[] = {
    {"intervals", object2D(s.planes[0], s.values)},
    {"rectangle", object2D(s.planes[3], s.values)},
    {"transformed", transformed(object2D(u.planes[0], u.values), scaleShift)},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QString path = file(c.bytes, "p.wlz");
    int x = 0, y = 0, z = 0;
    const std::vector<unsigned char> ref = reference(path, x, y, z);
    ASSERT_FALSE(ref.empty());
    // Every case is a single plane.
    EXPECT_EQ(z, 1);
    for(int workers : {1, 5})
    {
      Volume v;
      load(v, path, workers);
      ASSERT_EQ(v.data_size, ref.size());
      // The size is asserted first, so std::equal cannot read past the end of data.
      EXPECT_TRUE(std::equal(ref.begin(), ref.end(), v.data)) << workers << " workers";
    }
  }
}

TEST_F(WlzLoad, ConvertsThroughAFloatAndA32BitInteger)
{
  struct Case { Grey type; double value; int want; };
  // Worked through a float and a 32-bit integer: 256 ends in byte 0, as does INT 16777217, which
  // rounds to 16777216 as a float; 300 gives 44 and SHORT 1000 gives 232; -1 and INT -2 wrap to
  // 255 and 254; -0.5 and 255.9 are cut toward zero; SHORT -32768 has low byte 0; 3e9, 1e12,
  // -1e300 and INT 2147483647 (2^31 as a float) lie outside 32 bits and give 0.
  const Case cases[] = {
    {FLOAT, 255.9, 255}, {FLOAT, 256, 0}, {FLOAT, 300, 44}, {FLOAT, -1, 255}, {FLOAT, -0.5, 0},
    {FLOAT, 3e9, 0}, {DOUBLE, 1e12, 0}, {DOUBLE, -1e300, 0}, {DOUBLE, 511.999, 255},
    {INT, 16777217, 0}, {INT, -2, 254}, {INT, 2147483647, 0}, {SHORT, -32768, 0}, {SHORT, 1000, 232},
    {UBYTE, 200, 200},
  };
  for(const Case &c : cases)
  {
    Plane p;
    p.rect = true;
    p.firstLine = 4;
    p.lastLine = 4;
    p.firstCol = 0;
    p.lastCol = 0;
    Values v;
    v.type = c.type;
    v.value = [&](int, int, int) { return c.value; };
    Volume vol;
    load(vol, file(object2D(p, v)));
    ASSERT_EQ(vol.data_size, 1u);
    EXPECT_EQ(vol.data[0], c.want) << c.type << " " << c.value;
  }
}

TEST_F(WlzLoad, TranscriptAndDimensions)
{
  Object3D o;
  o.firstPlane = 2;
  o.firstLine = 0;
  o.lastLine = 4;
  o.firstCol = 10;
  o.lastCol = 19;
  Plane p;
  p.rect = true;
  p.firstLine = 0;
  p.lastLine = 4;
  p.firstCol = 10;
  p.lastCol = 19;
  o.planes = {p, p};
  o.values.value = [](int, int, int) { return 1; };
  const QString path = file(object3D(o));
  for(int workers : {1, 4})
  {
    Volume v;
    const std::string out = load(v, path, workers);
    // The transcript must not depend on the worker count: the header, then one progress text per
    // column (10 here, in steps of 10%), each led by two carriage returns, then a newline.
    std::string want = "\n   Loading WLZ volume: (memory: 0.0MB, x: 10, y: 5, z: 2)\n";
    char buf[64];
    for(int i = 1; i <= 10; ++i)
    {
      std::snprintf(buf, sizeof buf, "\r\r      Progress = %.2f%%", i * 10.0);
      want += buf;
    }
    EXPECT_EQ(out, want + "\n");
    // The name is the path and the resolutions equal the dimensions.
    EXPECT_EQ(v.name, path);
    EXPECT_EQ(v.res_x, 10);
    EXPECT_EQ(v.res_y, 5);
    EXPECT_EQ(v.res_z, 2);
  }

  // 100 columns: 100 lines, the last 100.00%.
  Volume v;
  // One line of 100 columns spread over 8 workers.
  const std::string out = load(v, file(box3D(100, 1, 1, 0, 0, 0, [](int, int, int) { return 0; })), 8);
  std::size_t lines = 0;
  for(std::size_t at = out.find("Progress"); at != std::string::npos; at = out.find("Progress", at + 1))
    ++lines;
  EXPECT_EQ(lines, 100u);
  // The last two texts, in order, followed by the final newline.
  EXPECT_NE(out.find("Progress = 99.00%\r\r      Progress = 100.00%\n"), std::string::npos);
}

TEST_F(WlzLoad, ProgressFlushesOnlyWhenItsTextChanges)
{
  // 30000 columns print 30000 progress lines but show 10000 texts.
  const QString path = file(box3D(30000, 1, 2, 0, 0, 0, [](int, int, int col) { return col % 251; }));
  Volume v;
  VolumeIO io;
  io.vol = &v;
  int flushes = 0;
  const std::string out = captured_flushes([&] { io.load_WLZ(path, 4); }, flushes);
  std::string lines;
  char buf[64];
  for(int i = 0; i < 30000; ++i)
  {
    // The percentage is computed in 32-bit float before printing, because the expected text must
    // match the loader's byte for byte; with %.2f, about three consecutive columns share each
    // text.
    std::snprintf(buf, sizeof buf, "\r\r      Progress = %.2f%%", static_cast<double>((i + 1) / 30000.0f * 100.0f));
    lines += buf;
  }
  EXPECT_NE(out.find(lines + "\n"), std::string::npos);
  // At most about one flush per distinct text, with a margin of a few.
  EXPECT_LE(flushes, 10001 + 3);
  ASSERT_EQ(v.data_size, 60000u);
  // Byte 29999 is the last column of the first line of plane 0, and 29999 % 251 is 130.
  EXPECT_EQ(v.data[29999], 29999 % 251);
}

TEST_F(WlzLoad, FatalErrors)
{
  struct Case { const char *what; std::vector<std::uint8_t> bytes; std::string message; };
  // Values are missing for the whole object here, not just for one plane.
  Object3D noValues = ragged(UBYTE, 0, [](int, int, int) { return 0; });
  noValues.hasValues = false;
  Plane p;
  p.rect = true;
  Values rgba;
  rgba.type = RGBA;
  rgba.value = [](int, int, int) { return 0x01020304; };
  // Boxes whose only plane is empty: of 2^31 - 1 columns, of one more line
  // than a slice can hold, and of the largest slices but 10^12 voxels.
  auto empty_box = [](int lastLine, int lastCol) {
    // With its only plane absent, the file stays small whatever the size of its box.
    Object3D o;
    o.lastLine = lastLine;
    o.lastCol = lastCol;
    o.planes.resize(1);
    o.planes[0].present = false;
    return object3D(o);
  };
  // The size checks come first: a width or height over a slice's limit fails before the header is
  // printed, while 10^12 voxels pass those checks and fail on memory after it.
  const Case cases[] = {
    {"too wide", empty_box(0, 2147483646),
     "ERROR: Volume of x: 2147483647, y: 1, z: 1 too large for PNG slices of at most 1000000 pixels a side in .*"},
    {"too high", empty_box(1000000, 0),
     "ERROR: Volume of x: 1, y: 1000001, z: 1 too large for PNG slices of at most 1000000 pixels a side in .*"},
    {"too large", empty_box(999999, 999999),
     "\\(memory: .*MB, x: 1000000, y: 1000000, z: 1\\)\nERROR: Volume of x: 1000000, y: 1000000, z: 1 "
     "too large for memory in .*"},
    {"no object", {0}, "WLZ ERROR!!  \\[VOLIOload_WLZ\\(\\)\\]\nERROR: No WLZ object read from .*"},
    {"empty object", {127}, "ERROR: WLZ object without a valid bounding box in .*"},
    {"no values", object3D(noValues), "ERROR: WLZ object without grey values in .*"},
    {"colour values", object2D(p, rgba), "ERROR: WLZ grey type not supported in .*"},
  };
  for(const Case &c : cases)
  {
    const QString path = file(c.bytes);
    // dup2 sends standard output to standard error, where EXPECT_EXIT matches its pattern; every
    // message ends with the file's name, obj.wlz by default.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Volume v;
          VolumeIO io;
          io.vol = &v;
          io.load_WLZ(path, 4);
        },
        testing::ExitedWithCode(1), c.message + "obj.wlz  \\[VOLIOload_WLZ\\(\\)\\]\nPress any key")
        << c.what;
  }
  // A missing file gives the load error with no path.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Volume v;
        VolumeIO io;
        io.vol = &v;
        io.load_WLZ(tmp.path() + "/missing.wlz", 4);
      },
      testing::ExitedWithCode(1), "ERROR: Loading WLZ volume...  \\[VOLIOload_WLZ\\(\\)\\]\nPress any key");
  // Entries that are not regular files, met after a call elsewhere failed
  // for lack of memory and left errno so: still no file to load, not a
  // lack of memory of their own.
  const QString folder = tmp.path() + "/folder.wlz", fifo = tmp.path() + "/fifo.wlz";
  // Neither a directory nor a FIFO is a regular file.
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  for(const QString &entry : {folder, fifo})
  {
    // errno is set to ENOMEM just before the call; the expected text is still the load error after
    // the header, not the memory message.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Volume v;
          VolumeIO io;
          io.vol = &v;
          errno = ENOMEM;
          io.load_WLZ(entry, 4);
        },
        testing::ExitedWithCode(1), "\n   Loading WLZ volume:ERROR: Loading WLZ volume...  \\[VOLIOload_WLZ\\(\\)\\]\nPress any key")
        << entry.toStdString();
  }
}

// Memory that runs out in the image library during a load (the reader, the
// workspace) ends it with the memory message, never converting the part of
// the object that could be built as though the file were damaged: each of
// the library's allocations of the load fails in turn.
TEST_F(WlzLoad, MemoryThatRunsOutInTheLibraryIsFatalNotConverted)
{
  const QString path = file(object3D(ragged(FLOAT, 1.5, [](int k, int l, int c) { return k * 100 + l * 10 + c; })));
  Volume v;
  AlcFailHookSet(LONG_MAX);  // counts, failing none
  load(v, path);
  // A full load that fails nothing gives the number of allocations to fail one by one below.
  const long allocations = AlcFailHookCount();
  AlcFailHookSet(0);
  // A hook that counted nothing would leave the loop below empty.
  ASSERT_GT(allocations, 10);
  for(long n = 1; n <= allocations; ++n)
  {
    SCOPED_TRACE(n);
    // exit(0) after the load makes a load that returns instead of dying miss the expected exit
    // code. The pattern allows no '!' before the error, so the "WLZ ERROR!!" of an unreadable file
    // must not appear.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Volume w;
          VolumeIO io;
          io.vol = &w;
          io.workers = 1;
          AlcFailHookSet(n);
          io.load_WLZ(path, 4);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "^[^!]*\nERROR: Memory Allocation failed...  \\[VOLIOload_WLZ\\(\\)\\]\nPress any key");
  }
  // Resets the hook in this process once the children have run.
  AlcFailHookSet(0);
}

TEST_F(WlzLoad, SaveWritesTheAlphaBytesToTestWlz)
{
  const QString old = QDir::currentPath();
  // save_WLZ writes test.wlz in the current directory whatever name it is given, so the current
  // directory is moved into tmp.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  Volume v;
  v.x = 4;
  v.y = 3;
  v.z = 2;
  // Four bytes per voxel for 24 voxels.
  ASSERT_TRUE(v.allocate_bytes(4 * 3 * 2 * 4));
  for(std::size_t n = 0; n < v.data_size; ++n)
    v.data[n] = static_cast<unsigned char>(n % 4 == 3 ? n / 4 * 9 : 1);
  VolumeIO io;
  io.vol = &v;
  EXPECT_EQ(captured([&] { io.save_WLZ("ignored.wlz"); }), "Saving WLZ volume...\n");
  EXPECT_FALSE(QFile::exists("ignored.wlz"));

  FILE *fp = std::fopen("test.wlz", "rb");
  ASSERT_NE(fp, nullptr);
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzReadObj(fp, &err);
  std::fclose(fp);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  const WlzIBox3 b = WlzBoundingBox3I(obj, nullptr);
  EXPECT_EQ(b.xMin, 2); EXPECT_EQ(b.xMax, 5);
  EXPECT_EQ(b.yMin, 1); EXPECT_EQ(b.yMax, 3);
  EXPECT_EQ(b.zMin, 1); EXPECT_EQ(b.zMax, 2);
  WlzFreeObj(obj);

  // And load_WLZ brings the alpha bytes back at one byte per voxel.
  Volume back;
  load(back, tmp.path() + "/test.wlz");
  ASSERT_EQ(back.data_size, 24u);
  // Only the alpha bytes come back: byte n is 9n.
  for(std::size_t n = 0; n < 24; ++n)
    EXPECT_EQ(back.data[n], n * 9) << n;
  QDir::setCurrent(old);
}

TEST_F(WlzLoad, WritersThatRunOutOfRoomAreFatalAndLeaveNoFile)
{
  // save_WLZ and save_singlePNG into a full disk: a 4 KB tmpfs.
  if(geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  const QString full = tmp.path() + "/full";
  ASSERT_TRUE(QDir().mkpath(full));
  // A 4 KB tmpfs gives a disk that fills at once; the test is skipped wherever mounting fails.
  if(mount("tmpfs", full.toStdString().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  Volume v;
  // 96 by 96 by 2 voxels of 4 bytes, about 72 KB, far more than 4 KB.
  v.x = v.res_x = 96;
  v.y = v.res_y = 96;
  v.z = v.res_z = 2;
  ASSERT_TRUE(v.allocate_bytes(96 * 96 * 2 * 4));
  std::uint32_t h = 1;
  // Pseudo-random bytes, each the top byte of a linear congruential step, so compression cannot
  // make them fit.
  for(std::size_t n = 0; n < v.data_size; ++n)
    v.data[n] = static_cast<unsigned char>((h = h * 1664525u + 1013904223u) >> 24);
  const QString old = QDir::currentPath();
  // The WLZ writer puts its file in the current directory, which must therefore be the full disk.
  ASSERT_TRUE(QDir::setCurrent(full));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        VolumeIO io;
        io.vol = &v;
        io.save_WLZ("ignored");
      },
      testing::ExitedWithCode(1), "ERROR: Writting WLZ volume...  \\[VOLIOsave_WLZ\\(\\)\\]\nPress any key");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        VolumeIO io;
        io.vol = &v;
        io.save_singlePNG(full + "/one.png", 0);
      },
      testing::ExitedWithCode(1), "ERROR: Writing PNG image .*/full/one.png...  \\[VOLIOsave_singlePNG\\(\\)\\]\nPress");
  QDir::setCurrent(old);
  // After both fatal writes nothing, not even a partial file, may remain on the full disk.
  EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  // MNT_DETACH unmounts lazily, even if something still holds the mount.
  umount2(full.toStdString().c_str(), MNT_DETACH);
}
