// Geometric model elements: pools, makers and deleters with their callbacks,
// vertex positions in every flavour, the vertex hash, the geometric tests,
// shell boxes, ring edits and index tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Wlz.h"
#include "WlzGMChecker.h"
#include "WlzGMElementPrivate.h"

namespace {

// Lets Model own a model and free it with WlzGMModelFree when it goes out of scope; the returned
// error code is dropped because a destructor has nowhere to report it.
struct ModelDeleter
{
  void operator()(WlzGMModel *m) const { (void)WlzGMModelFree(m); }
};
using Model = std::unique_ptr<WlzGMModel, ModelDeleter>;

// Makes a model of type t, passing blk and hash on to WlzGMModelNew; the tests use blk as the pool
// block size (2 forces growth) and hash as the vertex hash size (1 puts every vertex in bucket 0).
Model NewModel(WlzGMModelType t, int blk = 0, int hash = 0)
{
  // Seeded with a value other than WLZ_ERR_NONE so a maker that never writes err fails the check;
  // EXPECT rather than ASSERT lets the caller go on and fail at its own checks on a null model.
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Model m(WlzGMModelNew(t, blk, hash, &err));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  return m;
}

// The aggregate lists y before x to match the member order of WlzDVertex2, so callers write V2(x,
// y) in reading order; the setter tests confirm it by reading the first argument back as vtX.
WlzDVertex2 V2(double x, double y) { return WlzDVertex2{y, x}; }
// WlzDVertex3 lists vtX, vtY, vtZ in that order, so no swap is needed here.
WlzDVertex3 V3(double x, double y, double z) { return WlzDVertex3{x, y, z}; }

TEST(GMElements, FirstShellIsSlotZeroAndDeletionKeepsTheSlot)
{
  Model m = NewModel(WLZ_GMMOD_2D, 4, 4);
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzGMShell *s = WlzGMModelNewShell(m.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, WLZ_GMELM_SHELL);
  // The first element of a fresh pool takes slot 0, and its geometry record takes slot 0 of its
  // own pool.
  EXPECT_EQ(s->idx, 0);
  ASSERT_NE(s->geometry.core, nullptr);
  EXPECT_EQ(s->geometry.core->type, WLZ_GMELM_SHELL_G2D);
  EXPECT_EQ(s->geometry.core->idx, 0);
  EXPECT_EQ(s->next, nullptr);
  EXPECT_EQ(s->child, nullptr);
  // A new 2D shell's box starts at zero.
  EXPECT_EQ(s->geometry.sg2D->bBox.xMax, 0.0);
  EXPECT_EQ(m->shellRes.liveCount, 1);
  EXPECT_EQ(m->shellRes.nextIdx, 1);
  EXPECT_EQ(m->shellGRes.liveCount, 1);
  EXPECT_EQ(m->shellGRes.nextIdx, 1);

  // Freeing marks the shell and its geometry with idx -1 and drops both live counts, while nextIdx
  // stays at 1, so the slot is not handed back.
  EXPECT_EQ(WlzGMModelFreeShell(m.get(), s), WLZ_ERR_NONE);
  EXPECT_EQ(s->idx, -1);
  EXPECT_EQ(s->geometry.core->idx, -1);
  EXPECT_EQ(m->shellRes.liveCount, 0);
  EXPECT_EQ(m->shellGRes.liveCount, 0);
  EXPECT_EQ(m->shellRes.nextIdx, 1);
  EXPECT_EQ(m->shellGRes.nextIdx, 1);
  // A second deletion is harmless.
  EXPECT_EQ(WlzGMModelFreeShell(m.get(), s), WLZ_ERR_NONE);
  EXPECT_EQ(s->idx, -1);
  EXPECT_EQ(m->shellRes.liveCount, 0);
  EXPECT_EQ(m->shellGRes.liveCount, 0);

  // A null err pointer is accepted; the new shell takes slot 1, not the freed slot 0, and is a
  // different record.
  WlzGMShell *s1 = WlzGMModelNewShell(m.get(), nullptr);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->idx, 1);
  EXPECT_NE(s1, s);
  // A live shell linked to nothing is counted but not reachable.
  EXPECT_NE(wlzgm::Check(m.get()).error, "");
  // Once the unlinked shell is freed the checker reports no error again.
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), s1), WLZ_ERR_NONE);
  EXPECT_EQ(wlzgm::Check(m.get()).error, "");
}

TEST(GMElements, EveryMakerTakesTheNextSlotOfItsPool)
{
  // Pools of two slots, so the makers also grow them.
  Model m = NewModel(WLZ_GMMOD_3D, 2, 4);
  // The rows below take the pool addresses from g, so each maker's pool can be read back after it
  // runs.
  WlzGMModel *g = m.get();
  // One row per maker: a captureless lambda returning the element as void * so all makers share
  // one signature, the pool it should draw from and the type code it should stamp.
  struct
  {
    void *(*make)(WlzGMModel *, WlzErrorNum *);
    WlzGMResource *res;
    WlzGMElemType type;
  } const makers[] = {
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewFace(x, e); }, &g->faceRes, WLZ_GMELM_FACE},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewLoopT(x, e); }, &g->loopTRes, WLZ_GMELM_LOOPT},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewDiskT(x, e); }, &g->diskTRes, WLZ_GMELM_DISKT},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewEdge(x, e); }, &g->edgeRes, WLZ_GMELM_EDGE},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewEdgeT(x, e); }, &g->edgeTRes, WLZ_GMELM_EDGET},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewVertex(x, e); }, &g->vertexRes, WLZ_GMELM_VERTEX},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewVertexT(x, e); }, &g->vertexTRes, WLZ_GMELM_VERTEXT},
      {[](WlzGMModel *x, WlzErrorNum *e) -> void * { return WlzGMModelNewShell(x, e); }, &g->shellRes, WLZ_GMELM_SHELL},
  };
  for(const auto &mk: makers)
  {
    SCOPED_TRACE(mk.type);
    std::vector<WlzGMCore *> made;
    // Five makes on a two-slot pool force it to grow more than once.
    for(int i = 0; i < 5; ++i)
    {
      WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
      WlzGMCore *c = (WlzGMCore *)mk.make(g, &err);
      ASSERT_EQ(err, WLZ_ERR_NONE);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->type, mk.type);
      EXPECT_EQ(c->idx, i);
      // Each element sits in its pool's vector at the slot named by its idx.
      EXPECT_EQ(AlcVectorItemAt(mk.res->vector, i), (void *)c);
      made.push_back(c);
    }
    EXPECT_EQ(mk.res->liveCount, 5);
    EXPECT_EQ(mk.res->nextIdx, 5);
    // Earlier elements did not move while the pool grew.
    for(int i = 0; i < 5; ++i) EXPECT_EQ(made[i]->idx, i);
    // Seeded with NONE so the DOMAIN_NULL checked next must come from the maker itself.
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(mk.make(nullptr, &err), nullptr);
    EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  }
  // Each vertex and shell also drew one geometry record, so five of each leave five in those
  // geometry pools.
  EXPECT_EQ(g->vertexGRes.nextIdx, 5);
  EXPECT_EQ(g->shellGRes.liveCount, 5);
}

