// Warp, match-point, 3D-warp and mesh-transform records: byte layouts,
// single-precision storage of doubles, hostile counts and node numbers, the
// 3D warp's failures, and a mesh transform that leaves the record after it
// readable.
#include <gtest/gtest.h>

#include "WlzFileTestUtil.h"
#include "WlzTestObjects.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

using wlzt::ReadOwned;


// Views a warp or match-point record through a WlzObject pointer so the object-level write, read,
// diff and ownership helpers accept it.
WlzObject *AsObj(void *record) { return static_cast<WlzObject *>(record); }

TEST(FileWarp, WarpLayout)
{
  WlzWarpTrans *w = wlzt::Warp(2, 1);
  w->nodes[0].vtX = 1;
  w->nodes[0].vtY = 2;
  w->nodes[1].vtX = 3;
  w->nodes[1].vtY = 4;
  wlzt::Obj obj(AsObj(w));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  const WlzWarpElement &e = w->elements[0];
  B expect;
  // Expected order: type 64, the warp marker 64, element count 1, node count 2, two header floats,
  // every node position, then every node displacement, then each element's type, number, three
  // node numbers and its u and a arrays, all reals as 4-byte floats.
  expect.u8(64).u8(64).i32(1).i32(2).f32v(1.5f).f32v(-0.75f)
      .f32v(1).f32v(2).f32v(3).f32v(4)
      .f32v(1).f32v(0).f32v(0.5f).f32v(0.25f)
      .u8(e.type).i32(e.n).i32(e.nodes[0]).i32(e.nodes[1]).i32(e.nodes[2]);
  for(float f : e.u) expect.f32v(f);
  for(float f : e.a) expect.f32v(f);
  EXPECT_EQ(b, expect.b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  WlzWarpTrans *rw = reinterpret_cast<WlzWarpTrans *>(r.get());
  // Both coordinates of the second node must survive, since the record stores x and y as separate
  // floats.
  EXPECT_EQ(rw->nodes[1].vtY, 4.0);
  EXPECT_EQ(rw->nodes[1].vtX, 3.0);
  // A double is stored in single precision.
  w->nodes[0].vtX = 0.1;
  wlzt::Obj r2 = ReadOwned(wlzt::WriteBytes(obj.get()), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // 0.1 has no exact float, so the value read back is 0.1f widened to double, not the double 0.1
  // that was set.
  EXPECT_EQ(reinterpret_cast<WlzWarpTrans *>(r2.get())->nodes[0].vtX, static_cast<double>(0.1f));
}

TEST(FileWarp, WarpErrors)
{
  B head;
  head.u8(64).u8(64);
  // Each case is hand-made warp bytes, where head is the type byte and marker. A node count of 0
  // fails allocation, while a negative count, or 1<<27 nodes against 64 bytes, is read as
  // incomplete. With one node, node number 1 lies outside 0..0. Bytes(16, 1) is one node's four
  // floats.
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"marker 65", B().u8(64).u8(65).b, WLZ_ERR_OBJECT_TYPE},
      {"no warp", B().u8(64).u8(0).b, WLZ_ERR_EOO},
      {"cut in the header", B().raw(head.b).i32(1).i32(1).b, WLZ_ERR_READ_INCOMPLETE},
      {"negative nodes", B().raw(head.b).i32(1).i32(-1).f32v(0).f32v(0).b, WLZ_ERR_READ_INCOMPLETE},
      {"no nodes", B().raw(head.b).i32(1).i32(0).f32v(0).f32v(0).raw(Bytes(41, 0)).b, WLZ_ERR_MEM_ALLOC},
      {"more nodes than bytes", B().raw(head.b).i32(1).i32(1 << 27).f32v(0).f32v(0).raw(Bytes(64, 0)).b,
       WLZ_ERR_READ_INCOMPLETE},
      {"a node number outside the nodes",
       B().raw(head.b).i32(1).i32(1).f32v(0).f32v(0).raw(Bytes(16, 1)).u8(0).i32(0).i32(0).i32(1).i32(0)
           .raw(Bytes(24, 1)).b,
       WLZ_ERR_TRANSFORM_DATA},
      {"cut in the elements", B().raw(head.b).i32(1).i32(1).f32v(0).f32v(0).raw(Bytes(16, 1)).u8(0).i32(0).b,
       WLZ_ERR_READ_INCOMPLETE},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    EXPECT_EQ(ReadOwned(c.b, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
  // An absent warp plane is an empty plane.
  WlzPlaneDomain *p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_WARP, 0, 1, 0, 0, 0, 0, nullptr);
  WlzDomain d;
  d.wt = wlzt::Warp(3, 2);
  p->domains[1] = WlzAssignDomain(d, nullptr);
  WlzErrorNum err;
  // Plane 0 was never set, so it must come back null while plane 1 comes back equal. q belongs to
  // the caller and is freed with p.
  WlzPlaneDomain *q = wlzt::PlaneDomainRoundTrip(p, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(q->domains[0].core, nullptr);
  EXPECT_EQ(wlzt::DiffWarps(p->domains[1].wt, q->domains[1].wt), "");
  WlzFreePlaneDomain(q);
  WlzFreePlaneDomain(p);
}

TEST(FileWarp, MatchPoints)
{
  WlzFMatchObj *m = wlzt::Match(1);
  m->points[0].ptcoords.vtY = 1.5f;
  m->points[0].ptcoords.vtX = -2.0f;
  wlzt::Obj obj(AsObj(m));
  B expect;
  // Type 65 and one point, then the point's two leading ints, x before y as floats, and one int
  // for each entry of its elements array.
  expect.u8(65).i32(1).i32(1).i32(0).f32v(-2.0f).f32v(1.5f);
  for(int e : m->points[0].elements) expect.i32(e);
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  EXPECT_EQ(b, expect.b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  // No points: the count alone cannot be read back, so it is not written.
  m->nPoints = 0;
  b = wlzt::WriteBytes(obj.get(), &err);
  EXPECT_EQ(b, Bytes{});
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
  m->nPoints = 1;
  // A count of 0 fails allocation and a negative count reads as incomplete. 96 bytes is a single
  // point's record (two ints, two floats and twenty ints), far short of the 1<<26 points claimed.
  EXPECT_EQ(ReadOwned(B().u8(65).i32(0).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);
  EXPECT_EQ(ReadOwned(B().u8(65).i32(-3).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
  EXPECT_EQ(ReadOwned(B().u8(65).i32(1 << 26).raw(Bytes(96, 0)).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
}

TEST(FileWarp, Warp3DLayout)
{
  wlzt::Obj obj(wlzt::Warp3D(3, 3, wlzt::MakePropertyList()));
  Wlz3DWarpTrans *w = reinterpret_cast<Wlz3DWarpTrans *>(obj.get());
  WriteStream pd;
  ASSERT_EQ(WlzWritePlaneDomain(pd.fp, w->planeDomain), WLZ_ERR_NONE);
  WriteStream pl;
  ASSERT_EQ(WlzWritePropertyList(pl.fp, w->plist), WLZ_ERR_NONE);
  B expect;
  // Type 4, two ints and a float make the 12 header bytes. The plane domain, the three match
  // records and the property list follow, each exactly as its own writer emits it.
  expect.u8(4).i32(7).i32(-8).f32v(0.125f).raw(pd.data);
  for(int p = 0; p < 3; ++p)
  {
    WriteStream m;
    ASSERT_EQ(WlzWriteFMatchObj(m.fp, w->planeMatches[p]), WLZ_ERR_NONE);
    expect.raw(m.data);
  }
  expect.raw(pl.data);
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(b, expect.b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  Wlz3DWarpTrans *rw = reinterpret_cast<Wlz3DWarpTrans *>(r.get());
  // Each part read back is held only by the 3D warp, so freeing r releases it once.
  EXPECT_EQ(rw->planeDomain->linkcount, 1);
  EXPECT_EQ(rw->planeMatches[2]->linkcount, 1);

  // A truncated second match record: nothing comes back (and nothing
  // leaks).
  size_t secondMatch = 1 + 12 + pd.data.size() + 4 + 96 + 10;
  // The cut takes the header, the plane domain, a first match record of 100 bytes, and 10 bytes
  // into the second.
  EXPECT_EQ(ReadOwned(Bytes(b.begin(), b.begin() + secondMatch), &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);

  // A plane of the plane domain that fails stops the read with its error.
  Bytes bad(b);
  // 1 type byte, the 12 header bytes, the plane domain's 37-byte header and a 4-byte field for
  // each of its 3 planes come before this byte. It is the first plane's interval-domain type, and
  // the reader refuses 3 with PARAM_DATA.
  bad[1 + 12 + 37 + 12] = 3;  // the first plane's interval-domain type
  EXPECT_EQ(ReadOwned(bad, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);

  // An empty match slot is refused before anything is written.
  WlzFMatchObj *keep = w->planeMatches[1];
  w->planeMatches[1] = nullptr;
  WriteStream ws;
  EXPECT_EQ(WlzWriteObj(ws.fp, obj.get()), WLZ_ERR_OBJECT_NULL);
  EXPECT_EQ(ws.data, Bytes{});
  // The slot is restored so that obj frees its match record when it goes.
  w->planeMatches[1] = keep;
}

TEST(FileWarp, MeshTransforms)
{
  WlzDomain dom;
  dom.mt = wlzt::Mesh(3, 1);
  wlzt::Obj obj(wlzt::DomainObj(WLZ_MESH_TRANS, dom));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  B expect;
  // Type 128, one element and three nodes, four floats per node, then seven ints for the element.
  expect.u8(128).i32(1).i32(3);
  for(int i = 0; i < 3; ++i)
    expect.f32v(i).f32v(2.5f * i).f32v(-0.25f * i).f32v(8.0f - i);
  expect.i32(0).i32(0).i32(1).i32(2).i32(0).i32(-1).i32(0);
  EXPECT_EQ(b, expect.b) << "only what the reader reads";
  // Written inside a compound array, the member after it reads.
  wlzt::Obj cpd(wlzt::Compound(WLZ_COMPOUND_ARR_2, (WlzObjectType)0,
                               {WlzAssignObject(obj.get(), nullptr), WlzEmptyObjNew(nullptr)}));
  // The compound reads back equal only if the mesh reader consumes exactly the bytes the mesh
  // writer emitted, leaving the empty member after it intact.
  wlzt::Obj r = ReadOwned(wlzt::WriteBytes(cpd.get()), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(cpd.get(), r.get()), "");
  // Bytes(16, 0) is one node's four floats. Zero elements fails allocation, and a negative element
  // count or 1<<28 nodes against 64 bytes reads as incomplete. Node 1 with a single node, or node
  // -1, is refused.
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"no elements", B().u8(128).i32(0).i32(1).raw(Bytes(16, 0)).b, WLZ_ERR_MEM_ALLOC},
      {"negative elements", B().u8(128).i32(-1).i32(1).raw(Bytes(16, 0)).b, WLZ_ERR_READ_INCOMPLETE},
      {"more nodes than bytes", B().u8(128).i32(1).i32(1 << 28).raw(Bytes(64, 0)).b, WLZ_ERR_READ_INCOMPLETE},
      {"a node number outside the nodes",
       B().u8(128).i32(1).i32(1).raw(Bytes(16, 0)).i32(0).i32(0).i32(0).i32(1).i32(0).i32(0).i32(0).b,
       WLZ_ERR_TRANSFORM_DATA},
      {"a negative node number",
       B().u8(128).i32(1).i32(1).raw(Bytes(16, 0)).i32(0).i32(-1).i32(0).i32(0).i32(0).i32(0).i32(0).b,
       WLZ_ERR_TRANSFORM_DATA},
      {"cut in the elements", B().u8(128).i32(1).i32(1).raw(Bytes(16, 0)).i32(0).b, WLZ_ERR_READ_INCOMPLETE},
  };
  for(const Case &c : cases)
  {
    EXPECT_EQ(ReadOwned(c.b, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
  // No mesh transform: nothing at all.
  WlzDomain none;
  none.core = nullptr;
  wlzt::Obj empty(wlzt::DomainObj(WLZ_MESH_TRANS, none));
  EXPECT_EQ(wlzt::WriteBytes(empty.get(), &err), Bytes{});
  // The writer refuses the null domain before emitting even the type byte.
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
}

}  // namespace
