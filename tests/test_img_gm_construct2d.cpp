// 2D geometric models built edge by edge: the worked cases (new shell,
// extend, split, join, repeated and degenerate edges, short edges at busy
// vertices, rounding and normals), the topology queries on what they
// build, random sets of polygons and polylines checked ring by ring, loop
// uses moved across a long model on a small stack, and refused positions.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "AlcFailHookPrivate.h"
#include "AllocFailLoop.h"
#include "Wlz.h"
#include "WlzGMChecker.h"
#include "NearlyFlat.h"

namespace {

struct ModelDeleter
{
  void operator()(WlzGMModel *m) const { (void)WlzGMModelFree(m); }
};
using Model = std::unique_ptr<WlzGMModel, ModelDeleter>;

Model NewModel(WlzGMModelType t = WLZ_GMMOD_2D, int blk = 0, int hash = 0)
{
  return Model(WlzGMModelNew(t, blk, hash, nullptr));
}

WlzDVertex2 V2(double x, double y) { return WlzDVertex2{y, x}; }

WlzErrorNum Edge(WlzGMModel *m, WlzDVertex2 a, WlzDVertex2 b)
{
  WlzDVertex2 p[2] = {a, b};
  return WlzGMModelConstructSimplex2D(m, p);
}

#define EXPECT_MODEL_OK(m)                                                     \
  do                                                                           \
  {                                                                            \
    wlzgm::Report r_ = wlzgm::Check(m);                                        \
    EXPECT_TRUE(r_.ok()) << r_.error;                                          \
  } while(0)

WlzDVertex2 Pos(WlzGMVertex *v)
{
  WlzDVertex2 p = {};
  EXPECT_EQ(WlzGMVertexGetG2D(v, &p), WLZ_ERR_NONE);
  return p;
}

WlzDVertex2 StartPos(WlzGMEdgeT *e) { return Pos(e->vertexT->diskT->vertex); }

// The start points of a loop's edge uses in ring order, from the use
// starting at `from` when there is one.
std::vector<std::pair<double, double>> LoopRun(WlzGMLoopT *l, WlzDVertex2 from)
{
  WlzGMEdgeT *e0 = l->edgeT;
  WlzGMEdgeT *e = e0;
  do
  {
    WlzDVertex2 p = StartPos(e);
    if(p.vtX == from.vtX && p.vtY == from.vtY) { e0 = e; break; }
    e = e->next;
  } while(e != e0);
  std::vector<std::pair<double, double>> run;
  e = e0;
  do
  {
    WlzDVertex2 p = StartPos(e);
    run.push_back({p.vtX, p.vtY});
    e = e->next;
  } while(e != e0);
  return run;
}

TEST(GMConstruct2D, TriangleEdgeByEdge)
{
  Model m = NewModel(WLZ_GMMOD_2D, 4, 16);
  const WlzDVertex2 A = V2(0, 0), B = V2(4, 0), C = V2(4, 3);
  ASSERT_EQ(Edge(m.get(), A, B), WLZ_ERR_NONE);
  EXPECT_MODEL_OK(m.get());
  EXPECT_EQ(m->shellRes.liveCount, 1);
  EXPECT_EQ(m->loopTRes.liveCount, 1);
  EXPECT_EQ(m->edgeRes.liveCount, 1);
  EXPECT_EQ(m->edgeTRes.liveCount, 2);
  EXPECT_EQ(m->diskTRes.liveCount, 2);
  EXPECT_EQ(m->vertexTRes.liveCount, 2);
  EXPECT_EQ(m->vertexRes.liveCount, 2);
  ASSERT_NE(m->child, nullptr);
  WlzGMShell *s = m->child;
  WlzDBox2 b = s->geometry.sg2D->bBox;
  EXPECT_EQ(b.xMin, 0); EXPECT_EQ(b.yMin, 0); EXPECT_EQ(b.xMax, 4); EXPECT_EQ(b.yMax, 0);
  // The elements are made in a fixed order: the vertices, then the shell's.
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), A)->idx, 0);
  EXPECT_EQ(WlzGMModelMatchVertexG2D(m.get(), B)->idx, 1);
  EXPECT_EQ(s->child->edgeT->idx, 0);
  EXPECT_EQ(s->child->edgeT->vertexT->idx, 0);

  ASSERT_EQ(Edge(m.get(), B, C), WLZ_ERR_NONE);
  EXPECT_MODEL_OK(m.get());
  EXPECT_EQ(m->vertexRes.liveCount, 3);
  EXPECT_EQ(m->edgeRes.liveCount, 2);
  EXPECT_EQ(m->edgeTRes.liveCount, 4);
  EXPECT_EQ(m->loopTRes.liveCount, 1);
  WlzGMVertex *vb = WlzGMModelMatchVertexG2D(m.get(), B);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->diskT->next, vb->diskT);
  EXPECT_EQ(vb->diskT->vertexT->next->next, vb->diskT->vertexT); // two uses
  using P = std::pair<double, double>;
  EXPECT_EQ(LoopRun(s->child, A), (std::vector<P>{{0, 0}, {4, 0}, {4, 3}, {4, 0}}));
  b = s->geometry.sg2D->bBox;
  EXPECT_EQ(b.xMax, 4); EXPECT_EQ(b.yMax, 3);

  ASSERT_EQ(Edge(m.get(), C, A), WLZ_ERR_NONE);
  wlzgm::Report r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.shells, 1);
  EXPECT_EQ(r.loopTs, 2); // one for each side
  EXPECT_EQ(m->edgeRes.liveCount, 3);
  EXPECT_EQ(m->edgeTRes.liveCount, 6);
  EXPECT_EQ(m->vertexRes.liveCount, 3);
  // The two sides run opposite ways round the triangle.
  auto r0 = LoopRun(s->child, A), r1 = LoopRun(s->child->next, A);
  EXPECT_EQ(r0.size(), 3u);
  EXPECT_EQ(r1.size(), 3u);
  EXPECT_EQ(r0[1], r1[2]);

  // Repeats, either way round, and degenerate edges change nothing.
  const int nextEdgeT = m->edgeTRes.nextIdx;
  for(auto e: {std::make_pair(A, B), std::make_pair(B, A),
               std::make_pair(C, B), std::make_pair(A, C),
               std::make_pair(A, V2(5.0e-7, 0)),
               std::make_pair(V2(9, 9), V2(9, 9 + 5.0e-7))})
  {
    ASSERT_EQ(Edge(m.get(), e.first, e.second), WLZ_ERR_NONE);
  }
  EXPECT_EQ(m->edgeTRes.nextIdx, nextEdgeT);
  EXPECT_EQ(m->vertexRes.nextIdx, 3);
  EXPECT_MODEL_OK(m.get());
}

