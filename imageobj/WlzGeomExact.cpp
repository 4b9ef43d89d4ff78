/*
 * Exact answers of the geometric tests of the 3D model construction, for
 * the few inputs whose rounded doubles cannot settle them.  Every finite
 * double is an integer times a power of two, so the doubles of one test are
 * written as integers over one common power of two and the test's
 * polynomial is formed in integers: nothing rounds, overflows or
 * underflows, whatever the magnitudes.  The callers try plain doubles
 * first; these run only where the rounding error could reach the answer.
 *
 * The integers are sign and magnitude in a fixed number of 32-bit limbs on
 * the stack, so that a test never allocates and so cannot fail: a
 * construction that runs out of memory must report it, and these tests
 * have no error to give.
 *
 * The capacity.  A finite double is m 2^k with |m| < 2^53 and k in
 * [-1074, 971].  Over the least k of the nonzero doubles of one test each
 * is an integer below 2^53 2^(971 + 1074) = 2^2098; a difference of two is
 * below 2^2099; a cross product component, the difference of two products
 * of differences, below 2^4199; the triple product, three products of a
 * difference and a cross component, below 3 2^6298 < 2^6300; the squared
 * area, three squares of cross components, below 3 2^8398 < 2^8400.  The
 * tolerance is brought to the squared area's exponent only when both have
 * their top bit at the same power of two, so the one shifted then has the
 * other's length, at most 8400 bits.  A product is written over the sum of
 * its factors' limbs before it is trimmed, so the capacity is taken above
 * twice the limbs of a cross component, with a few to spare.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

#define WLZ_GEOM_EXACT_LIMBS(bits) (((bits) + 31) / 32)

enum
{
  WlzGeomExactPosBits = 53 + 971 + 1074,
  WlzGeomExactDiffBits = WlzGeomExactPosBits + 1,
  WlzGeomExactCrossBits = 2 * WlzGeomExactDiffBits + 1,
  WlzGeomExactTripleBits = WlzGeomExactDiffBits + WlzGeomExactCrossBits + 2,
  WlzGeomExactAreaBits = 2 * WlzGeomExactCrossBits + 2,
  WlzGeomExactCap = 272
};

static_assert(WlzGeomExactAreaBits == 8400, "the bound stated above");
static_assert(WLZ_GEOM_EXACT_LIMBS(WlzGeomExactAreaBits) + 4 <=
                  WlzGeomExactCap,
              "room for the squared area and the tolerance shifted to it");
static_assert(2 * WLZ_GEOM_EXACT_LIMBS(WlzGeomExactCrossBits) + 4 <=
                  WlzGeomExactCap,
              "room for the square of a cross component as it is formed");
static_assert(WLZ_GEOM_EXACT_LIMBS(WlzGeomExactDiffBits) +
                      WLZ_GEOM_EXACT_LIMBS(WlzGeomExactCrossBits) + 4 <=
                  WlzGeomExactCap,
              "room for a term of the triple product as it is formed");

/* A signed integer: n limbs in use, least first, the top one nonzero; n is
 * 0 for zero, which is never negative. */
typedef struct _WlzGeomExactInt
{
  int n;
  int neg;
  uint32_t l[WlzGeomExactCap];
} WlzGeomExactInt;

/* A finite double as m 2^k, m an integer below 2^53 in magnitude and k in
 * [-1074, 971]: the subnormals keep k at -1074, so the spread of k, and
 * with it the length of the integers, stays within the bound above. */
typedef struct _WlzGeomExactSplit
{
  uint64_t m;
  int neg;
  int k;
} WlzGeomExactSplit;

static WlzGeomExactSplit WlzGeomExactSplitD(double d)
{
  WlzGeomExactSplit s = {0, d < 0.0, 0};
  if(d != 0.0)
  {
    int ex = 0;
    (void)frexp(d, &ex);
    s.k = (ex - 53 < -1074) ? -1074 : ex - 53;
    s.m = (uint64_t)fabs(ldexp(d, -s.k));
  }
  return s;
}

static void WlzGeomExactTrim(WlzGeomExactInt *x)
{
  while(x->n > 0 && x->l[x->n - 1] == 0)
  {
    --x->n;
  }
  if(x->n == 0)
  {
    x->neg = 0;
  }
}

