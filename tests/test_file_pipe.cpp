// Objects read from a real pipe, whose length the reader cannot know: a few
// bytes that declare a huge count fail as they do from a file, without the
// memory the count asks for, and valid objects read back as from a file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "WlzFileTestUtil.h"
#include "Sanitized.h"

using wlzt::B;
using wlzt::Bytes;

namespace {

// The pipe read with the signature the file and memory reads share.
wlzt::Obj ReadFromPipe(const Bytes &b, WlzErrorNum *err)
{
  return wlzt::ReadFromPipe(b, err);
}

wlzt::Obj ReadFromFile(const Bytes &b, WlzErrorNum *err)
{
  FILE *fp = tmpfile();
  if(!b.empty()) fwrite(b.data(), 1, b.size(), fp);
  rewind(fp);
  wlzt::Obj obj(WlzReadObj(fp, err));
  fclose(fp);
  return obj;
}

// What a read in a child process gave, and how far its peak resident size
// rose during the read.
struct ChildRead
{
  bool finished = false;
  WlzErrorNum err = WLZ_ERR_NONE;
  bool gotObject = false;
  long peakRiseKb = 0;
};

long PeakKb()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

#ifndef WLZ_TEST_ASAN
// Bytes of address space the process has mapped.
long MappedBytes()
{
  long pages = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if(f)
  {
    if(fscanf(f, "%ld", &pages) != 1) pages = 0;
    fclose(f);
  }
  return pages * sysconf(_SC_PAGESIZE);
}
#endif

// Reads b from a pipe in a child process, so that what the read costs in
// memory can be measured and bounded without touching this process: its
// peak resident size shows storage that the read filled.  Where no
// sanitizer reserves address space of its own, the child's address space is
// also held to headroomMb above what it has, so that storage made but never
// touched shows too, as a failed allocation.
ChildRead ReadInChild(const Bytes &b, long headroomMb = 256)
{
  ChildRead res;
  int data[2], report[2];
  if(pipe(data) != 0) return res;
  if(pipe(report) != 0)
  {
    close(data[0]);
    close(data[1]);
    return res;
  }
  fflush(nullptr);
  pid_t pid = fork();
  if(pid == 0)
  {
    close(data[1]);
    close(report[0]);
    alarm(60); // a hang ends the child, and the test fails
#ifdef WLZ_TEST_ASAN
    (void)headroomMb;
#else
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(MappedBytes()) + (headroomMb << 20);
    setrlimit(RLIMIT_AS, &lim);
#endif
    FILE *fp = fdopen(data[0], "rb");
    long before = PeakKb();
    WlzErrorNum err = WLZ_ERR_NONE;
    WlzObject *obj = WlzReadObj(fp, &err);
    long rise = PeakKb() - before;
    long out[3] = {static_cast<long>(err), obj != nullptr, rise};
    if(write(report[1], out, sizeof out) != static_cast<ssize_t>(sizeof out)) _exit(2);
    _exit(0);
  }
  close(data[0]);
  close(report[1]);
  if(pid < 0)
  {
    close(data[1]);
    close(report[0]);
    return res;
  }
  // The files are far below a pipe's capacity.
  signal(SIGPIPE, SIG_IGN);
  (void)!write(data[1], b.data(), b.size());
  close(data[1]);
  long in[3];
  bool got = read(report[0], in, sizeof in) == static_cast<ssize_t>(sizeof in);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if(got && WIFEXITED(status) && WEXITSTATUS(status) == 0)
  {
    res.finished = true;
    res.err = static_cast<WlzErrorNum>(in[0]);
    res.gotObject = in[1] != 0;
    res.peakRiseKb = in[2];
  }
  return res;
}

Bytes Filler(size_t n)
{
  Bytes b(n);
  for(size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 37 + 1);
  return b;
}

struct Hostile
{
  const char *name;
  Bytes bytes;
};

// A few bytes each, whose counts ask for gigabytes.
std::vector<Hostile> HostileFiles()
{
  return {
      // 22 bytes: a polygon of 2^28 - 1 integer vertices.
      {"polygon", B().u8(WLZ_2D_POLYGON).u8(WLZ_POLYGON_INT).i32((1 << 28) - 1).raw(Filler(16)).b},
      // 54 bytes: a histogram of 2^29 - 1 double bins.
      {"histogram",
       B().u8(WLZ_HISTOGRAM).u8(WLZ_HISTOGRAMDOMAIN_FLOAT).i32((1 << 29) - 1).f64(0).f64(1)
           .raw(Filler(32)).b},
      // 42 bytes: a warp of 2^27 - 1 nodes.
      {"warp",
       B().u8(WLZ_WARP_TRANS).u8(WLZ_WARP_TRANS).i32(1).i32((1 << 27) - 1).f32v(0).f32v(0)
           .raw(Filler(24)).b},
      // 44 bytes: a contour whose model has 2^27 - 1 vertices.
      {"contour",
       B().u8(WLZ_CONTOUR).u8(WLZ_CONTOUR).u8(WLZ_GMMOD_2D).u8(0).i32((1 << 27) - 1).i32(1)
           .raw(Filler(32)).b},
      {"match points", B().u8(WLZ_FMATCHOBJ).i32(1 << 25).raw(Filler(40)).b},
      {"mesh", B().u8(WLZ_MESH_TRANS).i32(1 << 26).i32(1 << 26).raw(Filler(40)).b},
      // The values of a 30000 x 30000 rectangle.
      {"value table",
       B().u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_RECT).i32(0).i32(29999).i32(0).i32(29999)
           .u8(WLZ_GREY_UBYTE).u8(3).i32(0).raw(Filler(40)).b},
      // The line records of 2^30 lines.
      {"interval lines",
       B().u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_INTVL).i32(0).i32((1 << 30) - 1).i32(0).i32(9)
           .raw(Filler(40)).b},
      // The plane arrays of 2^28 planes.
      {"plane arrays",
       B().u8(WLZ_3D_DOMAINOBJ).u8(WLZ_PLANEDOMAIN_DOMAIN).i32(0).i32((1 << 28) - 1).i32(0).i32(9)
           .i32(0).i32(9).raw(Filler(40)).b},
      {"compound slots", B().u8(WLZ_COMPOUND_ARR_2).u8(0).i32(INT_MAX).u8(0).u8(0).u8(0).b},
      // A simple property of 2^31 - 5 bytes.
      {"property", B().u8(WLZ_PROPERTY_OBJ).u8(1).i32(INT_MAX).raw(Filler(40)).b},
      // A string of 2^31 - 1 bytes, the name of a property.
      {"string",
       B().u8(WLZ_PROPERTY_OBJ).u8(2).i32(1).u8(WLZ_PROPERTY_NAME).i32(INT_MAX).raw(Filler(40)).b},
  };
}

