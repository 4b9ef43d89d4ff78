// 3D geometric models built triangle by triangle: each way a triangle can
// meet the model, the triangles that must be skipped or refused, refused
// allocations part-way, and whole surfaces fed in shuffled orders.  Every
// model is walked by the model checker, and every face's loop use must run
// through its triangle's corners in the order they were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AllocFailLoop.h"
#include "Wlz.h"
#include "WlzGMChecker.h"
#include "WlzGMElementPrivate.h"
#include "FormulaAreaSq.h"
#include "NearlyFlat.h"

namespace {

struct ModelDeleter
{
  void operator()(WlzGMModel *m) const { (void)WlzGMModelFree(m); }
};
using Model = std::unique_ptr<WlzGMModel, ModelDeleter>;

Model NewModel(WlzGMModelType t = WLZ_GMMOD_3D, int blk = 0, int hash = 64)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Model m(WlzGMModelNew(t, blk, hash, &err));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  return m;
}

WlzDVertex3 V3(double x, double y, double z) { return WlzDVertex3{x, y, z}; }

using Tri = std::array<WlzDVertex3, 3>;

bool Same(WlzDVertex3 a, WlzDVertex3 b)
{
  return a.vtX == b.vtX && a.vtY == b.vtY && a.vtZ == b.vtZ;
}

WlzDVertex3 Pos(WlzGMVertex *v)
{
  WlzDVertex3 p = {0, 0, 0};
  EXPECT_EQ(WlzGMVertexGetG3D(v, &p), WLZ_ERR_NONE);
  return p;
}

WlzGMVertex *StartVertex(WlzGMEdgeT *e) { return e->vertexT->diskT->vertex; }

// The corners a face's loop use runs through, from its first edge use, as
// the model writer follows them.
Tri FaceCorners(WlzGMFace *f)
{
  Tri t;
  WlzGMEdgeT *e = f->loopT->edgeT;
  for(int i = 0; i < 3; ++i, e = e->next)
  {
    t[i] = Pos(StartVertex(e));
  }
  return t;
}

int Rotation(const Tri &got, const Tri &want)
{
  for(int k = 0; k < 3; ++k)
  {
    if(Same(got[0], want[k]) && Same(got[1], want[(k + 1) % 3]) &&
       Same(got[2], want[(k + 2) % 3]))
      return k;
  }
  return -1;
}

WlzGMFace *FaceAt(WlzGMModel *m, int slot)
{
  return (WlzGMFace *)AlcVectorItemAt(m->faceRes.vector, (unsigned int)slot);
}

// A model with the faces it was given, for the orientation check.
struct Built
{
  Model m;
  std::vector<std::pair<WlzGMFace *, Tri>> faces;

  WlzErrorNum Add(const Tri &t)
  {
    Tri c = t;
    int before = m->faceRes.nextIdx;
    WlzErrorNum err = WlzGMModelConstructSimplex3D(m.get(), c.data());
    if(err == WLZ_ERR_NONE && m->faceRes.nextIdx > before)
    {
      faces.emplace_back(FaceAt(m.get(), m->faceRes.nextIdx - 1), t);
    }
    return err;
  }

  // The checker passes and every face still runs its corners as given.
  std::string Verify() const
  {
    wlzgm::Report r = wlzgm::Check(m.get());
    if(!r.ok()) return r.error;
    for(const auto &f: faces)
    {
      if(f.first->idx < 0) return "a face was deleted";
      if(Rotation(FaceCorners(f.first), f.second) < 0)
        return "face " + std::to_string(f.first->idx) + " runs the wrong way";
    }
    return "";
  }
};

Built Build(const std::vector<Tri> &tris, WlzGMModelType type = WLZ_GMMOD_3D,
            int blk = 0)
{
  Built b{NewModel(type, blk), {}};
  for(const Tri &t: tris)
  {
    EXPECT_EQ(b.Add(t), WLZ_ERR_NONE);
  }
  return b;
}

struct Counts
{
  int v, vt, d, e, et, f, lt, s;
  bool operator==(const Counts &o) const
  {
    return v == o.v && vt == o.vt && d == o.d && e == o.e && et == o.et &&
           f == o.f && lt == o.lt && s == o.s;
  }
};

Counts Live(WlzGMModel *m)
{
  return {m->vertexRes.liveCount, m->vertexTRes.liveCount,
          m->diskTRes.liveCount,  m->edgeRes.liveCount,
          m->edgeTRes.liveCount,  m->faceRes.liveCount,
          m->loopTRes.liveCount,  m->shellRes.liveCount};
}

// Slots ever taken: equal when the model is untouched.
std::vector<int> Slots(WlzGMModel *m)
{
  return {m->vertexRes.nextIdx, m->vertexTRes.nextIdx, m->vertexGRes.nextIdx,
          m->diskTRes.nextIdx,  m->edgeRes.nextIdx,    m->edgeTRes.nextIdx,
          m->faceRes.nextIdx,   m->loopTRes.nextIdx,   m->shellRes.nextIdx,
          m->shellGRes.nextIdx};
}

int RadialSize(WlzGMEdgeT *e)
{
  int n = 0;
  WlzGMEdgeT *r = e;
  do
  {
    ++n;
    r = r->radial;
  } while(r != e);
  return n;
}

int DiskCount(WlzGMVertex *v)
{
  int n = 0;
  WlzGMDiskT *d = v->diskT;
  do
  {
    ++n;
    d = d->next;
  } while(d != v->diskT);
  return n;
}

// What a walk of a vertex's uses visits: each use, and each disk it moves
// on from.
int WalkLength(WlzGMVertex *v)
{
  int n = 0;
  WlzGMDiskT *d = v->diskT;
  do
  {
    WlzGMVertexT *t = d->vertexT;
    do
    {
      ++n;
      t = t->next;
    } while(t != d->vertexT);
    ++n;
    d = d->next;
  } while(d != v->diskT);
  return n;
}

// What a lookup between two vertices may cost: a fixed few steps and twice
// the walk of the vertex with fewer uses, however many the other has.
long LookupBound(WlzGMVertex *a, WlzGMVertex *b)
{
  return 2L * std::min(WalkLength(a), WalkLength(b)) + 40;
}

WlzGMVertex *Find(WlzGMModel *m, WlzDVertex3 p)
{
  return WlzGMModelMatchVertexG3D(m, p);
}

const Tri kT0 = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)};

Tri Reversed(const Tri &t) { return {t[0], t[2], t[1]}; }

Tri Moved(const Tri &t, double dx, double dy = 0, double dz = 0)
{
  Tri o = t;
  for(auto &p: o)
  {
    p.vtX += dx;
    p.vtY += dy;
    p.vtZ += dz;
  }
  return o;
}

// Shells of known box volume: a triangle whose box is sx by 1 by 1.
Tri Slab(double x, double sx)
{
  return {V3(x, 0, 0), V3(x + sx, 0, 0), V3(x, 1, 1)};
}

// Four triangles in one shell in which (0,0,0), (2,1,0) and (1,2,0) are
// pairwise not joined by an edge.
std::vector<Tri> Strip()
{
  return {kT0,
          {V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)},
          {V3(1, 1, 0), V3(2, 1, 0), V3(2, 2, 0)},
          {V3(1, 1, 0), V3(2, 2, 0), V3(1, 2, 0)}};
}

// One way a triangle meets a model: the triangles before it, the triangle,
// and what it adds to the live vertices, edges, disks and shells.
struct Meeting
{
  const char *name;
  std::vector<Tri> before;
  Tri tri;
  int dV, dE, dD, dS;
};

const std::vector<Meeting> &Meetings()
{
  static const std::vector<Meeting> cases = {
      {"first triangle: a new shell", {}, kT0, 3, 3, 3, 1},
      {"the same triangle again: three known edges", {kT0}, kT0, 0, 0, 0, 0},
      {"the triangle reversed", {kT0}, Reversed(kT0), 0, 0, 0, 0},
      {"on a vertex (corner 2 known)", {kT0},
       {V3(5, 0, 1), V3(5, 1, 1), V3(0, 0, 0)}, 2, 3, 3, 0},
      {"on an edge", {kT0}, {V3(1, 0, 0), V3(0, 0, 0), V3(0, -1, 0)},
       1, 2, 1, 0},
      {"two vertices of one shell, no edge (corners 1 and 2 known)",
       {kT0, {V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)}},
       {V3(0.5, 0.5, 1), V3(0, 0, 0), V3(1, 1, 0)}, 1, 3, 3, 0},
      {"joining two shells", {kT0, Moved(kT0, 10)},
       {V3(10, 0, 0), V3(0, 0, 0), V3(5, 5, 5)}, 1, 3, 3, -1},
      {"three vertices of one shell", Strip(),
       {V3(0, 0, 0), V3(2, 1, 0), V3(1, 2, 0)}, 0, 3, 3, 0},
      {"three vertices of two shells",
       {Slab(0, 1), {V3(1, 0, 0), V3(1, 1, 1), V3(0, 1, 1)},
        {V3(10, 0, 0), V3(20, 0, 0), V3(10, 10, 10)}},
       {V3(0, 0, 0), V3(10, 0, 0), V3(1, 1, 1)}, 0, 3, 3, -1},
      {"three vertices of three shells",
       {Slab(0, 1), Slab(10, 2), Slab(20, 2)},
       {V3(0, 1, 1), V3(10, 0, 0), V3(20, 1, 1)}, 0, 3, 3, -2},
      {"one edge, third vertex in its shell", Strip(),
       {V3(0, 0, 0), V3(1, 0, 0), V3(2, 1, 0)}, 0, 2, 1, 0},
      {"one edge, third vertex in another shell",
       {Slab(0, 1), {V3(10, 0, 0), V3(20, 0, 0), V3(10, 10, 10)}},
       {V3(0, 0, 0), V3(1, 0, 0), V3(10, 10, 10)}, 0, 2, 1, -1},
      {"two edges whose disks at the shared vertex differ",
       {kT0, {V3(0, 0, 0), V3(-1, 0, 0), V3(0, -1, 0)}},
       {V3(1, 0, 0), V3(0, 0, 0), V3(0, -1, 0)}, 0, 1, -1, 0},
      {"two edges in one disk",
       {kT0, {V3(0, 0, 0), V3(0, 1, 0), V3(-1, 0, 0)}},
       {V3(1, 0, 0), V3(0, 1, 0), V3(-1, 0, 0)}, 0, 1, 0, 0},
      {"three edges closing a tetrahedron",
       {{V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)},
        {V3(0, 0, 0), V3(0, 0, 1), V3(1, 0, 0)},
        {V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1)}},
       {V3(1, 0, 0), V3(0, 0, 1), V3(0, 1, 0)}, 0, 0, 0, 0},
      {"a third triangle on one edge",
       {kT0, {V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1)}},
       {V3(0, 0, 0), V3(1, 0, 0), V3(0, -1, -1)}, 1, 2, 1, 0},
  };
  return cases;
}

