// Array import into 3D objects, trimming of interval and plane domains, and
// the emptiness test.
#include <gtest/gtest.h>
#include <limits.h>
#include <cstdint>
#include <string>
#include <vector>
#include "AllocFailLoop.h"
#include "WlzTestObjects.h"

using namespace wlzt;

namespace {

// The plane and line pointer tables the import takes over one block.
template <typename T>
struct Array3
{
  // One contiguous block of x * y * z elements in plane-major order, so element (plane p, line l,
  // column k) sits at index (p * y + l) * x + k.
  std::vector<T> data;
  // One pointer per line of every plane, y * z in all, each pointing at the first element of its
  // line in data.
  std::vector<T *> lines;
  // One pointer per plane, pointing at that plane's first entry in lines; this is the outermost
  // table handed to the import.
  std::vector<T **> planes;
  // The sizes are widened to size_t before multiplying, so a large block is sized without int
  // overflow. The vectors are sized once here and the loop below takes pointers into them.
  Array3(int x, int y, int z) : data((size_t)x * y * z), lines((size_t)y * z), planes(z)
  {
    for(int p = 0; p < z; ++p)
    {
      planes[p] = &lines[(size_t)p * y];
      for(int l = 0; l < y; ++l) lines[(size_t)p * y + l] = &data[((size_t)p * y + l) * x];
    }
  }
  // Typed view of the plane table, the form WlzFromUByteArray3D takes for unsigned char blocks.
  T ***get() { return planes.data(); }
  // The same plane table cast to void ***, because WlzFromArray3D takes an untyped array and is
  // told its element type separately.
  void ***getv() { return reinterpret_cast<void ***>(planes.data()); }
};

// Builds an integer 3D vertex used here both as a block size and as an origin.
WlzIVertex3 V3(int x, int y, int z)
{
  WlzIVertex3 v;
  v.vtX = x;
  v.vtY = y;
  v.vtZ = z;
  return v;
}

// Reads the grey value at plane p, line l, column k through a fresh grey value workspace and
// returns it as a double. If bg is given, it receives the workspace's background flag, which the
// tests expect to be 1 outside the object and 0 inside it. If the workspace cannot be made, the
// failure is recorded and -1e300 is returned, so no later comparison can pass by chance.
double Lookup(WlzObject *obj, int p, int l, int k, int *bg = nullptr)
{
  WlzGreyValueWSp *w = WlzGreyValueMakeWSp(obj, nullptr);
  EXPECT_NE(w, nullptr);
  if(!w) return -1e300;
  // The arguments are in the order plane, line, column, which is the reverse of the x, y, z order
  // used by V3.
  WlzGreyValueGet(w, p, l, k);
  double v = GreyAsDouble(w->greyValues[0], w->greyType);
  if(bg) *bg = w->bgFlag;
  // The workspace is freed before returning; only the copied double leaves this function.
  WlzGreyValueFreeWSp(w);
  return v;
}

} // namespace

