/*
 * Small geometric tests on vertices: twice the signed area of a 2D
 * triangle, the squared double area of a 3D one, the order of two vectors
 * by polar angle without trigonometry, and closeness of two points.
 */
#include <math.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

static const double WlzGeomEps = 2.220446049250313e-16;

double WlzGeomTriangleTwiceArea2D(WlzDVertex2 p0, WlzDVertex2 p1,
                                  WlzDVertex2 p2)
{
  return p1.vtY * p0.vtX - p1.vtX * p0.vtY + p2.vtX * p0.vtY -
         p2.vtY * p0.vtX + p2.vtY * p1.vtX - p2.vtX * p1.vtY;
}

double WlzGeomTriangleAreaSq3D(WlzDVertex3 p0, WlzDVertex3 p1, WlzDVertex3 p2)
{
  WlzDVertex3 u = {p1.vtX - p0.vtX, p1.vtY - p0.vtY, p1.vtZ - p0.vtZ};
  WlzDVertex3 v = {p2.vtX - p0.vtX, p2.vtY - p0.vtY, p2.vtZ - p0.vtZ};
  double cx = u.vtY * v.vtZ - u.vtZ * v.vtY;
  double cy = u.vtZ * v.vtX - u.vtX * v.vtZ;
  double cz = u.vtX * v.vtY - u.vtY * v.vtX;
  return cz * cz + cy * cy + cx * cx;
}

/* The largest magnitude of the components of n vectors. */
static double WlzGeomMaxAbs3D(const WlzDVertex3 *v, int n)
{
  double m = 0.0;
  for(int i = 0; i < n; ++i)
  {
    m = fmax(m, fmax(fabs(v[i].vtX), fmax(fabs(v[i].vtY), fabs(v[i].vtZ))));
  }
  return m;
}

static int WlzGeomLess3D(WlzDVertex3 a, WlzDVertex3 b)
{
  return (a.vtX != b.vtX) ? (a.vtX < b.vtX) :
         (a.vtY != b.vtY) ? (a.vtY < b.vtY) : (a.vtZ < b.vtZ);
}

static WlzDVertex3 WlzGeomScale3D(WlzDVertex3 v, int e)
{
  WlzDVertex3 s = {ldexp(v.vtX, e), ldexp(v.vtY, e), ldexp(v.vtZ, e)};
  return s;
}

/* Below this largest side component the squared area is formed as
 * WlzGeomTriangleAreaSq3D forms it: its products cannot overflow, and
 * anything they lose to underflow lies far below any tolerance worth
 * asking. */
static const double WlzGeomPlainSide = 0x1p200;

int WlzGeomTriangleAreaSqAtMostFrom3D(WlzDVertex3 p0, WlzDVertex3 p1,
                                      WlzDVertex3 p2, double tolSq)
{
  /* The sides are taken from the corner facing the longest side (the
   * smallest such corner on a tie), so the answer is the same for every
   * order of the same corners, and the differences that cancel least are
   * the ones multiplied. */
  const WlzDVertex3 p[3] = {p0, p1, p2};
  double side[3];
  for(int i = 0; i < 3; ++i)
  {
    WlzDVertex3 a = p[(i + 1) % 3], b = p[(i + 2) % 3];
    WlzDVertex3 d = {a.vtX - b.vtX, a.vtY - b.vtY, a.vtZ - b.vtZ};
    side[i] = WlzGeomMaxAbs3D(&d, 1); /* the side facing corner i */
  }
  int o = 0;
  for(int i = 1; i < 3; ++i)
  {
    if(side[i] > side[o] || (side[i] == side[o] && WlzGeomLess3D(p[i], p[o])))
    {
      o = i;
    }
  }
  WlzDVertex3 b = p[o], a = p[(o + 1) % 3], c = p[(o + 2) % 3];
  WlzDVertex3 uv[2] = {{a.vtX - b.vtX, a.vtY - b.vtY, a.vtZ - b.vtZ},
                       {c.vtX - b.vtX, c.vtY - b.vtY, c.vtZ - b.vtZ}};
  /* Corners beyond half the double range are halved, which keeps their
   * differences finite; the true sides are then twice those formed. */
  int e = 0;
  double m = WlzGeomMaxAbs3D(uv, 2);
  if(!isfinite(m))
  {
    WlzDVertex3 hb = WlzGeomScale3D(b, -1), ha = WlzGeomScale3D(a, -1),
                hc = WlzGeomScale3D(c, -1);
    uv[0] = {ha.vtX - hb.vtX, ha.vtY - hb.vtY, ha.vtZ - hb.vtZ};
    uv[1] = {hc.vtX - hb.vtX, hc.vtY - hb.vtY, hc.vtZ - hb.vtZ};
    m = WlzGeomMaxAbs3D(uv, 2);
    e = 1;
  }
  if(!(m > 0.0))
  {
    return 1;
  }
  if(e == 0 && m <= WlzGeomPlainSide)
  {
    return !(WlzGeomTriangleAreaSq3D(b, a, c) > tolSq);
  }
  /* Each side is scaled by a power of two to a largest component below 1,
   * and the cross product once more, so that no product overflows and no
   * square vanishes; scaled so, they round as the plain ones would with an
   * unbounded exponent.  The true squared area is the one formed times
   * 2^(2 (ku + kv + kx + 2 e)). */
  int ku = 0, kv = 0, kx = 0;
  (void)frexp(WlzGeomMaxAbs3D(uv, 1), &ku);
  (void)frexp(WlzGeomMaxAbs3D(uv + 1, 1), &kv);
  WlzDVertex3 u = WlzGeomScale3D(uv[0], -ku), v = WlzGeomScale3D(uv[1], -kv);
  WlzDVertex3 x = {u.vtY * v.vtZ - u.vtZ * v.vtY,
                   u.vtZ * v.vtX - u.vtX * v.vtZ,
                   u.vtX * v.vtY - u.vtY * v.vtX};
  double mx = WlzGeomMaxAbs3D(&x, 1);
  if(!(mx > 0.0))
  {
    return 1;
  }
  (void)frexp(mx, &kx);
  x = WlzGeomScale3D(x, -kx);
  double s = x.vtZ * x.vtZ + x.vtY * x.vtY + x.vtX * x.vtX;
  return !(s > ldexp(tolSq, -2 * (ku + kv + kx + 2 * e)));
}