// The length test at every magnitude: an edge is made when its ends lie
// 1.0e-6 or more apart, even where the squared length or the difference
// of the ends overflows, and not otherwise, either way round.
TEST(GMConstruct2D, EdgeLengthTestHoldsAtEveryScale)
{
  struct
  {
    const char *name;
    WlzDVertex2 (*end)(double s, int i);
    bool big, tiny; // whether it is made at scales of 1 and more, at 1e-300
  } const cases[] = {
      {"diagonal", [](double s, int i) { return V2(i * s, i * s); }, true, false},
      {"across the origin", [](double s, int i) { return V2((2 * i - 1) * s, 0); }, true, false},
      {"5.0e-7 long, off at the scale",
       [](double s, int i) { return V2(s, i * 5.0e-7); }, false, false},
      {"2.0e-6 long, off at the scale",
       [](double s, int i) { return V2(s, i * 2.0e-6); }, true, true},
  };
  for(double scale: {1.0, 1e100, 1e160, 1e300, -1e300, DBL_MAX, 1e-300})
  {
    for(const auto &c: cases)
    {
      for(int way = 0; way < 2; ++way)
      {
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
        Model m = NewModel();
        ASSERT_EQ(Edge(m.get(), c.end(scale, way), c.end(scale, 1 - way)), WLZ_ERR_NONE);
        EXPECT_EQ(m->edgeRes.liveCount, (std::fabs(scale) >= 1.0 ? c.big : c.tiny) ? 1 : 0);
        EXPECT_MODEL_OK(m.get());
      }
    }
  }
}

TEST(GMConstruct2D, JoinOfTwoPiecesKeepsTheFirstShellWithTheMergedBox)
{
  Model m = NewModel();
  ASSERT_EQ(Edge(m.get(), V2(0, 0), V2(1, 0)), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), V2(1, 0), V2(1, 1)), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), V2(10, 5), V2(12, 7)), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), V2(12, 7), V2(12, 9)), WLZ_ERR_NONE);
  EXPECT_EQ(wlzgm::Check(m.get()).shells, 2);
  WlzGMShell *first = WlzGMVertexGetShell(
      WlzGMModelMatchVertexG2D(m.get(), V2(1, 1)));
  const int loopsBefore = m->loopTRes.liveCount;
  ASSERT_EQ(Edge(m.get(), V2(1, 1), V2(10, 5)), WLZ_ERR_NONE);
  wlzgm::Report r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.shells, 1);
  EXPECT_EQ(r.loopTs, 1);
  EXPECT_EQ(m->shellRes.liveCount, 1);
  EXPECT_EQ(m->shellRes.nextIdx, 2);
  EXPECT_EQ(m->shellGRes.liveCount, 1);
  EXPECT_EQ(m->shellGRes.nextIdx, 2);
  EXPECT_EQ(m->loopTRes.liveCount, loopsBefore - 1);
  EXPECT_EQ(m->child, first);
  WlzDBox2 b = first->geometry.sg2D->bBox;
  EXPECT_EQ(b.xMin, 0); EXPECT_EQ(b.yMin, 0); EXPECT_EQ(b.xMax, 12); EXPECT_EQ(b.yMax, 9);
  // Closing the joined piece into a ring splits its one loop.
  ASSERT_EQ(Edge(m.get(), V2(12, 9), V2(0, 0)), WLZ_ERR_NONE);
  r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.loopTs, 2);
}

