// Grey-value records of 2D objects and voxel-value records of 3D objects.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "WlzFilePrivate.h"
#include "WlzFileTestUtil.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

Bytes GreyBytes(WlzObject *obj, WlzErrorNum *err)
{
  WriteStream w;
  *err = WlzWriteGreyValues(w.fp, obj);
  return w.data;
}

// Reads a grey-value record into a 2D object over a copy of obj's domain.
wlzt::Obj ReadGreyInto(WlzIntervalDomain *idom, const Bytes &b, WlzErrorNum *err)
{
  WlzDomain dom;
  WlzValues none;
  dom.i = idom;
  none.core = nullptr;
  wlzt::Obj obj(WlzObjNew(WLZ_2D_DOMAINOBJ, dom, none, nullptr, nullptr, nullptr));
  ReadStream r(b);
  *err = WlzReadGreyValues(r.fp, obj.get());
  return obj;
}

TEST(FileGreyValues, RectangleOfBytes)
{
  wlzt::Obj o(wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 2));
  WlzErrorNum err;
  Bytes b = GreyBytes(o.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  B expect;
  expect.u8(3).u8(3).i32(0);
  for(int l = 0; l < 2; ++l)
    for(int k = 0; k < 3; ++k) expect.u8(static_cast<int>(wlzt::DefaultValue(l, k)));
  EXPECT_EQ(b, expect.b);
  wlzt::Obj r(ReadGreyInto(o->domain.i, b, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(WlzGreyTableTypeToKind(r->values.core->type, nullptr), WLZ_GREY_TAB_RECT);
  EXPECT_EQ(wlzt::DiffObj(o.get(), r.get()), "");
}

// The writer narrows INT and SHORT values to the smallest packing that
// holds their range; every packing reads back to the same values.
TEST(FileGreyValues, PackingFollowsTheRange)
{
  struct Case
  {
    WlzGreyType type;
    wlzt::ValueFn fn;
    int packing;
  } cases[] = {
      {WLZ_GREY_INT, [](int l, int k) { return l * 100.0 + k * 27.0; }, 3},
      {WLZ_GREY_INT, [](int l, int k) { return l * 105.0 + k - 5.0; }, 2},
      {WLZ_GREY_INT, [](int l, int k) { return 32768.0 * l + k; }, 1},
      {WLZ_GREY_INT, [](int l, int k) { return -40000.0 * l + k; }, 1},
      {WLZ_GREY_INT, [](int l, int k) { return (l + k) % 2 ? 32767.0 : -32768.0; }, 2},
      {WLZ_GREY_SHORT, [](int l, int k) { return l * 100.0 + k * 27.0; }, 3},
      {WLZ_GREY_SHORT, [](int l, int k) { return l * 256.0 - k; }, 2},
      {WLZ_GREY_UBYTE, wlzt::DefaultValue, 3},
      {WLZ_GREY_FLOAT, wlzt::DefaultValue, 4},
      {WLZ_GREY_DOUBLE, wlzt::DefaultValue, 5},
      {WLZ_GREY_RGBA, wlzt::DefaultValue, 7},
  };
  for(const Case &c : cases)
  {
    for(bool rect : {true, false})
    {
      wlzt::Obj o(rect ? wlzt::MakeRect2D(c.type, 0, 1, 0, 1, c.fn, 3)
                          : wlzt::MakeIntvl2D(c.type, 0, 0, 3, {{{0, 1}}, {{2, 3}}}, c.fn, 3));
      WlzErrorNum err;
      Bytes b = wlzt::WriteBytes(o.get(), &err);
      ASSERT_EQ(err, WLZ_ERR_NONE);
      size_t at = rect ? 19 : 19 + 8 + 16;
      EXPECT_EQ(b[at], c.packing) << c.type << " " << rect;
      wlzt::Obj r(wlzt::ReadBytes(b, &err));
      EXPECT_EQ(err, WLZ_ERR_NONE);
      EXPECT_EQ(wlzt::DiffObj(o.get(), r.get()), "") << c.type << " " << rect;
      EXPECT_TRUE(wlzt::PixelEqual(r->values.v->background, wlzt::Pixel(c.type, 3)));
    }
  }
}

// A per-interval table is written through its value intervals and reads
// back as a ragged table with the same values; one that does not cover an
// interval of its domain is refused.
TEST(FileGreyValues, PerIntervalTables)
{
  const std::vector<wlzt::Intervals> lines = {{{0, 1}, {4, 6}}, {}, {{2, 9}}};
  wlzt::Obj o(wlzt::MakeIntvlValues2D(WLZ_GREY_SHORT, 3, 10, 19, lines,
                                          [](int l, int k) { return l * 1000.0 - k; }));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(o.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  wlzt::Obj r(wlzt::ReadBytes(b, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(WlzGreyTableTypeToKind(r->values.core->type, nullptr), WLZ_GREY_TAB_RAGR);
  EXPECT_EQ(wlzt::DiffObj(o.get(), r.get()), "");
  o->values.i->valueIntervalLines[2].valueIntervals[0].lastCol = 8;
  WriteStream w;
  EXPECT_EQ(WlzWriteGreyValues(w.fp, o.get()), WLZ_ERR_VALUES_DATA);
  EXPECT_TRUE(w.data.empty());
}

TEST(FileGreyValues, EmptyDomainHasADefinedPacking)
{
  wlzt::Obj o(wlzt::MakeIntvl2D(WLZ_GREY_INT, 0, 0, 3, {{}, {}}));
  WlzErrorNum err;
  EXPECT_EQ(GreyBytes(o.get(), &err), B().u8(1).u8(3).i32(0).b);
  EXPECT_EQ(err, WLZ_ERR_NONE);
}

TEST(FileGreyValues, PackingsTheTypeDoesNotHave)
{
  struct Case { int type, packing; WlzErrorNum err; } cases[] = {
      {WLZ_GREY_INT, 0, WLZ_ERR_GREY_DATA},   {WLZ_GREY_INT, 4, WLZ_ERR_GREY_DATA},
      {WLZ_GREY_INT, 9, WLZ_ERR_GREY_DATA},   {WLZ_GREY_SHORT, 1, WLZ_ERR_GREY_DATA},
      {WLZ_GREY_SHORT, 4, WLZ_ERR_GREY_DATA}, {WLZ_GREY_UBYTE, 0x55, WLZ_ERR_NONE},
      {WLZ_GREY_DOUBLE, 3, WLZ_ERR_NONE},     {6, 3, WLZ_ERR_GREY_TYPE},
  };
  for(const Case &c : cases)
  {
    for(int domType : {WLZ_INTERVALDOMAIN_INTVL, WLZ_INTERVALDOMAIN_RECT})
    {
      WlzIntervalDomain *idom =
          (domType == WLZ_INTERVALDOMAIN_RECT)
              ? WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 0, 0, 0, nullptr)
              : wlzt::MakeIntvlDomain(0, 0, 0, {{{0, 0}}});
      Bytes b = B().u8(c.type).u8(c.packing).i32(0).raw(Bytes(8, 0)).b;
      if(c.type == WLZ_GREY_DOUBLE) b = B().u8(c.type).u8(c.packing).f64(0).f64(1.5).b;
      WlzErrorNum err;
      wlzt::Obj o(ReadGreyInto(idom, b, &err));
      EXPECT_EQ(err, c.err) << c.type << " packing " << c.packing;
      EXPECT_EQ(o->values.core == nullptr, c.err != WLZ_ERR_NONE);
    }
  }
}

// Columns between the intervals of a line hold the fill byte: the low byte
// of the background, of its integer part for floating types.
TEST(FileGreyValues, RaggedGapsHoldTheFill)
{
  WlzIntervalDomain *idom = wlzt::MakeIntvlDomain(0, 0, 5, {{{0, 1}, {4, 5}}});
  WlzErrorNum err;
  wlzt::Obj o(ReadGreyInto(
      idom, B().u8(WLZ_GREY_UBYTE).u8(3).i32(7).raw({1, 2, 3, 4}).b, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  const WlzValueLine &vl = o->values.v->valueLines[0];
  EXPECT_EQ(vl.firstCol, 0);
  EXPECT_EQ(vl.lastCol, 5);
  EXPECT_EQ(Bytes(vl.values.ubp, vl.values.ubp + 6), (Bytes{1, 2, 7, 7, 3, 4}));

  // Lines of several gaps, each value in its column.  Where the gaps are
  // most of the table, a background of 0 takes the table zeroed, and the
  // columns its bytes were first read into must still end up 0.
  for(int bg : {9, 0})
  {
    WlzIntervalDomain *many =
        wlzt::MakeIntvlDomain(0, 0, 9, {{{0, 0}, {7, 8}}, {{1, 2}}, {{0, 0}, {4, 4}, {9, 9}}});
    o = ReadGreyInto(many, B().u8(WLZ_GREY_UBYTE).u8(3).i32(bg).raw({1, 2, 3, 4, 5, 6, 7, 8}).b,
                     &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    const unsigned char f = static_cast<unsigned char>(bg);
    const Bytes runs[] = {{1, f, f, f, f, f, f, 2, 3}, {4, 5}, {6, f, f, f, 7, f, f, f, f, 8}};
    for(int l = 0; l < 3; ++l)
    {
      const WlzValueLine &ml = o->values.v->valueLines[l];
      EXPECT_EQ(Bytes(ml.values.ubp, ml.values.ubp + ml.lastCol - ml.firstCol + 1), runs[l])
          << "line " << l << " background " << bg;
    }
  }

  struct Case { float bg; unsigned char fill; } cases[] = {{2.75f, 0x02}, {-1.5f, 0xFF}, {1e30f, 0}};
  for(const Case &c : cases)
  {
    WlzIntervalDomain *fdom = wlzt::MakeIntvlDomain(0, 0, 3, {{{0, 0}, {3, 3}}});
    WriteStream w;
    WlzWriteFloat(c.bg, w.fp);
    WlzWriteFloat(5.0f, w.fp);
    WlzWriteFloat(6.0f, w.fp);
    wlzt::Obj f(ReadGreyInto(fdom, B().u8(WLZ_GREY_FLOAT).u8(4).raw(w.data).b, &err));
    ASSERT_EQ(err, WLZ_ERR_NONE);
    const unsigned char *gap = reinterpret_cast<const unsigned char *>(
        f->values.v->valueLines[0].values.flp + 1);
    EXPECT_EQ(Bytes(gap, gap + 8), Bytes(8, c.fill)) << c.bg;
    EXPECT_EQ(f->values.v->valueLines[0].values.flp[0], 5.0f);
    EXPECT_EQ(f->values.v->valueLines[0].values.flp[3], 6.0f);
  }
}

TEST(FileGreyValues, CutValuesLeaveNoTable)
{
  const WlzGreyType types[] = {WLZ_GREY_INT, WLZ_GREY_SHORT, WLZ_GREY_UBYTE,
                               WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, WLZ_GREY_RGBA};
  for(WlzGreyType t : types)
  {
    for(bool rect : {true, false})
    {
      wlzt::Obj o(rect ? wlzt::MakeRect2D(t, 0, 2, 0, 2)
                          : wlzt::MakeIntvl2D(t, 0, 0, 4, {{{0, 1}, {3, 4}}, {{2, 2}}}));
      WlzErrorNum err;
      Bytes b = GreyBytes(o.get(), &err);
      b.pop_back();
      wlzt::Obj r(ReadGreyInto(o->domain.i, b, &err));
      EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE) << t << " " << rect;
      EXPECT_EQ(r->values.core, nullptr);
    }
  }
}

// A few bytes that describe a large table are refused before the table is
// allocated.
TEST(FileGreyValues, HostileSizes)
{
  WlzErrorNum err;
  WlzIntervalDomain *big = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 99999, 0, 99999, nullptr);
  wlzt::Obj o(ReadGreyInto(big, B().u8(WLZ_GREY_DOUBLE).u8(5).f64(0).f64(1).b, &err));
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
  EXPECT_EQ(o->values.core, nullptr);
  // Two pixels a quarter of a billion columns apart: the gap is not paid for
  // by the file, and passes the limit.
  wlzt::FillLimit limit(int64_t(256) << 20);
  WlzIntervalDomain *gap = wlzt::MakeIntvlDomain(0, 0, 1 << 28, {{{0, 0}, {1 << 28, 1 << 28}}});
  o = ReadGreyInto(gap, B().u8(WLZ_GREY_INT).u8(1).i32(0).i32(1).i32(2).b, &err);
  EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);
  EXPECT_EQ(o->values.core, nullptr);

  // Nor by a few hundred bytes of planes whose gaps each stay below the
  // limit of one table: the gaps of one object read share that limit.
  const int g = (1 << 28) - 2, planes = 4;
  B vol;
  vol.u8(2).u8(1).i32(0).i32(planes - 1).i32(0).i32(0).i32(0).i32(g).raw(Bytes(12 + 4 * planes, 0));
  for(int p = 0; p < planes; ++p) vol.u8(1).i32(0).i32(0).i32(0).i32(g).i32(2).i32(0).i32(0).i32(g).i32(g);
  vol.u8(1).i32(0);
  for(int p = 0; p < planes; ++p) vol.u8(WLZ_GREY_UBYTE).u8(3).i32(0).u8(1).u8(2);
  vol.u8(0);
  wlzt::Obj v(wlzt::ReadBytes(vol.b, &err));
  EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->values.vox->planeValues[0].core, nullptr) << "one plane's gap is allowed";
  EXPECT_EQ(v->values.vox->planeValues[planes - 1].core, nullptr);
}

TEST(FileGreyValues, WriteErrors)
{
  wlzt::Obj o(wlzt::MakeRect2D(WLZ_GREY_SHORT, 0, 2, 0, 2));
  {
    WriteStream w(4);
    EXPECT_EQ(WlzWriteGreyValues(w.fp, o.get()), WLZ_ERR_WRITE_INCOMPLETE);
  }
  // A table narrower than its domain is refused before anything is written.
  o->values.r->width = 2;
  WriteStream w;
  EXPECT_EQ(WlzWriteGreyValues(w.fp, o.get()), WLZ_ERR_VALUES_DATA);
  EXPECT_TRUE(w.data.empty());
  o->values.r->width = 3;
  // So is a table without a grey type.
  o->values.core->type = 26;
  EXPECT_EQ(WlzWriteGreyValues(w.fp, o.get()), WLZ_ERR_GREY_TYPE);
  EXPECT_TRUE(w.data.empty());
  o->values.core->type = WlzGreyTableTypeMake(WLZ_GREY_TAB_RECT, WLZ_GREY_SHORT, nullptr);

  // A domain wider than an int can count is refused, not walked.
  wlzt::Obj wide(wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 0, 0, 0));
  wide->domain.i->firstCol = INT_MIN;
  wide->domain.i->lastCol = INT_MAX;
  EXPECT_EQ(WlzWriteGreyValues(w.fp, wide.get()), WLZ_ERR_DOMAIN_DATA);
  EXPECT_TRUE(w.data.empty());

  wlzt::Obj none(wlzt::MakeIntvl2D(static_cast<WlzGreyType>(0), 0, 0, 1, {{{0, 1}}}));
  WriteStream z(0);
  EXPECT_EQ(WlzWriteGreyValues(z.fp, none.get()), WLZ_ERR_WRITE_EOF);
}

// ------------------------------------------------------------ voxel values

TEST(FileVoxelValues, PlaneWithoutTableAndTheBackground)
{
  wlzt::Obj o(wlzt::Obj3D(
      0,
      {wlzt::MakeRect2D(WLZ_GREY_SHORT, 0, 1, 0, 1, wlzt::DefaultValue, 4),
       wlzt::MakeIntvl2D(static_cast<WlzGreyType>(0), 0, 0, 1, {{{0, 1}}}),
       wlzt::MakeRect2D(WLZ_GREY_SHORT, 0, 1, 0, 1, wlzt::DefaultValue, -9)},
      wlzt::Pixel(WLZ_GREY_INT, 11)));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(o.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // The plane domain, the voxel header, then the planes' records.
  size_t at = 1 + 37 + 12 + 17 + 29 + 17;
  EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 5), (Bytes{1, 11, 0, 0, 0}));
  EXPECT_EQ(b[at + 5 + 6 + 4], 0) << "the middle plane has no table";
  wlzt::Obj r(wlzt::ReadBytes(b, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(o.get(), r.get()), "");
  EXPECT_EQ(r->values.vox->planeValues[1].core, nullptr);
  EXPECT_TRUE(wlzt::PixelEqual(r->values.vox->background, wlzt::Pixel(WLZ_GREY_SHORT, -9)))
      << "the last plane with a table decides";

  // With no table at all the record's own background stays.
  wlzt::Obj bare(wlzt::Obj3D(0, {wlzt::MakeIntvl2D(static_cast<WlzGreyType>(0), 0, 0, 1, {{{0, 1}}})},
                                  wlzt::Pixel(WLZ_GREY_INT, 7)));
  b = wlzt::WriteBytes(bare.get(), &err);
  r.reset(wlzt::ReadBytes(b, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_TRUE(wlzt::PixelEqual(r->values.vox->background, wlzt::Pixel(WLZ_GREY_INT, 7)));
}

// Failing voxel values give the object back with the error and without its
// property list; the failing plane loses its domain, later planes carry no
// values.
TEST(FileVoxelValues, FailuresReturnTheObject)
{
  wlzt::Obj o(wlzt::WithPropertyList(wlzt::Obj3D(
      0, {wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1), wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1),
          wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1)},
      wlzt::Pixel(WLZ_GREY_UBYTE, 0))));
  WlzErrorNum err;
  Bytes full = wlzt::WriteBytes(o.get(), &err);
  const size_t voxelAt = 1 + 37 + 12 + 3 * 17;
  const size_t planeRecord = 1 + 1 + 4 + 4;

  struct Case
  {
    const char *what;
    Bytes b;
    WlzErrorNum err;
    int failing;  // planes before it have tables, it has no domain
  };
  Bytes type2 = full;
  type2[voxelAt] = 2;
  Bytes cutLast(full.begin(), full.begin() + voxelAt + 5 + 2 * planeRecord + 7);
  Bytes badMiddle = full;
  badMiddle[voxelAt + 5 + planeRecord] = 6;  // grey type 6
  Case cases[] = {
      {"voxel type 2", type2, WLZ_ERR_VOXELVALUES_TYPE, -1},
      {"cut in the last plane", cutLast, WLZ_ERR_READ_INCOMPLETE, 2},
      {"bad middle plane", badMiddle, WLZ_ERR_GREY_TYPE, 1},
  };
  for(const Case &c : cases)
  {
    long used;
    wlzt::Obj r(wlzt::ReadBytes(c.b, &err, &used));
    EXPECT_EQ(err, c.err) << c.what;
    ASSERT_NE(r, nullptr) << c.what;
    EXPECT_EQ(r->plist, nullptr) << c.what;
    if(c.failing < 0)
    {
      EXPECT_EQ(r->values.core, nullptr) << c.what;
      EXPECT_EQ(used, static_cast<long>(voxelAt + 1)) << c.what;
    }
    else
    {
      for(int p = 0; p < 3; ++p)
      {
        EXPECT_EQ(r->values.vox->planeValues[p].core != nullptr, p < c.failing) << c.what << p;
        EXPECT_EQ(r->domain.p->domains[p].core != nullptr, p != c.failing) << c.what << p;
      }
    }
  }
}

TEST(FileVoxelValues, PlaneDomainsThatHoldNoIntervals)
{
  // Voxel values over planes of transforms are refused on reading ...
  Bytes b = B().u8(2).u8(63).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
                .raw(Bytes(12, 0)).raw(Bytes(4, 0))
                .u8(0)                    // an empty transform plane
                .u8(1).i32(0).u8(0).u8(0).b;
  WlzErrorNum err;
  wlzt::Obj r(wlzt::ReadBytes(b, &err));
  EXPECT_EQ(err, WLZ_ERR_PLANEDOMAIN_TYPE);

  // ... and on writing, as are voxel values without a plane domain.
  wlzt::Obj o(wlzt::Obj3D(0, {wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 0, 0, 0)},
                               wlzt::Pixel(WLZ_GREY_INT, 0)));
  WlzPlaneDomain *keep = o->domain.p;
  keep->type = WLZ_PLANEDOMAIN_AFFINE;
  WriteStream w;
  EXPECT_EQ(WlzFileWriteVoxelValues(w.fp, o.get(), nullptr), WLZ_ERR_PLANEDOMAIN_TYPE);
  keep->type = WLZ_PLANEDOMAIN_DOMAIN;
  o->domain.p = nullptr;
  EXPECT_EQ(WlzFileWriteVoxelValues(w.fp, o.get(), nullptr), WLZ_ERR_DOMAIN_NULL);
  EXPECT_TRUE(w.data.empty());
  o->domain.p = keep;

  // A voxel table that does not span the plane domain is refused too.
  o->values.vox->lastPlane = -1;
  o->values.vox->firstPlane = -1;
  EXPECT_EQ(WlzFileWriteVoxelValues(w.fp, o.get(), nullptr), WLZ_ERR_PLANE_DATA);
  o->values.vox->lastPlane = 0;
  o->values.vox->firstPlane = 0;
  o->values.vox->type = 2;
  WriteStream v;
  EXPECT_EQ(WlzFileWriteVoxelValues(v.fp, o.get(), nullptr), WLZ_ERR_VALUES_TYPE);
  EXPECT_TRUE(v.data.empty());
  o->values.vox->type = WLZ_VOXELVALUETABLE_GREY;
}

}  // namespace