TEST(GMConstruct3D, EachWayATriangleMeetsTheModel)
{
  for(const Meeting &c: Meetings())
  {
    SCOPED_TRACE(c.name);
    Built b = Build(c.before);
    ASSERT_EQ(b.Verify(), "");
    Counts was = Live(b.m.get());
    ASSERT_EQ(b.Add(c.tri), WLZ_ERR_NONE);
    Counts now = Live(b.m.get());
    EXPECT_EQ(now.v - was.v, c.dV);
    EXPECT_EQ(now.e - was.e, c.dE);
    EXPECT_EQ(now.d - was.d, c.dD);
    EXPECT_EQ(now.s - was.s, c.dS);
    // Every triangle has one face, two loop uses, six edge and six vertex
    // uses.
    EXPECT_EQ(now.f - was.f, 1);
    EXPECT_EQ(now.lt - was.lt, 2);
    EXPECT_EQ(now.et - was.et, 6);
    EXPECT_EQ(now.vt - was.vt, 6);
    EXPECT_EQ(b.Verify(), "");
  }
}

TEST(GMConstruct3D, FirstTriangleRunsItsCornersFromCornerZero)
{
  Built b = Build({kT0});
  ASSERT_NE(b.m->child, nullptr);
  EXPECT_EQ(b.m->child->idx, 0);
  EXPECT_EQ(b.m->child->next, b.m->child);
  ASSERT_EQ(b.faces.size(), 1u);
  EXPECT_EQ(Rotation(FaceCorners(b.faces[0].first), kT0), 0);
  WlzDBox3 box;
  ASSERT_EQ(WlzGMShellGetGBB3D(b.m->child, &box), WLZ_ERR_NONE);
  EXPECT_EQ(box.xMax, 1.0);
  EXPECT_EQ(box.yMax, 1.0);
  EXPECT_EQ(box.zMax, 0.0);
}

TEST(GMConstruct3D, KnownEdgesGetTheNewUsesInTheirRadialRings)
{
  // The same triangle twice: each edge has one ring per direction, of the
  // two faces' uses; a third face on edge 0-1 makes those rings three long.
  Built b = Build({kT0, kT0, {V3(0, 0, 0), V3(1, 0, 0), V3(0, -1, -1)}});
  ASSERT_EQ(b.Verify(), "");
  WlzGMEdge *e01 = WlzGMVertexCommonEdge(Find(b.m.get(), V3(0, 0, 0)),
                                         Find(b.m.get(), V3(1, 0, 0)));
  WlzGMEdge *e12 = WlzGMVertexCommonEdge(Find(b.m.get(), V3(1, 0, 0)),
                                         Find(b.m.get(), V3(0, 1, 0)));
  ASSERT_NE(e01, nullptr);
  ASSERT_NE(e12, nullptr);
  EXPECT_EQ(RadialSize(e01->edgeT), 3);
  EXPECT_EQ(RadialSize(e01->edgeT->opposite), 3);
  EXPECT_EQ(RadialSize(e12->edgeT), 2);
  EXPECT_EQ(RadialSize(e12->edgeT->opposite), 2);
  // No second edge joins two corners that already had one.
  EXPECT_EQ(b.m->edgeRes.liveCount, 5);
}

// The edge between two vertices as the rings tell it: for each use of b
// in disk order, the first whose edge one of a's uses also starts.
WlzGMEdge *CommonEdgeByUses(WlzGMVertex *a, WlzGMVertex *b)
{
  WlzGMDiskT *bD = b->diskT;
  do
  {
    WlzGMVertexT *bT = bD->vertexT;
    do
    {
      WlzGMDiskT *aD = a->diskT;
      do
      {
        WlzGMVertexT *aT = aD->vertexT;
        do
        {
          if(aT->parent->edge == bT->parent->edge) return aT->parent->edge;
        } while((aT = aT->next) != aD->vertexT);
      } while((aD = aD->next) != a->diskT);
    } while((bT = bT->next) != bD->vertexT);
  } while((bD = bD->next) != b->diskT);
  return nullptr;
}

TEST(GMConstruct3D, CommonEdgeIsTheEdgeBothVerticesUse)
{
  // Edges of one, two and three faces, a vertex of two disks (the last
  // triangle but one touches the others at (0,1,0) alone) and a shell of
  // its own; every ordered pair of vertices, each with itself too.
  Built b = Build({kT0, kT0, {V3(0, 0, 0), V3(1, 0, 0), V3(0, -1, -1)},
                   {V3(0, 1, 0), V3(-1, 2, 0), V3(1, 2, 1)},
                   Moved(kT0, 5, 5, 5)});
  ASSERT_EQ(b.Verify(), "");
  std::vector<WlzGMVertex *> v;
  for(int i = 0; i < b.m->vertexRes.nextIdx; ++i)
  {
    v.push_back((WlzGMVertex *)AlcVectorItemAt(b.m->vertexRes.vector,
                                               (unsigned int)i));
  }
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(DiskCount(Find(b.m.get(), V3(0, 1, 0))), 2);
  int joined = 0;
  for(WlzGMVertex *x: v)
  {
    for(WlzGMVertex *y: v)
    {
      WlzGMEdge *e = WlzGMVertexCommonEdge(x, y);
      EXPECT_EQ(e, CommonEdgeByUses(x, y))
          << "vertices " << x->idx << " and " << y->idx;
      joined += (e != nullptr && x != y);
    }
  }
  EXPECT_EQ(joined, 2 * b.m->edgeRes.liveCount);
  // The three walks of a triangle's sides, taken side by side, end at
  // different steps: each must find what its own walk finds.
  for(WlzGMVertex *x: v)
  {
    for(WlzGMVertex *y: v)
    {
      for(WlzGMVertex *z: {v[0], v[2], v[4], v[8], x})
      {
        WlzGMVertex *const t[3] = {x, y, z};
        WlzGMEdge *e[3] = {nullptr, nullptr, nullptr};
        WlzGMVertexCommonEdges3(t, e);
        for(int i = 0; i < 3; ++i)
        {
          EXPECT_EQ(e[i], CommonEdgeByUses(t[i], t[(i + 1) % 3]))
              << "vertices " << x->idx << ", " << y->idx << ", " << z->idx
              << " side " << i;
        }
      }
    }
  }
}

// The faces round the edge from the origin along x, in radial order from
// the edge's first use, for the four faces with third corners at 90, 270,
// 0 and 180 degrees about it, all at the given scale.
std::vector<int> RadialOrderAt(double s)
{
  Built b = Build({{V3(0, 0, 0), V3(s, 0, 0), V3(0, 0, s)},
                   {V3(0, 0, 0), V3(s, 0, 0), V3(0, 0, -s)},
                   {V3(0, 0, 0), V3(s, 0, 0), V3(0, s, 0)},
                   {V3(0, 0, 0), V3(s, 0, 0), V3(0, -s, 0)}});
  EXPECT_EQ(b.Verify(), "");
  WlzGMEdge *e = WlzGMVertexCommonEdge(Find(b.m.get(), V3(0, 0, 0)),
                                       Find(b.m.get(), V3(s, 0, 0)));
  std::vector<int> ring;
  for(WlzGMEdgeT *r = e ? e->edgeT : nullptr; r && ring.size() < 8;)
  {
    ring.push_back(r->parent->face->idx);
    if((r = r->radial) == e->edgeT) break;
  }
  return ring;
}

TEST(GMConstruct3D, RadialRingsRunInAngularOrderAboutTheEdge)
{
  // Each new use goes after the member that keeps the ring in one turning
  // order, 90, 0, 270, 180; mirrored, the other way.  So at every
  // magnitude, the largest third corner further from the edge's far end
  // than the largest double.
  EXPECT_EQ(RadialOrderAt(1.0), (std::vector<int>{0, 2, 1, 3}));
  for(double scale: {1e100, 1e160, 1e300, -1e300, 0x1p1023})
  {
    SCOPED_TRACE(scale);
    EXPECT_EQ(RadialOrderAt(scale), RadialOrderAt(std::copysign(1.0, scale)));
  }
}

// Long double arithmetic for the radial rule below: its exponent range
// holds every product of the rule for any finite double corners, so no
// scale has to be chosen.
using LVec = std::array<long double, 3>;

LVec LPos(WlzGMVertex *v)
{
  WlzDVertex3 p = Pos(v);
  return {(long double)p.vtX, (long double)p.vtY, (long double)p.vtZ};
}

LVec LSub(const LVec &a, const LVec &b)
{
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

LVec LCross(const LVec &a, const LVec &b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
          a[0] * b[1] - a[1] * b[0]};
}