TEST(GMElements, GeometryCodesFollowTheModelType)
{
  // Expected vertex and shell geometry codes per model type; the N types carry normals on vertices
  // only, so their shells use the plain 2D or 3D shell geometry.
  struct { WlzGMModelType t; WlzGMElemType vg, sg; } const cases[] = {
      {WLZ_GMMOD_2I, WLZ_GMELM_VERTEX_G2I, WLZ_GMELM_SHELL_G2I},
      {WLZ_GMMOD_2D, WLZ_GMELM_VERTEX_G2D, WLZ_GMELM_SHELL_G2D},
      {WLZ_GMMOD_3I, WLZ_GMELM_VERTEX_G3I, WLZ_GMELM_SHELL_G3I},
      {WLZ_GMMOD_3D, WLZ_GMELM_VERTEX_G3D, WLZ_GMELM_SHELL_G3D},
      {WLZ_GMMOD_2N, WLZ_GMELM_VERTEX_G2N, WLZ_GMELM_SHELL_G2D},
      {WLZ_GMMOD_3N, WLZ_GMELM_VERTEX_G3N, WLZ_GMELM_SHELL_G3D}};
  for(const auto &c: cases)
  {
    Model m = NewModel(c.t, 8, 8);
    WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
    WlzGMShell *s = WlzGMModelNewShell(m.get(), nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(v->geometry.core->type, c.vg);
    EXPECT_EQ(s->geometry.core->type, c.sg);
    // One vertex geometry record for the one vertex; the shell draws none from this pool.
    EXPECT_EQ(m->vertexGRes.liveCount, 1);
  }
}

TEST(GMElements, DeletersRefuseMissingAndMistypedModels)
{
  Model m = NewModel(WLZ_GMMOD_2D, 4, 4);
  WlzGMLoopT *l = WlzGMModelNewLoopT(m.get(), nullptr);
  WlzGMDiskT *d = WlzGMModelNewDiskT(m.get(), nullptr);
  // A null model or a null element is refused with DOMAIN_NULL.
  EXPECT_EQ(WlzGMModelFreeLoopT(nullptr, l), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMModelFreeLoopT(m.get(), nullptr), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMModelFreeShell(m.get(), nullptr), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMModelFreeDiskT(nullptr, d), WLZ_ERR_DOMAIN_NULL);
  // An out-of-range model type makes both freeing and making fail with DOMAIN_TYPE.
  m->type = (WlzGMModelType)0;
  EXPECT_EQ(WlzGMModelFreeDiskT(m.get(), d), WLZ_ERR_DOMAIN_TYPE);
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_EQ(WlzGMModelNewEdge(m.get(), &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  m->type = WLZ_GMMOD_2D;
  // The refused free left the disk in its slot, so it can still be freed once the type is
  // restored.
  EXPECT_EQ(d->idx, 0);
  EXPECT_EQ(WlzGMModelFreeDiskT(m.get(), d), WLZ_ERR_NONE);
  EXPECT_EQ(WlzGMModelFreeLoopT(m.get(), l), WLZ_ERR_NONE);
  EXPECT_EQ(m->diskTRes.liveCount, 0);
  EXPECT_EQ(m->loopTRes.liveCount, 0);
  // nextIdx stays at 1 after the free, as freed slots are not reused.
  EXPECT_EQ(m->loopTRes.nextIdx, 1);
}

// Records each callback call so the test can check entry order, reasons and the element's idx at
// the time of the call.
struct CbLog
{
  std::vector<std::pair<int, int>> calls; // (entry, reason) in call order
  // The idx of the element passed on each call, parallel to calls.
  std::vector<int> idxSeen;
};

// Shared by both list entries: data points at a pair of the log and the entry's number, which is
// how one function tells the entries apart.
void CbFn(WlzGMModel *, void *elm, WlzGMCbReason reason, void *data)
{
  auto *p = static_cast<std::pair<CbLog *, int> *>(data);
  p->first->calls.push_back({p->second, (int)reason});
  p->first->idxSeen.push_back(((WlzGMCore *)elm)->idx);
}

TEST(GMElements, CallbacksRunInListOrderWithTheirReasons)
{
  Model m = NewModel(WLZ_GMMOD_2D, 4, 4);
  CbLog log;
  std::pair<CbLog *, int> d1{&log, 1}, d2{&log, 2};
  WlzGMCbEntry e2 = {CbFn, &d2, nullptr};
  // e1 heads the list and links to e2, so calls must come in the order 1 then 2.
  WlzGMCbEntry e1 = {CbFn, &d1, &e2};
  m->callbacks = &e1;
  WlzGMShell *s = WlzGMModelNewShell(m.get(), nullptr);
  ASSERT_NE(s, nullptr);
  // Only the element is announced, not its geometry.
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0], std::make_pair(1, (int)WLZ_GMCB_NEW));
  EXPECT_EQ(log.calls[1], std::make_pair(2, (int)WLZ_GMCB_NEW));
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), s), WLZ_ERR_NONE);
  ASSERT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(log.calls[2], std::make_pair(1, (int)WLZ_GMCB_FREE));
  EXPECT_EQ(log.calls[3], std::make_pair(2, (int)WLZ_GMCB_FREE));
  // The deleted element is seen while its idx is still its slot.
  EXPECT_EQ(log.idxSeen[2], 0);
  // A shell already freed (idx -1) triggers no further callbacks.
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), s), WLZ_ERR_NONE);
  EXPECT_EQ(log.calls.size(), 4u); // nothing for a second deletion
  // A null element or a null model calls nothing.
  WlzGMModelCallElmCallbacks(m.get(), nullptr, WLZ_GMCB_NEW);
  WlzGMModelCallElmCallbacks(nullptr, s, WLZ_GMCB_NEW);
  EXPECT_EQ(log.calls.size(), 4u);
  // Cleared because e1 and e2 are locals declared after m, so they are destroyed before m's
  // deleter runs at the end of the scope.
  m->callbacks = nullptr;
}

// ---- Vertex positions ----

