// Interval scans in the four raster directions, the line area, grey scans
// over every table kind and grey type, and the grey range.
#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <tuple>
#include <vector>
#include "WlzTestObjects.h"

using namespace wlzt;

namespace {

// One scan stop: the interval's line and absolute column ends, how many lines the scan moved to
// reach it, and how many intervals remain after it on that line.
struct Step
{
  int line, left, right, linesAdvanced, intervalsLeft;
  bool operator==(const Step &o) const
  {
    return line == o.line && left == o.left && right == o.right &&
           linesAdvanced == o.linesAdvanced && intervalsLeft == o.intervalsLeft;
  }
};

// Lets gtest print a mismatched step as its five numbers.
std::ostream &operator<<(std::ostream &os, const Step &s)
{
  return os << "{" << s.line << "," << s.left << "," << s.right << "," << s.linesAdvanced << ","
            << s.intervalsLeft << "}";
}

// Runs a scan to its end; the end must repeat on further steps.
std::vector<Step> Scan(WlzObject *obj, int dir, WlzErrorNum *end)
{
  WlzIntervalDomScanWSp iwsp;
  std::vector<Step> out;
  WlzErrorNum err = WlzIntervalDomScanInit(obj, &iwsp, dir);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // If init failed, the first test of the condition stops the loop before any step is taken.
  while(err == WLZ_ERR_NONE && (err = WlzIntervalDomScanNext(&iwsp)) == WLZ_ERR_NONE)
  {
    // At the start of every interval the column cursor sits on its left end and the columns left
    // equal its width, e.g. 22..24 gives 3.
    EXPECT_EQ(iwsp.colsLeft, iwsp.right - iwsp.left + 1);
    EXPECT_EQ(iwsp.colPos, iwsp.left);
    out.push_back({iwsp.line, iwsp.left, iwsp.right, iwsp.linesAdvanced, iwsp.intervalsLeft});
  }
  *end = err;
  // Only a normal end is probed again: two more steps must keep returning EOO rather than
  // restarting.
  if(err == WLZ_ERR_EOO)
  {
    EXPECT_EQ(WlzIntervalDomScanNext(&iwsp), WLZ_ERR_EOO);
    EXPECT_EQ(WlzIntervalDomScanNext(&iwsp), WLZ_ERR_EOO);
  }
  return out;
}

// Lines 10..13 with columns from 20; line 11 is empty, line 12 has three
// intervals.
WlzObject *HoledObject()
{
  return Obj2D(IntvlDomain(10, 20, 29, {{{22, 24}, {27, 29}}, {}, {{20, 21}, {25, 25}, {28, 29}},
                                        {{23, 26}}}));
}

} // namespace

TEST(IntervalScan, FourDirectionsOverHolesAndEmptyLines)
{
  Obj obj(HoledObject());
  const std::vector<Step> dir0 = {{10, 22, 24, 1, 1}, {10, 27, 29, 0, 0}, {12, 20, 21, 2, 2},
                                  {12, 25, 25, 0, 1}, {12, 28, 29, 0, 0}, {13, 23, 26, 1, 0}};
  // Direction 1: lines up, columns right to left.
  const std::vector<Step> dir1 = {{10, 27, 29, 1, 1}, {10, 22, 24, 0, 0}, {12, 28, 29, 2, 2},
                                  {12, 25, 25, 0, 1}, {12, 20, 21, 0, 0}, {13, 23, 26, 1, 0}};
  const std::vector<Step> dir2 = {{13, 23, 26, 1, 0}, {12, 20, 21, 1, 2}, {12, 25, 25, 0, 1},
                                  {12, 28, 29, 0, 0}, {10, 22, 24, 2, 1}, {10, 27, 29, 0, 0}};
  // Direction 3: lines and columns both reversed.
  const std::vector<Step> dir3 = {{13, 23, 26, 1, 0}, {12, 28, 29, 1, 2}, {12, 25, 25, 0, 1},
                                  {12, 20, 21, 0, 0}, {10, 27, 29, 2, 1}, {10, 22, 24, 0, 0}};
  const std::vector<Step> *want[] = {&dir0, &dir1, &dir2, &dir3};
  for(int dir = 0; dir < 4; ++dir)
  {
    SCOPED_TRACE(dir);
    WlzErrorNum end;
    EXPECT_EQ(Scan(obj.get(), dir, &end), *want[dir]);
    EXPECT_EQ(end, WLZ_ERR_EOO);
  }
}