TEST(GMConstruct2D, TopologyQueriesOnBuiltModels)
{
  Model m = NewModel();
  const WlzDVertex2 a = V2(0, 0), b = V2(2, 0), c = V2(2, 2), x = V2(7, 7),
                    y = V2(8, 7);
  ASSERT_EQ(Edge(m.get(), a, b), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), b, c), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), x, y), WLZ_ERR_NONE);
  WlzGMVertex *va = WlzGMModelMatchVertexG2D(m.get(), a);
  WlzGMVertex *vb = WlzGMModelMatchVertexG2D(m.get(), b);
  WlzGMVertex *vc = WlzGMModelMatchVertexG2D(m.get(), c);
  WlzGMVertex *vx = WlzGMModelMatchVertexG2D(m.get(), x);
  WlzGMEdge *ab = WlzGMVertexCommonEdge(va, vb);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(WlzGMVertexCommonEdge(vb, va), ab);
  WlzGMEdge *bc = WlzGMVertexCommonEdge(vc, vb);
  ASSERT_NE(bc, nullptr);
  EXPECT_NE(bc, ab);
  EXPECT_EQ(WlzGMVertexCommonEdge(va, vc), nullptr);
  EXPECT_EQ(WlzGMVertexCommonEdge(va, vx), nullptr);
  WlzGMShell *s0 = WlzGMVertexGetShell(va);
  ASSERT_NE(s0, nullptr);
  EXPECT_EQ(WlzGMEdgeGetShell(bc), s0);
  EXPECT_NE(WlzGMVertexGetShell(vx), s0);
  EXPECT_EQ(WlzGMVertexGetShell(nullptr), nullptr);
  EXPECT_EQ(WlzGMVertexGetShell((WlzGMVertex *)ab), nullptr);
  EXPECT_EQ(WlzGMEdgeGetShell((WlzGMEdge *)va), nullptr);
  WlzGMDiskT *d0 = nullptr, *d1 = nullptr;
  EXPECT_EQ(WlzGMEdgeCommonVertexGetDiskTs(ab, bc, &d0, &d1), vb);
  EXPECT_EQ(d0, vb->diskT);
  EXPECT_EQ(d1, vb->diskT);
  WlzGMEdge *xy = WlzGMVertexCommonEdge(vx, WlzGMModelMatchVertexG2D(m.get(), y));
  WlzGMDiskT *keep = (WlzGMDiskT *)&d0; // stand-in values that must survive
  d0 = d1 = keep;
  EXPECT_EQ(WlzGMEdgeCommonVertexGetDiskTs(ab, xy, &d0, &d1), nullptr);
  EXPECT_EQ(d0, keep);
  EXPECT_EQ(d1, keep);
}

// Elements fresh from their makers, or linked only part of the way to a
// shell, have no shell, edge or shared vertex to report.
TEST(GMConstruct2D, TopologyQueriesOnUnlinkedElements)
{
  Model m = NewModel();
  ASSERT_EQ(Edge(m.get(), V2(0, 0), V2(2, 0)), WLZ_ERR_NONE);
  WlzGMVertex *va = WlzGMModelMatchVertexG2D(m.get(), V2(0, 0));
  WlzGMEdge *ab = WlzGMVertexCommonEdge(va, WlzGMModelMatchVertexG2D(m.get(), V2(2, 0)));
  ASSERT_NE(ab, nullptr);
  WlzGMVertex *fresh = WlzGMModelNewVertex(m.get(), nullptr);
  WlzGMVertex *noUse = WlzGMModelNewVertex(m.get(), nullptr);
  noUse->diskT = WlzGMModelNewDiskT(m.get(), nullptr);
  WlzGMVertex *noEdgeT = WlzGMModelNewVertex(m.get(), nullptr);
  noEdgeT->diskT = WlzGMModelNewDiskT(m.get(), nullptr);
  noEdgeT->diskT->vertexT = WlzGMModelNewVertexT(m.get(), nullptr);
  WlzGMEdge *freshEdge = WlzGMModelNewEdge(m.get(), nullptr);
  WlzGMEdge *noLoop = WlzGMModelNewEdge(m.get(), nullptr);
  noLoop->edgeT = WlzGMModelNewEdgeT(m.get(), nullptr);
  ASSERT_TRUE(fresh && noUse && noUse->diskT && noEdgeT && freshEdge && noLoop);
  struct
  {
    const char *name;
    WlzGMVertex *v;
    WlzGMEdge *e;
  } const cases[] = {
      {"vertex fresh from its maker", fresh, nullptr},
      {"vertex whose disk has no use", noUse, nullptr},
      {"vertex whose use starts no edge use", noEdgeT, nullptr},
      {"edge fresh from its maker", nullptr, freshEdge},
      {"edge whose use has no loop", nullptr, noLoop},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    WlzGMDiskT *keep = (WlzGMDiskT *)&m, *d0 = keep, *d1 = keep;
    if(c.v)
    {
      EXPECT_EQ(WlzGMVertexGetShell(c.v), nullptr);
      EXPECT_EQ(WlzGMVertexCommonEdge(c.v, va), nullptr);
      EXPECT_EQ(WlzGMVertexCommonEdge(va, c.v), nullptr);
    }
    if(c.e)
    {
      EXPECT_EQ(WlzGMEdgeGetShell(c.e), nullptr);
      EXPECT_EQ(WlzGMEdgeCommonVertexGetDiskTs(c.e, ab, &d0, &d1), nullptr);
      EXPECT_EQ(WlzGMEdgeCommonVertexGetDiskTs(ab, c.e, &d0, &d1), nullptr);
      EXPECT_EQ(d0, keep);
      EXPECT_EQ(d1, keep);
    }
  }
  EXPECT_EQ(WlzGMVertexCommonEdge(nullptr, va), nullptr);
  EXPECT_EQ(WlzGMVertexGetShell(va), WlzGMEdgeGetShell(ab));
}

// The edges leaving a vertex, by the far end's polar angle round it.
std::vector<WlzGMEdgeT *> Fan(WlzGMVertex *v)
{
  std::vector<WlzGMEdgeT *> f;
  WlzGMEdgeT *e0 = v->diskT->vertexT->parent, *e = e0;
  do
  {
    f.push_back(e);
    e = e->opposite->next;
  } while(e != e0 && f.size() < 1000);
  return f;
}

