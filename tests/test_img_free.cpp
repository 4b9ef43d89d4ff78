// Release of every record kind: sharing by link count, every part released
// with its record, failures that do not stop the release.  Leaks are caught
// by LeakSanitizer in the sanitizer build, so most tests simply build a full
// record, release it once and check the code.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <vector>

#include "Wlz.h"

namespace {

// Wraps a raw record pointer in the domain union through its core member, so any record kind can
// be passed to WlzObjNew or put in a plane slot without a cast at each call.
WlzDomain Dom(void *p) { WlzDomain d; d.core = (WlzCoreDomain *)p; return d; }
// Does the same for the values union, used for value tables, voxel tables, convex hull values and,
// in transformed objects, a whole object.
WlzValues Val(void *p) { WlzValues v; v.core = (WlzCoreValues *)p; return v; }

// Builds a UBYTE pixel value for the table constructors.
WlzPixelV Ubyte(int v)
{
  WlzPixelV p;
  p.type = WLZ_GREY_UBYTE;
  // Clears the integer member first so that the bytes of the value union that ubv does not cover
  // are not left undefined.
  p.value.inv = 0;
  p.value.ubv = (unsigned char)v;
  return p;
}

// Pushes a fresh block of n bytes on *fs and returns it.
void *Push(AlcFreeStack **fs, unsigned int n)
{
  void *block = AlcMemCalloc(n, 1);
  EXPECT_NE(block, nullptr);
  // The pushed block becomes the new head of the stack, and it is released with the record that
  // owns *fs; the tests rely on that, since nothing else frees these blocks.
  AlcFreeStack *top = AlcFreeStackPush(*fs, block, nullptr);
  EXPECT_NE(top, nullptr);
  *fs = top;
  return block;
}

// An INTVL domain over lines 0..2, columns 0..9, one interval a line, the
// interval block on its free stack.
WlzIntervalDomain *IntvlDomain()
{
  // The intervals live in one block on the domain's own free stack rather than in separate
  // allocations, so freeing the domain must also free that block.
  WlzIntervalDomain *d = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_INTVL, 0, 2,
                                              0, 9, nullptr);
  EXPECT_NE(d, nullptr);
  WlzInterval *itv = (WlzInterval *)Push(&d->freeStack,
                                         3 * sizeof(WlzInterval));
  for(int l = 0; l < 3; ++l)
  {
    itv[l].left = 0;
    itv[l].right = 9;
    // Line l is pointed at the single interval itv + l, so all three lines share the one pushed
    // block.
    EXPECT_EQ(WlzIntervalLineSet(l, d, 1, itv + l), WLZ_ERR_NONE);
  }
  return d;
}

// A ragged UBYTE table over lines 0..2 with its value buffer on its stack.
WlzRagRValues *RagR()
{
  WlzRagRValues *v = WlzRagRValuesNew(3, 0, 2, 0, Ubyte(0), nullptr);
  EXPECT_NE(v, nullptr);
  unsigned char *buf = (unsigned char *)Push(&v->freeStack, 30);
  for(int l = 0; l < 3; ++l)
  {
    WlzGreyP p;
    p.ubp = buf + 10 * l;
    EXPECT_EQ(WlzValueLineSet(v, l, 0, 9, p), WLZ_ERR_NONE);
  }
  return v;
}

// A property list holding a name and a simple property.
WlzPropertyList *Plist()
{
  WlzPropertyList *pl = WlzPropertyListNew();
  EXPECT_NE(pl, nullptr);
  WlzProperty p;
  p.name = WlzNamePropertyNew("a name", nullptr);
  // Each property is assigned once before it goes in, so the list holds the only reference;
  // WlzPropertyFree, given as the item free function, releases it with the list.
  p = WlzAssignProperty(p, nullptr);
  EXPECT_EQ(AlcDLPListInsertAfter(pl->list, nullptr, p.core, WlzPropertyFree),
            ALC_ERR_NONE);
  p.simple = WlzSimplePropertyNew(16, nullptr);
  p = WlzAssignProperty(p, nullptr);
  EXPECT_EQ(AlcDLPListInsertAfter(pl->list, nullptr, p.core, WlzPropertyFree),
            ALC_ERR_NONE);
  return pl;
}

