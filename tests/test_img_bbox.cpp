// Double and integer 3D bounding boxes of domain objects, transformed
// objects, polygons, boundary lists and contours.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "WlzTestObjects.h"

using namespace wlzt;

namespace {

::testing::AssertionResult BoxIs(WlzDBox3 b, double x0, double y0, double z0, double x1, double y1,
                                 double z1)
{
  // The comparison is exact, so any rounding difference fails, and a NaN field never matches.
  if(b.xMin == x0 && b.yMin == y0 && b.zMin == z0 && b.xMax == x1 && b.yMax == y1 && b.zMax == z1)
    return ::testing::AssertionSuccess();
  // On failure the actual box is printed so that the mismatching corner is visible.
  return ::testing::AssertionFailure() << "(" << b.xMin << "," << b.yMin << "," << b.zMin << ")-("
                                       << b.xMax << "," << b.yMax << "," << b.zMax << ")";
}

::testing::AssertionResult BoxIs(WlzIBox3 b, int x0, int y0, int z0, int x1, int y1, int z1)
{
  // The integer box is widened to double so that one comparison serves both kinds; every int is
  // exact in a double.
  WlzDBox3 d = {(double)b.xMin, (double)b.yMin, (double)b.zMin,
                (double)b.xMax, (double)b.yMax, (double)b.zMax};
  return BoxIs(d, x0, y0, z0, x1, y1, z1);
}

// Wraps a polygon domain in a 2D polygon object with no values; PolyObj(nullptr) gives an object
// whose domain is NULL, which the error cases use.
WlzObject *PolyObj(WlzPolygonDomain *poly)
{
  WlzDomain d;
  d.poly = poly;
  WlzValues none;
  none.core = nullptr;
  return WlzObjNew(WLZ_2D_POLYGON, d, none, nullptr, nullptr, nullptr);
}

WlzPolygonDomain *FloatPoly(const std::vector<std::pair<float, float>> &xy)
{
  std::vector<WlzFVertex2> v;
  // Pairs are given as (x, y) but filled in as {second, first}: the expected boxes show that the
  // vertex struct lists y before x.
  for(auto p : xy) v.push_back({p.second, p.first});
  // Room is made for one vertex more than given; for an empty list the count is 0.
  return WlzPolygonDomainNew(WLZ_POLYGON_FLOAT, (int)v.size(), v.data(), (int)v.size() + 1, 1,
                             nullptr);
}

WlzPolygonDomain *DoublePoly(const std::vector<std::pair<double, double>> &xy)
{
  std::vector<WlzDVertex2> v;
  for(auto p : xy) v.push_back({p.second, p.first});
  return WlzPolygonDomainNew(WLZ_POLYGON_DOUBLE, (int)v.size(), v.data(), (int)v.size() + 1, 1,
                             nullptr);
}

WlzPolygonDomain *IntPoly(const std::vector<std::pair<int, int>> &xy)
{
  std::vector<WlzIVertex2> v;
  for(auto p : xy) v.push_back({p.second, p.first});
  return WlzPolygonDomainNew(WLZ_POLYGON_INT, (int)v.size(), v.data(), (int)v.size() + 1, 1,
                             nullptr);
}

} // namespace

TEST(BoundingBox, DomainObjectsUseTheirBounds)
{
  // Planes start at 2, so four planes span z 2..5, and the box is the union of the present planes'
  // boxes: x 0..99 and y 10..20; the two NULL middle planes add nothing visible here.
  Obj obj3(Obj3D(2, {Obj2D(RectDomain(10, 20, 0, 99)), nullptr, nullptr, Obj2D(RectDomain(10, 10, 5, 5))}));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj3.get(), &err), 0, 10, 2, 99, 20, 5));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(obj3.get(), &err), 0, 10, 2, 99, 20, 5));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // Two lines starting at -4 give y -4..-3; x spans 3..7, and z is 0 for a 2D object.
  Obj obj2(Obj2D(IntvlDomain(-4, 3, 7, {{{3, 4}}, {{6, 7}}})));
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj2.get(), &err), 3, -4, 0, 7, -3, 0));
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(obj2.get(), &err), 3, -4, 0, 7, -3, 0));

  // A plane domain retyped as polygon is refused by both functions with the zero box; the type is
  // restored afterward so the object is released as what it really is.
  obj3->domain.p->type = WLZ_PLANEDOMAIN_POLYGON;
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj3.get(), &err), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  (void)WlzBoundingBox3D(obj3.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  obj3->domain.p->type = WLZ_PLANEDOMAIN_DOMAIN;
}

