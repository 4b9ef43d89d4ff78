// Geometric-model records and contour objects: the writer's dense vertex
// numbering, the reader's rebuilding through the model construction, the
// hash size taken from the checked vertex count, and hostile records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include "WlzFileTestUtil.h"
#include "WlzGMChecker.h"
#include "NearlyFlat.h"
#include "WlzTestObjects.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

using wlzt::ReadOwned;


WlzGMModel *ModelOf(const wlzt::Obj &o) { return o->domain.ctr->model; }

// Edges as unordered pairs of vertex numbers.
std::set<std::pair<int, int>> EdgeSet(const std::vector<int> &numbers)
{
  std::set<std::pair<int, int>> s;
  for(size_t i = 0; i + 1 < numbers.size(); i += 2)
    s.insert({std::min(numbers[i], numbers[i + 1]), std::max(numbers[i], numbers[i + 1])});
  return s;
}

std::vector<int> Ints(const Bytes &b, size_t from, size_t n)
{
  std::vector<int> v;
  for(size_t i = 0; i < n; ++i)
  {
    uint32_t u = 0;
    for(int k = 3; k >= 0; --k) u = (u << 8) | b[from + 4 * i + k];
    v.push_back(static_cast<int>(u));
  }
  return v;
}

TEST(FileModel, SquareLayout)
{
  wlzt::Obj obj(wlzt::ContourObj(WLZ_GMMOD_2D, wlzt::SquareEdges(1.0)));
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  Bytes head = B().u8(15).u8(15).u8(2).u8(0).i32(4).i32(4)
                   .f64(0).f64(0).f64(0).f64(1).f64(1).f64(1).f64(1).f64(0).b;
  ASSERT_EQ(b.size(), head.size() + 4 * 8);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + head.size()), head) << "the vertices in vector order";
  std::set<std::pair<int, int>> loop = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  EXPECT_EQ(EdgeSet(Ints(b, head.size(), 8)), loop);
  long used;
  wlzt::Obj r = ReadOwned(b, &err, &used);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(used, static_cast<long>(b.size()));
  EXPECT_EQ(ModelOf(r)->vertexRes.liveCount, 4);
  EXPECT_EQ(ModelOf(r)->edgeRes.liveCount, 4);
  EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
  // Written again, the same simplices in as many bytes.
  Bytes again = wlzt::WriteBytes(r.get(), &err);
  EXPECT_EQ(again.size(), b.size());
  EXPECT_EQ(EdgeSet(Ints(again, head.size(), 8)), loop);
}

// Triangles come back with their corners in a cyclic rotation of the
// file's order, so each face keeps its side.
TEST(FileModel, TrianglesKeepTheirTurn)
{
  for(WlzGMModelType t : {WLZ_GMMOD_3I, WLZ_GMMOD_3D})
  {
    wlzt::Obj obj(wlzt::ContourObj(t, wlzt::TetraFaces()));
    WlzErrorNum err;
    wlzt::Obj r = ReadOwned(wlzt::WriteBytes(obj.get()), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(ModelOf(r)->faceRes.liveCount, 4);
    EXPECT_EQ(wlzt::ModelSimplices(ModelOf(obj)), wlzt::ModelSimplices(ModelOf(r)));
  }
  // An integer vertex is written as three i32, x first.
  wlzt::Obj one(wlzt::ContourObj(WLZ_GMMOD_3I, {{{1, 2, 3}, {4, 2, 3}, {1, 6, 3}}}));
  Bytes b = wlzt::WriteBytes(one.get());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), B().u8(15).u8(15).u8(3).u8(0).i32(3).i32(1).i32(1).i32(2).i32(3).b);
  // Normals come back with their triangle.
  wlzt::Obj n(wlzt::ContourObj(WLZ_GMMOD_3N, {{{0, 0, 0, 0.5, 0, 1}, {1, 0, 0, 0, 0.25, 1},
                                               {0, 1, 0, 0, 0, -1}}}));
  WlzErrorNum err;
  wlzt::Obj rn = ReadOwned(wlzt::WriteBytes(n.get()), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(n.get(), rn.get()), "");
}

