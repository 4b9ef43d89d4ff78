/*
 * Random access to the grey values of 2D and 3D domain objects, also seen
 * through a chain of affine transforms, through a workspace made once per
 * object.  The lookup is the hot loop of the volume import (one call per
 * voxel, the plane varying fastest), so it costs a bounds test, a walk of one
 * line's intervals and one table access; moving to another plane reloads the
 * plane's domain and table by index.
 *
 * All checking happens when the workspace is made: every plane's domain type
 * and grey type, and that every table covers the pixels its domain can reach,
 * so that no lookup ever reads outside a table.  Planes that cannot be read
 * (no table, an empty table, no domain) are marked and answer the background.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzValueTablePrivate.h"

/* Marks a plane that has nothing to read in planeTableKinds. */
static const WlzGreyTableKind WLZ_GREYVALUE_NO_PLANE = (WlzGreyTableKind)-1;

/* Truncation toward zero into an int; 0 when the value (NaN included) has
 * no int of that kind, so that such a position answers the background. */
static inline int WlzGreyValueTrunc(double d, int *dst)
{
  if(!(d > -2147483649.0 && d < 2147483648.0))
  {
    return 0;
  }
  *dst = (int)d;
  return 1;
}

/* Checks that a table can be read at column range lo..hi of a line.
 * Interval tables are searched at each lookup and only need sound line
 * records. */
static WlzErrorNum WlzGreyValueCheckRun(WlzValues v, WlzGreyTableKind kind,
                                        int line, int64_t lo, int64_t hi)
{
  switch(kind)
  {
    case WLZ_GREY_TAB_RAGR:
    case WLZ_GREY_TAB_RECT:
    {
      unsigned char *first;
      return WlzValueTableRun(v, kind, line, lo, hi, 1, &first);
    }
    case WLZ_GREY_TAB_INTL:
    {
      const WlzIntervalValues *tab = v.i;
      if(line < tab->firstLine || line > tab->lastLine ||
         tab->valueIntervalLines == NULL)
      {
        return WLZ_ERR_VALUES_DATA;
      }
      const WlzValueIntervalLine *vil = tab->valueIntervalLines +
                                        ((int64_t)line - tab->firstLine);
      if(vil->nIntervals < 0 ||
         (vil->nIntervals > 0 && vil->valueIntervals == NULL))
      {
        return WLZ_ERR_VALUES_DATA;
      }
      for(int i = 0; i < vil->nIntervals; ++i)
      {
        if(vil->valueIntervals[i].values.v == NULL)
        {
          return WLZ_ERR_VALUES_DATA;
        }
      }
      break;
    }
    default:
      return WLZ_ERR_VALUES_TYPE;
  }
  return WLZ_ERR_NONE;
}

/* Checks one plane (or a 2D object): an interval domain whose intervals are
 * sound, and a table that covers every pixel a lookup can reach. */
