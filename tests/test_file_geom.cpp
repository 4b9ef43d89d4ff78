// Polygon, boundary-list, histogram, rectangle, convex-hull and
// compound-array records: their byte layouts, the hostile files a reader
// must refuse, long and deep boundary lists, and the nesting limit of
// compound arrays.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "AllocFailLoop.h"
#include "WlzFileTestUtil.h"
#include "WlzTestObjects.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

using wlzt::ReadOwned;

WlzObject *PolygonObj(WlzPolygonDomain *poly)
{
  WlzDomain dom;
  dom.poly = poly;
  return wlzt::DomainObj(WLZ_2D_POLYGON, dom);
}

WlzObject *BoundObj(WlzBoundList *b)
{
  WlzDomain dom;
  dom.b = b;
  return wlzt::DomainObj(WLZ_BOUNDLIST, dom);
}


TEST(FileGeom, DoublePolygonLayout)
{
  wlzt::Obj obj(PolygonObj(wlzt::Polygon(WLZ_POLYGON_DOUBLE, {{1.5, 2.5}, {3.0, -4.0}})));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(b, B().u8(10).u8(3).i32(2).f64(1.5).f64(2.5).f64(3.0).f64(-4.0).b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  // Float vertices are file floats, y first.
  wlzt::Obj f(PolygonObj(wlzt::Polygon(WLZ_POLYGON_FLOAT, {{1, -2.5}})));
  EXPECT_EQ(wlzt::WriteBytes(f.get()), B().u8(10).u8(2).i32(1).f32v(1).f32v(-2.5f).b);
}

TEST(FileGeom, PolygonErrors)
{
  WlzPolygonDomain *poly = wlzt::Polygon(WLZ_POLYGON_INT, {{1, 2}});
  poly->type = static_cast<WlzPolygonType>(5);
  WriteStream w;
  EXPECT_EQ(WlzWritePolygon(w.fp, poly), WLZ_ERR_POLYGON_TYPE);
  EXPECT_TRUE(w.data.empty()) << "refused before the type byte";
  poly->type = WLZ_POLYGON_INT;
  WlzFreePolygonDomain(poly);

  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"absent", {0}, WLZ_ERR_EOO},
      {"cut in the count", B().u8(1).i16(2).b, WLZ_ERR_READ_INCOMPLETE},
      {"type 4", B().u8(4).i32(0).b, WLZ_ERR_PARAM_DATA},
      {"negative count", B().u8(1).i32(-1).b, WLZ_ERR_READ_INCOMPLETE},
      {"more vertices than bytes", B().u8(3).i32(1 << 30).f64(1).b, WLZ_ERR_READ_INCOMPLETE},
      {"cut in the vertices", B().u8(1).i32(2).i32(1).i32(2).i32(3).b, WLZ_ERR_READ_INCOMPLETE},
  };
  for(const Case &c : cases)
  {
    ReadStream r(c.b);
    WlzErrorNum err;
    WlzPolygonDomain *p = WlzReadPolygon(r.fp, &err);
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(p, nullptr) << c.what;
  }
}

// Three siblings, the second with one child: each node's next list comes
// before its down list, overlap and polygon.
TEST(FileGeom, BoundListLayout)
{
  wlzt::Obj obj(BoundObj(wlzt::SampleBoundList()));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  Bytes expect = B().u8(11)
                     .u8(1).u8(0)   // first node
                     .u8(1).u8(0)   // its next: the second node
                     .u8(1).u8(0)   // its next: the third node
                     .u8(0)         // the third has no next
                     .u8(0).i32(-3).u8(0)  // third: no down, overlap, no polygon
                     .u8(1).u8(1).u8(0).u8(0).i32(0)  // second's down: the child
                     .u8(1).i32(3).i32(1).i32(1).i32(1).i32(2).i32(2).i32(2)
                     .i32(2).u8(3).i32(1).f64(0.5).f64(-1.25)  // second
                     .u8(0).i32(1).u8(2).i32(2).f32v(3).f32v(4).f32v(5.5f).f32v(6)  // first
                     .b;
  EXPECT_EQ(b, expect);
  long used;
  wlzt::Obj r = ReadOwned(b, &err, &used);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(used, static_cast<long>(b.size()));
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  for(WlzBoundList *n = r->domain.b; n; n = n->next) EXPECT_EQ(n->link, nullptr);
}