TEST(GMConstruct2D, EdgesAtABusyVertexFollowTheirAngles)
{
  // Spokes from the centre added in a scrambled order: walking round the
  // centre (opposite, then next) meets them in angular order, and every
  // wedge between two spokes is closed by a rim edge into its own loop.
  // So at every magnitude, up to rims whose chords are longer than the
  // largest double.
  for(double scale: {1.0, 1e100, 1e160, 1e300, -1e300, 3e307})
  {
    SCOPED_TRACE(scale);
    Model m = NewModel();
    const WlzDVertex2 o = V2(0, 0);
    const int n = 9;
    const int order[n] = {4, 0, 7, 2, 8, 1, 5, 3, 6};
    auto rim = [scale](int k) {
      double a = 2 * M_PI * k / n + 0.3;
      return V2(5 * scale * std::cos(a), 5 * scale * std::sin(a));
    };
    for(int k: order) ASSERT_EQ(Edge(m.get(), rim(k), o), WLZ_ERR_NONE);
    EXPECT_MODEL_OK(m.get());
    std::vector<WlzGMEdgeT *> f = Fan(WlzGMModelMatchVertexG2D(m.get(), o));
    ASSERT_EQ(f.size(), (size_t)n);
    auto angle = [&](WlzGMEdgeT *e) {
      WlzDVertex2 p = StartPos(e->opposite);
      return std::atan2(p.vtY, p.vtX);
    };
    int descents = 0;
    for(int i = 0; i < n; ++i)
      descents += angle(f[(i + 1) % n]) < angle(f[i]);
    // One turning direction or the other, but all the way round.
    EXPECT_TRUE(descents == 1 || descents == n - 1)
        << "the fan is not in rotational order: " << descents << " descents";
    for(int k = 0; k < n; ++k)
    {
      ASSERT_EQ(Edge(m.get(), rim(k), rim((k + 1) % n)), WLZ_ERR_NONE);
      wlzgm::Report r = wlzgm::Check(m.get());
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.loopTs, k + 2);
    }
  }
}

TEST(GMConstruct2D, VeryShortEdgeAtABusyVertexMakesASecondVertex)
{
  Model m = NewModel(WLZ_GMMOD_2D, 0, 1); // one bucket: the chain order shows
  const WlzDVertex2 o = V2(1, 1);
  ASSERT_EQ(Edge(m.get(), o, V2(3, 1)), WLZ_ERR_NONE);
  // With one use at o the edge is placed, however short.
  ASSERT_EQ(Edge(m.get(), o, V2(1, 1.0005)), WLZ_ERR_NONE);
  EXPECT_EQ(m->vertexRes.liveCount, 3);
  WlzGMVertex *first = WlzGMModelMatchVertexG2D(m.get(), o);
  // Now two uses leave o: a new edge no longer than 1.0e-3 is added as if o
  // were new, and the second vertex at o goes first in the chain.
  ASSERT_EQ(Edge(m.get(), o, V2(1.0009, 1)), WLZ_ERR_NONE);
  wlzgm::Report r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(m->vertexRes.liveCount, 5);
  EXPECT_EQ(r.shells, 2);
  WlzGMVertex *second = WlzGMModelMatchVertexG2D(m.get(), o);
  EXPECT_NE(second, first);
  EXPECT_EQ(m->vertexHash[0], second);
  EXPECT_EQ(second->next, first);
  // A longer edge from o now leaves the second vertex, which has one use.
  ASSERT_EQ(Edge(m.get(), o, V2(1, -4)), WLZ_ERR_NONE);
  EXPECT_EQ(WlzGMVertexGetShell(second),
            WlzGMVertexGetShell(WlzGMModelMatchVertexG2D(m.get(), V2(1, -4))));
  EXPECT_MODEL_OK(m.get());
}

// The pairs of vertices that more than one edge joins.
int PairsJoinedTwice(WlzGMModel *m)
{
  std::set<std::pair<int, int>> pairs;
  int twice = 0;
  for(int i = 0; i < m->edgeRes.nextIdx; ++i)
  {
    WlzGMEdge *e = (WlzGMEdge *)AlcVectorItemAt(m->edgeRes.vector, i);
    if(e->idx < 0) continue;
    int a = e->edgeT->vertexT->diskT->vertex->idx;
    int b = e->edgeT->opposite->vertexT->diskT->vertex->idx;
    twice += !pairs.insert({std::min(a, b), std::max(a, b)}).second;
  }
  return twice;
}