static WlzErrorNum WlzGreyValueCheckPlane(const WlzIntervalDomain *dom,
                                          WlzValues v, WlzGreyTableKind kind)
{
  if(dom->type == WLZ_INTERVALDOMAIN_RECT)
  {
    if(dom->lastLine < dom->firstLine || dom->lastCol < dom->firstCol)
    {
      return WLZ_ERR_NONE; /* nothing can be reached */
    }
    if(kind == WLZ_GREY_TAB_RECT)
    {
      /* One test for all lines: a rectangle's lines are all alike. */
      WlzErrorNum err = WlzGreyValueCheckRun(v, kind, dom->firstLine,
                                             dom->firstCol, dom->lastCol);
      if(err == WLZ_ERR_NONE && dom->lastLine > v.r->lastLine)
      {
        err = WLZ_ERR_VALUES_DATA;
      }
      return err;
    }
    /* Ragged and interval tables hold one record per line, so a domain
     * they cover has no more lines than they do. */
    const WlzRagRValues *tab = v.v; /* the same line bounds for both kinds */
    int fl = (kind == WLZ_GREY_TAB_RAGR) ? tab->firstLine : v.i->firstLine;
    int ll = (kind == WLZ_GREY_TAB_RAGR) ? tab->lastLine : v.i->lastLine;
    if(dom->firstLine < fl || dom->lastLine > ll)
    {
      return WLZ_ERR_VALUES_DATA;
    }
    for(int64_t l = dom->firstLine; l <= dom->lastLine; ++l)
    {
      WlzErrorNum err = WlzGreyValueCheckRun(v, kind, (int)l, dom->firstCol,
                                             dom->lastCol);
      if(err != WLZ_ERR_NONE)
      {
        return err;
      }
    }
    return WLZ_ERR_NONE;
  }
  /* INTVL: the lookup walks a line's intervals left to right and stops at
   * the first that starts beyond the column, so they must be sorted and
   * disjoint; the reachable run of a line is its intervals clipped to the
   * domain's columns. */
  if(dom->intervalLines == NULL)
  {
    return WLZ_ERR_INTERVALLINE_NULL;
  }
  for(int64_t l = dom->firstLine; l <= dom->lastLine; ++l)
  {
    const WlzIntervalLine *ln = dom->intervalLines + (l - dom->firstLine);
    WlzErrorNum err = WlzIntervalLineCheck(ln);
    if(err != WLZ_ERR_NONE)
    {
      return err;
    }
    if(ln->nIntervals == 0)
    {
      continue;
    }
    int64_t lo = (int64_t)dom->firstCol + ln->intervals[0].left;
    int64_t hi = (int64_t)dom->firstCol +
                 ln->intervals[ln->nIntervals - 1].right;
    lo = WLZ_MAX(lo, (int64_t)dom->firstCol);
    hi = WLZ_MIN(hi, (int64_t)dom->lastCol);
    if(lo > hi)
    {
      continue;
    }
    err = WlzGreyValueCheckRun(v, kind, (int)l, lo, hi);
    if(err != WLZ_ERR_NONE)
    {
      return err;
    }
  }
  return WLZ_ERR_NONE;
}

static int WlzGreyValueDomainTypeOK(const WlzIntervalDomain *dom)
{
  return dom->type == WLZ_INTERVALDOMAIN_INTVL ||
         dom->type == WLZ_INTERVALDOMAIN_RECT;
}

