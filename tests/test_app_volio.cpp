// Unit behaviour of the volume record and the volume input/output module's
// services that need no object file: progress printing, memory sizes, texture
// fitting (with a real headless OpenGL context), PNG slice stacks and single
// images.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CapturedStdout.h"
#include "EglContext.h"
#include "FailingNew.h"
#include "RefusedThreads.h"
#include "VOLIO.h"
#include "VOLIOPool.h"
#include "Volume.h"

namespace {

// A one-byte volume whose voxel (i, j, k) holds a value that differs between
// neighbours, planes and rows, so a mix-up of any axis shows.
void fill_pattern(Volume &v, int x, int y, int z)
{
  v.x = v.res_x = x;
  v.y = v.res_y = y;
  v.z = v.res_z = z;
  ASSERT_TRUE(v.allocate());
  for(int k = 0; k < z; ++k)
    for(int j = 0; j < y; ++j)
      for(int i = 0; i < x; ++i)
        v.data[v.index(i, j, k)] = static_cast<unsigned char>(i * 7 + j * 31 + k * 101 + 3);
}

QByteArray file_bytes(const QString &path)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

} // namespace

// ---- Volume ----------------------------------------------------------------

TEST(Volume, DefaultsIndexAndReset)
{
  Volume v;
  EXPECT_TRUE(v.name.isEmpty());
  EXPECT_EQ(v.type, -1);
  EXPECT_EQ(v.data, nullptr);
  for(int d : {v.res_x, v.res_y, v.res_z, v.x, v.y, v.z})
    EXPECT_EQ(d, 1);

  v.x = 5; v.y = 4; v.z = 3;
  EXPECT_EQ(v.index(0, 0, 0), 0);
  EXPECT_EQ(v.index(4, 3, 2), 5 * 4 * 3 - 1);
  EXPECT_EQ(v.index(1, 2, 1), (4 * 1 + 2) * 5 + 1);
  ASSERT_TRUE(v.allocate());
  EXPECT_EQ(v.data_size, 60u);

  v.name = "x"; v.type = 2;
  v.reset();
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.type, -1);
  EXPECT_EQ(v.x * v.y * v.z, 1);
}

TEST(Volume, AllocateRefusesSizesThatOverflow)
{
  Volume v;
  v.x = 0x7fffffff; v.y = 0x7fffffff; v.z = 0x7fffffff;
  EXPECT_FALSE(v.allocate());
  EXPECT_EQ(v.data, nullptr);
}

TEST(Volume, AssignmentCopiesFourBytesPerVoxel)
{
  Volume a;
  a.x = 3; a.y = 2; a.z = 2; a.res_x = 9; a.type = 0; a.name = "stack/";
  ASSERT_TRUE(a.allocate_bytes(3 * 2 * 2 * 4));
  for(std::size_t n = 0; n < a.data_size; ++n)
    a.data[n] = static_cast<unsigned char>(n * 5);
  Volume b;
  b = a;
  EXPECT_EQ(b.name, a.name);
  EXPECT_EQ(b.type, 0);
  EXPECT_EQ(b.res_x, 9);
  ASSERT_EQ(b.data_size, a.data_size);
  EXPECT_NE(b.data, a.data);
  EXPECT_EQ(std::memcmp(a.data, b.data, a.data_size), 0);

  b = b;  // self-assignment keeps everything
  EXPECT_EQ(std::memcmp(a.data, b.data, a.data_size), 0);

  // From a one-byte volume: copies what it holds, clears the rest, reads
  // nothing past its buffer (the sanitizer build checks the last part).
  Volume one;
  fill_pattern(one, 3, 2, 2);
  Volume c;
  c = one;
  ASSERT_EQ(c.data_size, 48u);
  EXPECT_EQ(std::memcmp(c.data, one.data, 12), 0);
  for(std::size_t n = 12; n < 48; ++n)
    EXPECT_EQ(c.data[n], 0) << n;
}

// ---- progress ----------------------------------------------------------------