TEST(ArrayImport, UByteBlockBecomesPlanesOfRectangles)
{
  // A 4 x 3 x 2 block holding 0..23, so each value equals its own index in the block.
  Array3<unsigned char> a(4, 3, 2);
  for(size_t i = 0; i < a.data.size(); ++i) a.data[i] = (unsigned char)i;
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Obj obj(WlzFromUByteArray3D(V3(4, 3, 2), a.get(), V3(10, 20, 30), &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_TRUE(obj);
  ASSERT_EQ(obj->type, WLZ_3D_DOMAINOBJ);
  const WlzPlaneDomain *pd = obj->domain.p;
  EXPECT_EQ(pd->type, WLZ_PLANEDOMAIN_DOMAIN);
  EXPECT_EQ(pd->firstPlane, 30);
  EXPECT_EQ(pd->lastPlane, 31);
  EXPECT_EQ(pd->firstLine, 20);
  EXPECT_EQ(pd->lastLine, 22);
  EXPECT_EQ(pd->firstCol, 10);
  EXPECT_EQ(pd->lastCol, 13);
  for(int i = 0; i < 3; ++i) EXPECT_EQ(pd->voxelSize[i], 1.0f);
  const WlzVoxelValues *vv = obj->values.vox;
  EXPECT_EQ(vv->firstPlane, 30);
  EXPECT_EQ(vv->lastPlane, 31);
  EXPECT_EQ(vv->background.type, WLZ_GREY_UBYTE);
  // Each plane is a full rectangle whose value table has the block's width of 4 and starts at the
  // origin's line.
  for(int p = 0; p < 2; ++p)
  {
    EXPECT_EQ(pd->domains[p].i->type, WLZ_INTERVALDOMAIN_RECT);
    EXPECT_EQ(vv->planeValues[p].r->type, 13);
    EXPECT_EQ(vv->planeValues[p].r->width, 4);
    EXPECT_EQ(vv->planeValues[p].r->firstLine, 20);
  }
  // Value (x, y, z) is element (z * 3 + y) * 4 + x of the block: a copy.
  a.data[18] = 0;
  EXPECT_EQ(Lookup(obj.get(), 31, 21, 12), 18);
  EXPECT_EQ(Lookup(obj.get(), 30, 20, 10), 0);
  // The last voxel, relative (3, 2, 1), is (1 * 3 + 2) * 4 + 3 = 23.
  EXPECT_EQ(Lookup(obj.get(), 31, 22, 13), 23);
  int bg = 0;
  // Plane 32 is one past lastPlane 31, so the lookup gives the background value 0 and sets the
  // background flag.
  EXPECT_EQ(Lookup(obj.get(), 32, 22, 13, &bg), 0);
  EXPECT_EQ(bg, 1);
  // The bounding box spans the four imported columns and the two imported planes.
  WlzIBox3 box = WlzBoundingBox3I(obj.get(), nullptr);
  EXPECT_EQ(box.xMax - box.xMin + 1, 4);
  EXPECT_EQ(box.zMax - box.zMin + 1, 2);
}

TEST(ArrayImport, ArgumentErrors)
{
  // Each case expects a null object and a specific error. Size 0 and negative sizes are refused as
  // data errors. With size 2, an origin of INT_MAX puts the last column or plane at INT_MAX + 1,
  // which does not fit an int. The INT_MAX x INT_MAX x 2 block passes those checks but cannot be
  // allocated.
  Array3<unsigned char> a(2, 2, 2);
  // A plane table whose only plane pointer is null.
  unsigned char **noLine[1] = {nullptr};
  unsigned char *nullLine = nullptr;
  // A plane table whose plane pointer is valid but whose only line pointer is null.
  unsigned char **oneNull[1] = {&nullLine};
  struct Case
  {
    const char *name;
    unsigned char ***array;
    WlzIVertex3 size, origin;
    WlzErrorNum want;
  } cases[] = {
      {"size 0", a.get(), V3(2, 0, 2), V3(0, 0, 0), WLZ_ERR_PARAM_DATA},
      {"negative size", a.get(), V3(2, 2, -1), V3(0, 0, 0), WLZ_ERR_PARAM_DATA},
      {"no array", nullptr, V3(2, 2, 2), V3(0, 0, 0), WLZ_ERR_PARAM_DATA},
      {"no plane pointer", noLine, V3(2, 2, 2), V3(0, 0, 0), WLZ_ERR_PARAM_DATA},
      {"no line pointer", oneNull, V3(2, 2, 2), V3(0, 0, 0), WLZ_ERR_PARAM_DATA},
      {"last column beyond 32 bits", a.get(), V3(2, 2, 2), V3(INT_MAX, 0, 0), WLZ_ERR_PARAM_DATA},
      {"last plane beyond 32 bits", a.get(), V3(2, 2, 2), V3(0, 0, INT_MAX - 0), WLZ_ERR_PARAM_DATA},
      {"block beyond memory", a.get(), V3(INT_MAX, INT_MAX, 2), V3(0, 0, 0), WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // err starts as WLZ_ERR_NONE, so a case only passes if the call writes its error.
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzFromUByteArray3D(c.size, c.array, c.origin, &err), nullptr);
    EXPECT_EQ(err, c.want);
  }
}

TEST(ArrayImport, GreyTypesAndCopyModes)
{
  // A single line of three ints: one too large for an unsigned byte, one negative and one that
  // fits.
  Array3<int> a(3, 1, 1);
  a.data = {300, -5, 7};
  // Each case is a combination of source and destination grey types, or copy mode, that the import
  // refuses with a null object. The last case shows that using the caller's block in place needs
  // identical source and destination types.
  struct Case
  {
    const char *name;
    WlzGreyType dst, src;
    // A non-zero value asks the import to use the caller's block instead of copying it.
    int noCopy;
    WlzErrorNum want;
  } cases[] = {
      {"bit array into grey", WLZ_GREY_UBYTE, (WlzGreyType)6, 0, WLZ_ERR_GREY_TYPE},
      {"bit arrays", (WlzGreyType)6, (WlzGreyType)6, 0, WLZ_ERR_UNIMPLEMENTED},
      {"source not a grey type", WLZ_GREY_INT, (WlzGreyType)9, 0, WLZ_ERR_GREY_TYPE},
      {"destination not a grey type", WLZ_GREY_INVALID, WLZ_GREY_INT, 0, WLZ_ERR_GREY_TYPE},
      {"in place needs one type", WLZ_GREY_SHORT, WLZ_GREY_INT, 1, WLZ_ERR_GREY_TYPE},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzFromArray3D(a.getv(), V3(3, 1, 1), V3(0, 0, 0), c.dst, c.src, 0.0, 1.0, 0,
                             c.noCopy, &err),
              nullptr);
    EXPECT_EQ(err, c.want);
  }
  // Narrowing without limits keeps the low bits; with clamp it limits; with
  // scaling v * scale + offset.
  struct Conv
  {
    double offset, scale;
    int clamp;
    double want[3];
  } convs[] = {
      {0.0, 1.0, 0, {44, 251, 7}},
      {0.0, 1.0, 1, {255, 0, 7}},
      {1.0, 0.5, 1, {151, 0, 5}}, // 4.5 rounds half away from zero
  };
  // With no clamping, 300 keeps its low byte (300 - 256 = 44) and -5 wraps to 251. With clamping,
  // 300 becomes 255 and -5 becomes 0. With scale 0.5 and offset 1, 300 gives 151, -5 gives -1.5,
  // which clamps to 0, and 7 gives 4.5, which becomes 5.
  for(const Conv &c : convs)
  {
    SCOPED_TRACE(c.clamp);
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    Obj obj(WlzFromArray3D(a.getv(), V3(3, 1, 1), V3(0, 0, 0), WLZ_GREY_UBYTE, WLZ_GREY_INT,
                           c.offset, c.scale, c.clamp, 0, &err));
    ASSERT_EQ(err, WLZ_ERR_NONE);
    for(int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(Lookup(obj.get(), 0, 0, k), c.want[k]) << k;
    }
  }
}

TEST(ArrayImport, ScalingIsSkippedWithinAnEpsilon)
{
  // Values 0 and 1 show the offset alone at column 0 and offset plus scale at column 1.
  Array3<double> a(2, 1, 1);
  a.data = {0.0, 1.0};
  // An offset of 1e-16 and a scale of 1.0000000000000002 (one epsilon above 1) leave the values
  // untouched. An offset of 3e-16 and a scale two epsilons above 1 are applied. So the cutoff lies
  // between these pairs.
  struct Case
  {
    double offset, scale, at0, at1;
  } cases[] = {
      {1.0e-16, 1.0, 0.0, 1.0},
      {0.0, 1.0000000000000002, 0.0, 1.0},
      {3.0e-16, 1.0, 3.0e-16, 1.0 + 3.0e-16},
      {0.0, 1.0000000000000004, 0.0, 1.0000000000000004},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.offset);
    // The error pointer is null here; success is judged only by the object being non-null.
    Obj obj(WlzFromArray3D(a.getv(), V3(2, 1, 1), V3(0, 0, 0), WLZ_GREY_DOUBLE, WLZ_GREY_DOUBLE,
                           c.offset, c.scale, 0, 0, nullptr));
    ASSERT_TRUE(obj);
    EXPECT_EQ(Lookup(obj.get(), 0, 0, 0), c.at0);
    EXPECT_EQ(Lookup(obj.get(), 0, 0, 1), c.at1);
  }
}