TEST(FilePipe, HugeCountsCostOnlyTheBytesThatCame)
{
  for(const Hostile &h : HostileFiles())
  {
    SCOPED_TRACE(h.name);
    WlzErrorNum fileErr;
    wlzt::Obj fromFile = ReadFromFile(h.bytes, &fileErr);
    ChildRead r = ReadInChild(h.bytes);
    ASSERT_TRUE(r.finished);
    // The same answer as the file gives, which refuses the count at once.
    EXPECT_EQ(r.err, fileErr);
    EXPECT_EQ(r.gotObject, fromFile != nullptr);
    EXPECT_LT(r.peakRiseKb, 64L * 1024) << "peak resident size rose by " << r.peakRiseKb << " KB";
    if(r.err == fileErr && r.peakRiseKb < 64L * 1024)
    {
      // Once more in this process, where the sanitizers see what a failed
      // read leaves behind.
      WlzErrorNum pipeErr;
      wlzt::Obj fromPipe = ReadFromPipe(h.bytes, &pipeErr);
      EXPECT_EQ(pipeErr, fileErr);
    }
  }
}

// Valid objects of every kind, and large ones whose records take many blocks
// of the pipe, read back from a pipe as they do from a file.
TEST(FilePipe, ObjectsReadAsFromAFile)
{
  auto seeds = wlzt::SeedObjects();
  seeds.emplace_back("large rectangle",
                     wlzt::Obj(wlzt::MakeRect2D(WLZ_GREY_SHORT, 0, 1023, 0, 700)));
  std::vector<wlzt::Intervals> lines(900, wlzt::Intervals{{0, 100}, {150, 999}});
  seeds.emplace_back("large ragged table",
                     wlzt::Obj(wlzt::MakeIntvl2D(WLZ_GREY_UBYTE, 0, 0, 999, lines)));
  std::vector<std::pair<double, double>> yx;
  for(int i = 0; i < 70000; ++i) yx.emplace_back(i * 0.5, -i * 0.25);
  WlzDomain pd;
  pd.poly = wlzt::Polygon(WLZ_POLYGON_DOUBLE, yx);
  seeds.emplace_back("large polygon", wlzt::Obj(wlzt::DomainObj(WLZ_2D_POLYGON, pd)));
  seeds.emplace_back("large warp", wlzt::Obj(reinterpret_cast<WlzObject *>(wlzt::Warp(40000, 30000))));
  // More members than a compound array of unknown length is first made
  // with, so that its slots grow.
  std::vector<WlzObject *> members(10000, nullptr);
  for(int i : {0, 4095, 4096, 8191, 9999})
    members[i] = wlzt::MakeRect2D(WLZ_GREY_INT, 0, 2, 0, i % 7);
  seeds.emplace_back("large compound",
                     wlzt::Obj(wlzt::Compound(WLZ_COMPOUND_ARR_2, WLZ_2D_DOMAINOBJ, members)));
  for(auto &s : seeds)
  {
    SCOPED_TRACE(s.first);
    WlzErrorNum err;
    Bytes bytes = wlzt::WriteBytes(s.second.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    WlzErrorNum fileErr, pipeErr;
    wlzt::Obj fromFile = ReadFromFile(bytes, &fileErr);
    wlzt::Obj fromPipe = ReadFromPipe(bytes, &pipeErr);
    EXPECT_EQ(pipeErr, fileErr);
    ASSERT_EQ(fromPipe != nullptr, fromFile != nullptr);
    if(fromFile)
    {
      EXPECT_EQ(wlzt::DiffObj(fromFile.get(), fromPipe.get()), "");
    }
  }
}

wlzt::Obj ReadFromMemory(const Bytes &b, WlzErrorNum *err)
{
  return wlzt::ReadOwned(b, err);
}

// One line of a FLOAT object, and 300 lines of a UBYTE one, each line two
// one-column intervals far apart: a file of a few bytes that asks for
// hundreds of megabytes of fill.
wlzt::Obj WideFloatLine()
{
  return wlzt::Obj(wlzt::MakeIntvlValues2D(WLZ_GREY_FLOAT, 0, 0, 70000000,
                                           {{{0, 0}, {70000000, 70000000}}}));
}

wlzt::Obj WideByteLines()
{
  const int apart = 1 << 20;
  std::vector<wlzt::Intervals> lines(300, wlzt::Intervals{{0, 0}, {apart, apart}});
  return wlzt::Obj(wlzt::MakeIntvlValues2D(WLZ_GREY_UBYTE, 0, 0, apart, lines,
                                           [](int l, int k) { return (l + (k != 0)) % 250 + 1.0; }));
}

// The 47 bytes of a UBYTE object whose one line has 2^28 + 1 columns of
// fill between its two pixels.
Bytes GapOf2To28Plus1()
{
  const int last = (1 << 28) + 2;
  return B().u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_INTVL).i32(0).i32(0).i32(0).i32(last)
      .i32(2).i32(0).i32(0).i32(last).i32(last)
      .u8(WLZ_GREY_UBYTE).u8(3).i32(0).u8(5).u8(6).u8(0).b;
}