WlzObject *Obj(WlzObjectType type, WlzDomain d, WlzValues v,
               WlzPropertyList *pl = nullptr, WlzObject *assoc = nullptr)
{
  // Starts as UNSPECIFIED so that a constructor that never writes err fails the check instead of
  // passing.
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // WlzObjNew takes a reference on each part it is given, which is why the link counts checked
  // below start at one per holding object.
  WlzObject *o = WlzObjNew(type, d, v, pl, assoc, &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  return o;
}

WlzObject *Obj2D(WlzPropertyList *pl = nullptr, WlzObject *assoc = nullptr)
{
  // Its domain and values are held only by this object, so releasing it releases both.
  return Obj(WLZ_2D_DOMAINOBJ, Dom(IntvlDomain()), Val(RagR()), pl, assoc);
}

template <typename T> T *Calloc(size_t n = 1)
{
  // The block is zero-filled, so every pointer and count the callers do not set starts as null or
  // zero, including linkcount; n is narrowed to unsigned int for the allocator.
  T *p = (T *)AlcMemCalloc((unsigned int)n, sizeof(T));
  EXPECT_NE(p, nullptr);
  return p;
}

// The records no constructor makes, built the way their readers build them.
WlzWarpTrans *Warp()
{
  WlzWarpTrans *w = Calloc<WlzWarpTrans>();
  w->type = WLZ_WARP_TRANS;
  w->nNodes = 3;
  w->nElements = 1;
  // The type, counts and the three arrays are set by hand; releasing the record must release each
  // array too.
  w->nodes = Calloc<WlzDVertex2>(3);
  w->displacements = Calloc<WlzDVertex2>(3);
  w->elements = Calloc<WlzWarpElement>(1);
  return w;
}

WlzFMatchObj *Match(int nPoints)
{
  WlzFMatchObj *m = Calloc<WlzFMatchObj>();
  m->type = WLZ_FMATCHOBJ;
  m->nPoints = nPoints;
  // An array of nPoints match points, which must go with the record.
  m->points = Calloc<WlzFMatchPoint>((size_t)nPoints);
  return m;
}

WlzMeshTransform *Mesh()
{
  WlzMeshTransform *m = Calloc<WlzMeshTransform>();
  m->type = (int)WLZ_TRANSFORM_2D_MESH;
  m->nNodes = 3;
  m->nElements = 1;
  m->nodes = Calloc<WlzMeshNode>(3);
  // As with the warp, the node and element arrays must be released with the transform.
  m->elements = Calloc<WlzMeshElement>(1);
  return m;
}

TEST(FreeObj, ReleasesWithTheLastReference)
{
  // A null object is accepted and reported as no error.
  EXPECT_EQ(WlzFreeObj(nullptr), WLZ_ERR_NONE);
  // Extra assigns after the constructor, and the frees that release.
  struct { int assigns; int freesToRelease; } const cases[] = {
      {0, 1}, {1, 1}, {2, 2}, {3, 3}};
  // The table shows the count rule: a free at a count of 0 or 1 releases, a higher count is only
  // lowered by one. With {3, 3} the count reads 2, then 1, and the third free releases.
  for(const auto &c: cases)
  {
    WlzIntervalDomain *dom = IntvlDomain();
    WlzObject *o = Obj(WLZ_2D_DOMAINOBJ, Dom(dom), Val(nullptr));
    for(int i = 0; i < c.assigns; ++i) WlzAssignObject(o, nullptr);
    for(int i = 1; i < c.freesToRelease; ++i)
    {
      EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_NONE);
      EXPECT_EQ(o->linkcount, c.assigns - i);
      // The parts are released only when the object itself is.
      EXPECT_EQ(dom->linkcount, 1); // the parts are not touched
    }
    EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_NONE); // the last: LSan checks
  }
  // A corrupt count frees nothing.
  WlzObject *o = Obj(WLZ_EMPTY_OBJ, Dom(nullptr), Val(nullptr));
  // A negative count is refused with LINKCOUNT_DATA and the object kept, so resetting it to 0 lets
  // the next free release it.
  o->linkcount = -1;
  EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_LINKCOUNT_DATA);
  o->linkcount = 0;
  EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_NONE);
}