TEST(ArrayImport, NoCopyUsesTheCallersBlock)
{
  // A 3 x 2 x 2 short block holding i * 3. With origin (-1, -1, -1), it covers planes -1..0, lines
  // -1..0 and columns -1..1.
  Array3<short> a(3, 2, 2);
  for(size_t i = 0; i < a.data.size(); ++i) a.data[i] = (short)(i * 3);
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzObject *obj = WlzFromArray3D(a.getv(), V3(3, 2, 2), V3(-1, -1, -1), WLZ_GREY_SHORT,
                                  WLZ_GREY_SHORT, 0.0, 1.0, 0, 1, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // In place, each plane's value table points straight into the caller's block. Plane 1 starts 3
  // columns * 2 lines = 6 elements in.
  EXPECT_EQ(obj->values.vox->planeValues[0].r->values.shp, a.data.data());
  EXPECT_EQ(obj->values.vox->planeValues[1].r->values.shp, a.data.data() + 6);
  a.data[7] = 99;
  EXPECT_EQ(Lookup(obj, 0, -1, 0), 99);
  // Releasing the object must not release the caller's block, which belongs to the vector.
  EXPECT_EQ(WlzFreeObj(obj), WLZ_ERR_NONE);
  // The block is still the caller's (ASan would report a free of it).
  EXPECT_EQ(a.data[7], 99);
}

TEST(ArrayImport, EveryAllocationFailureIsAnError)
{
  Array3<int> a(4, 3, 3);
  // i * 37 - 500 runs from -500 to 795 over the 36 elements, so the clamped unsigned byte case
  // meets values both below 0 and above 255.
  for(size_t i = 0; i < a.data.size(); ++i) a.data[i] = (int)(i * 37) - 500;
  struct Case
  {
    const char *name;
    WlzGreyType dst;
    double offset, scale;
    int clamp, noCopy;
  } cases[] = {
      {"copy", WLZ_GREY_INT, 0.0, 1.0, 0, 0},
      {"in place", WLZ_GREY_INT, 0.0, 1.0, 0, 1},
      {"scaled and clamped", WLZ_GREY_UBYTE, 3.0, 0.5, 1, 0},
      {"converted", WLZ_GREY_DOUBLE, 0.0, 1.0, 0, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The lambda returns its error so each run's outcome can be compared with the allocations
    // made. The result is expected to be finished, with at least one allocation and no silent
    // failures.
    wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
      WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
      // Each case uses the same non-zero origin on every axis and an int source, and varies only
      // the destination type, scaling, clamping and copy mode.
      WlzObject *obj = WlzFromArray3D(a.getv(), V3(4, 3, 3), V3(1, -2, 5), c.dst, WLZ_GREY_INT,
                                      c.offset, c.scale, c.clamp, c.noCopy, &err);
      // A null object must always come with an error, and a non-null object with none.
      EXPECT_EQ(obj == nullptr, err != WLZ_ERR_NONE);
      (void)WlzFreeObj(obj);
      return err;
    });
    EXPECT_TRUE(res.finished);
    EXPECT_GT(res.allocations, 0);
    // The streamed message is only evaluated when the expectation fails, and then silent is
    // non-empty, so front() has an element to read.
    EXPECT_TRUE(res.silent.empty()) << "first silent failure: " << res.silent.front();
  }
  // The unsigned-byte shorthand goes the same way.
  Array3<unsigned char> b(2, 2, 2);
  wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzObject *obj = WlzFromUByteArray3D(V3(2, 2, 2), b.get(), V3(0, 0, 0), &err);
    EXPECT_EQ(obj == nullptr, err != WLZ_ERR_NONE);
    (void)WlzFreeObj(obj);
    return err;
  });
  EXPECT_TRUE(res.finished);
  EXPECT_TRUE(res.silent.empty());
}

