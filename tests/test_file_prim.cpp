// Primitive encodings and the affine-transform record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "WlzFilePrivate.h"
#include "WlzFileTestUtil.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

Bytes FloatBytes(float f)
{
  WriteStream w;
  // EXPECT_EQ is used here because gtest's ASSERT_* macros can only be used in functions that
  // return void, and this helper returns the bytes.
  EXPECT_EQ(WlzWriteFloat(f, w.fp), 4);
  return w.data;
}

// Each case is checked both ways: the written bytes must match the table, and reading the table
// must give the float back exactly.
TEST(FilePrim, VaxFloatLayout)
{
  // The expected four-byte encodings. Zero is not written as four zero bytes here.
  struct Case { float f; Bytes b; } cases[] = {
      {1.0f, {0x80, 0x40, 0x00, 0x00}},
      {-2.5f, {0x20, 0xC1, 0x00, 0x00}},
      {0.0f, {0x00, 0x01, 0x00, 0x00}},
      {100.0f, {0xC8, 0x43, 0x00, 0x00}},
  };
  for(const Case &c : cases)
  {
    EXPECT_EQ(FloatBytes(c.f), c.b) << c.f;
    ReadStream r(c.b);
    // Exact equality, not EXPECT_FLOAT_EQ: decoding the table must give the same float, not a near
    // one.
    EXPECT_EQ(WlzReadFloat(r.fp), c.f);
  }
  // Four zero bytes are not zero in this layout.
  ReadStream r(Bytes{0, 0, 0, 0});
  // EXPECT_FLOAT_EQ accepts values within four ULPs of the given decimal.
  EXPECT_FLOAT_EQ(WlzReadFloat(r.fp), -1.7014118e38f);
}

// Bit patterns are compared, not floats, so NaN payloads and the sign of zero must survive a write
// and read; == would miss both (NaN != NaN, -0 == 0).
TEST(FilePrim, VaxFloatRoundTripsEveryPattern)
{
  // Patterns where the exponent byte wraps (sign bit and top exponent bits
  // all set or all clear), infinities, NaNs and denormals among them.
  const uint32_t patterns[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                               0x7FC00001u, 0xFFFFFFFFu, 0x00000001u, 0x7F7FFFFFu,
                               0xFF7FFFFFu, 0x807FFFFFu, 0x3F800000u, 0xFEFFFFFFu};
  for(uint32_t u : patterns)
  {
    float f;
    // memcpy reinterprets the bits without the undefined behaviour of a pointer cast.
    std::memcpy(&f, &u, 4);
    ReadStream r(FloatBytes(f));
    float g = WlzReadFloat(r.fp);
    uint32_t v;
    std::memcpy(&v, &g, 4);
    EXPECT_EQ(v, u) << std::hex << u;
  }
}