// An edge between two vertices that an edge already joins is that edge,
// wherever the angles at its ends would place it: when two edges leave an
// end in one direction, when an end off its vertex by less than the
// tolerance turns the direction to the other side of the edge, and when
// the edge is too short to be placed at a busy end.  The last edge of each
// case is one given before; it changes nothing.
TEST(GMConstruct2D, AnEdgeBetweenJoinedVerticesIsThatEdge)
{
  using Edges = std::vector<std::pair<WlzDVertex2, WlzDVertex2>>;
  const WlzDVertex2 A = V2(0, 1), B = V2(1, 1), C = V2(2, 1);
  const WlzDVertex2 P = V2(0, 2), Q = V2(3, 2), R = V2(1, 3); // a triangle
  const Edges pqr = {{P, Q}, {Q, R}, {R, P}};
  auto with = [](Edges e, WlzDVertex2 a, WlzDVertex2 b) {
    e.push_back({a, b});
    return e;
  };
  const WlzDVertex2 o = V2(1, 1), near = V2(1, 1.0005);
  struct
  {
    const char *name;
    Edges edges;
    int vertices, edgeCount, shells, loops;
  } const cases[] = {
      {"collinear A-C again", {{A, B}, {A, C}, {B, C}, {A, C}}, 3, 3, 1, 2},
      {"collinear C-A again", {{A, B}, {A, C}, {B, C}, {C, A}}, 3, 3, 1, 2},
      {"R-Q with R off by 1e-15 in y", with(pqr, V2(1, 3 + 1e-15), Q), 3, 3, 1, 2},
      {"P-Q with Q off by 4e-7 in y", with(pqr, P, V2(3, 2 + 4e-7)), 3, 3, 1, 2},
      {"P-Q with both off by 1e-15 in y",
       with(pqr, V2(0, 2 + 1e-15), V2(3, 2 + 1e-15)), 3, 3, 1, 2},
      {"Q-R with Q off by 1e-15 in x", with(pqr, V2(3 + 1e-15, 2), R), 3, 3, 1, 2},
      {"a short edge again at a busy end",
       {{o, V2(3, 1)}, {o, near}, {o, near}}, 3, 2, 1, 1},
      {"lattice edges",
       {{V2(1, 2), V2(2, 2)}, {V2(3, 2), V2(1, 2)}, {V2(1, 0), V2(1, 2)},
        {V2(1, 2), V2(3, 2)}},
       4, 3, 1, 1},
      {"lattice edges with offsets",
       {{V2(2 + 1.6e-7, 2 - 3.1e-7), V2(3 - 1.6e-7, 2 - 1.7e-7)},
        {V2(1 + 2.5e-7, 6.4e-8), V2(2 + 2.8e-7, 2 - 1.8e-7)},
        {V2(1 + 2.8e-7, 1 - 3.7e-7), V2(1 + 3.5e-8, 1.3e-7)},
        {V2(2 + 1.3e-7, 2 - 2.9e-7), V2(1 + 2.1e-7, 4.0e-8)}},
       4, 3, 1, 1},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.name);
    Model m = NewModel();
    for(size_t k = 0; k < c.edges.size(); ++k)
    {
      if(k + 1 == c.edges.size())
      {
        // The repeat is made of two vertices of the model.
        ASSERT_NE(WlzGMModelMatchVertexG2D(m.get(), c.edges[k].first), nullptr);
        ASSERT_NE(WlzGMModelMatchVertexG2D(m.get(), c.edges[k].second), nullptr);
      }
      ASSERT_EQ(Edge(m.get(), c.edges[k].first, c.edges[k].second), WLZ_ERR_NONE);
    }
    wlzgm::Report r = wlzgm::Check(m.get());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(PairsJoinedTwice(m.get()), 0);
    EXPECT_EQ(m->vertexRes.nextIdx, c.vertices);
    EXPECT_EQ(m->edgeRes.nextIdx, c.edgeCount);
    EXPECT_EQ(r.shells, c.shells);
    EXPECT_EQ(r.loopTs, c.loops);
  }
}

// An end at the exact position of a vertex is that vertex, wherever the
// vertex stands in its chain.  With one bucket the chain runs (0,0),
// (10,-0.9e-6), (-5,0.9e-6) as (x, y) after the first two edges, and its
// head compares above (-5,0.9e-6): y equal within the tolerance, x above.
// Random nearly flat edge sets likewise make one vertex per point and one
// shell per piece with any number of buckets.
TEST(GMConstruct2D, AnEndIsTheVertexAtItsPositionWhereverItsChainHoldsIt)
{
  const NearlyFlat f = MakeNearlyFlat(300, 600, 2, 5);
  struct Case
  {
    const char *name;
    std::vector<std::pair<WlzDVertex2, WlzDVertex2>> edges;
    int vertices, shells;
  };
  std::vector<Case> cases = {
      {"three edges",
       {{V2(10, -0.9e-6), V2(-5, 0.9e-6)}, {V2(0, 0), V2(0, 100)}, {V2(-5, 0.9e-6), V2(50, 50)}},
       5, 2},
      {"random edges", {}, f.used, f.pieces}};
  for(const auto &s: f.simplices)
  {
    const auto &p = f.points[s[0]], &q = f.points[s[1]];
    cases[1].edges.push_back({V2(p[0], p[2]), V2(q[0], q[2])});
  }
  for(const Case &c: cases)
  {
    for(int hash: {1, 7, 1024})
    {
      SCOPED_TRACE(std::string(c.name) + ", buckets " + std::to_string(hash));
      Model m = NewModel(WLZ_GMMOD_2D, 0, hash);
      for(const auto &e: c.edges) ASSERT_EQ(Edge(m.get(), e.first, e.second), WLZ_ERR_NONE);
      wlzgm::Report r = wlzgm::Check(m.get());
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(m->edgeRes.liveCount, (int)c.edges.size());
      EXPECT_EQ(m->vertexRes.liveCount, c.vertices);
      EXPECT_EQ(r.shells, c.shells);
    }
  }
}

TEST(GMConstruct2D, IntegerModelsRoundEndsAndNewShellBoxes)
{
  Model m = NewModel(WLZ_GMMOD_2I, 0, 0);
  ASSERT_EQ(Edge(m.get(), V2(-2.5, 1.4), V2(7.5, 3.5)), WLZ_ERR_NONE);
  EXPECT_MODEL_OK(m.get());
  WlzIBox2 b = m->child->geometry.sg2I->bBox;
  EXPECT_EQ(b.xMin, -3); EXPECT_EQ(b.yMin, 1); EXPECT_EQ(b.xMax, 8); EXPECT_EQ(b.yMax, 4);
  WlzGMEdgeT *t = m->child->child->edgeT;
  WlzGMVertexG2I *g0 = t->vertexT->diskT->vertex->geometry.vg2I;
  WlzGMVertexG2I *g1 = t->opposite->vertexT->diskT->vertex->geometry.vg2I;
  EXPECT_EQ(g0->position.vtX, -3); EXPECT_EQ(g0->position.vtY, 1);
  EXPECT_EQ(g1->position.vtX, 8); EXPECT_EQ(g1->position.vtY, 4);
  // Ends find the vertices they round to, integer or not.
  ASSERT_EQ(Edge(m.get(), V2(8, 4), V2(8, 10)), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), V2(7.6, 10.4), V2(12.2, 10)), WLZ_ERR_NONE);
  EXPECT_EQ(m->vertexRes.liveCount, 4);
  EXPECT_EQ(m->shellRes.liveCount, 1);
  // Two ends that round to one point make no edge of zero length.
  ASSERT_EQ(Edge(m.get(), V2(20.1, 0), V2(20.3, 0.2)), WLZ_ERR_NONE);
  ASSERT_EQ(Edge(m.get(), V2(8.2, 4.1), V2(7.9, 3.6)), WLZ_ERR_NONE);
  EXPECT_EQ(m->vertexRes.nextIdx, 4);
  EXPECT_EQ(m->edgeRes.liveCount, 3);
  // A grown integer box holds the rounded end.
  EXPECT_EQ(m->child->geometry.sg2I->bBox.xMax, 12);
  EXPECT_MODEL_OK(m.get());
}

