// Random access to grey values through the workspace (2D, 3D, under affine
// transforms) and the background of every object kind.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "AllocFailLoop.h"
#include "WlzTestObjects.h"

using namespace wlzt;

namespace {

double Val(int line, int col) { return (line * 13 + col * 7) % 101 + 2; }

struct WspDeleter
{
  void operator()(WlzGreyValueWSp *w) const { WlzGreyValueFreeWSp(w); }
};
using Wsp = std::unique_ptr<WlzGreyValueWSp, WspDeleter>;

Wsp MakeWsp(WlzObject *obj, WlzErrorNum want = WLZ_ERR_NONE)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Wsp w(WlzGreyValueMakeWSp(obj, &err));
  EXPECT_EQ(err, want);
  EXPECT_EQ(w == nullptr, want != WLZ_ERR_NONE);
  return w;
}

// Whether (line, col) lies in one of the runs of a fixture's lines.
bool Inside(const std::vector<Line> &lines, int firstLine, int line, int col)
{
  if(line < firstLine || line >= firstLine + (int)lines.size()) return false;
  for(const auto &lr : lines[line - firstLine])
    if(col >= lr.first && col <= lr.second) return true;
  return false;
}

// Lines 10..13 from column 20, with an empty line and a line of three
// intervals.
const std::vector<Line> kLines = {
    {{22, 24}, {27, 29}}, {}, {{20, 21}, {25, 25}, {28, 29}}, {{23, 26}}};

WlzObject *Holed(WlzGreyTableKind kind, WlzGreyType t, double bg)
{
  WlzObject *o = Obj2D(IntvlDomain(10, 20, 29, kLines));
  o->values = WlzAssignValues(TableFor(o->domain.i, kind, t, bg, Val), nullptr);
  return o;
}

const WlzGreyType kTypes[] = {WLZ_GREY_INT, WLZ_GREY_SHORT, WLZ_GREY_UBYTE,
                              WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, WLZ_GREY_RGBA};
const WlzGreyTableKind kKinds[] = {WLZ_GREY_TAB_RAGR, WLZ_GREY_TAB_RECT, WLZ_GREY_TAB_INTL};

} // namespace

TEST(GreyValueWSp, MakeErrors)
{
  MakeWsp(nullptr, WLZ_ERR_PARAM_DATA);
  WlzObject poly = {};
  poly.type = WLZ_2D_POLYGON;
  MakeWsp(&poly, WLZ_ERR_OBJECT_TYPE);
  Obj noValues(Obj2D(IntvlDomain(0, 0, 3, {{{0, 3}}})));
  MakeWsp(noValues.get(), WLZ_ERR_VALUES_NULL);
  Obj noDomain(Obj2D(nullptr));
  MakeWsp(noDomain.get(), WLZ_ERR_DOMAIN_NULL);

  // The table's background must have the table's grey type.
  Obj badBg(Holed(WLZ_GREY_TAB_RAGR, WLZ_GREY_INT, 0));
  badBg->values.v->background.type = WLZ_GREY_SHORT;
  MakeWsp(badBg.get(), WLZ_ERR_VALUES_DATA);
  Obj badCode(Holed(WLZ_GREY_TAB_RECT, WLZ_GREY_INT, 0));
  badCode->values.r->type = 16;
  MakeWsp(badCode.get(), WLZ_ERR_GREY_TYPE);
  Obj badDomain(Holed(WLZ_GREY_TAB_RAGR, WLZ_GREY_INT, 0));
  badDomain->domain.i->type = 3;
  MakeWsp(badDomain.get(), WLZ_ERR_DOMAIN_TYPE);
}

