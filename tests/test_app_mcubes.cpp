// Marching cubes: the tables, the sampling, welding, cubes off the grid, the
// mesh it links, the same result and transcript on any number of threads,
// grids and meshes too large to be had, drawing into a real headless OpenGL
// context, and the OBJ of an extracted sphere read by meshio.
#include "CapturedStdout.h"
#include "ChildProcess.h"
#include "EglContext.h"
#include "FailingNew.h"
#include "MarchingCubes.h"
#include "MeshCountLimit.h"
#include "MeshLinks.h"
#include "NoiseVolume.h"
#include "PhysicalMemoryLimit.h"
#include "RoomSweep.h"
#include "Sanitized.h"
#include "VOLIO.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using Field = std::function<int(int, int, int)>;

// A one-byte volume x by y by z (columns, rows, planes) filled from f(i, j, k).
std::unique_ptr<Volume> volume(int x, int y, int z, const Field &f)
{
  std::unique_ptr<Volume> v(new Volume);
  v->x = v->res_x = x;
  v->y = v->res_y = y;
  v->z = v->res_z = z;
  EXPECT_TRUE(v->allocate());
  for(int k = 0; k < z; ++k)
    for(int j = 0; j < y; ++j)
      for(int i = 0; i < x; ++i)
        v->data[v->index(i, j, k)] = static_cast<unsigned char>(f(i, j, k));
  return v;
}

// Ten grey levels per voxel of distance from the volume's centre.
std::unique_ptr<Volume> sphere(int size)
{
  const double c = (size - 1) / 2.0;
  return volume(size, size, size, [c](int i, int j, int k) {
    const double d = std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c));
    return static_cast<int>(std::min(255.0, 10.0 * d));
  });
}

// Random bytes inside, 255 (outside any surface below it) on the border that
// the grid's first and last points read.
std::unique_ptr<Volume> noise(int size, std::uint32_t seed, bool binary)
{
  std::unique_ptr<Volume> v(new Volume);
  EXPECT_TRUE(fill_noise(*v, size, seed, binary));
  return v;
}

// Runs the extractor quietly.
void extract(MarchingCubes &mc, float resolution, float threshold)
{
  captured([&]() { mc.run(resolution, threshold); });
}

// Every face edge lies in exactly two faces, once in each direction.
::testing::AssertionResult closed_and_oriented(const Mesh &m)
{
  std::map<std::pair<int, int>, int> directed;
  for(int f = 0; f < m.nf; ++f)
  {
    const int *ix = m.faces[static_cast<std::size_t>(f)].idx;
    for(int k = 0; k < 3; ++k)
      ++directed[{ix[k], ix[(k + 1) % 3]}];
  }
  for(const auto &e : directed)
  {
    const auto back = directed.find({e.first.second, e.first.first});
    if(e.second != 1 || back == directed.end() || back->second != 1)
      return ::testing::AssertionFailure() << "edge " << e.first.first << "-" << e.first.second << " used "
                                           << e.second << " times, its reverse "
                                           << (back == directed.end() ? 0 : back->second);
  }
  return ::testing::AssertionSuccess();
}

// The number of vertex pairs closer than eps: twins that should have welded.
int twins(const Mesh &m, float eps)
{
  std::vector<Vec4> v(m.vertices.begin(), m.vertices.begin() + m.nv);
  std::sort(v.begin(), v.end(), [](const Vec4 &a, const Vec4 &b) { return a.x < b.x; });
  int count = 0;
  for(std::size_t a = 0; a < v.size(); ++a)
    for(std::size_t b = a + 1; b < v.size() && v[b].x - v[a].x < eps; ++b)
      if(std::fabs(v[b].y - v[a].y) < eps && std::fabs(v[b].z - v[a].z) < eps)
        ++count;
  return count;
}

bool same_bits(const Vec4 &a, const Vec4 &b)
{
  return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
         std::memcmp(&a.z, &b.z, sizeof(float)) == 0 && std::memcmp(&a.w, &b.w, sizeof(float)) == 0;
}

::testing::AssertionResult identical(const Mesh &a, const Mesh &b)
{
  if(a.nv != b.nv || a.nf != b.nf || a.vertices.size() != b.vertices.size() || a.faces.size() != b.faces.size())
    return ::testing::AssertionFailure() << "counts " << a.nv << "/" << a.nf << " against " << b.nv << "/" << b.nf;
  for(std::size_t i = 0; i < a.vertices.size(); ++i)
    if(!same_bits(a.vertices[i], b.vertices[i]) || !same_bits(a.normals[i], b.normals[i]) ||
       !same_bits(a.colors[i], b.colors[i]))
      return ::testing::AssertionFailure() << "vertex " << i << " differs";
  for(std::size_t f = 0; f < a.faces.size(); ++f)
    for(int k = 0; k < 3; ++k)
      if(a.faces[f].idx[k] != b.faces[f].idx[k])
        return ::testing::AssertionFailure() << "face " << f << " differs";
  return ::testing::AssertionSuccess();
}

// Every corner points at its vertex in the final array, one face pointer per face.
::testing::AssertionResult linked(const Mesh &m)
{
  const std::string fault = link_fault(m);
  if(!fault.empty())
    return ::testing::AssertionFailure() << fault;
  return ::testing::AssertionSuccess();
}

// The configuration of grid cube (i, j, k), from the extractor's own samples.
int configuration(const MarchingCubes &mc, int i, int j, int k)
{
  int config = 0;
  for(int c = 0; c < 8; ++c)
  {
    const float *o = MarchingCubes::corner_offsets[c];
    const float v = mc.sample((i + o[0]) * mc.step, (j + o[1]) * mc.step, (k + o[2]) * mc.step);
    config |= v <= mc.threshold ? 1 << c : 0;
  }
  return config;
}
}  // namespace

// ---------------------------------------------------------------- tables