TEST(GMVertexGeometry, SettersWriteTheVertexOwnKind)
{
  // Each setter on each flavour, read back through WlzGMVertexGetG3D and,
  // for N kinds, the normal as stored.
  enum Setter { S2D, S2N, S3D, S3N };
  // 2.5 and -1.5 are exact halves, so integer kinds show rounding away from zero; 3.49 rounds down
  // to 3; the normals have length 1.
  const WlzDVertex2 p2 = V2(2.5, -1.5), n2 = V2(0.6, 0.8);
  const WlzDVertex3 p3 = V3(-2.5, 3.49, 7.5), n3 = V3(0, 0.6, 0.8);
  struct
  {
    WlzGMModelType t;
    Setter s;
    WlzDVertex3 want;   // x, y, z read back
    WlzDVertex3 normal; // x, y, z stored (N kinds)
  } const cases[] = {
      {WLZ_GMMOD_2I, S2D, {3, -2, 0}, {}},
      {WLZ_GMMOD_2I, S3D, {-3, 3, 0}, {}},
      {WLZ_GMMOD_2D, S2D, {2.5, -1.5, 0}, {}},
      {WLZ_GMMOD_2D, S3N, {-2.5, 3.49, 0}, {}},
      {WLZ_GMMOD_2N, S2D, {2.5, -1.5, 0}, {9, 9, 0}}, // normal kept
      {WLZ_GMMOD_2N, S2N, {2.5, -1.5, 0}, {0.6, 0.8, 0}},
      {WLZ_GMMOD_2N, S3N, {-2.5, 3.49, 0}, {0, 0.6, 0}},
      {WLZ_GMMOD_3I, S2N, {3, -2, 0}, {}},
      {WLZ_GMMOD_3I, S3D, {-3, 3, 8}, {}},
      {WLZ_GMMOD_3D, S2D, {2.5, -1.5, 0}, {}},
      {WLZ_GMMOD_3D, S3D, {-2.5, 3.49, 7.5}, {}},
      {WLZ_GMMOD_3N, S2N, {2.5, -1.5, 0}, {0.6, 0.8, 0}},
      {WLZ_GMMOD_3N, S3D, {-2.5, 3.49, 7.5}, {9, 9, 9}}, // normal kept
      {WLZ_GMMOD_3N, S3N, {-2.5, 3.49, 7.5}, {0, 0.6, 0.8}},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.t << " setter " << c.s);
    Model m = NewModel(c.t, 4, 4);
    WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
    ASSERT_NE(v, nullptr);
    // Normals of N kinds are preset to 9 so a setter that leaves the normal alone shows it.
    if(c.t == WLZ_GMMOD_2N) v->geometry.vg2N->normal = V2(9, 9);
    if(c.t == WLZ_GMMOD_3N) v->geometry.vg3N->normal = V3(9, 9, 9);
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    switch(c.s)
    {
      case S2D: err = WlzGMVertexSetG2D(v, p2); break;
      case S2N: err = WlzGMVertexSetG2N(v, p2, n2); break;
      case S3D: err = WlzGMVertexSetG3D(v, p3); break;
      case S3N: err = WlzGMVertexSetG3N(v, p3, n3); break;
    }
    ASSERT_EQ(err, WLZ_ERR_NONE);
    WlzDVertex3 got = {};
    // Read back through both getters; integer kinds return rounded values, e.g. 2.5 becomes 3 and
    // -1.5 becomes -2 in the first row, and 2D kinds read z as 0 after a 3D setter.
    ASSERT_EQ(WlzGMVertexGetG3D(v, &got), WLZ_ERR_NONE);
    EXPECT_EQ(got.vtX, c.want.vtX);
    EXPECT_EQ(got.vtY, c.want.vtY);
    EXPECT_EQ(got.vtZ, c.want.vtZ);
    WlzDVertex2 got2 = {};
    ASSERT_EQ(WlzGMVertexGetG2D(v, &got2), WLZ_ERR_NONE);
    EXPECT_EQ(got2.vtX, c.want.vtX);
    EXPECT_EQ(got2.vtY, c.want.vtY);
    // 2N stores only x and y of a 3D normal: S3N with (0, 0.6, 0.8) keeps (0, 0.6); on 3N, S2N
    // sets the normal's z to 0 over the preset 9.
    if(c.t == WLZ_GMMOD_2N)
    {
      EXPECT_EQ(v->geometry.vg2N->normal.vtX, c.normal.vtX);
      EXPECT_EQ(v->geometry.vg2N->normal.vtY, c.normal.vtY);
    }
    if(c.t == WLZ_GMMOD_3N)
    {
      EXPECT_EQ(v->geometry.vg3N->normal.vtX, c.normal.vtX);
      EXPECT_EQ(v->geometry.vg3N->normal.vtY, c.normal.vtY);
      EXPECT_EQ(v->geometry.vg3N->normal.vtZ, c.normal.vtZ);
    }
  }
}

TEST(GMVertexGeometry, IntegerKindsRoundHalfAwayFromZeroAndSaturate)
{
  Model m = NewModel(WLZ_GMMOD_2I, 4, 4);
  WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
  ASSERT_NE(v, nullptr);
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go away from zero (-2.5 to -3), values past the int range and infinities clamp to
  // INT_MAX or INT_MIN, and NaN becomes 0; 2147483646.6 rounds up to 2147483647, which is INT_MAX.
  struct { double in; int want; } const cases[] = {
      {0.5, 1}, {-0.5, -1}, {1.49, 1}, {-1.49, -1}, {-2.5, -3}, {2.4999, 2},
      {1e20, INT_MAX}, {-1e20, INT_MIN}, {inf, INT_MAX}, {-inf, INT_MIN},
      {std::nan(""), 0}, {2147483646.6, INT_MAX}, {-2147483648.4, INT_MIN}};
  for(const auto &c: cases)
  {
    ASSERT_EQ(WlzGMVertexSetG2D(v, V2(c.in, 0)), WLZ_ERR_NONE);
    // Only x varies; y is 0 on every row.
    EXPECT_EQ(v->geometry.vg2I->position.vtX, c.want) << c.in;
  }
}