TEST(BoundingBox, ObjectErrors)
{
  Obj empty(WlzEmptyObjNew(nullptr));
  Obj noDomain(Obj2D(nullptr));
  Obj noPoly(PolyObj(nullptr));
  struct Case
  {
    const char *name;
    WlzObject *obj;
    WlzErrorNum err;
  } cases[] = {
      {"NULL", nullptr, WLZ_ERR_OBJECT_NULL},
      {"empty object", empty.get(), WLZ_ERR_OBJECT_TYPE},
      {"2D without domain", noDomain.get(), WLZ_ERR_DOMAIN_NULL},
      {"polygon without domain", noPoly.get(), WLZ_ERR_DOMAIN_NULL},
  };
  // Every bad object must give the zero box and the same error from both the integer and the
  // double function.
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_TRUE(BoxIs(WlzBoundingBox3I(c.obj, &err), 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(BoxIs(WlzBoundingBox3D(c.obj, &err), 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(err, c.err);
  }
}

TEST(BoundingBox, PolygonsRoundHalvesAwayFromZero)
{
  // Both functions round vertex coordinates half away from zero: -1.5 goes to -2 and 2.5 to 3,
  // while 2.49 goes to 2 and -0.49 to 0.
  struct Case
  {
    const char *name;
    WlzPolygonDomain *poly;
    double box[4]; // xMin, yMin, xMax, yMax
  } cases[] = {
      {"float", FloatPoly({{0.4f, -1.5f}, {2.5f, 0.2f}}), {0, -2, 3, 0}},
      {"double", DoublePoly({{-2.5, 2.49}, {-0.49, 7.5}, {1.0, 3.0}}), {-3, 2, 1, 8}},
      {"int, largest x last", IntPoly({{1, 1}, {0, 5}, {-3, 2}, {9, 4}}), {-3, 1, 9, 5}},
      {"no vertices", IntPoly({}), {0, 0, 0, 0}},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Obj obj(PolyObj(c.poly));
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    EXPECT_TRUE(BoxIs(WlzBoundingBox3D(obj.get(), &err), c.box[0], c.box[1], 0, c.box[2], c.box[3], 0));
    EXPECT_EQ(err, WLZ_ERR_NONE);
    EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj.get(), &err), (int)c.box[0], (int)c.box[1], 0,
                      (int)c.box[2], (int)c.box[3], 0));
    EXPECT_EQ(err, WLZ_ERR_NONE);
  }
  Obj bad(PolyObj(IntPoly({{1, 1}})));
  // An unhandled polygon type makes the double function fail with WLZ_ERR_DOMAIN_TYPE; the real
  // type is restored before the object is freed.
  bad->domain.poly->type = 4;
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(bad.get(), &err), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  bad->domain.poly->type = WLZ_POLYGON_INT;
}

// The volume import sizes its buffer from the integer box: extents that do
// not fit 32 bits, and coordinates that are no numbers, are errors.
TEST(BoundingBox, ExtentsBeyond32BitsAreErrors)
{
  // 3.0e9 is above INT_MAX (2147483647): the double box holds it, but the integer box is refused
  // with WLZ_ERR_DOMAIN_DATA and left zero.
  Obj huge(PolyObj(DoublePoly({{0.0, 0.0}, {3.0e9, 1.0}})));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(huge.get(), &err), 0, 0, 0, 3.0e9, 1, 0));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(huge.get(), &err), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_DATA);

  // A NaN coordinate is refused even by the double function.
  Obj nan(PolyObj(DoublePoly({{0.0, 0.0}, {std::nan(""), 1.0}, {5.0, 5.0}})));
  (void)WlzBoundingBox3D(nan.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_DATA);
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(nan.get(), &err), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_DATA);

  // A shift of -3.0e9 in x carries the transformed box below INT_MIN.
  Obj far(TransObj(Obj2D(RectDomain(0, 1, 0, 3)), WLZ_TRANSFORM_2D_AFFINE, -3.0e9, 0));
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(far.get(), &err), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_DATA);
}