TEST(MarchingCubesTables, RowsByWhichTheClassicTableIsKnown)
{
  const struct
  {
    int row;
    std::vector<int> edges;
  } cases[] = {
    {0, {}},
    {255, {}},
    {1, {0, 8, 3}},
    {2, {0, 1, 9}},
    {3, {1, 8, 3, 9, 8, 1}},
    {4, {1, 2, 10}},
    {7, {2, 8, 3, 2, 10, 8, 10, 9, 8}},
    {8, {3, 11, 2}},
    {15, {9, 8, 10, 10, 8, 11}},
    {16, {4, 7, 8}},
    {128, {7, 6, 11}},
    {127, {7, 11, 6}},
    {254, {0, 3, 8}},
  };
  for(const auto &c : cases)
  {
    const int *row = MarchingCubes::triangle_table[c.row];
    const std::vector<int> got(row, std::find(row, row + 16, -1));
    EXPECT_EQ(got, c.edges) << "row " << c.row;
    EXPECT_TRUE(std::all_of(row + got.size(), row + 16, [](int e) { return e == -1; })) << "row " << c.row;
  }
  EXPECT_EQ(MarchingCubes::edge_flags[0], 0);
  EXPECT_EQ(MarchingCubes::edge_flags[255], 0);
  EXPECT_EQ(MarchingCubes::edge_flags[1], 0x109);
  EXPECT_EQ(MarchingCubes::edge_flags[15], 0xf00);
}

TEST(MarchingCubesTables, EveryRowCutsExactlyTheEdgesThatChangeSide)
{
  for(int e = 0; e < 12; ++e)
  {
    const int c1 = MarchingCubes::edge_corners[e][0], c2 = MarchingCubes::edge_corners[e][1];
    for(int a = 0; a < 3; ++a)
      EXPECT_EQ(MarchingCubes::edge_directions[e][a],
                MarchingCubes::corner_offsets[c2][a] - MarchingCubes::corner_offsets[c1][a])
        << "edge " << e;
  }
  for(int i = 0; i < 256; ++i)
  {
    int flags = 0;
    for(int e = 0; e < 12; ++e)
    {
      const int c1 = MarchingCubes::edge_corners[e][0], c2 = MarchingCubes::edge_corners[e][1];
      flags |= (((i >> c1) ^ (i >> c2)) & 1) << e;
    }
    EXPECT_EQ(MarchingCubes::edge_flags[i], flags) << "configuration " << i;
    int named = 0, count = 0;
    for(const int *row = MarchingCubes::triangle_table[i]; count < 16 && row[count] >= 0; ++count)
      named |= 1 << row[count];
    EXPECT_EQ(named, flags) << "configuration " << i;
    EXPECT_EQ(count % 3, 0) << "configuration " << i;
    EXPECT_LE(count, 15) << "configuration " << i;
  }
}

// All 256 configurations side by side: any wrong row or winding opens a seam.
TEST(MarchingCubesTables, RandomFieldsGiveClosedOrientedSurfacesInEveryConfiguration)
{
  std::set<int> seen;
  for(std::uint32_t seed = 1; seed <= 4; ++seed)
  {
    for(bool binary : {false, true})
    {
      auto v = noise(20, seed, binary);
      MarchingCubes mc;
      mc.vol = v.get();
      extract(mc, 1.0f, 127.5f);
      ASSERT_EQ(mc.n, 20);
      ASSERT_GT(mc.mesh.nf, 1000);
      EXPECT_TRUE(closed_and_oriented(mc.mesh)) << "seed " << seed << (binary ? " binary" : "");
      EXPECT_EQ(twins(mc.mesh, 1e-6f), 0);
      for(int i = 0; i < mc.n; ++i)
        for(int j = 0; j < mc.n; ++j)
          for(int k = 0; k < mc.n; ++k)
            seen.insert(configuration(mc, i, j, k));
    }
  }
  EXPECT_EQ(seen.size(), 256u);
}

// ---------------------------------------------------------------- sampling

TEST(MarchingCubesSampling, GridYRunsAlongTheVolumesZEachAxisScaledByItsOwnSize)
{
  // Voxel (i, j, k) of a 5 x 6 x 7 volume holds i + 5 j + 30 k.
  auto v = volume(5, 6, 7, [](int i, int j, int k) { return i + 5 * j + 30 * k; });
  MarchingCubes mc;
  mc.vol = v.get();
  mc.n = 4;
  const struct
  {
    float a, b, c;
    int voxel;
  } cases[] = {
    {0, 0, 0, 0},
    {1, 0, 0, 3},          // trunc(3/4 * 4)
    {0, 0, 1, 5 * 3},      // grid z: rows, trunc(3/4 * 5)
    {0, 1, 0, 30 * 4},     // grid y: planes, trunc(3/4 * 6)
    {0.5f, 0.5f, 0.5f, 1 + 5 * 1 + 30 * 2},
    {1.25f, 1.25f, 1.25f, 3 + 5 * 4 + 30 * 5},  // 1 + 1/n stays inside
    {-0.5f, -1, -0.25f, 0},  // below the grid: voxel 0 of that axis
    {9, 9, 9, 4 + 5 * 5 + 30 * 6},  // far beyond: the last voxel, never past it
  };
  for(const auto &c : cases)
    EXPECT_EQ(mc.sample(c.a, c.b, c.c), static_cast<float>(c.voxel)) << c.a << " " << c.b << " " << c.c;

  // A surface across the volume's z is a plane of constant grid y.
  auto layers = volume(8, 8, 8, [](int, int, int k) { return k < 4 ? 0 : 200; });
  MarchingCubes planes;
  planes.vol = layers.get();
  extract(planes, 1.0f, 100.0f);
  ASSERT_GT(planes.mesh.nv, 0);
  std::set<float> xs, ys, zs;
  for(const Vec4 &p : planes.mesh.vertices)
  {
    xs.insert(p.x);
    ys.insert(p.y);
    zs.insert(p.z);
  }
  EXPECT_EQ(ys.size(), 1u);
  EXPECT_EQ(xs.size(), 9u);
  EXPECT_EQ(zs.size(), 9u);
}

