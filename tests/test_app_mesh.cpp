/*
 * Tests Mesh by building meshes from vertex, normal, colour and texture-coordinate lists plus
 * index faces, then checking the arrays and the face-to-vertex pointers after each operation. The
 * operations covered are centring, scaling, normal and texture-coordinate generation, the process
 * code list, copying, resizing, count limits and failed allocations. The has_* and *_normals flags
 * are static, so one mesh's build changes them for every later mesh; the fixture resets them
 * before each test. expect_linked is the shared check that face_ptrs and every corner pointer
 * refer into the mesh's own faces and vertices arrays.
 */
#include "CapturedStdout.h"
#include "FailingNew.h"
#include "Mesh.h"
#include "MeshCountLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Faces = std::vector<std::vector<int>>;

// Compares all four components within tol; the default 1e-4 absorbs float rounding in values such
// as sqrt(0.5) = 0.7071.
void expect_vec(const Vec4 &v, float x, float y, float z, float w, float tol = 1e-4f)
{
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
  EXPECT_NEAR(v.w, w, tol);
}

// Every test starts as a fresh process would: the shared flags at 0.
class MeshTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // These are static members shared by every Mesh, so a test that sets has_colors would
    // otherwise carry it into the next test.
    Mesh::has_normals = Mesh::has_colors = Mesh::normals_match = 0;
    Mesh::face_normals = Mesh::has_texcoords = 0;
  }
  // Passes empty normal, colour and texture-coordinate lists so build fills all three with
  // defaults.
  static Mesh make(const std::vector<Vec4> &v, const Faces &f)
  {
    Mesh m;
    m.build(v, {}, {}, {}, f);
    return m;
  }
  // The sizes are ASSERTed first so the loop cannot index past face_ptrs or faces; then each face
  // pointer must be the address of its own faces element and each corner must be the address of
  // the vertex its index names.
  static void expect_linked(const Mesh &m)
  {
    ASSERT_EQ(static_cast<int>(m.face_ptrs.size()), m.nf);
    ASSERT_EQ(static_cast<int>(m.faces.size()), m.nf);
    for(int i = 0; i < m.nf; ++i)
    {
      const Triangle &t = m.faces[static_cast<std::size_t>(i)];
      EXPECT_EQ(m.face_ptrs[static_cast<std::size_t>(i)], &t);
      for(int k = 0; k < 3; ++k)
      {
        EXPECT_EQ(t.v[k], &m.vertices[static_cast<std::size_t>(t.idx[k])]) << "face " << i << " corner " << k;
      }
    }
  }
};
}  // namespace

TEST_F(MeshTest, FirstBuildFillsDefaultsAndLinksTheFaces)
{
  Mesh m;
  // The first vertex carries w = 5, which build replaces with 1.
  m.build({Vec4(0, 0, 0, 5), Vec4(1, 0, 0), Vec4(0, 1, 0)}, {}, {}, {}, {{0, 1, 2}});
  ASSERT_EQ(m.nv, 3);
  ASSERT_EQ(m.nf, 1);
  expect_vec(m.vertices[0], 0, 0, 0, 1);  // w is 1, whatever the input's
  for(int i = 0; i < 3; ++i)
  {
    expect_vec(m.colors[static_cast<std::size_t>(i)], 1, 1, 1, 1);
    expect_vec(m.normals[static_cast<std::size_t>(i)], 0, 0, 0, 1);
    expect_vec(m.texcoords[static_cast<std::size_t>(i)], 0, 0, 0, 1);
  }
  EXPECT_EQ(m.faces[0].idx[0], 0);
  EXPECT_EQ(m.faces[0].idx[2], 2);
  expect_linked(m);
  // No optional list was given, so none of the flags is raised.
  EXPECT_EQ(Mesh::normals_match, 0);
  EXPECT_EQ(Mesh::has_normals, 0);
  EXPECT_EQ(Mesh::has_colors, 0);
  EXPECT_EQ(Mesh::has_texcoords, 0);
}

