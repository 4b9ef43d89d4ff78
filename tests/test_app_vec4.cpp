/*
 * Checks the Vec4 four-component vector with gtest cases. The cases cover its constructors, the
 * cached length field len, normalization, indexing, comparison, arithmetic, the products, lerp and
 * multiplication by a 16-float matrix. Each test compares all four components through expect_vec,
 * so every case also states what happens to w. Several cases record rules a plain vector would not
 * have: comparisons ignore w, index 3 and out-of-range indices reach x, and compound scaling keeps
 * w while binary scaling changes it.
 */
#include "Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Compares each component on its own within tol, so rounding in sqrt and division passes and a
// failure names the component.
void expect_vec(const Vec4 &v, float x, float y, float z, float w, float tol = 1e-5f)
{
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
  EXPECT_NEAR(v.w, w, tol);
}
}  // namespace

TEST(Vec4, ConstructorsGivePointsWithWOneAndSetGivesADirection)
{
  expect_vec(Vec4(), 0, 0, 0, 1);
  // The one-value constructor fills w as well, while the two- and three-value constructors set w
  // to 1.
  expect_vec(Vec4(3), 3, 3, 3, 3);
  expect_vec(Vec4(1.5f, 2.5f), 1.5f, 2.5f, 0, 1);
  expect_vec(Vec4(1, 2, 3), 1, 2, 3, 1);
  expect_vec(Vec4(1, 2, 3, 4), 1, 2, 3, 4);
  Vec4 v(9, 9, 9, 9);
  // set with three values makes w 0, even though v held 9 there.
  v.set(1, 2, 3);
  expect_vec(v, 1, 2, 3, 0);
  v = 2.0f;
  expect_vec(v, 2, 2, 2, 2);
}

TEST(Vec4, CopiesCarryTheComponentsButNotTheCachedLength)
{
  Vec4 a(3, 4, 0, 0);
  // length() stores its result in len: sqrt(9 + 16) = 5.
  a.length();
  ASSERT_FLOAT_EQ(a.len, 5.0f);
  Vec4 b(a);
  // The copy constructor does not carry len over.
  EXPECT_NE(b.len, 5.0f);
  Vec4 c(1, 1, 1, 1);
  c.len = 7.0f;
  // Assignment copies the components but c keeps its own len of 7.
  c = a;
  expect_vec(c, 3, 4, 0, 0);
  EXPECT_FLOAT_EQ(c.len, 7.0f);
}

TEST(Vec4, LengthIsTakenOverAllFourComponents)
{
  Vec4 point(1, 2, 3);
  // w is 1 here and counts: 1 + 4 + 9 + 1 = 15.
  EXPECT_FLOAT_EQ(point.get_length(), std::sqrt(15.0f));
  EXPECT_FLOAT_EQ(point.len, std::sqrt(15.0f));
  Vec4 dir;
  dir.set(1, 2, 3);
  // update_length returns 0 and stores the length in len; w is 0, so the sum is 14.
  EXPECT_EQ(dir.update_length(), 0);
  EXPECT_FLOAT_EQ(dir.len, std::sqrt(14.0f));
  Vec4 q(0, 0, 0, 2);
  EXPECT_EQ(q.update_length2(), 0);
  EXPECT_FLOAT_EQ(q.len, 2.0f);
}

