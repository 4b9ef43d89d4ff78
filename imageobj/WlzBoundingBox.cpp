/*
 * Double and integer 3D bounding boxes of every object kind with a
 * geometric extent.  Domain objects give their domain's bounds directly; the
 * other kinds go through the double box, which the integer box widens
 * outward to whole numbers.  The volume import sizes its voxel buffer from
 * the integer box, so a double box whose floor or ceiling does not fit 32
 * bits is an error, never an undefined conversion.
 */
#include <math.h>
#include <limits.h>
#include "Wlz.h"

static inline void WlzBBoxMerge(WlzDBox3 *dst, const WlzDBox3 *src)
{
  dst->xMin = WLZ_MIN(dst->xMin, src->xMin);
  dst->yMin = WLZ_MIN(dst->yMin, src->yMin);
  dst->zMin = WLZ_MIN(dst->zMin, src->zMin);
  dst->xMax = WLZ_MAX(dst->xMax, src->xMax);
  dst->yMax = WLZ_MAX(dst->yMax, src->yMax);
  dst->zMax = WLZ_MAX(dst->zMax, src->zMax);
}

/* A polygon coordinate made whole, halves away from zero.  Kept in double:
 * a coordinate beyond 32 bits stays what it is and is refused only where an
 * integer box is asked for. */
static inline double WlzBBoxRoundHalfAway(double v)
{
  return (v >= 0.0) ? trunc(v + 0.5) : trunc(v - 0.5);
}

/* Takes x and y of one vertex into the box (the first vertex starts it). */
static inline void WlzBBoxPolyVertex(WlzDBox3 *box, double x, double y,
                                     int first)
{
  if(first)
  {
    box->xMin = box->xMax = x;
    box->yMin = box->yMax = y;
    return;
  }
  if(x < box->xMin)
  {
    box->xMin = x;
  }
  else if(x > box->xMax)
  {
    box->xMax = x;
  }
  if(y < box->yMin)
  {
    box->yMin = y;
  }
  else if(y > box->yMax)
  {
    box->yMax = y;
  }
}

