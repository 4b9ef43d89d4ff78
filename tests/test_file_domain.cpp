// Interval-domain and plane-domain records.
#include <gtest/gtest.h>

#include <climits>

#include "WlzFilePrivate.h"
#include "WlzFileTestUtil.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::Intervals;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

// Builds an interval-domain record: type byte 1, the first and last line, the first and last
// column, one count per line, then every line's intervals as left and right pairs. One line with
// two intervals takes 1 + 16 + 4 + 16 = 37 bytes.
Bytes IntvlRecord(int l1, int l2, int k1, int k2, const std::vector<Intervals> &lines)
{
  B b;
  b.u8(1).i32(l1).i32(l2).i32(k1).i32(k2);
  for(auto &l : lines) b.i32(static_cast<int32_t>(l.size()));
  for(auto &l : lines)
    for(auto &iv : l) b.i32(iv.first).i32(iv.second);
  return b.b;
}

// used receives the stream position after the read, which is the number of bytes consumed.
WlzIntervalDomain *ReadDomain(const Bytes &b, WlzErrorNum *err, long *used = nullptr)
{
  ReadStream r(b);
  WlzIntervalDomain *d = WlzReadIntervalDomain(r.fp, err);
  if(used) *used = r.pos();
  return d;
}

// line is absolute and must lie in the domain; intervals come back as stored, counted from
// firstCol.
Intervals LineOf(const WlzIntervalDomain *d, int line)
{
  Intervals v;
  const WlzIntervalLine &il = d->intervalLines[line - d->firstLine];
  for(int j = 0; j < il.nIntervals; ++j) v.push_back({il.intervals[j].left, il.intervals[j].right});
  return v;
}

// A rectangle record is type byte 2 and the four bounds, with no counts or intervals.
TEST(FileIntervalDomain, RectangleRecord)
{
  WlzIntervalDomain *d = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 9, 0, 19, nullptr);
  WriteStream w;
  ASSERT_EQ(WlzWriteIntervalDomain(w.fp, d), WLZ_ERR_NONE);
  EXPECT_EQ(w.data, B().u8(2).i32(0).i32(9).i32(0).i32(19).b);
  WlzErrorNum err;
  WlzIntervalDomain *r = ReadDomain(w.data, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(r->type, WLZ_INTERVALDOMAIN_RECT);
  EXPECT_EQ(r->lastLine, 9);
  EXPECT_EQ(r->lastCol, 19);
  // A domain just read has not yet been assigned to anything.
  EXPECT_EQ(r->linkcount, 0);
  WlzFreeIntervalDomain(d);
  WlzFreeIntervalDomain(r);
}

// Domains read back have the tight bounds of their intervals.
TEST(FileIntervalDomain, ReadTrimsToIntervals)
{
  // Worked cases: an empty last line is dropped (lastLine 5); intervals 3 to 5 and 4 to 6 in
  // columns 0 to 9 shrink the columns to 3 to 6 and shift the intervals down by 3; two empty
  // leading lines move firstLine from -3 to -1; intervals at 0 and 16 from column -8 keep the
  // columns at -8 to 8.
  struct Case
  {
    Bytes b;
    int l1, l2, k1, k2;
    std::vector<Intervals> lines;
  } cases[] = {
      {IntvlRecord(5, 6, 10, 20, {{{0, 2}, {5, 10}}, {}}), 5, 5, 10, 20, {{{0, 2}, {5, 10}}}},
      {IntvlRecord(0, 1, 0, 9, {{{3, 5}}, {{4, 6}}}), 0, 1, 3, 6, {{{0, 2}}, {{1, 3}}}},
      {IntvlRecord(-3, 1, -8, 8, {{}, {}, {{0, 0}}, {}, {{16, 16}}}), -1, 1, -8, 8,
       {{{0, 0}}, {}, {{16, 16}}}},
      // Touching intervals are kept as they are.
      {IntvlRecord(0, 0, 0, 9, {{{0, 2}, {3, 4}}}), 0, 0, 0, 4, {{{0, 2}, {3, 4}}}},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    long used;
    WlzIntervalDomain *d = ReadDomain(c.b, &err, &used);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    ASSERT_NE(d, nullptr);
    // The whole record is consumed, even when empty lines are trimmed away.
    EXPECT_EQ(used, static_cast<long>(c.b.size()));
    EXPECT_EQ(d->firstLine, c.l1);
    EXPECT_EQ(d->lastLine, c.l2);
    EXPECT_EQ(d->firstCol, c.k1);
    EXPECT_EQ(d->lastCol, c.k2);
    for(int l = c.l1; l <= c.l2; ++l) EXPECT_EQ(LineOf(d, l), c.lines[l - c.l1]) << l;
    WlzFreeIntervalDomain(d);
  }
}

