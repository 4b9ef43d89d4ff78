/*
 * Interval and plane domains, and the interval-line setter.
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"

// Builds an interval domain over lines firstLine..lastLine and columns firstCol..lastCol. On
// failure it returns NULL and reports the error through dstErr.
WlzIntervalDomain *WlzIntervalDomainNew(WlzIntervalDomainType type,
                                        int firstLine, int lastLine,
                                        int firstCol, int lastCol,
                                        WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzIntervalDomain *dom = NULL;
  // A range whose ends are equal is accepted as one line or one column; a reversed range fails
  // before anything is allocated.
  if(lastLine < firstLine || lastCol < firstCol)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(type == WLZ_INTERVALDOMAIN_INTVL)
  {
    /* The line records lie directly after the record, in one block. */
    dom = (WlzIntervalDomain *)WlzCheckedCalloc(
            WlzCheckedSpan(firstLine, lastLine), sizeof(WlzIntervalLine),
            sizeof(WlzIntervalDomain));
    if(dom)
    {
      // dom + 1 is the first byte after the header, where the zeroed line records begin. They
      // share the header's allocation, so freeing the header frees them too.
      dom->intervalLines = (WlzIntervalLine *)(dom + 1);
    }
  }
  else if(type == WLZ_INTERVALDOMAIN_RECT)
  {
    dom = (WlzIntervalDomain *)AlcMemCalloc(1, sizeof(WlzIntervalDomain));
  }
  else
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  if(err == WLZ_ERR_NONE)
  {
    // With no parameter error, a NULL record here can only mean the allocation failed.
    if(dom == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      dom->type = type;
      dom->firstLine = firstLine;
      dom->lastLine = lastLine;
      dom->firstCol = firstCol;
      dom->lastCol = lastCol;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return dom;
}

// Accepts only the six listed plane types. It allocates the header and then a zeroed domain slot
// for each plane, and returns NULL with the error on any failure.
WlzPlaneDomain *WlzPlaneDomainNew(WlzPlaneDomainType type, int firstPlane,
                                  int lastPlane, int firstLine, int lastLine,
                                  int firstCol, int lastCol,
                                  WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzPlaneDomain *dom = NULL;
  bool typeOk = false;
  switch(type)
  {
    case WLZ_PLANEDOMAIN_DOMAIN: case WLZ_PLANEDOMAIN_POLYGON:
    case WLZ_PLANEDOMAIN_BOUNDLIST: case WLZ_PLANEDOMAIN_HISTOGRAM:
    case WLZ_PLANEDOMAIN_AFFINE: case WLZ_PLANEDOMAIN_WARP:
      typeOk = true;
      break;
    default:
      break;
  }
  int64_t nPlanes = WlzCheckedSpan(firstPlane, lastPlane);
  unsigned int nPlanesU = 0;
  if(lastPlane < firstPlane || lastLine < firstLine || lastCol < firstCol ||
     !typeOk)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(!WlzCheckedToU32(nPlanes, &nPlanesU) ||
          (dom = (WlzPlaneDomain *)AlcMemCalloc(1, sizeof(WlzPlaneDomain)))
          == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else if((dom->domains = (WlzDomain *)AlcMemCalloc(nPlanesU,
                                                    sizeof(WlzDomain)))
          == NULL)
  {
    // The header is freed here so that a failed slot allocation leaks nothing.
    AlcMemFree(dom);
    dom = NULL;
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    dom->type = type;
    dom->firstPlane = firstPlane;
    dom->lastPlane = lastPlane;
    dom->firstLine = firstLine;
    dom->lastLine = lastLine;
    dom->firstCol = firstCol;
    dom->lastCol = lastCol;
    dom->voxelSize[0] = dom->voxelSize[1] = dom->voxelSize[2] = 1.0f;
  }
  WLZ_SET_ERR(dstErr, err);
  return dom;
}

// Stores the caller's interval pointer and count in that line's record without copying them. A
// domain that is not of the interval type is left unchanged and still returns success.
WlzErrorNum WlzIntervalLineSet(int line, WlzIntervalDomain *domain,
                               int nIntervals, WlzInterval *intervals)
{
  if(domain == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  /* A line outside the domain would be written outside its line records. */
  if(line < domain->firstLine || line > domain->lastLine)
  {
    return WLZ_ERR_LINE_DATA;
  }
  /* The scans step through nIntervals intervals of the array. */
  if(nIntervals < 0)
  {
    return WLZ_ERR_INTERVAL_NUMBER;
  }
  // Zero intervals with a NULL array is accepted.
  if(nIntervals > 0 && intervals == NULL)
  {
    return WLZ_ERR_INTERVAL_NULL;
  }
  if(domain->type == WLZ_INTERVALDOMAIN_INTVL && domain->intervalLines)
  {
    WlzIntervalLine *ln = domain->intervalLines +
                          ((int64_t)line - domain->firstLine);
    ln->nIntervals = nIntervals;
    ln->intervals = intervals;
  }
  return WLZ_ERR_NONE;
}