TEST(Progress, PrintsWholeStepsOnly)
{
  struct Case { float i, n; const char *out; };
  const Case cases[] = {
    {0, 4, "\r\r 25.0%"}, {1, 4, "\r\r 50.0%"}, {2, 4, "\r\r 75.0%"}, {3, 4, "\r\r 100.0%"},
    {0, 3, "\r\r 33.0%"}, {1, 3, "\r\r 67.0%"},
    {0.5f, 4, ""},          // not a whole step
    {2.5f, 3.5f, "\n"},     // not whole, but the last one: a line end
    {0, 0, ""},             // no total
    {3e9f, 4, ""},          // a step too large to scale: no whole step, not the last
  };
  for(const Case &c : cases)
    EXPECT_EQ(captured([&] { progress(c.i, c.n); }), c.out) << c.i << " of " << c.n;

  struct ICase { int i, n; const char *out; };
  const ICase icases[] = {
    {0, 4, "\r\r 25.0%"}, {3, 4, "\r\r 100.0%"}, {1, 3, "\r\r 67.0%"}, {0, 0, ""},
    {99, 200, "\r\r 50.0%"},
  };
  for(const ICase &c : icases)
    EXPECT_EQ(captured([&] { progress(c.i, c.n); }), c.out) << c.i << " of " << c.n;
}

TEST(Progress, FlushesOnlyWhenTheTextShownChanges)
{
  // 100000 steps show 100 different texts; every step still prints.
  for(int variant = 0; variant < 2; ++variant)
  {
    SCOPED_TRACE(variant == 0 ? "float" : "int");
    std::string want;
    char buf[32];
    int last = -1;
    for(int i = 0; i < 100000; ++i)
    {
      const int shown = static_cast<int>((static_cast<float>(i + 1) / 100000.0f) * 100.0f + 0.5f);
      std::snprintf(buf, sizeof buf, "\r\r %d.0%%", shown);
      want += buf;
      last = shown;
    }
    ASSERT_EQ(last, 100);
    int flushes = 0;
    const std::string got = captured_flushes(
        [&] {
          for(int i = 0; i < 100000; ++i)
          {
            if(variant == 0)
              progress(static_cast<float>(i), 100000.0f);
            else
              progress(i, 100000);
          }
        },
        flushes);
    EXPECT_EQ(got, want);
    EXPECT_GE(flushes, 100);
    EXPECT_LE(flushes, 102);  // each text once, and the first and last step
  }
}

// ---- memory_size, floor_pow2, save_OBJ -----------------------------------

TEST(VolumeIO, MemorySize)
{
  VolumeIO io;
  struct Case { float count; const char *type, *unit; float want; const char *out; };
  const Case cases[] = {
    {1e6f, "unsigned char", "MB", 0.95367432f, ""},
    {10, "double", "bits", 640, ""},
    {10, "long double", "bytes", 80, ""},
    {2048, "short", "Kb", 4, ""},
    {1073741824.0f, "int", "GB", 4, ""},
    {1099511627776.0f, "float", "TB", 4, ""},
    {10, "double", "kb", -1, "ERROR: no correct units supplied... [memory_size()]\n"},
    {10, "byte", "MB", -1, "ERROR: no correct type supplied... [memory_size()]\n"},
    {10, "Int", "nonsense", -1, "ERROR: no correct type supplied... [memory_size()]\n"},
  };
  for(const Case &c : cases)
  {
    float got = 0;
    EXPECT_EQ(captured([&] { got = io.memory_size(c.count, c.type, c.unit); }), c.out) << c.type;
    EXPECT_FLOAT_EQ(got, c.want) << c.type << " " << c.unit;
  }
}

TEST(VolumeIO, FloorPow2)
{
  VolumeIO io;
  const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 64}, {512, 512},
                          {1023, 512}, {1024, 1024}, {0x7fffffff, 0x40000000}};
  for(const auto &c : cases)
    EXPECT_EQ(io.floor_pow2(c[0]), c[1]) << c[0];
}

TEST(VolumeIO, SaveObjPrintsAndWritesNothing)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  VolumeIO io;
  for(const char *name : {"mesh", "mesh.obj", "m"})
    EXPECT_EQ(captured([&] { io.save_OBJ(name); }), "Saving OBJ surface... \n\n");
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  QDir::setCurrent(old);
}

// ---- fit_texture_size --------------------------------------------------------

TEST(VolumeIO, FitTextureSizeAgainstLimits)
{
  struct Case { int limit; int in[3]; int out[3]; };
  const Case cases[] = {
    {2048, {1, 33, 600}, {32, 64, 600}},
    {512, {1, 33, 600}, {32, 64, 512}},
    {0, {1, 33, 600}, {32, 64, 600}},      // no context: large sizes stay
    {2048, {0, -5, 4000}, {32, 32, 2048}},
    {2048, {64, 65, 257}, {64, 128, 512}},
  };
  for(const Case &c : cases)
  {
    Volume v;
    v.x = c.in[0]; v.y = c.in[1]; v.z = c.in[2];
    v.res_x = 7;
    VolumeIO io;
    io.vol = &v;
    io.fit_texture_size(c.limit);
    EXPECT_EQ(v.x, c.out[0]);
    EXPECT_EQ(v.y, c.out[1]);
    EXPECT_EQ(v.z, c.out[2]) << "limit " << c.limit;
    EXPECT_EQ(v.res_x, 7);
  }
}