TEST(GMVertexGeometry, ErrorsWriteNothing)
{
  // A zeroed vertex has no geometry record, so each call on it fails with DOMAIN_NULL.
  WlzGMVertex v = {};
  WlzDVertex3 d3 = V3(7, 7, 7);
  WlzDVertex2 d2 = V2(7, 7);
  EXPECT_EQ(WlzGMVertexSetG2D(nullptr, d2), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMVertexSetG3N(&v, d3, d3), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMVertexGetG3D(&v, &d3), WLZ_ERR_DOMAIN_NULL);
  // A record stamped with a shell code where a vertex code belongs makes the vertex calls fail
  // with DOMAIN_TYPE.
  WlzGMVertexG2D g = {WLZ_GMELM_SHELL_G2D, 0, {1, 1}};
  v.geometry.vg2D = &g;
  EXPECT_EQ(WlzGMVertexSetG2N(&v, d2, d2), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_EQ(WlzGMVertexGetG2D(&v, &d2), WLZ_ERR_DOMAIN_TYPE);
  // Neither the failed setter nor the failed getter wrote to its target.
  EXPECT_EQ(g.position.vtX, 1.0);
  EXPECT_EQ(d2.vtX, 7.0);
  // With a record of the right type, the null output pointer is what the getters now report.
  g.type = WLZ_GMELM_VERTEX_G2D;
  EXPECT_EQ(WlzGMVertexGetG3D(&v, nullptr), WLZ_ERR_PARAM_NULL);
  EXPECT_EQ(WlzGMVertexGetG2D(&v, nullptr), WLZ_ERR_PARAM_NULL);
}

// ---- Hashing and ordering ----

TEST(GMVertexHash, KnownValues)
{
  // Fixed results at tolerance 1e-6; the origin hashes to 0.
  struct { WlzDVertex3 p; unsigned int want; } const cases[] = {
      {{0, 0, 0}, 0u},
      {{1.5, 0, 0}, 1494572925u},
      {{1, 2, 3}, 3773318u},
      {{2.25, -1.75, 3}, 3420702150u},
      {{10, 20, 0}, 9048702u}};
  for(const auto &c: cases)
  {
    EXPECT_EQ(WlzGeomHashVertex3D(c.p, 1.0e-6), c.want)
        << c.p.vtX << " " << c.p.vtY << " " << c.p.vtZ;
  }
  // The 2D hash of (10, 20) equals the 3D result for (10, 20, 0) listed above.
  EXPECT_EQ(WlzGeomHashVertex2D(V2(10, 20), 1.0e-6), 9048702u);
  // 2D and 3D agree on every point of the plane z = 0.
  for(double x: {-3.75, 0.1, 12345.678})
    for(double y: {-0.5, 7.0, 1e9})
      EXPECT_EQ(WlzGeomHashVertex2D(V2(x, y), 1.0e-6),
                WlzGeomHashVertex3D(V3(x, y, 0), 1.0e-6));
}

TEST(GMVertexHash, CoordinatesBeyond64BitsHashWithoutUndefinedConversions)
{
  // The whole part times P no 64-bit integer holds: its term comes from the
  // whole part's bits, so far-out vertices spread over the buckets as near
  // ones do instead of all sharing one chain.  Non-finite coordinates add
  // 0.  Under the sanitizers any undefined conversion would stop the test.
  const double inf = std::numeric_limits<double>::infinity();
  // With every coordinate non-finite the point hashes like the origin.
  EXPECT_EQ(WlzGeomHashVertex3D(V3(inf, -inf, std::nan("")), 1.0e-6), 0u);
  EXPECT_EQ(WlzGeomHashVertex3D(V3(1e30, 1, 2), 1.0e-6),
            WlzGeomHashVertex3D(V3(1e30, 1, 2), 1.0e-6));
  // 1e30 and -1e30 hash apart, so the sign of a far-out whole part still counts.
  EXPECT_NE(WlzGeomHashVertex3D(V3(1e30, 0, 0), 1.0e-6),
            WlzGeomHashVertex3D(V3(-1e30, 0, 0), 1.0e-6));
  EXPECT_EQ(WlzGeomHashVertex2D(V2(-1e300, 3e20), 1.0e-6),
            WlzGeomHashVertex3D(V3(-1e300, 3e20, 0), 1.0e-6));
  // Each grid of 32 by 32 points, with z fixed at the scale, must reach more than 500 of 1024
  // buckets; from 1e20 up the whole parts exceed 64 bits.
  for(double scale: {1.0, 1e14, 1e20, 1e300, -1e300})
  {
    std::set<unsigned int> buckets;
    for(int i = 0; i < 32; ++i)
      for(int j = 0; j < 32; ++j)
        buckets.insert(WlzGeomHashVertex3D(V3(i * scale, j * scale, scale), 1.0e-6) % 1024u);
    EXPECT_GT(buckets.size(), 500u) << "a grid of 1024 points at the scale " << scale;
  }
}

TEST(GMVertexHash, TolerantOrderingZThenYThenX)
{
  // At tolerance 1e-6 a gap of 5e-7 in x counts as equal, a gap of 2e-6 in z does not.
  EXPECT_EQ(WlzGeomCmpVertex3D(V3(0, 0, 0), V3(5.0e-7, 0, 0), 1.0e-6), 0);
  EXPECT_EQ(WlzGeomCmpVertex3D(V3(0, 0, 0), V3(0, 0, 2.0e-6), 1.0e-6), -1);
  // z is compared first, then y, then x: y 5 above 0 decides before x 9 against 0 is looked at.
  EXPECT_EQ(WlzGeomCmpVertex3D(V3(0, 5, 0), V3(9, 0, 0), 1.0e-6), 1);
  // z 0 below 1 decides even though x and y are larger.
  EXPECT_EQ(WlzGeomCmpVertex3D(V3(9, 9, 0), V3(0, 0, 1), 1.0e-6), -1);
  EXPECT_EQ(WlzGeomCmpVertex2D(V2(0, 5), V2(9, 0), 1.0e-6), 1);
  EXPECT_EQ(WlzGeomCmpVertex2D(V2(1, 5), V2(2, 5), 1.0e-6), -1);
  // A gap of 1e-6 in x, at the tolerance, still compares equal.
  EXPECT_EQ(WlzGeomCmpVertex2D(V2(1, 5), V2(1 + 1e-6, 5), 1.0e-6), 0);
}

TEST(GMVertexHash, OneBucketChainStaysSortedAndMissesFindNothing)
{
  // With one bucket every vertex lands in vertexHash[0], so the whole chain can be walked.
  Model m = NewModel(WLZ_GMMOD_2D, 4, 1);
  std::vector<WlzGMVertex *> vs;
  for(double y: {3.0, 1.0, 2.0})
  {
    WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(WlzGMVertexSetG2D(v, V2(0, y)), WLZ_ERR_NONE);
    WlzGMModelAddVertex(m.get(), v);
    vs.push_back(v);
  }
  // Inserted with y 3, 1 and 2, the chain comes out ascending: 1, 2, 3.
  WlzGMVertex *c = m->vertexHash[0];
  ASSERT_EQ(c, vs[1]);
  ASSERT_EQ(c->next, vs[2]);
  ASSERT_EQ(c->next->next, vs[0]);
  EXPECT_EQ(c->next->next->next, nullptr);
  // 1.5 lies 0.5 from both neighbours, far past the tolerance, and 4 lies beyond the chain's end.
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(0, 1.5)), nullptr);
  // 2.0000005 differs from 2 by 5e-7, inside the tolerance.
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(0, 2.0000005)), vs[2]);
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(0, 3)), vs[0]);
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(0, 4)), nullptr);
  // A vertex equal within the tolerance goes before the one there.
  WlzGMVertex *dup = WlzGMModelNewVertex(m.get(), nullptr);
  ASSERT_EQ(WlzGMVertexSetG2D(dup, V2(0, 2)), WLZ_ERR_NONE);
  WlzGMModelAddVertex(m.get(), dup);
  EXPECT_EQ(vs[1]->next, dup);
  EXPECT_EQ(dup->next, vs[2]);
  // The lookup returns the first equal vertex in the chain, which is now the newer dup.
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(0, 2)), dup);
  EXPECT_EQ(WlzGMVertexCmp3D(dup, V3(0, 2, 0)), 0);
  // With x and z equal, y 2 against 2.1 compares below.
  EXPECT_EQ(WlzGMVertexCmp3D(dup, V3(0, 2.1, 0)), -1);
}

TEST(GMVertexHash, InsertionAndLookupAgreeOnBuckets)
{
  // 64-slot blocks and 97 buckets: 300 vertices grow the pool and spread over many chains.
  Model m = NewModel(WLZ_GMMOD_2D, 64, 97);
  std::vector<std::pair<WlzDVertex2, WlzGMVertex *>> all;
  for(int i = 0; i < 300; ++i)
  {
    // x steps by 0.731 and y by 1.37, with coprime periods 101 and 89, so the 300 points are
    // distinct by far more than the tolerance and each must match its own vertex.
    WlzDVertex2 p = V2((i * 37 % 101) * 0.731 - 20, (i * 53 % 89) * -1.37);
    WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
    ASSERT_EQ(WlzGMVertexSetG2D(v, p), WLZ_ERR_NONE);
    WlzGMModelAddVertex(m.get(), v);
    all.push_back({p, v});
  }
  for(const auto &pv: all)
    EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), pv.first), pv.second);
}