// ------------------------------------------------------------------ trim

namespace {

// The stored (relative) intervals of every line.
std::vector<std::vector<std::pair<int, int>>> RelLines(const WlzIntervalDomain *d)
{
  // One entry per line from firstLine to lastLine, each holding that line's intervals exactly as
  // stored, relative to firstCol. The comparison of two such snapshots shows whether a call
  // changed any interval.
  std::vector<std::vector<std::pair<int, int>>> out;
  // The line count is computed in 64 bits so that lastLine - firstLine cannot overflow. A domain
  // whose lastLine is before its firstLine gives an empty result.
  for(int64_t l = 0; l <= (int64_t)d->lastLine - d->firstLine; ++l)
  {
    out.emplace_back();
    const WlzIntervalLine &il = d->intervalLines[l];
    for(int i = 0; i < il.nIntervals; ++i)
      out.back().push_back({il.intervals[i].left, il.intervals[i].right});
  }
  return out;
}

} // namespace

TEST(IntervalDomainTrim, DropsEmptyLinesAndMovesTheColumnOrigin)
{
  WlzIntervalDomain *d = IntvlDomain(0, 10, 30, {{}, {}, {{15, 19}}, {{13, 14}}, {}});
  EXPECT_EQ(WlzIntervalDomainTrim(d), WLZ_ERR_NONE);
  EXPECT_EQ(d->firstLine, 2);
  EXPECT_EQ(d->lastLine, 3);
  EXPECT_EQ(d->firstCol, 13);
  EXPECT_EQ(d->lastCol, 19);
  // The stored intervals are rebased on the new firstCol 13: 15..19 becomes 2..6 and 13..14
  // becomes 0..1.
  EXPECT_EQ(d->intervalLines[0].intervals[0].left, 2);
  EXPECT_EQ(d->intervalLines[0].intervals[0].right, 6);
  EXPECT_EQ(d->intervalLines[1].intervals[0].left, 0);
  EXPECT_EQ(d->intervalLines[1].intervals[0].right, 1);
  // The trimmed domain still scans and is still released as a whole.
  Obj obj(Obj2D(d));
  // Columns 15..19 give 5 and columns 13..14 give 2.
  EXPECT_EQ(WlzLineArea(obj.get(), nullptr), 5 + 2);
}