TEST(GMConstruct2D, NormalsGoToNewVerticesOnly)
{
  Model m = NewModel(WLZ_GMMOD_2N, 0, 0);
  WlzDVertex2 p[2] = {V2(0, 0), V2(1, 0)};
  WlzDVertex2 n[2] = {V2(0, 1), V2(0, -1)};
  ASSERT_EQ(WlzGMModelConstructSimplex2N(m.get(), p, n), WLZ_ERR_NONE);
  WlzDVertex2 q[2] = {V2(1, 0), V2(1, 1)};
  WlzDVertex2 k[2] = {V2(1, 0), V2(-1, 0)};
  ASSERT_EQ(WlzGMModelConstructSimplex2N(m.get(), q, k), WLZ_ERR_NONE);
  EXPECT_MODEL_OK(m.get());
  WlzGMVertexG2N *b = WlzGMModelMatchVertexG2D(m.get(), V2(1, 0))->geometry.vg2N;
  WlzGMVertexG2N *c = WlzGMModelMatchVertexG2D(m.get(), V2(1, 1))->geometry.vg2N;
  EXPECT_EQ(b->normal.vtX, 0); EXPECT_EQ(b->normal.vtY, -1); // kept
  EXPECT_EQ(c->normal.vtX, -1); EXPECT_EQ(c->normal.vtY, 0);
  // Without normals a 2N model's new vertices have a zero normal.
  WlzDVertex2 r[2] = {V2(1, 1), V2(2, 2)};
  ASSERT_EQ(WlzGMModelConstructSimplex2D(m.get(), r), WLZ_ERR_NONE);
  WlzGMVertexG2N *d = WlzGMModelMatchVertexG2D(m.get(), V2(2, 2))->geometry.vg2N;
  EXPECT_EQ(d->normal.vtX, 0); EXPECT_EQ(d->normal.vtY, 0);
}

TEST(GMConstruct2D, NonFinitePositionsAndBadModelsAreRefused)
{
  Model m = NewModel();
  ASSERT_EQ(Edge(m.get(), V2(0, 0), V2(1, 0)), WLZ_ERR_NONE);
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const WlzDVertex2 bad[] = {V2(nan, 0), V2(0, nan), V2(inf, 0), V2(0, -inf)};
  for(const WlzDVertex2 &b: bad)
  {
    EXPECT_EQ(Edge(m.get(), b, V2(0, 0)), WLZ_ERR_PARAM_DATA);
    EXPECT_EQ(Edge(m.get(), V2(1, 0), b), WLZ_ERR_PARAM_DATA);
  }
  // Nothing was made, not even a slot taken.
  EXPECT_EQ(m->vertexRes.nextIdx, 2);
  EXPECT_EQ(m->edgeRes.nextIdx, 1);
  EXPECT_MODEL_OK(m.get());
  WlzDVertex2 p[2] = {V2(0, 0), V2(1, 1)};
  EXPECT_EQ(WlzGMModelConstructSimplex2D(nullptr, p), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzGMModelConstructSimplex2D(m.get(), nullptr), WLZ_ERR_PARAM_NULL);
  Model m3 = NewModel(WLZ_GMMOD_3D, 0, 16);
  EXPECT_EQ(WlzGMModelConstructSimplex2D(m3.get(), p), WLZ_ERR_DOMAIN_TYPE);
  // The steps do nothing without a model or use.
  EXPECT_EQ(WlzGMModelNewShellEdge2D(nullptr, p, nullptr), WLZ_ERR_NONE);
  EXPECT_EQ(WlzGMModelExtendEdge2D(m.get(), nullptr, p[0], nullptr), WLZ_ERR_NONE);
  EXPECT_EQ(WlzGMModelJoinVertices2D(m.get(), nullptr, nullptr), WLZ_ERR_NONE);
}

// ---- Allocation failure part-way ----

std::vector<int> LiveCounts(WlzGMModel *m)
{
  return {m->vertexRes.liveCount, m->vertexTRes.liveCount,
          m->vertexGRes.liveCount, m->diskTRes.liveCount,
          m->edgeRes.liveCount, m->edgeTRes.liveCount, m->faceRes.liveCount,
          m->loopTRes.liveCount, m->shellRes.liveCount,
          m->shellGRes.liveCount};
}