TEST(FileGeom, BoundListErrors)
{
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"marker 2", B().u8(2).u8(0).u8(0).u8(0).i32(0).u8(0).b, WLZ_ERR_DOMAIN_DATA},
      {"marker 2 as a sibling", B().u8(1).u8(0).u8(7).b, WLZ_ERR_DOMAIN_DATA},
      {"node type 2", B().u8(1).u8(2).u8(0).u8(0).i32(0).u8(0).b, WLZ_ERR_PARAM_DATA},
      {"cut at the type", B().u8(1).b, WLZ_ERR_READ_INCOMPLETE},
      {"cut at the overlap", B().u8(1).u8(0).u8(0).u8(0).i16(0).b, WLZ_ERR_READ_INCOMPLETE},
      {"a bad polygon", B().u8(1).u8(0).u8(0).u8(0).i32(0).u8(9).i32(0).b, WLZ_ERR_PARAM_DATA},
  };
  for(const Case &c : cases)
  {
    ReadStream r(c.b);
    WlzErrorNum err;
    WlzBoundList *l = WlzReadBoundList(r.fp, &err);
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(l, nullptr) << c.what;
  }
  // Negative overlaps are kept.
  ReadStream r(B().u8(1).u8(1).u8(0).u8(0).i32(-7).u8(0).b);
  WlzErrorNum err;
  WlzBoundList *l = WlzReadBoundList(r.fp, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(l->overlap, -7);
  EXPECT_EQ(l->type, WLZ_BOUNDLIST_HOLE);
  WlzFreeBoundList(l);
}