// Deletes the first shell's edge and its two vertices (the model's first
// edge and vertices) by hand, as the model's deleters do: complemented
// indices, live counts down.
void DeleteFirstEdge(WlzGMModel *m)
{
  WlzGMShellUnlink(WlzGMVertexGetShell(static_cast<WlzGMVertex *>(AlcVectorItemAt(m->vertexRes.vector, 0))));
  for(int s = 0; s < 2; ++s)
  {
    WlzGMCore *v = static_cast<WlzGMCore *>(AlcVectorItemAt(m->vertexRes.vector, s));
    v->idx = ~v->idx;
  }
  WlzGMCore *e = static_cast<WlzGMCore *>(AlcVectorItemAt(m->edgeRes.vector, 0));
  e->idx = ~e->idx;
  m->vertexRes.liveCount -= 2;
  m->edgeRes.liveCount -= 1;
}

// A vertex deleted from the model leaves no gap in the numbers written.
TEST(FileModel, DeletedElementsAreSkipped)
{
  wlzt::Obj obj(wlzt::ContourObj(WLZ_GMMOD_2D, {{{0, 0}, {0, 5}}, {{9, 9}, {9, 7}}}));
  DeleteFirstEdge(ModelOf(obj));
  Bytes b = wlzt::WriteBytes(obj.get());
  Bytes expect = B().u8(15).u8(15).u8(2).u8(0).i32(2).i32(1).f64(9).f64(9).f64(9).f64(7).b;
  ASSERT_EQ(b.size(), expect.size() + 8);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + expect.size()), expect);
  EXPECT_EQ(EdgeSet(Ints(b, expect.size(), 2)), (std::set<std::pair<int, int>>{{0, 1}}));
}

// Models at the far ends of the double range are read back whole.  The
// writer lists a face from its builder's first corner, not the caller's;
// where the squared double area overflows, the exact one decides, and that
// is the same from every corner.  Here the second and the fourth triangle
// start at a known corner and are written from the next, from which their
// squared double area overflows.  A wheel's edges must meet round its hub
// in angular order, or its wedges merge into fewer loops.
TEST(FileModel, ModelsAtExtremeCoordinatesReadBackWhole)
{
  const double s = 1e300, t = 1e10;
  using Simplices = std::vector<std::vector<std::vector<double>>>;
  Simplices tris = {{{0, 0, 0}, {0, 0, s}, {0, -s, 0}},
                    {{0, 0, 0}, {s, t, 0}, {t, 0, 0}},
                    {{0, 0, 0}, {0, 0, -s}, {0, s, 0}},
                    {{0, 0, 0}, {-s, -t, 0}, {-t, 0, 0}}};
  // An octahedron about (-2s, 0, 0).
  const double c = -2 * s;
  const std::vector<double> px = {c + s, 0, 0}, nx = {c - s, 0, 0}, py = {c, s, 0}, ny = {c, -s, 0},
                            pz = {c, 0, s}, nz = {c, 0, -s};
  for(const auto &z : {pz, nz})
    for(const auto &r : {std::make_pair(px, py), std::make_pair(py, nx), std::make_pair(nx, ny),
                         std::make_pair(ny, px)})
      tris.push_back(z == pz ? Simplices::value_type{r.first, r.second, z}
                             : Simplices::value_type{r.second, r.first, z});
  Simplices wheel;
  const std::vector<double> rim[4] = {{0, s}, {s, 0}, {0, -s}, {-s, 0}};
  for(int k : {2, 0, 3, 1}) wheel.push_back({{0, 0}, rim[k]});
  for(int k = 0; k < 4; ++k) wheel.push_back({rim[k], rim[(k + 1) % 4]});
  struct
  {
    WlzGMModelType type;
    const Simplices &simplices;
    int loops;
  } const cases[] = {{WLZ_GMMOD_3D, tris, 2 * 12}, {WLZ_GMMOD_2D, wheel, 5}};
  for(const auto &k : cases)
  {
    SCOPED_TRACE(k.type);
    wlzt::Obj obj(wlzt::ContourObj(k.type, k.simplices));
    WlzGMModel *m = ModelOf(obj);
    bool is3D = k.type == WLZ_GMMOD_3D;
    EXPECT_EQ(is3D ? m->faceRes.liveCount : m->edgeRes.liveCount, (int)k.simplices.size());
    wlzgm::Report built = wlzgm::Check(m);
    EXPECT_EQ(built.error, "");
    EXPECT_EQ(built.loopTs, k.loops);
    WlzErrorNum err;
    wlzt::Obj r = ReadOwned(wlzt::WriteBytes(obj.get()), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    wlzgm::Report read = wlzgm::Check(ModelOf(r));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.loopTs, built.loopTs);
    EXPECT_EQ(read.shells, built.shells);
    EXPECT_EQ(wlzt::DiffObj(obj.get(), r.get()), "");
    EXPECT_EQ(wlzt::ModelSimplices(m), wlzt::ModelSimplices(ModelOf(r)));
  }
}