TEST(MarchingCubesSampling, GridSizeIsTheDoubleProductTruncated)
{
  auto v = volume(10, 3, 3, [](int, int, int) { return 0; });
  const struct
  {
    float resolution;
    int n;
  } cases[] = {{0.7f, 6}, {1.0f, 10}, {0.5f, 5}, {0.09f, 0}, {0.0f, 0}, {-0.35f, -3}};
  for(const auto &c : cases)
  {
    MarchingCubes mc;
    mc.vol = v.get();
    const std::string out = captured([&]() { mc.run(c.resolution, 0.0f); });
    EXPECT_EQ(mc.n, c.n) << c.resolution;
    EXPECT_EQ(mc.step, c.n != 0 ? 1.0f / static_cast<float>(c.n) : 0.0f);
    EXPECT_EQ(mc.mesh.nf, 0);
    if(c.n <= 0)
    {
      // No cubes and no progress, only the heading.
      char head[128];
      std::snprintf(head, sizeof head, "\nApplying Marching Cubes: (resolution: %.2f, threshold: 0.00)\n",
                    static_cast<double>(c.resolution));
      EXPECT_EQ(out, head);
    }
  }
  EXPECT_EQ(static_cast<int>(10 * 0.7f), 7);  // what a float product would give
}

TEST(MarchingCubesSampling, UniformVolumesAndASingleCubeGiveNoFaces)
{
  auto zeros = volume(6, 6, 6, [](int, int, int) { return 0; });
  auto ramp = volume(6, 6, 6, [](int i, int j, int k) { return 40 * i + 7 * j + k; });
  const struct
  {
    Volume *v;
    float resolution, threshold;
  } cases[] = {
    {zeros.get(), 1.0f, 0.0f},    // every corner at the threshold
    {zeros.get(), 1.0f, 100.0f},  // every corner below
    {zeros.get(), 1.0f, -1.0f},   // every corner above
    {ramp.get(), 1.0f / 6.0f, 50.0f},  // n = 1: every sample reads voxel 0
  };
  for(const auto &c : cases)
  {
    MarchingCubes mc;
    mc.vol = c.v;
    extract(mc, c.resolution, c.threshold);
    EXPECT_GT(mc.n, 0);
    EXPECT_EQ(mc.mesh.nv, 0);
    EXPECT_EQ(mc.mesh.nf, 0);
    EXPECT_EQ(mc.welded.size(), 0u);
  }
}

TEST(MarchingCubesSampling, AVolumeWithoutItsBufferReadsAsZeros)
{
  Volume empty;
  empty.x = empty.y = empty.z = 8;  // no buffer at all
  auto shortened = volume(8, 8, 8, [](int i, int, int) { return 20 * i; });
  shortened->data_size = 100;  // fewer bytes than voxels
  for(Volume *v : {&empty, shortened.get()})
  {
    MarchingCubes mc;
    mc.vol = v;
    EXPECT_EQ(mc.sample(1, 1, 1), 0.0f);
    extract(mc, 1.0f, 50.0f);
    EXPECT_EQ(mc.n, 8);
    EXPECT_EQ(mc.mesh.nf, 0);
  }
  MarchingCubes none;
  extract(none, 1.0f, 50.0f);
  EXPECT_EQ(none.n, 0);
  EXPECT_EQ(none.sample(0.5f, 0.5f, 0.5f), 0.0f);
}

