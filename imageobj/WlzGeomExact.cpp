/*
 * Exact answers of the geometric tests of the 3D model construction, for
 * the few inputs whose rounded doubles cannot settle them.  Every finite
 * double is an integer times a power of two, so the doubles of one test are
 * written as integers over one common power of two and the test's
 * polynomial is formed in GMP integers: nothing rounds, overflows or
 * underflows, whatever the magnitudes.  The callers try plain doubles
 * first; these run only where the rounding error could reach the answer.
 */
#include <limits.h>
#include <math.h>
#include <gmp.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

/* The most doubles one test reads: six positions. */
#define WLZ_GEOM_EXACT_MAX 18

/* Doubles d[i] held as z[i] times 2^e. */
typedef struct _WlzGeomExact
{
  mpz_t z[WLZ_GEOM_EXACT_MAX];
  int n;
  long e;
} WlzGeomExact;

/* Splits a finite double into an integer-valued double m (|m| < 2^53) and
 * an exponent k with d = m 2^k; m is 0 for 0. */
static double WlzGeomExactSplit(double d, long *k)
{
  int ex = 0;
  if(d == 0.0)
  {
    *k = 0;
    return 0.0;
  }
  double m = ldexp(frexp(d, &ex), 53);
  *k = (long)ex - 53;
  return m;
}

/* Loads n doubles; 0, with nothing to clear, when one is not finite. */
static int WlzGeomExactLoad(WlzGeomExact *x, const double *d, int n)
{
  double m[WLZ_GEOM_EXACT_MAX];
  long k[WLZ_GEOM_EXACT_MAX], lo = LONG_MAX;
  for(int i = 0; i < n; ++i)
  {
    if(!isfinite(d[i]))
    {
      return 0;
    }
    m[i] = WlzGeomExactSplit(d[i], k + i);
    if(m[i] != 0.0 && k[i] < lo)
    {
      lo = k[i];
    }
  }
  if(lo == LONG_MAX)
  {
    lo = 0;
  }
  for(int i = 0; i < n; ++i)
  {
    mpz_init_set_d(x->z[i], m[i]);
    if(m[i] != 0.0)
    {
      mpz_mul_2exp(x->z[i], x->z[i], (mp_bitcnt_t)(k[i] - lo));
    }
  }
  x->n = n;
  x->e = lo;
  return 1;
}

static void WlzGeomExactClear(WlzGeomExact *x)
{
  for(int i = 0; i < x->n; ++i)
  {
    mpz_clear(x->z[i]);
  }
}

static void WlzGeomExactPut(double *d, WlzDVertex3 p)
{
  d[0] = p.vtX;
  d[1] = p.vtY;
  d[2] = p.vtZ;
}

/* The difference of the positions loaded at h and t (indices of their x),
 * into the initialised dst. */
static void WlzGeomExactSub3(mpz_t dst[3], WlzGeomExact *x, int h, int t)
{
  for(int i = 0; i < 3; ++i)
  {
    mpz_sub(dst[i], x->z[h + i], x->z[t + i]);
  }
}

/* c = a x b into the initialised c, which must not be a or b. */
static void WlzGeomExactCross3(mpz_t c[3], mpz_t a[3], mpz_t b[3])
{
  for(int i = 0; i < 3; ++i)
  {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    mpz_mul(c[i], a[j], b[k]);
    mpz_submul(c[i], a[k], b[j]);
  }
}

static void WlzGeomExactInit3(mpz_t v[3])
{
  mpz_init(v[0]);
  mpz_init(v[1]);
  mpz_init(v[2]);
}

static void WlzGeomExactClear3(mpz_t v[3])
{
  mpz_clear(v[0]);
  mpz_clear(v[1]);
  mpz_clear(v[2]);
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
  WlzGeomExact x;
  if(!WlzGeomExactLoad(&x, d, 9))
  {
    return 1;
  }
  mpz_t u[3], v[3], c[3], s, t;
  WlzGeomExactInit3(u);
  WlzGeomExactInit3(v);
  WlzGeomExactInit3(c);
  mpz_init(s);
  mpz_init(t);
  WlzGeomExactSub3(u, &x, 3, 0);
  WlzGeomExactSub3(v, &x, 6, 0);
  WlzGeomExactCross3(c, u, v);
  for(int i = 0; i < 3; ++i)
  {
    mpz_addmul(s, c[i], c[i]);
  }
  /* The squared area is s 2^(4e) and the tolerance m 2^k; the one with the
   * larger exponent is brought down to the other's. */
  long k = 0;
  double m = WlzGeomExactSplit(tolSq, &k);
  mpz_set_d(t, m);
  long shift = 4 * x.e - k;
  if(shift >= 0)
  {
    mpz_mul_2exp(s, s, (mp_bitcnt_t)shift);
  }
  else
  {
    mpz_mul_2exp(t, t, (mp_bitcnt_t)(-shift));
  }
  int atMost = mpz_cmp(s, t) <= 0;
  mpz_clear(t);
  mpz_clear(s);
  WlzGeomExactClear3(c);
  WlzGeomExactClear3(v);
  WlzGeomExactClear3(u);
  WlzGeomExactClear(&x);
  return atMost;
}

int WlzGeomTripleSignExact3D(const WlzDVertex3 v[6])
{
  double d[18];
  for(int i = 0; i < 6; ++i)
  {
    WlzGeomExactPut(d + 3 * i, v[i]);
  }
  WlzGeomExact x;
  if(!WlzGeomExactLoad(&x, d, 18))
  {
    return 0;
  }
  mpz_t a[3], b[3], c[3], m[3], det;
  WlzGeomExactInit3(a);
  WlzGeomExactInit3(b);
  WlzGeomExactInit3(c);
  WlzGeomExactInit3(m);
  mpz_init(det);
  WlzGeomExactSub3(a, &x, 0, 3);
  WlzGeomExactSub3(b, &x, 6, 9);
  WlzGeomExactSub3(c, &x, 12, 15);
  WlzGeomExactCross3(m, b, c);
  for(int i = 0; i < 3; ++i)
  {
    mpz_addmul(det, a[i], m[i]);
  }
  int sign = mpz_sgn(det);
  mpz_clear(det);
  WlzGeomExactClear3(m);
  WlzGeomExactClear3(c);
  WlzGeomExactClear3(b);
  WlzGeomExactClear3(a);
  WlzGeomExactClear(&x);
  return sign;
}

int WlzGeomCrossIsZeroExact3D(WlzDVertex3 a0, WlzDVertex3 a1, WlzDVertex3 b0,
                              WlzDVertex3 b1)
{
  double d[12];
  WlzGeomExactPut(d, a0);
  WlzGeomExactPut(d + 3, a1);
  WlzGeomExactPut(d + 6, b0);
  WlzGeomExactPut(d + 9, b1);
  WlzGeomExact x;
  if(!WlzGeomExactLoad(&x, d, 12))
  {
    return 1;
  }
  mpz_t a[3], b[3], c[3];
  WlzGeomExactInit3(a);
  WlzGeomExactInit3(b);
  WlzGeomExactInit3(c);
  WlzGeomExactSub3(a, &x, 0, 3);
  WlzGeomExactSub3(b, &x, 6, 9);
  WlzGeomExactCross3(c, a, b);
  int zero = !mpz_sgn(c[0]) && !mpz_sgn(c[1]) && !mpz_sgn(c[2]);
  WlzGeomExactClear3(c);
  WlzGeomExactClear3(b);
  WlzGeomExactClear3(a);
  WlzGeomExactClear(&x);
  return zero;
}