TEST(FreeObj, SharedPartsGoWithTheLastHolder)
{
  WlzIntervalDomain *dom = IntvlDomain();
  WlzRagRValues *val = RagR();
  WlzPropertyList *pl = Plist();
  WlzObject *a = Obj(WLZ_2D_DOMAINOBJ, Dom(dom), Val(val), pl);
  WlzObject *b = Obj(WLZ_2D_DOMAINOBJ, Dom(dom), Val(val), pl);
  // Each object took one reference on each shared part.
  EXPECT_EQ(dom->linkcount, 2);
  EXPECT_EQ(WlzFreeObj(a), WLZ_ERR_NONE);
  EXPECT_EQ(dom->linkcount, 1);
  EXPECT_EQ(val->linkcount, 1);
  EXPECT_EQ(pl->linkcount, 1);
  // Reads through the domain after one holder is gone, so a release too early shows up as a
  // sanitizer error here.
  EXPECT_EQ(dom->intervalLines[2].intervals[0].right, 9);
  EXPECT_EQ(WlzFreeObj(b), WLZ_ERR_NONE);
}

TEST(FreeObj, TwoDObjectWithEveryPart)
{
  WlzObject *assoc = Obj2D(Plist());
  // The associated object's only reference is o's, so it and both property lists go with o.
  WlzObject *o = Obj2D(Plist(), assoc);
  EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_NONE);
}

TEST(FreeObj, EmptyFreeStacksAreTheNormalState)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzIntervalDomain *rect = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0,
                                                 4, 0, 4, &err);
  WlzRagRValues *tab = WlzRagRValuesNew(1, 0, 4, 0, Ubyte(0), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // The constructors push nothing, so every free below must accept an empty free stack.
  ASSERT_EQ(rect->freeStack, nullptr);
  EXPECT_EQ(WlzFreeObj(Obj(WLZ_2D_DOMAINOBJ, Dom(rect), Val(tab))),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeIntervalDomain(WlzIntervalDomainNew(
                WLZ_INTERVALDOMAIN_INTVL, 0, 1, 0, 1, nullptr)),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeHistogramDomain(WlzHistogramDomainNew(
                WLZ_HISTOGRAMDOMAIN_INT, 0, nullptr)),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeValueTable(WlzRagRValuesNew(3, 0, 0, 0, Ubyte(0),
                                               nullptr)),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreePlaneDomain(WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 0,
                                                 1, 0, 1, 0, 1, nullptr)),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeVoxelValueTable(WlzVoxelValuesNew(
                WLZ_VOXELVALUETABLE_GREY, 0, 1, Ubyte(0), nullptr)),
            WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeContour(WlzContourNew(nullptr)), WLZ_ERR_NONE);
}

TEST(FreeValues, TableWithFreeStackAndSourceTableIsReleased)
{
  WlzRagRValues *source = RagR();
  // With this reference and the one taken for tab->sourceTable, the source's count is 2; freeing
  // tab lowers it to 1 without releasing it.
  WlzAssignValues(Val(source), nullptr); // held here too
  WlzRagRValues *tab = RagR();
  tab->sourceTable = WlzAssignValues(Val(source), nullptr);
  EXPECT_EQ(WlzFreeValueTable(tab), WLZ_ERR_NONE);
  EXPECT_EQ(source->linkcount, 1); // our reference survives
  EXPECT_EQ(WlzFreeValueTable(source), WLZ_ERR_NONE);

  // A chain of sources goes with its last holder.
  WlzValues v = Val(RagR());
  // Each new table holds the previous one as its source, with count 1, so freeing the last of the
  // four releases all of them and their buffers.
  for(int i = 0; i < 3; ++i)
  {
    WlzRagRValues *t = RagR();
    t->sourceTable = WlzAssignValues(v, nullptr);
    v = Val(t);
  }
  EXPECT_EQ(WlzFreeValues(v), WLZ_ERR_NONE);
}