long double LDot(const LVec &a, const LVec &b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

LVec LUnit(const LVec &a)
{
  long double l = std::sqrt(LDot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// The member of ring (its uses from the first one on, without n) after
// which use n belongs: each use is a point in the plane across the edge at
// n's start, spanned by the normal of n's face and the direction across
// the edge in it, placed by its face's third corner; the choice starts at
// the first member and moves to every later member that lies to the left
// of the line from n's point through the choice so far.
WlzGMEdgeT *RadialPlace(WlzGMEdgeT *n, const std::vector<WlzGMEdgeT *> &ring)
{
  LVec p0 = LPos(StartVertex(n));
  LVec u = LUnit(LSub(p0, LPos(StartVertex(n->next))));
  LVec d = LSub(LPos(StartVertex(n->prev)), p0);
  LVec nv = LUnit(LCross(u, d));
  LVec w = LCross(u, nv);
  auto at = [&](WlzGMEdgeT *x) {
    LVec r = LSub(LPos(StartVertex(x->prev)), p0);
    return std::array<long double, 2>{LDot(nv, r), LDot(w, r)};
  };
  const std::array<long double, 2> q = {LDot(nv, d), LDot(w, d)};
  WlzGMEdgeT *best = ring[0];
  std::array<long double, 2> b = at(best);
  for(size_t i = 1; i < ring.size(); ++i)
  {
    std::array<long double, 2> c = at(ring[i]);
    if((b[0] - q[0]) * (c[1] - q[1]) - (c[0] - q[0]) * (b[1] - q[1]) > 0)
    {
      best = ring[i];
      b = c;
    }
  }
  return best;
}

// Fins round one edge: faces on the edge from a to a + (len, 0, 0) whose
// third corners lie at the given heights and angles about it, given in
// alternating directions, with one face whose third corner is far out.
// After every face, each of its two uses of the edge must sit where the
// rule worked out in long double puts it in the ring as it was: at any
// magnitude, and with sides of very different lengths in one ring.
TEST(GMConstruct3D, RadialPlaceFollowsTheAngleRuleAtMixedMagnitudes)
{
  const double big = std::numeric_limits<double>::max();
  struct Fin
  {
    double height, degrees;
  };
  struct
  {
    const char *name;
    WlzDVertex3 a;
    double len;
    std::vector<Fin> fins;
    WlzDVertex3 far; // third corner of the face added second
  } const cases[] = {
      {"ordinary fins beside a corner at 1.5e308", V3(0, 0, 0), 1.0,
       {{1e-4, 20}, {1e-4, 100}, {1e-4, 190}, {1e-4, 280}},
       V3(0, -1.4e308, -0.5e308)},
      {"fins of mixed heights beside a corner at the largest double",
       V3(-0.5, 0.25, 0), 1.0,
       {{1e-3, 300}, {1e3, 45}, {1.0, 135}, {1e-2, 225}},
       V3(big, big, -big)},
      {"fins far out, the far corner's offset beyond the largest double",
       V3(1e308, 0, 0), 1e304,
       {{1e304, 60}, {1e303, 170}, {1e304, 250}, {1e302, 340}},
       V3(-1.5e308, 1e306, -3e306)},
  };
  const double pi = 3.14159265358979323846;
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    const WlzDVertex3 a = c.a, e = V3(c.a.vtX + c.len, c.a.vtY, c.a.vtZ);
    std::vector<WlzDVertex3> thirds;
    for(const Fin &f: c.fins)
    {
      double t = f.degrees * pi / 180.0;
      thirds.push_back(V3(a.vtX + 0.5 * c.len,
                          a.vtY + f.height * std::cos(t),
                          a.vtZ + f.height * std::sin(t)));
    }
    thirds.insert(thirds.begin() + 1, c.far);
    Built b{NewModel(), {}};
    for(size_t i = 0; i < thirds.size(); ++i)
    {
      SCOPED_TRACE(i);
      ASSERT_EQ(b.Add(i % 2 ? Tri{e, a, thirds[i]} : Tri{a, e, thirds[i]}),
                WLZ_ERR_NONE);
      WlzGMEdge *edge = WlzGMVertexCommonEdge(Find(b.m.get(), a),
                                              Find(b.m.get(), e));
      ASSERT_NE(edge, nullptr);
      ASSERT_EQ(b.m->faceRes.liveCount, (int)i + 1);
      WlzGMFace *f = FaceAt(b.m.get(), b.m->faceRes.nextIdx - 1);
      for(WlzGMLoopT *l: {f->loopT, f->loopT->opposite})
      {
        WlzGMEdgeT *n = l->edgeT;
        while(n->edge != edge) n = n->next;
        WlzGMEdgeT *first = edge->edgeT;
        if(StartVertex(first) != StartVertex(n)) first = first->opposite;
        std::vector<WlzGMEdgeT *> ring;
        WlzGMEdgeT *before = nullptr;
        for(WlzGMEdgeT *r = first; ring.size() <= thirds.size();)
        {
          if(r != n) ring.push_back(r);
          if(r->radial == n) before = r;
          if((r = r->radial) == first) break;
        }
        ASSERT_EQ(ring.size(), i);
        if(i > 0)
        {
          EXPECT_EQ(before, RadialPlace(n, ring));
        }
      }
    }
    EXPECT_EQ(b.Verify(), "");
  }
}

TEST(GMConstruct3D, TouchingAtOneVertexGivesTheVertexASecondDisk)
{
  Built b = Build({kT0, {V3(5, 0, 1), V3(5, 1, 1), V3(0, 0, 0)}});
  ASSERT_EQ(b.Verify(), "");
  WlzGMVertex *v = Find(b.m.get(), V3(0, 0, 0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(DiskCount(v), 2);
  // The new disk (the third made, corner order a, b, k) goes right after
  // the vertex's disk, which stays.
  EXPECT_EQ(v->diskT->idx, 0);
  EXPECT_EQ(v->diskT->next->idx, 5);
}

TEST(GMConstruct3D, JoiningShellsOfEqualVolumeKeepsTheFirstKnownCornersShell)
{
  // Both shells are flat (volume 0); the shell of corner 0 survives, which
  // is the second shell made, so the model's child moves to it.
  Built b = Build({kT0, Moved(kT0, 10)});
  WlzGMShell *a = b.m->child;
  WlzGMShell *s = a->next;
  ASSERT_EQ(a->idx, 0);
  ASSERT_EQ(s->idx, 1);
  ASSERT_EQ(b.Add({V3(10, 0, 0), V3(0, 0, 0), V3(5, 5, 5)}), WLZ_ERR_NONE);
  ASSERT_EQ(b.Verify(), "");
  EXPECT_EQ(b.m->child, s);
  EXPECT_EQ(s->next, s);
  EXPECT_LT(a->idx, 0);
  WlzDBox3 box;
  ASSERT_EQ(WlzGMShellGetGBB3D(s, &box), WLZ_ERR_NONE);
  EXPECT_EQ(box.xMin, 0.0);
  EXPECT_EQ(box.xMax, 11.0);
  EXPECT_EQ(box.zMax, 5.0);
}

// The faces of a shell's loop uses in ring order from its child.
std::vector<int> RingFaces(WlzGMShell *s)
{
  std::vector<int> f;
  WlzGMLoopT *l = s->child;
  do
  {
    f.push_back(l->face->idx);
    l = l->next;
  } while(l != s->child);
  return f;
}

TEST(GMConstruct3D, ThreeShellsKeepTheLargestAndMergeTheOthersInCornerOrder)
{
  // Volumes 1, 2, 2: vertex 2's shell survives, its vertex swapped to the
  // front (order 2, 1, 0); vertex 1's shell is merged first, then vertex
  // 0's, each moved loop use landing right behind the child.
  Built b = Build({Slab(0, 1), Slab(10, 2), Slab(20, 2)});
  WlzGMShell *s2 = WlzGMVertexGetShell(Find(b.m.get(), V3(20, 1, 1)));
  ASSERT_EQ(s2->idx, 2);
  ASSERT_EQ(b.Add({V3(0, 1, 1), V3(10, 0, 0), V3(20, 1, 1)}), WLZ_ERR_NONE);
  ASSERT_EQ(b.Verify(), "");
  EXPECT_EQ(b.m->child, s2);
  EXPECT_EQ(RingFaces(s2), (std::vector<int>{2, 0, 0, 1, 1, 3, 3, 2}));
  WlzGMFace *f = b.faces.back().first;
  // The builder ran 2, 1, 0; orientation turned the face to its reverse
  // loop use, the second one made.
  EXPECT_EQ(f->loopT->idx, 7);
  EXPECT_EQ(StartVertex(f->loopT->opposite->edgeT),
            Find(b.m.get(), V3(20, 1, 1)));
  EXPECT_EQ(StartVertex(f->loopT->opposite->edgeT->next),
            Find(b.m.get(), V3(10, 0, 0)));
}

TEST(GMConstruct3D, TwoShellRulesIgnoreVolumes)
{
  // Vertices 0 and 2 in a small shell, vertex 1 in a large one: the shell
  // of vertices 0 and 2 survives.
  Built b = Build({Slab(0, 1), {V3(1, 0, 0), V3(1, 1, 1), V3(0, 1, 1)},
                   {V3(10, 0, 0), V3(20, 0, 0), V3(10, 10, 10)}});
  WlzGMShell *small = b.m->child;
  ASSERT_EQ(b.Add({V3(0, 0, 0), V3(10, 0, 0), V3(1, 1, 1)}), WLZ_ERR_NONE);
  ASSERT_EQ(b.Verify(), "");
  EXPECT_EQ(b.m->child, small);
  EXPECT_GE(small->idx, 0);
  EXPECT_EQ(small->next, small);
  // One edge, the far vertex in a large shell: the edge's shell survives.
  Built c = Build({Slab(0, 1), {V3(10, 0, 0), V3(20, 0, 0), V3(10, 10, 10)}});
  small = c.m->child;
  ASSERT_EQ(c.Add({V3(0, 0, 0), V3(1, 0, 0), V3(10, 10, 10)}), WLZ_ERR_NONE);
  ASSERT_EQ(c.Verify(), "");
  EXPECT_EQ(c.m->child, small);
  WlzDBox3 box;
  ASSERT_EQ(WlzGMShellGetGBB3D(small, &box), WLZ_ERR_NONE);
  EXPECT_EQ(box.xMax, 20.0);
  EXPECT_EQ(box.zMax, 10.0);
}

// A triangle that joins two pieces is linked into the one the fixed rules
// choose, which also fixes its first corner; then the loop uses of the
// smaller piece move into the larger, whose shell record remains.  Each
// case makes the rules' choice the piece with fewer loop uses (a lone
// triangle against a sheet of four).
struct Join
{
  const char *name;
  std::vector<Tri> before;
  Tri tri;
  WlzDVertex3 inLarger, inSmaller; // a vertex of each piece
  WlzDVertex3 first;               // the corner the face is written from
};

TEST(GMConstruct3D, JoinsMoveTheSmallerShellIntoTheLarger)
{
  std::vector<Tri> sheet20 = Strip();
  for(Tri &t: sheet20) t = Moved(t, 20);
  const Join cases[] = {
      // Corner 0's shell has the larger box and receives the triangle.
      {"two known corners", {Slab(0, 100), sheet20[0], sheet20[1],
                             sheet20[2], sheet20[3]},
       {V3(0, 0, 0), V3(20, 0, 0), V3(50, 50, 50)},
       V3(20, 0, 0), V3(0, 0, 0), V3(0, 0, 0)},
      // Vertices 0 and 2 share the receiving shell.
      {"three corners in two shells",
       {Slab(0, 1), {V3(1, 0, 0), V3(1, 1, 1), V3(0, 1, 1)}, sheet20[0],
        sheet20[1], sheet20[2], sheet20[3]},
       {V3(0, 0, 0), V3(20, 0, 0), V3(1, 1, 1)},
       V3(20, 0, 0), V3(0, 0, 0), V3(0, 0, 0)},
      // The largest box (vertex 1's) receives, joins vertex 0's shell and
      // then the flat sheet of vertex 2, which is larger than both.
      {"three corners in three shells",
       {Slab(0, 1), Slab(10, 2), sheet20[0], sheet20[1], sheet20[2],
        sheet20[3]},
       {V3(0, 1, 1), V3(10, 0, 0), V3(20, 0, 0)},
       V3(20, 0, 0), V3(10, 0, 0), V3(10, 0, 0)},
      // The known edge's shell receives the triangle.
      {"a known edge and a vertex of another shell",
       {Slab(0, 1), sheet20[0], sheet20[1], sheet20[2], sheet20[3]},
       {V3(0, 0, 0), V3(1, 0, 0), V3(21, 1, 0)},
       V3(20, 0, 0), V3(0, 0, 0), V3(0, 0, 0)},
  };
  for(const Join &c: cases)
  {
    SCOPED_TRACE(c.name);
    Built b = Build(c.before);
    WlzGMShell *larger = WlzGMVertexGetShell(Find(b.m.get(), c.inLarger));
    WlzGMShell *smaller = WlzGMVertexGetShell(Find(b.m.get(), c.inSmaller));
    ASSERT_NE(larger, smaller);
    ASSERT_EQ(b.Add(c.tri), WLZ_ERR_NONE);
    ASSERT_EQ(b.Verify(), "");
    EXPECT_EQ(b.m->shellRes.liveCount, 1);
    EXPECT_GE(larger->idx, 0);
    EXPECT_EQ(b.m->child, larger);
    EXPECT_EQ(WlzGMVertexGetShell(Find(b.m.get(), c.inSmaller)), larger);
    EXPECT_TRUE(Same(FaceCorners(b.faces.back().first)[0], c.first));
  }
}

// The uses of a disk's ring, from the one it is entered through.
std::vector<WlzGMVertexT *> DiskUses(WlzGMDiskT *d)
{
  std::vector<WlzGMVertexT *> u;
  WlzGMVertexT *t = d->vertexT;
  do
  {
    u.push_back(t);
    t = t->next;
  } while(t != d->vertexT);
  return u;
}

// Two triangles touching at the origin give it two disks; a triangle on an
// edge of each joins them.  The uses of the disk of the edge that arrives
// follow those of the edge that leaves, from that disk's entry use on, as
// the join always ordered them; the record of the disk with more uses
// remains (the leaving edge's on equal counts), so that joins at a vertex
// of high degree relabel the smaller disk only.
TEST(GMConstruct3D, TwoEdgesJoinTheDisksOfTheSharedVertex)
{
  const Tri arrives = kT0, leaves = {V3(0, 0, 0), V3(-1, 0, 0), V3(0, -1, 0)};
  const struct
  {
    const char *name;
    std::vector<Tri> more;  // triangles that grow one piece at the origin
    bool leavingRemains;
  } cases[] = {
      {"equal disks", {}, true},
      {"the leaving edge's disk larger",
       {{V3(0, 0, 0), V3(-1, 0, 1), V3(-1, 0, 0)},
        {V3(0, 0, 0), V3(-1, 1, 1), V3(-1, 0, 1)}},
       true},
      {"the arriving edge's disk larger",
       {{V3(0, 0, 0), V3(0, 1, 0), V3(-1, 1, 0)},
        {V3(0, 0, 0), V3(-1, 1, 0), V3(-1, 2, 0)}},
       false},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<Tri> tris = {arrives, leaves};
    tris.insert(tris.end(), c.more.begin(), c.more.end());
    Built b = Build(tris);
    WlzGMVertex *m = Find(b.m.get(), V3(0, 0, 0));
    ASSERT_EQ(DiskCount(m), 2);
    auto diskAt = [&](WlzDVertex3 far) {
      WlzGMEdge *e = WlzGMVertexCommonEdge(m, Find(b.m.get(), far));
      return (StartVertex(e->edgeT) == m) ? e->edgeT->vertexT->diskT
                                          : e->edgeT->opposite->vertexT->diskT;
    };
    WlzGMDiskT *keep = diskAt(V3(0, -1, 0)), *other = diskAt(V3(1, 0, 0));
    ASSERT_NE(keep, other);
    // The ring the join makes: keep's entry use, other's uses from its
    // entry use on, then the rest of keep's.
    std::vector<WlzGMVertexT *> k = DiskUses(keep), o = DiskUses(other);
    std::vector<WlzGMVertexT *> want = {k[0]};
    want.insert(want.end(), o.begin(), o.end());
    want.insert(want.end(), k.begin() + 1, k.end());
    WlzGMDiskT *remains = c.leavingRemains ? keep : other;
    WlzGMDiskT *gone = c.leavingRemains ? other : keep;

    ASSERT_EQ(b.Add({V3(1, 0, 0), V3(0, 0, 0), V3(0, -1, 0)}), WLZ_ERR_NONE);
    ASSERT_EQ(b.Verify(), "");
    EXPECT_EQ(DiskCount(m), 1);
    EXPECT_EQ(m->diskT, remains);
    EXPECT_EQ(m->diskT->vertex, m);
    EXPECT_GE(remains->idx, 0);
    EXPECT_LT(gone->idx, 0);
    // The new triangle's two uses go in right after the entry use.
    std::vector<WlzGMVertexT *> now = DiskUses(m->diskT);
    ASSERT_EQ(now.size(), want.size() + 2);
    EXPECT_EQ(now[0], k[0]);
    now.erase(now.begin() + 1, now.begin() + 3);
    EXPECT_EQ(now, want);
    for(WlzGMVertexT *u: now)
    {
      EXPECT_EQ(u->diskT, remains);
    }
  }
}

TEST(GMConstruct3D, NormalsAreStoredForNewCornersOnly)
{
  Model m = NewModel(WLZ_GMMOD_3N);
  Tri t = kT0;
  WlzDVertex3 n[3] = {V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1)};
  ASSERT_EQ(WlzGMModelConstructSimplex3N(m.get(), t.data(), n), WLZ_ERR_NONE);
  Tri u = {V3(0, 0, 0), V3(0, -1, 0), V3(1, 0, 0)};
  WlzDVertex3 n2[3] = {V3(1, 0, 0), V3(1, 0, 0), V3(1, 0, 0)};
  ASSERT_EQ(WlzGMModelConstructSimplex3N(m.get(), u.data(), n2), WLZ_ERR_NONE);
  EXPECT_EQ(wlzgm::Check(m.get()).error, "");
  WlzGMVertexG3N *g0 = Find(m.get(), V3(0, 0, 0))->geometry.vg3N;
  WlzGMVertexG3N *g1 = Find(m.get(), V3(0, -1, 0))->geometry.vg3N;
  EXPECT_EQ(g0->normal.vtZ, 1.0);
  EXPECT_EQ(g0->normal.vtX, 0.0);
  EXPECT_EQ(g1->normal.vtX, 1.0);
}

// Triangles that must leave the model as it was: degenerate ones, and
// ones whose corners would not be three vertices.
TEST(GMConstruct3D, TrianglesThatAreSkipped)
{
  struct
  {
    const char *name;
    Tri tri;
  } const cases[] = {
      {"collinear", {V3(0, 0, 0), V3(1, 1, 1), V3(2, 2, 2)}},
      {"two equal corners", {V3(3, 0, 0), V3(3, 0, 0), V3(4, 1, 0)}},
      {"double area squared exactly 1.0e-12",
       {V3(0, 0, 0), V3(1.0e-6, 0, 0), V3(0, 1, 0)}},
      // The doubles nearest 0.001 square to 1.0e-6 and that to 1.0e-12, so
      // the rounded value is the tolerance, though the exact one is above.
      {"legs of 0.001: the squared double area rounds to exactly 1.0e-12",
       {V3(0, 0, 0), V3(0.001, 0, 0), V3(0, 0.001, 0)}},
      {"two corners within the tolerance of one vertex",
       {V3(0, 0, 0), V3(5.0e-7, 0, 0), V3(3, 3, 3)}},
      {"two new corners within the tolerance of each other",
       {V3(100, 0, 0), V3(100 + 5.0e-7, 0, 0), V3(103, 3, 3)}},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    Built b = Build({kT0});
    std::vector<int> slots = Slots(b.m.get());
    EXPECT_EQ(b.Add(c.tri), WLZ_ERR_NONE);
    EXPECT_EQ(Slots(b.m.get()), slots);
    EXPECT_EQ(b.Verify(), "");
  }
}

// The degenerate test at every magnitude a double can hold.  Corners that
// are the scale times small powers of two lie exactly where the unit
// corners say, so a collinear triangle is degenerate at every scale and a
// unit right triangle wherever its area is above the tolerance: where the
// squared double area overflows, the exact one decides.  The last case has
// one side of length 1 beside two of the scale's length; its double area is
// 1 at every scale, and so it is made from two of its corners.  From the
// third, between the two long sides, 1 - s rounds to -s once s passes 2^53
// and the cross product cancels to zero, so it is skipped there.  Each case
// is given in every order of its corners.
TEST(GMConstruct3D, DegenerateTestHoldsAtEveryScale)
{
  struct
  {
    const char *name;
    Tri (*at)(double s);
    bool big, tiny; // whether it is made at scales of 1 and more, at 1e-300
    bool farCornerLoses; // skipped from corner 1 once the scale passes 2^53
  } const cases[] = {
      {"collinear through the origin",
       [](double s) { return Tri{V3(0, 0, 0), V3(s, 2 * s, 4 * s), V3(2 * s, 4 * s, 8 * s)}; },
       false, false, false},
      {"collinear, its ends further apart than the largest double",
       [](double s) { return Tri{V3(-8 * s, -4 * s, -2 * s), V3(0, 0, 0), V3(8 * s, 4 * s, 2 * s)}; },
       false, false, false},
      {"collinear along an axis",
       [](double s) { return Tri{V3(0, 0, s), V3(0, 0, 2 * s), V3(0, 0, 4 * s)}; },
       false, false, false},
      {"right triangle",
       [](double s) { return Tri{V3(0, 0, 0), V3(s, 0, 0), V3(0, s, 0)}; },
       true, false, false},
      {"triangle wider than the largest double",
       [](double s) { return Tri{V3(-8 * s, 0, 0), V3(8 * s, 0, 0), V3(0, 8 * s, 0)}; },
       true, false, false},
      {"right triangle off the axes",
       [](double s) { return Tri{V3(s, s, s), V3(2 * s, s, s), V3(s, 2 * s, 2 * s)}; },
       true, false, false},
      {"one short side beside two long ones",
       [](double s) { return Tri{V3(0, 0, 0), V3(s, 1, 0), V3(1, 0, 0)}; },
       true, true, true},
  };
  for(double scale: {1.0, 1e100, 1e160, 1e300, -1e300, 0x1p1020, 1e-300})
  {
    for(const auto &c: cases)
    {
      const Tri t = c.at(scale);
      for(int order = 0; order < 6; ++order)
      {
        char at[64];
        snprintf(at, sizeof(at), " at scale %g, order %d", scale, order);
        SCOPED_TRACE(std::string(c.name) + at);
        // Orders 1 and 4 start at corner 1.
        const bool made = (std::fabs(scale) >= 1.0 ? c.big : c.tiny) &&
                          !(c.farCornerLoses && order % 3 == 1 && std::fabs(scale) > 0x1p53);
        Tri o = {t[order % 3], t[(order + 1) % 3], t[(order + 2) % 3]};
        if(order >= 3) o = Reversed(o);
        Built b{NewModel(), {}};
        EXPECT_EQ(b.Add(o), WLZ_ERR_NONE);
        EXPECT_EQ(b.m->faceRes.liveCount, made ? 1 : 0);
        EXPECT_EQ(b.Verify(), "");
      }
    }
  }
}

// Whether one triangle, alone in a new model, is made.
bool MadeAlone(const Tri &t)
{
  Built b{NewModel(), {}};
  EXPECT_EQ(b.Add(t), WLZ_ERR_NONE);
  EXPECT_EQ(b.Verify(), "");
  return b.m->faceRes.liveCount == 1;
}

// Right triangles at millimetre scale on the three axis planes, legs of
// 0.001 2^j and 0.001 2^-j from grid points a few millimetres out: the
// exact squared double area of each is within rounding of the tolerance,
// so the rounded value decides, and it falls on both sides.  Then triangles
// with no side along an axis, near the tolerance too, each from each of its
// corners: the value from the corner given first decides, and it can
// differ between the corners of one triangle.
TEST(GMConstruct3D, MillimetreGridTrianglesFollowTheRoundedSquaredArea)
{
  const double tolSq = 1.0e-12, h = 0.001;
  int made = 0, skipped = 0, notExact = 0;
  for(int j = -2; j <= 2; ++j)
  {
    const double a = std::ldexp(h, j), b = std::ldexp(h, -j);
    for(int axis = 0; axis < 3; ++axis)
    {
      for(int k = 0; k < 40; ++k)
      {
        const double o[3] = {h * (k % 5), h * (k / 5 % 4), 0.0005 * (k / 20) + 0.003};
        double p1[3] = {o[0], o[1], o[2]}, p2[3] = {o[0], o[1], o[2]};
        p1[axis] += a;
        p2[(axis + 1) % 3] += b;
        const Tri t = {V3(o[0], o[1], o[2]), V3(p1[0], p1[1], p1[2]), V3(p2[0], p2[1], p2[2])};
        const double f = FormulaAreaSq(t[0], t[1], t[2]);
        const bool want = f > tolSq;
        made += want;
        skipped += !want;
        notExact += want == WlzGeomTriangleAreaSqAtMostExact3D(t[0], t[1], t[2], tolSq);
        ASSERT_EQ(MadeAlone(t), want) << "legs 2^" << j << ", axis " << axis << ", point " << k
                                      << ": squared double area " << f;
      }
    }
  }
  EXPECT_GT(made, 100);
  EXPECT_GT(skipped, 100);
  EXPECT_GT(notExact, 5);

  const int sides[][2][3] = {{{1, 1, 0}, {2, 3, 0}}, {{1, 2, 0}, {2, 3, 0}}, {{0, 1, 1}, {1, 2, 1}}};
  int differ = 0;
  for(const auto &sd: sides)
  {
    for(int k = 0; k < 40; ++k)
    {
      const WlzDVertex3 o = V3(h * (k % 5), h * (k / 5 % 4), h * (k / 20));
      const Tri t = {o, V3(o.vtX + h * sd[0][0], o.vtY + h * sd[0][1], o.vtZ + h * sd[0][2]),
                     V3(o.vtX + h * sd[1][0], o.vtY + h * sd[1][1], o.vtZ + h * sd[1][2])};
      bool want[3];
      for(int r = 0; r < 3; ++r)
      {
        const Tri rt = {t[r], t[(r + 1) % 3], t[(r + 2) % 3]};
        want[r] = FormulaAreaSq(rt[0], rt[1], rt[2]) > tolSq;
        ASSERT_EQ(MadeAlone(rt), want[r]) << "point " << k << ", from corner " << r;
      }
      differ += want[0] != want[1] || want[1] != want[2];
    }
  }
  EXPECT_GT(differ, 5);
}

// Slivers whose squared double area lies within a small fraction of the
// tolerance, with long and short sides at several magnitudes, and triangles
// well clear of it, each in every order of its corners: the squared double
// area from the corner given first decides, which near the tolerance is not
// always the exact answer.  The exact form gives one answer in every order.
TEST(GMConstruct3D, DegenerateAnswerIsTheRoundedSquaredAreaNearTheTolerance)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto dir = [&]() {
    for(;;)
    {
      WlzDVertex3 d = V3(unit(rng), unit(rng), unit(rng));
      double l = std::sqrt(d.vtX * d.vtX + d.vtY * d.vtY + d.vtZ * d.vtZ);
      if(l > 0.1) return V3(d.vtX / l, d.vtY / l, d.vtZ / l);
    }
  };
  const double tolSq = 1.0e-12;
  int degenerate = 0, made = 0, notExact = 0;
  for(int i = 0; i < 4000; ++i)
  {
    double at = std::pow(10.0, 6.0 * unit(rng));
    double len = std::pow(10.0, 3.0 * unit(rng) + 1.0);
    // The double area is len times the height; near the tolerance but for
    // one triangle in eight.
    double rel = (i % 8) ? std::pow(10.0, -2.0 - 12.0 * std::fabs(unit(rng)))
                         : std::pow(10.0, 2.0 * unit(rng));
    double height = std::sqrt(tolSq) / len *
                    (1.0 + std::copysign(rel, unit(rng)));
    WlzDVertex3 a = dir(), u = dir(), o = dir();
    // o made normal to u, so the height is across the long side.
    double k = o.vtX * u.vtX + o.vtY * u.vtY + o.vtZ * u.vtZ;
    WlzDVertex3 w = V3(o.vtX - k * u.vtX, o.vtY - k * u.vtY, o.vtZ - k * u.vtZ);
    double wl = std::sqrt(w.vtX * w.vtX + w.vtY * w.vtY + w.vtZ * w.vtZ);
    double t = 0.5 * (1.0 + unit(rng));
    const Tri tri = {
        V3(at * a.vtX, at * a.vtY, at * a.vtZ),
        V3(at * a.vtX + len * u.vtX, at * a.vtY + len * u.vtY,
           at * a.vtZ + len * u.vtZ),
        V3(at * a.vtX + t * len * u.vtX + height * w.vtX / wl,
           at * a.vtY + t * len * u.vtY + height * w.vtY / wl,
           at * a.vtZ + t * len * u.vtZ + height * w.vtZ / wl)};
    const int exact = WlzGeomTriangleAreaSqAtMostExact3D(tri[0], tri[1], tri[2],
                                                         tolSq);
    for(int order = 0; order < 6; ++order)
    {
      Tri c = {tri[order % 3], tri[(order + 1) % 3], tri[(order + 2) % 3]};
      if(order >= 3) c = Reversed(c);
      const int want = !(FormulaAreaSq(c[0], c[1], c[2]) > tolSq);
      degenerate += want;
      made += !want;
      notExact += want != exact;
      ASSERT_EQ(WlzGeomTriangleAreaSqAtMost3D(c[0], c[1], c[2], tolSq), want)
          << "triangle " << i << ", order " << order;
      ASSERT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(c[0], c[1], c[2], tolSq),
                exact)
          << "triangle " << i << ", order " << order;
    }
  }
  // Both answers are well represented, and the rounded value departs from
  // the exact one often enough to tell them apart.
  EXPECT_GT(degenerate, 6000);
  EXPECT_GT(made, 6000);
  EXPECT_GT(notExact, 20);
}

TEST(GMConstruct3D, NonFinitePositionsAreRefused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Tri cases[] = {
      {V3(nan, 0, 0), V3(1, 0, 0), V3(0, 1, 0)},
      {V3(0, 0, 0), V3(1, inf, 0), V3(0, 1, 0)},
      {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, -inf)},
  };
  for(const Tri &t: cases)
  {
    Built b = Build({kT0});
    std::vector<int> slots = Slots(b.m.get());
    EXPECT_EQ(b.Add(t), WLZ_ERR_PARAM_DATA);
    EXPECT_EQ(Slots(b.m.get()), slots);
  }
  Tri t = kT0;
  EXPECT_EQ(WlzGMModelConstructSimplex3D(nullptr, t.data()),
            WLZ_ERR_DOMAIN_NULL);
  Model m2 = NewModel(WLZ_GMMOD_2D);
  EXPECT_EQ(WlzGMModelConstructSimplex3D(m2.get(), t.data()),
            WLZ_ERR_DOMAIN_TYPE);
  Model m3 = NewModel();
  EXPECT_EQ(WlzGMModelConstructSimplex3D(m3.get(), nullptr),
            WLZ_ERR_PARAM_NULL);
}