WlzDBox3 WlzBoundingBoxPoly3D(WlzPolygonDomain *poly, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzDBox3 box = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if(poly == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(poly->type != WLZ_POLYGON_INT && poly->type != WLZ_POLYGON_FLOAT &&
          poly->type != WLZ_POLYGON_DOUBLE)
  {
    err = WLZ_ERR_DOMAIN_TYPE;
  }
  else if(poly->nVertices > 0 && poly->vertices.v == NULL)
  {
    err = WLZ_ERR_DOMAIN_DATA;
  }
  else
  {
    for(int i = 0; i < poly->nVertices; ++i)
    {
      double x, y;
      switch(poly->type)
      {
        case WLZ_POLYGON_INT:
          x = poly->vertices.i[i].vtX;
          y = poly->vertices.i[i].vtY;
          break;
        case WLZ_POLYGON_FLOAT:
          x = WlzBBoxRoundHalfAway(poly->vertices.f[i].vtX);
          y = WlzBBoxRoundHalfAway(poly->vertices.f[i].vtY);
          break;
        default:
          x = WlzBBoxRoundHalfAway(poly->vertices.d[i].vtX);
          y = WlzBBoxRoundHalfAway(poly->vertices.d[i].vtY);
          break;
      }
      if(!isfinite(x) || !isfinite(y))
      {
        /* No box holds it, and NaN would silently drop out of the
         * comparisons. */
        err = WLZ_ERR_DOMAIN_DATA;
        box = WlzDBox3{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        break;
      }
      WlzBBoxPolyVertex(&box, x, y, i == 0);
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return box;
}

WlzDBox3 WlzBoundingBoxBoundList3D(WlzBoundList *bnd, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzDBox3 box = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if(bnd == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else
  {
    /* The sibling chain is walked, not recursed: a file may hold a very
     * long one.  A node without a polygon adds what a polygon without
     * vertices adds, the zero box.  Children (`down`) lie inside their
     * parent and are not visited. */
    if(bnd->poly)
    {
      box = WlzBoundingBoxPoly3D(bnd->poly, &err);
    }
    for(WlzBoundList *sib = bnd->next; err == WLZ_ERR_NONE && sib != NULL;
        sib = sib->next)
    {
      WlzDBox3 sBox = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
      if(sib->poly)
      {
        sBox = WlzBoundingBoxPoly3D(sib->poly, &err);
      }
      WlzBBoxMerge(&box, &sBox);
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return box;
}

WlzDBox3 WlzBoundingBoxContour3D(WlzContour *ctr, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzDBox3 box = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if(ctr == NULL || ctr->model == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(ctr->model->child == NULL)
  {
    err = WLZ_ERR_DOMAIN_DATA;
  }
  else
  {
    const WlzGMShell *first = ctr->model->child;
    err = WlzGMShellGetGBB3D(ctr->model->child, &box);
    for(WlzGMShell *s = first->next; err == WLZ_ERR_NONE && s != NULL &&
        s->idx != first->idx; s = s->next)
    {
      WlzDBox3 sBox;
      err = WlzGMShellGetGBB3D(s, &sBox);
      if(err == WLZ_ERR_NONE)
      {
        WlzBBoxMerge(&box, &sBox);
      }
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return box;
}

WlzDBox3 WlzBoundingBox3D(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzDBox3 box = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if(obj == NULL)
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_OBJECT_NULL);
    return box;
  }
  switch(obj->type)
  {
    case WLZ_2D_DOMAINOBJ:
    case WLZ_3D_DOMAINOBJ:
    {
      WlzIBox3 iBox = WlzBoundingBox3I(obj, &err);
      if(err == WLZ_ERR_NONE)
      {
        box.xMin = iBox.xMin;
        box.yMin = iBox.yMin;
        box.zMin = iBox.zMin;
        box.xMax = iBox.xMax;
        box.yMax = iBox.yMax;
        box.zMax = iBox.zMax;
      }
      break;
    }
    case WLZ_TRANS_OBJ:
      if(obj->domain.t == NULL)
      {
        err = WLZ_ERR_DOMAIN_NULL;
      }
      else if(obj->values.obj == NULL)
      {
        err = WLZ_ERR_VALUES_NULL;
      }
      else if(obj->domain.t->type != WLZ_TRANSFORM_2D_AFFINE)
      {
        err = WLZ_ERR_DOMAIN_TYPE;
      }
      else
      {
        box = WlzBoundingBox3D(obj->values.obj, &err);
        if(err == WLZ_ERR_NONE)
        {
          box = WlzAffineTransformBBoxD3(obj->domain.t, box, &err);
        }
      }
      break;
    case WLZ_2D_POLYGON:
      if(obj->domain.poly == NULL)
      {
        err = WLZ_ERR_DOMAIN_NULL;
      }
      else
      {
        box = WlzBoundingBoxPoly3D(obj->domain.poly, &err);
      }
      break;
    case WLZ_BOUNDLIST:
      if(obj->domain.b == NULL)
      {
        err = WLZ_ERR_DOMAIN_NULL;
      }
      else
      {
        box = WlzBoundingBoxBoundList3D(obj->domain.b, &err);
      }
      break;
    case WLZ_CONTOUR:
      if(obj->domain.ctr == NULL)
      {
        err = WLZ_ERR_DOMAIN_NULL;
      }
      else
      {
        box = WlzBoundingBoxContour3D(obj->domain.ctr, &err);
      }
      break;
    default:
      err = WLZ_ERR_OBJECT_TYPE;
      break;
  }
  WLZ_SET_ERR(dstErr, err);
  return box;
}

/* floor (down != 0) or ceil of v into an int; 0 when it has none. */
static inline int WlzBBoxToInt(double v, int down, int *dst)
{
  double w = down ? floor(v) : ceil(v);
  if(!(w >= (double)INT_MIN && w <= (double)INT_MAX))
  {
    return 0;
  }
  *dst = (int)w;
  return 1;
}

WlzIBox3 WlzBoundingBox3I(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzIBox3 box = {0, 0, 0, 0, 0, 0};
  if(obj == NULL)
  {
    err = WLZ_ERR_OBJECT_NULL;
  }
  else if(obj->type == WLZ_2D_DOMAINOBJ)
  {
    const WlzIntervalDomain *dom = obj->domain.i;
    if(dom == NULL)
    {
      err = WLZ_ERR_DOMAIN_NULL;
    }
    else if(dom->type != WLZ_INTERVALDOMAIN_INTVL &&
            dom->type != WLZ_INTERVALDOMAIN_RECT)
    {
      err = WLZ_ERR_DOMAIN_TYPE;
    }
    else
    {
      box.xMin = dom->firstCol;
      box.yMin = dom->firstLine;
      box.xMax = dom->lastCol;
      box.yMax = dom->lastLine;
    }
  }
  else if(obj->type == WLZ_3D_DOMAINOBJ)
  {
    const WlzPlaneDomain *pd = obj->domain.p;
    if(pd == NULL)
    {
      err = WLZ_ERR_DOMAIN_NULL;
    }
    else if(pd->type != WLZ_PLANEDOMAIN_DOMAIN)
    {
      err = WLZ_ERR_DOMAIN_TYPE;
    }
    else
    {
      box.xMin = pd->firstCol;
      box.yMin = pd->firstLine;
      box.zMin = pd->firstPlane;
      box.xMax = pd->lastCol;
      box.yMax = pd->lastLine;
      box.zMax = pd->lastPlane;
    }
  }
  else
  {
    WlzDBox3 dBox = WlzBoundingBox3D(obj, &err);
    WlzIBox3 iBox;
    if(WlzBBoxToInt(dBox.xMin, 1, &iBox.xMin) &&
       WlzBBoxToInt(dBox.yMin, 1, &iBox.yMin) &&
       WlzBBoxToInt(dBox.zMin, 1, &iBox.zMin) &&
       WlzBBoxToInt(dBox.xMax, 0, &iBox.xMax) &&
       WlzBBoxToInt(dBox.yMax, 0, &iBox.yMax) &&
       WlzBBoxToInt(dBox.zMax, 0, &iBox.zMax))
    {
      box = iBox;
    }
    else if(err == WLZ_ERR_NONE)
    {
      err = WLZ_ERR_DOMAIN_DATA;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return box;
}