TEST(IntervalScan, RectangleIsOneIntervalPerLineInEveryDirection)
{
  Obj obj(Obj2D(RectDomain(2, 4, 5, 9)));
  for(int dir = 0; dir < 4; ++dir)
  {
    SCOPED_TRACE(dir);
    WlzErrorNum end;
    std::vector<Step> got = Scan(obj.get(), dir, &end);
    EXPECT_EQ(end, WLZ_ERR_EOO);
    ASSERT_EQ(got.size(), 3u);
    for(size_t i = 0; i < 3; ++i)
    {
      int line = (dir < 2) ? 2 + (int)i : 4 - (int)i;
      EXPECT_EQ(got[i], (Step{line, 5, 9, 1, 0}));
    }
  }
}

TEST(IntervalScan, EmptyObjectEndsAtFirstStep)
{
  Obj obj(WlzEmptyObjNew(nullptr));
  WlzErrorNum end;
  EXPECT_TRUE(Scan(obj.get(), 0, &end).empty());
  EXPECT_EQ(end, WLZ_ERR_EOO);
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // An empty object has zero area with no error, not the -1 failure value.
  EXPECT_EQ(WlzLineArea(obj.get(), &err), 0);
  EXPECT_EQ(err, WLZ_ERR_NONE);
}

TEST(IntervalScan, InitErrors)
{
  Obj obj(HoledObject());
  Obj noDomain(Obj2D(nullptr));
  WlzIntervalDomScanWSp iwsp;
  // In turn: a null object, a null workspace, directions outside 0..3, a domain object without a
  // domain, and a null workspace when stepping.
  EXPECT_EQ(WlzIntervalDomScanInit(nullptr, &iwsp, 0), WLZ_ERR_OBJECT_NULL);
  EXPECT_EQ(WlzIntervalDomScanInit(obj.get(), nullptr, 0), WLZ_ERR_PARAM_NULL);
  EXPECT_EQ(WlzIntervalDomScanInit(obj.get(), &iwsp, 4), WLZ_ERR_RASTERDIR_TYPE);
  EXPECT_EQ(WlzIntervalDomScanInit(obj.get(), &iwsp, -1), WLZ_ERR_RASTERDIR_TYPE);
  EXPECT_EQ(WlzIntervalDomScanInit(noDomain.get(), &iwsp, 0), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzIntervalDomScanNext(nullptr), WLZ_ERR_PARAM_NULL);
  // A zeroed object with only the polygon type set is enough for the type check to refuse it.
  WlzObject poly = {};
  poly.type = WLZ_2D_POLYGON;
  EXPECT_EQ(WlzIntervalDomScanInit(&poly, &iwsp, 0), WLZ_ERR_OBJECT_TYPE);
}