TEST(GMConstruct2D, AnEdgeThatFailsPartWayDeletesWhatItMade)
{
  // Pools of one slot per block, so every element made allocates and every
  // one of them is failed in turn, for each way of adding an edge.
  using Seg = std::pair<WlzDVertex2, WlzDVertex2>;
  const std::vector<Seg> prefix = {{V2(0, 0), V2(2, 0)}, {V2(2, 0), V2(2, 2)},
                                   {V2(5, 5), V2(6, 5)}};
  const struct
  {
    const char *what;
    Seg edge;
  } cases[] = {
      {"new shell", {V2(9, 0), V2(9, 1)}},
      {"extend", {V2(2, 2), V2(0, 3)}},
      {"join", {V2(2, 2), V2(5, 5)}},
      {"split", {V2(2, 2), V2(0, 0)}},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.what);
    long failed = 0;
    for(long n = 1;; ++n)
    {
      Model m = NewModel(WLZ_GMMOD_2D, 1, 8);
      for(const Seg &e: prefix)
        ASSERT_EQ(Edge(m.get(), e.first, e.second), WLZ_ERR_NONE);
      const std::vector<int> before = LiveCounts(m.get());
      const int shells = wlzgm::Check(m.get()).shells;
      WlzErrorNum err;
      long made;
      {
        wlzaf::AllocFailGuard guard(n);
        err = Edge(m.get(), c.edge.first, c.edge.second);
        made = AlcFailHookCount();
      }
      if(made < n)
      {
        EXPECT_EQ(err, WLZ_ERR_NONE);
        break;
      }
      ++failed;
      ASSERT_EQ(err, WLZ_ERR_MEM_ALLOC) << "allocation " << n;
      wlzgm::Report r = wlzgm::Check(m.get());
      ASSERT_TRUE(r.ok()) << "allocation " << n << ": " << r.error;
      EXPECT_EQ(LiveCounts(m.get()), before) << "allocation " << n;
      EXPECT_EQ(r.shells, shells);
      // The model takes the edge once memory is there again.
      ASSERT_EQ(Edge(m.get(), c.edge.first, c.edge.second), WLZ_ERR_NONE);
      r = wlzgm::Check(m.get());
      ASSERT_TRUE(r.ok()) << "allocation " << n << ", then: " << r.error;
      EXPECT_EQ(m->edgeRes.liveCount, before[4] + 1);
    }
    EXPECT_GE(failed, 5);
  }
}

// ---- Random polygon sets ----

// A grid of cells, each holding a star-shaped closed polygon or an open
// polyline made of the same kind of ring with one edge left out; their
// points include some of the cell's corners, so pieces of neighbouring
// cells touch at corners and may share a boundary edge.  Nothing crosses,
// so the rings form a plane embedding and, by Euler, every connected piece
// of V vertices and E edges has E - V + 2 loops.
struct PolySet
{
  std::vector<std::pair<WlzDVertex2, WlzDVertex2>> edges; // unique, shuffled
  int nVertices = 0, nPieces = 0, nLoops = 0;
};

PolySet MakePolySet(unsigned seed, int nx, int ny, double cell, bool integer)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::map<std::pair<long, long>, int> ids;
  std::vector<WlzDVertex2> pts;
  auto id = [&](double x, double y) {
    auto key = std::make_pair(std::lround(x * 1024), std::lround(y * 1024));
    auto it = ids.find(key);
    if(it != ids.end()) return it->second;
    ids[key] = (int)pts.size();
    pts.push_back(V2(x, y));
    return (int)pts.size() - 1;
  };
  std::set<std::pair<int, int>> seen;
  std::vector<std::pair<int, int>> edges;
  for(int i = 0; i < nx; ++i)
    for(int j = 0; j < ny; ++j)
    {
      if(U(rng) < 0.15) continue; // an empty cell
      double x0 = i * cell, y0 = j * cell;
      double cx = x0 + cell / 2, cy = y0 + cell / 2;
      std::vector<std::pair<double, int>> ring; // by angle round the centre
      const double corners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
      for(const auto &c: corners)
        if(U(rng) < 0.4)
        {
          double x = x0 + c[0] * cell, y = y0 + c[1] * cell;
          ring.push_back({std::atan2(y - cy, x - cx), id(x, y)});
        }
      int nIn = 3 + (int)(U(rng) * 5);
      for(int k = 0; k < nIn; ++k)
      {
        double a = (k + 0.2 + 0.6 * U(rng)) * 2 * M_PI / nIn - M_PI;
        double r = cell * (0.1 + 0.35 * U(rng));
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if(integer) { x = std::round(x); y = std::round(y); }
        ring.push_back({std::atan2(y - cy, x - cx), id(x, y)});
      }
      std::sort(ring.begin(), ring.end());
      size_t n = ring.size();
      bool open = U(rng) < 0.4;
      size_t skip = (size_t)(U(rng) * n);
      for(size_t k = 0; k < n; ++k)
      {
        if(open && k == skip) continue;
        int a = ring[k].second, b = ring[(k + 1) % n].second;
        if(a == b) continue;
        if(seen.insert({std::min(a, b), std::max(a, b)}).second)
          edges.push_back({a, b});
      }
    }
  // Pieces and the vertices in use, by union-find over the edges.
  std::vector<int> parent(pts.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> find = [&](int a) {
    return parent[a] == a ? a : parent[a] = find(parent[a]);
  };
  std::set<int> used;
  for(auto &e: edges)
  {
    used.insert(e.first);
    used.insert(e.second);
    parent[find(e.first)] = find(e.second);
  }
  std::set<int> roots;
  for(int v: used) roots.insert(find(v));
  PolySet ps;
  ps.nVertices = (int)used.size();
  ps.nPieces = (int)roots.size();
  ps.nLoops = (int)edges.size() - ps.nVertices + 2 * ps.nPieces;
  std::shuffle(edges.begin(), edges.end(), rng);
  for(auto &e: edges)
  {
    if(U(rng) < 0.5) std::swap(e.first, e.second);
    ps.edges.push_back({pts[e.first], pts[e.second]});
  }
  return ps;
}