// Equality within the tolerance does not carry over, so sorted insertion
// can leave a vertex ahead of one it compares above: inserted in the order
// A, B, X, the chain runs X, A, B although X is above B (z 1.8e-6 against 0
// in 3D, y 1.8e-6 against 0 in 2D).  Every vertex is still found at its own
// position, by each lookup.
TEST(GMVertexHash, LookupFindsAnEqualVertexBehindOneThatComparesAbove)
{
  // a is 0.9e-6 from both b and x in z, inside the tolerance, while x and b are 1.8e-6 apart,
  // outside it; the 2D points give y the same roles.
  const WlzDVertex3 a = V3(0, 0, 0.9e-6), b = V3(0, 10, 0), x = V3(0, -10, 1.8e-6);
  const WlzDVertex2 a2 = V2(0, 0.9e-6), b2 = V2(10, 0), x2 = V2(-10, 1.8e-6);
  // Checks the premise: x must compare above b for the chain X, A, B to be out of order.
  ASSERT_EQ(WlzGeomCmpVertex3D(x, b, 1.0e-6), 1);
  ASSERT_EQ(WlzGeomCmpVertex2D(x2, b2, 1.0e-6), 1);
  for(WlzGMModelType t: {WLZ_GMMOD_2D, WLZ_GMMOD_3D})
  {
    SCOPED_TRACE(t);
    const bool is2D = (t == WLZ_GMMOD_2D);
    // One bucket, so all three share one chain.
    Model m = NewModel(t, 4, 1);
    std::vector<WlzGMVertex *> vs;
    for(int i = 0; i < 3; ++i)
    {
      WlzGMVertex *v = WlzGMModelNewVertex(m.get(), nullptr);
      ASSERT_NE(v, nullptr);
      const WlzDVertex2 p2[3] = {a2, b2, x2};
      const WlzDVertex3 p3[3] = {a, b, x};
      ASSERT_EQ(is2D ? WlzGMVertexSetG2D(v, p2[i]) : WlzGMVertexSetG3D(v, p3[i]),
                WLZ_ERR_NONE);
      WlzGMModelAddVertex(m.get(), v);
      vs.push_back(v);
    }
    WlzGMVertex *va = vs[0], *vb = vs[1], *vx = vs[2];
    ASSERT_EQ(m->vertexHash[0], vx);
    ASSERT_EQ(vx->next, va);
    ASSERT_EQ(va->next, vb);
    if(is2D)
    {
      EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), b2), vb);
      EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), a2), va);
      EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), x2), vx);
      // y 3e-6 is more than the tolerance from each of the three points' y values, so nothing
      // matches.
      EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), V2(10, 3.0e-6)), nullptr);
      continue;
    }
    EXPECT_EQ(WlzGMModelMatchVertexG3D(m.get(), b), vb);
    EXPECT_EQ(WlzGMModelMatchVertexG3D(m.get(), a), va);
    EXPECT_EQ(WlzGMModelMatchVertexG3D(m.get(), x), vx);
    EXPECT_EQ(WlzGMModelMatchVertexG3D(m.get(), V3(0, 10, 3.0e-6)), nullptr);
    // The three side by side, the one behind last and first.
    const WlzDVertex3 q[3] = {x, a, b}, r[3] = {b, V3(0, 10, 3.0e-6), x};
    WlzGMVertex *got[3] = {nullptr, nullptr, nullptr};
    // The batch lookup writes one result per query in query order, null for a miss.
    WlzGMModelMatchVerticesG3D(m.get(), 3, q, got);
    EXPECT_EQ(got[0], vx);
    EXPECT_EQ(got[1], va);
    EXPECT_EQ(got[2], vb);
    WlzGMModelMatchVerticesG3D(m.get(), 3, r, got);
    EXPECT_EQ(got[0], vb);
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(got[2], vx);
  }
}

// ---- Geometric tests ----

TEST(GMGeomTests, AreasAndCloseness)
{
  // Twice the signed area: positive for anticlockwise order, negative when two points swap; the
  // right triangle with legs 2 and 3 gives 6.
  EXPECT_EQ(WlzGeomTriangleTwiceArea2D(V2(0, 0), V2(1, 0), V2(0, 1)), 1.0);
  EXPECT_EQ(WlzGeomTriangleTwiceArea2D(V2(0, 0), V2(0, 1), V2(1, 0)), -1.0);
  EXPECT_EQ(WlzGeomTriangleTwiceArea2D(V2(1, 1), V2(3, 1), V2(1, 4)), 6.0);
  // The 3D result is the square of twice the area: legs 1 and 1 give 1, legs 2 and 3 give 36.
  EXPECT_EQ(WlzGeomTriangleAreaSq3D(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)),
            1.0);
  EXPECT_EQ(WlzGeomTriangleAreaSq3D(V3(0, 0, 0), V3(2, 0, 0), V3(0, 0, 3)),
            36.0);
  // The third argument is compared with the squared distance: (5e-7)^2 = 2.5e-13 is under 1e-12,
  // (2e-6)^2 = 4e-12 is not.
  EXPECT_EQ(WlzGeomVertexWithin2D(V2(0, 0), V2(5.0e-7, 0), 1.0e-12), 1);
  EXPECT_EQ(WlzGeomVertexWithin2D(V2(0, 0), V2(0, 2.0e-6), 1.0e-12), 0);
  EXPECT_EQ(WlzGeomVertexWithin2D(V2(0, 0), V2(1, 0), 1.0), 0); // not <
}

TEST(GMGeomTests, AngleOrderMatchesPolarAngle)
{
  EXPECT_GT(WlzGeomCmpAngle2D(V2(1, 0), V2(0, 1)), 0); // +x counts as 360
  // (1, 1) at 45 degrees comes before (1, 2) at about 63.
  EXPECT_LT(WlzGeomCmpAngle2D(V2(1, 1), V2(1, 2)), 0);
  // Same direction at a different length compares equal.
  EXPECT_EQ(WlzGeomCmpAngle2D(V2(1, 1), V2(2, 2)), 0);
  // Vectors all round the circle against the angle in (0, 360].
  std::vector<WlzDVertex2> vs;
  // 72 directions 5 degrees apart, offset by 1.7 degrees so none falls on an axis, with lengths
  // from 0.5 to 6.5 so length cannot decide the order.
  for(int k = 0; k < 72; ++k)
  {
    double a = (k * 5 + 1.7) * M_PI / 180.0;
    double r = 0.5 + (k % 7);
    vs.push_back(V2(r * std::cos(a), r * std::sin(a)));
  }
  // The eight compass directions add the axes and diagonals, +x among them.
  for(double x: {1.0, -1.0, 0.0})
    for(double y: {1.0, -1.0, 0.0})
      if(x != 0.0 || y != 0.0) vs.push_back(V2(x * 3, y * 3));
  // Reference polar angle in degrees: atan2 gives (-180, 180], and anything at or below 0 moves up
  // by 360, putting +x at 360 and -y at 270.
  auto angle = [](WlzDVertex2 v) {
    double a = std::atan2(v.vtY, v.vtX) * 180.0 / M_PI;
    return (a <= 1e-12) ? a + 360.0 : a;
  };
  for(const auto &a: vs)
    for(const auto &b: vs)
    {
      int c = WlzGeomCmpAngle2D(a, b);
      double d = angle(a) - angle(b);
      // Only the sign of the result is checked, not its size.
      if(std::fabs(d) < 1e-9) EXPECT_EQ(c, 0);
      else if(d > 0) EXPECT_GT(c, 0) << angle(a) << " vs " << angle(b);
      else EXPECT_LT(c, 0) << angle(a) << " vs " << angle(b);
    }
}

