/*
 * Grey scans: an interval scan that also hands out, interval by interval, a
 * direct pointer to the interval's first value in the object's 2D table; and
 * the grey range of 2D and 3D objects built on it.
 *
 * Every pointer handed out is checked to lie inside the table's line (or
 * rectangle) for the whole run of the interval, so a table that does not
 * cover its domain is WLZ_ERR_VALUES_DATA and never a read or write out of
 * bounds by the caller.  Line records are found by index from the scan's
 * current line, which is as direct as stepping and cannot leave the array.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzGreySizePrivate.h"
#include "WlzValueTablePrivate.h"

WlzErrorNum WlzGreyScanInitWSp(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                               WlzGreyScanWSp *gwsp, int transplant)
{
  if(obj == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  if(iwsp == NULL || gwsp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  *gwsp = WlzGreyScanWSp{};
  iwsp->greyWSp = gwsp;
  gwsp->values = obj->values;
  if(obj->values.core == NULL)
  {
    return WLZ_ERR_VALUES_NULL;
  }
  WlzErrorNum err = WlzValueTableType(obj->values, &gwsp->greyType,
                                      &gwsp->tableKind);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  switch(gwsp->tableKind)
  {
    case WLZ_GREY_TAB_RAGR:
    case WLZ_GREY_TAB_INTL:
      /* Found by index at each fetch: the scan has not entered a line. */
      gwsp->curValueLine.ragr = NULL;
      break;
    case WLZ_GREY_TAB_RECT:
      break;
    default:
      return WLZ_ERR_VALUES_TYPE;
  }
  gwsp->scanWSp = iwsp;
  gwsp->transplant = transplant;
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGreyScanInit(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                            WlzGreyScanWSp *gwsp)
{
  WlzErrorNum err = WlzIntervalDomScanInit(obj, iwsp, 0);
  if(err == WLZ_ERR_NONE)
  {
    err = WlzGreyScanInitWSp(obj, iwsp, gwsp, 0);
  }
  return err;
}