TEST(MarchingCubesSampling, EdgeOffsetGradientAndReset)
{
  MarchingCubes mc;
  EXPECT_EQ(mc.edge_offset(0, 100, 25), 0.25f);
  EXPECT_EQ(mc.edge_offset(100, 0, 25), 0.75f);
  EXPECT_EQ(mc.edge_offset(7, 7, 3), 0.5f);

  // Rising by 10 per column, 2 per row, 1 per plane (grid x, z, y).
  auto v = volume(11, 11, 11, [](int i, int j, int k) { return 10 * i + 2 * j + k; });
  mc.vol = v.get();
  mc.n = 11;
  mc.step = 1.0f / 11;
  Vec4 g(9, 9, 9, 3);
  mc.gradient(g, 0.5f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(g.x, -20.0f);  // toward lower values, two voxels apart
  EXPECT_FLOAT_EQ(g.y, -2.0f);   // grid y: the volume's planes
  EXPECT_FLOAT_EQ(g.z, -4.0f);   // grid z: the volume's rows
  EXPECT_EQ(g.w, 3.0f);

  mc.threshold = 5;
  mc.reset();
  EXPECT_EQ(mc.n, 0);
  EXPECT_EQ(mc.step, 0.0f);
  EXPECT_EQ(mc.threshold, 0.0f);
}

// ---------------------------------------------------------------- one cube

namespace
{
// Five voxels a side, so that at n = 2 the grid points 0, 1, 2 read voxels
// 0, 1, 2: grid corner (0, 0, 0) holds 0, every other corner 100.
std::unique_ptr<Volume> one_corner()
{
  return volume(5, 5, 5, [](int i, int j, int k) { return i + j + k == 0 ? 0 : 100; });
}
}  // namespace

TEST(MarchingCubesCube, OneCornerGivesOneTriangleAtQuarterEdges)
{
  auto v = one_corner();
  MarchingCubes mc;
  mc.vol = v.get();
  extract(mc, 0.4f, 25.0f);
  ASSERT_EQ(mc.n, 2);
  ASSERT_EQ(mc.mesh.nv, 3);
  ASSERT_EQ(mc.mesh.nf, 1);
  // Edges 0, 8, 3 in that order, a quarter of the cube's 0.5 from corner 0.
  const Vec4 expect[3] = {Vec4(0.125f, 0, 0, 0), Vec4(0, 0, 0.125f, 1), Vec4(0, 0.125f, 0, 2)};
  for(int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(same_bits(mc.mesh.vertices[static_cast<std::size_t>(i)], expect[i])) << i;
    EXPECT_EQ(mc.mesh.faces[0].idx[i], i);
    const Vec4 &c = mc.mesh.colors[static_cast<std::size_t>(i)];
    EXPECT_TRUE(same_bits(c, Vec4(0.5f, 0.5f, 0.7f, 1.0f)));
    EXPECT_EQ(mc.mesh.normals[static_cast<std::size_t>(i)].w, 1.0f);
  }
  // Central differences toward lower values: back toward corner 0.
  EXPECT_TRUE(same_bits(mc.mesh.normals[0], Vec4(-100, -100, -100, 1)));
  EXPECT_TRUE(same_bits(mc.mesh.faces[0].normal, Vec4(0, 0, 0, 0)));
  EXPECT_TRUE(linked(mc.mesh));
}

TEST(MarchingCubesCube, ACornerAtTheThresholdCollapsesItsTriangle)
{
  auto v = one_corner();
  MarchingCubes mc;
  mc.vol = v.get();
  extract(mc, 0.4f, 0.0f);
  // t = 0 on all three edges: one vertex on the corner, the triple dropped.
  EXPECT_EQ(mc.mesh.nv, 1);
  EXPECT_EQ(mc.mesh.nf, 0);
  EXPECT_TRUE(same_bits(mc.mesh.vertices[0], Vec4(0, 0, 0, 0)));

  // On a sphere whose threshold equals voxel values every kept face has
  // three different vertices, and the rest still welds into one surface.
  auto s = sphere(24);
  MarchingCubes at;
  at.vol = s.get();
  extract(at, 1.0f, 80.0f);
  ASSERT_GT(at.mesh.nf, 100);
  for(const Triangle &t : at.mesh.faces)
    EXPECT_TRUE(t.idx[0] != t.idx[1] && t.idx[1] != t.idx[2] && t.idx[0] != t.idx[2]);
  EXPECT_EQ(twins(at.mesh, 1e-6f), 0);
}

TEST(MarchingCubesCube, TheWeldKeepsIndicesBeyondWhatAFloatHolds)
{
  // 2^24 + 1 is the first index a float cannot carry.
  auto v = one_corner();
  MarchingCubes mc;
  mc.vol = v.get();
  mc.n = 2;
  mc.step = 0.5f;
  mc.threshold = 25.0f;
  const int big = (1 << 24) + 1;
  EXPECT_EQ(mc.welded.find_or_add(Vec4(0.125f, 0, 0, 1), big), -1);
  mc.march_cube(0, 0, 0, 0.5f);
  ASSERT_EQ(mc.mesh.faces.size(), 1u);
  EXPECT_EQ(mc.mesh.faces[0].idx[0], big);
  EXPECT_EQ(mc.mesh.faces[0].idx[1], 0);
  EXPECT_EQ(mc.mesh.faces[0].idx[2], 1);
  EXPECT_EQ(mc.mesh.vertices.size(), 2u);
}

TEST(MarchingCubesCube, ACubeOffTheGridIsCutWhereItLies)
{
  // Column 0 holds 0, column 1 holds 100: at n = 1000 grid x below about
  // 1.001 reads column 0 and above it column 1.  The cube of side 0.5 with
  // corner 0 at (0.6, 0.1, 0.2) has its x = 0.6 face at 0, its x = 1.1 face
  // at 100; at threshold 25 each of its four x edges is cut a quarter of
  // the way: at x = 0.6 + 0.25 * 0.5 = 0.725.  A cube moved to the nearest
  // grid point (0.5, 0, 0.5) would read 0 at every corner and cut nothing.
  auto v = volume(2, 2, 2, [](int i, int, int) { return i == 0 ? 0 : 100; });
  MarchingCubes mc;
  mc.vol = v.get();
  mc.n = 1000;
  mc.step = 0.001f;
  mc.threshold = 25.0f;
  mc.march_cube(0.6f, 0.1f, 0.2f, 0.5f);
  ASSERT_EQ(mc.mesh.vertices.size(), 4u);
  ASSERT_EQ(mc.mesh.faces.size(), 2u);
  std::set<std::pair<float, float>> corners;
  for(const Vec4 &p : mc.mesh.vertices)
  {
    EXPECT_FLOAT_EQ(p.x, 0.725f);
    corners.insert({p.y, p.z});
  }
  const std::set<std::pair<float, float>> expect = {
    {0.1f, 0.2f}, {0.1f, 0.5f + 0.2f}, {0.5f + 0.1f, 0.2f}, {0.5f + 0.1f, 0.5f + 0.2f}};
  EXPECT_EQ(corners, expect);
  for(const Triangle &t : mc.mesh.faces)
    for(int k = 0; k < 3; ++k)
      EXPECT_LT(t.idx[k], 4);

  // The same cube again finds its own vertices: welded, nothing new.
  mc.march_cube(0.6f, 0.1f, 0.2f, 0.5f);
  EXPECT_EQ(mc.mesh.vertices.size(), 4u);
  EXPECT_EQ(mc.mesh.faces.size(), 4u);
}

TEST(MarchingCubesCube, CubesOnTheGridStillWeldWithTheirNeighbours)
{
  // Corners with y = z = 0 hold 0, all others 100: the cubes at grid x 0
  // and 1 each cut four edges, two of them on the face they share.
  auto v = volume(5, 5, 5, [](int, int j, int k) { return j + k == 0 ? 0 : 100; });
  MarchingCubes mc;
  mc.vol = v.get();
  mc.n = 2;
  mc.step = 0.5f;
  mc.threshold = 25.0f;
  mc.march_cube(0.0f, 0.0f, 0.0f, 0.5f);
  mc.march_cube(0.5f, 0.0f, 0.0f, 0.5f);
  EXPECT_EQ(mc.mesh.vertices.size(), 6u);
  EXPECT_EQ(mc.mesh.faces.size(), 4u);
  mc.mesh.nv = static_cast<int>(mc.mesh.vertices.size());
  EXPECT_EQ(twins(mc.mesh, 1e-6f), 0);
}

// ---------------------------------------------------------------- surfaces

TEST(MarchingCubesSurface, NeighboursShareEveryVertexOfAClosedSphere)
{
  for(int size : {24, 33})
  {
    auto v = sphere(size);
    MarchingCubes mc;
    mc.vol = v.get();
    extract(mc, 1.0f, 80.5f);
    ASSERT_GT(mc.mesh.nf, 500);
    EXPECT_TRUE(closed_and_oriented(mc.mesh)) << size;
    EXPECT_EQ(twins(mc.mesh, 1e-6f), 0) << size;
    // Euler characteristic of a sphere: V - E + F = 2, with E = 3F / 2.
    EXPECT_EQ(2 * mc.mesh.nv - mc.mesh.nf, 4) << size;
    std::vector<bool> used(static_cast<std::size_t>(mc.mesh.nv), false);
    for(const Triangle &t : mc.mesh.faces)
      for(int k = 0; k < 3; ++k)
        used[static_cast<std::size_t>(t.idx[k])] = true;
    for(int i = 0; i < mc.mesh.nv; ++i)
    {
      const std::size_t u = static_cast<std::size_t>(i);
      EXPECT_EQ(mc.mesh.vertices[u].w, static_cast<float>(i));
      EXPECT_TRUE(same_bits(mc.mesh.colors[u], Vec4(0.5f, 0.5f, 0.7f, 1.0f)));
      EXPECT_TRUE(used[u]);
    }
    // Faces wind so that their normal leans the way the field falls.
    for(Triangle &t : mc.mesh.faces)
    {
      t.compute_normal();
      const Vec4 &g = mc.mesh.normals[static_cast<std::size_t>(t.idx[0])];
      EXPECT_GT(t.normal.dot(g), 0.0f);
    }
    EXPECT_TRUE(linked(mc.mesh));
    EXPECT_EQ(mc.welded.size(), 0u);
  }
}

TEST(MarchingCubesSurface, ASecondRunAppendsAnUnweldedCopy)
{
  auto v = sphere(20);
  MarchingCubes mc;
  mc.vol = v.get();
  extract(mc, 1.0f, 60.5f);
  const Mesh first(mc.mesh);
  const int nv = first.nv, nf = first.nf;
  ASSERT_GT(nf, 0);
  extract(mc, 1.0f, 60.5f);
  ASSERT_EQ(mc.mesh.nv, 2 * nv);
  ASSERT_EQ(mc.mesh.nf, 2 * nf);
  for(int i = 0; i < nv; ++i)
  {
    const Vec4 &a = first.vertices[static_cast<std::size_t>(i)];
    const Vec4 &b = mc.mesh.vertices[static_cast<std::size_t>(nv + i)];
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.w, static_cast<float>(nv + i));
  }
  for(int f = 0; f < nf; ++f)
    for(int k = 0; k < 3; ++k)
      EXPECT_EQ(mc.mesh.faces[static_cast<std::size_t>(nf + f)].idx[k],
                first.faces[static_cast<std::size_t>(f)].idx[k] + nv);
  EXPECT_TRUE(linked(mc.mesh));
}