// A list of a million siblings is read and written without recursing per
// sibling.
TEST(FileGeom, MillionSiblings)
{
  const int n = 1000000;
  B b;
  b.u8(11);
  for(int i = 0; i < n; ++i) b.u8(1).u8(i & 1);
  b.u8(0);
  for(int i = n - 1; i >= 0; --i) b.u8(0).i32(i).u8(0);
  WlzErrorNum err;
  wlzt::Obj obj = ReadOwned(b.b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  int count = 0;
  for(WlzBoundList *node = obj->domain.b; node; node = node->next, ++count)
  {
    if(node->overlap != count || node->type != (count & 1) || node->down || node->poly) break;
  }
  EXPECT_EQ(count, n);
  EXPECT_EQ(wlzt::WriteBytes(obj.get(), &err), b.b);
  EXPECT_EQ(err, WLZ_ERR_NONE);
}

// A chain of `downs` levels below one node.
Bytes DownChain(int downs)
{
  B b;
  b.u8(11);
  for(int i = 0; i <= downs; ++i) b.u8(1).u8(0).u8(0);  // a node, no next
  b.u8(0);                                              // the deepest has no down
  for(int i = downs; i >= 0; --i) b.i32(i).u8(0);
  return b.b;
}

// Runs f on a thread with a 256 KiB stack, which a walk that went one call
// deeper per level of the lists below would overflow.
void OnSmallStack(std::function<void()> f)
{
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t th;
  auto run = [](void *p) -> void * {
    (*static_cast<std::function<void()> *>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, run, &f), 0);
  ASSERT_EQ(pthread_join(th, nullptr), 0);
  pthread_attr_destroy(&attr);
}

// The depth of a list is bounded only by memory: the reader, the writer,
// the release and the comparison all walk it without recursing.
TEST(FileGeom, DeepListsRoundTrip)
{
  OnSmallStack([] {
    wlzt::Obj target(BoundObj(wlzt::NestedRings(10000)));
    WlzErrorNum err;
    Bytes b = wlzt::WriteBytes(target.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    long used;
    wlzt::Obj back = ReadOwned(b, &err, &used);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(used, static_cast<long>(b.size()));
    EXPECT_EQ(wlzt::DiffObj(target.get(), back.get()), "");
    EXPECT_EQ(wlzt::WriteBytes(back.get()), b);
    // Cut short, it is refused and whatever was read is released.
    for(size_t cut : {b.size() / 3, b.size() - 1})
    {
      EXPECT_EQ(ReadOwned(Bytes(b.begin(), b.begin() + cut), &err), nullptr) << cut;
      EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE) << cut;
    }
  });
  OnSmallStack([] {
    // A million levels in 8 MB of file, some 100 MB in memory.
    const int downs = 1000000;
    Bytes b = DownChain(downs);
    WlzErrorNum err;
    wlzt::Obj obj = ReadOwned(b, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    int depth = 0;
    WlzBoundList *node = obj->domain.b;
    for(; node && !node->next && node->overlap == depth; node = node->down) ++depth;
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(depth, downs + 1);
    EXPECT_EQ(wlzt::WriteBytes(obj.get(), &err), b);
    EXPECT_EQ(err, WLZ_ERR_NONE);
  });
}

// A list the reader would refuse, or that no file can hold, is refused
// before a byte is written, however deep its fault lies.
TEST(FileGeom, MalformedListsWriteNothing)
{
  using Spoil = std::function<void(WlzBoundList *node, WlzBoundList *root)>;
  struct Case { const char *what; Spoil spoil; WlzErrorNum err; } cases[] = {
      {"node type 2", [](WlzBoundList *n, WlzBoundList *) { n->type = static_cast<WlzBoundListType>(2); },
       WLZ_ERR_DOMAIN_TYPE},
      {"polygon type 9",
       [](WlzBoundList *n, WlzBoundList *) { n->poly->type = static_cast<WlzPolygonType>(9); },
       WLZ_ERR_POLYGON_TYPE},
      {"negative vertex count", [](WlzBoundList *n, WlzBoundList *) { n->poly->nVertices = -1; },
       WLZ_ERR_DOMAIN_DATA},
      // Lists that hold themselves, which no file can end.
      {"a down list that holds the root", [](WlzBoundList *n, WlzBoundList *r) { n->down = r; },
       WLZ_ERR_DOMAIN_DATA},
      {"a next list that holds its node", [](WlzBoundList *n, WlzBoundList *) { n->next = n; },
       WLZ_ERR_DOMAIN_DATA},
  };
  for(const Case &c : cases)
  {
    wlzt::Obj obj(BoundObj(wlzt::NestedRings(100)));
    WlzBoundList *deep = obj->domain.b;
    for(int i = 0; i < 77; ++i) deep = deep->down;
    WlzBoundList keep = *deep;
    WlzPolygonDomain keepPoly = *deep->poly;
    c.spoil(deep, obj->domain.b);
    WlzErrorNum err;
    EXPECT_EQ(wlzt::WriteBytes(obj.get(), &err), Bytes()) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    WriteStream w;
    EXPECT_EQ(WlzWriteBoundList(w.fp, obj->domain.b), c.err) << c.what;
    EXPECT_EQ(w.data, Bytes()) << c.what;
    // The same list as a plane of a plane domain: the planes are checked
    // before the domain's header goes out.
    WlzPlaneDomain *pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_BOUNDLIST, 0, 1, 0, 4, 0, 4, nullptr);
    ASSERT_NE(pd, nullptr);
    pd->domains[1] = obj->domain;
    WriteStream wp;
    EXPECT_EQ(WlzWritePlaneDomain(wp.fp, pd), c.err) << c.what;
    EXPECT_EQ(wp.data, Bytes()) << c.what;
    pd->domains[1].core = nullptr;
    (void)WlzFreePlaneDomain(pd);
    *deep->poly = keepPoly;
    *deep = keep;
  }
  // Memory that runs out leaves nothing written either: a list of 100
  // siblings each holding 100 more needs the writer's stack to grow.
  WlzBoundList *wide = nullptr;
  for(int i = 0; i < 100; ++i)
  {
    WlzBoundList *inner = nullptr;
    for(int j = 0; j < 100; ++j) inner = wlzt::BoundNode(WLZ_BOUNDLIST_HOLE, j, nullptr, inner);
    wide = wlzt::BoundNode(WLZ_BOUNDLIST_PIECE, i, nullptr, wide, inner);
  }
  wlzt::Obj wideObj(BoundObj(wide));
  bool partial = false;
  wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
    WriteStream w;
    WlzErrorNum e = WlzWriteObj(w.fp, wideObj.get());
    partial = partial || (e != WLZ_ERR_NONE && !w.data.empty());
    return e;
  });
  EXPECT_TRUE(res.finished);
  EXPECT_GT(res.allocations, 0);
  EXPECT_TRUE(res.silent.empty());
  EXPECT_FALSE(partial);
  // A list held twice, but not inside itself, is written twice.
  WlzBoundList *shared = wlzt::BoundNode(WLZ_BOUNDLIST_HOLE, 5, nullptr);
  WlzBoundList *second = wlzt::BoundNode(WLZ_BOUNDLIST_PIECE, 2, nullptr, nullptr, shared);
  wlzt::Obj twice(BoundObj(wlzt::BoundNode(WLZ_BOUNDLIST_PIECE, 1, nullptr, second, shared)));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(twice.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  wlzt::Obj back = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(twice.get(), back.get()), "");
  EXPECT_NE(back->domain.b->down, back->domain.b->next->down);
}