TEST(FreeObj, AFailingPartDoesNotStopTheOthers)
{
  // Every object below has one corrupt part; all its other parts, and the
  // object record, must still go (LSan), and the caller hears of it.
  WlzIntervalDomain *badDom = IntvlDomain();
  badDom->linkcount = -1;
  WlzObject *o = Obj2D(Plist(), Obj2D());
  // Releases the object's own domain first, whose only reference is the object's, so swapping in
  // badDom on the next step leaks nothing.
  EXPECT_EQ(WlzFreeIntervalDomain(o->domain.i), WLZ_ERR_NONE);
  o->domain = Dom(badDom);
  // The object reports the failed part as MEM_FREE, while its other parts and the record are still
  // released.
  EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_MEM_FREE);
  EXPECT_EQ(badDom->linkcount, -1); // a corrupt record is not touched
  // With the count reset to 0, the intact domain can now be released.
  badDom->linkcount = 0;
  EXPECT_EQ(WlzFreeIntervalDomain(badDom), WLZ_ERR_NONE);

  // A voxel table of a wrong type in a 3D object.
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 0, 0, 0, 2,
                                         0, 9, nullptr);
  pd->domains[0] = WlzAssignDomain(Dom(IntvlDomain()), nullptr);
  WlzVoxelValues *vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, 0, 0,
                                          Ubyte(0), nullptr);
  vox->planeValues[0] = WlzAssignValues(Val(RagR()), nullptr);
  WlzObject *o3 = Obj(WLZ_3D_DOMAINOBJ, Dom(pd), Val(vox), Plist());
  // A voxel table type the release does not handle; the plane domain, list and object record must
  // still go.
  vox->type = 2;
  EXPECT_EQ(WlzFreeObj(o3), WLZ_ERR_MEM_FREE);
  vox->type = WLZ_VOXELVALUETABLE_GREY;
  EXPECT_EQ(WlzFreeVoxelValueTable(vox), WLZ_ERR_NONE);

  // A bad plane in the middle of a plane domain: the planes after it go.
  WlzPlaneDomain *pd3 = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 0, 2, 0, 2,
                                          0, 9, nullptr);
  WlzIntervalDomain *badPlane = IntvlDomain();
  pd3->domains[0] = WlzAssignDomain(Dom(IntvlDomain()), nullptr);
  pd3->domains[1] = Dom(badPlane);
  badPlane->linkcount = -1;
  pd3->domains[2] = WlzAssignDomain(Dom(IntvlDomain()), nullptr);
  // The plane domain reports the corrupt plane as LINKCOUNT_DATA rather than MEM_FREE, and the
  // plane after it is still released.
  EXPECT_EQ(WlzFreePlaneDomain(pd3), WLZ_ERR_LINKCOUNT_DATA);
  badPlane->linkcount = 0;
  EXPECT_EQ(WlzFreeIntervalDomain(badPlane), WLZ_ERR_NONE);
}

TEST(FreeObj, ThreeDAndTransformedObjects)
{
  WlzIntervalDomain *shared = IntvlDomain();
  // Planes 3 to 5 map to slots 0 to 2 of the domain and value arrays; the loop fills slots 0 and 1
  // only.
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 3, 5, 0, 2,
                                         0, 9, nullptr);
  WlzVoxelValues *vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, 3, 5,
                                          Ubyte(7), nullptr);
  ASSERT_NE(pd, nullptr);
  ASSERT_NE(vox, nullptr);
  for(int p = 0; p < 2; ++p) // plane 5 stays empty
  {
    // Both planes share one interval domain, whose count reaches 2, so it is released only with
    // the second plane.
    pd->domains[p] = WlzAssignDomain(Dom(shared), nullptr);
    vox->planeValues[p] = WlzAssignValues(Val(RagR()), nullptr);
  }
  Push(&vox->freeStack, 64); // where the array import keeps its voxels
  Push(&pd->freeStack, 8);
  WlzObject *o3 = Obj(WLZ_3D_DOMAINOBJ, Dom(pd), Val(vox), Plist());

  WlzAffineTransform *t = WlzAffineTransformNew(WLZ_TRANSFORM_3D_AFFINE,
                                                nullptr);
  // The transformed object holds o3 as its values; o3's only reference is that one, so it goes
  // with the object, together with the transform, both lists and the associated 2D object.
  WlzObject *to = Obj(WLZ_TRANS_OBJ, Dom(t), Val(o3), Plist(), Obj2D());
  EXPECT_EQ(o3->linkcount, 1);
  EXPECT_EQ(WlzFreeObj(to), WLZ_ERR_NONE);
}

