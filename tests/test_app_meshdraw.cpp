// Meshes drawn for real into a headless OpenGL context and read back.
#include "EglContext.h"
#include "Mesh.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Rgba = EglContext::Rgba;
const Rgba kBackground = {0, 0, 64, 255};

class MeshDraw : public testing::Test
{
protected:
  void SetUp() override
  {
    Mesh::has_colors = 0;
    gl.reset(new EglContext(64, 64));
    ASSERT_TRUE(gl->ok()) << gl->error();
    view(1.0f);
  }
  void TearDown() override { gl.reset(); }

  // An orthographic view of [-half, half] in x and y, the background cleared.
  void view(float half)
  {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl->clear(0, 0, 0.25f);
  }

  int count_in(const Rgba &c, int x0, int x1, int y0, int y1, int tol = 8) const
  {
    int n = 0;
    for(int y = y0; y <= y1; ++y)
    {
      for(int x = x0; x <= x1; ++x)
      {
        n += rgba_near(gl->pixel(x, y), c, tol) ? 1 : 0;
      }
    }
    return n;
  }

  // Two faces, bottom left and top right, one colour each.
  static Mesh two_faces(const std::vector<std::vector<int>> &faces)
  {
    Mesh m;
    const Vec4 a(0.2f, 0.6f, 1.0f), b(0.0f, 1.0f, 0.0f);
    m.build({Vec4(-0.9f, -0.9f, 0), Vec4(-0.1f, -0.9f, 0), Vec4(-0.9f, -0.1f, 0), Vec4(0.9f, 0.9f, 0),
             Vec4(0.1f, 0.9f, 0), Vec4(0.9f, 0.1f, 0)},
            {}, {a, a, a, b, b, b}, {}, faces);
    for(int i = 0; i < 3; ++i)
    {
      m.colors[static_cast<std::size_t>(i)].w = 0.5f;
    }
    return m;
  }

  std::unique_ptr<EglContext> gl;
};

const Rgba kFaceA = {51, 153, 255, 128};
const Rgba kFaceB = {0, 255, 0, 255};
const Rgba kRed = {255, 0, 0, 255};
}  // namespace