TEST(FileIntervalDomain, ReadErrors)
{
  const int32_t bigLast = INT_MAX;
  // A used of 17 is the type byte and four 4-byte bounds, so those cases stop right after the
  // bounds. A billion lines or intervals cannot fit in the bytes left and fail as incomplete;
  // columns from INT_MIN to INT_MAX number 2^32, and lines from -2 to INT_MAX number 2^31 + 2.
  struct Case
  {
    const char *what;
    Bytes b;
    WlzErrorNum err;
    long used;  // -1: not checked
  } cases[] = {
      {"empty stream", {}, WLZ_ERR_READ_INCOMPLETE, -1},
      {"no domain", {0}, WLZ_ERR_EOO, 1},
      {"cut in the bounds", B().u8(2).i32(0).i32(1).b, WLZ_ERR_READ_INCOMPLETE, -1},
      {"type 3", B().u8(3).i32(0).i32(1).i32(0).i32(1).i32(7).b, WLZ_ERR_PARAM_DATA, 17},
      {"reversed lines", B().u8(1).i32(1).i32(0).i32(0).i32(1).i32(1).b, WLZ_ERR_PARAM_DATA, 17},
      {"reversed columns", B().u8(2).i32(0).i32(0).i32(1).i32(0).b, WLZ_ERR_PARAM_DATA, 17},
      // Bad bounds are the constructor's to refuse, before any count they
      // imply is weighed against the bytes left.
      {"reversed columns of lines", B().u8(1).i32(0).i32(9).i32(1).i32(0).b, WLZ_ERR_PARAM_DATA, 17},
      {"type 3 over more columns than an int counts",
       B().u8(3).i32(0).i32(0).i32(INT_MIN).i32(bigLast).b, WLZ_ERR_PARAM_DATA, 17},
      {"all lines empty", IntvlRecord(0, 2, 0, 4, {{}, {}, {}}), WLZ_ERR_EOO, -1},
      {"negative count", B().u8(1).i32(0).i32(1).i32(0).i32(4).i32(1).i32(-1).i32(0).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE, -1},
      {"cut in the counts", B().u8(1).i32(0).i32(3).i32(0).i32(4).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE, -1},
      {"cut in the intervals", B().u8(1).i32(0).i32(0).i32(0).i32(4).i32(2).i32(0).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE, -1},
      // Counts and lines whose data cannot be in a file this small.
      {"a billion lines", B().u8(1).i32(0).i32(1 << 30).i32(0).i32(4).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE, -1},
      {"a billion intervals", B().u8(1).i32(0).i32(0).i32(0).i32(4).i32(1 << 30).i32(0).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE, -1},
      {"more columns than an int counts",
       B().u8(2).i32(0).i32(0).i32(INT_MIN).i32(bigLast).b, WLZ_ERR_DOMAIN_DATA, -1},
      {"more lines than an int counts",
       B().u8(2).i32(-2).i32(bigLast).i32(0).i32(0).b, WLZ_ERR_DOMAIN_DATA, -1},
  };
  // Every failure hands back no domain.
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    long used;
    WlzIntervalDomain *d = ReadDomain(c.b, &err, &used);
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(d, nullptr) << c.what;
    if(c.used >= 0)
    {
      EXPECT_EQ(used, c.used) << c.what;
    }
    WlzFreeIntervalDomain(d);
  }
}

// Intervals must lie in the columns, left to right and apart, or a scan of
// the domain (and of its values) would leave it.
TEST(FileIntervalDomain, BadIntervalsAreRefused)
{
  // Every case has columns 0 to 9; the last one puts its bad interval on the second line, running
  // far past the last column.
  const std::vector<Intervals> bad[] = {
      {{{-1, 2}}},          // before the first column
      {{{3, 2}}},           // reversed
      {{{0, 10}}},          // past the last column (width 10)
      {{{0, 4}, {4, 6}}},   // overlapping
      {{{5, 6}, {0, 2}}},   // out of order
      {{{0, 1}}, {{2, INT_MAX}}},
  };
  for(const auto &lines : bad)
  {
    WlzErrorNum err;
    WlzIntervalDomain *d =
        ReadDomain(IntvlRecord(0, static_cast<int>(lines.size()) - 1, 0, 9, lines), &err);
    // Prints the left end of the last interval to tell the cases apart.
    EXPECT_EQ(err, WLZ_ERR_INTERVAL_DATA) << lines.back().back().first;
    EXPECT_EQ(d, nullptr);
  }
}