TEST_F(MeshTest, BuildTakesListsWithoutReadingPastThem)
{
  const std::vector<Vec4> v = {Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)};
  Mesh a;
  // The lists have lengths 3, 3, 1 and 1 for three vertices: normals match the vertex count,
  // colours and texture coordinates fall short.
  a.build(v, {Vec4(0, 0, 1), Vec4(0, 1, 0), Vec4(1, 0, 0)}, {Vec4(0.5f, 0.25f, 0)}, {Vec4(0.1f, 0.2f)}, {{0, 1, 2}});
  EXPECT_EQ(Mesh::has_normals, 1);
  EXPECT_EQ(Mesh::normals_match, 1);
  EXPECT_EQ(Mesh::has_colors, 1);
  EXPECT_EQ(Mesh::has_texcoords, 1);
  // One colour for three vertices: the others are white.
  expect_vec(a.colors[0], 0.5f, 0.25f, 0, 1);
  expect_vec(a.colors[1], 1, 1, 1, 1);
  expect_vec(a.colors[2], 1, 1, 1, 1);
  // Normals, one per vertex, are taken; a short texture-coordinate list is not.
  expect_vec(a.normals[0], 0, 0, 1, 1);
  expect_vec(a.normals[2], 1, 0, 0, 1);
  expect_vec(a.texcoords[0], 0, 0, 0, 1);

  // has_colors stays set for every later mesh: with nothing to read they are white.
  Mesh b;
  // Here the single normal is too short and is ignored, leaving (0, 0, 0, 1), while the three
  // texture coordinates are taken: Vec4(5, 6) becomes (5, 6, 0, 1).
  b.build(v, {Vec4(0, 0, 1)}, {}, {Vec4(1, 2), Vec4(3, 4), Vec4(5, 6)}, {{2, 1, 0}});
  EXPECT_EQ(Mesh::has_colors, 1);
  for(const Vec4 &c : b.colors)
  {
    expect_vec(c, 1, 1, 1, 1);
  }
  expect_vec(b.normals[0], 0, 0, 0, 1);
  expect_vec(b.texcoords[2], 5, 6, 0, 1);
  expect_linked(b);
}

TEST_F(MeshTest, BuildFromTheMeshsOwnArraysKeepsThem)
{
  // Relinking a mesh by building it from its own arrays must not read them
  // after they have been refilled with defaults.
  Mesh m;
  m.build({Vec4(1, 2, 3), Vec4(4, 5, 6), Vec4(7, 8, 9)}, {Vec4(0, 0, 1), Vec4(0, 1, 0), Vec4(1, 0, 0)},
          {Vec4(0.5f, 0.25f, 0.75f), Vec4(0, 1, 0), Vec4(0, 0, 1)}, {Vec4(0.1f, 0.2f), Vec4(0.3f, 0.4f), Vec4(0.5f, 0.6f)},
          {{0, 1, 2}});
  // The arguments alias m's own arrays; only the face order changes, and every value must come out
  // exactly as the first build left it.
  m.build(m.vertices, m.normals, m.colors, m.texcoords, {{2, 1, 0}});
  expect_vec(m.vertices[1], 4, 5, 6, 1);
  expect_vec(m.normals[2], 1, 0, 0, 1);
  expect_vec(m.colors[0], 0.5f, 0.25f, 0.75f, 1);
  expect_vec(m.texcoords[2], 0.5f, 0.6f, 0, 1);
  expect_linked(m);
}

TEST_F(MeshTest, FacesNamingMissingVerticesAreLeftUnlinked)
{
  Mesh m;
  // Four faces: index 3 is past the three vertices, -1 is negative, {0, 1} has two corners, and
  // only the last is valid; nf still counts all four.
  m.build({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)}, {}, {}, {}, {{0, 1, 3}, {-1, 0, 1}, {0, 1}, {0, 1, 2}});
  ASSERT_EQ(m.nf, 4);
  EXPECT_EQ(m.faces[0].v[2], nullptr);
  EXPECT_EQ(m.faces[1].v[0], nullptr);
  EXPECT_EQ(m.faces[2].v[2], nullptr);
  EXPECT_TRUE(m.faces[3].linked());
  // Only the whole face contributes a normal.
  m.compute_normals();
  expect_vec(m.faces[0].normal, 0, 0, 0, 0);
  // The valid face's normal is the cross product of edges (1, 0, 0) and (0, 1, 0), with w = 0; the
  // broken face keeps its zero normal.
  expect_vec(m.faces[3].normal, 0, 0, 1, 0);

  // Faces sized but never linked are passed over too.
  Mesh u;
  // Sizing without build leaves face pointers null, and compute_normals must skip such faces and
  // leave each vertex normal at its default.
  u.set_num_vertices(3);
  u.set_num_faces(2);
  EXPECT_EQ(u.face_ptrs[0], nullptr);
  EXPECT_FALSE(u.faces[1].linked());
  u.compute_normals();
  expect_vec(u.normals[0], 0, 0, 0, 1);
}