// Wide gaps are saved and read back whole from every kind of stream; with
// a fill byte of 0 they cost address space, not memory.
TEST(FilePipe, WideGapsReadBackFromEveryStream)
{
  struct Case
  {
    const char *name;
    wlzt::Obj obj;
    size_t fileBytes;
  } cases[] = {{"float line", WideFloatLine(), 53}, {"byte lines", WideByteLines(), 6625}};
  for(Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzErrorNum err;
    Bytes bytes = wlzt::WriteBytes(c.obj.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(bytes.size(), c.fileBytes);
    for(auto read : {ReadFromFile, ReadFromMemory, ReadFromPipe})
    {
      wlzt::Obj back = read(bytes, &err);
      EXPECT_EQ(err, WLZ_ERR_NONE);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(wlzt::DiffObj(c.obj.get(), back.get()), "");
      WlzIntervalDomain *idom = back->domain.i;
      const WlzValueLine &last = back->values.v->valueLines[idom->lastLine - idom->firstLine];
      const int width = last.lastCol - last.firstCol + 1;
      if(back->values.v->type == WlzGreyTableTypeMake(WLZ_GREY_TAB_RAGR, WLZ_GREY_UBYTE, nullptr))
      {
        // The end of the table, where the bytes were first read, is fill.
        for(int k = width - 700; k < width - 1; ++k) ASSERT_EQ(last.values.ubp[k], 0) << k;
      }
    }
    ChildRead r = ReadInChild(bytes, 1024);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.err, WLZ_ERR_NONE);
    EXPECT_LT(r.peakRiseKb, 64L * 1024) << "peak resident size rose by " << r.peakRiseKb << " KB";
  }
}