TEST(FileIntervalDomain, WriteErrors)
{
  {
    // A stream with no room cannot take even the byte written for a null domain.
    WriteStream w(0);
    EXPECT_EQ(WlzWriteIntervalDomain(w.fp, nullptr), WLZ_ERR_WRITE_EOF);
  }
  WlzIntervalDomain *d = wlzt::MakeIntvlDomain(0, 0, 4, {{{0, 1}, {3, 4}}});
  {
    // The record of one line with two intervals needs 37 bytes, more than 20.
    WriteStream w(20);
    EXPECT_EQ(WlzWriteIntervalDomain(w.fp, d), WLZ_ERR_WRITE_INCOMPLETE);
  }
  // An unknown type is refused before any byte is written; the type is restored afterwards so the
  // domain is freed as the type it was made with.
  d->type = 7;
  WriteStream w;
  EXPECT_EQ(WlzWriteIntervalDomain(w.fp, d), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_TRUE(w.data.empty()) << "refused before the header";
  d->type = WLZ_INTERVALDOMAIN_INTVL;
  WlzFreeIntervalDomain(d);
}

// Builds the header of a plane-domain record: type byte, first and last plane, line and column
// bounds, three 4-byte voxel sizes, then one 4-byte word per plane unless words are given. With
// two planes it takes 37 + 8 bytes.
Bytes PlaneHeader(int type, int p1, int p2, Bytes words = {})
{
  B b;
  b.u8(type).i32(p1).i32(p2).i32(0).i32(3).i32(0).i32(4);
  b.raw({0x80, 0x40, 0, 0, 0x00, 0x41, 0, 0, 0x00, 0x40, 0, 0});  // 1, 2, 0.5
  if(words.empty())
    for(int p = p1; p <= p2; ++p) b.raw({0, 1, 0, 0});
  else
    b.raw(words);
  return b.b;
}

WlzPlaneDomain *ReadPlanes(const Bytes &b, WlzErrorNum *err)
{
  ReadStream r(b);
  return WlzReadPlaneDomain(r.fp, err);
}

// Three planes from plane 4, the middle one empty: the record is the header, then each plane's
// rectangle, with a single zero byte for the empty plane.
TEST(FilePlaneDomain, RecordWithAnEmptyPlane)
{
  wlzt::Obj o(wlzt::Obj3D(4, {wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 3, 0, 4), nullptr,
                                   wlzt::MakeRect2D(WLZ_GREY_UBYTE, 1, 2, 2, 3)},
                               wlzt::Pixel(WLZ_GREY_INT, 0), false));
  WriteStream w;
  ASSERT_EQ(WlzWritePlaneDomain(w.fp, o->domain.p), WLZ_ERR_NONE);
  Bytes rect1 = B().u8(2).i32(0).i32(3).i32(0).i32(4).b;
  Bytes rect2 = B().u8(2).i32(1).i32(2).i32(2).i32(3).b;
  EXPECT_EQ(w.data, B().raw(PlaneHeader(1, 4, 6)).raw(rect1).u8(0).raw(rect2).b);

  // Plane words are ignored, and type 2 is an old name for type 1.
  Bytes odd = B().raw(PlaneHeader(2, 4, 6, Bytes(12, 0xEE))).raw(rect1).u8(0).raw(rect2).b;
  WlzErrorNum err;
  WlzPlaneDomain *p = ReadPlanes(odd, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(p->type, WLZ_PLANEDOMAIN_DOMAIN);
  EXPECT_EQ(p->voxelSize[1], 2.0f);
  EXPECT_EQ(p->domains[1].core, nullptr);
  EXPECT_EQ(p->domains[0].i->lastCol, 4);
  EXPECT_EQ(p->domains[2].i->firstLine, 1);
  // Each plane that is read is assigned once to the plane domain.
  EXPECT_EQ(p->domains[0].core->linkcount, 1);
  WlzFreePlaneDomain(p);
}

// Affine planes hold transforms; plane 0 is left empty.
TEST(FilePlaneDomain, AffinePlanesRoundTrip)
{
  WlzPlaneDomain *p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_AFFINE, 0, 1, 0, 3, 0, 4, nullptr);
  WlzDomain t;
  t.t = wlzt::MakeAffine(WLZ_TRANSFORM_2D_AFFINE, 2);
  p->domains[1] = WlzAssignDomain(t, nullptr);
  WriteStream w;
  ASSERT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_NONE);
  // A 37-byte header, two plane words, one byte for the empty plane and 129 for the transform.
  EXPECT_EQ(w.data.size(), 37u + 8 + 1 + 129);
  WlzErrorNum err;
  WlzPlaneDomain *r = ReadPlanes(w.data, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(r->domains[0].core, nullptr);
  EXPECT_EQ(r->domains[1].t->mat[3][3], 2.0 + 15);
  WlzFreePlaneDomain(p);
  WlzFreePlaneDomain(r);
}