TEST_F(MeshTest, CentreAndScale)
{
  struct Case
  {
    const char *name;
    bool centre;
    float s;
    std::vector<Vec4> in, out;
  };
  // In the scale cases, every coordinate is multiplied by -s divided by the largest coordinate
  // magnitude; for "scale 2" that magnitude is 4, so the factor is -0.5 and (1, 2, 3) becomes
  // (-0.5, -1, -1.5).
  const std::vector<Case> cases = {
      {"centre", true, 0, {Vec4(0, 0, 0), Vec4(2, 4, 6)}, {Vec4(-1, -2, -3), Vec4(1, 2, 3)}},
      {"centre one", true, 0, {Vec4(3, -4, 5)}, {Vec4(0, 0, 0)}},
      {"scale 1", false, 1, {Vec4(-5, 0, 0), Vec4(1, 0, 0)}, {Vec4(1, 0, 0), Vec4(-0.2f, 0, 0)}},
      {"scale 2", false, 2, {Vec4(1, 2, 3), Vec4(-4, 0, 0)}, {Vec4(-0.5f, -1, -1.5f), Vec4(2, 0, 0)}},
      // No extent to scale by: the coordinates stay 0, not NaN.
      {"scale zeros", false, 3, {Vec4(0, 0, 0), Vec4(0, 0, 0)}, {Vec4(0, 0, 0), Vec4(0, 0, 0)}},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Mesh m = make(c.in, {});
    // A marker normal, checked at the end of each case, shows that centre and scale change only
    // vertices.
    m.normals[0] = Vec4(7, 8, 9, 2);
    if(c.centre)
    {
      m.centre();
    }
    else
    {
      m.scale(c.s);
    }
    for(std::size_t i = 0; i < c.out.size(); ++i)
    {
      expect_vec(m.vertices[i], c.out[i].x, c.out[i].y, c.out[i].z, 1);
    }
    expect_vec(m.normals[0], 7, 8, 9, 2);
  }
  // On a mesh with no vertices, both calls do nothing and the count stays 0.
  Mesh empty;
  empty.centre();
  empty.scale(2);
  EXPECT_EQ(empty.nv, 0);
}

TEST_F(MeshTest, ComputeNormalsAccumulatesOverFourComponents)
{
  Mesh m = make({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(5, 5, 5)}, {{0, 1, 2}});
  // The face normal (0, 0, 1, 0) is added to the default (0, 0, 0, 1) and the sum is normalised
  // over all four components, giving (0, 0, r, r) with r = 0.7071.
  m.compute_normals();
  EXPECT_EQ(Mesh::normals_match, 1);
  const float r = std::sqrt(0.5f);
  for(int i = 0; i < 3; ++i)
  {
    expect_vec(m.normals[static_cast<std::size_t>(i)], 0, 0, r, r);
  }
  expect_vec(m.normals[3], 0, 0, 0, 1);  // in no face
  expect_vec(m.faces[0].normal, 0, 0, 1, 0);
  // A second call adds to the previous result: (0, 0, 1.7071, 0.7071) has length 1.8478, so z =
  // 0.9239 and w = 0.3827.
  m.compute_normals();
  expect_vec(m.normals[0], 0, 0, 0.9239f, 0.3827f);

  // Two faces sharing an edge: the shared vertices see both, in face order.
  Mesh two = make({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(0, 0, 1)}, {{0, 1, 2}, {0, 3, 1}});
  two.compute_normals();
  // Vertex 2 only sees +z; vertex 3 only sees +y (the second face's normal).
  expect_vec(two.normals[2], 0, 0, r, r);
  expect_vec(two.normals[3], 0, r, 0, r);
  Vec4 n0(0, 0, r, r);
  n0 += Vec4(0, 1, 0, 0);
  n0.normalize();
  expect_vec(two.normals[0], n0.x, n0.y, n0.z, n0.w);
}