TEST(FreeObj, RecordsUsedInPlaceOfAnObject)
{
  // Warps, match objects, 3D warps and mesh transforms go with everything
  // their readers attach.
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)Warp()), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)Match(4)), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeObj(Obj(WLZ_MESH_TRANS, Dom(Mesh()), Val(nullptr))),
            WLZ_ERR_NONE);

  Wlz3DWarpTrans *w3 = Calloc<Wlz3DWarpTrans>();
  w3->type = WLZ_3D_WARP_TRANS;
  // Three warp planes, 3 to 5, each holding one warp, all released through the plane domain.
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_WARP, 3, 5, 0, 9, 0,
                                         9, nullptr);
  for(int p = 0; p < 3; ++p)
    pd->domains[p] = WlzAssignDomain(Dom(Warp()), nullptr);
  w3->planeDomain = (WlzPlaneDomain *)WlzAssignDomain(Dom(pd), nullptr).core;
  w3->planeMatches = Calloc<WlzFMatchObj *>(3);
  w3->planeMatches[0] = Match(2);
  // Each match's count is set to 1 by hand, as its only holder is this slot.
  w3->planeMatches[0]->linkcount = 1;
  w3->planeMatches[2] = Match(1); // slot 1 stays empty
  w3->planeMatches[2]->linkcount = 1;
  w3->plist = WlzAssignPropertyList(Plist(), nullptr);
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)w3), WLZ_ERR_NONE);

  // A shared record survives the release of one holder.
  WlzWarpTrans *w = Warp();
  // A count of 2 is only lowered to 1, and the record stays; the direct free then releases it at
  // 1.
  w->linkcount = 2;
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)w), WLZ_ERR_NONE);
  EXPECT_EQ(w->linkcount, 1);
  EXPECT_EQ(WlzFreeWarpTrans(w), WLZ_ERR_NONE);
}

TEST(Free3DWarpTrans, ReleasesMatchObjectsAndPropertyList)
{
  // Unlike WlzFreeObj, this call reports a null record as an error.
  EXPECT_EQ(WlzFree3DWarpTrans(nullptr), WLZ_ERR_OBJECT_NULL);

  // As the reader leaves it when a later match record fails: the slots it
  // did not reach are empty.
  Wlz3DWarpTrans *w3 = Calloc<Wlz3DWarpTrans>();
  w3->type = WLZ_3D_WARP_TRANS;
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 0, 3, 0, 2,
                                         0, 9, nullptr);
  // Of the four planes, only plane 1 is set, and only match slot 0 is filled; the empty slots must
  // be skipped.
  pd->domains[1] = WlzAssignDomain(Dom(IntvlDomain()), nullptr);
  w3->planeDomain = (WlzPlaneDomain *)WlzAssignDomain(Dom(pd), nullptr).core;
  w3->planeMatches = Calloc<WlzFMatchObj *>(4);
  w3->planeMatches[0] = (WlzFMatchObj *)(void *)WlzAssignObject(
      (WlzObject *)(void *)Match(3), nullptr);
  w3->plist = WlzAssignPropertyList(Plist(), nullptr);
  EXPECT_EQ(WlzFree3DWarpTrans(w3), WLZ_ERR_NONE);

  // Before the plane domain is read: nothing but the record.
  w3 = Calloc<Wlz3DWarpTrans>();
  w3->type = WLZ_3D_WARP_TRANS;
  // planeDomain, planeMatches and plist are all null from the zero fill, so only the record itself
  // is freed.
  EXPECT_EQ(WlzFree3DWarpTrans(w3), WLZ_ERR_NONE);
}