// Intervals from a file can be anything: each bad kind ends the scan and the
// line area with an error instead of a short or wrapped run.
TEST(IntervalScan, MalformedIntervalsAreRefused)
{
  struct Case
  {
    const char *name;
    Line line;
    int firstCol;
  } cases[] = {
      {"reversed", {{5, 3}}, 0},
      {"unsorted", {{6, 8}, {1, 2}}, 0},
      {"overlapping", {{1, 5}, {5, 8}}, 0},
      {"right beyond 32 bits", {{INT_MAX - 1, INT_MAX}}, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Obj obj(Obj2D(IntvlDomain(0, c.firstCol, 10, {{{0, 1}}, c.line})));
    if(std::string(c.name) == "right beyond 32 bits")
    {
      // Stored relative to a firstCol that pushes the absolute end out.
      obj->domain.i->firstCol = 2;
    }
    for(int dir = 0; dir < 4; ++dir)
    {
      WlzErrorNum end;
      (void)Scan(obj.get(), dir, &end);
      EXPECT_EQ(end, WLZ_ERR_INTERVAL_DATA) << "direction " << dir;
    }
    WlzErrorNum err = WLZ_ERR_NONE;
    // The line area fails the same way: -1 with the interval error.
    EXPECT_EQ(WlzLineArea(obj.get(), &err), -1);
    EXPECT_EQ(err, WLZ_ERR_INTERVAL_DATA);
  }
}

TEST(IntervalScan, LinesAtTheEndsOfTheIntRange)
{
  // The line before INT_MIN and after INT_MAX is never formed as a signed
  // overflow (UBSan would stop the test).
  Obj low(Obj2D(IntvlDomain(INT_MIN, 0, 3, {{{0, 3}}, {{1, 1}}})));
  // Lines INT_MAX-1 and INT_MAX here, INT_MIN and INT_MIN+1 above, so in every direction the scan
  // steps off one end of the int range.
  Obj high(Obj2D(IntvlDomain(INT_MAX - 1, 0, 3, {{{0, 3}}, {{1, 1}}})));
  for(int dir = 0; dir < 4; ++dir)
  {
    WlzErrorNum end;
    // Two steps each, one per line, whatever the direction.
    EXPECT_EQ(Scan(low.get(), dir, &end).size(), 2u);
    EXPECT_EQ(end, WLZ_ERR_EOO);
    EXPECT_EQ(Scan(high.get(), dir, &end).size(), 2u);
    EXPECT_EQ(end, WLZ_ERR_EOO);
  }
  // A rectangle whose run does not fit an int cannot be scanned.
  Obj wide(Obj2D(RectDomain(0, 0, INT_MIN, INT_MAX)));
  WlzIntervalDomScanWSp iwsp;
  // Columns INT_MIN..INT_MAX make a run of 2^32 columns, more than the int column count can hold,
  // so init refuses the domain.
  EXPECT_EQ(WlzIntervalDomScanInit(wide.get(), &iwsp, 0), WLZ_ERR_DOMAIN_DATA);
}

TEST(LineArea, CountsGapsNotEmptyLinesIn64Bits)
{
  struct Case
  {
    const char *name;
    WlzObject *obj;
    int64_t area;
  } cases[] = {
      {"gap counts", Obj2D(IntvlDomain(0, 0, 9, {{{0, 2}, {5, 9}}})), 10},
      {"holed", HoledObject(), 8 + 0 + 10 + 4},
      {"rectangle", Obj2D(RectDomain(2, 4, 5, 9)), 15},
      {"beyond 32 bits", Obj2D(RectDomain(0, 99999, 0, 99999)), 10000000000LL},
  };
  // These objects are not held by Obj, so each is freed at the end of its round.
  for(Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    // The rectangle 0..99999 by 0..99999 sums to 10^10, beyond any 32-bit count, so the area is
    // compared as int64_t.
    EXPECT_EQ(WlzLineArea(c.obj, &err), c.area);
    EXPECT_EQ(err, WLZ_ERR_NONE);
    (void)WlzFreeObj(c.obj);
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  // Failures give -1 with the error set.
  EXPECT_EQ(WlzLineArea(nullptr, &err), -1);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_NULL);
  Obj noDomain(Obj2D(nullptr));
  EXPECT_EQ(WlzLineArea(noDomain.get(), &err), -1);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
}

// ------------------------------------------------------------ grey scans

namespace {

double Val(int line, int col) { return (line * 11 + col * 5) % 97 + 3; }

// Every interval's values, read through curValues, against the builder's.
void ExpectGreyScanReads(WlzObject *obj, WlzGreyType t)
{
  WlzIntervalDomScanWSp iwsp;
  WlzGreyScanWSp gwsp;
  // Init links the two workspaces both ways and takes the grey type from the table.
  ASSERT_EQ(WlzGreyScanInit(obj, &iwsp, &gwsp), WLZ_ERR_NONE);
  EXPECT_EQ(gwsp.greyType, t);
  EXPECT_EQ(iwsp.greyWSp, &gwsp);
  EXPECT_EQ(gwsp.scanWSp, &iwsp);
  int intervals = 0;
  WlzErrorNum err;
  while((err = WlzGreyScanNext(&iwsp)) == WLZ_ERR_NONE)
  {
    ++intervals;
    // The interval's values start at curValues, GreySize(t) bytes apart; each is copied into a
    // WlzGreyV so every width is read the same way from a byte pointer.
    for(int k = 0; k < iwsp.colsLeft; ++k)
    {
      WlzGreyV v;
      std::memcpy(&v, gwsp.curValues.ubp + k * GreySize(t), GreySize(t));
      ASSERT_EQ(GreyAsDouble(v, t), Val(iwsp.line, iwsp.left + k))
          << "line " << iwsp.line << " col " << iwsp.left + k;
    }
  }
  EXPECT_EQ(err, WLZ_ERR_EOO);
  EXPECT_EQ(WlzGreyScanNext(&iwsp), WLZ_ERR_EOO);
  EXPECT_EQ(intervals, 6);
}

} // namespace

TEST(GreyScan, PointsAtEveryIntervalsValuesForEveryKindAndType)
{
  const WlzGreyType types[] = {WLZ_GREY_INT, WLZ_GREY_SHORT, WLZ_GREY_UBYTE,
                               WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, WLZ_GREY_RGBA};
  const WlzGreyTableKind kinds[] = {WLZ_GREY_TAB_RAGR, WLZ_GREY_TAB_RECT, WLZ_GREY_TAB_INTL};
  // Three table kinds times six grey types, each on a fresh holed object.
  for(WlzGreyTableKind kind : kinds)
  {
    for(WlzGreyType t : types)
    {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " type " << t);
      Obj obj(HoledObject());
      // The table is built over the object's own domain and filled from Val; WlzAssignValues gives
      // the object its reference.
      obj->values = WlzAssignValues(TableFor(obj->domain.i, kind, t, 0.0, Val), nullptr);
      ExpectGreyScanReads(obj.get(), t);
    }
  }
}