TEST_F(MeshTest, TexcoordsRunFromZeroToTwoAndFlatAxesGiveZero)
{
  // x spans 0..4 and y spans 0..2, each mapped onto 0..2, so (2, 1) gets (1, 1). An axis with no
  // extent maps to 0, and so does a single point.
  Mesh m = make({Vec4(0, 0, 0), Vec4(2, 1, 0), Vec4(4, 2, 0)}, {});
  m.compute_texcoords();
  for(int i = 0; i < 3; ++i)
  {
    expect_vec(m.texcoords[static_cast<std::size_t>(i)], static_cast<float>(i), static_cast<float>(i), 0, 1);
  }
  Mesh flat = make({Vec4(3, 0, 0), Vec4(3, 5, 0), Vec4(3, 10, 0)}, {});
  flat.compute_texcoords();
  expect_vec(flat.texcoords[0], 0, 0, 0, 1);
  expect_vec(flat.texcoords[1], 0, 1, 0, 1);
  expect_vec(flat.texcoords[2], 0, 2, 0, 1);
  Mesh point = make({Vec4(1, 1, 1)}, {});
  point.compute_texcoords();
  expect_vec(point.texcoords[0], 0, 0, 0, 1);
  Mesh empty;
  empty.compute_texcoords();
  EXPECT_TRUE(empty.texcoords.empty());
}