TEST(GMConstruct3D, IntegerModelsMatchAndTestCornersWhereTheyAreStored)
{
  // (0.4, 0.2, -0.3) rounds to the vertex at the origin; (2.4, -1.4, 0.4)
  // rounds to (2, -1, 0), on the line of (1,0,0) and (0,1,0).
  Built b = Build({kT0}, WLZ_GMMOD_3I);
  std::vector<int> slots = Slots(b.m.get());
  EXPECT_EQ(b.Add({V3(1, 0, 0), V3(0, 1, 0), V3(2.4, -1.4, 0.4)}),
            WLZ_ERR_NONE);
  EXPECT_EQ(Slots(b.m.get()), slots);
  Tri t = {V3(0.4, 0.2, -0.3), V3(0, -1, 0), V3(1, 0, 0)};
  ASSERT_EQ(WlzGMModelConstructSimplex3D(b.m.get(), t.data()), WLZ_ERR_NONE);
  EXPECT_EQ(wlzgm::Check(b.m.get()).error, "");
  EXPECT_EQ(b.m->vertexRes.liveCount, 4);
  EXPECT_EQ(b.m->edgeRes.liveCount, 5);
}

TEST(GMConstruct3D, CoincidentCornersInTheRadialOrderFollowTheFirstUse)
{
  // A face whose third corner lies on the line of the known edge has no
  // normal across it; handed straight to the builder, its use goes right
  // after the ring's first member.
  Built b = Build({kT0, kT0});
  WlzGMEdge *e = WlzGMVertexCommonEdge(Find(b.m.get(), V3(1, 0, 0)),
                                       Find(b.m.get(), V3(0, 1, 0)));
  ASSERT_NE(e, nullptr);
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzGMVertex *u = WlzGMModelNewVertex(b.m.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_EQ(WlzGMVertexSetG3D(u, V3(2, -1, 0)), WLZ_ERR_NONE);
  WlzGMFace *f = nullptr;
  ASSERT_EQ(WlzGMModelAddTriangleOnEdge3D(b.m.get(), &f, e, V3(2, -1, 0), u),
            WLZ_ERR_NONE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(wlzgm::Check(b.m.get()).error, "");
  WlzGMEdgeT *first = e->edgeT;
  EXPECT_EQ(first->radial->parent->face, f);
  EXPECT_EQ(first->opposite->radial->parent->face, f);
  EXPECT_EQ(RadialSize(first), 3);
}

// Every allocation of each kind of triangle is refused in turn: the call
// fails, and the model keeps its live elements and passes the checker;
// the unhindered run then builds the triangle.
TEST(GMConstruct3D, RefusedAllocationsLeaveTheModelWhole)
{
  for(const Meeting &c: Meetings())
  {
    SCOPED_TRACE(c.name);
    // One slot per pool block, so that every element made allocates.
    Built b = Build(c.before, WLZ_GMMOD_3D, 1);
    Counts was = Live(b.m.get());
    std::string fault;
    wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
      WlzErrorNum err = b.Add(c.tri);
      if(err != WLZ_ERR_NONE && fault.empty())
      {
        if(!(Live(b.m.get()) == was)) fault = "live counts changed";
        else fault = b.Verify();
      }
      return err;
    });
    EXPECT_TRUE(res.finished);
    EXPECT_GT(res.allocations, 0);
    EXPECT_TRUE(res.silent.empty());
    EXPECT_EQ(fault, "");
    EXPECT_EQ(b.Verify(), "");
    EXPECT_EQ(Live(b.m.get()).f, was.f + 1);
  }
}