TEST(Vec4, NormalizeDividesAllFourAndNormalizedSetsWToOne)
{
  struct Case
  {
    Vec4 in;
    Vec4 normalize_gives;
    Vec4 normalized_gives;
  };
  const float r = std::sqrt(0.5f);
  const std::vector<Case> cases = {
      {Vec4(3, 4, 0, 0), Vec4(0.6f, 0.8f, 0, 0), Vec4(0.6f, 0.8f, 0, 1)},
      {Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1)},
      {Vec4(2, 0, 0, 2), Vec4(r, 0, 0, r), Vec4(r, 0, 0, 1)},
      {Vec4(2, 0, 0, 0), Vec4(1, 0, 0, 0), Vec4(1, 0, 0, 1)},
      {Vec4(0, 0, 0, 5), Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1)},
      // A zero vector has no direction: both leave it at zero, never NaN.
      {Vec4(0, 0, 0, 0), Vec4(0, 0, 0, 0), Vec4(0, 0, 0, 0)},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ", " << c.in.w << ")");
    // Built from the components so that the const original can be checked afterwards as unchanged
    // by normalized().
    const Vec4 orig(c.in.x, c.in.y, c.in.z, c.in.w);
    const Vec4 n = orig.normalized();
    expect_vec(n, c.normalized_gives.x, c.normalized_gives.y, c.normalized_gives.z, c.normalized_gives.w);
    expect_vec(orig, c.in.x, c.in.y, c.in.z, c.in.w);
    Vec4 v(c.in.x, c.in.y, c.in.z, c.in.w);
    v.normalize();
    expect_vec(v, c.normalize_gives.x, c.normalize_gives.y, c.normalize_gives.z, c.normalize_gives.w);
  }
}

TEST(Vec4, IndexReachesXYZOnlyAndFallsBackToX)
{
  Vec4 v(10, 20, 30, 40);
  // Index 0, index 3 and any index out of range all give x.
  for(int i : {0, 3, -1, 7})
  {
    EXPECT_EQ(v[i], 10.0f) << i;
  }
  EXPECT_EQ(v[1], 20.0f);
  EXPECT_EQ(v[2], 30.0f);
  // Writing through index 3 changes x, so w stays 40.
  v[3] = 5.0f;
  v[2] = 6.0f;
  expect_vec(v, 5, 20, 6, 40);
  const Vec4 &cv = v;
  EXPECT_EQ(cv[1], 20.0f);
}

TEST(Vec4, EqualityAndOrderIgnoreW)
{
  struct Case
  {
    Vec4 a, b;
    bool eq, lt, gt;
  };
  const std::vector<Case> cases = {
      {Vec4(1, 2, 3, 1), Vec4(1, 2, 3, 0), true, false, false},
      {Vec4(1, 5, 0), Vec4(2, 0, 0), false, true, false},
      {Vec4(1, 2, 3), Vec4(1, 2, 4), false, true, false},
      {Vec4(1, 3, 0), Vec4(1, 2, 9), false, false, true},
      {Vec4(2, 0, 0), Vec4(1, 9, 9), false, false, true},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y
                                    << "," << c.b.z);
    // Only x, y and z are compared, in that order, so (1,3,0) > (1,2,9) is decided by y.
    EXPECT_EQ(c.a == c.b, c.eq);
    EXPECT_EQ(c.a != c.b, !c.eq);
    EXPECT_EQ(c.a < c.b, c.lt);
    EXPECT_EQ(c.a > c.b, c.gt);
    EXPECT_EQ(c.b < c.a, c.gt);
  }
}

TEST(Vec4, ArithmeticOperatorsAndWhichOnesTouchW)
{
  Vec4 a(1, 1, 1, 1);
  expect_vec(a * 2.0f, 2, 2, 2, 2);
  expect_vec(a * 2, 2, 2, 2, 2);
  expect_vec(3.0f * a, 3, 3, 3, 3);
  expect_vec(3 * a, 3, 3, 3, 3);
  expect_vec(Vec4(2, 4, 6, 8) / 2.0f, 1, 2, 3, 4);
  expect_vec(Vec4(2, 4, 6, 8) / 2, 1, 2, 3, 4);
  a *= 2.0f;
  // The compound *= and /= leave w at 1, while * and / above scale it.
  expect_vec(a, 2, 2, 2, 1);
  a /= 4.0f;
  expect_vec(a, 0.5f, 0.5f, 0.5f, 1);
  expect_vec(-Vec4(1, 2, 3, 4), -1, -2, -3, 4);

  // Members (non-const left operand) and free functions agree.
  Vec4 m(1, 2, 3, 4);
  const Vec4 cm(1, 2, 3, 4);
  const Vec4 b(10, 20, 30, 40);
  expect_vec(m + b, 11, 22, 33, 44);
  expect_vec(cm + b, 11, 22, 33, 44);
  expect_vec(m - b, -9, -18, -27, -36);
  expect_vec(cm - b, -9, -18, -27, -36);
  m += b;
  expect_vec(m, 11, 22, 33, 44);
  m -= b;
  expect_vec(m, 1, 2, 3, 4);
  expect_vec(mul(Vec4(1, 2, 3, 4), Vec4(2, 3, 4, 5)), 2, 6, 12, 20);
  expect_vec(div(Vec4(2, 6, 12, 20), Vec4(2, 3, 4, 5)), 1, 2, 3, 4);
  // perpendicular gives (-y, x) and keeps z and w.
  expect_vec(Vec4(1, 2, 3, 4).perpendicular(), -2, 1, 3, 4);
}