TEST(GreyScan, RaggedLineStartingLeftOfTheInterval)
{
  // The value line of line 0 covers relative columns 2..9; an interval that
  // starts at relative 5 begins 3 values into it.
  Obj obj(Obj2D(IntvlDomain(0, 100, 109, {{{105, 107}}})));
  WlzValues v = RagRTable(obj->domain.i, WLZ_GREY_UBYTE, 0.0, Val);
  // Keeps the first run so its three values can be moved into the wider line.
  WlzGreyP run = v.v->valueLines[0].values;
  WlzGreyP wide;
  // The 8-value block is held on the table's free stack, so it is released with the table.
  wide.v = HoldBlock(&v.v->freeStack, 8);
  (void)WlzValueLineSet(v.v, 0, 102, 109, wide);
  // Absolute 102..109 is stored relative to origin 100 as 2..9; the interval starts at column 105,
  // 105 - 102 = 3 values in, so the three values go there.
  std::memcpy(wide.ubp + 3, run.ubp, 3);
  obj->values = WlzAssignValues(v, nullptr);
  WlzIntervalDomScanWSp iwsp;
  WlzGreyScanWSp gwsp;
  ASSERT_EQ(WlzGreyScanInit(obj.get(), &iwsp, &gwsp), WLZ_ERR_NONE);
  ASSERT_EQ(WlzGreyScanNext(&iwsp), WLZ_ERR_NONE);
  // The scan offsets into the value line by the interval's start, not the line's.
  EXPECT_EQ(gwsp.curValues.ubp, wide.ubp + 3);
  EXPECT_EQ(gwsp.curValueLine.ragr, v.v->valueLines);
}