TEST(VolumeIO, FitTextureSizeAsksTheCurrentContext)
{
  // No context yet: the query answers nothing and sizes above 512 stay.
  EXPECT_EQ(VolumeIO::max_texture_size(), 0);
  {
    Volume v;
    v.x = 600; v.y = 3; v.z = 100000;
    VolumeIO io;
    io.vol = &v;
    io.fit_texture_size();
    EXPECT_EQ(v.x, 600);
    EXPECT_EQ(v.z, 100000);
  }
  EglContext gl(4, 4);
  ASSERT_TRUE(gl.ok()) << gl.error();
  const int limit = VolumeIO::max_texture_size();
  EXPECT_GE(limit, 256);  // the least any OpenGL 1.2+ implementation reports
  Volume v;
  v.x = 600; v.y = 3; v.z = 100000;
  VolumeIO io;
  io.vol = &v;
  io.fit_texture_size();
  EXPECT_EQ(v.x, limit >= 600 ? 600 : limit);
  EXPECT_EQ(v.y, 32);
  EXPECT_EQ(v.z, limit);
}

// ---- PNG slice stacks --------------------------------------------------------

class PngStack : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
  QString path(const QString &rel) const { return tmp.path() + "/" + rel; }
  QTemporaryDir tmp;
};

TEST_F(PngStack, WritesLastPlaneFirstAsOpaqueGrey)
{
  Volume v;
  fill_pattern(v, 4, 3, 2);
  VolumeIO io;
  io.vol = &v;
  const std::string out = captured([&] { io.save_PNGstack(tmp.path()); });
  EXPECT_EQ(out, "\r\r\n   Saving PNG stack:\n   Saving PNG stack:"
                 "\r\r      Progress = 50.00%\r\r      Progress = 100.00%\n");
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files, QDir::Name),
            QStringList({"Slice000.png", "Slice001.png"}));
  for(int file = 0; file < 2; ++file)
  {
    QImage img(path(QString("Slice00%1.png").arg(file)));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 4);
    EXPECT_EQ(img.height(), 3);
    EXPECT_FALSE(img.hasAlphaChannel());
    const int plane = 1 - file;
    for(int j = 0; j < 3; ++j)
      for(int i = 0; i < 4; ++i)
      {
        const int g = v.data[v.index(i, j, plane)];
        EXPECT_EQ(img.pixel(i, j), qRgb(g, g, g)) << file << " " << i << "," << j;
      }
  }
}

TEST_F(PngStack, OnePlaneIsOneSliceAndNoBufferWritesNothing)
{
  Volume v;
  fill_pattern(v, 10, 10, 1);
  VolumeIO io;
  io.vol = &v;
  EXPECT_EQ(captured([&] { io.save_PNGstack(tmp.path()); }),
            "\r\r\n   Saving PNG stack:\n   Saving PNG stack:\r\r      Progress = 100.00%\n");
  QImage img(path("Slice000.png"));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.pixel(9, 2), qRgb(v.data[v.index(9, 2, 0)], v.data[v.index(9, 2, 0)], v.data[v.index(9, 2, 0)]));

  Volume empty;
  empty.z = 3;
  io.vol = &empty;
  QDir(tmp.path()).mkdir("none");
  EXPECT_EQ(captured([&] { io.save_PNGstack(path("none")); }),
            "\r\r\n   Saving PNG stack:\n   Saving PNG stack:");
  EXPECT_TRUE(QDir(path("none")).entryList(QDir::Files).isEmpty());
}

