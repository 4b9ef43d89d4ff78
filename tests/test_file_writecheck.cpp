// Every check the readers make of a record's fields, paired with the same
// check in its writer: a record built in memory that breaks it is refused
// with the writer's error before a single byte reaches the stream, and the
// bytes of such a record, made by hand, are refused by the reader.  Each
// record is first written whole and read back, so that a row shows the
// one field that breaks it.
#include <functional>

#include <gtest/gtest.h>

#include "WlzFileTestUtil.h"
#include "WlzTestObjects.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

WlzObject *AsObj(void *record) { return static_cast<WlzObject *>(record); }

// ------------------------------------------------------------- fixtures
// A UBYTE 2D object over two lines of two intervals each, columns 0..4.
WlzObject *Small2D()
{
  return wlzt::MakeIntvl2D(WLZ_GREY_UBYTE, 0, 0, 4, {{{0, 1}, {3, 4}}, {{1, 2}}});
}

// A 3D object of two such planes.
WlzObject *Small3D() { return wlzt::Obj3D(0, {Small2D(), Small2D()}); }

WlzObject *SmallTrans()
{
  return wlzt::TransObj(wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1), WLZ_TRANSFORM_2D_AFFINE, 1,
                        2);
}

WlzObject *MeshObj()
{
  WlzDomain dom;
  dom.mt = wlzt::Mesh(3, 2);
  return wlzt::DomainObj(WLZ_MESH_TRANS, dom);
}

WlzObject *PolygonObj()
{
  WlzDomain dom;
  dom.poly = wlzt::Polygon(WLZ_POLYGON_INT, {{1, 2}, {3, 4}});
  return wlzt::DomainObj(WLZ_2D_POLYGON, dom);
}

WlzObject *HistogramObj()
{
  WlzDomain dom;
  dom.hist = wlzt::Histogram(WLZ_HISTOGRAMDOMAIN_INT, {1, 2, 3});
  return wlzt::DomainObj(WLZ_HISTOGRAM, dom);
}

WlzObject *RectangleObj()
{
  WlzDomain dom;
  dom.r = wlzt::Rectangle(WLZ_RECTANGLE_DOMAIN_INT, 0.5f);
  return wlzt::DomainObj(WLZ_RECTANGLE, dom);
}

WlzObject *AffineObj()
{
  WlzDomain dom;
  dom.t = wlzt::MakeAffine(WLZ_TRANSFORM_2D_AFFINE, 1.0);
  return wlzt::DomainObj(WLZ_AFFINE_TRANS, dom);
}

WlzObject *Contour2D() { return wlzt::ContourObj(WLZ_GMMOD_2D, wlzt::SquareEdges()); }

// A boundary list (three siblings, the second with a child) as many
// transformed objects down as levels says.
WlzObject *TransformedBoundList(int levels)
{
  WlzDomain dom;
  dom.b = wlzt::SampleBoundList();
  WlzObject *obj = wlzt::DomainObj(WLZ_BOUNDLIST, dom);
  for(int i = 0; i < levels; ++i) obj = wlzt::TransObj(obj, WLZ_TRANSFORM_2D_AFFINE, i, 1);
  return obj;
}

WlzBoundList *InnerList(WlzObject *o)
{
  while(o->type == WLZ_TRANS_OBJ) o = o->values.obj;
  return o->domain.b;
}

// A convex hull of one int vertex and one chord.
WlzObject *ConvHullObj()
{
  WlzDomain dom;
  WlzValues vals;
  dom.poly = wlzt::Polygon(WLZ_POLYGON_INT, {{1, 2}});
  WlzConvHullValues *c = static_cast<WlzConvHullValues *>(AlcMemCalloc(1, sizeof(WlzConvHullValues)));
  WlzChord *chord = static_cast<WlzChord *>(wlzt::HoldBlock(&c->freeStack, sizeof(WlzChord)));
  *chord = {1, 2, 3, 4, 0.5, 6, 7, 8, 9};
  c->type = 5;
  c->nChords = 1;
  c->chords = chord;
  vals.c = c;
  return WlzObjNew(WLZ_CONV_HULL, dom, vals, nullptr, nullptr, nullptr);
}