// The march cube by cube, in the order run takes them, through march_cube's
// own weld: run on any number of threads gives exactly this.
TEST(MarchingCubesSurface, ThreadsGiveTheOneCubeAtATimeResultAndTranscript)
{
  auto ball = sphere(30);
  auto grain = noise(18, 7, false);
  const struct
  {
    Volume *v;
    float resolution, threshold;
  } cases[] = {{ball.get(), 1.0f, 90.5f}, {ball.get(), 0.8f, 100.0f}, {grain.get(), 1.0f, 127.5f}};
  for(const auto &c : cases)
  {
    MarchingCubes ref;
    ref.vol = c.v;
    ref.n = static_cast<int>(static_cast<double>(c.v->x) * static_cast<double>(c.resolution));
    ref.step = 1.0f / static_cast<float>(ref.n);
    ref.threshold = c.threshold;
    std::string expect;
    char head[128];
    std::snprintf(head, sizeof head, "\nApplying Marching Cubes: (resolution: %.2f, threshold: %.2f)\n",
                  static_cast<double>(c.resolution), static_cast<double>(c.threshold));
    expect = head;
    expect += captured([&]() {
      for(int i = 0; i < ref.n; ++i)
      {
        progress(static_cast<float>(i), static_cast<float>(ref.n));
        for(int j = 0; j < ref.n; ++j)
          for(int k = 0; k < ref.n; ++k)
            ref.march_cube(i * ref.step, j * ref.step, k * ref.step, ref.step);
      }
    });
    ref.mesh.nv = static_cast<int>(ref.mesh.vertices.size());
    ref.mesh.nf = static_cast<int>(ref.mesh.faces.size());
    ASSERT_GT(ref.mesh.nf, 0);
    for(int workers : {1, 2, 3, 8, 0})
    {
      MarchingCubes mc;
      mc.vol = c.v;
      mc.workers = workers;
      const std::string out = captured([&]() { mc.run(c.resolution, c.threshold); });
      EXPECT_EQ(mc.n, ref.n);
      EXPECT_TRUE(identical(mc.mesh, ref.mesh)) << "workers " << workers;
      EXPECT_EQ(out, expect) << "workers " << workers;
    }
  }
}

// ---------------------------------------------------------------- limits