TEST_F(PngStack, NumbersBeyond999AreNotPaddedAndComeBackInOrder)
{
  Volume v;
  fill_pattern(v, 1, 2, 1001);
  VolumeIO io;
  io.vol = &v;
  captured([&] { io.save_PNGstack(tmp.path()); });
  const QStringList names = QDir(tmp.path()).entryList(QDir::Files);
  EXPECT_EQ(names.size(), 1001);
  for(const char *n : {"Slice000.png", "Slice007.png", "Slice042.png", "Slice123.png", "Slice999.png",
                       "Slice1000.png"})
    EXPECT_TRUE(names.contains(n)) << n;
  // File k holds plane z - 1 - k.
  QImage last(path("Slice1000.png"));
  EXPECT_EQ(qRed(last.pixel(0, 1)), v.data[v.index(0, 1, 0)]);
  QImage seventh(path("Slice007.png"));
  EXPECT_EQ(qRed(seventh.pixel(0, 1)), v.data[v.index(0, 1, 1000 - 7)]);

  // And the stack comes back in plane order: Slice1000 is the first plane,
  // not one sorted between Slice100 and Slice101.
  Volume back;
  io.vol = &back;
  captured([&] { io.load_PNG(tmp.path() + "/", 4); });
  ASSERT_EQ(back.res_z, 1001);
  ASSERT_GE(back.z, 1001);
  int wrong = 0;
  for(int k = 0; k < 1001; ++k)
    for(int j = 0; j < 2; ++j)
      wrong += back.data[4 * static_cast<std::size_t>(back.index(0, j, k)) + 3] != v.data[v.index(0, j, k)];
  EXPECT_EQ(wrong, 0);
}

TEST_F(PngStack, ParallelOutputIsByteIdenticalToSequential)
{
  Volume v;
  fill_pattern(v, 37, 23, 41);
  for(std::size_t n = 0; n < v.data_size; n += 5)
    v.data[n] = static_cast<unsigned char>((n * 2654435761u) >> 13);
  ASSERT_TRUE(QDir(tmp.path()).mkdir("one"));
  ASSERT_TRUE(QDir(tmp.path()).mkdir("many"));
  VolumeIO io;
  io.vol = &v;
  io.workers = 1;
  const std::string seq = captured([&] { io.save_PNGstack(path("one")); });
  io.workers = 8;
  const std::string par = captured([&] { io.save_PNGstack(path("many")); });
  EXPECT_EQ(seq, par);
  const QStringList names = QDir(path("one")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(names.size(), 41);
  EXPECT_EQ(QDir(path("many")).entryList(QDir::Files, QDir::Name), names);
  for(const QString &n : names)
    EXPECT_EQ(file_bytes(path("one/" + n)), file_bytes(path("many/" + n))) << n.toStdString();
}

// A slice that cannot be written names the slice, whether its folder is
// missing or its plane is wider than the image writer takes: neither is a
// lack of memory.
TEST_F(PngStack, UnwritableSliceIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct
  {
    const char *what;
    int x, y, z;
    const char *folder;
    const char *progress;
  } cases[] = {
      {"missing folder", 3, 3, 4, "no/such/folder", "25.00"},
      {"plane beyond the writer's width", VolumeIO::max_slice_side + 1, 1, 1, "wide", "100.00"},
  };
  ASSERT_TRUE(QDir(tmp.path()).mkdir("wide"));
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    Volume v;
    fill_pattern(v, c.x, c.y, c.z);
    VolumeIO io;
    io.vol = &v;
    io.workers = 3;
    const QString folder = path(c.folder);
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the message goes to standard output; let the matcher see it
          io.save_PNGstack(folder);
        },
        testing::ExitedWithCode(1),
        std::string("Progress = ") + c.progress + "%\nERROR: Writing PNG slice .*" + c.folder +
            "/Slice000.png...  \\[VOLIOsave_PNGstack\\(\\)\\]\nPress any key to continue . . . \n$");
  }
}