TEST(FileGeom, Histograms)
{
  // A negative count is written as none.
  WlzHistogramDomain *h = wlzt::Histogram(WLZ_HISTOGRAMDOMAIN_INT, {});
  h->nBins = -2;
  {
    WriteStream w;
    EXPECT_EQ(WlzWriteHistogramDomain(w.fp, h), WLZ_ERR_NONE);
    EXPECT_EQ(w.data, B().u8(3).i32(0).f64(-2.5).f64(0.25).b);
  }
  h->type = static_cast<WlzHistogramDomainType>(5);
  {
    WriteStream w;
    EXPECT_EQ(WlzWriteHistogramDomain(w.fp, h), WLZ_ERR_DOMAIN_TYPE);
    EXPECT_TRUE(w.data.empty()) << "refused before the header";
  }
  WlzFreeHistogramDomain(h);
  // The older layouts: three unused words, the count, the bins.
  {
    ReadStream r(B().u8(2).i32(9).i32(9).i32(9).i32(3).f32v(1.5f).f32v(-2).f32v(1e6f).b);
    WlzErrorNum err;
    WlzHistogramDomain *old = WlzReadHistogramDomain(r.fp, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(old->type, WLZ_HISTOGRAMDOMAIN_FLOAT);
    EXPECT_EQ(old->nBins, 3);
    EXPECT_EQ(old->origin, 0.0);
    EXPECT_EQ(old->binSize, 1.0);
    EXPECT_EQ(old->bins.dbp[0], 1.5);
    EXPECT_EQ(old->bins.dbp[1], -2.0);
    EXPECT_EQ(old->bins.dbp[2], 1e6);
    WlzFreeHistogramDomain(old);
  }
  {
    ReadStream r(B().u8(1).i32(0).i32(0).i32(0).i32(2).i32(-4).i32(5).b);
    WlzErrorNum err;
    WlzHistogramDomain *old = WlzReadHistogramDomain(r.fp, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(old->type, WLZ_HISTOGRAMDOMAIN_INT);
    EXPECT_EQ(old->bins.inp[0], -4);
    EXPECT_EQ(old->bins.inp[1], 5);
    WlzFreeHistogramDomain(old);
  }
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"type 5", B().u8(5).b, WLZ_ERR_OBJECT_TYPE},
      {"negative count", B().u8(3).i32(-1).f64(0).f64(1).b, WLZ_ERR_MEM_ALLOC},
      {"more bins than bytes", B().u8(4).i32(1 << 28).f64(0).f64(1).f64(2).b, WLZ_ERR_READ_INCOMPLETE},
      {"cut in the bins", B().u8(3).i32(2).f64(0).f64(1).i32(1).b, WLZ_ERR_READ_INCOMPLETE},
      {"cut in the old header", B().u8(1).i32(0).i32(0).b, WLZ_ERR_READ_INCOMPLETE},
  };
  for(const Case &c : cases)
  {
    ReadStream r(c.b);
    WlzErrorNum err;
    EXPECT_EQ(WlzReadHistogramDomain(r.fp, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
}

TEST(FileGeom, Rectangles)
{
  WlzErrorNum err;
  ReadOwned(B().u8(20).u8(3).b, &err);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
  ReadOwned(B().u8(20).u8(0).b, &err);
  EXPECT_EQ(err, WLZ_ERR_EOO);
  ReadOwned(B().u8(20).u8(1).i32(1).i32(2).b, &err);
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
  WlzDomain dom;
  dom.r = wlzt::Rectangle(WLZ_RECTANGLE_DOMAIN_INT, 0.5f);
  wlzt::Obj obj(wlzt::DomainObj(WLZ_RECTANGLE, dom));
  EXPECT_EQ(wlzt::WriteBytes(obj.get()),
            B().u8(20).u8(1).i32(-4).i32(-1).i32(2).i32(5).i32(7).i32(6).i32(5).i32(4).f32v(0.5f).b);
  dom.r->type = 3;
  wlzt::WriteBytes(obj.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  dom.r->type = WLZ_RECTANGLE_DOMAIN_INT;
}

TEST(FileGeom, ConvexHullsAreWrittenOnly)
{
  WlzDomain dom;
  WlzValues vals;
  dom.poly = wlzt::Polygon(WLZ_POLYGON_INT, {{1, 2}});
  WlzConvHullValues *c = static_cast<WlzConvHullValues *>(AlcMemCalloc(1, sizeof(WlzConvHullValues)));
  WlzChord *chord = static_cast<WlzChord *>(wlzt::HoldBlock(&c->freeStack, sizeof(WlzChord)));
  *chord = {1, 2, 3, 4, 0.5, 6, 7, 8, 9};
  c->type = 5;
  c->nChords = 1;
  c->nSigChords = 2;
  c->midLine = 3;
  c->midCol = 4;
  c->chords = chord;
  vals.c = c;
  wlzt::Obj obj(WlzObjNew(WLZ_CONV_HULL, dom, vals, nullptr, nullptr, nullptr));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(b, B().u8(12).u8(1).i32(1).i32(1).i32(2).u8(5).i32(1).i32(2).i32(3).i32(4)
                   .i32(1).i32(2).i32(3).i32(4).f64(0.5).i32(6).i32(7).i32(8).i32(9).b);
  EXPECT_EQ(ReadOwned(b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
}

TEST(FileGeom, CompoundArrays)
{
  WlzErrorNum err;
  // No compound for type 80 with member type 0; type 81 reads.
  EXPECT_EQ(ReadOwned(B().u8(80).u8(0).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_EOO);
  wlzt::Obj mixed = ReadOwned(B().u8(81).u8(0).i32(1).u8(127).u8(0).b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(reinterpret_cast<WlzCompoundArray *>(mixed.get())->objects[0]->type, WLZ_EMPTY_OBJ);
  // Members (object, absent, object): a 0 between the two records.
  wlzt::Obj obj(wlzt::Compound(WLZ_COMPOUND_ARR_1, WLZ_EMPTY_OBJ,
                               {WlzEmptyObjNew(nullptr), nullptr, WlzEmptyObjNew(nullptr)}));
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  EXPECT_EQ(b, B().u8(80).u8(127).i32(3).u8(127).u8(0).u8(127).u8(0).b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  EXPECT_EQ(reinterpret_cast<WlzCompoundArray *>(r.get())->objects[1], nullptr);
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"a cut second member", B().u8(81).u8(0).i32(2).u8(127).u8(10).u8(1).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE},
      {"negative count", B().u8(81).u8(0).i32(-1).b, WLZ_ERR_READ_INCOMPLETE},
      {"more members than bytes", B().u8(81).u8(0).i32(1 << 30).u8(0).b, WLZ_ERR_READ_INCOMPLETE},
      {"a member of an unknown type", B().u8(81).u8(0).i32(2).u8(127).u8(7).b, WLZ_ERR_OBJECT_TYPE},
      // A member that is no object without being the byte 0 leaves the
      // stream inside its record: an interval domain without intervals.
      {"a member that reads as no object",
       B().u8(81).u8(0).i32(2).u8(1).u8(1).i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).u8(0).u8(0).b,
       WLZ_ERR_EOO},
  };
  for(const Case &c : cases)
  {
    EXPECT_EQ(ReadOwned(c.b, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
}

// Compound arrays inside compound arrays share the object reader's and
// writer's nesting limit.
TEST(FileGeom, NestedCompoundsShareTheNestingLimit)
{
  auto nested = [](int levels) {
    B b;
    for(int i = 0; i < levels; ++i) b.u8(81).u8(0).i32(1);
    b.u8(127);
    for(int i = 0; i < levels; ++i) b.u8(0);
    return b.b;
  };
  WlzErrorNum err;
  wlzt::Obj ok = ReadOwned(nested(32), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::WriteBytes(ok.get(), &err), nested(32));
  EXPECT_EQ(ReadOwned(nested(33), &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
  wlzt::Obj deeper(wlzt::Compound(WLZ_COMPOUND_ARR_2, (WlzObjectType)0, {WlzAssignObject(ok.get(), nullptr)}));
  wlzt::WriteBytes(deeper.get(), &err);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
}

// The levels of a boundary list are no object nesting, for the reader and
// the writer alike: a list five levels deep, as an object or as the planes
// of a 3D object, is written and read inside 30 nested compound arrays.
TEST(FileGeom, BoundListLevelsAreNoObjectNesting)
{
  auto listObj = [] { return BoundObj(wlzt::NestedRings(5)); };
  auto planesObj = [] {
    WlzDomain pd;
    pd.p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_BOUNDLIST, 0, 1, 0, 4, 0, 4, nullptr);
    pd.p->voxelSize[0] = pd.p->voxelSize[1] = pd.p->voxelSize[2] = 1.0f;
    WlzDomain pl;
    pl.b = wlzt::NestedRings(5);
    pd.p->domains[1] = WlzAssignDomain(pl, nullptr);
    WlzValues none;
    none.core = nullptr;
    return WlzObjNew(WLZ_3D_DOMAINOBJ, pd, none, nullptr, nullptr, nullptr);
  };
  struct Case { const char *what; std::function<WlzObject *()> make; } cases[] = {
      {"a list object", listObj},
      {"planes of lists", planesObj},
  };
  for(const Case &c : cases)
  {
    WlzObject *obj = c.make();
    for(int i = 0; i < 30; ++i) obj = wlzt::Compound(WLZ_COMPOUND_ARR_2, (WlzObjectType)0, {obj});
    wlzt::Obj nested(obj);
    WlzErrorNum err;
    Bytes b = wlzt::WriteBytes(nested.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE) << c.what;
    wlzt::Obj back = ReadOwned(b, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE) << c.what;
    EXPECT_EQ(wlzt::DiffObj(nested.get(), back.get()), "") << c.what;
    EXPECT_EQ(wlzt::WriteBytes(back.get()), b) << c.what;
  }
}

// Planes of polygons, boundary lists and histograms, an absent one among
// them.
TEST(FileGeom, GeometricPlanes)
{
  WlzPlaneDomain *p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_POLYGON, 4, 6, 0, 1, 0, 1, nullptr);
  WlzDomain d;
  d.poly = wlzt::Polygon(WLZ_POLYGON_INT, {{1, 2}});
  p->domains[0] = WlzAssignDomain(d, nullptr);
  d.poly = wlzt::Polygon(WLZ_POLYGON_DOUBLE, {{0.5, 0.25}, {1, 2}});
  p->domains[2] = WlzAssignDomain(d, nullptr);
  WlzErrorNum err;
  WlzPlaneDomain *q = wlzt::PlaneDomainRoundTrip(p, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffPlaneDomains(p, q, nullptr, nullptr), "");
  EXPECT_EQ(q->domains[1].core, nullptr);
  WlzFreePlaneDomain(q);
  WlzFreePlaneDomain(p);
  // A failing plane gives back the planes before it with the error.
  Bytes bad = B().u8(13).i32(0).i32(1).i32(0).i32(0).i32(0).i32(0)
                  .f32v(1).f32v(1).f32v(1).f32v(0).f32v(0)
                  .u8(3).i32(1).f64(0).f64(1).i32(9).u8(9).b;
  ReadStream rb(bad);
  q = WlzReadPlaneDomain(rb.fp, &err);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->domains[0].core, nullptr);
  EXPECT_EQ(q->domains[1].core, nullptr);
  WlzFreePlaneDomain(q);
}

}  // namespace