static WlzGreyValueWSp *WlzGreyValueMakeWSp2D(WlzObject *obj,
                                              WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGreyValueWSp *wsp = NULL;
  if(obj->domain.core == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(obj->values.core == NULL)
  {
    err = WLZ_ERR_VALUES_NULL;
  }
  else if((wsp = (WlzGreyValueWSp *)AlcMemCalloc(1, sizeof(*wsp))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  if(err == WLZ_ERR_NONE)
  {
    wsp->objType = WLZ_2D_DOMAINOBJ;
    wsp->domain = wsp->curDomain = obj->domain;
    wsp->values = wsp->curValues = obj->values;
    err = WlzValueTableType(obj->values, &wsp->greyType, &wsp->tableKind);
  }
  if(err == WLZ_ERR_NONE)
  {
    WlzPixelV bg = WlzValueTableBackground(obj->values, wsp->tableKind);
    if(bg.type != wsp->greyType)
    {
      err = WLZ_ERR_VALUES_DATA;
    }
    wsp->background = bg.value;
  }
  if(err == WLZ_ERR_NONE && !WlzGreyValueDomainTypeOK(obj->domain.i))
  {
    err = WLZ_ERR_DOMAIN_TYPE;
  }
  if(err == WLZ_ERR_NONE)
  {
    err = WlzGreyValueCheckPlane(obj->domain.i, obj->values, wsp->tableKind);
  }
  if(err != WLZ_ERR_NONE)
  {
    WlzGreyValueFreeWSp(wsp);
    wsp = NULL;
  }
  WLZ_SET_ERR(dstErr, err);
  return wsp;
}

static WlzGreyValueWSp *WlzGreyValueMakeWSp3D(WlzObject *obj,
                                              WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGreyValueWSp *wsp = NULL;
  WlzPlaneDomain *pd = obj->domain.p;
  WlzVoxelValues *vv = obj->values.vox;
  int64_t nPlanes = 0;
  unsigned int nAlloc = 0;
  if(pd == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(vv == NULL)
  {
    err = WLZ_ERR_VALUES_NULL;
  }
  else if(pd->type != WLZ_PLANEDOMAIN_DOMAIN)
  {
    err = WLZ_ERR_DOMAIN_TYPE;
  }
  else if(vv->type != WLZ_VOXELVALUETABLE_GREY)
  {
    err = WLZ_ERR_VOXELVALUES_TYPE;
  }
  else
  {
    nPlanes = WlzCheckedSpan(pd->firstPlane, pd->lastPlane);
    if(nPlanes < 1 || pd->domains == NULL || vv->planeValues == NULL)
    {
      err = WLZ_ERR_VALUES_DATA; /* no plane to read */
    }
    else if(!WlzCheckedToU32(nPlanes, &nAlloc))
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
  }
  if(err == WLZ_ERR_NONE &&
     (wsp = (WlzGreyValueWSp *)AlcMemCalloc(1, sizeof(*wsp))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  if(err == WLZ_ERR_NONE)
  {
    wsp->objType = WLZ_3D_DOMAINOBJ;
    wsp->domain = obj->domain;
    wsp->values = obj->values;
    wsp->planeTableKinds = (WlzGreyTableKind *)
                           AlcMemCalloc(nAlloc, sizeof(WlzGreyTableKind));
    if(wsp->planeTableKinds == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
  }
  int64_t cur = -1;
  WlzGreyType common = WLZ_GREY_INVALID;
  for(int64_t p = 0; err == WLZ_ERR_NONE && p < nPlanes; ++p)
  {
    wsp->planeTableKinds[p] = WLZ_GREYVALUE_NO_PLANE;
    /* The voxel table is indexed by its own plane range; a plane outside
     * it has no table. */
    const int64_t plane = pd->firstPlane + p;
    if(plane < vv->firstPlane || plane > vv->lastPlane)
    {
      continue;
    }
    WlzValues tab = vv->planeValues[plane - vv->firstPlane];
    if(tab.core == NULL || tab.core->type == WLZ_EMPTY_OBJ)
    {
      continue;
    }
    WlzGreyType gType;
    WlzGreyTableKind kind;
    err = WlzValueTableType(tab, &gType, &kind);
    if(err != WLZ_ERR_NONE)
    {
      break;
    }
    if(common == WLZ_GREY_INVALID)
    {
      common = gType;
    }
    else if(gType != common)
    {
      err = WLZ_ERR_VALUES_DATA;
      break;
    }
    WlzIntervalDomain *dom = pd->domains[p].i;
    if(dom == NULL)
    {
      continue;
    }
    if(!WlzGreyValueDomainTypeOK(dom))
    {
      err = WLZ_ERR_DOMAIN_TYPE;
      break;
    }
    err = WlzGreyValueCheckPlane(dom, tab, kind);
    if(err != WLZ_ERR_NONE)
    {
      break;
    }
    wsp->planeTableKinds[p] = kind;
    if(cur < 0)
    {
      cur = p;
    }
  }
  if(err == WLZ_ERR_NONE && cur < 0)
  {
    err = WLZ_ERR_VALUES_DATA; /* no plane to read */
  }
  if(err == WLZ_ERR_NONE)
  {
    const int plane = (int)(pd->firstPlane + cur);
    wsp->curPlane = plane;
    wsp->curDomain = pd->domains[cur];
    wsp->curValues = vv->planeValues[plane - vv->firstPlane];
    wsp->greyType = common;
    wsp->tableKind = wsp->planeTableKinds[cur];
    WlzPixelV bg = WlzValueTableBackground(wsp->curValues, wsp->tableKind);
    if(bg.type != common)
    {
      err = WLZ_ERR_VALUES_DATA;
    }
    wsp->background = bg.value;
  }
  if(err != WLZ_ERR_NONE)
  {
    WlzGreyValueFreeWSp(wsp);
    wsp = NULL;
  }
  WLZ_SET_ERR(dstErr, err);
  return wsp;
}

WlzGreyValueWSp *WlzGreyValueMakeWSp(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGreyValueWSp *wsp = NULL;
  if(obj == NULL)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(obj->type == WLZ_2D_DOMAINOBJ)
  {
    wsp = WlzGreyValueMakeWSp2D(obj, &err);
  }
  else if(obj->type == WLZ_3D_DOMAINOBJ)
  {
    wsp = WlzGreyValueMakeWSp3D(obj, &err);
  }
  else if(obj->type == WLZ_TRANS_OBJ)
  {
    /* Accumulate the chain's transforms from the outside in, then read the
     * innermost object through the inverse.  Each transform maps its inner
     * object into its outer one, so a transform further in is applied
     * before those outside it: P = P x T, as the bounding box nests. */
    WlzAffineTransform *acc = NULL;
    WlzObject *cur = obj;
    while(err == WLZ_ERR_NONE && cur->type == WLZ_TRANS_OBJ)
    {
      if(cur->values.obj == NULL)
      {
        err = WLZ_ERR_OBJECT_NULL;
        break;
      }
      WlzAffineTransform *next;
      if(acc == NULL)
      {
        next = WlzAffineTransformCopy(cur->domain.t, &err);
      }
      else
      {
        next = WlzAffineTransformProduct(cur->domain.t, acc, &err);
        (void )WlzAffineTransformFree(acc);
      }
      acc = next;
      cur = cur->values.obj;
    }
    if(err == WLZ_ERR_NONE)
    {
      /* A 3D transform over a 2D object would move it out of its plane,
       * which a 2D lookup cannot follow.  A 2D transform over a 3D object
       * moves every plane alike and keeps the plane, as its box does. */
      if(cur->type == WLZ_2D_DOMAINOBJ &&
         !(acc->type >= 1 && acc->type <= 4))
      {
        err = WLZ_ERR_TRANSFORM_TYPE;
      }
      else if(cur->type != WLZ_2D_DOMAINOBJ && cur->type != WLZ_3D_DOMAINOBJ)
      {
        err = WLZ_ERR_OBJECT_TYPE;
      }
    }
    if(err == WLZ_ERR_NONE)
    {
      wsp = WlzGreyValueMakeWSp(cur, &err);
    }
    if(err == WLZ_ERR_NONE)
    {
      wsp->transform = WlzAffineTransformInverse(acc, &err);
      if(err != WLZ_ERR_NONE)
      {
        WlzGreyValueFreeWSp(wsp);
        wsp = NULL;
      }
    }
    (void )WlzAffineTransformFree(acc);
  }
  else
  {
    err = WLZ_ERR_OBJECT_TYPE;
  }
  WLZ_SET_ERR(dstErr, err);
  return wsp;
}

void WlzGreyValueFreeWSp(WlzGreyValueWSp *wsp)
{
  if(wsp)
  {
    (void )WlzAffineTransformFree(wsp->transform);
    AlcMemFree(wsp->planeTableKinds);
    AlcMemFree(wsp);
  }
}

/* ---------------------------------------------------------- lookup ---- */

static inline void WlzGreyValueSetBackground(WlzGreyValueWSp *wsp)
{
  wsp->greyValues[0] = wsp->background;
  wsp->valuePtrs[0].v = &(wsp->greyValues[0]);
  wsp->bgFlag = 1;
}

/* The lookup steps are inlined into WlzGreyValueGet: it runs once per
 * voxel of the volume import.  The public entries below wrap them. */
static inline int WlzGreyValueLocate(WlzGreyValueWSp *wsp, int line, int col,
                                     WlzGreyP *dstBase, int64_t *dstOff)
{
  switch(wsp->tableKind)
  {
    case WLZ_GREY_TAB_RAGR:
    {
      const WlzRagRValues *tab = wsp->curValues.v;
      const WlzValueLine *vl = tab->valueLines +
                               ((int64_t)line - tab->firstLine);
      *dstBase = vl->values;
      *dstOff = (int64_t)col - tab->firstCol - vl->firstCol;
      return 1;
    }
    case WLZ_GREY_TAB_RECT:
    {
      const WlzRectValues *tab = wsp->curValues.r;
      *dstBase = tab->values;
      *dstOff = ((int64_t)line - tab->firstLine) * tab->width +
                ((int64_t)col - tab->firstCol);
      return 1;
    }
    case WLZ_GREY_TAB_INTL:
    {
      const WlzIntervalValues *tab = wsp->curValues.i;
      const WlzValueIntervalLine *vil = tab->valueIntervalLines +
                                        ((int64_t)line - tab->firstLine);
      const int64_t rel = (int64_t)col - tab->firstCol;
      for(int i = 0; i < vil->nIntervals; ++i)
      {
        const WlzValueLine *vi = vil->valueIntervals + i;
        if(vi->firstCol <= rel && rel <= vi->lastCol)
        {
          *dstBase = vi->values;
          *dstOff = rel - vi->firstCol;
          return 1;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

static inline void WlzGreyValueRead(WlzGreyValueWSp *wsp, WlzGreyP base,
                                    int64_t off)
{
  switch(wsp->greyType)
  {
    case WLZ_GREY_INT:
      wsp->valuePtrs[0].inp = base.inp + off;
      wsp->greyValues[0].inv = *(wsp->valuePtrs[0].inp);
      break;
    case WLZ_GREY_SHORT:
      wsp->valuePtrs[0].shp = base.shp + off;
      wsp->greyValues[0].shv = *(wsp->valuePtrs[0].shp);
      break;
    case WLZ_GREY_UBYTE:
      wsp->valuePtrs[0].ubp = base.ubp + off;
      wsp->greyValues[0].ubv = *(wsp->valuePtrs[0].ubp);
      break;
    case WLZ_GREY_FLOAT:
      wsp->valuePtrs[0].flp = base.flp + off;
      wsp->greyValues[0].flv = *(wsp->valuePtrs[0].flp);
      break;
    case WLZ_GREY_DOUBLE:
      wsp->valuePtrs[0].dbp = base.dbp + off;
      wsp->greyValues[0].dbv = *(wsp->valuePtrs[0].dbp);
      break;
    case WLZ_GREY_RGBA:
      wsp->valuePtrs[0].rgbp = base.rgbp + off;
      wsp->greyValues[0].rgbv = *(wsp->valuePtrs[0].rgbp);
      break;
    default:
      WlzGreyValueSetBackground(wsp);
      break;
  }
}

static inline void WlzGreyValueLookup2D(WlzGreyValueWSp *wsp, int line,
                                        int col)
{
  wsp->bgFlag = 0;
  const WlzIntervalDomain *dom = wsp->curDomain.i;
  if(dom == NULL || wsp->curValues.core == NULL ||
     line < dom->firstLine || line > dom->lastLine ||
     col < dom->firstCol || col > dom->lastCol)
  {
    WlzGreyValueSetBackground(wsp);
    return;
  }
  if(dom->type == WLZ_INTERVALDOMAIN_INTVL)
  {
    const WlzIntervalLine *ln = dom->intervalLines +
                                ((int64_t)line - dom->firstLine);
    const int64_t rel = (int64_t)col - dom->firstCol;
    const WlzInterval *itv = ln->intervals;
    const WlzInterval *end = itv + ln->nIntervals;
    while(itv < end && itv->left <= rel && itv->right < rel)
    {
      ++itv;
    }
    if(itv == end || itv->left > rel)
    {
      WlzGreyValueSetBackground(wsp);
      return;
    }
  }
  WlzGreyP base;
  int64_t off;
  if(WlzGreyValueLocate(wsp, line, col, &base, &off))
  {
    WlzGreyValueRead(wsp, base, off);
  }
  else
  {
    WlzGreyValueSetBackground(wsp);
  }
}

static inline void WlzGreyValueLookup3D(WlzGreyValueWSp *wsp, int plane,
                                        int line, int col)
{
  const WlzPlaneDomain *pd = wsp->domain.p;
  if(plane != wsp->curPlane)
  {
    if(plane < pd->firstPlane || plane > pd->lastPlane)
    {
      WlzGreyValueSetBackground(wsp);
      return;
    }
    const int64_t idx = (int64_t)plane - pd->firstPlane;
    const WlzGreyTableKind kind = wsp->planeTableKinds[idx];
    if(kind == WLZ_GREYVALUE_NO_PLANE)
    {
      /* Nothing to read there; the current plane stays. */
      WlzGreyValueSetBackground(wsp);
      return;
    }
    const WlzVoxelValues *vv = wsp->values.vox;
    wsp->curPlane = plane;
    wsp->curDomain = pd->domains[idx];
    wsp->curValues = vv->planeValues[(int64_t)plane - vv->firstPlane];
    wsp->tableKind = kind;
  }
  WlzGreyValueLookup2D(wsp, line, col);
}

int WlzGreyValueLocate2D(WlzGreyValueWSp *wsp, int line, int col,
                         WlzGreyP *dstBase, int64_t *dstOff)
{
  return WlzGreyValueLocate(wsp, line, col, dstBase, dstOff);
}

void WlzGreyValueReadPixel(WlzGreyValueWSp *wsp, WlzGreyP base, int64_t off)
{
  WlzGreyValueRead(wsp, base, off);
}

void WlzGreyValueGet2D(WlzGreyValueWSp *wsp, int line, int col)
{
  WlzGreyValueLookup2D(wsp, line, col);
}

void WlzGreyValueGet3D(WlzGreyValueWSp *wsp, int plane, int line, int col)
{
  WlzGreyValueLookup3D(wsp, plane, line, col);
}

void WlzGreyValueGet(WlzGreyValueWSp *wsp, double plane, double line,
                     double col)
{
  if(wsp == NULL)
  {
    return;
  }
  if(wsp->transform)
  {
    if(wsp->objType == WLZ_3D_DOMAINOBJ)
    {
      WlzDVertex3 v = {col, line, plane};
      v = WlzAffineTransformVertexD3(wsp->transform, v, NULL);
      col = v.vtX;
      line = v.vtY;
      plane = v.vtZ;
    }
    else
    {
      WlzDVertex2 v;
      v.vtX = col;
      v.vtY = line;
      v = WlzAffineTransformVertexD2(wsp->transform, v, NULL);
      col = v.vtX;
      line = v.vtY;
    }
  }
  int p = 0, l, c;
  if(!WlzGreyValueTrunc(line, &l) || !WlzGreyValueTrunc(col, &c) ||
     (wsp->objType == WLZ_3D_DOMAINOBJ && !WlzGreyValueTrunc(plane, &p)))
  {
    /* A position no 32-bit coordinate can name lies outside every domain. */
    if(wsp->objType == WLZ_2D_DOMAINOBJ || wsp->objType == WLZ_3D_DOMAINOBJ)
    {
      WlzGreyValueSetBackground(wsp);
    }
    return;
  }
  if(wsp->objType == WLZ_3D_DOMAINOBJ)
  {
    WlzGreyValueLookup3D(wsp, p, l, c);
  }
  else if(wsp->objType == WLZ_2D_DOMAINOBJ)
  {
    WlzGreyValueLookup2D(wsp, l, c);
  }
}