TEST_F(PngStack, LoadReadsTheStackBackInPlaneOrder)
{
  Volume v;
  fill_pattern(v, 5, 3, 4);
  VolumeIO io;
  io.vol = &v;
  captured([&] { io.save_PNGstack(tmp.path()); });

  Volume back;
  io.vol = &back;
  const std::string out = captured([&] { io.load_PNG(tmp.path() + "/", 4); });
  EXPECT_EQ(out, "Loading PNG volume... \n\r\r Progress = 25.00\r\r Progress = 50.00"
                 "\r\r Progress = 75.00\r\r Progress = 100.00\n");
  EXPECT_EQ(back.name, tmp.path() + "/");
  EXPECT_EQ(back.res_x, 5);
  EXPECT_EQ(back.res_y, 3);
  EXPECT_EQ(back.res_z, 4);
  EXPECT_EQ(back.x, 32);  // enlarged to a texture size
  EXPECT_EQ(back.y, 32);
  EXPECT_EQ(back.z, 32);
  ASSERT_GE(back.data_size, std::size_t(32 * 32 * 32 * 4));
  for(int k = 0; k < 4; ++k)
    for(int j = 0; j < 3; ++j)
      for(int i = 0; i < 5; ++i)
      {
        const unsigned char g = v.data[v.index(i, j, k)];
        const unsigned char *p = back.data + 4 * back.index(i, j, k);
        EXPECT_EQ(p[0], g);
        EXPECT_EQ(p[1], g);
        EXPECT_EQ(p[2], g);
        EXPECT_EQ(p[3], g) << i << "," << j << "," << k;
      }
  // Outside the images: the image class's answer for a position outside, 0.
  EXPECT_EQ(back.data[4 * back.index(5, 0, 0) + 3], 0);
  EXPECT_EQ(back.data[4 * back.index(0, 3, 1) + 3], 0);

  // A folder named without the final "/" gives the same volume.
  Volume bare;
  io.vol = &bare;
  captured([&] { io.load_PNG(tmp.path(), 4); });
  EXPECT_EQ(bare.name, tmp.path());
  ASSERT_EQ(bare.data_size, back.data_size);
  EXPECT_EQ(std::memcmp(bare.data, back.data, back.data_size), 0);
}

TEST_F(PngStack, ChannelModes)
{
  // One image of three pure colours and a grey: greys 87, 127, 39 and 200.
  QImage img(4, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 255, 0));
  img.setPixel(2, 0, qRgb(0, 0, 255));
  img.setPixel(3, 0, qRgb(200, 200, 200));
  ASSERT_TRUE(img.save(path("a.png"), "PNG"));
  const int grey[4] = {87, 127, 39, 200};
  const QRgb px[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(200, 200, 200)};

  struct Case { int mode; int seed; };  // seed: the byte every voxel holds before a merge
  for(const Case c : {Case{1, -1}, Case{2, 100}, Case{3, 100}, Case{4, -1}, Case{5, 100}, Case{9, 100}})
  {
    Volume v;
    VolumeIO io;
    io.vol = &v;
    if(c.seed >= 0)
    {
      v.x = v.y = v.z = 32;
      ASSERT_TRUE(v.allocate_bytes(32 * 32 * 32 * 4));
      std::memset(v.data, c.seed, v.data_size);
    }
    captured([&] { io.load_PNG(tmp.path() + "/", c.mode); });
    for(int i = 0; i < 4; ++i)
    {
      const unsigned char *b = v.data + 4 * v.index(i, 0, 0);
      const int g = grey[i], s = c.seed < 0 ? 0 : c.seed;
      int want[4];
      switch(c.mode)
      {
        case 1: want[0] = g; want[1] = s; want[2] = s; want[3] = g; break;
        case 2: want[0] = s; want[1] = g; want[2] = s; want[3] = std::max(s, g); break;
        case 3: want[0] = s; want[1] = s; want[2] = g; want[3] = std::max(s, g); break;
        case 4: want[0] = qRed(px[i]); want[1] = qGreen(px[i]); want[2] = qBlue(px[i]); want[3] = g; break;
        case 5: want[0] = want[1] = want[2] = want[3] = g; break;
        default: want[0] = want[1] = want[2] = want[3] = s; break;
      }
      for(int byte = 0; byte < 4; ++byte)
        EXPECT_EQ(b[byte], want[byte]) << "mode " << c.mode << " pixel " << i << " byte " << byte;
    }
  }
}

TEST_F(PngStack, FolderWithoutImagesAndImageThatCannotBeWrittenAreFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Volume v;
  fill_pattern(v, 3, 2, 1);
  VolumeIO io;
  io.vol = &v;
  struct Case { std::function<void()> call; std::string message; };
  const Case cases[] = {
    {[&] { io.load_PNG(tmp.path() + "/", 4); }, "\nERROR: Loading PNG volume...  \\[VOLIOload_PNG\\(\\)\\]\n"},
    {[&] { io.save_singlePNG(path("no/such/folder/one.png"), 0); },
     "Saving PNG Image\nERROR: Writing PNG image .*no/such/folder/one.png...  \\[VOLIOsave_singlePNG\\(\\)\\]\n"},
  };
  for(const Case &c : cases)
  {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          c.call();
        },
        testing::ExitedWithCode(1), c.message + "Press any key to continue . . . \n$");
  }
}