TEST(BoundingBox, TransformedObjects)
{
  // Moved right by half a column: columns 0.5..3.5 widen to 0..4.
  Obj half(TransObj(Obj2D(RectDomain(0, 2, 0, 3)), WLZ_TRANSFORM_2D_AFFINE, 0.5, 0));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(half.get(), &err), 0.5, 0, 0, 3.5, 2, 0));
  // The integer box of a transformed object widens outward, floor of the minimum and ceiling of
  // the maximum, so 0.5..3.5 becomes 0..4; this differs from the half-away rounding used for
  // polygon vertices.
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(half.get(), &err), 0, 0, 0, 4, 2, 0));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // Chains nest.
  Obj chain(TransObj(TransObj(Obj2D(RectDomain(0, 2, 0, 3)), WLZ_TRANSFORM_2D_AFFINE, 1, 1),
                     WLZ_TRANSFORM_2D_AFFINE, 2, -0.5));
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(chain.get(), &err), 3, 0, 0, 6, 3, 0));
  EXPECT_EQ(err, WLZ_ERR_NONE);

  // A 3D affine transform on a 2D object is refused as a domain type error.
  Obj three(TransObj(Obj2D(RectDomain(0, 2, 0, 3)), WLZ_TRANSFORM_3D_AFFINE, 0, 0));
  (void)WlzBoundingBox3I(three.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  // A transformed object with no inner object reports WLZ_ERR_VALUES_NULL.
  Obj noInner(TransObj(nullptr, WLZ_TRANSFORM_2D_AFFINE, 0, 0));
  (void)WlzBoundingBox3D(noInner.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_VALUES_NULL);
  // A zero-filled transformed object has no transform, and that is reported as
  // WLZ_ERR_DOMAIN_NULL.
  WlzObject noTrans = {};
  noTrans.type = WLZ_TRANS_OBJ;
  (void)WlzBoundingBox3D(&noTrans, &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
}

TEST(BoundingBox, BoundaryListsCoverSiblingsNotChildren)
{
  // The box follows next links but not down links: the child at 100..200 is left out, and first,
  // second and bare together give x -5..12 and y 0..14.
  WlzBoundList *first = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, IntPoly({{10, 10}, {12, 14}}), nullptr);
  WlzBoundList *second = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, IntPoly({{-5, 11}, {-4, 12}}), nullptr);
  WlzBoundList *child = WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 0, IntPoly({{100, 100}, {200, 200}}), nullptr);
  WlzBoundList *bare = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr, nullptr);
  first->next = WlzAssignBoundList(second, nullptr);
  first->down = WlzAssignBoundList(child, nullptr);
  second->next = WlzAssignBoundList(bare, nullptr);
  WlzDomain d;
  d.b = first;
  WlzValues none;
  none.core = nullptr;
  Obj obj(WlzObjNew(WLZ_BOUNDLIST, d, none, nullptr, nullptr, nullptr));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // A node without a polygon adds the zero box, as a polygon without
  // vertices does.
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj.get(), &err), -5, 0, 0, 12, 14, 0));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // Starting at second covers only second and bare: x -5..0, with bare's zero box pulling yMin
  // down to 0.
  EXPECT_TRUE(BoxIs(WlzBoundingBoxBoundList3D(second, &err), -5, 0, 0, 0, 12, 0));
}

TEST(BoundingBox, LongSiblingChainDoesNotExhaustTheStack)
{
  // A walk that recursed once per sibling would nest 300000 calls deep; the test expects the box
  // to come back complete.
  const int n = 300000;
  WlzBoundList *head = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, IntPoly({{0, 0}}), nullptr);
  WlzBoundList *tail = head;
  for(int i = 1; i < n; ++i)
  {
    WlzBoundList *b = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, IntPoly({{i, -i}}), nullptr);
    tail->next = WlzAssignBoundList(b, nullptr);
    tail = b;
  }
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // Node i sits at (i, -i), so x spans 0..n-1 and y spans -(n-1)..0.
  EXPECT_TRUE(BoxIs(WlzBoundingBoxBoundList3D(head, &err), 0, -(n - 1), 0, n - 1, 0, 0));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeBoundList(head), WLZ_ERR_NONE);
}

TEST(BoundingBox, ContoursMergeTheirShells)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzContour *ctr = WlzContourNew(&err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  WlzDomain d;
  d.ctr = ctr;
  WlzValues none;
  none.core = nullptr;
  Obj obj(WlzObjNew(WLZ_CONTOUR, d, none, nullptr, nullptr, nullptr));
  // Without a model.
  (void)WlzBoundingBox3D(obj.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);

  // With a model but no child shell, the box is refused with WLZ_ERR_DOMAIN_DATA instead of
  // returning an empty box.
  ctr->model = WlzAssignGMModel(WlzGMModelNew(WLZ_GMMOD_3D, 0, 16, nullptr), nullptr);
  ASSERT_NE(ctr->model, nullptr);
  // Without shells.
  (void)WlzBoundingBox3D(obj.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_DATA);

  // Three shells in a ring (made by hand: only their boxes are read).
  WlzGMShellG3D g[3] = {{WLZ_GMELM_SHELL_G3D, 0, {0, 0, 0, 1, 1, 1}},
                        {WLZ_GMELM_SHELL_G3D, 1, {-2, 0.5, 3, 0, 4, 3.5}},
                        {WLZ_GMELM_SHELL_G3D, 2, {0, -1, -7, 0.2, 0, 0}}};
  WlzGMShell s[3] = {};
  for(int i = 0; i < 3; ++i)
  {
    s[i].type = WLZ_GMELM_SHELL;
    s[i].idx = i;
    s[i].geometry.sg3D = &g[i];
    // next and prev close the ring, so the walk ends when it comes back to the model's child.
    s[i].next = &s[(i + 1) % 3];
    s[i].prev = &s[(i + 2) % 3];
    s[i].parent = ctr->model;
  }
  ctr->model->child = &s[0];
  EXPECT_TRUE(BoxIs(WlzBoundingBox3D(obj.get(), &err), -2, -1, -7, 1, 4, 3.5));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // The integer box takes the ceiling of zMax, so 3.5 becomes 4.
  EXPECT_TRUE(BoxIs(WlzBoundingBox3I(obj.get(), &err), -2, -1, -7, 1, 4, 4));
  // A shell without geometry stops the walk with its error.
  s[1].geometry.core = nullptr;
  (void)WlzBoundingBox3D(obj.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  // The shells are local arrays, so the model is detached from them before the object goes out of
  // scope.
  ctr->model->child = nullptr;
}
