/*
 * Trimming domains to their content, and whether an object has any interval.
 *
 * The interval-domain reader trims every domain it reads, so the trim is the
 * first code to walk intervals that came from a file: it checks all of them
 * (counts, pointers, order, and that the shifted columns fit 32 bits) before
 * it changes anything, and refuses a bad domain with an error.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzValueTablePrivate.h"

/* Checks the intervals of lines 0..nLines-1 of a line-record array: sorted,
 * disjoint, non-reversed.  Stores the smallest left and the largest right
 * (relative) over all of them; *any is 0 when there is no interval. */
static WlzErrorNum WlzTrimCheckLines(const WlzIntervalLine *lines,
                                     int64_t nLines, int *any,
                                     int *minLeft, int *maxRight)
{
  *any = 0;
  *minLeft = 0;
  *maxRight = 0;
  for(int64_t l = 0; l < nLines; ++l)
  {
    const WlzIntervalLine *ln = lines + l;
    WlzErrorNum err = WlzIntervalLineCheck(ln);
    if(err != WLZ_ERR_NONE)
    {
      return err;
    }
    if(ln->nIntervals == 0)
    {
      continue;
    }
    int l0 = ln->intervals[0].left;
    int r1 = ln->intervals[ln->nIntervals - 1].right;
    if(!*any)
    {
      *minLeft = l0;
      *maxRight = r1;
      *any = 1;
    }
    else
    {
      *minLeft = WLZ_MIN(*minLeft, l0);
      *maxRight = WLZ_MAX(*maxRight, r1);
    }
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzIntervalDomainTrim(WlzIntervalDomain *idom)
{
  if(idom == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(idom->type != WLZ_INTERVALDOMAIN_INTVL)
  {
    return WLZ_ERR_NONE; /* a rectangle is its own content */
  }
  if(idom->intervalLines == NULL)
  {
    return WLZ_ERR_INTERVALLINE_NULL;
  }
  const int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  int any, minLeft, maxRight;
  WlzErrorNum err = WlzTrimCheckLines(idom->intervalLines, nLines, &any,
                                      &minLeft, &maxRight);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  /* The column origin moves to the leftmost interval: the shift must leave
   * every column and every interval end in range. */
  const int64_t newFirst = (int64_t)idom->firstCol + minLeft;
  const int64_t newLast = newFirst + ((int64_t)maxRight - minLeft);
  if(any && (newFirst < INT_MIN || newLast > INT_MAX ||
             (int64_t)maxRight - minLeft > INT_MAX))
  {
    return WLZ_ERR_INTERVAL_DATA;
  }
  /* Drop empty lines at the start (the records stay in the allocation and
   * are no longer visited). */
  while(idom->firstLine < idom->lastLine &&
        idom->intervalLines[0].nIntervals == 0)
  {
    ++(idom->intervalLines);
    ++(idom->firstLine);
  }
  if(!any)
  {
    return WLZ_ERR_EOO; /* every line was empty */
  }
  while(idom->intervalLines[(int64_t)idom->lastLine - idom->firstLine]
        .nIntervals == 0)
  {
    --(idom->lastLine);
  }
  /* Move the column origin to the leftmost interval. */
  const int64_t kept = (int64_t)idom->lastLine - idom->firstLine + 1;
  for(int64_t l = 0; l < kept; ++l)
  {
    WlzIntervalLine *ln = idom->intervalLines + l;
    for(int i = 0; i < ln->nIntervals; ++i)
    {
      ln->intervals[i].left -= minLeft;
      ln->intervals[i].right -= minLeft;
    }
  }
  idom->firstCol = (int)newFirst;
  idom->lastCol = (int)newLast;
  return WLZ_ERR_NONE;
}

/* Whether a 2D domain holds no interval (a rectangle never is empty). */
static WlzErrorNum WlzTrimDomainIsEmpty(const WlzIntervalDomain *dom,
                                        int *empty)
{
  *empty = 0;
  if(dom->type != WLZ_INTERVALDOMAIN_INTVL)
  {
    return WLZ_ERR_NONE;
  }
  if(dom->intervalLines == NULL)
  {
    return WLZ_ERR_INTERVALLINE_NULL;
  }
  const int64_t nLines = WlzCheckedSpan(dom->firstLine, dom->lastLine);
  for(int64_t l = 0; l < nLines; ++l)
  {
    if(dom->intervalLines[l].nIntervals > 0)
    {
      return WLZ_ERR_NONE;
    }
  }
  *empty = 1;
  return WLZ_ERR_NONE;
}

int WlzObjIsEmpty(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  int empty = 0;
  if(obj == NULL)
  {
    err = WLZ_ERR_OBJECT_NULL;
  }
  else
  {
    switch(obj->type)
    {
      case WLZ_2D_DOMAINOBJ:
        if(obj->domain.i == NULL)
        {
          err = WLZ_ERR_DOMAIN_NULL;
        }
        else
        {
          err = WlzTrimDomainIsEmpty(obj->domain.i, &empty);
        }
        break;
      case WLZ_3D_DOMAINOBJ:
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
          /* A plane without a domain counts as empty. */
          const int64_t nPlanes = WlzCheckedSpan(pd->firstPlane,
                                                 pd->lastPlane);
          empty = 1;
          for(int64_t p = 0; pd->domains && p < nPlanes; ++p)
          {
            if(pd->domains[p].i == NULL)
            {
              continue;
            }
            int e = 0;
            err = WlzTrimDomainIsEmpty(pd->domains[p].i, &e);
            if(err != WLZ_ERR_NONE || !e)
            {
              empty = 0;
              break;
            }
          }
        }
        break;
      }
      case WLZ_EMPTY_OBJ:
        empty = 1;
        break;
      default:
        err = WLZ_ERR_OBJECT_TYPE;
        break;
    }
  }
  if(err != WLZ_ERR_NONE)
  {
    empty = 0;
  }
  WLZ_SET_ERR(dstErr, err);
  return empty;
}

/* Releases plane p of a plane domain and, when given, of its voxel table. */
static void WlzTrimDropPlane(WlzPlaneDomain *pd, WlzVoxelValues *vv,
                             int64_t p)
{
  if(pd->domains[p].core)
  {
    (void )WlzFreeIntervalDomain(pd->domains[p].i);
    pd->domains[p].core = NULL;
  }
  if(vv && vv->planeValues[p].core)
  {
    (void )WlzFreeValues(vv->planeValues[p]);
    vv->planeValues[p].core = NULL;
  }
}

WlzErrorNum WlzPlaneDomainTrim(WlzPlaneDomain *pd, WlzVoxelValues *vv)
{
  if(pd == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(pd->lastPlane < pd->firstPlane)
  {
    return WLZ_ERR_NONE;
  }
  /* Only planes of interval domains can be trimmed; polygons, boundary
   * lists and transforms in a plane domain are left as they are. */
  if(pd->type != WLZ_PLANEDOMAIN_DOMAIN)
  {
    return WLZ_ERR_PLANEDOMAIN_TYPE;
  }
  if(pd->domains == NULL)
  {
    return WLZ_ERR_PLANEDOMAIN_DATA;
  }
  /* Both arrays are indexed alike, so they must span the same planes. */
  if(vv && (vv->firstPlane != pd->firstPlane ||
            vv->lastPlane != pd->lastPlane || vv->planeValues == NULL))
  {
    return WLZ_ERR_PLANE_DATA;
  }
  const int64_t nPlanes = WlzCheckedSpan(pd->firstPlane, pd->lastPlane);
  int found = 0;
  int fl = 0, ll = 0, fc = 0, lc = 0;
  for(int64_t p = 0; p < nPlanes; ++p)
  {
    WlzIntervalDomain *dom = pd->domains[p].i;
    if(dom == NULL)
    {
      continue;
    }
    if(WlzIntervalDomainTrim(dom) != WLZ_ERR_NONE)
    {
      WlzTrimDropPlane(pd, vv, p);
      continue;
    }
    if(!found)
    {
      fl = dom->firstLine;
      ll = dom->lastLine;
      fc = dom->firstCol;
      lc = dom->lastCol;
      found = 1;
    }
    else
    {
      fl = WLZ_MIN(fl, dom->firstLine);
      ll = WLZ_MAX(ll, dom->lastLine);
      fc = WLZ_MIN(fc, dom->firstCol);
      lc = WLZ_MAX(lc, dom->lastCol);
    }
  }
  if(!found)
  {
    return WLZ_ERR_NONE;
  }
  pd->firstLine = fl;
  pd->lastLine = ll;
  pd->firstCol = fc;
  pd->lastCol = lc;
  int64_t first = -1, last = -1;
  for(int64_t p = 0; p < nPlanes; ++p)
  {
    int e = 1;
    if(pd->domains[p].i &&
       WlzTrimDomainIsEmpty(pd->domains[p].i, &e) == WLZ_ERR_NONE && !e)
    {
      if(first < 0)
      {
        first = p;
      }
      last = p;
    }
  }
  for(int64_t p = 0; p < nPlanes; ++p)
  {
    if(p < first || p > last)
    {
      WlzTrimDropPlane(pd, vv, p);
    }
  }
  if(first > 0)
  {
    for(int64_t p = first; p <= last; ++p)
    {
      pd->domains[p - first] = pd->domains[p];
      pd->domains[p].core = NULL;
      if(vv)
      {
        vv->planeValues[p - first] = vv->planeValues[p];
        vv->planeValues[p].core = NULL;
      }
    }
  }
  const int oldFirst = pd->firstPlane;
  pd->firstPlane = (int)(oldFirst + first);
  pd->lastPlane = (int)(oldFirst + last);
  if(vv)
  {
    vv->firstPlane = pd->firstPlane;
    vv->lastPlane = pd->lastPlane;
  }
  return WLZ_ERR_NONE;
}