// Every position of the box and a margin around it, for every table kind
// and grey type: the stored value inside, the background (flagged, pointed
// at the workspace) in the holes, between intervals and outside.
TEST(GreyValueWSp, TwoDLookupAgreesWithTheDomainEverywhere)
{
  for(WlzGreyTableKind kind : kKinds)
  {
    for(WlzGreyType t : kTypes)
    {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " type " << t);
      Obj obj(Holed(kind, t, 1.0));
      Wsp w = MakeWsp(obj.get());
      ASSERT_TRUE(w);
      EXPECT_EQ(w->greyType, t);
      EXPECT_EQ(w->tableKind, kind);
      for(int l = 8; l <= 15; ++l)
      {
        for(int k = 18; k <= 31; ++k)
        {
          WlzGreyValueGet(w.get(), 0.0, l, k);
          const bool in = Inside(kLines, 10, l, k);
          ASSERT_EQ(w->bgFlag, in ? 0 : 1) << l << "," << k;
          ASSERT_EQ(GreyAsDouble(w->greyValues[0], t), in ? Val(l, k) : 1.0) << l << "," << k;
          if(!in)
          {
            ASSERT_EQ(w->valuePtrs[0].v, (void *)&w->greyValues[0]);
          }
        }
      }
    }
  }
}

TEST(GreyValueWSp, PointerIntoTheTableAndTruncationTowardZero)
{
  Obj obj(Obj2D(RectDomain(0, 1, 0, 3), RectTable(0, 1, 0, 4, WLZ_GREY_SHORT, 0, Val)));
  Wsp w = MakeWsp(obj.get());
  WlzGreyValueGet(w.get(), 0, 1, 2);
  EXPECT_EQ(w->valuePtrs[0].shp, obj->values.r->values.shp + 4 + 2);
  // -0.5 and 0.9 both name column 0, 2.9 names column 2.
  const double cols[] = {-0.5, 0.9, 2.9};
  const int want[] = {0, 0, 2};
  for(int i = 0; i < 3; ++i)
  {
    WlzGreyValueGet(w.get(), 0, 1, cols[i]);
    EXPECT_EQ(w->bgFlag, 0);
    EXPECT_EQ(w->greyValues[0].shv, Val(1, want[i]));
  }
  // Positions no int can name lie outside: no undefined conversion.
  const double far[] = {1e10, -1e10, std::nan(""), std::numeric_limits<double>::infinity(),
                        2147483648.0};
  for(double f : far)
  {
    WlzGreyValueGet(w.get(), 0, 1, f);
    EXPECT_EQ(w->bgFlag, 1) << f;
    WlzGreyValueGet(w.get(), 0, f, 1);
    EXPECT_EQ(w->bgFlag, 1) << f;
  }
  WlzGreyValueGet(nullptr, 0, 0, 0);
  WlzGreyValueFreeWSp(nullptr);
}

// Tables that a lookup would read out of bounds are refused when the
// workspace is made.
TEST(GreyValueWSp, TableNotCoveringItsDomainIsRefused)
{
  struct Case
  {
    const char *name;
    WlzGreyTableKind kind;
    std::function<void(WlzObject *)> spoil;
  } cases[] = {
      {"ragged line short", WLZ_GREY_TAB_RAGR,
       [](WlzObject *o) { o->values.v->valueLines[3].lastCol -= 1; }},
      {"ragged line missing", WLZ_GREY_TAB_RAGR,
       [](WlzObject *o) { o->values.v->valueLines[0].values.v = nullptr; }},
      {"ragged lines too few", WLZ_GREY_TAB_RAGR, [](WlzObject *o) { o->values.v->firstLine = 11; }},
      {"rectangle narrow", WLZ_GREY_TAB_RECT, [](WlzObject *o) { o->values.r->width = 9; }},
      {"rectangle lines too few", WLZ_GREY_TAB_RECT, [](WlzObject *o) { o->values.r->lastLine = 12; }},
      {"rectangle shifted", WLZ_GREY_TAB_RECT, [](WlzObject *o) { o->values.r->firstCol = 21; }},
      {"interval line without intervals", WLZ_GREY_TAB_INTL,
       [](WlzObject *o) { o->values.i->valueIntervalLines[2].valueIntervals = nullptr; }},
      {"interval table lines too few", WLZ_GREY_TAB_INTL,
       [](WlzObject *o) { o->values.i->lastLine = 11; }},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Obj obj(Holed(c.kind, WLZ_GREY_UBYTE, 0));
    c.spoil(obj.get());
    MakeWsp(obj.get(), WLZ_ERR_VALUES_DATA);
  }
  // A table wider than its domain is fine: only reachable pixels count.
  Obj wide(Obj2D(IntvlDomain(0, 5, 6, {{{5, 6}}}), RectTable(-3, 3, 0, 20, WLZ_GREY_INT, 0)));
  MakeWsp(wide.get());
}