TEST(FreePlaneDomain, EveryPlaneKind)
{
  auto poly = []() {
    WlzIVertex2 v[3] = {{0, 0}, {0, 5}, {5, 5}};
    return Dom(WlzPolygonDomainNew(WLZ_POLYGON_INT, 3, v, 3, 1, nullptr));
  };
  // The hole node is assigned into the piece's next, so it goes with the piece.
  auto blist = [&]() {
    WlzBoundList *b = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0,
                                      poly().poly, nullptr);
    b->next = WlzAssignBoundList(WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 0,
                                                 nullptr, nullptr), nullptr);
    return Dom(b);
  };
  auto hist = []() {
    return Dom(WlzHistogramDomainNew(WLZ_HISTOGRAMDOMAIN_FLOAT, 8, nullptr));
  };
  auto affine = []() {
    return Dom(WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE, nullptr));
  };
  struct { WlzPlaneDomainType type; std::function<WlzDomain()> make; } cases[] =
  {
    {WLZ_PLANEDOMAIN_DOMAIN, []() { return Dom(IntvlDomain()); }},
    {WLZ_PLANEDOMAIN_POLYGON, poly},
    {WLZ_PLANEDOMAIN_BOUNDLIST, blist},
    {WLZ_PLANEDOMAIN_HISTOGRAM, hist},
    {WLZ_PLANEDOMAIN_AFFINE, affine},
    {WLZ_PLANEDOMAIN_WARP, []() { return Dom(Warp()); }},
  };
  for(auto &c: cases)
  {
    SCOPED_TRACE(c.type);
    // Planes -1 to 1 give three slots: slot 0 is plane -1 and slot 2 is plane 1, and slot 1 stays
    // empty for every kind.
    WlzPlaneDomain *pd = WlzPlaneDomainNew(c.type, -1, 1, 0, 9, 0, 9,
                                           nullptr);
    ASSERT_NE(pd, nullptr);
    pd->domains[0] = WlzAssignDomain(c.make(), nullptr);
    pd->domains[2] = WlzAssignDomain(c.make(), nullptr);
    EXPECT_EQ(WlzFreePlaneDomain(pd), WLZ_ERR_NONE);
  }

  // Planes of an unknown kind: the record is left exactly as it was.
  WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, 0, 0, 0, 9,
                                         0, 9, nullptr);
  pd->domains[0] = WlzAssignDomain(Dom(IntvlDomain()), nullptr);
  // A plane type the release does not handle: the call fails and leaves the count and the planes
  // alone, so restoring the type lets the next call release it all.
  pd->type = (WlzPlaneDomainType)2;
  EXPECT_EQ(WlzFreePlaneDomain(pd), WLZ_ERR_PLANEDOMAIN_TYPE);
  EXPECT_EQ(pd->linkcount, 0);
  pd->type = WLZ_PLANEDOMAIN_DOMAIN;
  EXPECT_EQ(WlzFreePlaneDomain(pd), WLZ_ERR_NONE);
  // A null plane domain is accepted as no error.
  EXPECT_EQ(WlzFreePlaneDomain(nullptr), WLZ_ERR_NONE);
}

