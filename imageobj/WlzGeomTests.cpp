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
  return WlzGeomTriangleAreaSqPlain3D(p0, p1, p2);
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