TEST(Vec4, ProductsUseXYZAndKeepOrSetW)
{
  const Vec4 ex(1, 0, 0, 7), ey(0, 1, 0, 9);
  // cross3 sets w to 1, while cross_assign keeps the caller's w of 7.
  expect_vec(ex.cross3(ey), 0, 0, 1, 1);
  Vec4 c(1, 0, 0, 7);
  expect_vec(c.cross_assign(ey), 0, 0, 1, 7);
  Vec4 d(5, 5, 5, 3);
  d.cross(Vec4(0, 1, 0), Vec4(0, 0, 1));
  expect_vec(d, 1, 0, 0, 3);
  // w is ignored: 4 + 10 + 18 = 32.
  EXPECT_FLOAT_EQ(Vec4(1, 2, 3, 100).dot(Vec4(4, 5, 6, 100)), 32.0f);
  EXPECT_FLOAT_EQ(Vec4(2, 3, 0).cross2D(Vec4(5, 7, 0)), 2 * 7 - 3 * 5);

  Vec4 n(0, 0, 0, 4);
  // The unnormalized normal (edge b-a crossed with c-a) goes into x, y and z, and n keeps its w of
  // 4.
  n.triangle_normal(Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0));
  expect_vec(n, 0, 0, 1, 4);
  n.triangle_normal(Vec4(0, 0, 0), Vec4(0, 2, 0), Vec4(2, 0, 0));
  expect_vec(n, 0, 0, -4, 4);  // clockwise, twice the area of 2
}

TEST(Vec4, LerpTreatsZeroStepsAsOne)
{
  const Vec4 a(0, 0, 0, 0), b(2, 4, 6, 8);
  Vec4 r;
  // A step count of 0 acts as 1, so step 1 of 1 lands on b.
  r.lerp(a, b, 1, 0);
  expect_vec(r, 2, 4, 6, 8);
  r.lerp(a, b, 1, 2);
  expect_vec(r, 1, 2, 3, 4);
  // Step 3 of 4 from b toward a gives b * 0.25 = (0.5, 1, 1.5, 2).
  r.lerp(b, a, 3, 4);
  expect_vec(r, 0.5f, 1, 1.5f, 2);
}

TEST(Vec4, MatrixIsColumnMajorAsOpenGLStoresIt)
{
  float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expect_vec(Vec4(1, 2, 3, 4) * id, 1, 2, 3, 4);
  // The translation is in entries 12 to 14, and w of 2 scales it: x = 1 + 5 * 2 = 11.
  float tr[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  expect_vec(Vec4(1, 2, 3, 2) * tr, 11, 14, 17, 2);
  // Every entry distinct, so a transposed product gives other numbers.
  float m[16];
  for(int i = 0; i < 16; ++i)
  {
    m[i] = static_cast<float>(i + 1);
  }
  // r.x = 1*1 + 5*2 + 9*3 + 13*4, and so on down the rows.
  expect_vec(Vec4(1, 2, 3, 4) * m, 90, 100, 110, 120);
}