TEST(FreeContour, ModelGoesWithItsLastContour)
{
  // A null contour is an error here, unlike a null plane domain.
  EXPECT_EQ(WlzFreeContour(nullptr), WLZ_ERR_DOMAIN_NULL);
  WlzContour *c14 = WlzContourNew(nullptr);
  // A contour type the release does not handle is refused, and its count is left at 0.
  c14->type = 14;
  EXPECT_EQ(WlzFreeContour(c14), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_EQ(c14->linkcount, 0);
  c14->type = WLZ_CONTOUR;
  EXPECT_EQ(WlzFreeContour(c14), WLZ_ERR_NONE);

  WlzGMModel *model = WlzGMModelNew(WLZ_GMMOD_2D, 4, 4, nullptr);
  WlzContour *a = WlzContourNew(nullptr);
  WlzContour *b = WlzContourNew(nullptr);
  a->model = WlzAssignGMModel(model, nullptr);
  // The model is shared by two contours with count 2; freeing oa lowers it to 1, and freeing ob
  // releases it.
  b->model = WlzAssignGMModel(model, nullptr);
  WlzObject *oa = Obj(WLZ_CONTOUR, Dom(a), Val(nullptr));
  WlzObject *ob = Obj(WLZ_CONTOUR, Dom(b), Val(nullptr), Plist());
  EXPECT_EQ(WlzFreeObj(oa), WLZ_ERR_NONE);
  EXPECT_EQ(model->linkcount, 1);
  EXPECT_EQ(WlzFreeObj(ob), WLZ_ERR_NONE);

  // An object of type 15 without its contour.
  EXPECT_EQ(WlzFreeObj(Obj(WLZ_CONTOUR, Dom(nullptr), Val(nullptr))),
            WLZ_ERR_DOMAIN_NULL);
}

TEST(FreeBoundList, TreeWithSharedPolygonAndAFailingNode)
{
  WlzIVertex2 v[2] = {{0, 0}, {1, 1}};
  WlzPolygonDomain *poly = WlzPolygonDomainNew(WLZ_POLYGON_INT, 2, v, 2, 1,
                                               nullptr);
  WlzBoundList *root = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, poly, nullptr);
  root->next = WlzAssignBoundList(
      WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 1, poly, nullptr), nullptr);
  root->down = WlzAssignBoundList(
      WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 0, poly, nullptr), nullptr);
  root->down->down = WlzAssignBoundList(
      WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr, nullptr), nullptr);
  root->link = root->next; // never released through the node
  // The three nodes given the polygon each took a reference; the deepest node has none.
  EXPECT_EQ(poly->linkcount, 3);
  // Takes a fourth reference so that the polygon outlives the tree: the three nodes drop theirs
  // and 4 - 3 = 1 remains.
  WlzAssignPolygonDomain(poly, nullptr);
  EXPECT_EQ(WlzFreeObj(Obj(WLZ_BOUNDLIST, Dom(root), Val(nullptr))),
            WLZ_ERR_NONE);
  EXPECT_EQ(poly->linkcount, 1); // our own reference remains

  // A node whose polygon is corrupt: its next and down still go.
  WlzBoundList *b = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, poly, nullptr);
  // The corrupt polygon makes the node report LINKCOUNT_DATA, yet its next and down nodes must
  // still be released.
  poly->linkcount = -1;
  b->next = WlzAssignBoundList(
      WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr, nullptr), nullptr);
  b->down = WlzAssignBoundList(
      WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(WlzFreeBoundList(b), WLZ_ERR_LINKCOUNT_DATA);
  poly->linkcount = 0;
  EXPECT_EQ(WlzFreePolygonDomain(poly), WLZ_ERR_NONE);
  // A null bound list is accepted.
  EXPECT_EQ(WlzFreeBoundList(nullptr), WLZ_ERR_NONE);
}

TEST(FreeBoundList, LongAndDeepListsDoNotExhaustTheStack)
{
  // Sizes a file can describe in a few bytes a node, released on a thread
  // with a 256 KiB stack, which a release that went one call deeper per
  // node would overflow.
  const int n = 1000000;
  WlzBoundList *chain = nullptr;
  WlzBoundList *nest = nullptr;
  // chain is n nodes linked by next; nest is n nodes linked by down, and every third one also has
  // a one-node next of its own.
  for(int i = 0; i < n; ++i)
  {
    WlzBoundList *a = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr,
                                      nullptr);
    a->next = chain ? WlzAssignBoundList(chain, nullptr) : nullptr;
    chain = a;
    WlzBoundList *b = WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 0, nullptr, nullptr);
    b->down = nest ? WlzAssignBoundList(nest, nullptr) : nullptr;
    b->next = (i % 3 == 0) ? WlzAssignBoundList(
        WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr, nullptr), nullptr)
                           : nullptr;
    nest = b;
  }
  // Carries the inputs and results across the thread; the results start as UNSPECIFIED so that a
  // thread that never ran fails the checks.
  struct Job
  {
    WlzBoundList *chain;
    WlzObject *nest;
    WlzErrorNum chainErr, nestErr;
  } job = {chain, Obj(WLZ_BOUNDLIST, Dom(nest), Val(nullptr)),
           WLZ_ERR_UNSPECIFIED, WLZ_ERR_UNSPECIFIED};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t th;
  // A lambda with no captures converts to the plain function pointer pthread_create takes.
  ASSERT_EQ(pthread_create(&th, &attr, [](void *p) -> void * {
    Job *j = static_cast<Job *>(p);
    j->chainErr = WlzFreeBoundList(j->chain);
    j->nestErr = WlzFreeObj(j->nest);
    return nullptr;
  }, &job), 0);
  ASSERT_EQ(pthread_join(th, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.chainErr, WLZ_ERR_NONE);
  EXPECT_EQ(job.nestErr, WLZ_ERR_NONE);
}