TEST(MarchingCubesLimits, AGridWhoseTablesCannotBeHadIsRefusedBeforeAnyIsMade)
{
  // 10 columns at resolution 1e8: 10^9 cubes a side, whose tables alone are
  // some 24 GB.  Run in a child, so that an abort is a failure, not the end
  // of the tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      auto v = sphere(10);
      MarchingCubes mc;
      mc.vol = v.get();
      extract(mc, 1.0f, 20.5f);
      const Mesh before(mc.mesh);
      const std::string out = captured([&]() { mc.run(1e8f, 20.5f); });
      const bool ok = before.nf > 0 && mc.n == 1000000000 && identical(mc.mesh, before) && linked(mc.mesh) &&
                      out.find("ERROR: a grid of 1000000000 cubes a side needs more memory than this machine has") !=
                        std::string::npos &&
                      out.find("[MarchingCubes::run()]") != std::string::npos;
      std::fprintf(stderr, "%s", ok ? "refused\n" : out.c_str());
      std::exit(ok ? 0 : 1);
    },
    testing::ExitedWithCode(0), "refused");
}

TEST(MarchingCubesLimits, TheGridAloneDecidesARefusalAndWorkersBeyondMemoryAreNotUsed)
{
  // A grid of 100 cubes a side, whose march holds some 200 KB on one
  // worker and about ten times that on 64, on machines of 400 KB and of
  // 100 KB: the first marches it on any worker count, the second refuses it
  // on all, and neither the mesh nor the transcript shows the workers asked
  // for.
  auto v = sphere(10);
  MarchingCubes ref;
  ref.vol = v.get();
  ref.workers = 1;
  const std::string marched = captured([&]() { ref.run(10.0f, 20.5f); });
  ASSERT_EQ(ref.n, 100);
  ASSERT_GT(ref.mesh.nf, 0);
  std::string refused;
  for(int workers : {1, 3, 64})
  {
    SCOPED_TRACE("workers " + std::to_string(workers));
    MarchingCubes mc;
    mc.vol = v.get();
    mc.workers = workers;
    std::string out;
    {
      PhysicalMemoryLimit limit(400 << 10);
      out = captured([&]() { mc.run(10.0f, 20.5f); });
    }
    EXPECT_EQ(out, marched);
    EXPECT_TRUE(identical(mc.mesh, ref.mesh));

    MarchingCubes small;
    small.vol = v.get();
    small.workers = workers;
    extract(small, 1.0f, 20.5f);
    const Mesh before(small.mesh);
    {
      PhysicalMemoryLimit limit(100 << 10);
      out = captured([&]() { small.run(10.0f, 20.5f); });
    }
    EXPECT_NE(out.find("ERROR: a grid of 100 cubes a side needs more memory than this machine has ("), std::string::npos)
      << out;
    EXPECT_NE(out.find(" MB here)... [MarchingCubes::run()]\n"), std::string::npos) << out;
    if(refused.empty())
      refused = out;
    EXPECT_EQ(out, refused);
    EXPECT_TRUE(identical(small.mesh, before));
    EXPECT_TRUE(linked(small.mesh));
  }
}

// Under an address-space limit (RLIMIT_AS) a little above what the process
// has mapped, a march that asks for 64 workers starts those that have room
// for their stacks and slabs and gives the surface and transcript of one
// worker without a limit.  Each limit is set in a child of its own.
TEST(MarchingCubesLimits, UnderAnAddressSpaceLimitTheWorkersThatFitMarchTheSameSurface)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than these limits leave";
  auto v = sphere(64);
  MarchingCubes ref;
  ref.vol = v.get();
  ref.workers = 1;
  const std::string marched = captured([&]() { ref.run(2.0f, 200.5f); });
  ASSERT_EQ(ref.n, 128);
  ASSERT_GT(ref.mesh.nf, 0);
  for(long extra_mb : {24, 40, 64, 128, 512})
  {
    SCOPED_TRACE(std::to_string(extra_mb) + " MB above what is mapped");
    const TimedRun r = run_with_room(extra_mb * 1024, [&](long) {
      MarchingCubes mc;
      mc.vol = v.get();
      mc.workers = 64;
      std::string out;
      if(const int status = captured_under_limit([&]() { mc.run(2.0f, 200.5f); }, &out))
        return status;
      if(out == marched && identical(mc.mesh, ref.mesh) && linked(mc.mesh))
        return 0;
      std::fprintf(stderr, "%s", out.c_str());
      return 1;
    });
    EXPECT_EQ(r.status, 0) << "signal " << r.signal << "\n" << r.out;
  }
}