TEST_F(MeshTest, ProcessRunsCodesAfterTheLeadingArgumentUntilZero)
{
  Mesh m = make({Vec4(0, 0, 0), Vec4(2, 4, 0), Vec4(0, 4, 0)}, {{0, 1, 2}});
  testing::internal::CaptureStdout();
  // The first argument is skipped. The unknown code 7 prints nothing, the known codes print their
  // names, and the 0 ends the list before MESH_VERTEX_NORMALS.
  m.process(0, MESH_CENTRE, 7, MESH_TEXCOORDS, 0, MESH_VERTEX_NORMALS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MESH_CENTRE\nMESH_TEXCOORDS\n");
  expect_vec(m.vertices[0], -1, -2, 0, 1);
  // After centring, the vertices are (-1, -2), (1, 2) and (-1, 2), so x spans -1..1, y spans
  // -2..2, and vertex 1 maps to (2, 2).
  expect_vec(m.texcoords[1], 2, 2, 0, 1);
  expect_vec(m.normals[0], 0, 0, 0, 1);  // after the 0: not run

  testing::internal::CaptureStdout();
  // A code in the leading position is never run, so nothing is printed.
  m.process(MESH_CENTRE, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  m.process(0, MESH_FACE_NORMALS, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MESH_FACE_NORMALS\n");
  EXPECT_EQ(Mesh::face_normals, 1);
  EXPECT_GT(m.normals[0].z, 0.5f);

  // Cleared here so the next check shows MESH_VERTEX_NORMALS raising the flag itself.
  Mesh::normals_match = 0;
  testing::internal::CaptureStdout();
  m.process(0, MESH_VERTEX_NORMALS, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MESH_VERTEX_NORMALS\n");
  EXPECT_EQ(Mesh::normals_match, 1);
}

TEST_F(MeshTest, AssignmentCopiesAndRelinksIntoTheCopy)
{
  Mesh src;
  src.build({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(1, 1, 0)},
            {}, {Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(0, 0, 1), Vec4(1, 1, 0)}, {}, {{0, 1, 2}, {1, 3, 2}});
  src.compute_normals();
  src.compute_texcoords();
  // A distinct alpha value proves the colour's w component is copied too.
  src.colors[3].w = 0.5f;

  // dst starts with other counts (one vertex, one degenerate face), so the assignment must resize
  // both arrays.
  Mesh dst = make({Vec4(9, 9, 9)}, {{0, 0, 0}});
  dst = src;
  ASSERT_EQ(dst.nv, 4);
  ASSERT_EQ(dst.nf, 2);
  for(std::size_t i = 0; i < 4; ++i)
  {
    const Vec4 &a = src.vertices[i], &b = dst.vertices[i];
    expect_vec(b, a.x, a.y, a.z, a.w);
    expect_vec(dst.normals[i], src.normals[i].x, src.normals[i].y, src.normals[i].z, src.normals[i].w);
    expect_vec(dst.colors[i], src.colors[i].x, src.colors[i].y, src.colors[i].z, src.colors[i].w);
    expect_vec(dst.texcoords[i], src.texcoords[i].x, src.texcoords[i].y, 0, 1);
  }
  expect_linked(dst);
  EXPECT_EQ(dst.faces[1].idx[1], 3);
  expect_vec(dst.faces[0].normal, 0, 0, 0, 0);  // face normals are not copied

  // The copy is independent of the source.
  src.vertices[0].x = 42;
  // dst's corners still read 0 after src changes, so they point into dst's arrays rather than
  // src's.
  EXPECT_EQ(dst.faces[0].v[0]->x, 0.0f);

  Mesh copy(dst);
  expect_linked(copy);
  EXPECT_EQ(copy.nf, 2);

  // Self-assignment through a reference must keep both the data and the links.
  Mesh &self = dst;
  dst = self;
  EXPECT_EQ(dst.nv, 4);
  expect_linked(dst);
  EXPECT_EQ(dst.vertices[3].x, 1.0f);
}

TEST_F(MeshTest, SizingAndClearing)
{
  Mesh m;
  // Unlike build, sizing fills colours with (0, 0, 0, 1) rather than white.
  m.set_num_vertices(2);
  EXPECT_EQ(m.nv, 2);
  ASSERT_EQ(m.texcoords.size(), 2u);
  expect_vec(m.colors[1], 0, 0, 0, 1);
  m.set_num_faces(3);
  EXPECT_EQ(m.nf, 3);
  EXPECT_EQ(m.face_ptrs.size(), 3u);
  // Newly sized faces start with index 0 in every corner.
  EXPECT_EQ(m.faces[2].idx[0], 0);
  m.clear();
  EXPECT_EQ(m.nv, 0);
  EXPECT_EQ(m.nf, 0);
  EXPECT_TRUE(m.vertices.empty() && m.normals.empty() && m.colors.empty() && m.texcoords.empty());
  EXPECT_TRUE(m.faces.empty() && m.face_ptrs.empty());

  // Resizing the vertices of a linked mesh must not leave its corners in the
  // released array: they follow into the new one, or let go past its end.
  Mesh linked = make({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)}, {{0, 1, 2}});
  // Growing to 1000 vertices, the corners must read the new array; the normal (0, 0, 4, 0), the
  // unnormalised cross product of edges (2, 0, 0) and (0, 2, 0), proves it.
  linked.set_num_vertices(1000);
  expect_linked(linked);
  linked.vertices[1] = Vec4(2, 0, 0);
  linked.vertices[2] = Vec4(0, 2, 0);
  linked.compute_normals();
  expect_vec(linked.faces[0].normal, 0, 0, 4, 0);
  // Shrinking to two vertices repoints corner 1 and nulls corner 2, whose index now lies past the
  // end.
  linked.set_num_vertices(2);
  EXPECT_EQ(linked.faces[0].v[1], &linked.vertices[1]);
  EXPECT_EQ(linked.faces[0].v[2], nullptr);
  // Faces sized but not linked stay unlinked.
  Mesh sized;
  sized.set_num_faces(1);
  sized.set_num_vertices(3);
  EXPECT_FALSE(sized.faces[0].linked());
}

// Counts beyond what the mesh may hold are refused with a message, and the
// mesh keeps what it held (the limit lowered to 3 so as to reach it).
TEST_F(MeshTest, CountsPastTheLimitAreRefusedAndTheMeshKept)
{
  // Each case records whether the call should succeed under a limit of 3 vertices and 3 faces.
  const std::vector<Vec4> three = {Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)};
  const std::vector<Vec4> four = {Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(1, 1, 0)};
  const struct
  {
    const char *what;
    std::function<bool(Mesh &)> call;
    bool made;
  } cases[] = {
    {"build at the limit", [&](Mesh &m) { return m.build(three, {}, {}, {}, {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}}); },
     true},
    {"build, a vertex too many", [&](Mesh &m) { return m.build(four, {}, {}, {}, {{0, 1, 2}}); }, false},
    {"build, a face too many",
     [&](Mesh &m) { return m.build(three, {}, {}, {}, {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}}); }, false},
    {"set_num_vertices", [](Mesh &m) { m.set_num_vertices(4); return m.nv == 4; }, false},
    {"set_num_faces", [](Mesh &m) { m.set_num_faces(4); return m.nf == 4; }, false},
    {"assignment", [&](Mesh &m) {
       Mesh big;
       {
         // The raised limit lasts only for big's build, so the assignment is checked against the
         // outer limit of 3 and refused.
         MeshCountLimit more(4);
         big.build(four, {}, {}, {}, {{0, 1, 2}});
       }
       m = big;
       return m.nv == 4;
     }, false},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A recognisable starting mesh, below the limit, whose values show it was kept whenever a call
    // is refused.
    Mesh m = make({Vec4(7, 8, 9), Vec4(1, 1, 1)}, {{1, 0, 1}});
    MeshCountLimit limit(3);
    bool made = false;
    const std::string out = captured([&]() { made = c.call(m); });
    EXPECT_EQ(made, c.made);
    // The message must appear exactly when the call is refused.
    EXPECT_EQ(out.find("ERROR: a mesh holds at most 3 vertices and 3 faces") != std::string::npos, !c.made) << out;
    if(!c.made)
    {
      ASSERT_EQ(m.nv, 2);
      ASSERT_EQ(m.nf, 1);
      EXPECT_EQ(m.vertices[0].x, 7.0f);
      EXPECT_EQ(m.faces[0].idx[0], 1);
    }
    // The links must hold whether the call succeeded or was refused.
    expect_linked(m);
  }
}

