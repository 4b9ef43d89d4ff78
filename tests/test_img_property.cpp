// Property lists and properties, polygons, boundary lists, histograms,
// contours and compound arrays: constructors and the property releases.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include "Wlz.h"

namespace {

// Appends a property to a list the way every holder does: assign first.
void Append(WlzPropertyList *plist, WlzProperty prop)
{
  // The list holds its own reference on the property. The list is given WlzPropertyFree, so
  // destroying it releases each entry by count. A failed ASSERT returns only from Append.
  WlzProperty held = WlzAssignProperty(prop, nullptr);
  ASSERT_NE(held.core, nullptr);
  ASSERT_EQ(AlcDLPListInsertAfter(plist->list, nullptr, held.core,
                                  WlzPropertyFree), ALC_ERR_NONE);
}

} // namespace

TEST(WlzProperty, ConstructorsOwnTheirBlocks)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // A 12-byte simple property whose data block is recorded on its free stack, so releasing the
  // property releases the data too.
  WlzSimpleProperty *sp = WlzSimplePropertyNew(12, &err);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(sp->type, WLZ_PROPERTY_SIMPLE);
  EXPECT_EQ(sp->size, 12);
  ASSERT_NE(sp->freeStack, nullptr);
  EXPECT_EQ(sp->freeStack->block, sp->data);
  // Writing all 12 bytes shows the data block is at least the requested size.
  memset(sp->data, 1, 12);
  EXPECT_EQ(WlzSimplePropertyFree(sp), WLZ_ERR_NONE);

  // Zero and negative sizes are refused with an allocation error.
  const int badSizes[] = {0, -1, INT_MIN};
  for(int size : badSizes)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzSimplePropertyNew(size, &err), nullptr) << size;
    EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC) << size;
  }

  char name[] = "label";
  WlzNameProperty *np = WlzNamePropertyNew(name, &err);
  ASSERT_NE(np, nullptr);
  EXPECT_EQ(np->type, WLZ_PROPERTY_NAME);
  EXPECT_NE(np->name, name); // a copy
  EXPECT_STREQ(np->name, "label");
  WlzPropertyFree(np);
  // A null name is refused with an allocation error.
  EXPECT_EQ(WlzNamePropertyNew(nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);

  WlzPixelV v;
  // The whole pixel value is zeroed first, so the bytes outside the short member are defined when
  // it is copied.
  memset(&v, 0, sizeof(v));
  v.type = WLZ_GREY_SHORT;
  v.value.shv = -9;
  // A grey property may have no name; its name then stays null.
  WlzGreyProperty *gp = WlzGreyPropertyNew(nullptr, v, &err);
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(gp->name, nullptr);
  EXPECT_EQ(gp->value.type, WLZ_GREY_SHORT);
  EXPECT_EQ(gp->value.value.shv, -9);
  WlzPropertyFree(gp);
  gp = WlzGreyPropertyNew("grey", v, &err);
  ASSERT_NE(gp, nullptr);
  EXPECT_STREQ(gp->name, "grey");
  WlzPropertyFree(gp);
}

TEST(WlzProperty, TROVFieldsAndStrings)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // With every string null, the model name is an empty fixed field, the file name and comment stay
  // null, and the creation time is 0.
  WlzTROVProperty *tp = WlzTROVPropertyNew(WLZ_TROV_PROPERTY_GREY_MODEL, 1,
                                           nullptr, nullptr, nullptr, nullptr,
                                           &err);
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(tp->type, WLZ_PROPERTY_TROV);
  EXPECT_EQ(tp->subType, 1);
  EXPECT_EQ(tp->stageNumber, 1);
  EXPECT_EQ(tp->modelName[0], '\0');
  EXPECT_EQ(tp->creationTime, 0);
  EXPECT_EQ(tp->fileName, nullptr);
  EXPECT_EQ(tp->comment, nullptr);
  WlzPropertyFree(tp);

  // Long names are cut to their fixed fields, NUL kept; the two strings are
  // copies on the property's free stack.
  std::string longName(100, 'm');
  tp = WlzTROVPropertyNew(WLZ_TROV_PROPERTY_DUMMY, 23, longName.c_str(), "v1",
                          "file.wlz", "a comment", &err);
  ASSERT_NE(tp, nullptr);
  // A 100-character name fills the fixed field to its size minus one, which leaves room for the
  // terminating NUL.
  EXPECT_EQ(strlen(tp->modelName), sizeof(tp->modelName) - 1);
  EXPECT_STREQ(tp->modelVersion, "v1");
  EXPECT_STREQ(tp->fileName, "file.wlz");
  EXPECT_STREQ(tp->comment, "a comment");
  WlzPropertyFree(tp); // LSan checks both strings went with it
}