// ---- Whole surfaces ----

struct Mesh
{
  std::vector<WlzDVertex3> v;
  std::vector<std::array<int, 3>> t;

  int Vertex(double x, double y, double z)
  {
    v.push_back(V3(x, y, z));
    return (int)v.size() - 1;
  }
  void Add(int a, int b, int c) { t.push_back({a, b, c}); }
  void Append(const Mesh &o, double dx)
  {
    int base = (int)v.size();
    for(WlzDVertex3 p: o.v) v.push_back(V3(p.vtX + dx, p.vtY, p.vtZ));
    for(auto f: o.t) Add(f[0] + base, f[1] + base, f[2] + base);
  }
};

Mesh Tetrahedron()
{
  Mesh m;
  m.Vertex(0, 0, 0);
  m.Vertex(1, 0, 0);
  m.Vertex(0, 1, 0);
  m.Vertex(0, 0, 1);
  m.Add(0, 2, 1);
  m.Add(0, 1, 3);
  m.Add(0, 3, 2);
  m.Add(1, 2, 3);
  return m;
}

Mesh Cube()
{
  Mesh m;
  for(int i = 0; i < 8; ++i) m.Vertex(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for(auto &f: q)
  {
    m.Add(f[0], f[1], f[2]);
    m.Add(f[0], f[2], f[3]);
  }
  return m;
}

Mesh Icosphere(int levels)
{
  Mesh m;
  const double p = (1.0 + std::sqrt(5.0)) / 2.0;
  const double c[12][3] = {{-1, p, 0}, {1, p, 0}, {-1, -p, 0}, {1, -p, 0},
                           {0, -1, p}, {0, 1, p}, {0, -1, -p}, {0, 1, -p},
                           {p, 0, -1}, {p, 0, 1}, {-p, 0, -1}, {-p, 0, 1}};
  for(auto &x: c) m.Vertex(x[0], x[1], x[2]);
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10},
                        {0, 10, 11}, {1, 5, 9}, {5, 11, 4},  {11, 10, 2},
                        {10, 7, 6}, {7, 1, 8},  {3, 9, 4},   {3, 4, 2},
                        {3, 2, 6},  {3, 6, 8},  {3, 8, 9},   {4, 9, 5},
                        {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for(auto &x: f) m.Add(x[0], x[1], x[2]);
  for(int l = 0; l < levels; ++l)
  {
    std::map<std::pair<int, int>, int> mid;
    auto Mid = [&](int a, int b) {
      auto k = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(k);
      if(it != mid.end()) return it->second;
      WlzDVertex3 pa = m.v[a], pb = m.v[b];
      int i = m.Vertex((pa.vtX + pb.vtX) / 2, (pa.vtY + pb.vtY) / 2,
                       (pa.vtZ + pb.vtZ) / 2);
      mid[k] = i;
      return i;
    };
    std::vector<std::array<int, 3>> old;
    old.swap(m.t);
    for(auto t: old)
    {
      int a = Mid(t[0], t[1]), b = Mid(t[1], t[2]), c2 = Mid(t[2], t[0]);
      m.Add(t[0], a, c2);
      m.Add(t[1], b, a);
      m.Add(t[2], c2, b);
      m.Add(a, b, c2);
    }
  }
  return m;
}

Mesh Torus(int n, int k)
{
  Mesh m;
  for(int i = 0; i < n; ++i)
  {
    for(int j = 0; j < k; ++j)
    {
      double a = 2 * M_PI * i / n, b = 2 * M_PI * j / k;
      m.Vertex((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a),
               std::sin(b));
    }
  }
  for(int i = 0; i < n; ++i)
  {
    for(int j = 0; j < k; ++j)
    {
      int a = i * k + j, b = ((i + 1) % n) * k + j;
      int c = ((i + 1) % n) * k + (j + 1) % k, d = i * k + (j + 1) % k;
      m.Add(a, b, c);
      m.Add(a, c, d);
    }
  }
  return m;
}

// Rings of vertices about a centre, joined by triangles.
Mesh Disc(int rings, int perRing)
{
  Mesh m;
  m.Vertex(0, 0, 0);
  for(int r = 1; r <= rings; ++r)
  {
    for(int j = 0; j < perRing; ++j)
    {
      double a = 2 * M_PI * j / perRing;
      m.Vertex(r * std::cos(a), r * std::sin(a), 0.1 * r * r);
    }
  }
  auto at = [&](int r, int j) { return 1 + (r - 1) * perRing + j % perRing; };
  for(int j = 0; j < perRing; ++j) m.Add(0, at(1, j), at(1, j + 1));
  for(int r = 1; r < rings; ++r)
  {
    for(int j = 0; j < perRing; ++j)
    {
      m.Add(at(r, j), at(r + 1, j), at(r + 1, j + 1));
      m.Add(at(r, j), at(r + 1, j + 1), at(r, j + 1));
    }
  }
  return m;
}

Mesh TwoSpheresBridged()
{
  Mesh m = Icosphere(1);
  Mesh other = Icosphere(1);
  int base = (int)m.v.size();
  m.Append(other, 10.0);
  // A triangle on an edge of the first sphere reaching a vertex of the
  // second.
  m.Add(m.t[0][0], m.t[0][1], base + 9);
  return m;
}

struct Surface
{
  const char *name;
  Mesh mesh;
  int euler, pieces;
};

TEST(GMConstruct3D, WholeSurfacesInShuffledOrders)
{
  const Surface surfaces[] = {
      {"tetrahedron", Tetrahedron(), 2, 1},
      {"cube", Cube(), 2, 1},
      {"icosphere", Icosphere(2), 2, 1},
      {"torus", Torus(9, 6), 0, 1},
      {"two spheres joined by a bridging triangle", TwoSpheresBridged(), 3, 1},
      {"open disc", Disc(3, 10), 1, 1},
      {"fan about one vertex", Disc(1, 60), 1, 1},
  };
  for(const Surface &s: surfaces)
  {
    std::set<std::pair<int, int>> edges;
    for(auto f: s.mesh.t)
      for(int i = 0; i < 3; ++i)
        edges.insert({std::min(f[i], f[(i + 1) % 3]),
                      std::max(f[i], f[(i + 1) % 3])});
    const int nV = (int)s.mesh.v.size(), nE = (int)edges.size();
    const int nF = (int)s.mesh.t.size();
    ASSERT_EQ(nV - nE + nF, s.euler) << s.name;
    for(unsigned seed = 0; seed < 12; ++seed)
    {
      SCOPED_TRACE(std::string(s.name) + ", order " + std::to_string(seed));
      std::mt19937 rng(seed);
      std::vector<Tri> tris;
      for(auto f: s.mesh.t)
      {
        // In the file's order first, then shuffled, each triangle turned
        // to a random corner and sometimes given the other way round.
        int r = seed ? (int)(rng() % 3) : 0;
        Tri t = {s.mesh.v[f[r]], s.mesh.v[f[(r + 1) % 3]],
                 s.mesh.v[f[(r + 2) % 3]]};
        tris.push_back((seed && rng() % 2) ? Reversed(t) : t);
      }
      if(seed) std::shuffle(tris.begin(), tris.end(), rng);
      Built b = Build(tris);
      ASSERT_EQ(b.Verify(), "");
      wlzgm::Report r = wlzgm::Check(b.m.get());
      EXPECT_EQ(r.vertices, nV);
      EXPECT_EQ(r.edges, nE);
      EXPECT_EQ(r.faces, nF);
      EXPECT_EQ(r.vertices - r.edges + r.faces, s.euler);
      EXPECT_EQ(r.shells, s.pieces);
      EXPECT_EQ(b.m->faceRes.liveCount, nF);
    }
  }
}

// The triangles of a mesh in an order, each turned to a corner and given
// one way or the other, drawn from seed by the generator's own numbers
// alone, so that they are the same with every standard library.
std::vector<Tri> Scrambled(const Mesh &m, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<Tri> tris;
  for(auto f: m.t)
  {
    unsigned r = rng() % 3;
    Tri t = {m.v[f[r]], m.v[f[(r + 1) % 3]], m.v[f[(r + 2) % 3]]};
    tris.push_back((rng() & 1) ? Reversed(t) : t);
  }
  for(size_t i = tris.size(); i > 1; --i)
  {
    std::swap(tris[i - 1], tris[rng() % i]);
  }
  return tris;
}

// FNV-1a over 64-bit words.
struct Digest
{
  uint64_t h = 1469598103934665603ull;
  void Add(uint64_t w)
  {
    for(int i = 0; i < 8; ++i)
    {
      h ^= (w >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  template <typename T> void Slot(T *e) { Add((uint64_t)(int64_t)(e ? e->idx : -1)); }
  void Bits(double v)
  {
    uint64_t b;
    std::memcpy(&b, &v, sizeof(b));
    Add(b);
  }
};

// A digest of every element of a model but its shells and the order of
// each shell's ring of loop uses: each pool's slots, live or deleted, and
// for each live element its links by slot and each vertex's position.
// That is the numbering of every element, the rings about vertices and
// edges, each face's side, and all that the model writer reads.  A disk is
// named by the use it is entered through, not by its record, since which
// of two joined disks' records remains may differ: each vertex gives its
// ring of disks that way, and each use its disk.
uint64_t ModelDigest(WlzGMModel *m)
{
  Digest d;
  auto each = [&](WlzGMResource &res, auto links) {
    for(int s = 0; s < res.nextIdx; ++s)
    {
      auto *e = (WlzGMCore *)AlcVectorItemAt(res.vector, (unsigned int)s);
      d.Add((uint64_t)(int64_t)e->idx);
      if(e->idx >= 0) links(e);
    }
  };
  each(m->vertexRes, [&](WlzGMCore *e) {
    auto *v = (WlzGMVertex *)e;
    WlzDVertex3 p = Pos(v);
    d.Bits(p.vtX);
    d.Bits(p.vtY);
    d.Bits(p.vtZ);
    d.Slot(v->next);
    WlzGMDiskT *k = v->diskT;
    do
    {
      d.Slot(k->vertexT);
      d.Add(k->vertex == v);
      k = k->next;
    } while(k != v->diskT);
  });
  d.Add((uint64_t)m->diskTRes.liveCount);
  each(m->vertexTRes, [&](WlzGMCore *e) {
    auto *u = (WlzGMVertexT *)e;
    d.Slot(u->next);
    d.Slot(u->prev);
    d.Slot(u->diskT->vertexT);
    d.Slot(u->parent);
  });
  each(m->edgeRes, [&](WlzGMCore *e) { d.Slot(((WlzGMEdge *)e)->edgeT); });
  each(m->edgeTRes, [&](WlzGMCore *e) {
    auto *u = (WlzGMEdgeT *)e;
    d.Slot(u->next);
    d.Slot(u->prev);
    d.Slot(u->opposite);
    d.Slot(u->radial);
    d.Slot(u->edge);
    d.Slot(u->vertexT);
    d.Slot(u->parent);
  });
  each(m->faceRes, [&](WlzGMCore *e) { d.Slot(((WlzGMFace *)e)->loopT); });
  each(m->loopTRes, [&](WlzGMCore *e) {
    auto *l = (WlzGMLoopT *)e;
    d.Slot(l->opposite);
    d.Slot(l->face);
    d.Slot(l->edgeT);
  });
  return d.h;
}

// A mesh's triangles as given, the even ones first and then the odd ones
// from the last down: round a fan, each odd triangle then joins a piece of
// one triangle to a piece that holds nearly every use of the centre.
std::vector<Tri> EvenThenOddReversed(const Mesh &m)
{
  std::vector<Tri> tris;
  const int n = (int)m.t.size();
  auto add = [&](int i) {
    tris.push_back({m.v[m.t[i][0]], m.v[m.t[i][1]], m.v[m.t[i][2]]});
  };
  for(int i = 0; i < n; i += 2) add(i);
  for(int i = (n % 2 == 0) ? n - 1 : n - 2; i > 0; i -= 2) add(i);
  return tris;
}

// Surfaces fed in scrambled orders, where pieces grow apart and are joined
// in every way, make the very elements, numbering and faces they always
// made: only which shell or disk record outlives a join may differ.
TEST(GMConstruct3D, ScrambledOrdersMakeTheModelTheyAlwaysMade)
{
  const struct
  {
    const char *name;
    std::vector<Tri> tris;
    uint64_t digest;
  } cases[] = {
      {"icosphere, order 1", Scrambled(Icosphere(3), 1), 0x1faf11e28944167bull},
      {"icosphere, order 2", Scrambled(Icosphere(3), 2), 0x6c4fd9f32716b946ull},
      {"two spheres joined by a bridging triangle",
       Scrambled(TwoSpheresBridged(), 3), 0x5372d291ec1c654bull},
      {"cube", Scrambled(Cube(), 4), 0x24914df1fa9a3603ull},
      {"fan round one vertex", Scrambled(Disc(1, 1200), 9),
       0xb71c44fca05d5c69ull},
      {"fan round one vertex, even triangles first",
       EvenThenOddReversed(Disc(1, 1200)), 0x527a7f8a2fd53973ull},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    Built b = Build(c.tris);
    ASSERT_EQ(b.Verify(), "");
    EXPECT_EQ(b.m->shellRes.liveCount, 1);
    EXPECT_EQ(ModelDigest(b.m.get()), c.digest)
        << std::hex << "0x" << ModelDigest(b.m.get());
  }
}

// A fan round one vertex fed in a scrambled order grows as many pieces
// about its centre, so that the centre has many uses in many disks until
// the last triangles join them.  Every lookup between the centre and
// another vertex, either way round, and every triangle's three lookups at
// once, find what the plain walk finds at no more than the other vertex's
// cost: halfway, with the centre in many disks, and at the end, in one.
TEST(GMConstruct3D, LookupsAtAVertexOfHighDegreeCostWhatTheOtherVertexCosts)
{
  const int n = 1200;
  const Mesh fan = Disc(1, n);
  std::vector<Tri> tris = Scrambled(fan, 9);
  // A shell of its own, none of whose vertices is joined to the centre.
  tris.insert(tris.begin(), Moved(kT0, 5, 5, 5));
  Built b{NewModel(), {}};
  // Lookups that cost more than their bound are counted, and the worst
  // kept, so that a fault reports once.
  auto check = [&](size_t added) {
    WlzGMModel *m = b.m.get();
    WlzGMVertex *c = Find(m, V3(0, 0, 0));
    ASSERT_NE(c, nullptr);
    std::vector<WlzGMVertex *> others = {Find(m, V3(5, 5, 5))};
    for(int j = 1; j <= n; ++j)
    {
      if(WlzGMVertex *p = Find(m, fan.v[j])) others.push_back(p);
    }
    int over = 0;
    std::string worst;
    double worstRatio = 0.0;
    auto cost = [&](long steps, long bound, const std::string &what) {
      if(steps > bound)
      {
        ++over;
        if((double)steps / bound > worstRatio)
        {
          worstRatio = (double)steps / bound;
          worst = what + ": " + std::to_string(steps) + " steps, bound " +
                  std::to_string(bound);
        }
      }
    };
    for(WlzGMVertex *p: others)
    {
      ASSERT_LT(LookupBound(c, p) * 8, WalkLength(c));
      for(auto xy: {std::make_pair(c, p), std::make_pair(p, c)})
      {
        long steps = 0;
        WlzGMEdge *e = WlzGMVertexCommonEdgeSteps(xy.first, xy.second, &steps);
        std::string what = "vertices " + std::to_string(xy.first->idx) +
                           " and " + std::to_string(xy.second->idx);
        EXPECT_EQ(e, CommonEdgeByUses(xy.first, xy.second)) << what;
        cost(steps, LookupBound(xy.first, xy.second), what);
      }
    }
    for(size_t k = 0; k < added; ++k)
    {
      WlzGMVertex *const t[3] = {Find(m, tris[k][0]), Find(m, tris[k][1]),
                                 Find(m, tris[k][2])};
      WlzGMEdge *e[3] = {nullptr, nullptr, nullptr};
      long steps = 0, bound = 0;
      WlzGMVertexCommonEdges3Steps(t, e, &steps);
      for(int i = 0; i < 3; ++i)
      {
        EXPECT_EQ(e[i], CommonEdgeByUses(t[i], t[(i + 1) % 3]))
            << "triangle " << k << " side " << i;
        bound += LookupBound(t[i], t[(i + 1) % 3]);
      }
      cost(steps, bound, "triangle " + std::to_string(k));
    }
    EXPECT_EQ(over, 0) << "worst: " << worst;
  };
  for(size_t k = 0; k < tris.size(); ++k)
  {
    ASSERT_EQ(b.Add(tris[k]), WLZ_ERR_NONE);
    if(k + 1 == tris.size() / 2)
    {
      SCOPED_TRACE("halfway");
      EXPECT_GT(DiskCount(Find(b.m.get(), V3(0, 0, 0))), 100);
      check(k + 1);
    }
  }
  ASSERT_EQ(b.Verify(), "");
  EXPECT_EQ(DiskCount(Find(b.m.get(), V3(0, 0, 0))), 1);
  SCOPED_TRACE("at the end");
  check(tris.size());
}

// Two edges joining one pair of vertices, which the constructors never
// make, made here by hand: each lookup still gives the first of them in
// the order of its second vertex's disks and uses, as the plain walk does,
// also where that vertex has so many uses that the lookup walks the other
// vertex's uses too and meets the other edge there first.
TEST(GMConstruct3D, TwoEdgesBetweenTwoVerticesAreFoundInTheSecondVertexsOrder)
{
  const Mesh fan = Disc(1, 100);
  std::vector<Tri> tris;
  for(auto f: fan.t) tris.push_back({fan.v[f[0]], fan.v[f[1]], fan.v[f[2]]});
  const Tri lone = Moved(kT0, 5, 5, 5);
  tris.push_back(lone);
  Built b = Build(tris);
  ASSERT_EQ(b.Verify(), "");
  WlzGMModel *m = b.m.get();
  WlzGMVertex *c = Find(m, V3(0, 0, 0));
  // The vertex of the ring that the centre's walk meets last, and where.
  std::set<WlzGMVertex *> seen;
  WlzGMVertex *p = nullptr;
  int at = 0, step = 0;
  WlzGMVertexT *u = c->diskT->vertexT;
  do
  {
    ++step;
    WlzGMVertex *v = StartVertex(u->parent->next);
    if(seen.insert(v).second)
    {
      p = v;
      at = step;
    }
    u = u->next;
  } while(u != c->diskT->vertexT);
  WlzGMVertex *a2 = Find(m, lone[0]), *b2 = Find(m, lone[1]);
  WlzGMVertex *x = Find(m, lone[2]);
  WlzGMEdge *fanEdge = CommonEdgeByUses(p, c);
  WlzGMEdge *loneEdge = CommonEdgeByUses(a2, b2);
  ASSERT_TRUE(fanEdge && loneEdge);
  // The lone triangle's first two corners become p and the centre: their
  // disks join those vertices' rings, first at p and after the centre's
  // own disk at the centre.
  WlzGMDiskT *dA = a2->diskT, *dB = b2->diskT;
  WlzGMDiskTAppend(p->diskT, dA);
  p->diskT = dA;
  dA->vertex = p;
  WlzGMDiskTAppend(c->diskT, dB);
  dB->vertex = c;
  // A lookup held to p's cost cannot reach the fan's edge in the centre's
  // walk; p's own walk meets the lone triangle's edge first.
  ASSERT_GT(at, LookupBound(p, c));
  EXPECT_EQ(CommonEdgeByUses(p, c), fanEdge);
  EXPECT_EQ(CommonEdgeByUses(c, p), loneEdge);
  EXPECT_EQ(WlzGMVertexCommonEdge(p, c), fanEdge);
  EXPECT_EQ(WlzGMVertexCommonEdge(c, p), loneEdge);
  for(auto t3: {std::array<WlzGMVertex *, 3>{p, c, x},
                std::array<WlzGMVertex *, 3>{c, p, x}})
  {
    WlzGMEdge *e[3] = {nullptr, nullptr, nullptr};
    WlzGMVertexCommonEdges3(t3.data(), e);
    for(int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(e[i], CommonEdgeByUses(t3[i], t3[(i + 1) % 3]))
          << "side " << i;
    }
  }
}

TEST(GMConstruct3D, SeparateSurfacesStaySeparateShells)
{
  Mesh m = Icosphere(1);
  m.Append(Tetrahedron(), 10.0);
  m.Append(Cube(), -10.0);
  std::vector<Tri> tris;
  for(auto f: m.t) tris.push_back({m.v[f[0]], m.v[f[1]], m.v[f[2]]});
  std::mt19937 rng(7);
  std::shuffle(tris.begin(), tris.end(), rng);
  Built b = Build(tris);
  ASSERT_EQ(b.Verify(), "");
  EXPECT_EQ(wlzgm::Check(b.m.get()).shells, 3);
}

// A corner at the exact position of a vertex is that vertex, wherever the
// vertex stands in its chain.  With one bucket the chain runs (0,0,0),
// (0,10,-0.9e-6), (0,-5,0.9e-6), ... after the first two triangles, and its
// head compares above (0,-5,0.9e-6): z equal within the tolerance, y above.
// The third triangle's first corner is the first triangle's second.
TEST(GMConstruct3D, ACornerIsTheVertexAtItsPositionWhereverItsChainHoldsIt)
{
  const std::vector<Tri> tris = {
      {V3(0, 10, -0.9e-6), V3(0, -5, 0.9e-6), V3(0, 0, 100)},
      {V3(0, 0, 0), V3(0, 0, 200), V3(1, 0, 200)},
      {V3(0, -5, 0.9e-6), V3(0, 0, 300), V3(1, 1, 300)}};
  for(int hash: {1, 9, 64})
  {
    SCOPED_TRACE("buckets " + std::to_string(hash));
    Built b{NewModel(WLZ_GMMOD_3D, 0, hash), {}};
    for(const Tri &t: tris) ASSERT_EQ(b.Add(t), WLZ_ERR_NONE);
    ASSERT_EQ(b.Verify(), "");
    EXPECT_EQ(b.m->vertexRes.liveCount, 8);
    EXPECT_EQ(b.m->shellRes.liveCount, 2);
    WlzGMVertex *shared = Find(b.m.get(), tris[0][1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(WlzGMVertexGetShell(shared),
              WlzGMVertexGetShell(Find(b.m.get(), V3(1, 1, 300))));
  }
}

// Nearly flat random surfaces make one vertex per point and one shell per
// piece, however few the buckets and so however long the chains.
TEST(GMConstruct3D, NearlyFlatSurfacesMakeOneVertexPerPointWithAnyHashSize)
{
  const NearlyFlat f = MakeNearlyFlat(300, 1500, 3, 11);
  for(int hash: {1, 7, 1024})
  {
    SCOPED_TRACE("buckets " + std::to_string(hash));
    Built b{NewModel(WLZ_GMMOD_3D, 0, hash), {}};
    for(const auto &s: f.simplices)
    {
      Tri t;
      for(int j = 0; j < 3; ++j)
      {
        const auto &p = f.points[s[j]];
        t[j] = V3(p[0], p[1], p[2]);
      }
      ASSERT_EQ(b.Add(t), WLZ_ERR_NONE);
    }
    ASSERT_EQ(b.Verify(), "");
    EXPECT_EQ(b.m->faceRes.liveCount, (int)f.simplices.size());
    EXPECT_EQ(b.m->vertexRes.liveCount, f.used);
    EXPECT_EQ(b.m->shellRes.liveCount, f.pieces);
  }
}

} // namespace