TEST(GreyValueWSp, UnsortedIntervalsAreRefused)
{
  Obj obj(Obj2D(IntvlDomain(0, 0, 9, {{{5, 6}, {0, 2}}}),
                RectTable(0, 0, 0, 10, WLZ_GREY_INT, 0)));
  MakeWsp(obj.get(), WLZ_ERR_INTERVAL_DATA);
}

// ------------------------------------------------------------------ 3D

namespace {

WlzObject *RectPlane(WlzGreyType t, int plane, double bg = 0.0)
{
  return Obj2D(RectDomain(0, 2, 0, 3), RectTable(0, 2, 0, 4, t, bg,
                                                  [plane](int l, int k) { return plane * 40 + l * 4 + k; }));
}

} // namespace

TEST(GreyValueWSp, ThreeDStartsAtTheFirstPlaneWithATable)
{
  // Plane 5 has a domain but no table; planes 6 and 7 hold rectangles.
  WlzObject *bare = Obj2D(RectDomain(0, 2, 0, 3));
  Obj obj(Obj3D(5, {bare, RectPlane(WLZ_GREY_INT, 6, 3.0), RectPlane(WLZ_GREY_INT, 7)}));
  Wsp w = MakeWsp(obj.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->curPlane, 6);
  EXPECT_EQ(w->tableKind, WLZ_GREY_TAB_RECT);
  EXPECT_EQ(w->background.inv, 3);
  WlzGreyValueGet(w.get(), 7, 2, 3);
  EXPECT_EQ(w->greyValues[0].inv, 7 * 40 + 2 * 4 + 3);
  EXPECT_EQ(w->curPlane, 7);
  // The table-less plane answers the background and keeps the current one.
  WlzGreyValueGet(w.get(), 5, 1, 1);
  EXPECT_EQ(w->bgFlag, 1);
  EXPECT_EQ(w->greyValues[0].inv, 3);
  EXPECT_EQ(w->curPlane, 7);
  WlzGreyValueGet(w.get(), 4, 1, 1);
  EXPECT_EQ(w->bgFlag, 1);
  WlzGreyValueGet(w.get(), 8, 1, 1);
  EXPECT_EQ(w->bgFlag, 1);
}

// The volume import's order: the plane varies fastest, so every lookup
// moves the current plane; planes without anything to read (no table, an
// empty table, no domain) answer the background and are never read.
TEST(GreyValueWSp, ThreeDPlaneFastestSweep)
{
  WlzObject *emptyTab = RectPlane(WLZ_GREY_UBYTE, 2);
  emptyTab->values.core->type = WLZ_EMPTY_OBJ;
  WlzObject *noDomain = RectPlane(WLZ_GREY_UBYTE, 4);
  Obj obj(Obj3D(0, {RectPlane(WLZ_GREY_UBYTE, 0, 9), nullptr, emptyTab, RectPlane(WLZ_GREY_UBYTE, 3),
                    noDomain, RectPlane(WLZ_GREY_UBYTE, 5)}, 9, WLZ_GREY_UBYTE));
  (void)WlzFreeDomain(obj->domain.p->domains[4]);
  obj->domain.p->domains[4].core = nullptr;
  Wsp w = MakeWsp(obj.get());
  ASSERT_TRUE(w);
  for(int l = -1; l <= 3; ++l)
    for(int k = -1; k <= 4; ++k)
      for(int p = -1; p <= 6; ++p)
      {
        WlzGreyValueGet(w.get(), p, l, k);
        const bool in = (p == 0 || p == 3 || p == 5) && l >= 0 && l <= 2 && k >= 0 && k <= 3;
        ASSERT_EQ(w->bgFlag, in ? 0 : 1) << p << "," << l << "," << k;
        ASSERT_EQ(w->greyValues[0].ubv, in ? p * 40 + l * 4 + k : 9) << p << "," << l << "," << k;
      }
}