TEST(IntervalDomainTrim, EmptyRectangleAndNull)
{
  WlzIntervalDomain *empty = IntvlDomain(4, 0, 9, {{}, {}, {}});
  EXPECT_EQ(WlzIntervalDomainTrim(empty), WLZ_ERR_EOO);
  EXPECT_EQ(empty->firstLine, 6); // the leading lines are gone, the last kept
  EXPECT_EQ(WlzFreeIntervalDomain(empty), WLZ_ERR_NONE);
  // A rectangle has no empty lines to drop, so its column bounds 3..4 stay as they were.
  WlzIntervalDomain *rect = RectDomain(1, 2, 3, 4);
  EXPECT_EQ(WlzIntervalDomainTrim(rect), WLZ_ERR_NONE);
  EXPECT_EQ(rect->firstCol, 3);
  EXPECT_EQ(rect->lastCol, 4);
  EXPECT_EQ(WlzFreeIntervalDomain(rect), WLZ_ERR_NONE);
  EXPECT_EQ(WlzIntervalDomainTrim(nullptr), WLZ_ERR_DOMAIN_NULL);
}

// A bad domain from a file is refused whole: nothing is changed.
TEST(IntervalDomainTrim, MalformedDomainsAreRefusedUnchanged)
{
  struct Case
  {
    const char *name;
    std::vector<Line> lines;
    int firstCol;
    WlzErrorNum want;
  } cases[] = {
      {"reversed", {{}, {{5, 3}}}, 0, WLZ_ERR_INTERVAL_DATA},
      {"unsorted", {{}, {{6, 8}, {1, 2}}}, 0, WLZ_ERR_INTERVAL_DATA},
      {"overlapping", {{}, {{1, 5}, {4, 8}}}, 0, WLZ_ERR_INTERVAL_DATA},
      {"shift beyond 32 bits", {{}, {{INT_MAX - 2, INT_MAX - 1}}}, 0, WLZ_ERR_INTERVAL_DATA},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzIntervalDomain *d = IntvlDomain(0, c.firstCol, 10, c.lines);
    // The interval values were stored against firstCol 0. Moving firstCol to 10 means the absolute
    // right end, INT_MAX - 1 + 10, no longer fits an int.
    if(std::string(c.name) == "shift beyond 32 bits") d->firstCol = 10;
    const int fc = d->firstCol;
    const auto before = RelLines(d);
    EXPECT_EQ(WlzIntervalDomainTrim(d), c.want);
    EXPECT_EQ(d->firstLine, 0);
    EXPECT_EQ(d->firstCol, fc);
    EXPECT_EQ(RelLines(d), before);
    EXPECT_EQ(WlzFreeIntervalDomain(d), WLZ_ERR_NONE);
  }
  WlzIntervalDomain *d = IntvlDomain(0, 0, 10, {{{1, 2}}});
  // A negative interval count is refused with its own error.
  d->intervalLines[0].nIntervals = -1;
  EXPECT_EQ(WlzIntervalDomainTrim(d), WLZ_ERR_INTERVAL_NUMBER);
  d->intervalLines[0].nIntervals = 2;
  WlzInterval *keep = d->intervalLines[0].intervals;
  // A positive count with no interval array is refused. The pointer is restored afterwards so the
  // domain is released with its own block.
  d->intervalLines[0].intervals = nullptr;
  EXPECT_EQ(WlzIntervalDomainTrim(d), WLZ_ERR_INTERVAL_NULL);
  d->intervalLines[0].intervals = keep;
  EXPECT_EQ(WlzFreeIntervalDomain(d), WLZ_ERR_NONE);
}