// A face is decided again from the corner written first, and its loop use
// need not start where its triangle was given.  The triangle (0,0,0),
// (0.001,0.001,0), (0.002,0.003,0) has a squared double area of 1e-12 plus
// 2 ulps from its first corner and exactly 1e-12 from its second: after a
// triangle on its second corner its loop use starts there, and it would
// not be made again from there.  The writer lists it from a corner that
// keeps it, in the same cyclic order, so every face comes back, and the
// model read back writes the same bytes.
TEST(FileModel, AFaceIsWrittenFromACornerThatKeepsIt)
{
  using Simplices = std::vector<std::vector<std::vector<double>>>;
  const std::vector<std::vector<double>> tie = {{0, 0, 0}, {0.001, 0.001, 0}, {0.002, 0.003, 0}};
  const std::vector<std::vector<double>> onSecond = {{0.001, 0.001, 0}, {0.001, 0.001, 1}, {0.001, 1, 0}};
  auto pos = [](const std::vector<double> &p) { return WlzDVertex3{p[0], p[1], p[2]}; };
  ASSERT_GT(WlzGeomTriangleAreaSq3D(pos(tie[0]), pos(tie[1]), pos(tie[2])), 1.0e-12);
  ASSERT_EQ(WlzGeomTriangleAreaSq3D(pos(tie[1]), pos(tie[2]), pos(tie[0])), 1.0e-12);
  const struct
  {
    const char *name;
    Simplices tris;
    int read;
  } cases[] = {{"alone", {tie}, 1}, {"after a triangle on its second corner", {onSecond, tie}, 2}};
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    wlzt::Obj obj(wlzt::ContourObj(WLZ_GMMOD_3D, c.tris));
    EXPECT_EQ(ModelOf(obj)->faceRes.liveCount, (int)c.tris.size());
    WlzErrorNum err;
    const Bytes written = wlzt::WriteBytes(obj.get());
    wlzt::Obj r = ReadOwned(written, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(ModelOf(r)->faceRes.liveCount, c.read);
    EXPECT_EQ(wlzgm::Check(ModelOf(r)).error, "");
    EXPECT_EQ(wlzt::ModelSimplices(ModelOf(obj)), wlzt::ModelSimplices(ModelOf(r)));
    EXPECT_EQ(wlzt::WriteBytes(r.get()), written);
  }
}