TEST(GreyValueWSp, ThreeDChecksEveryPlane)
{
  Obj mixed(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0), RectPlane(WLZ_GREY_SHORT, 1)}));
  MakeWsp(mixed.get(), WLZ_ERR_VALUES_DATA);

  // A later plane whose domain is not an interval domain.
  Obj badType(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0), RectPlane(WLZ_GREY_INT, 1)}));
  badType->domain.p->domains[1].i->type = 10;
  MakeWsp(badType.get(), WLZ_ERR_DOMAIN_TYPE);

  // A later plane whose table does not cover its domain.
  Obj narrow(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0), RectPlane(WLZ_GREY_INT, 1)}));
  narrow->values.vox->planeValues[1].r->width = 3;
  MakeWsp(narrow.get(), WLZ_ERR_VALUES_DATA);

  Obj noTables(Obj3D(0, {Obj2D(RectDomain(0, 0, 0, 0)), nullptr}));
  MakeWsp(noTables.get(), WLZ_ERR_VALUES_DATA);

  Obj polygons(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0)}));
  polygons->domain.p->type = WLZ_PLANEDOMAIN_POLYGON;
  MakeWsp(polygons.get(), WLZ_ERR_DOMAIN_TYPE);
  polygons->domain.p->type = WLZ_PLANEDOMAIN_DOMAIN;

  // A voxel table over fewer planes than the plane domain: the planes it
  // lacks have no table, and nothing is read past its array.
  Obj shortVox(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0), RectPlane(WLZ_GREY_INT, 1)}));
  shortVox->values.vox->lastPlane = 0;
  Wsp w = MakeWsp(shortVox.get());
  WlzGreyValueGet(w.get(), 1, 0, 0);
  EXPECT_EQ(w->bgFlag, 1);
  shortVox->values.vox->lastPlane = 1;
}

// ----------------------------------------------------------- transforms

TEST(GreyValueWSp, TranslationMovesTheLookup)
{
  // Shifted right by 5: column 15 of the outer object is column 10 inside.
  Obj obj(TransObj(Obj2D(RectDomain(0, 3, 8, 12), RectTable(0, 3, 8, 5, WLZ_GREY_INT, -1, Val)),
                   WLZ_TRANSFORM_2D_AFFINE, 5, 0));
  Wsp w = MakeWsp(obj.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->objType, WLZ_2D_DOMAINOBJ);
  WlzGreyValueGet(w.get(), 0, 2, 15);
  EXPECT_EQ(w->bgFlag, 0);
  EXPECT_EQ(w->greyValues[0].inv, Val(2, 10));
  WlzGreyValueGet(w.get(), 0, 2, 12);
  EXPECT_EQ(w->bgFlag, 1);

  // Two translations in a chain add up.
  Obj chain(TransObj(TransObj(Obj2D(RectDomain(0, 3, 8, 12),
                                    RectTable(0, 3, 8, 5, WLZ_GREY_INT, -1, Val)),
                              WLZ_TRANSFORM_2D_AFFINE, 2, 1),
                     WLZ_TRANSFORM_2D_AFFINE, 3, 0));
  Wsp wc = MakeWsp(chain.get());
  WlzGreyValueGet(wc.get(), 0, 3, 15);
  EXPECT_EQ(wc->bgFlag, 0);
  EXPECT_EQ(wc->greyValues[0].inv, Val(2, 10));

  // 3D: the plane moves too.
  Obj obj3(TransObj(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0), RectPlane(WLZ_GREY_INT, 1)}),
                    WLZ_TRANSFORM_3D_AFFINE, 1, 0, 10));
  Wsp w3 = MakeWsp(obj3.get());
  WlzGreyValueGet(w3.get(), 11, 2, 1);
  EXPECT_EQ(w3->bgFlag, 0);
  EXPECT_EQ(w3->greyValues[0].inv, 40 + 2 * 4 + 0);

  // A transform that maps beyond 32 bits answers the background.
  Obj far(TransObj(Obj2D(RectDomain(0, 3, 8, 12), RectTable(0, 3, 8, 5, WLZ_GREY_INT, -1, Val)),
                   WLZ_TRANSFORM_2D_AFFINE, 1e12, 0));
  Wsp wf = MakeWsp(far.get());
  WlzGreyValueGet(wf.get(), 0, 1, 9);
  EXPECT_EQ(wf->bgFlag, 1);
  EXPECT_EQ(wf->greyValues[0].inv, -1);
}