/* x = m 2^shift, shift in [0, 2045]. */
static void WlzGeomExactLoad(WlzGeomExactInt *x, WlzGeomExactSplit s,
                             int shift)
{
  int q = shift / 32, r = shift % 32;
  uint64_t lo = s.m << r, hi = r ? s.m >> (64 - r) : 0;
  memset(x->l, 0, sizeof(x->l[0]) * (size_t)q);
  x->l[q] = (uint32_t)lo;
  x->l[q + 1] = (uint32_t)(lo >> 32);
  x->l[q + 2] = (uint32_t)hi;
  x->n = q + 3;
  x->neg = s.neg;
  WlzGeomExactTrim(x);
}

static int WlzGeomExactCmpMag(const WlzGeomExactInt *a,
                              const WlzGeomExactInt *b)
{
  if(a->n != b->n)
  {
    return (a->n > b->n) ? 1 : -1;
  }
  for(int i = a->n - 1; i >= 0; --i)
  {
    if(a->l[i] != b->l[i])
    {
      return (a->l[i] > b->l[i]) ? 1 : -1;
    }
  }
  return 0;
}

/* |r| = |a| + |b|.  Each limb of a and b is read before r's is written,
 * so r may be a or b; so too below. */
static void WlzGeomExactAddMag(WlzGeomExactInt *r, const WlzGeomExactInt *a,
                               const WlzGeomExactInt *b)
{
  if(a->n < b->n)
  {
    const WlzGeomExactInt *t = a;
    a = b;
    b = t;
  }
  uint64_t carry = 0;
  int i = 0;
  for(; i < b->n; ++i)
  {
    carry += (uint64_t)a->l[i] + b->l[i];
    r->l[i] = (uint32_t)carry;
    carry >>= 32;
  }
  for(; i < a->n; ++i)
  {
    carry += a->l[i];
    r->l[i] = (uint32_t)carry;
    carry >>= 32;
  }
  r->n = a->n;
  if(carry)
  {
    r->l[r->n++] = (uint32_t)carry;
  }
}

/* |r| = |a| - |b| for |a| >= |b|. */
static void WlzGeomExactSubMag(WlzGeomExactInt *r, const WlzGeomExactInt *a,
                               const WlzGeomExactInt *b)
{
  uint32_t borrow = 0;
  int i = 0;
  for(; i < b->n; ++i)
  {
    uint64_t t = (uint64_t)a->l[i] - b->l[i] - borrow;
    r->l[i] = (uint32_t)t;
    borrow = (uint32_t)(t >> 63);
  }
  for(; i < a->n; ++i)
  {
    uint64_t t = (uint64_t)a->l[i] - borrow;
    r->l[i] = (uint32_t)t;
    borrow = (uint32_t)(t >> 63);
  }
  r->n = a->n;
}

/* r = a + b, or a - b when negB; r may be a or b. */
static void WlzGeomExactAddSigned(WlzGeomExactInt *r,
                                  const WlzGeomExactInt *a,
                                  const WlzGeomExactInt *b, int negB)
{
  int na = a->neg, nb = b->neg ^ negB;
  if(na == nb)
  {
    WlzGeomExactAddMag(r, a, b);
    r->neg = na;
  }
  else if(WlzGeomExactCmpMag(a, b) >= 0)
  {
    WlzGeomExactSubMag(r, a, b);
    r->neg = na;
  }
  else
  {
    WlzGeomExactSubMag(r, b, a);
    r->neg = nb;
  }
  WlzGeomExactTrim(r);
}