TEST_F(PngStack, ImagesAboveTheImageLibrarysDefaultReadLimitLoad)
{
  // A slice of 8193 x 8193 colour pixels, a little over the 256 MB that the
  // image library refuses to decode unless told otherwise.
  {
    QImage big(8193, 8193, QImage::Format_RGB32);
    ASSERT_FALSE(big.isNull());
    big.fill(qRgb(40, 40, 40));
    big.setPixel(8192, 8192, qRgb(0, 255, 0));
    ASSERT_TRUE(big.save(path("big.png"), "PNG"));
  }
  Volume v;
  VolumeIO io;
  io.vol = &v;
  captured([&] { io.load_singlePNG(path("big.png"), 0); });
  ASSERT_EQ(v.x, 8193);
  ASSERT_EQ(v.y, 8193);
  EXPECT_EQ(v.data[4 * static_cast<std::size_t>(v.index(0, 0, 0))], 40);
  EXPECT_EQ(v.data[4 * static_cast<std::size_t>(v.index(8192, 8192, 0))], 127);
}

TEST_F(PngStack, SingleImageRoundTrip)
{
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(0, 255, 0));
  img.setPixel(2, 1, qRgb(255, 0, 0));
  ASSERT_TRUE(img.save(path("in.png"), "PNG"));

  Volume v;
  v.name = "kept";
  VolumeIO io;
  io.vol = &v;
  EXPECT_EQ(captured([&] { io.load_singlePNG(path("in.png"), 0); }), "Loading PNG Image\n");
  EXPECT_EQ(v.name, "kept");
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(v.z, 1);
  ASSERT_EQ(v.data_size, 24u);
  for(int byte = 0; byte < 4; ++byte)
  {
    EXPECT_EQ(v.data[4 * v.index(0, 0, 0) + byte], 127);
    EXPECT_EQ(v.data[4 * v.index(2, 1, 0) + byte], 87);
  }

  v.data[4 * v.index(1, 0, 0)] = 10;  // byte 0 is what gets written
  EXPECT_EQ(captured([&] { io.save_singlePNG(path("out.png"), 0); }), "Saving PNG Image\n");
  QImage out(path("out.png"));
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out.size(), QSize(3, 2));
  EXPECT_EQ(out.pixel(1, 0), qRgba(10, 10, 10, 255));
  EXPECT_EQ(out.pixel(2, 1), qRgba(87, 87, 87, 255));
}