WlzObject *PropertyObj()
{
  WlzDomain dom;
  WlzValues vals;
  dom.core = nullptr;
  vals.core = nullptr;
  return WlzObjNew(WLZ_PROPERTY_OBJ, dom, vals, wlzt::MakePropertyList(), nullptr, nullptr);
}

// The first property of the given type in an object's list.
WlzCoreProperty *Find(WlzObject *obj, int type)
{
  AlcDLPItem *item = obj->plist->list->head;
  while(static_cast<WlzCoreProperty *>(item->entry)->type != type) item = item->next;
  return static_cast<WlzCoreProperty *>(item->entry);
}

// ------------------------------------------------------ bytes by hand
Bytes Affine(int type)
{
  B b;
  b.u8(type);
  for(int i = 0; i < 16; ++i) b.f64(i == 0 || i == 5 || i == 10 || i == 15);
  return b.b;
}

// An interval-domain record of lines l1.. with the given per-line intervals
// relative to k1.
Bytes Intervals(int type, int l1, int l2, int k1, int k2,
                const std::vector<std::vector<std::pair<int, int>>> &lines)
{
  B b;
  b.u8(type).i32(l1).i32(l2).i32(k1).i32(k2);
  for(const auto &ln : lines) b.i32(static_cast<int>(ln.size()));
  for(const auto &ln : lines)
    for(const auto &lr : ln) b.i32(lr.first).i32(lr.second);
  return b.b;
}

// A 2D object without values or properties on an interval-domain record.
Bytes Obj2DOn(const Bytes &domain) { return B().u8(1).raw(domain).u8(0).u8(0).b; }

// UBYTE grey values, packed as bytes.
Bytes Ubytes(const Bytes &values) { return B().u8(3).u8(3).i32(0).raw(values).b; }

// A plane-domain record with the given planes (each a whole sub-record).
Bytes Planes(int type, int p1, int p2, int l2, int k2, const std::vector<Bytes> &planes)
{
  B b;
  b.u8(type).i32(p1).i32(p2).i32(0).i32(l2).i32(0).i32(k2).f32v(1).f32v(1).f32v(1);
  for(size_t p = 0; p < planes.size(); ++p) b.i32(0);
  for(const Bytes &pl : planes) b.raw(pl);
  return b.b;
}

// A warp object of one element over nNodes nodes.
Bytes WarpBytes(int nElements, int nNodes, int node)
{
  B b;
  b.u8(64).u8(64).i32(nElements).i32(nNodes).f32v(0).f32v(0);
  for(int i = 0; i < 4 * nNodes; ++i) b.f32v(0);
  for(int e = 0; e < nElements; ++e)
  {
    b.u8(1).i32(0).i32(0).i32(0).i32(node);
    for(int i = 0; i < 6; ++i) b.f32v(0);
  }
  return b.b;
}

Bytes MeshBytes(int nElements, int nNodes, int node)
{
  B b;
  b.u8(128).i32(nElements).i32(nNodes);
  for(int i = 0; i < 4 * nNodes; ++i) b.f32v(0);
  for(int e = 0; e < nElements; ++e) b.i32(e).i32(0).i32(0).i32(node).i32(-1).i32(-1).i32(-1);
  return b.b;
}

// A match-point record after its type byte.
Bytes MatchBody(int nPoints)
{
  B b;
  b.i32(nPoints);
  for(int p = 0; p < nPoints; ++p)
  {
    b.i32(1).i32(0).f32v(0).f32v(0);
    for(int i = 0; i < 20; ++i) b.i32(0);
  }
  return b.b;
}

// ---------------------------------------------------------------- table
// Exchanges a field of the record with a value: once to break the record,
// once more to mend it before it is released.
#define TOGGLE(field, value) \
  [v = (value)](WlzObject * o) mutable { std::swap(field, v); }

struct Case
{
  const char *what;
  std::function<WlzObject *()> make;
  std::function<void(WlzObject *)> toggle;
  WlzErrorNum writeErr;
  Bytes file;          // the same fault made by hand
  WlzErrorNum readErr; // what the reader gives for it
  bool list = false;   // file is a property list, read on its own
  bool writeOnly = false; // a record the reader never takes back
};

WlzErrorNum ReadErr(const Case &c)
{
  ReadStream r(c.file);
  WlzErrorNum err = WLZ_ERR_NONE;
  if(c.list)
  {
    WlzPropertyList *plist = WlzReadPropertyList(r.fp, &err);
    if(plist) WlzPropertyListFree(plist);
  }
  else
  {
    wlzt::Obj obj(WlzReadObj(r.fp, &err));
  }
  return err;
}