// Marches of noise volumes, whose planes are full of cuts, each in a program
// of its own (drivers/march_with_workers.cpp) under an address-space limit
// (RLIMIT_AS) set before it starts, as "ulimit -v" sets it for a user's
// program.  First the lowest limit at which one worker marches the volume,
// to within 64 KB; then more workers at that limit and above, each limit
// tried more than once, while threads of the test's own keep every
// processor busy: each run gives the one-worker surface and console lines.
// A march that runs out of memory on several workers is made again on
// fewer, and nothing the first took may leave the next less room than a
// first march has; nor may what the workers' threads cost once they are
// gone.
TEST(MarchingCubesLimits, WhereOneWorkerMarchesNoiseUnderALimitAnyWorkersMarchItTheSame)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than these limits leave";
  // Every MB up to 40 MB above, where room runs shortest, then every 4 MB up
  // to 100 MB above.
  std::vector<long> sweep;
  for(long mb = 0; mb <= 100; mb += mb < 40 ? 1 : 4)
    sweep.push_back(mb * 1024);
  const struct
  {
    int size;
    std::vector<int> workers;
    std::vector<long> above_kb;  // the limits tried, above one worker's lowest
    int tries;
  } cases[] = {
    {64, {8, 64}, sweep, 2},
    {96, {2, 64}, {0, 64, 1024, 4096}, 3},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.size) + "^3 noise");
    Volume v;
    ASSERT_TRUE(fill_noise(v, c.size, 12345u, false));
    MarchingCubes ref;
    ref.vol = &v;
    ref.workers = 1;
    std::string expect = captured([&]() { ref.run(1.0f, 127.5f); });
    ASSERT_GT(ref.mesh.nf, 100000);
    char digest[32];
    std::snprintf(digest, sizeof digest, "digest %016" PRIx64 "\n", mesh_digest(ref.mesh));
    expect += digest;
    auto march = [&](int workers, long kb) {
      return run_program_under_limit(kb, {WLZ_MARCH_DRIVER, std::to_string(c.size), std::to_string(workers)});
    };
    auto marched = [&](const TimedRun &r) { return r.status == 0 && r.out == expect; };

    const long lowest = least_limit(0, 2L << 20, 64, [&](long kb) { return marched(march(1, kb)); });
    ASSERT_LT(lowest, 2L << 20) << "one worker marched at no limit up to 2 GB";
    const TimedRun below = march(1, lowest - 64);
    EXPECT_EQ(below.status, 1) << "64 KB below one worker's lowest limit, " << lowest << " KB: signal " << below.signal
                               << "\n" << below.out;
    EXPECT_NE(below.out.find("ERROR: not enough memory for the surface... [MarchingCubes::run()]"), std::string::npos);

    std::vector<long> limits;
    for(long kb : c.above_kb)
      for(int t = 0; t < c.tries; ++t)
        limits.push_back(lowest + kb);
    for(int workers : c.workers)
    {
      SCOPED_TRACE(std::to_string(workers) + " workers asked for, one worker's lowest limit " +
                   std::to_string(lowest) + " KB");
      std::vector<TimedRun> runs;
      {
        BusyProcessors busy;
        runs = run_each(limits, [&](long kb) { return march(workers, kb); });
      }
      int failed = 0;
      for(std::size_t i = 0; i < runs.size(); ++i)
        if(!marched(runs[i]) && ++failed <= 5)
          ADD_FAILURE() << (limits[i] - lowest) << " KB above: status " << runs[i].status << ", signal "
                        << runs[i].signal << "\n"
                        << runs[i].out.substr(runs[i].out.size() > 300 ? runs[i].out.size() - 300 : 0);
      EXPECT_EQ(failed, 0) << "of " << runs.size() << " runs";
    }
  }
}

TEST(MarchingCubesLimits, EveryFailedAllocationOfARunLeavesTheEarlierSurface)
{
  // A second run over a first one's surface, with each of its allocations
  // failing in turn: it adds its whole surface or, with a message, nothing.
  auto v = sphere(8);
  MarchingCubes whole;
  whole.vol = v.get();
  whole.workers = 1;
  extract(whole, 1.0f, 20.5f);
  const Mesh first(whole.mesh);
  extract(whole, 1.0f, 20.5f);
  ASSERT_GT(first.nf, 0);
  long n = 1;
  for(;; ++n)
  {
    MarchingCubes mc;
    mc.vol = v.get();
    mc.workers = 1;
    extract(mc, 1.0f, 20.5f);
    bool threw = false;
    long made = 0;
    const std::string out = captured([&]() {
      failing_new::Guard g(n);
      try
      {
        mc.run(1.0f, 20.5f);
      }
      catch(...)
      {
        threw = true;
      }
      made = g.count();
    });
    ASSERT_FALSE(threw) << "allocation " << n;
    const bool failed = out.find("ERROR: not enough memory") != std::string::npos;
    EXPECT_TRUE(identical(mc.mesh, failed ? first : whole.mesh)) << "allocation " << n;
    EXPECT_TRUE(linked(mc.mesh)) << "allocation " << n;
    EXPECT_EQ(mc.welded.size(), 0u);
    if(made < n)
    {
      EXPECT_FALSE(failed);
      break;
    }
    EXPECT_TRUE(failed) << "allocation " << n;
  }
  EXPECT_GT(n, 10);
}

// Each allocation of the calling thread failing in turn, while 1, 2, 3 or
// one worker per core march beside it: the run always returns, and adds
// its whole surface or, saying so, nothing.  In a child, so that a run that
// ends the program fails here rather than ending the tests.
TEST(MarchingCubesLimits, EveryFailedAllocationOfTheCallingThreadOnAnyWorkersLeavesAWholeMesh)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      auto v = sphere(24);
      std::string wrong;
      for(int workers : {1, 2, 3, 0})
      {
        MarchingCubes whole;
        whole.vol = v.get();
        whole.workers = workers;
        extract(whole, 1.0f, 20.5f);
        const Mesh first(whole.mesh);
        extract(whole, 1.0f, 20.5f);
        long n = 1;
        for(; n < 100000; ++n)
        {
          MarchingCubes mc;
          mc.vol = v.get();
          mc.workers = workers;
          extract(mc, 1.0f, 20.5f);
          bool threw = false;
          long made = 0;
          const std::string out = captured([&]() {
            failing_new::Guard g(n, failing_new::Threads::ThisOnly);
            try
            {
              mc.run(1.0f, 20.5f);
            }
            catch(...)
            {
              threw = true;
            }
            made = g.count();
          });
          const bool failed = out.find("ERROR: not enough memory") != std::string::npos;
          const std::string at = "workers " + std::to_string(workers) + ", allocation " + std::to_string(n) + ": ";
          if(threw)
            wrong += at + "threw\n";
          if(!identical(mc.mesh, failed ? first : whole.mesh) || !linked(mc.mesh) || mc.welded.size() != 0)
            wrong += at + (failed ? "not the first surface\n" : "not the whole surface\n");
          if(made < n)
          {
            if(failed)
              wrong += at + "failed unhindered\n";
            break;
          }
        }
        if(n < 10 || n >= 100000)
          wrong += "workers " + std::to_string(workers) + ": " + std::to_string(n) + " allocations\n";
      }
      std::fprintf(stderr, "%s", wrong.empty() ? "every run whole\n" : wrong.c_str());
      std::exit(wrong.empty() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "every run whole");
}