// A task that runs out of memory on a worker thread fails that task, as a
// false result would: reported in order, no later task started, and the
// pool's result false, where an exception leaving the thread would end the
// program.  In a child, so that such an end is a failure.
TEST(VolioPool, ATaskOutOfMemoryFailsThatTaskOnAnyThread)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for(int threads : {1, 4})
  {
    SCOPED_TRACE(threads);
    EXPECT_EXIT(
      {
        std::vector<int> reported;
        const bool all = volio_run_ordered(
          64, threads,
          [](int, int t) -> bool {
            if(t == 5)
              throw std::bad_alloc();
            return true;
          },
          [&](int t, bool ok) {
            reported.push_back(ok ? t : -t);
            return ok;
          });
        const bool ok = !all && reported.size() == 6 && reported.back() == -5;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  }
}

// A task that fails stops every task not yet started, whether or not done
// goes on: every task but task 1 is held until well after task 1 has
// failed, so each worker holds at most one task when it fails, and any
// task taken after the failure is one numbered `threads` or above.
TEST(VolioPool, AFailedTaskStopsEveryTaskNotYetStarted)
{
  for(int threads : {1, 2, 3, 4})
  {
    for(bool doneStops : {true, false})
    {
      SCOPED_TRACE("threads " + std::to_string(threads) + (doneStops ? ", done stops" : ", done goes on"));
      std::mutex m;
      std::condition_variable failedNow;
      bool failed = false;
      std::vector<int> started, reported;
      const bool all = volio_run_ordered(
        64, threads,
        [&](int, int t) -> bool {
          std::unique_lock<std::mutex> g(m);
          started.push_back(t);
          if(t == 1)
          {
            failed = true;
            failedNow.notify_all();
            return false;
          }
          if(threads > 1)
          {
            // Slow: still running well after task 1 has failed and its
            // worker has gone on.
            failedNow.wait(g, [&] { return failed; });
            g.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          return true;
        },
        [&](int t, bool ok) {
          reported.push_back(ok ? t : -t);
          return ok || !doneStops;
        });
      EXPECT_FALSE(all);
      std::sort(started.begin(), started.end());
      ASSERT_GE(started.size(), 2u);
      EXPECT_EQ(started[0], 0);
      EXPECT_EQ(started[1], 1);
      EXPECT_LT(started.back(), std::max(threads, 2));
      // done in order, for started tasks only, up to the failure or, when it
      // goes on, over the tasks already running.
      ASSERT_GE(reported.size(), 2u);
      EXPECT_EQ(reported[0], 0);
      EXPECT_EQ(reported[1], -1);
      if(doneStops)
      {
        EXPECT_EQ(reported.size(), 2u);
      }
      for(std::size_t i = 2; i < reported.size(); ++i)
      {
        EXPECT_EQ(reported[i], static_cast<int>(i));
        EXPECT_TRUE(std::binary_search(started.begin(), started.end(), reported[i]));
      }
    }
  }
}

// A task that never returns once another has failed (as one waiting for a
// lock that a failure inside the image library left held) does not keep the
// pool waiting: the failure is reported, out of turn where the stuck task
// comes first, and the process ends as on a fatal error, within seconds.
TEST(VolioPool, ATaskStuckAfterAFailureEndsTheProcessWithTheFailureReported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for(int stuck : {0, 2})
  {
    SCOPED_TRACE(stuck);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        std::atomic<bool> begun(false);
        volio_run_ordered(
          4, 4,
          [&](int, int t) -> bool {
            if(t == stuck)
            {
              begun = true;
              for(;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            // Fails only once the stuck task has begun, so that it runs.
            while(t == 1 && !begun)
              std::this_thread::yield();
            return t != 1;
          },
          [](int t, bool ok) {
            std::printf("task %d %s\n", t, ok ? "done" : "failed");
            return ok;
          });
        std::exit(0);
      },
      testing::ExitedWithCode(1), "task 1 failed\nPress any key");
  }
}

// Threads that the system refuses (a process or thread limit) leave the work
// to those that started, or to the calling thread when none did: every task
// runs once and is reported in order.
TEST(VolioPool, ThreadsTheSystemRefusesLeaveTheWorkToTheOthers)
{
  for(int allowed : {0, 1, 2, 3})
  {
    SCOPED_TRACE("threads started " + std::to_string(allowed));
    std::atomic<int> ran[16] = {};
    std::vector<int> reported;
    std::mutex seen;
    std::vector<std::thread::id> on;
    bool all = false;
    {
      RefusedThreads refuse(allowed);
      all = volio_run_ordered(
        16, 4,
        [&](int, int t) {
          ++ran[t];
          std::lock_guard<std::mutex> g(seen);
          if(std::find(on.begin(), on.end(), std::this_thread::get_id()) == on.end())
            on.push_back(std::this_thread::get_id());
          return true;
        },
        [&](int t, bool ok) {
          reported.push_back(t);
          return ok;
        });
    }
    EXPECT_TRUE(all);
    ASSERT_EQ(reported.size(), 16u);
    for(int t = 0; t < 16; ++t)
    {
      EXPECT_EQ(ran[t], 1) << t;
      EXPECT_EQ(reported[static_cast<std::size_t>(t)], t);
    }
    EXPECT_LE(on.size(), static_cast<std::size_t>(std::max(allowed, 1)));
    if(allowed == 0)
    {
      EXPECT_EQ(on, std::vector<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

// Under the converter's new-handler, which ends the run when new cannot
// have its memory, the allocations that have their own answer keep it: the
// volume's buffer is refused (its loader names the size and the file), and
// the pool goes on on the calling thread when its arrays cannot be had.
// Each allocation of the calling
// thread fails in turn, in a child that the handler would end.
TEST(OwnMemoryAnswer, TheConvertersNewHandlerLeavesTheVolumeAndThePoolTheirAnswer)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      std::set_new_handler(volio_no_memory);
      Volume v;
      v.x = v.y = v.z = 4;
      bool allocated = true;
      {
        failing_new::Guard g(1, failing_new::Threads::ThisOnly);
        allocated = v.allocate();
      }
      if(allocated || v.data != nullptr)
        std::exit(2);
      long n = 1;
      for(;; ++n)
      {
        std::atomic<int> ran[16] = {};
        std::vector<int> reported;
        reported.reserve(16);  // so that only the pool allocates below
        bool all = false;
        long made = 0;
        {
          failing_new::Guard g(n, failing_new::Threads::ThisOnly);
          all = volio_run_ordered(
            16, 4,
            [&](int, int t) {
              ++ran[t];
              return true;
            },
            [&](int t, bool ok) {
              reported.push_back(t);
              return ok;
            });
          made = g.count();
        }
        for(int t = 0; t < 16; ++t)
          if(ran[t] != 1 || reported[static_cast<std::size_t>(t)] != t)
            std::exit(3);
        if(!all || reported.size() != 16)
          std::exit(3);
        if(made < n)
          break;
      }
      // The pool's two arrays, at least (a thread's start takes nothing
      // from new: its stack is mapped for it).
      std::exit(n > 2 ? 0 : 4);
    },
    testing::ExitedWithCode(0), "");
}

// Each allocation of the calling thread failing in turn, on 1, 2, 3 and one
// worker per core: the stack is written whole or the run ends with status 1
// and a message, and every slice holds either its old file or its new one,
// none written after the first slice reported lost.  Each run is a child,
// so that a crash is a failure here and the fatal end is seen.
TEST_F(PngStack, EveryFailedAllocationOfTheCallingThreadEndsTheStackCleanly)
{
  Volume v, old;
  fill_pattern(v, 4, 3, 3);
  fill_pattern(old, 4, 3, 3);
  for(std::size_t i = 0; i < old.data_size; ++i)
    old.data[i] = static_cast<unsigned char>(255 - old.data[i]);
  VolumeIO io;
  io.vol = &v;
  ASSERT_TRUE(QDir().mkpath(path("new")) && QDir().mkpath(path("old")));
  captured([&] { io.save_PNGstack(path("new")); });
  const QStringList names = QDir(path("new")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(names.size(), 3);
  io.vol = &old;
  captured([&] { io.save_PNGstack(path("old")); });
  std::vector<QByteArray> before, after;
  for(const QString &n : names)
  {
    before.push_back(file_bytes(path("old/" + n)));
    after.push_back(file_bytes(path("new/" + n)));
    ASSERT_NE(before.back(), after.back());
  }
  io.vol = &v;
  const QString stack = path("stack");
  for(int workers : {1, 2, 3, 0})
  {
    SCOPED_TRACE("workers " + std::to_string(workers));
    io.workers = workers;
    long n = 1;
    for(; n < 100000; ++n)
    {
      SCOPED_TRACE("allocation " + std::to_string(n));
      QDir(stack).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(stack));
      for(const QString &name : names)
        ASSERT_TRUE(QFile::copy(path("old/" + name), stack + "/" + name));
      int out[2];
      ASSERT_EQ(pipe(out), 0);
      std::fflush(nullptr);
      const pid_t pid = fork();
      if(pid == 0)
      {
        dup2(out[1], 1);
        close(out[0]);
        long made = 0;
        try
        {
          failing_new::Guard g(n, failing_new::Threads::ThisOnly);
          io.save_PNGstack(stack);
          made = g.count();
        }
        catch(...)
        {
          std::printf("\nthrew\n");
          std::fflush(stdout);
          _exit(3);
        }
        std::printf("\nmade %ld\n", made);
        std::fflush(stdout);
        _exit(0);
      }
      close(out[1]);
      std::string text;
      char buf[4096];
      ssize_t got;
      while((got = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(got));
      close(out[0]);
      int st = 0;
      ASSERT_EQ(waitpid(pid, &st, 0), pid);
      ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0) << "\n" << text;
      const int status = WEXITSTATUS(st);
      ASSERT_TRUE(status == 0 || status == 1) << status << "\n" << text;
      const std::size_t lost = text.find("ERROR: Writing PNG slice ");
      int firstLost = static_cast<int>(names.size());
      for(int k = 0; lost != std::string::npos && k < names.size(); ++k)
        if(text.compare(lost + 25 + stack.size() + 1, 12, names[k].toStdString()) == 0)
          firstLost = k;
      EXPECT_EQ(status == 1, text.find("ERROR: ") != std::string::npos) << text;
      EXPECT_EQ(QDir(stack).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
      for(int k = 0; k < names.size(); ++k)
      {
        const QByteArray now = file_bytes(stack + "/" + names[k]);
        if(status == 0)
          EXPECT_EQ(now, after[k]) << k;
        else if(k >= firstLost)
          EXPECT_EQ(now, before[k]) << k;
        else
          EXPECT_TRUE(now == before[k] || now == after[k]) << k;
      }
      long made = -1;
      const std::size_t at = text.rfind("\nmade ");
      if(status == 0 && at != std::string::npos)
        made = std::stol(text.substr(at + 6));
      if(status == 0 && made < n)
        break;
    }
    EXPECT_LT(n, 100000);
    EXPECT_GT(n, 3);
  }
}
