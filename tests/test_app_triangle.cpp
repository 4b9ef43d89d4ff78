/*
 * Exercises Triangle, a face that holds three vertex pointers and their indices, and the free
 * colour helpers. Each geometric case builds a Face, which links a triangle to its own
 * three-vertex array the way a mesh would. It then checks normals, barycentric coordinates,
 * point_at and corner sorting against hand-worked values. The colour cases run tables through
 * hsv_to_rgb, rgb_to_hsv and complementary_hue and check that each keeps the destination's w.
 */
#include "Triangle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A triangle over a small vertex array of its own, linked as a mesh links it.
struct Face
{
  // Filled once with three elements and never grown, so the pointers the constructor takes into it
  // stay valid for the Face's life.
  std::vector<Vec4> verts;
  Triangle t;
  // Links corner k to verts[k] with index k, as a mesh links a face to its vertex array.
  Face(Vec4 a, Vec4 b, Vec4 c) : verts{a, b, c}
  {
    for(int k = 0; k < 3; ++k)
    {
      t.idx[k] = k;
      t.v[k] = &verts[static_cast<std::size_t>(k)];
    }
  }
};

void expect_xyz(const Vec4 &v, float x, float y, float z, float tol = 1e-5f)
{
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}
}  // namespace

TEST(Triangle, StartsUnlinkedWithAZeroNormal)
{
  Triangle t;
  EXPECT_FALSE(t.linked());
  for(int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(t.v[k], nullptr);
    EXPECT_EQ(t.idx[k], 0);
    EXPECT_EQ(t.reserved[k][0], 0);
    EXPECT_EQ(t.reserved[k][1], 0);
  }
  expect_xyz(t.normal, 0, 0, 0);
  EXPECT_EQ(t.normal.w, 0.0f);
  // Nothing to follow: no crash, nothing written.
  t.compute_normal();
  // An unlinked triangle's barycentric sets both weights to 0 instead of leaving the 5s.
  float u = 5, v = 5;
  t.barycentric(Vec4(1, 1, 1), u, v);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);
}

TEST(Triangle, NormalFollowsTheWindingAndKeepsW)
{
  Face ccw(Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0));
  ccw.t.compute_normal();
  expect_xyz(ccw.t.normal, 0, 0, 1);
  EXPECT_EQ(ccw.t.normal.w, 0.0f);
  Face cw(Vec4(0, 0, 0), Vec4(0, 1, 0), Vec4(1, 0, 0));
  cw.t.compute_normal();
  expect_xyz(cw.t.normal, 0, 0, -1);
  Face big(Vec4(1, 1, 5), Vec4(3, 1, 5), Vec4(1, 4, 5));  // area 3
  big.t.compute_normal();
  // The normal is the unnormalised cross product (b - a) x (c - a): (2,0,0) x (0,3,0) = (0,0,6),
  // twice the area of 3.
  expect_xyz(big.t.normal, 0, 0, 6);
}