/* r = a b; r must be neither a nor b. */
static void WlzGeomExactMul(WlzGeomExactInt *r, const WlzGeomExactInt *a,
                            const WlzGeomExactInt *b)
{
  if(a->n == 0 || b->n == 0)
  {
    r->n = 0;
    r->neg = 0;
    return;
  }
  memset(r->l, 0, sizeof(r->l[0]) * (size_t)(a->n + b->n));
  for(int i = 0; i < a->n; ++i)
  {
    /* At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow. */
    uint64_t carry = 0, ai = a->l[i];
    if(ai == 0)
    {
      continue; /* the low limbs of far-spread doubles are mostly zero */
    }
    for(int j = 0; j < b->n; ++j)
    {
      carry += ai * b->l[j] + r->l[i + j];
      r->l[i + j] = (uint32_t)carry;
      carry >>= 32;
    }
    r->l[i + b->n] = (uint32_t)carry;
  }
  r->n = a->n + b->n;
  r->neg = a->neg ^ b->neg;
  WlzGeomExactTrim(r);
}

static int WlzGeomExactSign(const WlzGeomExactInt *x)
{
  return (x->n == 0) ? 0 : (x->neg ? -1 : 1);
}

/* The number of bits of |x|; 0 for zero. */
static int WlzGeomExactBits(const WlzGeomExactInt *x)
{
  if(x->n == 0)
  {
    return 0;
  }
  int b = 32 * x->n;
  for(uint32_t top = x->l[x->n - 1]; !(top & 0x80000000u); top <<= 1)
  {
    --b;
  }
  return b;
}

/* r = a 2^s, s >= 0, where the result is known to fit; r must not be a. */
static void WlzGeomExactShift(WlzGeomExactInt *r, const WlzGeomExactInt *a,
                              int s)
{
  int q = s / 32, b = s % 32;
  memset(r->l, 0, sizeof(r->l[0]) * (size_t)(q + a->n + 1));
  for(int i = 0; i < a->n; ++i)
  {
    uint64_t t = (uint64_t)a->l[i] << b;
    r->l[q + i] |= (uint32_t)t;
    r->l[q + i + 1] = (uint32_t)(t >> 32);
  }
  r->n = q + a->n + 1;
  r->neg = a->neg;
  WlzGeomExactTrim(r);
}

static void WlzGeomExactPut(double *d, WlzDVertex3 p)
{
  d[0] = p.vtX;
  d[1] = p.vtY;
  d[2] = p.vtZ;
}

/* Splits n doubles and gives in lo the least exponent of the nonzero ones
 * (0 when all are zero); 0 when one is not finite. */
static int WlzGeomExactSplitAll(WlzGeomExactSplit *s, const double *d, int n,
                                int *lo)
{
  *lo = 0;
  int any = 0;
  for(int i = 0; i < n; ++i)
  {
    if(!isfinite(d[i]))
    {
      return 0;
    }
    s[i] = WlzGeomExactSplitD(d[i]);
    if(s[i].m != 0 && (!any || s[i].k < *lo))
    {
      *lo = s[i].k;
      any = 1;
    }
  }
  return 1;
}

/* dst = the difference of the positions split at h and t (indices of their
 * x), as integers over 2^lo. */
static void WlzGeomExactSub3(WlzGeomExactInt dst[3],
                             const WlzGeomExactSplit *s, int h, int t, int lo)
{
  WlzGeomExactInt b;
  for(int i = 0; i < 3; ++i)
  {
    WlzGeomExactSplit sh = s[h + i], st = s[t + i];
    WlzGeomExactLoad(dst + i, sh, sh.m ? sh.k - lo : 0);
    WlzGeomExactLoad(&b, st, st.m ? st.k - lo : 0);
    WlzGeomExactAddSigned(dst + i, dst + i, &b, 1);
  }
}

/* Component i of a x b into c. */
static void WlzGeomExactCross1(WlzGeomExactInt *c, const WlzGeomExactInt a[3],
                               const WlzGeomExactInt b[3], int i)
{
  WlzGeomExactInt t;
  int j = (i + 1) % 3, k = (i + 2) % 3;
  WlzGeomExactMul(c, a + j, b + k);
  WlzGeomExactMul(&t, a + k, b + j);
  WlzGeomExactAddSigned(c, c, &t, 1);
}