WlzWarpTrans *AsWarp(WlzObject *o) { return reinterpret_cast<WlzWarpTrans *>(o); }

TEST(FileWriteCheck, WritersRefuseWhatReadersRefuse)
{
  const Case cases[] = {
      // Warps and mesh transforms.
      {"warp element naming a node past the last", [] { return AsObj(wlzt::Warp(3, 2)); },
       TOGGLE(AsWarp(o)->elements[1].nodes[2], 3), WLZ_ERR_TRANSFORM_DATA, WarpBytes(1, 1, 1),
       WLZ_ERR_TRANSFORM_DATA},
      {"warp element naming a negative node", [] { return AsObj(wlzt::Warp(3, 2)); },
       TOGGLE(AsWarp(o)->elements[0].nodes[0], -1), WLZ_ERR_TRANSFORM_DATA,
       WarpBytes(1, 1, -1), WLZ_ERR_TRANSFORM_DATA},
      {"warp without elements", [] { return AsObj(wlzt::Warp(3, 2)); },
       TOGGLE(AsWarp(o)->nElements, 0), WLZ_ERR_TRANSFORM_DATA, WarpBytes(0, 1, 0),
       WLZ_ERR_MEM_ALLOC},
      {"mesh element naming a node past the last", MeshObj,
       TOGGLE(o->domain.mt->elements[0].nodes[1], 3), WLZ_ERR_TRANSFORM_DATA,
       MeshBytes(1, 1, 1), WLZ_ERR_TRANSFORM_DATA},
      {"mesh element naming a negative node", MeshObj,
       TOGGLE(o->domain.mt->elements[1].nodes[0], -7), WLZ_ERR_TRANSFORM_DATA,
       MeshBytes(1, 1, -7), WLZ_ERR_TRANSFORM_DATA},
      {"mesh without nodes", MeshObj, TOGGLE(o->domain.mt->nNodes, 0), WLZ_ERR_TRANSFORM_DATA,
       MeshBytes(0, 0, 0), WLZ_ERR_MEM_ALLOC},
      {"match points without points", [] { return AsObj(wlzt::Match(2)); },
       TOGGLE(reinterpret_cast<WlzFMatchObj *>(o)->nPoints, 0), WLZ_ERR_OBJECT_DATA,
       B().u8(65).raw(MatchBody(0)).b, WLZ_ERR_MEM_ALLOC},
      {"3D warp with a plane of no match points", [] { return wlzt::Warp3D(0, 2); },
       TOGGLE(reinterpret_cast<Wlz3DWarpTrans *>(o)->planeMatches[1]->nPoints, 0),
       WLZ_ERR_OBJECT_DATA,
       B().u8(4).i32(0).i32(0).f32v(0)
           .raw(Planes(1, 0, 1, 0, 0, {Intervals(2, 0, 0, 0, 0, {}), Intervals(2, 0, 0, 0, 0, {})}))
           .raw(MatchBody(1)).raw(MatchBody(0)).u8(0).b,
       WLZ_ERR_MEM_ALLOC},

      // Interval domains and 2D objects.
      {"interval domain of an unknown type", Small2D, TOGGLE(o->domain.i->type, 7),
       WLZ_ERR_DOMAIN_TYPE, Obj2DOn(Intervals(7, 0, 0, 0, 0, {})), WLZ_ERR_PARAM_DATA},
      {"interval domain of reversed columns", Small2D, TOGGLE(o->domain.i->lastCol, -1),
       WLZ_ERR_DOMAIN_DATA, Obj2DOn(Intervals(1, 0, 0, 0, -1, {{{0, 0}}})), WLZ_ERR_PARAM_DATA},
      {"interval domain whose columns overflow an int", Small2D,
       TOGGLE(o->domain.i->firstCol, INT32_MIN), WLZ_ERR_DOMAIN_DATA,
       Obj2DOn(Intervals(2, 0, 0, INT32_MIN, 4, {})), WLZ_ERR_DOMAIN_DATA},
      {"interval past the last column", Small2D,
       TOGGLE(o->domain.i->intervalLines[0].intervals[1].right, 5), WLZ_ERR_INTERVAL_DATA,
       Obj2DOn(Intervals(1, 0, 0, 0, 4, {{{3, 5}}})), WLZ_ERR_INTERVAL_DATA},
      {"intervals out of order", Small2D,
       [](WlzObject *o) {
         WlzInterval *itv = o->domain.i->intervalLines[0].intervals;
         std::swap(itv[0], itv[1]);
       },
       WLZ_ERR_INTERVAL_DATA, Obj2DOn(Intervals(1, 0, 0, 0, 4, {{{3, 4}, {0, 1}}})),
       WLZ_ERR_INTERVAL_DATA},
      {"interval ending before it starts", Small2D,
       TOGGLE(o->domain.i->intervalLines[1].intervals[0].left, 3), WLZ_ERR_INTERVAL_DATA,
       Obj2DOn(Intervals(1, 0, 0, 0, 4, {{{3, 2}}})), WLZ_ERR_INTERVAL_DATA},
      {"2D object whose domain has no intervals",
       [] { return wlzt::MakeIntvl2D(static_cast<WlzGreyType>(0), 0, 0, 1, {{{0, 1}}}); },
       TOGGLE(o->domain.i->intervalLines[0].nIntervals, 0), WLZ_ERR_DOMAIN_DATA,
       Obj2DOn(Intervals(1, 0, 0, 0, 4, {{}})), WLZ_ERR_EOO},
      {"2D object without a domain", Small2D,
       TOGGLE(o->domain.i, static_cast<WlzIntervalDomain *>(nullptr)), WLZ_ERR_DOMAIN_NULL,
       Obj2DOn({0}), WLZ_ERR_EOO},

      // Plane domains and 3D objects.
      {"plane domain of an unknown type", Small3D,
       TOGGLE(o->domain.p->type, 5), WLZ_ERR_DOMAIN_TYPE,
       B().u8(2).raw(Planes(5, 0, 0, 0, 0, {{0}})).u8(0).u8(0).b, WLZ_ERR_PARAM_DATA},
      {"plane domain of reversed lines", Small3D, TOGGLE(o->domain.p->lastLine, -1),
       WLZ_ERR_PLANEDOMAIN_DATA, B().u8(2).raw(Planes(1, 0, 0, -1, 0, {{0}})).u8(0).u8(0).b,
       WLZ_ERR_PARAM_DATA},
      {"plane holding an interval past its columns", Small3D,
       TOGGLE(o->domain.p->domains[1].i->intervalLines[1].intervals[0].right, 9),
       WLZ_ERR_INTERVAL_DATA,
       B().u8(2).raw(Planes(1, 0, 0, 0, 4, {Intervals(1, 0, 0, 0, 4, {{{1, 9}}})})).u8(0).u8(0).b,
       WLZ_ERR_INTERVAL_DATA},
      {"voxel values of an unknown type", Small3D, TOGGLE(o->values.vox->type, 2),
       WLZ_ERR_VALUES_TYPE,
       B().u8(2).raw(Planes(1, 0, 0, 0, 0, {Intervals(2, 0, 0, 0, 0, {})})).u8(2).i32(0).b,
       WLZ_ERR_VOXELVALUES_TYPE},
      {"values on a plane without intervals", Small3D,
       [a = 0, b = 0](WlzObject *o) mutable {
         std::swap(o->domain.p->domains[0].i->intervalLines[0].nIntervals, a);
         std::swap(o->domain.p->domains[0].i->intervalLines[1].nIntervals, b);
       },
       WLZ_ERR_DOMAIN_NULL,
       B().u8(2).raw(Planes(1, 0, 0, 0, 4, {Intervals(1, 0, 0, 0, 4, {{}})})).u8(1).i32(0)
           .raw(Ubytes({})).u8(0).b,
       WLZ_ERR_DOMAIN_NULL},
      {"3D object without a domain", Small3D,
       TOGGLE(o->domain.p, static_cast<WlzPlaneDomain *>(nullptr)), WLZ_ERR_DOMAIN_NULL,
       Bytes{2, 0}, WLZ_ERR_EOO},

      // Transforms.
      {"transformed object without a transform", SmallTrans,
       TOGGLE(o->domain.t, static_cast<WlzAffineTransform *>(nullptr)), WLZ_ERR_DOMAIN_NULL,
       Bytes{3, 0, 127, 0}, WLZ_ERR_EOO},
      {"transformed object without an object", SmallTrans,
       TOGGLE(o->values.obj, static_cast<WlzObject *>(nullptr)), WLZ_ERR_VALUES_NULL,
       B().u8(3).raw(Affine(1)).u8(0).b, WLZ_ERR_EOO},
      {"object inside a transformed object with an interval past its columns",
       [] { return wlzt::TransObj(Small2D(), WLZ_TRANSFORM_2D_AFFINE, 1, 2); },
       TOGGLE(o->values.obj->domain.i->intervalLines[0].intervals[1].right, 5),
       WLZ_ERR_INTERVAL_DATA,
       B().u8(3).raw(Affine(1)).raw(Obj2DOn(Intervals(1, 0, 0, 0, 4, {{{3, 5}}}))).u8(0).b,
       WLZ_ERR_INTERVAL_DATA},
      {"affine transform of an unknown type", AffineObj,
       TOGGLE(o->domain.t->type, static_cast<WlzTransformType>(9)), WLZ_ERR_TRANSFORM_TYPE,
       B().u8(63).raw(Affine(9)).b, WLZ_ERR_TRANSFORM_TYPE},

      // Geometric records.
      {"polygon of an unknown type", PolygonObj,
       TOGGLE(o->domain.poly->type, 5), WLZ_ERR_POLYGON_TYPE,
       B().u8(10).u8(5).i32(0).b, WLZ_ERR_PARAM_DATA},
      {"polygon object without a polygon", PolygonObj,
       TOGGLE(o->domain.poly, static_cast<WlzPolygonDomain *>(nullptr)), WLZ_ERR_DOMAIN_NULL,
       Bytes{10, 0}, WLZ_ERR_EOO},
      {"histogram of an unknown type", HistogramObj,
       TOGGLE(o->domain.hist->type, 5), WLZ_ERR_DOMAIN_TYPE,
       B().u8(13).u8(5).i32(0).f64(0).f64(1).b, WLZ_ERR_OBJECT_TYPE},
      {"rectangle of an unknown type", RectangleObj, TOGGLE(o->domain.r->type, 3),
       WLZ_ERR_DOMAIN_TYPE, B().u8(20).u8(3).b, WLZ_ERR_OBJECT_TYPE},
      {"contour object without a contour", Contour2D,
       TOGGLE(o->domain.ctr, static_cast<WlzContour *>(nullptr)), WLZ_ERR_DOMAIN_NULL,
       Bytes{15, 0}, WLZ_ERR_EOO},
      {"model of an unknown type", Contour2D,
       TOGGLE(o->domain.ctr->model->type, static_cast<WlzGMModelType>(7)), WLZ_ERR_DOMAIN_TYPE,
       B().u8(15).u8(15).u8(7).u8(0).i32(0).i32(0).b, WLZ_ERR_DOMAIN_TYPE},
      {"convex hull with a chord declared and none held", ConvHullObj,
       TOGGLE(o->values.c->chords, static_cast<WlzChord *>(nullptr)), WLZ_ERR_VALUES_DATA,
       B().u8(12).u8(1).i32(1).i32(1).i32(2).u8(5).i32(1).b, WLZ_ERR_OBJECT_TYPE, false, true},

      // Boundary lists inside transformed objects are walked whole before
      // the outermost type byte.
      {"transformed boundary list with a node of an unknown type",
       [] { return TransformedBoundList(1); }, TOGGLE(InnerList(o)->next->type, 7),
       WLZ_ERR_DOMAIN_TYPE, B().u8(3).raw(Affine(1)).u8(11).u8(1).u8(7).b, WLZ_ERR_PARAM_DATA},
      {"transformed boundary list holding a polygon of an unknown type",
       [] { return TransformedBoundList(1); }, TOGGLE(InnerList(o)->next->down->poly->type, 5),
       WLZ_ERR_POLYGON_TYPE,
       B().u8(3).raw(Affine(1)).u8(11).u8(1).u8(0).u8(0).u8(0).i32(0).u8(5).i32(0).b,
       WLZ_ERR_PARAM_DATA},
      {"boundary list that holds itself, two transforms down",
       [] { return TransformedBoundList(2); },
       [](WlzObject *o) {
         WlzBoundList *&last = InnerList(o)->next->next->next;
         last = last ? nullptr : InnerList(o);
       },
       WLZ_ERR_DOMAIN_DATA,
       B().u8(3).raw(Affine(1)).u8(3).raw(Affine(1)).u8(11).u8(1).u8(0).u8(1).u8(0).b,
       WLZ_ERR_READ_INCOMPLETE},

      {"first compound array of no member type",
       [] { return wlzt::Compound(WLZ_COMPOUND_ARR_1, WLZ_2D_DOMAINOBJ, {Small2D()}); },
       TOGGLE(reinterpret_cast<WlzCompoundArray *>(o)->otype, 0),
       WLZ_ERR_OBJECT_TYPE, B().u8(80).u8(0).i32(1).u8(0).u8(0).b, WLZ_ERR_EOO},

      // Property lists: a damaged list never costs the record it ends, so
      // the reader's refusal is that of the list read on its own.
      {"grey property of an unknown grey type", PropertyObj,
       TOGGLE(reinterpret_cast<WlzGreyProperty *>(Find(o, WLZ_PROPERTY_GREY))->value.type,
              static_cast<WlzGreyType>(9)),
       WLZ_ERR_GREY_TYPE, B().u8(2).i32(1).u8(WLZ_PROPERTY_GREY).str("g").u8(9).i32(0).b,
       WLZ_ERR_GREY_TYPE, true},
      {"simple property without data", PropertyObj,
       TOGGLE(reinterpret_cast<WlzSimpleProperty *>(Find(o, WLZ_PROPERTY_SIMPLE))->size, 0),
       WLZ_ERR_PARAM_DATA, B().u8(2).i32(1).u8(WLZ_PROPERTY_SIMPLE).i32(0).b, WLZ_ERR_MEM_ALLOC,
       true},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    wlzt::Obj obj(c.make());
    ASSERT_NE(obj.get(), nullptr);
    // Whole, the record writes and reads back as it was.
    WlzErrorNum err;
    Bytes good = wlzt::WriteBytes(obj.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    if(!c.writeOnly)
    {
      wlzt::Obj back = wlzt::ReadOwned(good, &err);
      ASSERT_EQ(err, WLZ_ERR_NONE);
      EXPECT_EQ(wlzt::DiffObj(obj.get(), back.get()), "");
    }
    c.toggle(obj.get());
    WriteStream w;
    EXPECT_EQ(WlzWriteObj(w.fp, obj.get()), c.writeErr);
    EXPECT_TRUE(w.data.empty()) << w.data.size() << " bytes written";
    c.toggle(obj.get());
    EXPECT_EQ(ReadErr(c), c.readErr);
  }
}

// A record refused inside a plane domain is refused before the plane domain
// itself is written: a warp plane naming a node it does not have.
TEST(FileWriteCheck, PlaneDomainRefusesABadPlaneBeforeItsHeader)
{
  WlzPlaneDomain *p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_WARP, 0, 1, 0, 0, 0, 0, nullptr);
  for(int i = 0; i < 2; ++i)
  {
    WlzDomain d;
    d.wt = wlzt::Warp(2, 1);
    p->domains[i] = WlzAssignDomain(d, nullptr);
  }
  WlzErrorNum err;
  WlzPlaneDomain *back = wlzt::PlaneDomainRoundTrip(p, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  WlzFreePlaneDomain(back);
  p->domains[1].wt->elements[0].nodes[1] = 2;
  WriteStream w;
  EXPECT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_TRANSFORM_DATA);
  EXPECT_TRUE(w.data.empty());
  // And a warp plane whose marker is not a warp's.
  p->domains[1].wt->elements[0].nodes[1] = 1;
  p->domains[0].wt->type = WLZ_AFFINE_TRANS;
  EXPECT_EQ(WlzWritePlaneDomain(w.fp, p), WLZ_ERR_OBJECT_TYPE);
  EXPECT_TRUE(w.data.empty());
  p->domains[0].wt->type = WLZ_WARP_TRANS;
  // The reader hands back the planes before the one it refuses.
  ReadStream r(Planes(WLZ_PLANEDOMAIN_WARP, 0, 0, 0, 0, {B().u8(63).b}));
  WlzFreePlaneDomain(WlzReadPlaneDomain(r.fp, &err));
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
  WlzFreePlaneDomain(p);
}

}  // namespace