TEST(FreeObj, CompoundArraysReleaseEveryMemberAndTheirList)
{
  WlzObject *bad = Obj2D();
  // The null slot must be skipped; bad is given a corrupt count after construction.
  WlzObject *members[4] = {Obj2D(), nullptr, bad, Obj2D(Plist())};
  WlzCompoundArray *ca = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_1, 3, 4,
                                             members, WLZ_2D_DOMAINOBJ,
                                             nullptr);
  ASSERT_NE(ca, nullptr);
  ca->plist = WlzAssignPropertyList(Plist(), nullptr);
  for(WlzObject *m: members)
    if(m) m->linkcount = (m == bad) ? -1 : 0; // the array's are the only ones
  // The corrupt member is reported as MEM_FREE, while the other members, the array's list and the
  // array itself are still released.
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)ca), WLZ_ERR_MEM_FREE);
  bad->linkcount = 0;
  EXPECT_EQ(WlzFreeObj(bad), WLZ_ERR_NONE);

  WlzObject *mixed[2] = {Obj2D(), WlzEmptyObjNew(nullptr)};
  // A 2D object and an empty object in one array with type argument 0; both counts are set to 0 so
  // that the array's references are their only ones.
  ca = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 3, 2, mixed,
                           (WlzObjectType)0, nullptr);
  mixed[0]->linkcount = mixed[1]->linkcount = 0;
  EXPECT_EQ(WlzFreeObj((WlzObject *)(void *)ca), WLZ_ERR_NONE);
}

TEST(FreeObj, GeometricAndOtherObjectTypes)
{
  WlzIVertex2 v[3] = {{0, 0}, {0, 5}, {5, 5}};
  auto poly = [&]() {
    return Dom(WlzPolygonDomainNew(WLZ_POLYGON_INT, 3, v, 3, 1, nullptr));
  };
  WlzConvHullValues *cvh = Calloc<WlzConvHullValues>();
  cvh->type = 1;
  cvh->nChords = 2;
  // The chord array sits on the hull values' free stack, so it must go with them.
  cvh->chords = (WlzChord *)Push(&cvh->freeStack, 2 * sizeof(WlzChord));
  WlzRectangleDomain *rect = Calloc<WlzRectangleDomain>();
  rect->type = WLZ_RECTANGLE_DOMAIN_INT;
  struct { WlzObjectType type; WlzDomain d; WlzValues v; } const cases[] = {
      {WLZ_2D_POLYGON, poly(), Val(nullptr)},
      {WLZ_CONV_HULL, poly(), Val(cvh)},
      {WLZ_HISTOGRAM,
       Dom(WlzHistogramDomainNew(WLZ_HISTOGRAMDOMAIN_INT, 5, nullptr)),
       Val(nullptr)},
      {WLZ_RECTANGLE, Dom(rect), Val(nullptr)},
      {WLZ_AFFINE_TRANS,
       Dom(WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE, nullptr)),
       Val(nullptr)},
      {WLZ_PROPERTY_OBJ, Dom(nullptr), Val(nullptr)},
      {WLZ_EMPTY_OBJ, Dom(nullptr), Val(nullptr)},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.type);
    // Every object made by the constructor holds its list and associated
    // object, whatever its type; they go with it.
    WlzObject *o = Obj(c.type, c.d, c.v, Plist(), Obj2D());
    EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_NONE);
  }

  // Types without a known layout: only the record goes.
  for(int type: {14, 50, 51, 70, 82, 83, 99})
  {
    WlzObject *o = Calloc<WlzObject>();
    o->type = (WlzObjectType)type;
    EXPECT_EQ(WlzFreeObj(o), WLZ_ERR_OBJECT_TYPE) << type;
  }
}

} // namespace