/* Quadrants counted from the positive x axis, which belongs to the last
 * one: the angle runs above 0 up to 360 degrees. */
static int WlzGeomQuadrant(WlzDVertex2 a)
{
  if(a.vtY > 0.0)
  {
    return (a.vtX > 0.0) ? 0 : 1;
  }
  return (a.vtX <= 0.0) ? 2 : 3;
}

static int WlzGeomOctant(WlzDVertex2 a)
{
  int xMajor = a.vtX * a.vtX > a.vtY * a.vtY;
  switch(WlzGeomQuadrant(a))
  {
    case 0:  return xMajor ? 0 : 1;
    case 1:  return xMajor ? 3 : 2;
    case 2:  return xMajor ? 4 : 5;
    default: return xMajor ? 7 : 6;
  }
}

int WlzGeomCmpAngle2D(WlzDVertex2 a, WlzDVertex2 b)
{
  int qa = WlzGeomQuadrant(a), qb = WlzGeomQuadrant(b);
  if(qa != qb)
  {
    return qa - qb;
  }
  int oa = WlzGeomOctant(a), ob = WlzGeomOctant(b);
  if(oa != ob)
  {
    return oa - ob;
  }
  /* Within one octant the ratio of the minor to the major square grows or
   * falls monotonically with the angle. */
  double ax2 = a.vtX * a.vtX, ay2 = a.vtY * a.vtY;
  double bx2 = b.vtX * b.vtX, by2 = b.vtY * b.vtY;
  double d;
  switch(oa)
  {
    case 0: case 4:
      if(ax2 <= WlzGeomEps || bx2 <= WlzGeomEps) return 0;
      d = ay2 / ax2 - by2 / bx2;
      break;
    case 1: case 5:
      if(ay2 <= WlzGeomEps || by2 <= WlzGeomEps) return 0;
      d = bx2 / by2 - ax2 / ay2;
      break;
    case 2: case 6:
      if(ay2 <= WlzGeomEps || by2 <= WlzGeomEps) return 0;
      d = ax2 / ay2 - bx2 / by2;
      break;
    default:
      if(ax2 <= WlzGeomEps || bx2 <= WlzGeomEps) return 0;
      d = by2 / bx2 - ay2 / ax2;
      break;
  }
  return (d > WlzGeomEps) ? 1 : ((d < -WlzGeomEps) ? -1 : 0);
}

int WlzGeomVertexWithin2D(WlzDVertex2 a, WlzDVertex2 b, double tolSq)
{
  double dy = a.vtY - b.vtY, dx = a.vtX - b.vtX;
  return (dy * dy + dx * dx < tolSq) ? 1 : 0;
}