// A table that does not hold an interval's whole run is refused before the
// caller reads or writes through the pointer.
TEST(GreyScan, TableNotCoveringTheDomainIsRefused)
{
  struct Case
  {
    const char *name;
    WlzGreyTableKind kind;
    std::function<void(WlzObject *)> spoil;
  } cases[] = {
      {"ragged line too short", WLZ_GREY_TAB_RAGR,
       [](WlzObject *o) { o->values.v->valueLines[2].lastCol -= 1; }},
      {"ragged line starts late", WLZ_GREY_TAB_RAGR,
       [](WlzObject *o) { o->values.v->valueLines[0].firstCol += 1; }},
      {"ragged table too few lines", WLZ_GREY_TAB_RAGR,
       [](WlzObject *o) { o->values.v->lastLine = 12; }},
      {"rectangle too narrow", WLZ_GREY_TAB_RECT, [](WlzObject *o) { o->values.r->width = 9; }},
      {"rectangle starts right of the domain", WLZ_GREY_TAB_RECT,
       [](WlzObject *o) { o->values.r->firstCol = 21; }},
      {"rectangle too few lines", WLZ_GREY_TAB_RECT,
       [](WlzObject *o) { o->values.r->firstLine = 11; }},
      {"interval table gap", WLZ_GREY_TAB_INTL,
       [](WlzObject *o) { o->values.i->valueIntervalLines[2].valueIntervals[1].lastCol = -1; }},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Obj obj(HoledObject());
    obj->values = WlzAssignValues(TableFor(obj->domain.i, c.kind, WLZ_GREY_INT, 0.0), nullptr);
    c.spoil(obj.get());
    WlzIntervalDomScanWSp iwsp;
    WlzGreyScanWSp gwsp;
    // Init succeeds; the shortfall is found only when the scan reaches the uncovered interval.
    ASSERT_EQ(WlzGreyScanInit(obj.get(), &iwsp, &gwsp), WLZ_ERR_NONE);
    WlzErrorNum err;
    while((err = WlzGreyScanNext(&iwsp)) == WLZ_ERR_NONE) {}
    EXPECT_EQ(err, WLZ_ERR_VALUES_DATA);
    WlzPixelV mn, mx;
    // The grey range reports the same error.
    EXPECT_EQ(WlzGreyRange(obj.get(), &mn, &mx), WLZ_ERR_VALUES_DATA);
  }
}

TEST(GreyScan, InitErrors)
{
  Obj obj(HoledObject());
  WlzIntervalDomScanWSp iwsp;
  WlzGreyScanWSp gwsp;
  EXPECT_EQ(WlzGreyScanInit(nullptr, &iwsp, &gwsp), WLZ_ERR_OBJECT_NULL);
  EXPECT_EQ(WlzGreyScanInitWSp(obj.get(), &iwsp, nullptr, 0), WLZ_ERR_PARAM_NULL);
  // The holed object has a domain but no values.
  EXPECT_EQ(WlzGreyScanInit(obj.get(), &iwsp, &gwsp), WLZ_ERR_VALUES_NULL);
}

// -------------------------------------------------------------- grey range

namespace {

// A one-line object holding the given values, one column each.
WlzObject *Row(WlzGreyType t, const std::vector<double> &vals, int line = 0)
{
  // Domain columns 0..n-1 on one line; the table is given n as its width to match, and the value
  // source reads vals by column index.
  WlzIntervalDomain *d = RectDomain(line, line, 0, (int)vals.size() - 1);
  return Obj2D(d, RectTable(line, line, 0, (int)vals.size(), t, 0.0,
                            [vals](int, int k) { return vals[k]; }));
}

} // namespace

TEST(GreyRange, ComparesInTheTablesGreyType)
{
  struct Case
  {
    WlzGreyType t;
    std::vector<double> vals;
    double mn, mx;
  } cases[] = {
      {WLZ_GREY_INT, {7, -3, 12, 0}, -3, 12},
      {WLZ_GREY_SHORT, {7, -3, 12, 0}, -3, 12},
      {WLZ_GREY_UBYTE, {200, 10}, 10, 200},
      {WLZ_GREY_FLOAT, {1.5, -2.25, 0.5}, -2.25, 1.5},
      {WLZ_GREY_DOUBLE, {1e300, -1e-300, 0}, -1e-300, 1e300},
      // Channels from the lowest byte up: 64,48,32,16 and 16,32,48,64.
      {WLZ_GREY_RGBA, {0x10203040u, 0x40302010u}, 0x10202010u, 0x40303040u},
  };
  for(const Case &c : cases)
  {
    // RGBA channels are ranged one by one: minima 16,32,32,16 pack to 0x10202010 and maxima
    // 64,48,48,64 to 0x40303040; the double row's minimum is -1e-300, just below 0.
    SCOPED_TRACE(c.t);
    Obj obj(Row(c.t, c.vals));
    WlzPixelV mn, mx;
    ASSERT_EQ(WlzGreyRange(obj.get(), &mn, &mx), WLZ_ERR_NONE);
    // The results take the table's grey type.
    EXPECT_EQ(mn.type, c.t);
    EXPECT_EQ(mx.type, c.t);
    EXPECT_EQ(GreyAsDouble(mn.value, c.t), c.mn);
    EXPECT_EQ(GreyAsDouble(mx.value, c.t), c.mx);
  }
}