TEST(MarchingCubesLimits, NoRunTakesTheMeshPastTheCountsItCanHold)
{
  auto v = sphere(16);
  MarchingCubes free_run;
  free_run.vol = v.get();
  extract(free_run, 1.0f, 50.5f);
  const std::size_t nv = static_cast<std::size_t>(free_run.mesh.nv), nf = static_cast<std::size_t>(free_run.mesh.nf);
  ASSERT_GT(nf, nv); // a closed surface: 2 nv - 4 faces
  const struct
  {
    std::size_t limit;
    bool made;
  } cases[] = {{nf, true}, {nf - 1, false}, {nv, false}, {nv - 1, false}};
  for(const auto &c : cases)
  {
    for(int workers : {1, 3})
    {
      SCOPED_TRACE("limit " + std::to_string(c.limit) + ", workers " + std::to_string(workers));
      MarchingCubes mc;
      mc.vol = v.get();
      mc.workers = workers;
      std::string out;
      {
        MeshCountLimit limit(c.limit);
        out = captured([&]() { mc.run(1.0f, 50.5f); });
      }
      EXPECT_EQ(out.find("ERROR: a mesh holds at most " + std::to_string(c.limit) + " vertices and " +
                         std::to_string(c.limit) + " faces... [MarchingCubes::run()]") != std::string::npos,
                !c.made);
      EXPECT_EQ(mc.mesh.nv, c.made ? free_run.mesh.nv : 0);
      EXPECT_EQ(mc.mesh.nf, c.made ? free_run.mesh.nf : 0);
      EXPECT_TRUE(linked(mc.mesh));
    }
  }

  // One cube: added whole while it fits, else not at all.
  for(std::size_t limit : {2u, 3u})
  {
    auto one = one_corner();
    MarchingCubes mc;
    mc.vol = one.get();
    mc.n = 2;
    mc.step = 0.5f;
    mc.threshold = 25.0f;
    MeshCountLimit guard(limit);
    const std::string out = captured([&]() { mc.march_cube(0, 0, 0, 0.5f); });
    EXPECT_EQ(mc.mesh.vertices.size(), limit == 3 ? 3u : 0u);
    EXPECT_EQ(mc.mesh.faces.size(), limit == 3 ? 1u : 0u);
    EXPECT_EQ(out.empty(), limit == 3) << out;
  }
}

// ---------------------------------------------------------------- drawing

TEST(MarchingCubesDraw, TheSphereIsDrawnAsADiscInItsColour)
{
  auto v = sphere(32);
  MarchingCubes mc;
  mc.vol = v.get();
  EglContext gl(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gl.clear(0, 0, 0);
  const EglContext::Rgba background = {0, 0, 0, 255}, colour = {128, 128, 179, 255};

  mc.draw(0);  // nothing extracted yet
  EXPECT_EQ(gl.count_pixels(background), 64 * 64);

  extract(mc, 1.0f, 100.5f);
  ASSERT_GT(mc.mesh.nf, 0);
  float lo = 1, hi = 0, ylo = 1, yhi = 0;
  for(const Vec4 &p : mc.mesh.vertices)
  {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    ylo = std::min(ylo, p.y);
    yhi = std::max(yhi, p.y);
  }
  mc.draw(0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const int cx = static_cast<int>((lo + hi) / 2 * 64), cy = static_cast<int>((ylo + yhi) / 2 * 64);
  EXPECT_TRUE(rgba_near(gl.pixel(cx, cy), colour));
  EXPECT_TRUE(rgba_near(gl.pixel(1, 1), background));
  EXPECT_TRUE(rgba_near(gl.pixel(62, 62), background));
  const double disc = 3.14159265 / 4 * (hi - lo) * 64 * (yhi - ylo) * 64;
  const int drawn = gl.count_pixels(colour);
  EXPECT_NEAR(drawn, disc, disc * 0.08);
  EXPECT_EQ(drawn + gl.count_pixels(background), 64 * 64);
}

// ---------------------------------------------------------------- OBJ and meshio

TEST(MarchingCubesObj, MeshioReadsTheSavedSphereWhole)
{
  const std::string py = python_with("meshio");
  if(py.empty())
    GTEST_SKIP() << "python3 with meshio (python3-meshio) not found: the OBJ is not checked";
  auto v = sphere(26);
  MarchingCubes mc;
  mc.vol = v.get();
  extract(mc, 1.0f, 90.5f);
  ASSERT_GT(mc.mesh.nf, 0);
  const std::string path = testing::TempDir() + "mcubes_" + std::to_string(getpid()) + "_sphere.obj";
  bool saved = false;
  captured([&]() { saved = mc.mesh.save_OBJ(path.c_str()); });
  ASSERT_TRUE(saved);
  const std::string script =
    "import sys, collections, meshio\n"
    "m = meshio.read(sys.argv[1], file_format='obj')\n"
    "tris = [c.data for c in m.cells if c.type == 'triangle']\n"
    "faces = [tuple(int(i) for i in f) for block in tris for f in block]\n"
    "edges = collections.Counter()\n"
    "for f in faces:\n"
    "    for k in range(3):\n"
    "        edges[tuple(sorted((f[k], f[(k + 1) % 3])))] += 1\n"
    "closed = all(n == 2 for n in edges.values())\n"
    "print(len(m.points), len(faces), int(closed))\n";
  const std::string out = run_child({py, "-c", script, path});
  std::remove(path.c_str());
  int nv = -1, nf = -1, closed = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d", &nv, &nf, &closed), 3) << out;
  EXPECT_EQ(nv, mc.mesh.nv);
  EXPECT_EQ(nf, mc.mesh.nf);
  EXPECT_EQ(closed, 1);
}