WlzErrorNum WlzGreyScanFetch(WlzIntervalDomScanWSp *iwsp)
{
  if(iwsp == NULL || iwsp->greyWSp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzGreyScanWSp *gwsp = iwsp->greyWSp;
  int size = WlzGreySize(gwsp->greyType);
  if(size == 0)
  {
    return WLZ_ERR_GREY_TYPE;
  }
  unsigned char *first = NULL;
  WlzErrorNum err = WlzValueTableRun(gwsp->values, gwsp->tableKind,
                                     iwsp->line, iwsp->left, iwsp->right,
                                     (size_t)size, &first);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  /* The line's record, for callers that walk the table line by line; the
   * run's success says the line lies in the table. */
  if(gwsp->tableKind == WLZ_GREY_TAB_RAGR)
  {
    gwsp->curValueLine.ragr = gwsp->values.v->valueLines +
                              ((int64_t)iwsp->line - gwsp->values.v->firstLine);
  }
  else if(gwsp->tableKind == WLZ_GREY_TAB_INTL)
  {
    gwsp->curValueLine.intl = gwsp->values.i->valueIntervalLines +
                              ((int64_t)iwsp->line - gwsp->values.i->firstLine);
  }
  gwsp->curValues.ubp = first;
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGreyScanNext(WlzIntervalDomScanWSp *iwsp)
{
  WlzErrorNum err = WlzIntervalDomScanNext(iwsp);
  if(err == WLZ_ERR_NONE)
  {
    err = WlzGreyScanFetch(iwsp);
  }
  return err;
}

/* ------------------------------------------------------ grey range ---- */

/* Range accumulation for one scalar type. */
template <typename T>
static void WlzGreyRangeRun(const T *v, int n, int *first, T *mn, T *mx)
{
  int i = 0;
  if(*first && n > 0)
  {
    *mn = *mx = v[0];
    *first = 0;
    i = 1;
  }
  for(; i < n; ++i)
  {
    if(v[i] > *mx)
    {
      *mx = v[i];
    }
    else if(v[i] < *mn)
    {
      *mn = v[i];
    }
  }
}

/* Channel-wise extremes of RGBA values, each 8-bit channel on its own. */
static unsigned int WlzGreyRangeRGBAMerge(unsigned int a, unsigned int b,
                                          int wantMax)
{
  unsigned int r = 0;
  for(int s = 0; s < 32; s += 8)
  {
    unsigned int ca = (a >> s) & 0xffu;
    unsigned int cb = (b >> s) & 0xffu;
    unsigned int c = wantMax ? ((cb > ca) ? cb : ca) : ((cb < ca) ? cb : ca);
    r |= c << s;
  }
  return r;
}

/* The range of one 2D domain object.  With no value visited both are zero
 * of the table's grey type, so a caller that chooses a packing from them
 * sees defined values. */
static WlzErrorNum WlzGreyRange2D(WlzObject *obj, WlzPixelV *min,
                                  WlzPixelV *max, int *visited)
{
  WlzIntervalDomScanWSp iwsp;
  WlzGreyScanWSp gwsp;
  WlzErrorNum err = WlzGreyScanInit(obj, &iwsp, &gwsp);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzPixelV lo = {gwsp.greyType, {0}};
  WlzPixelV hi = {gwsp.greyType, {0}};
  lo.value.dbv = 0.0;
  hi.value.dbv = 0.0;
  int first = 1;
  while((err = WlzGreyScanNext(&iwsp)) == WLZ_ERR_NONE)
  {
    const int n = iwsp.colsLeft;
    const WlzGreyP p = gwsp.curValues;
    switch(gwsp.greyType)
    {
      case WLZ_GREY_INT:
        WlzGreyRangeRun(p.inp, n, &first, &lo.value.inv, &hi.value.inv);
        break;
      case WLZ_GREY_SHORT:
        WlzGreyRangeRun(p.shp, n, &first, &lo.value.shv, &hi.value.shv);
        break;
      case WLZ_GREY_UBYTE:
        WlzGreyRangeRun(p.ubp, n, &first, &lo.value.ubv, &hi.value.ubv);
        break;
      case WLZ_GREY_FLOAT:
        WlzGreyRangeRun(p.flp, n, &first, &lo.value.flv, &hi.value.flv);
        break;
      case WLZ_GREY_DOUBLE:
        WlzGreyRangeRun(p.dbp, n, &first, &lo.value.dbv, &hi.value.dbv);
        break;
      case WLZ_GREY_RGBA:
        for(int i = 0; i < n; ++i)
        {
          if(first)
          {
            lo.value.rgbv = hi.value.rgbv = p.rgbp[i];
            first = 0;
          }
          else
          {
            lo.value.rgbv = WlzGreyRangeRGBAMerge(lo.value.rgbv, p.rgbp[i], 0);
            hi.value.rgbv = WlzGreyRangeRGBAMerge(hi.value.rgbv, p.rgbp[i], 1);
          }
        }
        break;
      default:
        return WLZ_ERR_GREY_TYPE;
    }
  }
  /* A broken table or domain is an error, not a range of what was seen. */
  if(err != WLZ_ERR_EOO)
  {
    return err;
  }
  *min = lo;
  *max = hi;
  *visited = !first;
  return WLZ_ERR_NONE;
}

/* Merges the range (pMin, pMax) into (min, max), compared in gType. */
static WlzErrorNum WlzGreyRangeMerge(WlzGreyType gType, WlzPixelV pMin,
                                     WlzPixelV pMax, WlzPixelV *min,
                                     WlzPixelV *max)
{
  WlzGreyV *a = &min->value;
  WlzGreyV *b = &max->value;
  switch(gType)
  {
    case WLZ_GREY_INT:
      a->inv = WLZ_MIN(a->inv, pMin.value.inv);
      b->inv = WLZ_MAX(b->inv, pMax.value.inv);
      break;
    case WLZ_GREY_SHORT:
      a->shv = WLZ_MIN(a->shv, pMin.value.shv);
      b->shv = WLZ_MAX(b->shv, pMax.value.shv);
      break;
    case WLZ_GREY_UBYTE:
      a->ubv = WLZ_MIN(a->ubv, pMin.value.ubv);
      b->ubv = WLZ_MAX(b->ubv, pMax.value.ubv);
      break;
    case WLZ_GREY_FLOAT:
      a->flv = WLZ_MIN(a->flv, pMin.value.flv);
      b->flv = WLZ_MAX(b->flv, pMax.value.flv);
      break;
    case WLZ_GREY_DOUBLE:
      a->dbv = WLZ_MIN(a->dbv, pMin.value.dbv);
      b->dbv = WLZ_MAX(b->dbv, pMax.value.dbv);
      break;
    case WLZ_GREY_RGBA:
      a->rgbv = WlzGreyRangeRGBAMerge(a->rgbv, pMin.value.rgbv, 0);
      b->rgbv = WlzGreyRangeRGBAMerge(b->rgbv, pMax.value.rgbv, 1);
      break;
    default:
      return WLZ_ERR_GREY_TYPE;
  }
  return WLZ_ERR_NONE;
}

static WlzErrorNum WlzGreyRange3D(WlzObject *obj, WlzPixelV *min,
                                  WlzPixelV *max)
{
  WlzPlaneDomain *pd = obj->domain.p;
  WlzVoxelValues *vv = obj->values.vox;
  if(pd->type != WLZ_PLANEDOMAIN_DOMAIN)
  {
    return WLZ_ERR_PLANEDOMAIN_TYPE;
  }
  if(vv->type != WLZ_VOXELVALUETABLE_GREY)
  {
    return WLZ_ERR_VOXELVALUES_TYPE;
  }
  /* Zeros when no value is visited: of the planes' grey type, or INT when
   * no plane has a table. */
  WlzPixelV lo = {WLZ_GREY_INT, {0}};
  lo.value.dbv = 0.0;
  WlzPixelV hi = lo;
  WlzGreyType common = WLZ_GREY_INVALID;
  int found = 0;
  const int64_t nPlanes = WlzCheckedSpan(pd->firstPlane, pd->lastPlane);
  for(int64_t p = 0; p < nPlanes; ++p)
  {
    /* The voxel table is indexed by its own plane range. */
    const int64_t plane = pd->firstPlane + p;
    if(pd->domains == NULL || plane < vv->firstPlane ||
       plane > vv->lastPlane || vv->planeValues == NULL)
    {
      continue;
    }
    WlzDomain dom = pd->domains[p];
    WlzValues val = vv->planeValues[plane - vv->firstPlane];
    if(dom.core == NULL || val.core == NULL)
    {
      continue;
    }
    WlzObject obj2 = {};
    obj2.type = WLZ_2D_DOMAINOBJ;
    obj2.domain = dom;
    obj2.values = val;
    WlzPixelV pMin, pMax;
    int visited = 0;
    WlzErrorNum err = WlzGreyRange2D(&obj2, &pMin, &pMax, &visited);
    if(err != WLZ_ERR_NONE)
    {
      return err;
    }
    /* Values of one object compare only within one grey type. */
    if(common == WLZ_GREY_INVALID)
    {
      common = pMin.type;
      lo.type = hi.type = common;
    }
    else if(pMin.type != common)
    {
      return WLZ_ERR_VALUES_DATA;
    }
    if(!visited)
    {
      continue; /* a plane without intervals widens nothing */
    }
    if(!found)
    {
      lo = pMin;
      hi = pMax;
      found = 1;
    }
    else
    {
      err = WlzGreyRangeMerge(common, pMin, pMax, &lo, &hi);
      if(err != WLZ_ERR_NONE)
      {
        return err;
      }
    }
  }
  *min = lo;
  *max = hi;
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGreyRange(WlzObject *obj, WlzPixelV *min, WlzPixelV *max)
{
  if(min == NULL || max == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  /* A chain of transformed objects has the range of its innermost one;
   * walked, not recursed, so a long chain cannot exhaust the stack. */
  for(;;)
  {
    if(obj == NULL)
    {
      return WLZ_ERR_OBJECT_NULL;
    }
    if(obj->domain.core == NULL)
    {
      return WLZ_ERR_DOMAIN_NULL;
    }
    if(obj->values.core == NULL)
    {
      return WLZ_ERR_VALUES_NULL;
    }
    if(obj->type != WLZ_TRANS_OBJ)
    {
      break;
    }
    obj = obj->values.obj;
  }
  switch(obj->type)
  {
    case WLZ_EMPTY_OBJ:
      return WLZ_ERR_NONE;
    case WLZ_2D_DOMAINOBJ:
    {
      int visited = 0;
      return WlzGreyRange2D(obj, min, max, &visited);
    }
    case WLZ_3D_DOMAINOBJ:
      return WlzGreyRange3D(obj, min, max);
    default:
      return WLZ_ERR_OBJECT_TYPE;
  }
}