// The lookup and the bounding box must agree on where a transformed object
// lies: the volume import samples exactly the box.  Every voxel of the box
// of these objects is stored inside, and each reads the inner voxel it
// came from.
TEST(GreyValueWSp, LookupAgreesWithTheBoundingBoxOfTransformedObjects)
{
  // Outer transform scales x by 2, the inner one moves by +5: inner column c
  // lies at 2 * (c + 5) outside, so the box runs over columns 10..16.
  Obj chain(TransObj(TransObj(Obj2D(RectDomain(0, 0, 0, 3), RectTable(0, 0, 0, 4, WLZ_GREY_INT, -1, Val)),
                              WLZ_TRANSFORM_2D_AFFINE, 5, 0),
                     WLZ_TRANSFORM_2D_AFFINE, 0, 0));
  chain->domain.t->mat[0][0] = 2.0;
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzIBox3 box = WlzBoundingBox3I(chain.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(box.xMin, 10);
  EXPECT_EQ(box.xMax, 16);
  Wsp w = MakeWsp(chain.get());
  ASSERT_TRUE(w);
  for(int c = 0; c <= 3; ++c)
  {
    WlzGreyValueGet(w.get(), 0, 0, 2 * (c + 5));
    EXPECT_EQ(w->bgFlag, 0) << c;
    EXPECT_EQ(w->greyValues[0].inv, Val(0, c)) << c;
  }

  // A 2D transform over a 3D object moves every plane alike; the plane
  // passes through, as it does for the box.
  Obj moved(TransObj(Obj3D(3, {RectPlane(WLZ_GREY_INT, 3), RectPlane(WLZ_GREY_INT, 4)}),
                     WLZ_TRANSFORM_2D_AFFINE, 1, 2));
  box = WlzBoundingBox3I(moved.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  Wsp w3 = MakeWsp(moved.get());
  ASSERT_TRUE(w3);
  int voxels = 0;
  for(int k = box.xMin; k <= box.xMax; ++k)
    for(int l = box.yMin; l <= box.yMax; ++l)
      for(int p = box.zMin; p <= box.zMax; ++p)
      {
        WlzGreyValueGet(w3.get(), p, l, k);
        ASSERT_EQ(w3->bgFlag, 0) << p << "," << l << "," << k;
        ASSERT_EQ(w3->greyValues[0].inv, p * 40 + (l - 2) * 4 + (k - 1)) << p << "," << l << "," << k;
        ++voxels;
      }
  EXPECT_EQ(voxels, 2 * 3 * 4);
}

TEST(GreyValueWSp, TransformOfTheWrongFamilyIsRefused)
{
  Obj threeOverTwo(TransObj(Obj2D(RectDomain(0, 0, 0, 0), RectTable(0, 0, 0, 1, WLZ_GREY_INT, 0)),
                            WLZ_TRANSFORM_3D_AFFINE, 0, 0));
  MakeWsp(threeOverTwo.get(), WLZ_ERR_TRANSFORM_TYPE);

  Obj singular(TransObj(Obj2D(RectDomain(0, 0, 0, 0), RectTable(0, 0, 0, 1, WLZ_GREY_INT, 0)),
                        WLZ_TRANSFORM_2D_AFFINE, 0, 0));
  singular->domain.t->mat[1][1] = 0.0;
  MakeWsp(singular.get(), WLZ_ERR_TRANSFORM_DATA);

  Obj noInner(TransObj(nullptr, WLZ_TRANSFORM_2D_AFFINE, 0, 0));
  MakeWsp(noInner.get(), WLZ_ERR_OBJECT_NULL);
}

// ----------------------------------------------------------- background

TEST(Background, EveryObjectKind)
{
  Obj flt(Holed(WLZ_GREY_TAB_RAGR, WLZ_GREY_FLOAT, 1.5));
  Obj rect(Holed(WLZ_GREY_TAB_RECT, WLZ_GREY_SHORT, -4));
  Obj intl(Holed(WLZ_GREY_TAB_INTL, WLZ_GREY_UBYTE, 200));
  Obj bare(Obj2D(RectDomain(0, 0, 0, 0)));
  Obj vox(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0)}, 17, WLZ_GREY_INT));
  Obj trans(TransObj(Holed(WLZ_GREY_TAB_RECT, WLZ_GREY_DOUBLE, 0.25), WLZ_TRANSFORM_2D_AFFINE, 1, 1));
  Obj empty(WlzEmptyObjNew(nullptr));
  struct Case
  {
    const char *name;
    WlzObject *obj;
    WlzGreyType t;
    double v;
  } cases[] = {
      {"float ragged", flt.get(), WLZ_GREY_FLOAT, 1.5},
      {"short rectangle", rect.get(), WLZ_GREY_SHORT, -4},
      {"ubyte per interval", intl.get(), WLZ_GREY_UBYTE, 200},
      {"no values", bare.get(), WLZ_GREY_INT, 0},
      {"voxel table", vox.get(), WLZ_GREY_INT, 17},
      {"transformed", trans.get(), WLZ_GREY_DOUBLE, 0.25},
      {"empty", empty.get(), WLZ_GREY_INT, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzPixelV bg = WlzGetBackground(c.obj, &err);
    EXPECT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(bg.type, c.t);
    EXPECT_EQ(GreyAsDouble(bg.value, c.t), c.v);
  }
}