TEST(GreyRange, ThreeDMergesPlanesAndSkipsEmptyOnes)
{
  // An empty middle plane (a domain without intervals) must not pull the
  // minimum down to a made-up zero.
  WlzObject *empty = Obj2D(IntvlDomain(0, 0, 1, {{}}));
  empty->values = WlzAssignValues(RagRTable(empty->domain.i, WLZ_GREY_INT, 0.0), nullptr);
  // Planes from 4: a row 10..20, the empty plane, a null plane and a row with 5 and 30, so the
  // merged range is 5..30.
  Obj obj(Obj3D(4, {Row(WLZ_GREY_INT, {10, 20, 15}), empty, nullptr,
                    Row(WLZ_GREY_INT, {5, 30})}));
  WlzPixelV mn, mx;
  ASSERT_EQ(WlzGreyRange(obj.get(), &mn, &mx), WLZ_ERR_NONE);
  EXPECT_EQ(mn.type, WLZ_GREY_INT);
  EXPECT_EQ(mn.value.inv, 5);
  EXPECT_EQ(mx.value.inv, 30);

  // Int and short planes cannot be merged into one range.
  Obj mixed(Obj3D(0, {Row(WLZ_GREY_INT, {1}), Row(WLZ_GREY_SHORT, {2})}));
  EXPECT_EQ(WlzGreyRange(mixed.get(), &mn, &mx), WLZ_ERR_VALUES_DATA);
}

TEST(GreyRange, NoValueVisitedGivesDefinedZeros)
{
  // Two lines without intervals, so no value is visited.
  Obj obj(Obj2D(IntvlDomain(0, 0, 3, {{}, {}})));
  obj->values = WlzAssignValues(RagRTable(obj->domain.i, WLZ_GREY_SHORT, 9.0), nullptr);
  WlzPixelV mn, mx;
  // Filled with a byte pattern so the checks see that both results were written.
  std::memset(&mn, 0xa5, sizeof(mn));
  std::memset(&mx, 0xa5, sizeof(mx));
  ASSERT_EQ(WlzGreyRange(obj.get(), &mn, &mx), WLZ_ERR_NONE);
  EXPECT_EQ(mn.type, WLZ_GREY_SHORT);
  EXPECT_EQ(mn.value.shv, 0);
  EXPECT_EQ(mx.value.shv, 0);

  // With only null planes the result is an int zero.
  Obj none(Obj3D(0, {nullptr, nullptr}));
  std::memset(&mn, 0xa5, sizeof(mn));
  ASSERT_EQ(WlzGreyRange(none.get(), &mn, &mx), WLZ_ERR_NONE);
  EXPECT_EQ(mn.type, WLZ_GREY_INT);
  EXPECT_EQ(mn.value.inv, 0);
}

TEST(GreyRange, TransformedObjectsAndErrors)
{
  // An affine-transformed wrapper around the ubyte row {9, 4}; its range still comes from those
  // values.
  Obj trans(TransObj(Row(WLZ_GREY_UBYTE, {9, 4}), WLZ_TRANSFORM_2D_AFFINE, 3, 0));
  WlzPixelV mn, mx;
  ASSERT_EQ(WlzGreyRange(trans.get(), &mn, &mx), WLZ_ERR_NONE);
  EXPECT_EQ(mn.value.ubv, 4);
  EXPECT_EQ(mx.value.ubv, 9);

  Obj noValues(HoledObject());
  Obj noDomain(Obj2D(nullptr));
  EXPECT_EQ(WlzGreyRange(nullptr, &mn, &mx), WLZ_ERR_OBJECT_NULL);
  EXPECT_EQ(WlzGreyRange(noDomain.get(), &mn, &mx), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGreyRange(noValues.get(), &mn, &mx), WLZ_ERR_VALUES_NULL);
  // A null output is refused even for an object whose range can be found.
  EXPECT_EQ(WlzGreyRange(trans.get(), nullptr, &mx), WLZ_ERR_PARAM_NULL);
}