// A property appended to a list (count 1) goes with the list; one also held
// elsewhere (count 2) survives it with count 1.
TEST(WlzPropertyList, ReleasesPropertiesByCount)
{
  WlzPropertyList *plist = WlzPropertyListNew();
  ASSERT_NE(plist, nullptr);
  EXPECT_EQ(plist->type, WLZ_PROPERTYLIST);
  // A new list starts with no holders.
  EXPECT_EQ(plist->linkcount, 0);
  ASSERT_NE(plist->list, nullptr);

  WlzProperty a, b;
  a.name = WlzNamePropertyNew("a", nullptr);
  b.simple = WlzSimplePropertyNew(4, nullptr);
  ASSERT_TRUE(a.core && b.core);
  Append(plist, a);
  Append(plist, b);
  EXPECT_EQ(a.core->linkcount, 1);
  // A second holder on b, so b outlives the list.
  WlzProperty keep = WlzAssignProperty(b, nullptr);
  EXPECT_EQ(b.core->linkcount, 2);
  EXPECT_EQ(AlcDLPListCount(plist->list, nullptr), 2);
  EXPECT_EQ(plist->list->head->entry, a.core); // append order kept

  // A list held by two holders (count 2) survives the first release.
  EXPECT_EQ(WlzAssignPropertyList(plist, nullptr), plist);
  EXPECT_EQ(WlzAssignPropertyList(plist, nullptr), plist);
  EXPECT_EQ(WlzPropertyListFree(plist), WLZ_ERR_NONE);
  EXPECT_EQ(plist->linkcount, 1);
  EXPECT_EQ(b.core->linkcount, 2);
  // At count 1 the list is destroyed and each entry is released. a, held only by the list, goes; b
  // drops from 2 to 1.
  EXPECT_EQ(WlzPropertyListFree(plist), WLZ_ERR_NONE);
  EXPECT_EQ(keep.core->linkcount, 1);
  EXPECT_EQ(WlzSimplePropertyFree(keep.simple), WLZ_ERR_NONE);

  // Releasing null is a no-op for all three release functions.
  EXPECT_EQ(WlzPropertyListFree(nullptr), WLZ_ERR_NONE);
  EXPECT_EQ(WlzSimplePropertyFree(nullptr), WLZ_ERR_NONE);
  WlzPropertyFree(nullptr);
}

TEST(WlzPropertyList, NegativeCountReleasesNothing)
{
  WlzPropertyList *plist = WlzPropertyListNew();
  ASSERT_NE(plist, nullptr);
  // A list with a negative count is refused and left exactly as it was.
  plist->linkcount = -1;
  EXPECT_EQ(WlzPropertyListFree(plist), WLZ_ERR_LINKCOUNT_DATA);
  EXPECT_EQ(plist->linkcount, -1);
  WlzSimpleProperty *sp = WlzSimplePropertyNew(4, nullptr);
  ASSERT_NE(sp, nullptr);
  sp->linkcount = -3;
  EXPECT_EQ(WlzSimplePropertyFree(sp), WLZ_ERR_LINKCOUNT_DATA);
  // WlzPropertyFree returns nothing. The unchanged count -3 shows the property was not freed.
  WlzPropertyFree(sp);
  EXPECT_EQ(sp->linkcount, -3); // still allocated and untouched
  // The counts are reset to 0 so that the final releases really free both records.
  sp->linkcount = 0;
  EXPECT_EQ(WlzSimplePropertyFree(sp), WLZ_ERR_NONE);
  plist->linkcount = 0;
  EXPECT_EQ(WlzPropertyListFree(plist), WLZ_ERR_NONE);
}