TEST(PlaneDomainTrim, KeepsTheNonEmptyRunOfPlanes)
{
  // Plane 0: a table but no domain; plane 1: all empty; 2 and 3: content;
  // plane 4: nothing.
  WlzObject *p1 = Obj2D(IntvlDomain(0, 0, 9, {{}, {}}));
  p1->values = WlzAssignValues(RagRTable(p1->domain.i, WLZ_GREY_INT, 0), nullptr);
  WlzObject *p2 = Obj2D(IntvlDomain(5, 0, 50, {{{20, 30}}, {}}));
  p2->values = WlzAssignValues(RagRTable(p2->domain.i, WLZ_GREY_INT, 0), nullptr);
  WlzObject *p3 = Obj2D(IntvlDomain(3, 0, 50, {{}, {{12, 15}}}));
  p3->values = WlzAssignValues(RagRTable(p3->domain.i, WLZ_GREY_INT, 0), nullptr);
  // Obj3D places the five planes at 7..11. The kept planes 2 and 3 of the list become planes 9 and
  // 10.
  Obj obj(Obj3D(7, {nullptr, p1, p2, p3, nullptr}));
  WlzPlaneDomain *pd = obj->domain.p;
  WlzVoxelValues *vv = obj->values.vox;
  // Plane 0 has a value table but no domain, so the trim has to release a table on a plane it
  // drops.
  vv->planeValues[0] = WlzAssignValues(RectTable(0, 0, 0, 1, WLZ_GREY_INT, 0), nullptr);
  // The kept planes' domain and value pointers are saved, to show they are moved into slots 0 and
  // 1, not rebuilt.
  WlzIntervalDomain *d2 = pd->domains[2].i, *d3 = pd->domains[3].i;
  WlzValues v2 = vv->planeValues[2], v3 = vv->planeValues[3];
  ASSERT_EQ(WlzPlaneDomainTrim(pd, vv), WLZ_ERR_NONE);
  EXPECT_EQ(pd->firstPlane, 9);
  EXPECT_EQ(pd->lastPlane, 10);
  EXPECT_EQ(vv->firstPlane, 9);
  EXPECT_EQ(vv->lastPlane, 10);
  EXPECT_EQ(pd->domains[0].i, d2);
  EXPECT_EQ(pd->domains[1].i, d3);
  EXPECT_EQ(vv->planeValues[0].core, v2.core);
  EXPECT_EQ(vv->planeValues[1].core, v3.core);
  // Bounds of the trimmed planes: lines 4..5, columns 12..30.
  EXPECT_EQ(pd->firstLine, 4);
  EXPECT_EQ(pd->lastLine, 5);
  EXPECT_EQ(pd->firstCol, 12);
  EXPECT_EQ(pd->lastCol, 30);
  // The dropped planes were released (LSan checks) and the object still reads.
  EXPECT_EQ(Lookup(obj.get(), 9, 5, 25), DefaultValue(5, 25));
  int bg = 0;
  (void)Lookup(obj.get(), 10, 4, 13, &bg);
  EXPECT_EQ(bg, 0);
}