int WlzGeomTriangleAreaSqAtMostExact3D(WlzDVertex3 p0, WlzDVertex3 p1,
                                       WlzDVertex3 p2, double tolSq)
{
  /* Answers as !(area > tolSq) would: a NaN tolerance or corner counts as
   * degenerate, as does anything against an infinite tolerance. */
  if(isnan(tolSq) || tolSq == HUGE_VAL)
  {
    return 1;
  }
  if(tolSq == -HUGE_VAL)
  {
    return 0;
  }
  double d[9];
  WlzGeomExactPut(d, p0);
  WlzGeomExactPut(d + 3, p1);
  WlzGeomExactPut(d + 6, p2);
  WlzGeomExactSplit s[9];
  int lo = 0;
  if(!WlzGeomExactSplitAll(s, d, 9, &lo))
  {
    return 1;
  }
  WlzGeomExactInt u[3], v[3], c, sq, area;
  WlzGeomExactSub3(u, s, 3, 0, lo);
  WlzGeomExactSub3(v, s, 6, 0, lo);
  area.n = 0;
  area.neg = 0;
  for(int i = 0; i < 3; ++i)
  {
    WlzGeomExactCross1(&c, u, v, i);
    WlzGeomExactMul(&sq, &c, &c);
    WlzGeomExactAddSigned(&area, &area, &sq, 0);
  }
  /* The squared area is area 2^(4 lo), never negative. */
  if(area.n == 0)
  {
    return tolSq >= 0.0;
  }
  if(!(tolSq > 0.0))
  {
    return 0;
  }
  /* Both positive, and the tolerance t 2^tk: a top bit at a higher power
   * of two is the larger value; at the same one the value of the smaller
   * exponent is shifted to the other's and the integers compared. */
  WlzGeomExactSplit ts = WlzGeomExactSplitD(tolSq);
  WlzGeomExactInt t, shifted;
  WlzGeomExactLoad(&t, ts, 0);
  long ea = (long)WlzGeomExactBits(&area) + 4L * lo;
  long et = (long)WlzGeomExactBits(&t) + ts.k;
  if(ea != et)
  {
    return ea < et;
  }
  long shift = 4L * lo - ts.k;
  if(shift >= 0)
  {
    WlzGeomExactShift(&shifted, &area, (int)shift);
    return WlzGeomExactCmpMag(&shifted, &t) <= 0;
  }
  WlzGeomExactShift(&shifted, &t, (int)-shift);
  return WlzGeomExactCmpMag(&area, &shifted) <= 0;
}

int WlzGeomTripleSignExact3D(const WlzDVertex3 v[6])
{
  double d[18];
  for(int i = 0; i < 6; ++i)
  {
    WlzGeomExactPut(d + 3 * i, v[i]);
  }
  WlzGeomExactSplit s[18];
  int lo = 0;
  if(!WlzGeomExactSplitAll(s, d, 18, &lo))
  {
    return 0;
  }
  WlzGeomExactInt a[3], b[3], c[3], m, t, det;
  WlzGeomExactSub3(a, s, 0, 3, lo);
  WlzGeomExactSub3(b, s, 6, 9, lo);
  WlzGeomExactSub3(c, s, 12, 15, lo);
  det.n = 0;
  det.neg = 0;
  for(int i = 0; i < 3; ++i)
  {
    WlzGeomExactCross1(&m, b, c, i);
    WlzGeomExactMul(&t, a + i, &m);
    WlzGeomExactAddSigned(&det, &det, &t, 0);
  }
  return WlzGeomExactSign(&det);
}

int WlzGeomCrossIsZeroExact3D(WlzDVertex3 a0, WlzDVertex3 a1, WlzDVertex3 b0,
                              WlzDVertex3 b1)
{
  double d[12];
  WlzGeomExactPut(d, a0);
  WlzGeomExactPut(d + 3, a1);
  WlzGeomExactPut(d + 6, b0);
  WlzGeomExactPut(d + 9, b1);
  WlzGeomExactSplit s[12];
  int lo = 0;
  if(!WlzGeomExactSplitAll(s, d, 12, &lo))
  {
    return 1;
  }
  WlzGeomExactInt a[3], b[3], c;
  WlzGeomExactSub3(a, s, 0, 3, lo);
  WlzGeomExactSub3(b, s, 6, 9, lo);
  for(int i = 0; i < 3; ++i)
  {
    WlzGeomExactCross1(&c, a, b, i);
    if(c.n != 0)
    {
      return 0;
    }
  }
  return 1;
}