TEST(Background, Errors)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzPixelV bg = WlzGetBackground(nullptr, &err);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_NULL);
  EXPECT_EQ(bg.type, WLZ_GREY_INVALID);
  WlzObject poly = {};
  poly.type = WLZ_2D_POLYGON;
  bg = WlzGetBackground(&poly, &err);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
  EXPECT_EQ(bg.type, WLZ_GREY_INVALID);
  Obj noDomain(Obj2D(nullptr));
  (void)WlzGetBackground(noDomain.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  Obj vox(Obj3D(0, {RectPlane(WLZ_GREY_INT, 0)}));
  vox->domain.p->type = WLZ_PLANEDOMAIN_POLYGON;
  (void)WlzGetBackground(vox.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_PLANEDOMAIN_TYPE);
  vox->domain.p->type = WLZ_PLANEDOMAIN_DOMAIN;
}

// Every allocation a workspace makes (its record, the plane kinds, the
// inverse of a transform chain) is failed in turn over every seed object with
// values: each failure is an error with no workspace, and nothing leaks.
TEST(GreyValueWSp, EveryAllocationFailureIsAnError)
{
  Seeds seeds = SeedObjects();
  // A chain of two transforms over a 2D and over a 3D object.
  seeds.emplace_back("chain 2D", Obj(TransObj(TransObj(MakeRect2D(WLZ_GREY_INT, 0, 2, 0, 2),
                                                       WLZ_TRANSFORM_2D_AFFINE, 1, 2),
                                              WLZ_TRANSFORM_2D_AFFINE, 3, 4)));
  seeds.emplace_back("chain 3D", Obj(TransObj(Obj3D(0, {MakeRect2D(WLZ_GREY_INT, 0, 2, 0, 2)}),
                                              WLZ_TRANSFORM_3D_AFFINE, 1, 2, 3)));
  int walked = 0;
  for(const auto &s : seeds)
  {
    WlzObject *obj = s.second.get();
    if(!Wsp(WlzGreyValueMakeWSp(obj, nullptr))) continue;  // nothing to look up
    SCOPED_TRACE(s.first);
    ++walked;
    wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
      WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
      Wsp w(WlzGreyValueMakeWSp(obj, &err));
      EXPECT_EQ(w == nullptr, err != WLZ_ERR_NONE);
      return err;
    });
    EXPECT_TRUE(res.finished);
    EXPECT_GT(res.allocations, 0);
    EXPECT_TRUE(res.silent.empty()) << "first silent failure: " << res.silent.front();
  }
  EXPECT_GT(walked, 0);
}
