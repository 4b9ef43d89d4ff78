// The squared double area of a 3D triangle worked out in plain doubles as
// the construction states it: u = p1 - p0, v = p2 - p0, c = u x v, and
// c.z^2 + c.y^2 + c.x^2 summed in that order.  Written out here, apart from
// the library, so that tests compare the library with the formula itself.
#ifndef FORMULA_AREA_SQ_H
#define FORMULA_AREA_SQ_H

#include "WlzType.h"

inline double FormulaAreaSq(WlzDVertex3 p0, WlzDVertex3 p1, WlzDVertex3 p2)
{
  const double ux = p1.vtX - p0.vtX, uy = p1.vtY - p0.vtY, uz = p1.vtZ - p0.vtZ;
  const double vx = p2.vtX - p0.vtX, vy = p2.vtY - p0.vtY, vz = p2.vtZ - p0.vtZ;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  double a = cz * cz;
  a += cy * cy;
  a += cx * cx;
  return a;
}

#endif