// The surface of the cube [0, n]^3 in unit squares, two triangles each,
// in an order and with each triangle turned to a corner drawn from seed by
// the generator's own numbers alone (the same with every library).
std::vector<std::vector<std::vector<double>>> ScrambledCubeSurface(int n, unsigned seed)
{
  std::vector<std::vector<std::vector<double>>> tris;
  for(int a = 0; a < 3; ++a)
  {
    for(int side : {0, n})
    {
      auto at = [&](int i, int j) {
        std::vector<double> p(3);
        p[a] = side;
        p[(a + 1) % 3] = i;
        p[(a + 2) % 3] = j;
        return p;
      };
      for(int i = 0; i < n; ++i)
        for(int j = 0; j < n; ++j)
        {
          auto p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
          if(side) { tris.push_back({p00, p10, p11}); tris.push_back({p00, p11, p01}); }
          else { tris.push_back({p00, p11, p10}); tris.push_back({p00, p01, p11}); }
        }
    }
  }
  std::mt19937 rng(seed);
  for(auto &t : tris) std::rotate(t.begin(), t.begin() + rng() % 3, t.end());
  for(size_t i = tris.size(); i > 1; --i) std::swap(tris[i - 1], tris[rng() % i]);
  return tris;
}

uint64_t Fnv1a(const Bytes &b)
{
  uint64_t h = 1469598103934665603ull;
  for(unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

// obj written has the hash `written`; read back, it is a sound model that
// writes bytes of the hash `rewritten`.
void ExpectWrittenAndRewritten(WlzObject *obj, uint64_t written, uint64_t rewritten)
{
  WlzErrorNum err;
  Bytes b = wlzt::WriteBytes(obj, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(Fnv1a(b), written) << std::hex << "0x" << Fnv1a(b);
  wlzt::Obj r = ReadOwned(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_EQ(wlzgm::Check(ModelOf(r)).error, "");
  Bytes again = wlzt::WriteBytes(r.get(), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(Fnv1a(again), rewritten) << std::hex << "0x" << Fnv1a(again);
}

// A surface built in a scrambled order, where its pieces grow apart and are
// joined in every way, writes the bytes it always wrote, and reads back
// into a model that writes them again as it always did.
TEST(FileModel, ScrambledSurfacesWriteWhatTheyAlwaysWrote)
{
  const struct
  {
    WlzGMModelType type;
    unsigned seed;
    uint64_t written, rewritten;
  } cases[] = {
      {WLZ_GMMOD_3D, 1, 0x4c15372ffe9528e4ull, 0x8dde55ba2b9f4644ull},
      {WLZ_GMMOD_3D, 2, 0x5bb5df14e78528b4ull, 0x9545fc066dcbaf24ull},
      {WLZ_GMMOD_3I, 3, 0x90498343ff29aa15ull, 0x90ad034b178eee15ull},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", order " + std::to_string(c.seed));
    wlzt::Obj obj(wlzt::ContourObj(c.type, ScrambledCubeSurface(6, c.seed)));
    ASSERT_EQ(wlzgm::Check(ModelOf(obj)).error, "");
    EXPECT_EQ(ModelOf(obj)->shellRes.liveCount, 1);
    ExpectWrittenAndRewritten(obj.get(), c.written, c.rewritten);
  }
}

// Contours of every ordinary kind, each edge given once, in an order and
// turned by the generator's own numbers alone (the same with every
// library), at positions exact in binary: a grid, rings of twelve points
// of a circle of radius 5 ((3, 4) and its turns), open polylines and a
// graph of distinct pairs of lattice points, some of them collinear.
// Edges as ((y, x), (y, x)); normals after the corners for 2N.
std::vector<std::vector<std::vector<double>>> ScrambledContours(unsigned seed, bool normals)
{
  std::mt19937 rng(seed);
  std::vector<std::vector<std::vector<double>>> edges;
  auto add = [&](double x0, double y0, double x1, double y1) {
    std::vector<double> a = {y0, x0}, b = {y1, x1};
    if(normals)
      for(auto *p : {&a, &b})
        for(int k = 0; k < 2; ++k) p->push_back((int)(rng() % 9) / 4.0 - 1.0);
    edges.push_back({a, b});
  };
  const int gx = 9, gy = 7;
  for(int i = 0; i < gx; ++i)
    for(int j = 0; j < gy; ++j)
    {
      if(i + 1 < gx) add(i, j, i + 1, j);
      if(j + 1 < gy) add(i, j, i, j + 1);
    }
  const int circle[12][2] = {{5, 0}, {4, 3}, {3, 4}, {0, 5}, {-3, 4}, {-4, 3},
                             {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
  for(int r = 0; r < 3; ++r)
  {
    double cx = 20 + 12 * r + (int)(rng() % 16) / 8.0, cy = (int)(rng() % 16) / 8.0;
    double sc = 1 + (int)(rng() % 4) / 4.0;
    for(int k = 0; k < 12; ++k)
      add(cx + sc * circle[k][0], cy + sc * circle[k][1], cx + sc * circle[(k + 1) % 12][0],
          cy + sc * circle[(k + 1) % 12][1]);
  }
  for(int l = 0; l < 3; ++l)
  {
    double x = -20 + 6 * l, y = -20;
    for(int k = 0; k < 15; ++k)
    {
      double nx = x + (int)(rng() % 17) / 4.0 - 2, ny = y + (int)(rng() % 9) / 4.0 + 0.25;
      add(x, y, nx, ny);
      x = nx;
      y = ny;
    }
  }
  std::set<std::pair<int, int>> seen;
  for(int k = 0; k < 40; ++k)
  {
    int a = (int)(rng() % 20), b = (int)(rng() % 20);
    if(a != b && seen.insert({std::min(a, b), std::max(a, b)}).second)
      add(-30 + a % 5, 30 + a / 5, -30 + b % 5, 30 + b / 5);
  }
  for(auto &e : edges)
    if(rng() & 1) std::swap(e[0], e[1]);
  for(size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[rng() % i]);
  return edges;
}

// Ordinary 2D models, each edge given once, write the bytes they always
// wrote at every hash size, and read back into models that write them
// again as they always did.
TEST(FileModel, ScrambledContoursWriteWhatTheyAlwaysWrote)
{
  const struct
  {
    WlzGMModelType type;
    int hashSize;
    unsigned seed;
    uint64_t written, rewritten;
  } cases[] = {
      {WLZ_GMMOD_2D, 0, 1, 0xba340a8f8343872cull, 0x1a5e92aa24ef2b6cull},
      {WLZ_GMMOD_2D, 1, 2, 0xba00ec2f81cc886cull, 0xd7e2bba8ceca1b5cull},
      {WLZ_GMMOD_2D, 7, 3, 0x7f3b0098b70ae518ull, 0xdba8ea5962ff9c58ull},
      {WLZ_GMMOD_2I, 0, 4, 0xd7266db327c5f009ull, 0xd5b6d484b9d43a19ull},
      {WLZ_GMMOD_2I, 31, 5, 0xdb58af27fa3ef438ull, 0xad225a11dbe10078ull},
      {WLZ_GMMOD_2N, 0, 6, 0xb01a6b08bc12e93cull, 0x1cae65b22ed5360cull},
      {WLZ_GMMOD_2N, 1024, 7, 0x49441160e7d8a03cull, 0x3c36aa26a00030ecull},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", hash " + std::to_string(c.hashSize) +
                 ", order " + std::to_string(c.seed));
    WlzGMModel *m = WlzGMModelNew(c.type, 0, c.hashSize, nullptr);
    ASSERT_NE(m, nullptr);
    for(const auto &e : ScrambledContours(c.seed, c.type == WLZ_GMMOD_2N))
    {
      WlzDVertex2 p[2], n[2];
      for(int j = 0; j < 2; ++j)
      {
        p[j] = WlzDVertex2{e[j][0], e[j][1]};
        if(e[j].size() > 2) n[j] = WlzDVertex2{e[j][2], e[j][3]};
      }
      ASSERT_EQ(c.type == WLZ_GMMOD_2N ? WlzGMModelConstructSimplex2N(m, p, n)
                                       : WlzGMModelConstructSimplex2D(m, p),
                WLZ_ERR_NONE);
    }
    WlzDomain dom;
    dom.ctr = WlzContourNew(nullptr);
    dom.ctr->model = WlzAssignGMModel(m, nullptr);
    wlzt::Obj obj(wlzt::DomainObj(WLZ_CONTOUR, dom));
    ASSERT_EQ(wlzgm::Check(m).error, "");
    ExpectWrittenAndRewritten(obj.get(), c.written, c.rewritten);
  }
}

// A file that lists an edge twice is read with one edge there: the second
// listing joins two vertices that an edge already joins, even where two
// edges leave one of them in its direction.  The vertices are A (0, 1),
// B (1, 1), C (2, 1) as (x, y).
TEST(FileModel, AnEdgeListedTwiceIsReadAsOneEdge)
{
  const struct
  {
    const char *name;
    std::vector<int> ends;
    int edges, loops;
  } cases[] = {
      {"A-B, B-A", {0, 1, 1, 0}, 1, 1},
      {"A-B, A-C, B-C, A-C", {0, 1, 0, 2, 1, 2, 0, 2}, 3, 2},
      {"A-B, A-C, B-C, C-A", {0, 1, 0, 2, 1, 2, 2, 0}, 3, 2},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    B b;
    b.u8(15).u8(15).u8(2).u8(0).i32(3).i32(static_cast<int32_t>(c.ends.size() / 2));
    b.f64(1).f64(0).f64(1).f64(1).f64(1).f64(2);
    for(int v : c.ends) b.i32(v);
    WlzErrorNum err;
    wlzt::Obj r = ReadOwned(b.b, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    wlzgm::Report rep = wlzgm::Check(ModelOf(r));
    ASSERT_EQ(rep.error, "");
    EXPECT_EQ(ModelOf(r)->edgeRes.liveCount, c.edges);
    EXPECT_EQ(rep.loopTs, c.loops);
  }
}

TEST(FileModel, HashSizeFollowsTheVertexCount)
{
  for(int n : {10, 2000})
  {
    B b;
    b.u8(15).u8(15).u8(2).u8(0).i32(n).i32(n - 1);
    for(int i = 0; i < n; ++i) b.f64(0).f64(i);
    for(int i = 0; i + 1 < n; ++i) b.i32(i).i32(i + 1);
    WlzErrorNum err;
    wlzt::Obj r = ReadOwned(b.b, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(ModelOf(r)->vertexHashSize, n < 1024 ? 1024 : n);
    EXPECT_EQ(ModelOf(r)->vertexRes.liveCount, n);
  }
}

// A nearly flat random surface, whose hash chains the tolerant order cannot
// sort as a whole, reads back with a vertex per point and a shell per
// piece, as it was built, and with the same triangles.
TEST(FileModel, NearlyFlatSurfaceReadsBackWithItsVerticesAndShells)
{
  const NearlyFlat f = MakeNearlyFlat(1000, 1000, 3, 1);
  std::vector<std::vector<std::vector<double>>> tris;
  for(const auto &s : f.simplices)
  {
    tris.emplace_back();
    for(int p : s) tris.back().push_back({f.points[p][0], f.points[p][1], f.points[p][2]});
  }
  wlzt::Obj obj(wlzt::ContourObj(WLZ_GMMOD_3D, tris));
  wlzgm::Report built = wlzgm::Check(ModelOf(obj));
  ASSERT_EQ(built.error, "");
  EXPECT_EQ(built.vertices, f.used);
  EXPECT_EQ(built.shells, f.pieces);
  WlzErrorNum err;
  wlzt::Obj r = ReadOwned(wlzt::WriteBytes(obj.get()), &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  wlzgm::Report read = wlzgm::Check(ModelOf(r));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.vertices, built.vertices);
  EXPECT_EQ(read.shells, built.shells);
  EXPECT_EQ(wlzt::ModelSimplices(ModelOf(obj)), wlzt::ModelSimplices(ModelOf(r)));
}

TEST(FileModel, HostileRecords)
{
  auto head = [](int type, int nV, int nS) { return B().u8(15).u8(15).u8(type).u8(0).i32(nV).i32(nS); };
  // No vertices: no model, no error, and nothing after the counts is read.
  long used;
  WlzErrorNum err;
  wlzt::Obj none = ReadOwned(head(2, 0, 5).u8(9).u8(9).b, &err, &used);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ModelOf(none), nullptr);
  EXPECT_EQ(used, 12);
  Bytes twoVertices = B().f64(0).f64(0).f64(0).f64(1).b;
  struct Case { const char *what; Bytes b; WlzErrorNum err; } cases[] = {
      {"contour byte 0", B().u8(15).u8(0).b, WLZ_ERR_EOO},
      {"contour byte 14", B().u8(15).u8(14).b, WLZ_ERR_DOMAIN_TYPE},
      {"model type 7", B().u8(15).u8(15).u8(7).b, WLZ_ERR_DOMAIN_TYPE},
      {"model type 0", B().u8(15).u8(15).u8(0).b, WLZ_ERR_READ_INCOMPLETE},
      {"negative vertices", head(2, -1, 0).b, WLZ_ERR_READ_INCOMPLETE},
      {"negative simplices", head(2, 2, -1).raw(twoVertices).b, WLZ_ERR_READ_INCOMPLETE},
      {"more vertices than bytes", head(4, 1 << 30, 1).raw(Bytes(100, 0)).b, WLZ_ERR_READ_INCOMPLETE},
      {"more simplices than bytes", head(2, 2, 1 << 29).raw(twoVertices).i32(0).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE},
      {"vertex number nVertices", head(2, 2, 1).raw(twoVertices).i32(0).i32(2).b, WLZ_ERR_GMELM_DATA},
      {"vertex number -1", head(2, 2, 1).raw(twoVertices).i32(-1).i32(1).b, WLZ_ERR_GMELM_DATA},
      {"a triangle corner outside", head(4, 3, 1).raw(Bytes(72, 0)).i32(0).i32(1).i32(3).b,
       WLZ_ERR_GMELM_DATA},
      {"a position that is no number",
       head(2, 2, 1).f64(0).f64(NAN).f64(0).f64(1).i32(0).i32(1).b, WLZ_ERR_PARAM_DATA},
      {"an infinite 3D position",
       head(4, 3, 1).f64(INFINITY).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(1).f64(0)
           .i32(0).i32(1).i32(2).b,
       WLZ_ERR_PARAM_DATA},
      {"cut in the simplices", head(2, 2, 2).raw(twoVertices).i32(0).i32(1).i32(1).b,
       WLZ_ERR_READ_INCOMPLETE},
  };
  for(const Case &c : cases)
  {
    EXPECT_EQ(ReadOwned(c.b, &err), nullptr) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
}

// The innermost object of a chain of transformed objects.
WlzObject *Innermost(WlzObject *o)
{
  while(o != nullptr && o->type == WLZ_TRANS_OBJ) o = o->values.obj;
  return o;
}

WlzObject *BareContour()
{
  WlzDomain dom;
  dom.ctr = WlzContourNew(nullptr);
  return wlzt::DomainObj(WLZ_CONTOUR, dom);
}

// A contour without a model, however it came about, is written as the
// record of a model without vertices; that reads back as the same contour,
// and from then on every round trip gives the same bytes.
TEST(FileModel, ContoursWithoutAModelAreWrittenBack)
{
  const Bytes none = B().u8(15).u8(15).u8(2).u8(0).i32(0).i32(0).b;
  auto emptied = [] {
    // A 2N model whose one edge and both vertices were deleted, as the
    // model's deleters leave it.
    WlzObject *o = wlzt::ContourObj(WLZ_GMMOD_2N, {{{0, 0, 1, 0}, {0, 5, 1, 0}}});
    DeleteFirstEdge(o->domain.ctr->model);
    return o;
  };
  auto regress = [] {
    std::FILE *fp = std::fopen(WLZ_TEST_SOURCE_DIR "/fuzz/regress/contour_all_edges_degenerate.wlz", "rb");
    WlzObject *o = fp ? WlzReadObj(fp, nullptr) : nullptr;
    if(fp) std::fclose(fp);
    return o;
  };
  // A transformed object of a 2D translation by (7, 1) around inner.
  auto trans = [](const Bytes &inner) {
    B b;
    b.u8(3).u8(1);
    for(double v : {1, 0, 7, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1}) b.f64(v);
    return b.raw(inner).u8(0).b;
  };
  struct
  {
    const char *what;
    std::function<WlzObject *()> make;
    Bytes first; // the first write; empty where it is not fixed
  } const cases[] = {
      {"the record without vertices, read", [&] { return wlzt::ReadBytes(none, nullptr); }, none},
      {"a new contour", BareContour, none},
      {"a model whose vertices were all deleted", emptied,
       B().u8(15).u8(15).u8(5).u8(0).i32(0).i32(0).b},
      {"a model whose every edge is degenerate", regress, {}},
      {"two transformed objects down",
       [] {
         return wlzt::TransObj(wlzt::TransObj(BareContour(), WLZ_TRANSFORM_2D_AFFINE, 7, 1),
                               WLZ_TRANSFORM_2D_AFFINE, 7, 1);
       },
       trans(trans(none))},
  };
  // One case; a failed assertion ends only its own.
  auto check = [&none](const auto &c) {
    SCOPED_TRACE(c.what);
    wlzt::Obj obj(c.make());
    ASSERT_NE(obj.get(), nullptr);
    WlzErrorNum err;
    Bytes first = wlzt::WriteBytes(obj.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    if(!c.first.empty())
    {
      EXPECT_EQ(first, c.first);
    }
    Bytes bytes = first;
    for(int round = 0; round < 2; ++round)
    {
      long used;
      wlzt::Obj back = ReadOwned(bytes, &err, &used);
      ASSERT_EQ(err, WLZ_ERR_NONE);
      EXPECT_EQ(used, static_cast<long>(bytes.size()));
      ASSERT_NE(Innermost(back.get()), nullptr);
      ASSERT_EQ(Innermost(back.get())->type, WLZ_CONTOUR);
      EXPECT_EQ(Innermost(back.get())->domain.ctr->model, nullptr);
      Bytes again = wlzt::WriteBytes(back.get(), &err);
      ASSERT_EQ(err, WLZ_ERR_NONE);
      if(round == 1)
      {
        EXPECT_EQ(again, bytes) << "read, write, read, write";
      }
      bytes = again;
    }
    // Whatever type the first record gave its empty model, a contour
    // without one comes back as the one record for none.
    if(Innermost(obj.get()) == obj.get())
    {
      EXPECT_EQ(bytes, none);
    }
  };
  for(const auto &c : cases) check(c);
}

TEST(FileModel, WriteErrors)
{
  WlzContour *ctr = WlzContourNew(nullptr);
  WlzDomain dom;
  dom.ctr = ctr;
  wlzt::Obj obj(wlzt::DomainObj(WLZ_CONTOUR, dom));
  WlzErrorNum err;
  // Each refused before anything is written.
  ctr->type = 16;
  EXPECT_EQ(wlzt::WriteBytes(obj.get(), &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  ctr->type = WLZ_CONTOUR;
  WlzDomain none;
  none.core = nullptr;
  wlzt::Obj empty(wlzt::DomainObj(WLZ_CONTOUR, none));
  EXPECT_EQ(wlzt::WriteBytes(empty.get(), &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  // Every failed write after the type byte is reported.
  wlzt::Obj sq(wlzt::ContourObj(WLZ_GMMOD_2N, {{{0, 0, 1, 0}, {0, 1, 0, 1}}}));
  size_t full = wlzt::WriteBytes(sq.get()).size();
  for(size_t lim = 1; lim < full; ++lim)
  {
    WriteStream w(lim);
    EXPECT_EQ(WlzWriteObj(w.fp, sq.get()), WLZ_ERR_WRITE_INCOMPLETE) << lim;
  }
}

}  // namespace