// ---- Shell boxes ----

TEST(GMShellBoxes, SetFromPointsRoundsIntegerBoxes)
{
  Model m = NewModel(WLZ_GMMOD_2D, 4, 4);
  WlzGMShell *s = WlzGMModelNewShell(m.get(), nullptr);
  // Points (0, 10) and (0, 5) give the y range 5 to 10.
  WlzDVertex2 pts[] = {V2(0, 10), V2(0, 5)};
  ASSERT_EQ(WlzGMShellSetG2D(s, 2, pts), WLZ_ERR_NONE);
  EXPECT_EQ(s->geometry.sg2D->bBox.yMin, 5.0);
  EXPECT_EQ(s->geometry.sg2D->bBox.yMax, 10.0);
  EXPECT_EQ(WlzGMShellSetG2D(s, 0, pts), WLZ_ERR_NONE); // nothing
  // With no points a null shell still returns NONE; DOMAIN_NULL comes only when points are given.
  EXPECT_EQ(WlzGMShellSetG2D(nullptr, 2, nullptr), WLZ_ERR_NONE);
  EXPECT_EQ(WlzGMShellSetG2D(nullptr, 2, pts), WLZ_ERR_DOMAIN_NULL);

  Model mi = NewModel(WLZ_GMMOD_2I, 4, 4);
  WlzGMShell *si = WlzGMModelNewShell(mi.get(), nullptr);
  // Box fields run xMin, yMin, xMax, yMax; an integer shell rounds each half away from zero: -2.5
  // to -3, 1.2 to 1, 7.5 to 8, 3.5 to 4.
  ASSERT_EQ(WlzGMShellSetGBB2D(si, WlzDBox2{-2.5, 1.2, 7.5, 3.5}),
            WLZ_ERR_NONE);
  EXPECT_EQ(si->geometry.sg2I->bBox.xMin, -3);
  EXPECT_EQ(si->geometry.sg2I->bBox.yMin, 1);
  EXPECT_EQ(si->geometry.sg2I->bBox.xMax, 8);
  EXPECT_EQ(si->geometry.sg2I->bBox.yMax, 4);
  // Growing truncates: 8.9 does not pass xMax 8; -3.9 does not pass -3.
  ASSERT_EQ(WlzGMShellUpdateG2D(si, V2(8.9, 2)), WLZ_ERR_NONE);
  ASSERT_EQ(WlzGMShellUpdateG2D(si, V2(-3.9, 2)), WLZ_ERR_NONE);
  EXPECT_EQ(si->geometry.sg2I->bBox.xMax, 8);
  EXPECT_EQ(si->geometry.sg2I->bBox.xMin, -3);
  // The 3D update on a 2D shell uses only x and y: 9.9 truncates to 9, past xMax 8, and -5.5 to
  // -5, past yMin 1.
  ASSERT_EQ(WlzGMShellUpdateG3D(si, V3(9.9, -5.5, 100)), WLZ_ERR_NONE);
  EXPECT_EQ(si->geometry.sg2I->bBox.xMax, 9);
  EXPECT_EQ(si->geometry.sg2I->bBox.yMin, -5);

  Model m3 = NewModel(WLZ_GMMOD_3I, 4, 4);
  WlzGMShell *s3 = WlzGMModelNewShell(m3.get(), nullptr);
  WlzDVertex3 p3[] = {V3(1, 2, 3), V3(-1.5, 5, 2), V3(0, 0, 9.5)};
  // The box spans the three points, then rounds: x -1.5 to -2, z 9.5 to 10.
  ASSERT_EQ(WlzGMShellSetG3D(s3, 3, p3), WLZ_ERR_NONE);
  WlzIBox3 b = s3->geometry.sg3I->bBox;
  EXPECT_EQ(b.xMin, -2); EXPECT_EQ(b.yMin, 0); EXPECT_EQ(b.zMin, 2);
  EXPECT_EQ(b.xMax, 1); EXPECT_EQ(b.yMax, 5); EXPECT_EQ(b.zMax, 10);
  // A 2D box sets z to 0; a 2D point leaves z alone.
  ASSERT_EQ(WlzGMShellSetGBB2D(s3, WlzDBox2{0, 0, 1, 1}), WLZ_ERR_NONE);
  EXPECT_EQ(s3->geometry.sg3I->bBox.zMax, 0);
  // zMax is set by hand so the next call shows whether it is touched.
  s3->geometry.sg3I->bBox.zMax = 4;
  ASSERT_EQ(WlzGMShellUpdateG2D(s3, V2(5, -5)), WLZ_ERR_NONE);
  EXPECT_EQ(s3->geometry.sg3I->bBox.zMax, 4);
  EXPECT_EQ(s3->geometry.sg3I->bBox.xMax, 5);
  EXPECT_EQ(s3->geometry.sg3I->bBox.yMin, -5);
}