TEST(Triangle, BarycentricSolvesInTheFirstUsablePlane)
{
  struct Case
  {
    const char *name;
    Vec4 a, b, c, p;
    float u, v;
  };
  const float third = 1.0f / 3.0f;
  // u weights the second corner and v the third, with p = a + u(b - a) + v(c - a); for "xy plane",
  // p = (1,2,0) gives u = 1/4 and v = 2/4. The xy projection is tried first, then xz, then yz, and
  // collinear corners fail all three and give 0, 0.
  const std::vector<Case> cases = {
      {"corner 1", Vec4(0, 0, 0), Vec4(4, 0, 0), Vec4(0, 4, 0), Vec4(4, 0, 0), 1, 0},
      {"corner 2", Vec4(0, 0, 0), Vec4(4, 0, 0), Vec4(0, 4, 0), Vec4(0, 4, 0), 0, 1},
      {"centroid", Vec4(1, 1, 0), Vec4(4, 1, 0), Vec4(1, 7, 0), Vec4(2, 3, 0), third, third},
      {"xy plane", Vec4(0, 0, 0), Vec4(4, 0, 0), Vec4(0, 4, 0), Vec4(1, 2, 0), 0.25f, 0.5f},
      // Off the plane: projected along z.
      {"xy, off plane", Vec4(0, 0, 0), Vec4(4, 0, 0), Vec4(0, 4, 0), Vec4(1, 2, 9), 0.25f, 0.5f},
      {"plane y = 0 uses xz", Vec4(0, 0, 0), Vec4(2, 0, 0), Vec4(0, 0, 2), Vec4(1, 0, 1), 0.5f, 0.5f},
      {"plane x = 0 uses yz", Vec4(0, 0, 0), Vec4(0, 1, 0), Vec4(0, 0, 1), Vec4(0, 0.25f, 0.5f), 0.25f, 0.5f},
      // Collinear corners: degenerate in every plane.
      {"degenerate", Vec4(0, 0, 0), Vec4(1, 1, 1), Vec4(2, 2, 2), Vec4(1, 1, 1), 0, 0},
      {"all one point", Vec4(3, 3, 3), Vec4(3, 3, 3), Vec4(3, 3, 3), Vec4(3, 3, 3), 0, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Face f(c.a, c.b, c.c);
    // Starting at -7 shows that the degenerate cases still write their zeros.
    float u = -7, v = -7;
    f.t.barycentric(c.p, u, v);
    EXPECT_NEAR(u, c.u, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
  }
}

TEST(Triangle, PointAtInvertsBarycentricAndKeepsW)
{
  Face f(Vec4(0, 0, 0), Vec4(4, 0, 0), Vec4(0, 4, 0));
  Vec4 r(9, 9, 9, 3);
  const float u = 0.25f, v = 0.5f;
  // (0,0,0) + 0.25(4,0,0) + 0.5(0,4,0) = (1,2,0), while the result keeps its own w of 3.
  f.t.point_at(u, v, r);
  expect_xyz(r, 1, 2, 0);
  EXPECT_EQ(r.w, 3.0f);
  float bu = 0, bv = 0;
  f.t.barycentric(r, bu, bv);
  EXPECT_NEAR(bu, 0.25f, 1e-6f);
  EXPECT_NEAR(bv, 0.5f, 1e-6f);

  // A triangle in no axis plane checks the round trip away from the xy projection.
  Face tilted(Vec4(1, 0, 2), Vec4(3, 1, 0), Vec4(0, 5, 1));
  tilted.t.point_at(0.3f, 0.6f, r);
  tilted.t.barycentric(r, bu, bv);
  EXPECT_NEAR(bu, 0.3f, 1e-5f);
  EXPECT_NEAR(bv, 0.6f, 1e-5f);
}

TEST(Triangle, SortVerticesReordersItsOwnCornersOnly)
{
  Face f(Vec4(1, 0, 0), Vec4(3, 0, 0), Vec4(2, 0, 0));
  f.t.sort_vertices();
  // Largest first, each pointer still with its own index.
  EXPECT_EQ(f.t.idx[0], 1);
  EXPECT_EQ(f.t.idx[1], 2);
  EXPECT_EQ(f.t.idx[2], 0);
  for(int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(f.t.v[k], &f.verts[static_cast<std::size_t>(f.t.idx[k])]);
  }
  // The shared vertices have not moved.
  EXPECT_EQ(f.verts[0].x, 1.0f);
  EXPECT_EQ(f.verts[1].x, 3.0f);
  EXPECT_EQ(f.verts[2].x, 2.0f);
  // Equal vertices keep their order.
  Face same(Vec4(1, 1, 1), Vec4(1, 1, 1), Vec4(0, 0, 0));
  // The two equal corners keep their order, so the indices stay 0, 1, 2.
  same.t.sort_vertices();
  EXPECT_EQ(same.t.idx[0], 0);
  EXPECT_EQ(same.t.idx[1], 1);
  EXPECT_EQ(same.t.idx[2], 2);
}

TEST(Colour, HsvToRgbBySectorAndOutOfRangeHuesLeaveTheResult)
{
  struct Case
  {
    Vec4 hsv;
    Vec4 rgb;
  };
  const Vec4 untouched(0.1f, 0.2f, 0.3f, 0.9f);
  // Hue is in degrees on [0, 360). For 330 with s 0.5 and v 1, p = v(1 - s) = 0.5 and q = v(1 - s
  // * 0.5) = 0.75, giving (1, 0.5, 0.75). Hue -1 or saturation 0 gives grey at v; other negative
  // hues and 360 or more leave the output untouched.
  const std::vector<Case> cases = {
      {Vec4(0, 1, 1), Vec4(1, 0, 0)},
      {Vec4(60, 1, 1), Vec4(1, 1, 0)},
      {Vec4(120, 1, 1), Vec4(0, 1, 0)},
      {Vec4(180, 1, 1), Vec4(0, 1, 1)},
      {Vec4(240, 1, 0.5f), Vec4(0, 0, 0.5f)},
      {Vec4(300, 1, 1), Vec4(1, 0, 1)},
      {Vec4(30, 1, 1), Vec4(1, 0.5f, 0)},
      {Vec4(330, 0.5f, 1), Vec4(1, 0.5f, 0.75f)},
      {Vec4(-1, 0.7f, 0.4f), Vec4(0.4f, 0.4f, 0.4f)},
      {Vec4(200, 0, 0.4f), Vec4(0.4f, 0.4f, 0.4f)},
      {Vec4(360, 1, 1), untouched},
      {Vec4(-30, 1, 1), untouched},
      {Vec4(1e30f, 1, 1), untouched},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "hsv " << c.hsv.x << " " << c.hsv.y << " " << c.hsv.z);
    Vec4 out(0.1f, 0.2f, 0.3f, 0.9f);
    hsv_to_rgb(c.hsv, &out);
    expect_xyz(out, c.rgb.x, c.rgb.y, c.rgb.z);
    EXPECT_EQ(out.w, 0.9f);
  }
}

TEST(Colour, RgbToHsvAndItsUndefinedHue)
{
  struct Case
  {
    Vec4 rgb;
    Vec4 hsv;
  };
  // For (0.8, 0.4, 0.2): max 0.8 and min 0.2, so s = 0.6 / 0.8 = 0.75, v = 0.8 and hue = 60 * (0.4
  // - 0.2) / 0.6 = 20. Greys get hue -1 and s 0, and black gives all zeros.
  const std::vector<Case> cases = {
      {Vec4(1, 0, 0), Vec4(0, 1, 1)},       {Vec4(0, 0, 1), Vec4(240, 1, 1)},
      {Vec4(1, 0, 1), Vec4(300, 1, 1)},     {Vec4(1, 1, 0), Vec4(60, 1, 1)},
      {Vec4(0, 1, 0.5f), Vec4(150, 1, 1)},  {Vec4(1, 0, 0.5f), Vec4(330, 1, 1)},
      {Vec4(0.5f, 0.5f, 0.5f), Vec4(-1, 0, 0.5f)},
      {Vec4(0, 0, 0), Vec4(0, 0, 0)},
      {Vec4(0.8f, 0.4f, 0.2f), Vec4(20, 0.75f, 0.8f)},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "rgb " << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z);
    Vec4 out(7, 7, 7, 0.25f);
    rgb_to_hsv(c.rgb, &out);
    expect_xyz(out, c.hsv.x, c.hsv.y, c.hsv.z, 1e-4f);
    EXPECT_EQ(out.w, 0.25f);
    // Back again, where the hue is defined.
    if(c.hsv.x >= 0 && c.hsv.y > 0)
    {
      Vec4 back;
      hsv_to_rgb(out, &back);
      expect_xyz(back, c.rgb.x, c.rgb.y, c.rgb.z, 1e-5f);
    }
  }
}

TEST(Colour, ComplementaryHueTurnsHalfWay)
{
  const float in[] = {90, 180, 350, 0, -1};
  // The hue plus 180, wrapped into [0, 360): 350 becomes 170 and 180 becomes 0, while the
  // undefined hue -1 becomes 179; saturation, value and the destination's w are kept.
  const float out[] = {270, 0, 170, 180, 179};
  for(int i = 0; i < 5; ++i)
  {
    Vec4 r(0, 0, 0, 0.5f);
    complementary_hue(Vec4(in[i], 0.3f, 0.6f), &r);
    expect_xyz(r, out[i], 0.3f, 0.6f);
    EXPECT_EQ(r.w, 0.5f);
  }
}
