/*
 * Polygon domains, boundary-list nodes, histogram domains and contours.
 * Counts reach these constructors from object files, so every size is
 * checked before anything is allocated or copied.
 */
#include <string.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"

// With copy set the record and room for maxVertices vertices come in one block, the vertices
// starting right after the record; without it the record points at the caller's array and takes
// its counts as given. On any error the result is NULL.
WlzPolygonDomain *WlzPolygonDomainNew(WlzPolygonType type, int nVertices,
                                      void *vertices, int maxVertices,
                                      int copy, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzPolygonDomain *poly = NULL;
  size_t vtxSz = (type == WLZ_POLYGON_DOUBLE) ? sizeof(WlzDVertex2)
                                              : sizeof(WlzIVertex2);
  if(type != WLZ_POLYGON_INT && type != WLZ_POLYGON_FLOAT &&
     type != WLZ_POLYGON_DOUBLE)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  /* Negative counts, or more vertices than the room made for them, would
   * size or fill the record wrongly. */
  else if(nVertices < 0 || maxVertices < 0 ||
          (copy && nVertices > maxVertices))
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(copy)
  {
    // The third argument adds the record's own size to maxVertices times the vertex size, so one
    // allocation serves both, which is what poly + 1 below relies on.
    if((poly = (WlzPolygonDomain *)WlzCheckedCalloc(
                 maxVertices, (int64_t)vtxSz, sizeof(WlzPolygonDomain)))
       == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      poly->vertices.v = poly + 1;
      // A NULL source or a zero count leaves the vertex room zeroed by the calloc.
      if(vertices && nVertices > 0)
      {
        memcpy(poly->vertices.v, vertices, (size_t)nVertices * vtxSz);
      }
    }
  }
  else if((poly = (WlzPolygonDomain *)AlcMemCalloc(1,
                                                   sizeof(WlzPolygonDomain)))
          == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    poly->vertices.v = vertices;
  }
  // Type and counts are set alike in both branches; poly is non-NULL only when err is still
  // WLZ_ERR_NONE.
  if(poly)
  {
    poly->type = type;
    poly->nVertices = nVertices;
    poly->maxVertices = maxVertices;
  }
  WLZ_SET_ERR(dstErr, err);
  return poly;
}

WlzBoundList *WlzBoundListNew(WlzBoundListType type, int overlap,
                              WlzPolygonDomain *poly, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzBoundList *node = NULL;
  if((type != WLZ_BOUNDLIST_PIECE && type != WLZ_BOUNDLIST_HOLE) ||
     overlap < 0)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((node = (WlzBoundList *)AlcMemCalloc(1, sizeof(WlzBoundList)))
          == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    node->type = type;
    node->overlap = overlap;
    // A given polygon is taken through WlzAssignPolygonDomain; if that fails the node is released
    // and the error it set in err is passed on to the caller.
    if(poly && (node->poly = WlzAssignPolygonDomain(poly, &err)) == NULL)
    {
      AlcMemFree(node);
      node = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return node;
}

WlzHistogramDomain *WlzHistogramDomainNew(WlzHistogramDomainType type,
                                          int maxBins, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzHistogramDomain *hist = NULL;
  if((type != WLZ_HISTOGRAMDOMAIN_INT && type != WLZ_HISTOGRAMDOMAIN_FLOAT) ||
     maxBins < 0)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((hist = (WlzHistogramDomain *)AlcMemCalloc(
               1, sizeof(WlzHistogramDomain))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    hist->type = type;
    hist->maxBins = maxBins;
    // With maxBins 0 no bins are made, leaving bins and freeStack NULL from the calloc.
    if(maxBins > 0)
    {
      unsigned int binSz = (type == WLZ_HISTOGRAMDOMAIN_INT) ? sizeof(int)
                                                             : sizeof(double);
      void *bins = AlcMemCalloc((unsigned int)maxBins, binSz);
      // The bins are pushed on a free stack kept by the histogram; if either the bins or the push
      // fail, both blocks are released and the histogram is not returned.
      AlcFreeStack *top = bins ? AlcFreeStackPush(NULL, bins, NULL) : NULL;
      if(top == NULL)
      {
        AlcMemFree(bins);
        AlcMemFree(hist);
        hist = NULL;
        err = WLZ_ERR_MEM_ALLOC;
      }
      else
      {
        hist->freeStack = top;
        hist->bins.v = bins;
      }
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return hist;
}

WlzContour *WlzContourNew(WlzErrorNum *dstErr)
{
  WlzContour *ctr = (WlzContour *)AlcMemCalloc(1, sizeof(WlzContour));
  if(ctr)
  {
    ctr->type = WLZ_CONTOUR;
  }
  // Only the allocation can fail, so the error is either none or WLZ_ERR_MEM_ALLOC.
  WLZ_SET_ERR(dstErr, ctr ? WLZ_ERR_NONE : WLZ_ERR_MEM_ALLOC);
  return ctr;
}
