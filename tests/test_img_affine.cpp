// Affine transforms and the LU module beneath their inverse.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Wlz.h"

namespace {

// A row-major n x n matrix with the row pointers the LU module takes.
struct Matrix
{
  // Side length; data holds the n * n entries row by row and rows holds one pointer to the start
  // of each row.
  int n;
  std::vector<double> data;
  std::vector<double *> rows;
  // The list is copied into data and then resized to n * n, so a short list is padded with zeros;
  // rows starts as n empty pointers.
  Matrix(int n_, std::initializer_list<double> v) : n(n_), data(v),
                                                   rows((size_t)n_)
  {
    // Resize before taking data.data(), because resizing may move the buffer and would leave
    // earlier row pointers dangling.
    data.resize((size_t)n * n);
    for(int i = 0; i < n; ++i) rows[(size_t)i] = data.data() + (size_t)i * n;
  }
  // The row pointers are rebuilt into this object's own buffer; copying rows as they are would
  // leave them aimed at the source's data, and the tests copy matrices to keep an original.
  Matrix(const Matrix &o) : n(o.n), data(o.data), rows((size_t)o.n)
  {
    for(int i = 0; i < n; ++i) rows[(size_t)i] = data.data() + (size_t)i * n;
  }
  // Assignment is deleted because copying rows would make two matrices share one buffer.
  Matrix &operator=(const Matrix &) = delete;
  double **ptr() { return rows.data(); }
};

// Owns one transform for the length of a test.
struct Trans
{
  // May be null when creation fails; the destructor frees only a non-null transform.
  WlzAffineTransform *t;
  explicit Trans(WlzAffineTransform *t_) : t(t_) {}
  ~Trans() { if(t) WlzAffineTransformFree(t); }
  // Not copyable, so each transform is freed exactly once.
  Trans(const Trans &) = delete;
  Trans &operator=(const Trans &) = delete;
};

// err starts at WLZ_ERR_UNSPECIFIED, so a call that never sets it fails the expectation; the
// pointer is returned even on failure for the caller to wrap in Trans.
WlzAffineTransform *Make(WlzTransformType type, Matrix &m)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzAffineTransform *t = WlzAffineTransformFromMatrix(type, m.ptr(), &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  return t;
}

// Compares only the want.n x want.n block, with a tolerance of tol times max(1, |want|): absolute
// for entries up to 1, relative above that, and exact when tol is 0.
void ExpectMatrix(WlzAffineTransform *t, const Matrix &want, double tol)
{
  for(int i = 0; i < want.n; ++i)
    for(int j = 0; j < want.n; ++j)
      EXPECT_NEAR(t->mat[i][j], want.data[(size_t)i * want.n + j],
                  tol * std::max(1.0, std::fabs(want.data[(size_t)i * want.n + j])))
          << "at [" << i << "][" << j << "]";
}

WlzDVertex2 V2(double x, double y) { WlzDVertex2 v; v.vtX = x; v.vtY = y; return v; }

WlzDVertex3 V3(double x, double y, double z)
{
  WlzDVertex3 v; v.vtX = x; v.vtY = y; v.vtZ = z; return v;
}

// The table brackets the accepted range: 1 and 8 succeed while 0 and 9 are refused, along with 12
// and -1.
TEST(AffineTransformNew, TypesOutsideTheFamiliesAreRefused)
{
  struct { int type; WlzErrorNum err; } const cases[] = {
      {0, WLZ_ERR_TRANSFORM_TYPE}, {1, WLZ_ERR_NONE}, {3, WLZ_ERR_NONE},
      {5, WLZ_ERR_NONE}, {8, WLZ_ERR_NONE}, {9, WLZ_ERR_TRANSFORM_TYPE},
      {12, WLZ_ERR_TRANSFORM_TYPE}, {-1, WLZ_ERR_TRANSFORM_TYPE}};
  for(const auto &c: cases)
  {
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    // Trans frees whatever comes back, so refused and accepted cases are handled alike.
    Trans t(WlzAffineTransformNew((WlzTransformType)c.type, &err));
    EXPECT_EQ(err, c.err) << "type " << c.type;
    if(c.err != WLZ_ERR_NONE)
    {
      EXPECT_EQ(t.t, nullptr);
      continue;
    }
    ASSERT_NE(t.t, nullptr);
    EXPECT_EQ((int)t.t->type, c.type);
    EXPECT_EQ(t.t->linkcount, 0);
    // All 16 entries are checked, so even a 2D transform starts as a full 4 x 4 identity.
    for(int i = 0; i < 4; ++i)
      for(int j = 0; j < 4; ++j)
        EXPECT_EQ(t.t->mat[i][j], i == j ? 1.0 : 0.0);
  }
  // No error out-parameter is fine too.
  EXPECT_EQ(WlzAffineTransformNew((WlzTransformType)9, nullptr), nullptr);
}

TEST(AffineTransformMatrix, SetFromAndCopyKeepOnlyTheFamilysBlock)
{
  // Distinct entries 1..16 show which source positions reach the transform.
  Matrix src(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Trans t2(Make(WLZ_TRANSFORM_2D_AFFINE, src));
  ASSERT_NE(t2.t, nullptr);
  // Only the upper-left 3 x 3 of a 2D transform is taken.
  ExpectMatrix(t2.t, Matrix(4, {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0,
                                0, 0, 0, 1}), 0.0);
  // A 3D transform takes all 16 entries unchanged.
  Trans t3(Make(WLZ_TRANSFORM_3D_AFFINE, src));
  ExpectMatrix(t3.t, src, 0.0);

  // A copy of a 2D transform carries identity outside its 3 x 3.
  t2.t->mat[3][3] = 5.0;
  // Both poked entries lie outside the 2D block, so the copy restores them to identity, while
  // mat[1][2] inside the block keeps its 7.
  t2.t->mat[0][3] = 7.0;
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Trans c(WlzAffineTransformCopy(t2.t, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(c.t->mat[3][3], 1.0);
  EXPECT_EQ(c.t->mat[0][3], 0.0);
  EXPECT_EQ(c.t->mat[1][2], 7.0);
  EXPECT_EQ(c.t->linkcount, 0);

  // Each argument check is hit in turn: null transform, null matrix, then an out-of-range type.
  EXPECT_EQ(WlzAffineTransformMatrixSet(nullptr, src.ptr()),
            WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(WlzAffineTransformMatrixSet(t3.t, nullptr), WLZ_ERR_PARAM_DATA);
  t3.t->type = (WlzTransformType)12;
  EXPECT_EQ(WlzAffineTransformMatrixSet(t3.t, src.ptr()),
            WLZ_ERR_TRANSFORM_TYPE);
  // The valid type is restored before the destructor frees the transform.
  t3.t->type = WLZ_TRANSFORM_3D_AFFINE;

  EXPECT_EQ(WlzAffineTransformFromMatrix(WLZ_TRANSFORM_2D_AFFINE, nullptr,
                                         &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  EXPECT_EQ(WlzAffineTransformFromMatrix((WlzTransformType)9, src.ptr(),
                                         &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_TRANSFORM_TYPE);
  EXPECT_EQ(WlzAffineTransformCopy(nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
}

// shift adds 2 to x and scale doubles both axes.
TEST(AffineTransformProduct, FirstOperandIsAppliedFirst)
{
  Matrix shift(3, {1, 0, 2, 0, 1, 0, 0, 0, 1});
  Matrix scale(3, {2, 0, 0, 0, 2, 0, 0, 0, 1});
  Trans t(Make(WLZ_TRANSFORM_2D_AFFINE, shift));
  Trans s(Make(WLZ_TRANSFORM_2D_AFFINE, scale));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Trans ts(WlzAffineTransformProduct(t.t, s.t, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // shift then scale: (1, 1) goes to (3, 1), then to (6, 2).
  WlzDVertex2 v = WlzAffineTransformVertexD2(ts.t, V2(1, 1), &err);
  EXPECT_EQ(v.vtX, 6.0);
  EXPECT_EQ(v.vtY, 2.0);
  Trans st(WlzAffineTransformProduct(s.t, t.t, &err));
  // scale then shift: (1, 1) goes to (2, 2), then to (4, 2).
  v = WlzAffineTransformVertexD2(st.t, V2(1, 1), nullptr);
  EXPECT_EQ(v.vtX, 4.0);
  EXPECT_EQ(v.vtY, 2.0);
  EXPECT_EQ(st.t->mat[3][3], 1.0);

  // 3D: a shift in z then a swap of x and z.
  Matrix shiftZ(4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1});
  // (1, 2, 4) is shifted to (1, 2, 7), then swapped to (7, 2, 1).
  Matrix swapXZ(4, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
  Trans a(Make(WLZ_TRANSFORM_3D_AFFINE, shiftZ));
  Trans b(Make(WLZ_TRANSFORM_3D_AFFINE, swapXZ));
  Trans ab(WlzAffineTransformProduct(a.t, b.t, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  WlzDVertex3 w = WlzAffineTransformVertexD3(ab.t, V3(1, 2, 4), &err);
  EXPECT_EQ(w.vtX, 7.0);
  EXPECT_EQ(w.vtY, 2.0);
  EXPECT_EQ(w.vtZ, 1.0);
}

TEST(AffineTransformProduct, OperandsOfOtherOrDifferentTypesAreRefused)
{
  Trans t1(WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE, nullptr));
  // Two transforms of type 2 are refused below even though their types match, so equal types alone
  // do not make a valid product.
  Trans t2a(WlzAffineTransformNew((WlzTransformType)2, nullptr));
  Trans t2b(WlzAffineTransformNew((WlzTransformType)2, nullptr));
  Trans t5(WlzAffineTransformNew(WLZ_TRANSFORM_3D_AFFINE, nullptr));
  struct { WlzAffineTransform *a, *b; WlzErrorNum err; } const cases[] = {
      {nullptr, t1.t, WLZ_ERR_DOMAIN_NULL},
      {t1.t, nullptr, WLZ_ERR_DOMAIN_NULL},
      {t1.t, t5.t, WLZ_ERR_TRANSFORM_TYPE},
      {t2a.t, t2b.t, WLZ_ERR_TRANSFORM_TYPE}};
  for(const auto &c: cases)
  {
    // err starts at WLZ_ERR_NONE, so every case must set it to pass.
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzAffineTransformProduct(c.a, c.b, &err), nullptr);
    EXPECT_EQ(err, c.err);
  }
}

TEST(AffineTransformInverse, MatchesKnownInverses)
{
  // The rotation case maps (x, y) to (5 - y, x - 2), so the inverse maps (x', y') to (y' + 2, 5 -
  // x'). The scale case gives x = 0.25x' - 2 and y = 2y' - 2. In the 1e-3 case the inverse
  // translation is -1e16 / 1e-3 = -1e19. The swap is its own inverse.
  struct { WlzTransformType type; Matrix m, inv; } cases[] = {
      // Rotation by 90 degrees with a translation.
      {WLZ_TRANSFORM_2D_AFFINE, Matrix(3, {0, -1, 5, 1, 0, -2, 0, 0, 1}),
       Matrix(3, {0, 1, 2, -1, 0, 5, 0, 0, 1})},
      // Zero first pivot: found through a row exchange.
      {WLZ_TRANSFORM_2D_AFFINE, Matrix(3, {0, 1, 0, 1, 0, 0, 0, 0, 1}),
       Matrix(3, {0, 1, 0, 1, 0, 0, 0, 0, 1})},
      // A small scale beside a large translation is not singular.
      {WLZ_TRANSFORM_2D_AFFINE, Matrix(3, {1e-3, 0, 1e16, 0, 1e-3, 0, 0, 0, 1}),
       Matrix(3, {1e3, 0, -1e19, 0, 1e3, 0, 0, 0, 1})},
      // Anisotropic scale; an unnamed 2D-family type inverts alike.
      {(WlzTransformType)3, Matrix(3, {4, 0, 8, 0, 0.5, 1, 0, 0, 1}),
       Matrix(3, {0.25, 0, -2, 0, 2, -2, 0, 0, 1})},
      {WLZ_TRANSFORM_3D_AFFINE,
       Matrix(4, {2, 0, 0, 1, 0, 0, 3, 2, 0, 1, 0, 3, 0, 0, 0, 1}),
       Matrix(4, {0.5, 0, 0, -0.5, 0, 0, 1, -3, 0, 1.0 / 3, 0, -2.0 / 3,
                  0, 0, 0, 1})},
  };
  // The 3D case maps (x, y, z) to (2x + 1, 3z + 2, y + 3), which gives the listed rows, for
  // example z = (y' - 2) / 3.
  for(auto &c: cases)
  {
    Trans t(Make(c.type, c.m));
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    Trans inv(WlzAffineTransformInverse(t.t, &err));
    ASSERT_EQ(err, WLZ_ERR_NONE);
    ASSERT_NE(inv.t, nullptr);
    EXPECT_EQ(inv.t->type, c.type);
    // The tolerance is relative to each entry, which matters for the -1e19 translation.
    ExpectMatrix(inv.t, c.inv, 1e-12);
    ExpectMatrix(t.t, c.m, 0.0); // the source is untouched
  }
}

TEST(AffineTransformInverse, GeneralMatrixTimesItsInverseIsIdentity)
{
  Matrix m(4, {0.3, -1.2, 2.5, 10, 4.1, 0.7, -0.2, -3, 1.1, 1.9, 0.4, 7,
               0, 0, 0, 1});
  Trans t(Make(WLZ_TRANSFORM_3D_AFFINE, m));
  Trans inv(WlzAffineTransformInverse(t.t, nullptr));
  ASSERT_NE(inv.t, nullptr);
  // The product of t and its inverse is compared with the identity; with the max(1, |want|) scale
  // this is an absolute 1e-12 on every entry.
  Trans id(WlzAffineTransformProduct(t.t, inv.t, nullptr));
  ExpectMatrix(id.t, Matrix(4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                0, 0, 0, 1}), 1e-12);
  WlzDVertex3 p = V3(1.5, -2, 9);
  // A round trip through t and then its inverse must give back p.
  WlzDVertex3 q = WlzAffineTransformVertexD3(
      inv.t, WlzAffineTransformVertexD3(t.t, p, nullptr), nullptr);
  EXPECT_NEAR(q.vtX, p.vtX, 1e-12);
  EXPECT_NEAR(q.vtY, p.vtY, 1e-12);
  EXPECT_NEAR(q.vtZ, p.vtZ, 1e-12);
}

TEST(AffineTransformInverse, SingularMatricesAreTransformDataErrors)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case must give a null result and WLZ_ERR_TRANSFORM_DATA. The 1..9 matrix has row 3 = 2 *
  // row 2 - row 1, and the same matrix scaled by 10 and by 0.1 must also be refused. In "collapsed
  // z", column 2 is all zero, so z is lost. "tiny scale" is refused while the 1e-3 scale above is
  // accepted. In "inverse overflows", the inverse's corner entry is 1e200 squared, which exceeds
  // the double range. In the last case the linear block has row 0 = 3 * row 1, so the large
  // translation must not hide the zero determinant.
  struct { const char *what; WlzTransformType type; Matrix m; } cases[] = {
      {"zero row", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1, 2, 3, 0, 0, 0, 0, 0, 1})},
      {"equal non-zero rows", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1, 1, 0, 1, 1, 0, 0, 0, 1})},
      // Pivots left by rounding must not pass for information.
      {"rank two, 1..9", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"rank two, scaled", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {10, 20, 30, 40, 50, 60, 70, 80, 90})},
      {"rank two, tenths", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9})},
      {"collapsed z", WLZ_TRANSFORM_3D_AFFINE,
       Matrix(4, {1, 0, 0, 0, 0, 1, 0, 0, 2, 3, 0, 1, 0, 0, 0, 1})},
      {"tiny scale", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1e-17, 0, 0, 0, 1, 0, 0, 0, 1})},
      {"NaN entry", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1, nan, 0, 0, 1, 0, 0, 0, 1})},
      {"infinite entry", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {inf, 0, 0, 0, 1, 0, 0, 0, 1})},
      {"inverse overflows", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {1, 1e200, 0, 0, 1, 1e200, 0, 0, 1})},
      {"singular with a large translation", WLZ_TRANSFORM_2D_AFFINE,
       Matrix(3, {3, 6, 1e16, 1, 2, 0, 0, 0, 1})},
  };
  for(auto &c: cases)
  {
    Trans t(Make(c.type, c.m));
    WlzErrorNum err = WLZ_ERR_NONE;
    WlzAffineTransform *inv = WlzAffineTransformInverse(t.t, &err);
    EXPECT_EQ(inv, nullptr) << c.what;
    EXPECT_EQ(err, WLZ_ERR_TRANSFORM_DATA) << c.what;
    if(inv) WlzAffineTransformFree(inv);
    // The source must be left bit-for-bit unchanged even when refused.
    for(int i = 0; i < c.m.n; ++i)
      for(int j = 0; j < c.m.n; ++j)
      {
        double want = c.m.data[(size_t)i * c.m.n + j];
        // A NaN never compares equal, even to itself, so it is checked with isnan.
        if(std::isnan(want)) EXPECT_TRUE(std::isnan(t.t->mat[i][j]));
        else EXPECT_EQ(t.t->mat[i][j], want) << c.what;
      }
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_EQ(WlzAffineTransformInverse(nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
}

TEST(AlgMatrixLU, DecompositionPivotsAndParity)
{
  // indx[j] is the row exchanged with row j at step j, and the parity is -1 raised to the number
  // of exchanges. In the first case, column 0 takes its pivot from row 1 (indx[0] = 1); after the
  // swap, row 1 already holds the 1 of column 1, so no further exchange is needed.
  struct { Matrix m; std::vector<int> indx; double parity; } cases[] = {
      {Matrix(3, {0, 1, 0, 1, 0, 0, 0, 0, 1}), {1, 1, 2}, -1.0},
      // Equal figures of merit: the later row becomes the pivot.
      {Matrix(2, {1, 0, 1, 1}), {1, 1}, -1.0},
      {Matrix(2, {2, 1, 1, 3}), {0, 1}, 1.0},
      // Two exchanges give an even parity.
      {Matrix(3, {0, 0, 1, 1, 0, 0, 0, 1, 0}), {1, 2, 2}, 1.0},
  };
  for(auto &c: cases)
  {
    Matrix orig = c.m;
    // Filled with -7 so any entry left unwritten shows up.
    std::vector<int> indx((size_t)c.m.n, -7);
    // Starts at 0, which is neither valid parity, so the call must set it.
    double parity = 0.0;
    ASSERT_EQ(AlgMatrixLUDecomp(c.m.ptr(), c.m.n, indx.data(), &parity),
              ALG_ERR_NONE);
    EXPECT_EQ(indx, c.indx);
    EXPECT_EQ(parity, c.parity);
    // L (unit diagonal) times U gives the row-permuted original.
    Matrix perm = orig;
    // The exchanges are replayed on the original in the order they were made, giving the
    // row-permuted matrix that L times U must equal.
    for(int j = 0; j < c.m.n; ++j)
      for(int k = 0; k < c.m.n; ++k)
        std::swap(perm.rows[(size_t)j][k], perm.rows[(size_t)indx[(size_t)j]][k]);
    for(int i = 0; i < c.m.n; ++i)
      for(int j = 0; j < c.m.n; ++j)
      {
        double s = 0.0;
        // L sits below the diagonal and U on and above it, so only k up to min(i, j) contributes;
        // at k == i the stored value belongs to U, and L's diagonal counts as 1.
        for(int k = 0; k <= std::min(i, j); ++k)
          s += (k == i ? 1.0 : c.m.rows[(size_t)i][k]) * c.m.rows[(size_t)k][j];
        EXPECT_NEAR(s, perm.rows[(size_t)i][j], 1e-12);
      }
  }
}

TEST(AlgMatrixLU, FailuresLeaveTheMatrixUnchanged)
{
  Matrix m(3, {1, 1, 0, 1, 1, 0, 0, 0, 1});
  Matrix orig = m;
  // Sentinel values show that a failed decomposition writes neither indx nor parity.
  int indx[3] = {-7, -7, -7};
  double parity = 9.0;
  EXPECT_EQ(AlgMatrixLUDecomp(m.ptr(), 3, indx, &parity), ALG_ERR_SINGULAR);
  EXPECT_EQ(m.data, orig.data);
  EXPECT_EQ(indx[0], -7);
  EXPECT_EQ(parity, 9.0);
  EXPECT_EQ(AlgMatrixLUInvert(m.ptr(), 3), ALG_ERR_SINGULAR);
  EXPECT_EQ(m.data, orig.data);
  // Two right-hand sides of three entries each.
  double b[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(AlgMatrixLUSolve(m.ptr(), 3, b, 2), ALG_ERR_SINGULAR);
  EXPECT_EQ(m.data, orig.data);
}

TEST(AlgMatrixLU, ArgumentErrors)
{
  Matrix m(2, {1, 2, 3, 4});
  int indx[2] = {0, 1};
  double b[2] = {1, 1};
  double *noRow[2] = {nullptr, nullptr};
  // Refused for a null matrix, null rows, zero size and a null indx; parity is null in all four
  // calls.
  EXPECT_EQ(AlgMatrixLUDecomp(nullptr, 2, indx, nullptr), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUDecomp(noRow, 2, indx, nullptr), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUDecomp(m.ptr(), 0, indx, nullptr), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUDecomp(m.ptr(), 2, nullptr, nullptr), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUBackSub(m.ptr(), 2, indx, nullptr), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUBackSub(m.ptr(), -1, indx, b), ALG_ERR_ARG);
  // A permutation pointing outside the matrix would write beyond b.
  int badIndx[2] = {5, 1};
  EXPECT_EQ(AlgMatrixLUBackSub(m.ptr(), 2, badIndx, b), ALG_ERR_ARG);
  // So would a zero on the diagonal of a factor given by the caller.
  Matrix zeroDiag(2, {1, 2, 3, 0});
  // The zero at [1][1] is reported as singular before b is touched.
  EXPECT_EQ(AlgMatrixLUBackSub(zeroDiag.ptr(), 2, indx, b), ALG_ERR_SINGULAR);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(AlgMatrixLUSolve(m.ptr(), 2, b, 0), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUSolve(m.ptr(), 2, nullptr, 1), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUInvert(nullptr, 2), ALG_ERR_ARG);
  EXPECT_EQ(AlgMatrixLUInvert(m.ptr(), 0), ALG_ERR_ARG);
  // None of the refused calls altered m.
  EXPECT_EQ(m.data, std::vector<double>({1, 2, 3, 4}));
}

TEST(AlgMatrixLU, SolvesSeveralRightHandSidesAndInvertsOneByOne)
{
  Matrix m(2, {2, 1, 1, 3});
  // Right-hand sides are stored one after another, n entries each: [[2,1],[1,3]] times (1, 1)
  // gives (3, 4), and times (0.6, -0.2) gives (1, 0).
  double b[4] = {3, 4, 1, 0}; // solutions (1, 1) and (0.6, -0.2)
  ASSERT_EQ(AlgMatrixLUSolve(m.ptr(), 2, b, 2), ALG_ERR_NONE);
  EXPECT_NEAR(b[0], 1.0, 1e-15);
  EXPECT_NEAR(b[1], 1.0, 1e-15);
  EXPECT_NEAR(b[2], 0.6, 1e-15);
  EXPECT_NEAR(b[3], -0.2, 1e-15);

  Matrix one(1, {4});
  ASSERT_EQ(AlgMatrixLUInvert(one.ptr(), 1), ALG_ERR_NONE);
  EXPECT_EQ(one.data[0], 0.25);
  Matrix zero(1, {0});
  EXPECT_EQ(AlgMatrixLUInvert(zero.ptr(), 1), ALG_ERR_SINGULAR);
}

TEST(AffineTransformVertex, FamiliesAndErrors)
{
  // Maps (x, y) to (5 - y, x - 2), so (3, 4) goes to (1, 1).
  Matrix m2(3, {0, -1, 5, 1, 0, -2, 0, 0, 1});
  Trans t2(Make(WLZ_TRANSFORM_2D_AFFINE, m2));
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzDVertex2 v = WlzAffineTransformVertexD2(t2.t, V2(3, 4), &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(v.vtX, 1.0);
  EXPECT_EQ(v.vtY, 1.0);
  // A 2D transform maps within the plane: z passes through.
  WlzDVertex3 w = WlzAffineTransformVertexD3(t2.t, V3(3, 4, 7.5), &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(w.vtX, 1.0);
  EXPECT_EQ(w.vtY, 1.0);
  EXPECT_EQ(w.vtZ, 7.5);

  Trans t5(WlzAffineTransformNew(WLZ_TRANSFORM_3D_AFFINE, nullptr));
  Trans t9(WlzAffineTransformNew(WLZ_TRANSFORM_3D_AFFINE, nullptr));
  t9.t->type = (WlzTransformType)9;
  // Translates x by 100, so (3, 4, 5) maps to (103, 4, 5).
  t5.t->mat[0][3] = 100.0;
  // The 2D vertex call refuses a 3D transform, while the 3D call accepts it; type 9 is refused by
  // both.
  struct { WlzAffineTransform *t; WlzErrorNum d2, d3; } const cases[] = {
      {nullptr, WLZ_ERR_DOMAIN_NULL, WLZ_ERR_DOMAIN_NULL},
      {t5.t, WLZ_ERR_TRANSFORM_TYPE, WLZ_ERR_NONE},
      {t9.t, WLZ_ERR_TRANSFORM_TYPE, WLZ_ERR_TRANSFORM_TYPE}};
  for(const auto &c: cases)
  {
    // With an error the vertex comes back unchanged.
    v = WlzAffineTransformVertexD2(c.t, V2(3, 4), &err);
    EXPECT_EQ(err, c.d2);
    EXPECT_EQ(v.vtX, 3.0);
    EXPECT_EQ(v.vtY, 4.0);
    w = WlzAffineTransformVertexD3(c.t, V3(3, 4, 5), &err);
    EXPECT_EQ(err, c.d3);
    EXPECT_EQ(w.vtX, c.d3 == WLZ_ERR_NONE ? 103.0 : 3.0);
    EXPECT_EQ(w.vtZ, 5.0);
  }
}

TEST(AffineTransformBBox, BoundsTheEightMappedCorners)
{
  // Rotation by 90 degrees about z.
  Matrix rot(4, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Trans t(Make(WLZ_TRANSFORM_3D_AFFINE, rot));
  WlzDBox3 box = {0, 0, 0, 2, 1, 3};
  WlzDBox3 reversed = {2, 1, 3, 0, 0, 0}; // the same corners
  // The reversed box yields the same bounds, so min and max are taken over the mapped corners
  // whichever way the input lists them.
  for(const WlzDBox3 &in: {box, reversed})
  {
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzDBox3 out = WlzAffineTransformBBoxD3(t.t, in, &err);
    EXPECT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(out.xMin, -1.0);
    EXPECT_EQ(out.yMin, 0.0);
    EXPECT_EQ(out.zMin, 0.0);
    EXPECT_EQ(out.xMax, 0.0);
    EXPECT_EQ(out.yMax, 2.0);
    EXPECT_EQ(out.zMax, 3.0);
  }
  // A 2D transform keeps the plane range.
  Matrix shift(3, {1, 0, 10, 0, 1, 20, 0, 0, 1});
  Trans s(Make(WLZ_TRANSFORM_2D_AFFINE, shift));
  WlzDBox3 out = WlzAffineTransformBBoxD3(s.t, box, nullptr);
  EXPECT_EQ(out.xMin, 10.0);
  EXPECT_EQ(out.yMax, 21.0);
  EXPECT_EQ(out.zMin, 0.0);
  EXPECT_EQ(out.zMax, 3.0);

  WlzErrorNum err = WLZ_ERR_NONE;
  // On error the input box comes back as it was, here with xMax still 2.
  out = WlzAffineTransformBBoxD3(nullptr, box, &err);
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(out.xMax, 2.0);
}

TEST(AffineTransformFree, ReleasesWithTheLastReference)
{
  EXPECT_EQ(WlzAffineTransformFree(nullptr), WLZ_ERR_NONE);
  // Not wrapped in Trans, because the test frees it by hand.
  WlzAffineTransform *t = WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE,
                                                nullptr);
  t->linkcount = 2;
  // With two references the transform is only released by one: the count drops to 1 and t stays
  // valid.
  EXPECT_EQ(WlzAffineTransformFree(t), WLZ_ERR_NONE);
  EXPECT_EQ(t->linkcount, 1);
  t->linkcount = -1;
  // A negative count is refused and left as it was.
  EXPECT_EQ(WlzAffineTransformFree(t), WLZ_ERR_LINKCOUNT_DATA);
  EXPECT_EQ(t->linkcount, -1);
  t->linkcount = 1;
  EXPECT_EQ(WlzAffineTransformFree(t), WLZ_ERR_NONE); // freed: LSan checks
}

} // namespace
