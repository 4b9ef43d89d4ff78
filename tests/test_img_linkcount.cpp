// Link counts: the assign family and the unlink rule.
#include <gtest/gtest.h>
#include <limits.h>
#include "Wlz.h"

TEST(WlzUnlink, Rule)
{
  // A count above 1 drops by one and releases nothing. A count of 1 or 0 means release and is set
  // to -1. A negative count is an error and stays unchanged.
  struct Case { int before; int after; int release; WlzErrorNum err; };
  const Case cases[] = {
    {5, 4, 0, WLZ_ERR_NONE},
    {2, 1, 0, WLZ_ERR_NONE},
    {1, -1, 1, WLZ_ERR_NONE},
    {0, -1, 1, WLZ_ERR_NONE},
    {-1, -1, 0, WLZ_ERR_LINKCOUNT_DATA},
    {INT_MIN, INT_MIN, 0, WLZ_ERR_LINKCOUNT_DATA},
  };
  for(const Case &c : cases)
  {
    int count = c.before;
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    EXPECT_EQ(WlzUnlink(&count, &err), c.release) << c.before;
    EXPECT_EQ(count, c.after) << c.before;
    EXPECT_EQ(err, c.err) << c.before;
    count = c.before;
    // With a null error pointer the release decision is the same.
    EXPECT_EQ(WlzUnlink(&count, nullptr), c.release) << c.before;
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  // With no count at all, nothing is released and a null parameter error is returned.
  EXPECT_EQ(WlzUnlink(nullptr, &err), 0);
  EXPECT_EQ(err, WLZ_ERR_PARAM_NULL);
}

// Every member of the assign family on records of its own kind: NULL in
// gives NULL without error, a valid count grows by one, a negative count is
// refused and left alone.
TEST(WlzAssign, EveryMemberFollowsTheRule)
{
  // Zeroed records of each kind. Only their linkcount fields are read or written by the assign
  // calls here.
  WlzObject obj{};
  WlzIntervalDomain idom{};
  WlzRagRValues tab{};
  WlzNameProperty prop{};
  WlzPropertyList plist{};
  WlzBoundList blist{};
  WlzPolygonDomain poly{};
  WlzGMModel model{};

  // Each member pairs an assign function with its record's count. The lambdas wrap the union-typed
  // arguments (domain, values, property) so all eight members share one signature.
  struct Member { const char *name; int *count; void *(*assign)(void *, WlzErrorNum *); };
  const Member members[] = {
    {"object", &obj.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       return WlzAssignObject((WlzObject *)p, e); }},
    {"domain", &idom.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       WlzDomain d; d.i = (WlzIntervalDomain *)p; return WlzAssignDomain(d, e).i; }},
    {"values", &tab.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       WlzValues v; v.v = (WlzRagRValues *)p; return WlzAssignValues(v, e).v; }},
    {"property", &prop.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       WlzProperty q; q.name = (WlzNameProperty *)p; return WlzAssignProperty(q, e).name; }},
    {"plist", &plist.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       return WlzAssignPropertyList((WlzPropertyList *)p, e); }},
    {"boundlist", &blist.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       return WlzAssignBoundList((WlzBoundList *)p, e); }},
    {"polygon", &poly.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       return WlzAssignPolygonDomain((WlzPolygonDomain *)p, e); }},
    {"model", &model.linkcount, [](void *p, WlzErrorNum *e) -> void * {
       return WlzAssignGMModel((WlzGMModel *)p, e); }},
  };
  // The records are in the same order as members, so recs[i] is the record whose count members[i]
  // points at.
  void *recs[] = {&obj, &idom, &tab, &prop, &plist, &blist, &poly, &model};
  for(size_t i = 0; i < sizeof(members) / sizeof(members[0]); ++i)
  {
    const Member &m = members[i];
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    EXPECT_EQ(m.assign(nullptr, &err), nullptr) << m.name;
    EXPECT_EQ(err, WLZ_ERR_NONE) << m.name;

    *m.count = 0;
    // From count 0, each assign returns the same record and adds one holder, with or without an
    // error pointer.
    EXPECT_EQ(m.assign(recs[i], &err), recs[i]) << m.name;
    EXPECT_EQ(err, WLZ_ERR_NONE) << m.name;
    EXPECT_EQ(*m.count, 1) << m.name;
    EXPECT_EQ(m.assign(recs[i], nullptr), recs[i]) << m.name;
    EXPECT_EQ(*m.count, 2) << m.name;

    *m.count = -1;
    // A negative count gives a null result and a count error, and the count is left at -1.
    EXPECT_EQ(m.assign(recs[i], &err), nullptr) << m.name;
    EXPECT_EQ(err, WLZ_ERR_LINKCOUNT_DATA) << m.name;
    EXPECT_EQ(*m.count, -1) << m.name;
  }
}

TEST(WlzAssign, FullCountIsRefusedNotWrapped)
{
  WlzObject obj{};
  // A count of INT_MAX cannot grow by one without overflowing, so the assign is refused and the
  // count is kept.
  obj.linkcount = INT_MAX;
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_EQ(WlzAssignObject(&obj, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_LINKCOUNT_DATA);
  EXPECT_EQ(obj.linkcount, INT_MAX);
}

// An object made with count 0 goes with one release; each further assign
// adds a holder that must release too.
TEST(WlzAssign, SharingAndReleasingByCount)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzIntervalDomain *dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 3,
                                                0, 3, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  WlzDomain d;
  d.i = dom;
  WlzValues v;
  v.core = nullptr;
  // Both objects take a reference on the same domain, so its count goes from 0 to 2.
  WlzObject *o1 = WlzObjNew(WLZ_2D_DOMAINOBJ, d, v, nullptr, nullptr, &err);
  WlzObject *o2 = WlzObjNew(WLZ_2D_DOMAINOBJ, d, v, nullptr, nullptr, &err);
  ASSERT_NE(o1, nullptr);
  ASSERT_NE(o2, nullptr);
  EXPECT_EQ(dom->linkcount, 2);
  // Two assigns raise o1's count from 0 to 2.
  EXPECT_EQ(WlzAssignObject(o1, nullptr), o1);
  EXPECT_EQ(WlzAssignObject(o1, nullptr), o1);
  EXPECT_EQ(WlzFreeObj(o1), WLZ_ERR_NONE); // 2 -> 1, nothing released
  EXPECT_EQ(o1->linkcount, 1);
  EXPECT_EQ(dom->linkcount, 2);
  EXPECT_EQ(WlzFreeObj(o1), WLZ_ERR_NONE); // released: drops its domain
  EXPECT_EQ(dom->linkcount, 1);
  EXPECT_EQ(WlzFreeObj(o2), WLZ_ERR_NONE); // the domain goes with it (LSan)
}