TEST(GMShellBoxes, MergeVolumeAndErrors)
{
  Model m = NewModel(WLZ_GMMOD_3D, 4, 4);
  WlzGMShell *a = WlzGMModelNewShell(m.get(), nullptr);
  WlzGMShell *b = WlzGMModelNewShell(m.get(), nullptr);
  // Box fields run xMin, yMin, zMin, xMax, yMax, zMax.
  ASSERT_EQ(WlzGMShellSetGBB3D(a, WlzDBox3{0, 0, 0, 1, 2, 3}), WLZ_ERR_NONE);
  ASSERT_EQ(WlzGMShellSetGBB3D(b, WlzDBox3{-1, 1, 1, 0.5, 4, 2}),
            WLZ_ERR_NONE);
  // Merging grows a's box to cover b's; only a is read back.
  WlzGMShellMergeG(a, b);
  WlzDBox3 got;
  ASSERT_EQ(WlzGMShellGetGBB3D(a, &got), WLZ_ERR_NONE);
  EXPECT_EQ(got.xMin, -1); EXPECT_EQ(got.yMin, 0); EXPECT_EQ(got.zMin, 0);
  EXPECT_EQ(got.xMax, 1); EXPECT_EQ(got.yMax, 4); EXPECT_EQ(got.zMax, 3);
  double vol = 0;
  ASSERT_EQ(WlzGMShellGetGBBVolume(a, &vol), WLZ_ERR_NONE);
  // Extents 2, 4 and 3 give 24.
  EXPECT_EQ(vol, 3.0 * 4.0 * 2.0);
  ASSERT_EQ(WlzGMShellUpdateG3D(a, V3(0, 0, -1)), WLZ_ERR_NONE);
  ASSERT_EQ(WlzGMShellGetGBBVolume(a, &vol), WLZ_ERR_NONE);
  // Moving zMin from 0 to -1 stretches z to 4, giving 32.
  EXPECT_EQ(vol, 4.0 * 4.0 * 2.0);

  Model m2 = NewModel(WLZ_GMMOD_2D, 4, 4);
  WlzGMShell *s2 = WlzGMModelNewShell(m2.get(), nullptr);
  ASSERT_EQ(WlzGMShellSetGBB2D(s2, WlzDBox2{0, 0, 5, 5}), WLZ_ERR_NONE);
  ASSERT_EQ(WlzGMShellGetGBBVolume(s2, &vol), WLZ_ERR_NONE);
  EXPECT_EQ(vol, 0.0); // 2D shells have no volume

  // A null output pointer is reported ahead of a null shell.
  EXPECT_EQ(WlzGMShellGetGBBVolume(nullptr, nullptr), WLZ_ERR_PARAM_NULL);
  EXPECT_EQ(WlzGMShellGetGBBVolume(nullptr, &vol), WLZ_ERR_DOMAIN_NULL);
  // A zeroed shell has no geometry record.
  WlzGMShell bare = {};
  EXPECT_EQ(WlzGMShellSetGBB3D(&bare, got), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMShellUpdateG2D(nullptr, V2(0, 0)), WLZ_ERR_DOMAIN_NULL);
  // A record stamped with a vertex code makes the shell calls fail with DOMAIN_TYPE and leaves the
  // box unchanged.
  WlzGMShellG2D wrong = {WLZ_GMELM_VERTEX_G2D, 0, {1, 1, 2, 2}};
  bare.geometry.sg2D = &wrong;
  EXPECT_EQ(WlzGMShellUpdateG2D(&bare, V2(9, 9)), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_EQ(WlzGMShellSetGBB2D(&bare, WlzDBox2{}), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_EQ(wrong.bBox.xMax, 2.0);
}

// ---- Ring edits on loose rings ----

TEST(GMRingEdits, AppendAndUnlink)
{
  // a starts as a ring of one; appending puts the new use right after the one given.
  WlzGMVertexT a = {}, b = {}, c = {};
  a.next = a.prev = &a;
  WlzGMVertexTAppend(&a, &b);
  EXPECT_EQ(a.next, &b); EXPECT_EQ(a.prev, &b);
  EXPECT_EQ(b.next, &a); EXPECT_EQ(b.prev, &a);
  WlzGMVertexTAppend(&a, &c); // a, c, b
  EXPECT_EQ(a.next, &c); EXPECT_EQ(c.next, &b); EXPECT_EQ(b.prev, &c);

  WlzGMShell s = {};
  WlzGMLoopT l0 = {}, l1 = {};
  // Loop uses point at a parent shell, whose child the unlink updates.
  l0.parent = l1.parent = &s;
  l0.next = l0.prev = &l0;
  s.child = &l0;
  WlzGMLoopTAppend(&l0, &l1);
  WlzGMLoopTUnlink(&l0); // the first of two: the other becomes child
  EXPECT_EQ(s.child, &l1);
  EXPECT_EQ(l1.next, &l1);
  EXPECT_EQ(l1.prev, &l1);
  WlzGMLoopTUnlink(&l1); // the only one
  EXPECT_EQ(s.child, nullptr);

  // Two shells in a ring under a zeroed model; unlinking the child moves the model's child to the
  // other shell.
  WlzGMModel m = {};
  WlzGMShell s0 = {}, s1 = {};
  s0.parent = s1.parent = &m;
  s0.next = s0.prev = &s1;
  s1.next = s1.prev = &s0;
  m.child = &s0;
  WlzGMShellUnlink(&s0);
  EXPECT_EQ(m.child, &s1);
  EXPECT_EQ(s1.next, &s1);
  WlzGMShellUnlink(&s1);
  EXPECT_EQ(m.child, nullptr);
}

// Other's rings of every length up to a few, odd and even, each entered
// away from its first use: every use ends in keeper, spliced in ring
// order after keeper's use.
TEST(GMRingEdits, DiskJoinSplicesOtherUsesAfterKeeperUse)
{
  for(size_t nO = 1; nO <= 6; ++nO)
  {
    SCOPED_TRACE("other's uses: " + std::to_string(nO));
    // Disks k and o share one vertex in a ring of two, with the vertex entered through o, the disk
    // to be absorbed.
    WlzGMVertex v = {};
    WlzGMDiskT k = {}, o = {};
    std::vector<WlzGMVertexT> kU(2), oU(nO);
    k.vertex = o.vertex = &v;
    k.next = k.prev = &o;
    o.next = o.prev = &k;
    v.diskT = &o;
    // Closes r into a ring, points every use at disk d and enters d at its first use.
    auto ring = [](std::vector<WlzGMVertexT> &r, WlzGMDiskT *d) {
      for(size_t i = 0; i < r.size(); ++i)
      {
        r[i].next = &r[(i + 1) % r.size()];
        r[i].prev = &r[(i + r.size() - 1) % r.size()];
        r[i].diskT = d;
      }
      d->vertexT = &r[0];
    };
    ring(kU, &k);
    ring(oU, &o);
    // o is entered at its last use, so the splice must start from o's entry, not from oU[0].
    o.vertexT = &oU[nO - 1];
    WlzGMDiskTJoin(&k, &o);
    // After the join the vertex is entered through k, which is alone in its ring of disks.
    EXPECT_EQ(v.diskT, &k);
    EXPECT_EQ(k.next, &k);
    EXPECT_EQ(k.prev, &k);
    // Expected ring from k's entry kU[0]: o's entry use, o's other uses in ring order, then k's
    // other use.
    std::vector<WlzGMVertexT *> want = {&kU[0], &oU[nO - 1]};
    for(size_t i = 0; i + 1 < nO; ++i) want.push_back(&oU[i]);
    want.push_back(&kU[1]);
    WlzGMVertexT *t = &kU[0];
    for(size_t i = 0; i < want.size(); ++i)
    {
      EXPECT_EQ(t, want[i]) << i;
      EXPECT_EQ(t->diskT, &k) << i;
      // Each link is checked both ways while walking the ring.
      EXPECT_EQ(t->next->prev, t) << i;
      t = t->next;
    }
    EXPECT_EQ(t, &kU[0]);
  }
}

// A vertex with four disks, k, o, x and y, of nK, nO, one and one uses, in
// the disk ring k, o, x, y or k, x, o, y, entered through one of them.
struct FourDisks
{
  WlzGMVertex v = {};
  WlzGMDiskT d[4] = {};  // k, o, x, y
  // Uses of each disk, in the same order as d.
  std::vector<WlzGMVertexT> u[4];

  // Each disk's uses form a closed ring entered at its last use; the disks form a ring with o
  // second when oNext and third otherwise, and the vertex is entered through d[entry].
  FourDisks(size_t nK, size_t nO, bool oNext, int entry)
  {
    const size_t n[4] = {nK, nO, 1, 1};
    for(int i = 0; i < 4; ++i)
    {
      d[i].vertex = &v;
      u[i].resize(n[i]);
      for(size_t j = 0; j < n[i]; ++j)
      {
        u[i][j].next = &u[i][(j + 1) % n[i]];
        u[i][j].prev = &u[i][(j + n[i] - 1) % n[i]];
        u[i][j].diskT = &d[i];
      }
      d[i].vertexT = &u[i][n[i] - 1];
    }
    WlzGMDiskT *order[4] = {&d[0], oNext ? &d[1] : &d[2],
                            oNext ? &d[2] : &d[1], &d[3]};
    for(int i = 0; i < 4; ++i)
    {
      order[i]->next = order[(i + 1) % 4];
      order[i]->prev = order[(i + 3) % 4];
    }
    v.diskT = &d[entry];
  }
  // Uses as (disk, index) numbers, disks by what they stand for in the
  // join: 0 for the one that remains, 2 and 3 for x and y.
  int DiskCode(const WlzGMDiskT *e, const WlzGMDiskT *remains) const
  {
    // Any other disk, such as the one the join or merge absorbs, codes as 9.
    return (e == remains) ? 0 : (e == &d[2]) ? 2 : (e == &d[3]) ? 3 : 9;
  }
  int Code(WlzGMVertexT *t, WlzGMDiskT *remains) const
  {
    for(int i = 0; i < 4; ++i)
    {
      // Finds the vector that holds t by address range; e.g. 103 is o's use 3 now on the remaining
      // disk, and 2200 is x's only use still on x.
      if(t >= u[i].data() && t < u[i].data() + u[i].size())
      {
        return 1000 * DiskCode(t->diskT, remains) + 100 * i +
               (int)(t - u[i].data());
      }
    }
    // -1 for a use that belongs to none of the four disks.
    return -1;
  }
  // The vertex's disks from its entry, then each disk's uses from its own.
  std::vector<int> Rings(WlzGMDiskT *remains) const
  {
    // The remaining disk codes as 0 whichever record it is, so the join and the merge can be
    // compared entry for entry.
    std::vector<int> r;
    const WlzGMDiskT *e = v.diskT;
    do
    {
      r.push_back(DiskCode(e, remains));
      WlzGMVertexT *t = e->vertexT;
      do
      {
        r.push_back(Code(t, remains));
        t = t->next;
      } while(t != e->vertexT);
      e = e->next;
    } while(e != v.diskT);
    return r;
  }
};

// The merge leaves the rings of uses and of disks that the join leaves,
// with the record of the disk that has more uses standing for the joined
// disk (keeper's on equal counts), for every size up to a few, either
// place of other in the ring of disks and every entry to it.
TEST(GMRingEdits, DiskMergeLeavesTheJoinsRingsInTheLargerDisksRecord)
{
  for(size_t nK = 1; nK <= 6; ++nK)
  {
    for(size_t nO = 1; nO <= 6; ++nO)
    {
      for(bool oNext: {true, false})
      {
        for(int entry = 0; entry < 4; ++entry)
        {
          SCOPED_TRACE(std::to_string(nK) + " and " + std::to_string(nO) +
                       " uses, other " + (oNext ? "next" : "last") +
                       ", entry " + std::to_string(entry));
          FourDisks joined(nK, nO, oNext, entry), merged(nK, nO, oNext, entry);
          WlzGMDiskTJoin(&joined.d[0], &joined.d[1]);
          WlzGMDiskT *remains = WlzGMDiskTMerge(&merged.d[0], &merged.d[1]);
          // The disk with more uses keeps its record; on equal counts keeper's does.
          EXPECT_EQ(remains, &merged.d[(nO > nK) ? 1 : 0]);
          EXPECT_EQ(merged.Rings(remains), joined.Rings(&joined.d[0]));
          // The kept record is entered at keeper's entry use, as after the join.
          EXPECT_EQ(remains->vertexT, &merged.u[0][nK - 1]);
          EXPECT_EQ(remains->next->prev, remains);
          EXPECT_EQ(remains->prev->next, remains);
        }
      }
    }
  }
}

// ---- Index tables ----

TEST(GMIndexTable, DeletedSlotsAreSkippedInTheNumbering)
{
  // Two-slot pools, so five shells grow the pool.
  Model m = NewModel(WLZ_GMMOD_2D, 2, 4);
  WlzGMShell *s[5];
  for(auto &x: s) ASSERT_NE(x = WlzGMModelNewShell(m.get(), nullptr), nullptr);
  // Freeing shell 2 leaves a hole in its pool.
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), s[2]), WLZ_ERR_NONE);
  for(int i = 0; i < 3; ++i) ASSERT_NE(WlzGMModelNewVertex(m.get(), nullptr), nullptr);
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // The mask picks which kinds get a table; the checks below show shell, shell geometry and vertex
  // numbering from it, and an empty face table.
  WlzGMIndexTable *t = WlzGMModelIndexTableNew(m.get(), 256 | 512 | 1 | 64,
                                               &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(t, nullptr);
  // Four live shells: each slot maps to a dense number, so slots 3 and 4 become 2 and 3 and the
  // freed slot 2 reads 0.
  EXPECT_EQ(t->shell.count, 4);
  ASSERT_NE(t->shell.idx, nullptr);
  const int want[] = {0, 1, 0, 2, 3};
  for(int i = 0; i < 5; ++i) EXPECT_EQ(t->shell.idx[i], want[i]) << i;
  EXPECT_EQ(t->shellG.count, 4);
  for(int i = 0; i < 5; ++i) EXPECT_EQ(t->shellG.idx[i], want[i]) << i;
  EXPECT_EQ(t->vertex.count, 3);
  for(int i = 0; i < 3; ++i) EXPECT_EQ(t->vertex.idx[i], i);
  // Kinds not asked for, and faces of a 2D model, stay empty.
  EXPECT_EQ(t->face.count, 0);
  EXPECT_EQ(t->face.idx, nullptr);
  EXPECT_EQ(t->vertexG.idx, nullptr);
  EXPECT_EQ(t->loopT.idx, nullptr);
  WlzGMModelIndexTableFree(t);

  // A mask of 0 builds a table with no arrays.
  t = WlzGMModelIndexTableNew(m.get(), 0, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->shell.idx, nullptr);
  EXPECT_EQ(t->vertex.count, 0);
  WlzGMModelIndexTableFree(t);
  // Freeing a null table is accepted.
  WlzGMModelIndexTableFree(nullptr);
}

TEST(GMIndexTable, Errors)
{
  Model m = NewModel(WLZ_GMMOD_3D, 2, 4);
  ASSERT_NE(WlzGMModelNewFace(m.get(), nullptr), nullptr);
  WlzErrorNum err = WLZ_ERR_NONE;
  // An unknown bit in the mask fails with PARAM_DATA and returns null.
  EXPECT_EQ(WlzGMModelIndexTableNew(m.get(), 1024 | 1, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  EXPECT_EQ(WlzGMModelIndexTableNew(nullptr, 1, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  m->type = (WlzGMModelType)7;
  EXPECT_EQ(WlzGMModelIndexTableNew(m.get(), 1, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  m->type = WLZ_GMMOD_3D;
  // On a 3D model the face table numbers the single face as 0.
  WlzGMIndexTable *t = WlzGMModelIndexTableNew(m.get(), 64, &err);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->face.count, 1);
  EXPECT_EQ(t->face.idx[0], 0);
  WlzGMModelIndexTableFree(t);
}

} // namespace