// Fill is refused only past the limit, which is the same for a file, a
// memory stream and a pipe, and a refused object leaves nothing behind.
TEST(FilePipe, FillIsRefusedAlikeFromEveryStream)
{
  WlzErrorNum err;
  const Bytes wide = wlzt::WriteBytes(WideByteLines().get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  const int64_t wideFill = int64_t(300) * ((1 << 20) - 1);
  const Bytes small = GapOf2To28Plus1();
  ASSERT_EQ(small.size(), 47u);
  struct Case
  {
    const char *name;
    const Bytes &bytes;
    int64_t limit; // -1: the machine's
    WlzErrorNum err;
  } cases[] = {
      {"2^28 + 1 bytes", small, -1, WLZ_ERR_NONE},
      {"2^28 + 1 bytes, limit 2^28 + 1", small, (int64_t(1) << 28) + 1, WLZ_ERR_NONE},
      {"2^28 + 1 bytes, limit 2^28", small, int64_t(1) << 28, WLZ_ERR_MEM_ALLOC},
      {"300 lines, at the limit", wide, wideFill, WLZ_ERR_NONE},
      {"300 lines, a byte past it", wide, wideFill - 1, WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    wlzt::FillLimit limit(c.limit);
    for(auto read : {ReadFromFile, ReadFromMemory, ReadFromPipe})
    {
      wlzt::Obj back = read(c.bytes, &err);
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(back != nullptr, c.err == WLZ_ERR_NONE);
    }
  }
}

// By default fill is refused where this machine's memory could not hold it,
// before anything is made for it.
TEST(FilePipe, FillBeyondPhysicalMemoryIsRefused)
{
  const int64_t physical = WlzReadFillLimit();
  const int last = INT_MAX - 1;
  const int lines = static_cast<int>(physical / (int64_t(last) * 8)) + 2;
  B b;
  b.u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_INTVL).i32(0).i32(lines - 1).i32(0).i32(last);
  for(int l = 0; l < lines; ++l) b.i32(2);
  for(int l = 0; l < lines; ++l) b.i32(0).i32(0).i32(last).i32(last);
  b.u8(WLZ_GREY_DOUBLE).u8(5).f64(0);
  for(int l = 0; l < 2 * lines; ++l) b.f64(l);
  b.u8(0);
  for(auto read : {ReadFromFile, ReadFromMemory, ReadFromPipe})
  {
    WlzErrorNum err;
    wlzt::Obj back = read(b.b, &err);
    EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);
    EXPECT_EQ(back, nullptr);
  }
  ChildRead r = ReadInChild(b.b);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.err, WLZ_ERR_MEM_ALLOC);
  EXPECT_LT(r.peakRiseKb, 64L * 1024);
}

}  // namespace