TEST(WlzPolygonDomainNew, CopyOrUseInPlace)
{
  WlzIVertex2 vtx[3] = {{1, 2}, {3, 4}, {5, 6}};
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // With copy set and room for 8, the vertices are copied into the same block, right after the
  // record. The 5 spare slots are zeroed.
  WlzPolygonDomain *poly = WlzPolygonDomainNew(WLZ_POLYGON_INT, 3, vtx, 8, 1,
                                               &err);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(poly->nVertices, 3);
  EXPECT_EQ(poly->maxVertices, 8);
  ASSERT_EQ(poly->vertices.v, (void *)(poly + 1));
  EXPECT_EQ(poly->vertices.i[2].vtY, 5);
  EXPECT_EQ(poly->vertices.i[2].vtX, 6);
  for(int i = 3; i < 8; ++i) EXPECT_EQ(poly->vertices.i[i].vtX, 0); // room
  EXPECT_EQ(WlzFreePolygonDomain(poly), WLZ_ERR_NONE);

  WlzDVertex2 dv[2] = {{0.5, 1.5}, {2.5, 3.5}};
  poly = WlzPolygonDomainNew(WLZ_POLYGON_DOUBLE, 2, dv, 2, 1, &err);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->vertices.d[1].vtX, 3.5);
  EXPECT_EQ(WlzFreePolygonDomain(poly), WLZ_ERR_NONE);

  // With copy off, the polygon uses the caller's array in place.
  poly = WlzPolygonDomainNew(WLZ_POLYGON_FLOAT, 3, vtx, 3, 0, &err);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->vertices.v, (void *)vtx);
  EXPECT_EQ(WlzFreePolygonDomain(poly), WLZ_ERR_NONE);

  // Types 0 and 4 are outside the polygon types. Negative counts and more vertices than room are
  // data errors. Room for INT_MAX vertices passes those checks but cannot be allocated.
  struct Case { int type, n, max, copy; WlzErrorNum err; };
  const Case cases[] = {
    {0, 1, 1, 1, WLZ_ERR_PARAM_DATA},
    {4, 1, 1, 1, WLZ_ERR_PARAM_DATA},
    {1, -1, 4, 1, WLZ_ERR_PARAM_DATA},
    {1, 1, -1, 0, WLZ_ERR_PARAM_DATA},
    {1, 5, 4, 1, WLZ_ERR_PARAM_DATA}, // more vertices than room
    {3, 0, INT_MAX, 1, WLZ_ERR_MEM_ALLOC}, // room that no block can hold
  };
  for(const Case &c : cases)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzPolygonDomainNew((WlzPolygonType)c.type, c.n, vtx, c.max,
                                  c.copy, &err), nullptr);
    EXPECT_EQ(err, c.err) << c.type << " " << c.n << "/" << c.max;
  }
}