// Each allocation of a build or a copy failing in turn: the call builds the
// whole mesh or, with a message, leaves it as it was; nothing is thrown.
TEST_F(MeshTest, EveryFailedAllocationLeavesTheMeshAsItWas)
{
  const std::vector<Vec4> v = {Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0), Vec4(1, 1, 0)};
  const Faces f = {{0, 1, 2}, {2, 1, 3}};
  const Mesh source = make(v, f);
  // Pass 0 exercises build and pass 1 exercises assignment from source.
  for(int copy = 0; copy < 2; ++copy)
  {
    long n = 1;
    // Guard g(n) targets the n-th allocation. The loop ends at the first n beyond the number of
    // allocations g reports, where nothing failed; every earlier run must print the memory
    // message.
    for(;; ++n)
    {
      Mesh m = make({Vec4(7, 8, 9), Vec4(1, 1, 1)}, {{1, 0, 1}});
      bool threw = false;
      long made = 0;
      const std::string out = captured([&]() {
        failing_new::Guard g(n);
        try
        {
          if(copy)
            m = source;
          else
            m.build(v, {}, {}, {}, f);
        }
        catch(...)
        {
          threw = true;
        }
        made = g.count();
      });
      ASSERT_FALSE(threw) << "allocation " << n;
      const bool failed = out.find("ERROR: not enough memory for the mesh") != std::string::npos;
      // Either the whole new mesh (4 vertices, 2 faces) or the old one (2 vertices, 1 face);
      // nothing in between.
      ASSERT_EQ(m.nv, failed ? 2 : 4) << "allocation " << n;
      ASSERT_EQ(m.nf, failed ? 1 : 2) << "allocation " << n;
      EXPECT_EQ(m.vertices[0].x, failed ? 7.0f : 0.0f);
      expect_linked(m);
      if(made < n)
        break;
      EXPECT_TRUE(failed) << "allocation " << n;
    }
    // Both calls make at least five allocations, so at least five separate failure points have
    // been exercised.
    EXPECT_GT(n, 5) << (copy ? "copy" : "build");
  }
}