TEST(FilePlaneDomain, ReadErrors)
{
  // A one-voxel rectangle record of 17 bytes.
  Bytes rect = B().u8(2).i32(0).i32(0).i32(0).i32(0).b;
  Bytes cutWords = PlaneHeader(1, 0, 2);
  // Dropping the last byte cuts into the final plane word.
  cutWords.pop_back();
  // Bounds are checked before the voxel sizes are read, and a count of planes is weighed against
  // the bytes left; only a failure inside a plane's own record hands back the domain with the
  // planes read so far.
  struct Case
  {
    const char *what;
    Bytes b;
    WlzErrorNum err;
    bool partial;  // the partly read domain comes back with the error
  } cases[] = {
      {"no domain", {0}, WLZ_ERR_EOO, false},
      {"empty stream", {}, WLZ_ERR_READ_INCOMPLETE, false},
      {"cut in the bounds", B().u8(1).i32(0).b, WLZ_ERR_READ_INCOMPLETE, false},
      {"cut in the plane words", cutWords, WLZ_ERR_READ_INCOMPLETE, false},
      {"unknown type", B().raw(PlaneHeader(5, 0, 0)).raw(rect).b, WLZ_ERR_PARAM_DATA, false},
      {"reversed planes", B().raw(PlaneHeader(1, 1, 0)).b, WLZ_ERR_PARAM_DATA, false},
      {"reversed planes, nothing after the bounds", B().u8(1).i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).b,
       WLZ_ERR_PARAM_DATA, false},
      {"reversed lines, nothing after the bounds", B().u8(1).i32(0).i32(9).i32(1).i32(0).i32(0).i32(0).b,
       WLZ_ERR_PARAM_DATA, false},
      {"a billion planes", B().raw(PlaneHeader(1, 0, 1 << 30, Bytes(8, 0))).b,
       WLZ_ERR_READ_INCOMPLETE, false},
      {"a bad second plane", B().raw(PlaneHeader(1, 0, 2)).raw(rect).u8(3).raw(Bytes(16, 0)).raw(rect).b,
       WLZ_ERR_PARAM_DATA, true},
      {"a cut last plane", B().raw(PlaneHeader(1, 0, 1)).raw(rect).u8(2).i32(0).b,
       WLZ_ERR_READ_INCOMPLETE, true},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    WlzPlaneDomain *p = ReadPlanes(c.b, &err);
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(p != nullptr, c.partial) << c.what;
    if(p)
    {
      // The first plane was read, and the failing second one is left empty.
      EXPECT_NE(p->domains[0].core, nullptr) << c.what;
      EXPECT_EQ(p->domains[1].core, nullptr) << c.what;
    }
    WlzFreePlaneDomain(p);
  }
}

TEST(FilePlaneDomain, WriteErrors)
{
  {
    WriteStream w(0);
    EXPECT_EQ(WlzWritePlaneDomain(w.fp, nullptr), WLZ_ERR_WRITE_EOF);
  }
  // A polygon plane domain of two planes, neither of which is given a polygon.
  WlzPlaneDomain *p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_POLYGON, 0, 1, 0, 3, 0, 4, nullptr);
  {
    // The 47-byte record does not fit in 30 bytes.
    WriteStream w(30);
    EXPECT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_WRITE_INCOMPLETE);
  }
  {
    WriteStream w;
    EXPECT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_NONE);
    EXPECT_EQ(w.data.size(), 37u + 8 + 2) << "two empty polygon planes";
  }
  // A type whose planes have no record: refused before anything is written.
  p->type = static_cast<WlzPlaneDomainType>(5);
  WriteStream w;
  EXPECT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_TRUE(w.data.empty());
  // The type is restored so the domain is freed as the type it was made with.
  p->type = WLZ_PLANEDOMAIN_POLYGON;
  WlzFreePlaneDomain(p);
}

}  // namespace