TEST(PlaneDomainTrim, OtherPlaneKindsAreLeftAlone)
{
  WlzIVertex2 vtx[2] = {{1, 2}, {3, 4}};
  WlzPolygonDomain *poly = WlzPolygonDomainNew(WLZ_POLYGON_INT, 2, vtx, 2, 1, nullptr);
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_POLYGON, 0, 1, 0, 9, 0, 9, nullptr);
  pd->domains[1].poly = WlzAssignPolygonDomain(poly, nullptr);
  EXPECT_EQ(WlzPlaneDomainTrim(pd, nullptr), WLZ_ERR_PLANEDOMAIN_TYPE);
  EXPECT_EQ(pd->domains[1].poly, poly);
  EXPECT_EQ(poly->nVertices, 2);
  EXPECT_EQ(pd->firstPlane, 0);
  EXPECT_EQ(pd->lastCol, 9);
  // Freeing the plane domain also drops the reference it took on the polygon.
  EXPECT_EQ(WlzFreePlaneDomain(pd), WLZ_ERR_NONE);

  // A voxel table over other planes than the domain's is refused.
  Obj obj(Obj3D(0, {Obj2D(RectDomain(0, 0, 0, 0), RectTable(0, 0, 0, 1, WLZ_GREY_INT, 0))}));
  // The voxel table is made to start one plane after the domain. The trim refuses this, and the
  // value is put back before the object is released.
  obj->values.vox->firstPlane = 1;
  EXPECT_EQ(WlzPlaneDomainTrim(obj->domain.p, obj->values.vox), WLZ_ERR_PLANE_DATA);
  obj->values.vox->firstPlane = 0;
  EXPECT_EQ(WlzPlaneDomainTrim(nullptr, nullptr), WLZ_ERR_DOMAIN_NULL);
}

TEST(ObjIsEmpty, EveryKind)
{
  Obj emptyObj(WlzEmptyObjNew(nullptr));
  Obj rect(Obj2D(RectDomain(0, 0, 0, 0)));
  Obj noIntervals(Obj2D(IntvlDomain(0, 0, 3, {{}, {}})));
  Obj some(Obj2D(IntvlDomain(0, 0, 3, {{}, {{1, 2}}})));
  // One plane has a single line with no intervals and the other plane is absent, so no plane has
  // content.
  Obj allEmpty3(Obj3D(0, {Obj2D(IntvlDomain(0, 0, 3, {{}})), nullptr}));
  Obj some3(Obj3D(0, {Obj2D(IntvlDomain(0, 0, 3, {{}})), Obj2D(RectDomain(0, 0, 0, 0))}));
  // A stack object with only its type set and no domain, used just to show that this type is
  // refused.
  WlzObject poly = {};
  poly.type = WLZ_2D_POLYGON;
  Obj noDomain(Obj2D(nullptr));
  struct Case
  {
    const char *name;
    WlzObject *obj;
    int empty;
    WlzErrorNum err;
  } cases[] = {
      {"empty object", emptyObj.get(), 1, WLZ_ERR_NONE},
      {"rectangle", rect.get(), 0, WLZ_ERR_NONE},
      {"no intervals", noIntervals.get(), 1, WLZ_ERR_NONE},
      {"some intervals", some.get(), 0, WLZ_ERR_NONE},
      {"3D all empty", allEmpty3.get(), 1, WLZ_ERR_NONE},
      {"3D one plane", some3.get(), 0, WLZ_ERR_NONE},
      {"NULL", nullptr, 0, WLZ_ERR_OBJECT_NULL},
      {"polygon", &poly, 0, WLZ_ERR_OBJECT_TYPE},
      {"no domain", noDomain.get(), 0, WLZ_ERR_DOMAIN_NULL},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // err starts as WLZ_ERR_UNSPECIFIED, so every case shows the error was written, including
    // WLZ_ERR_NONE.
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    EXPECT_EQ(WlzObjIsEmpty(c.obj, &err), c.empty);
    EXPECT_EQ(err, c.err);
  }
  // Changing the plane domain's type turns an object with content into a domain type error that
  // returns 0. The type is restored so the object is released as an interval plane domain.
  some3->domain.p->type = WLZ_PLANEDOMAIN_POLYGON;
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_EQ(WlzObjIsEmpty(some3.get(), &err), 0);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  some3->domain.p->type = WLZ_PLANEDOMAIN_DOMAIN;
}