TEST_F(MeshDraw, FacesTakeTheirVertexColoursAndTheRestStaysBackground)
{
  Mesh m = two_faces({{0, 1, 2}, {3, 4, 5}});
  m.draw(GL_TRIANGLES, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(rgba_near(gl->pixel(11, 11), kFaceA));
  EXPECT_TRUE(rgba_near(gl->pixel(52, 52), kFaceB));
  EXPECT_TRUE(rgba_near(gl->pixel(5, 58), kBackground));
  EXPECT_TRUE(rgba_near(gl->pixel(58, 5), kBackground));
  EXPECT_TRUE(rgba_near(gl->pixel(32, 32), kBackground));
  // Each face covers about half of a 25.6-pixel square.
  const int a = gl->count_pixels(kFaceA), b = gl->count_pixels(kFaceB);
  EXPECT_NEAR(a, 25.6 * 25.6 / 2, 40);
  EXPECT_NEAR(b, 25.6 * 25.6 / 2, 40);
  EXPECT_EQ(gl->count_pixels(kBackground) + a + b, 64 * 64);
}

TEST_F(MeshDraw, AFaceWithAMissingVertexIsSkippedWhole)
{
  // The broken face in the middle must not shift the corners of the next.
  Mesh m = two_faces({{0, 1, 2}, {0, 1, 9}, {3, 4, 5}});
  m.draw(GL_TRIANGLES, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(rgba_near(gl->pixel(11, 11), kFaceA));
  EXPECT_TRUE(rgba_near(gl->pixel(52, 52), kFaceB));
  EXPECT_EQ(gl->count_pixels(kBackground) + gl->count_pixels(kFaceA) + gl->count_pixels(kFaceB), 64 * 64);
}

TEST_F(MeshDraw, NothingIsDrawnWithoutVerticesOrFaces)
{
  Mesh faces_only;
  faces_only.set_num_faces(2);
  faces_only.draw(GL_TRIANGLES, 0);
  faces_only.draw_normals();
  Mesh vertices_only;
  vertices_only.build({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)}, {}, {}, {}, {});
  vertices_only.draw(GL_TRIANGLES, 0);
  vertices_only.draw_normals();
  Mesh unlinked;
  unlinked.set_num_vertices(3);
  unlinked.set_num_faces(1);
  unlinked.draw(GL_TRIANGLES, 0);
  unlinked.draw_normals();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(gl->count_pixels(kBackground), 64 * 64);
}

TEST_F(MeshDraw, EachCornerSendsItsOwnNormal)
{
  // Lit from the viewer: a face whose normals face the light is bright, the
  // same face with reversed normals shows only the ambient term.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat dir[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glEnable(GL_COLOR_MATERIAL);
  Mesh m;
  m.build({Vec4(-0.9f, -0.9f, 0), Vec4(0.9f, -0.9f, 0), Vec4(-0.9f, 0.9f, 0)},
          {Vec4(0, 0, 1), Vec4(0, 0, 1), Vec4(0, 0, 1)}, {}, {}, {{0, 1, 2}});
  m.draw(GL_TRIANGLES, 0);
  const Rgba lit = gl->pixel(16, 16);
  for(Vec4 &n : m.normals)
  {
    n.z = -1;
  }
  m.draw(GL_TRIANGLES, 0);
  const Rgba unlit = gl->pixel(16, 16);
  glDisable(GL_LIGHTING);
  EXPECT_TRUE(rgba_near(lit, Rgba{255, 255, 255, 255})) << int(lit[0]);
  EXPECT_TRUE(rgba_near(unlit, Rgba{51, 51, 51, 255})) << int(unlit[0]);
}

TEST_F(MeshDraw, NormalsAreShortRedLinesFromEachCorner)
{
  // An edge-on face in the plane y = 0 with its normals along +y: only the
  // lines show, going up from the corners.
  view(0.25f);  // 128 pixels per unit, the origin at pixel (32, 32)
  Mesh m;
  m.build({Vec4(-0.15f, 0, 0), Vec4(0.15f, 0, 0), Vec4(0, 0, 0.1f)},
          {Vec4(0, 1, 0), Vec4(0, 1, 0), Vec4(0, 1, 0)}, {}, {}, {{0, 1, 2}});
  glColor3f(0, 1, 0);
  m.draw_normals();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Normalised over four components, (0, 1, 0, 1) is 0.707 long in x, y, z:
  // lines of 0.125 * 0.707 units, about 11 pixels, above x = 12.8, 32, 51.2.
  const float r = std::sqrt(0.5f);
  for(const Vec4 &n : m.normals)
  {
    EXPECT_NEAR(n.y, r, 1e-5f);
    EXPECT_NEAR(n.w, r, 1e-5f);
  }
  for(int x : {12, 32, 51})
  {
    SCOPED_TRACE(x);
    EXPECT_GE(count_in(kRed, x - 1, x + 1, 34, 41), 8);  // along the line
    EXPECT_EQ(count_in(kRed, x - 1, x + 1, 46, 63), 0);  // beyond its end
    EXPECT_EQ(count_in(kRed, x - 1, x + 1, 0, 30), 0);   // below its start
  }
  const int red = gl->count_pixels(kRed);
  EXPECT_GE(red, 3 * 10);
  EXPECT_LE(red, 3 * 13);
  EXPECT_EQ(red + gl->count_pixels(kBackground), 64 * 64);
}

TEST_F(MeshDraw, NormalLinesOverTheFaces)
{
  Mesh m = two_faces({{0, 1, 2}, {3, 4, 5}});
  for(Vec4 &n : m.normals)
  {
    n = Vec4(1, 0, 0, 0);  // pointing right, 0.125 units: 4 pixels
  }
  m.draw(GL_TRIANGLES, 0);
  m.draw_normals();
  EXPECT_TRUE(rgba_near(gl->pixel(11, 11), kFaceA));
  EXPECT_TRUE(rgba_near(gl->pixel(52, 52), kFaceB));
  // Corner (-0.1, -0.9) of face A is pixel (28.8, 3.2): its line runs right.
  EXPECT_GE(count_in(kRed, 29, 32, 2, 4), 3);
  EXPECT_EQ(count_in(kRed, 36, 63, 0, 8), 0);
}