TEST(GMConstruct2D, RandomPolygonSetsInRandomEdgeOrder)
{
  struct
  {
    unsigned seed;
    int nx, ny;
    double cell;
    WlzGMModelType type;
    int hashSize;
  } const cases[] = {
      {1, 2, 2, 10.0, WLZ_GMMOD_2D, 0},
      {2, 4, 3, 1.0, WLZ_GMMOD_2D, 1},   // every vertex in one chain
      {3, 5, 5, 100.0, WLZ_GMMOD_2D, 7},
      {4, 3, 6, 0.5, WLZ_GMMOD_2N, 0},
      {5, 6, 6, 1000.0, WLZ_GMMOD_2I, 31}, // integer points
      {6, 8, 8, 3.0, WLZ_GMMOD_2D, 0},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    PolySet ps = MakePolySet(c.seed, c.nx, c.ny, c.cell,
                             c.type == WLZ_GMMOD_2I);
    Model m = NewModel(c.type, 16, c.hashSize);
    for(size_t k = 0; k < ps.edges.size(); ++k)
    {
      ASSERT_EQ(Edge(m.get(), ps.edges[k].first, ps.edges[k].second),
                WLZ_ERR_NONE);
      wlzgm::Report r = wlzgm::Check(m.get());
      ASSERT_TRUE(r.ok()) << "after edge " << k << ": " << r.error;
    }
    wlzgm::Report r = wlzgm::Check(m.get());
    EXPECT_EQ(r.edges, (int)ps.edges.size());
    EXPECT_EQ(r.vertices, ps.nVertices);
    EXPECT_EQ(r.shells, ps.nPieces);
    EXPECT_EQ(r.loopTs, ps.nLoops);
    // Adding every edge again, reversed, changes nothing.
    const int nEdgeT = m->edgeTRes.nextIdx;
    for(const auto &e: ps.edges)
      ASSERT_EQ(Edge(m.get(), e.second, e.first), WLZ_ERR_NONE);
    EXPECT_EQ(m->edgeTRes.nextIdx, nEdgeT);
    // The index table numbers exactly the live elements.
    WlzGMIndexTable *t = WlzGMModelIndexTableNew(m.get(), 1023, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->vertex.count, ps.nVertices);
    EXPECT_EQ(t->loopT.count, ps.nLoops);
    EXPECT_EQ(t->shell.count, ps.nPieces);
    EXPECT_EQ(t->shellG.count, ps.nPieces);
    WlzGMModelIndexTableFree(t);
  }
}

// ---- Loop uses moved across a long model ----

// A ladder of n squares, built by halves joined in the middle so the build
// stays near-linear: rails y = 0 and y = 1, rungs at x = 0 .. n.
void Ladder(WlzGMModel *m, int l, int r)
{
  if(r - l == 0)
  {
    ASSERT_EQ(Edge(m, V2(l, 0), V2(l, 1)), WLZ_ERR_NONE);
    return;
  }
  int mid = (l + r) / 2;
  Ladder(m, l, mid);
  Ladder(m, mid + 1, r);
  ASSERT_EQ(Edge(m, V2(mid, 1), V2(mid + 1, 1)), WLZ_ERR_NONE); // a join
  ASSERT_EQ(Edge(m, V2(mid, 0), V2(mid + 1, 0)), WLZ_ERR_NONE); // a split
}

struct MoveJob
{
  WlzGMLoopT *loopT;
  WlzGMShell *shell;
};

void *RunMove(void *p)
{
  MoveJob *j = static_cast<MoveJob *>(p);
  WlzGMLoopTMoveToShell(j->loopT, j->shell);
  return nullptr;
}

TEST(GMConstruct2D, MovingAllLoopUsesOfALongLadderNeedsNoDeepStack)
{
  // Each square's loop is the opposite of the next square's across a rung,
  // so a depth-first move would go one call deeper per square.  The move
  // runs on a thread with a 256 KiB stack.
  const int n = 20000;
  Model m = NewModel(WLZ_GMMOD_2D, 4096, 0);
  Ladder(m.get(), 0, n);
  {
    wlzgm::Report r = wlzgm::Check(m.get());
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.shells, 1);
    ASSERT_EQ(r.loopTs, n + 1);
  }
  WlzGMShell *old = m->child;
  WlzGMShell *s = WlzGMModelNewShell(m.get(), nullptr);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(WlzGMShellSetGBB2D(s, WlzDBox2{0, 0, (double)n, 1}), WLZ_ERR_NONE);
  s->parent = m.get();
  MoveJob job = {old->child, s};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t th;
  ASSERT_EQ(pthread_create(&th, &attr, RunMove, &job), 0);
  ASSERT_EQ(pthread_join(th, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(old->child, nullptr);
  // The emptied shell goes; the new one takes its place in the model.
  WlzGMShellUnlink(old);
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), old), WLZ_ERR_NONE);
  s->next = s->prev = s;
  m->child = s;
  wlzgm::Report r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.shells, 1);
  EXPECT_EQ(r.loopTs, n + 1);
  // A loop claiming its edge uses pulls everything back the same way.
  WlzGMShell *back = WlzGMModelNewShell(m.get(), nullptr);
  ASSERT_EQ(WlzGMShellSetGBB2D(back, WlzDBox2{0, 0, (double)n, 1}), WLZ_ERR_NONE);
  back->parent = m.get();
  WlzGMLoopT *l = s->child;
  WlzGMLoopTUnlink(l);
  l->parent = back;
  l->next = l->prev = l;
  back->child = l;
  WlzGMLoopTClaimEdgeTs(l);
  EXPECT_EQ(s->child, nullptr);
  WlzGMShellUnlink(s);
  ASSERT_EQ(WlzGMModelFreeShell(m.get(), s), WLZ_ERR_NONE);
  back->next = back->prev = back;
  m->child = back;
  r = wlzgm::Check(m.get());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.loopTs, n + 1);
}

} // namespace