// Ints and doubles are written low byte first. For example, -2 is FE FF FF FF, and 1.0 (IEEE 754
// bits 0x3FF0000000000000) ends in F0 3F, giving 12 bytes in all.
TEST(FilePrim, IntegerAndDoubleLayout)
{
  WriteStream w;
  EXPECT_EQ(WlzWriteInt(-2, w.fp), 4);
  EXPECT_EQ(WlzWriteDouble(1.0, w.fp), 8);
  EXPECT_EQ(w.data, (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  ReadStream r(w.data);
  EXPECT_EQ(WlzReadInt(r.fp), -2);
  EXPECT_EQ(WlzReadDouble(r.fp), 1.0);
}

TEST(FilePrim, ShortReadsAreZeroFilledAndWritesReportFailure)
{
  // Only two of the four bytes exist. 0x1234 shows they land in the low end and the rest read as
  // zero, and the stream is left at EOF.
  ReadStream r(Bytes{0x34, 0x12});
  EXPECT_EQ(WlzReadInt(r.fp), 0x1234);
  EXPECT_TRUE(feof(r.fp));
  // With a limit of 3 bytes, no 4- or 8-byte write fits, and each write reports 0 bytes written.
  WriteStream w(3);
  EXPECT_EQ(WlzWriteInt(7, w.fp), 0);
  EXPECT_EQ(WlzWriteDouble(7, w.fp), 0);
  EXPECT_EQ(WlzWriteFloat(7, w.fp), 0);
}

TEST(FilePrim, BytesLeftIsKnownForMemoryAndFileStreams)
{
  ReadStream r(Bytes(10, 1));
  WlzFileReadCtx mem;
  WlzFileReadCtxInit(&mem, r.fp);
  // Setting up the context must not move the stream. The first byte is still read here, so the
  // count of 9 is measured from the current position.
  EXPECT_EQ(fgetc(r.fp), 1) << "the position survives finding the end";
  EXPECT_EQ(WlzFileBytesLeft(&mem), 9);
  FILE *f = tmpfile();
  fwrite("abcdef", 1, 6, f);
  rewind(f);
  fgetc(f);
  WlzFileReadCtx file;
  WlzFileReadCtxInit(&file, f);
  EXPECT_EQ(WlzFileBytesLeft(&file), 5);
  // The results fit count times size against the 5 bytes left: 1×5 = 5 fits and 2×3 = 6 does not.
  // A negative count, and INT64_MAX×8, which overflows, are refused.
  EXPECT_EQ(WlzFileCheckCount(&file, 1, 5), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFileCheckCount(&file, 2, 3), WLZ_ERR_READ_INCOMPLETE);
  EXPECT_EQ(WlzFileCheckCount(&file, -1, 1), WLZ_ERR_READ_INCOMPLETE);
  EXPECT_EQ(WlzFileCheckCount(&file, INT64_MAX, 8), WLZ_ERR_READ_INCOMPLETE);
  // Bytes left follows the stream's position: one more read takes it from 5 to 4.
  fgetc(f);
  EXPECT_EQ(WlzFileBytesLeft(&file), 4);
  fclose(f);
  // A pipe's end is not known: sizes are then only checked for overflow.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE *in = fdopen(fds[0], "rb");
  WlzFileReadCtx piped;
  WlzFileReadCtxInit(&piped, in);
  // -1 marks an unknown end, so the 8000 bytes asked below are allowed.
  EXPECT_EQ(WlzFileBytesLeft(&piped), -1);
  EXPECT_EQ(WlzFileCheckCount(&piped, 1000, 8), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFileCheckCount(&piped, INT64_MAX, 8), WLZ_ERR_READ_INCOMPLETE);
  fclose(in);
  close(fds[1]);
}

// The fill limit is this machine's physical memory unless a caller lowers
// it; it cannot be raised past that.
TEST(FilePrim, TheFillLimitIsPhysicalMemoryOrLower)
{
  const int64_t physical = int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  ASSERT_GT(physical, 0);
  // Before any call to set the limit, the limit is the physical memory.
  EXPECT_EQ(WlzReadFillLimit(), physical);
  // Values from 0 to physical are kept as given. Larger values are clamped to physical. Any
  // negative value restores the default.
  struct Case { int64_t set, limit; } cases[] = {
      {1000, 1000}, {0, 0}, {physical - 1, physical - 1}, {physical + 1, physical},
      {INT64_MAX, physical}, {-1, physical}, {INT64_MIN, physical},
  };
  for(const Case &c : cases)
  {
    WlzReadSetFillLimit(c.set);
    EXPECT_EQ(WlzReadFillLimit(), c.limit) << c.set;
  }
  // Restores the default, as the table shows -1 does, so later tests are not affected by the last
  // case.
  WlzReadSetFillLimit(-1);
}

// All the tables of one read share the limit, and every kind of stream gets
// the same: its size does not add to it.
TEST(FilePrim, TheFillOfAReadIsSharedAndTheSameForEveryStream)
{
  wlzt::FillLimit limit(1000);
  ReadStream mem(Bytes(5000, 0));
  FILE *file = tmpfile();
  fwrite(Bytes(5000, 0).data(), 1, 5000, file);
  rewind(file);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE *piped = fdopen(fds[0], "rb");
  // A 5000-byte memory stream, a 5000-byte file and a pipe must all answer the same. The stream's
  // size never raises the 1000 allowed.
  for(FILE *fp : {mem.fp, file, piped})
  {
    // A fresh context per stream, so each starts with the full 1000.
    WlzFileReadCtx ctx;
    WlzFileReadCtxInit(&ctx, fp);
    // Refused requests take nothing: after 1001 and -1 fail, 600 + 400 still fit exactly. 0 then
    // passes at the limit, and 1 more does not.
    EXPECT_FALSE(WlzFileTakeGap(&ctx, 1001));
    EXPECT_FALSE(WlzFileTakeGap(&ctx, -1));
    EXPECT_TRUE(WlzFileTakeGap(&ctx, 600));
    EXPECT_TRUE(WlzFileTakeGap(&ctx, 400));
    EXPECT_TRUE(WlzFileTakeGap(&ctx, 0));
    EXPECT_FALSE(WlzFileTakeGap(&ctx, 1));
  }
  fclose(file);
  fclose(piped);
  close(fds[1]);
}

TEST(FileAffine, RecordLayoutAndRoundTrip)
{
  WlzAffineTransform *t = wlzt::MakeAffine(WLZ_TRANSFORM_2D_AFFINE, 0.25);
  WriteStream w;
  ASSERT_EQ(WlzFileWriteAffineTransform(w.fp, t), WLZ_ERR_NONE);
  // One leading byte, then sixteen little-endian doubles with entry i = 0.25 + i: 1 + 16×8 = 129
  // bytes.
  B expect;
  expect.u8(1);
  for(int i = 0; i < 16; ++i) expect.f64(0.25 + i);
  EXPECT_EQ(w.data, expect.b);

  ReadStream r(w.data);
  WlzErrorNum err;
  WlzAffineTransform *u = WlzReadAffineTransform(r.fp, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->type, WLZ_TRANSFORM_2D_AFFINE);
  // A freshly read transform has link count 0. Whoever keeps it must take its own link.
  EXPECT_EQ(u->linkcount, 0);
  for(int i = 0; i < 4; ++i)
    for(int j = 0; j < 4; ++j) EXPECT_EQ(u->mat[i][j], t->mat[i][j]);
  WlzAffineTransformFree(t);
  WlzAffineTransformFree(u);

  WriteStream n;
  // No transform is the single byte 0. Reading that byte gives WLZ_ERR_EOO and no transform (see
  // ReadErrors).
  EXPECT_EQ(WlzFileWriteAffineTransform(n.fp, nullptr), WLZ_ERR_NONE);
  EXPECT_EQ(n.data, Bytes{0});
}

TEST(FileAffine, ReadErrors)
{
  // A complete 129-byte record: leading byte 5 and sixteen zero doubles.
  Bytes full = B().u8(5).raw(Bytes(128, 0)).b;
  struct Case { Bytes b; WlzErrorNum err; } cases[] = {
      {{}, WLZ_ERR_READ_INCOMPLETE},
      {{0}, WLZ_ERR_EOO},
      {B().u8(9).raw(Bytes(128, 0)).b, WLZ_ERR_TRANSFORM_TYPE},
      {Bytes(full.begin(), full.end() - 1), WLZ_ERR_READ_INCOMPLETE},
      {full, WLZ_ERR_NONE},
  };
  for(const Case &c : cases)
  {
    ReadStream r(c.b);
    WlzErrorNum err;
    WlzAffineTransform *t = WlzReadAffineTransform(r.fp, &err);
    EXPECT_EQ(err, c.err) << c.b.size();
    // A transform comes back only when there is no error. Every failing case returns nullptr.
    EXPECT_EQ(t != nullptr, c.err == WLZ_ERR_NONE);
    WlzAffineTransformFree(t);
  }
}

TEST(FileAffine, WriteErrors)
{
  WlzAffineTransform *t = wlzt::MakeAffine(WLZ_TRANSFORM_3D_AFFINE, 1);
  {
    // No room at all: the first byte fails, reported as WLZ_ERR_WRITE_EOF, even for the one-byte
    // null record.
    WriteStream w(0);
    EXPECT_EQ(WlzFileWriteAffineTransform(w.fp, nullptr), WLZ_ERR_WRITE_EOF);
    EXPECT_EQ(WlzFileWriteAffineTransform(w.fp, t), WLZ_ERR_WRITE_EOF);
  }
  {
    // 100 bytes hold the leading byte but not all of the 129, so the failure is
    // WLZ_ERR_WRITE_INCOMPLETE.
    WriteStream w(100);
    EXPECT_EQ(WlzFileWriteAffineTransform(w.fp, t), WLZ_ERR_WRITE_INCOMPLETE);
  }
  // A type no reader accepts is not written at all.
  t->type = static_cast<WlzTransformType>(12);
  WriteStream w;
  EXPECT_EQ(WlzFileWriteAffineTransform(w.fp, t), WLZ_ERR_TRANSFORM_TYPE);
  // The type is checked before the leading byte is written.
  EXPECT_TRUE(w.data.empty());
  t->type = WLZ_TRANSFORM_3D_AFFINE;
  WlzAffineTransformFree(t);
}

}  // namespace