TEST(WlzBoundListNew, ArgumentsAndPolygonReference)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // A bound list with no polygon leaves its polygon and its next, down and link pointers null.
  WlzBoundList *bl = WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, nullptr, &err);
  ASSERT_NE(bl, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(bl->poly, nullptr);
  EXPECT_EQ(bl->next, nullptr);
  EXPECT_EQ(bl->down, nullptr);
  EXPECT_EQ(bl->link, nullptr);
  EXPECT_EQ(WlzFreeBoundList(bl), WLZ_ERR_NONE);

  WlzPolygonDomain *poly = WlzPolygonDomainNew(WLZ_POLYGON_INT, 0, nullptr, 4,
                                               1, nullptr);
  ASSERT_NE(poly, nullptr);
  // The bound list takes a reference on its polygon, raising the count from 0 to 1.
  bl = WlzBoundListNew(WLZ_BOUNDLIST_HOLE, 3, poly, &err);
  ASSERT_NE(bl, nullptr);
  EXPECT_EQ(bl->poly, poly);
  EXPECT_EQ(bl->overlap, 3);
  EXPECT_EQ(poly->linkcount, 1);

  // A negative overlap and an out-of-range list type are both refused.
  EXPECT_EQ(WlzBoundListNew(WLZ_BOUNDLIST_PIECE, -1, nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  EXPECT_EQ(WlzBoundListNew((WlzBoundListType)2, 0, nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  WlzPolygonDomain *bad = WlzPolygonDomainNew(WLZ_POLYGON_INT, 0, nullptr, 1,
                                              1, nullptr);
  ASSERT_NE(bad, nullptr);
  // A polygon with a negative count cannot be referenced. The list is refused and the count is
  // left alone.
  bad->linkcount = -1;
  EXPECT_EQ(WlzBoundListNew(WLZ_BOUNDLIST_PIECE, 0, bad, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_LINKCOUNT_DATA);
  EXPECT_EQ(bad->linkcount, -1);
  bad->linkcount = 0;
  EXPECT_EQ(WlzFreePolygonDomain(bad), WLZ_ERR_NONE);
  // At count 1 the bound list is released, and it drops its polygon with it.
  EXPECT_EQ(WlzFreeBoundList(bl), WLZ_ERR_NONE); // and its polygon (LSan)
}

TEST(WlzHistogramDomainNew, BinsOnTheFreeStack)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // Five zeroed bins are allocated on the free stack, while nBins starts at 0, so the histogram
  // has room but no entries yet.
  WlzHistogramDomain *h = WlzHistogramDomainNew(WLZ_HISTOGRAMDOMAIN_FLOAT, 5,
                                                &err);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(h->maxBins, 5);
  EXPECT_EQ(h->nBins, 0);
  EXPECT_EQ(h->origin, 0.0);
  ASSERT_NE(h->freeStack, nullptr);
  EXPECT_EQ(h->freeStack->block, h->bins.v);
  for(int i = 0; i < 5; ++i) EXPECT_EQ(h->bins.dbp[i], 0.0);
  EXPECT_EQ(WlzFreeHistogramDomain(h), WLZ_ERR_NONE);

  // With zero bins, no block is allocated and no free stack is made.
  h = WlzHistogramDomainNew(WLZ_HISTOGRAMDOMAIN_INT, 0, &err);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->bins.v, nullptr);
  EXPECT_EQ(h->freeStack, nullptr);
  EXPECT_EQ(WlzFreeHistogramDomain(h), WLZ_ERR_NONE);

  // A negative bin count and an out-of-range histogram type are refused.
  EXPECT_EQ(WlzHistogramDomainNew(WLZ_HISTOGRAMDOMAIN_INT, -1, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  EXPECT_EQ(WlzHistogramDomainNew((WlzHistogramDomainType)1, 4, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
}

TEST(WlzContourNew, EmptyContour)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // A new contour starts with no model.
  WlzContour *ctr = WlzContourNew(&err);
  ASSERT_NE(ctr, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(ctr->type, WLZ_CONTOUR);
  EXPECT_EQ(ctr->model, nullptr);
  EXPECT_EQ(WlzFreeContour(ctr), WLZ_ERR_NONE);
}

class CompoundArray : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WlzDomain d;
    // A one-pixel rectangle domain, so m2d is a minimal 2D domain object.
    d.i = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 0, 0, 0, nullptr);
    WlzValues v;
    v.core = nullptr;
    m2d = WlzObjNew(WLZ_2D_DOMAINOBJ, d, v, nullptr, nullptr, nullptr);
    mEmpty = WlzEmptyObjNew(nullptr);
    ASSERT_TRUE(m2d && mEmpty);
    // The fixture holds each member (count 1), so a holder's release
    // leaves them with the fixture.
    ASSERT_EQ(WlzAssignObject(m2d, nullptr), m2d);
    ASSERT_EQ(WlzAssignObject(mEmpty, nullptr), mEmpty);
    members[0] = m2d;
    members[1] = nullptr;
    members[2] = mEmpty;
  }
  // Each test must leave both members at count 1, so that these releases free them.
  void TearDown() override
  {
    EXPECT_EQ(WlzFreeObj(m2d), WLZ_ERR_NONE);
    EXPECT_EQ(WlzFreeObj(mEmpty), WLZ_ERR_NONE);
  }
  WlzObject *m2d = nullptr, *mEmpty = nullptr;
  // Mixed member types with one empty slot, used by the constructor modes that read a member
  // array.
  WlzObject *members[3];
};

TEST_F(CompoundArray, ModesAndChecks)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // Mode 1: n empty slots after the record.
  WlzCompoundArray *c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 1, 4, nullptr,
                                            (WlzObjectType)0, &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(c->n, 4);
  ASSERT_EQ((void *)c->objects, (void *)(c + 1));
  for(int i = 0; i < 4; ++i) EXPECT_EQ(c->objects[i], nullptr);
  EXPECT_EQ(c->plist, nullptr);
  EXPECT_EQ(WlzFreeObj((WlzObject *)c), WLZ_ERR_NONE);

  // Mode 3: each slot a reference to the caller's member.
  c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 3, 3, members, (WlzObjectType)0,
                          &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->objects[0], m2d);
  EXPECT_EQ(c->objects[1], nullptr);
  EXPECT_EQ(m2d->linkcount, 2);
  EXPECT_EQ(mEmpty->linkcount, 2);
  EXPECT_EQ(WlzFreeObj((WlzObject *)c), WLZ_ERR_NONE);
  EXPECT_EQ(m2d->linkcount, 1);
  EXPECT_EQ(mEmpty->linkcount, 1);

  // Mode 2: the caller's array in place, no references taken.
  c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 2, 3, members, (WlzObjectType)0,
                          &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->objects, members);
  EXPECT_EQ(m2d->linkcount, 1);
  AlcMemFree(c);

  // Mode 3 with a member whose count is negative leaves its slot empty.
  mEmpty->linkcount = -1;
  c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 3, 3, members, (WlzObjectType)0,
                          &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->objects[2], nullptr);
  mEmpty->linkcount = 1;
  EXPECT_EQ(WlzFreeObj((WlzObject *)c), WLZ_ERR_NONE);

  // This type refuses mixed members in both modes 2 and 3. Modes 0 and 4 are refused. A list type
  // is not an array type. A negative n is refused, and INT_MAX slots pass the checks but cannot be
  // allocated.
  struct Case { int type, mode, n, otype; WlzErrorNum err; };
  const Case cases[] = {
    {WLZ_COMPOUND_ARR_1, 2, 3, WLZ_2D_DOMAINOBJ, WLZ_ERR_OBJECT_TYPE}, // mixed
    {WLZ_COMPOUND_ARR_1, 3, 3, WLZ_2D_DOMAINOBJ, WLZ_ERR_OBJECT_TYPE},
    {WLZ_COMPOUND_ARR_1, 4, 3, WLZ_2D_DOMAINOBJ, WLZ_ERR_PARAM_DATA},
    {WLZ_COMPOUND_ARR_2, 4, 3, 0, WLZ_ERR_PARAM_DATA},
    {WLZ_COMPOUND_ARR_2, 0, 3, 0, WLZ_ERR_PARAM_DATA},
    {WLZ_COMPOUND_LIST_1, 1, 3, 0, WLZ_ERR_OBJECT_TYPE},
    {WLZ_COMPOUND_ARR_2, 1, -1, 0, WLZ_ERR_PARAM_DATA},
    {WLZ_COMPOUND_ARR_2, 1, INT_MAX, 0, WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &k : cases)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzCompoundArrayNew((WlzObjectType)k.type, k.mode, k.n, members,
                                  (WlzObjectType)k.otype, &err), nullptr);
    EXPECT_EQ(err, k.err) << k.type << " mode " << k.mode << " n " << k.n;
  }
  // The refused calls leave both members' counts at 1, so a refusal holds no reference.
  EXPECT_EQ(m2d->linkcount, 1);
  EXPECT_EQ(mEmpty->linkcount, 1);

  // Type 80 accepts members that all have the member type (empty slots
  // allowed); the mixed members above were accepted by type 81.
  WlzObject *same[2] = {m2d, nullptr};
  // Here every non-null member has the member type, so the array is accepted and keeps that type.
  c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_1, 3, 2, same, WLZ_2D_DOMAINOBJ, &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->otype, WLZ_2D_DOMAINOBJ);
  EXPECT_EQ(WlzFreeObj((WlzObject *)c), WLZ_ERR_NONE);
  // Only an array of one member type keeps a member type; the file reader
  // hands over whatever byte it read, also for mixed arrays.
  c = WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 1, 2, nullptr, WLZ_2D_DOMAINOBJ,
                          &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->otype, 0);
  EXPECT_EQ(WlzFreeObj((WlzObject *)c), WLZ_ERR_NONE);
  // Mode 3 needs a member array; a null array is a null parameter error.
  EXPECT_EQ(WlzCompoundArrayNew(WLZ_COMPOUND_ARR_2, 3, 3, nullptr,
                                (WlzObjectType)0, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_NULL);
}
