/*
 * Interval-domain and plane-domain records.
 *
 * Interval domain: u8 type (0 none, 1 intervals, 2 rectangle), i32
 * firstLine, lastLine, firstCol, lastCol; for type 1 one i32 count per line,
 * then left, right of every interval relative to firstCol.
 * Plane domain: u8 type, six i32 bounds, three f32v voxel sizes, one 4-byte
 * word per plane (ignored), then one sub-record per plane: an interval
 * domain, polygon, boundary list, histogram, affine transform or warp, as
 * the type says.
 */
#include "WlzFilePrivate.h"
#include "WlzValueTablePrivate.h"

/* A span of inclusive bounds must be indexable by an int: line counts,
 * widths and column offsets are ints in memory. */
static int WlzFileSpanOk(int first, int last)
{
  int n;
  return WlzCheckedToInt(WlzCheckedSpan(first, last), &n);
}

WlzIntervalDomain *WlzFileReadIntervalDomain(WlzFileReadCtx *ctx,
                                             WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzIntervalDomain *idom = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0)
  {
    int l1 = WlzReadInt(fp);
    int l2 = WlzReadInt(fp);
    int k1 = WlzReadInt(fp);
    int k2 = WlzReadInt(fp);
    int64_t nLines = WlzCheckedSpan(l1, l2);
    WlzFileStage stage = {fp, NULL, 0, 0, 0};
    /* A bad type or reversed bounds are the constructor's to refuse; only
     * a domain it would make is weighed against the stream. */
    int made = (type == WLZ_INTERVALDOMAIN_INTVL ||
                type == WLZ_INTERVALDOMAIN_RECT) && l2 >= l1 && k2 >= k1;
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(made && (!WlzFileSpanOk(l1, l2) || !WlzFileSpanOk(k1, k2)))
    {
      errNum = WLZ_ERR_DOMAIN_DATA;
    }
    else if(made && type == WLZ_INTERVALDOMAIN_INTVL)
    {
      /* The line records are allocated with the domain: refuse a line range
       * whose counts cannot be in the file, or do not arrive, before making
       * them. */
      errNum = WlzFileStageCount(ctx, &stage, nLines, 4);
    }
    if(errNum == WLZ_ERR_NONE)
    {
      idom = WlzIntervalDomainNew((WlzIntervalDomainType)type, l1, l2, k1, k2,
                                  &errNum);
    }
    if(errNum == WLZ_ERR_NONE && type == WLZ_INTERVALDOMAIN_INTVL)
    {
      /* The counts are read in blocks, not with a library call per line. */
      int64_t total = 0;
      int counts[1024];
      for(int64_t l = 0; l < nLines && errNum == WLZ_ERR_NONE;)
      {
        size_t k = (nLines - l < 1024) ? (size_t)(nLines - l) : 1024;
        errNum = WlzFileStageValues(&stage, counts, WLZ_GREY_INT,
                                    WLZ_FILE_ENC_I32, k);
        for(size_t i = 0; i < k && errNum == WLZ_ERR_NONE; ++i, ++l)
        {
          idom->intervalLines[l].nIntervals = counts[i];
          if(counts[i] < 0)
          {
            errNum = WLZ_ERR_READ_INCOMPLETE;
          }
          /* at most 2^31 lines of 2^31 intervals: no overflow */
          total += counts[i];
        }
      }
      if(errNum == WLZ_ERR_NONE && feof(fp))
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
      if(errNum == WLZ_ERR_NONE && total == 0)
      {
        errNum = WLZ_ERR_EOO;
      }
      WlzFileStageFree(&stage);
      if(errNum == WLZ_ERR_NONE)
      {
        errNum = WlzFileStageCount(ctx, &stage, total, 8);
      }
      WlzInterval *itvBuf = NULL;
      if(errNum == WLZ_ERR_NONE)
      {
        if((itvBuf = (WlzInterval *)WlzCheckedMalloc(
                total, sizeof(WlzInterval), 0)) == NULL)
        {
          errNum = WLZ_ERR_MEM_ALLOC;
        }
        else
        {
          AlcFreeStack *top = AlcFreeStackPush(idom->freeStack, itvBuf, NULL);
          if(top == NULL)
          {
            AlcMemFree(itvBuf);
            errNum = WLZ_ERR_MEM_ALLOC;
          }
          else
          {
            idom->freeStack = top;
          }
        }
      }
      if(errNum == WLZ_ERR_NONE)
      {
        errNum = WlzFileStageValues(&stage, itvBuf, WLZ_GREY_INT,
                                    WLZ_FILE_ENC_I32, (size_t)total * 2);
      }
      if(errNum == WLZ_ERR_NONE)
      {
        int64_t width = WlzCheckedSpan(k1, k2);
        WlzInterval *itv = itvBuf;
        for(int64_t l = 0; l < nLines && errNum == WLZ_ERR_NONE; ++l)
        {
          int n = idom->intervalLines[l].nIntervals;
          /* Within the columns too, so that every later scan stays inside
           * the domain. */
          WlzIntervalLine ln;
          ln.nIntervals = n;
          ln.intervals = itv;
          errNum = WlzIntervalLineCheckWithin(&ln, width);
          if(errNum == WLZ_ERR_NONE)
          {
            errNum = WlzIntervalLineSet(l1 + (int)l, idom, n, itv);
          }
          itv += n;
        }
      }
      if(errNum == WLZ_ERR_NONE)
      {
        /* Tight bounds, whatever the file stated. */
        errNum = WlzIntervalDomainTrim(idom);
      }
      if(errNum != WLZ_ERR_NONE)
      {
        (void)WlzFreeIntervalDomain(idom);
        idom = NULL;
      }
    }
    WlzFileStageFree(&stage);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return idom;
}

WlzIntervalDomain *WlzReadIntervalDomain(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadIntervalDomain(&ctx, dstErr);
}

int64_t WlzFileIntervalCount(const WlzIntervalDomain *idom)
{
  if(idom->type != WLZ_INTERVALDOMAIN_INTVL)
  {
    return 1;
  }
  int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  int64_t total = 0;
  for(int64_t l = 0; idom->intervalLines != NULL && l < nLines; ++l)
  {
    if(idom->intervalLines[l].nIntervals > 0)
    {
      total += idom->intervalLines[l].nIntervals;
    }
  }
  return total;
}

WlzErrorNum WlzFileCheckIntervalDomain(const WlzIntervalDomain *idom)
{
  if(idom == NULL)
  {
    return WLZ_ERR_NONE;
  }
  if(idom->type != WLZ_INTERVALDOMAIN_INTVL &&
     idom->type != WLZ_INTERVALDOMAIN_RECT)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(idom->lastLine < idom->firstLine || idom->lastCol < idom->firstCol ||
     !WlzFileSpanOk(idom->firstLine, idom->lastLine) ||
     !WlzFileSpanOk(idom->firstCol, idom->lastCol))
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  if(idom->type == WLZ_INTERVALDOMAIN_INTVL)
  {
    /* Every line as the reader checks it, and so that a damaged record is
     * an error rather than a read through a bad pointer.  A domain without
     * intervals reads back as no domain, which is not refused here: it is
     * an empty plane of a plane domain. */
    int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
    int64_t width = WlzCheckedSpan(idom->firstCol, idom->lastCol);
    if(idom->intervalLines == NULL)
    {
      return WLZ_ERR_INTERVALLINE_NULL;
    }
    for(int64_t l = 0; l < nLines; ++l)
    {
      const WlzIntervalLine *il = idom->intervalLines + l;
      if(il->nIntervals < 0 || (il->nIntervals > 0 && il->intervals == NULL))
      {
        return WLZ_ERR_INTERVAL_NULL;
      }
      WlzErrorNum errNum = WlzIntervalLineCheckWithin(il, width);
      if(errNum != WLZ_ERR_NONE)
      {
        return errNum;
      }
    }
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzFileWriteIntervalBody(FILE *fp, const WlzIntervalDomain *idom)
{
  if(idom == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  if(!WlzFilePutByte(idom->type, fp) ||
     !WlzWriteInt(idom->firstLine, fp) || !WlzWriteInt(idom->lastLine, fp) ||
     !WlzWriteInt(idom->firstCol, fp) || !WlzWriteInt(idom->lastCol, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  switch(idom->type)
  {
    case WLZ_INTERVALDOMAIN_INTVL:
      for(int64_t l = 0; l < nLines; ++l)
      {
        if(!WlzWriteInt(idom->intervalLines[l].nIntervals, fp))
        {
          return WLZ_ERR_WRITE_INCOMPLETE;
        }
      }
      for(int64_t l = 0; l < nLines; ++l)
      {
        const WlzIntervalLine *il = idom->intervalLines + l;
        WlzErrorNum errNum =
            WlzFileWriteValues(fp, il->intervals, WLZ_GREY_INT,
                               WLZ_FILE_ENC_I32, (size_t)il->nIntervals * 2);
        if(errNum != WLZ_ERR_NONE)
        {
          return errNum;
        }
      }
      return WLZ_ERR_NONE;
    case WLZ_INTERVALDOMAIN_RECT:
      return WLZ_ERR_NONE;
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
}

WlzErrorNum WlzWriteIntervalDomain(FILE *fp, WlzIntervalDomain *idom)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzErrorNum checkErr = WlzFileCheckIntervalDomain(idom);
  return (checkErr == WLZ_ERR_NONE) ? WlzFileWriteIntervalBody(fp, idom)
                                    : checkErr;
}

/* The record of one plane of a plane domain of the given type; no
 * domain with WLZ_ERR_EOO for an absent one, and no domain with the error
 * when it fails. */
static WlzDomain WlzFileReadPlane(WlzFileReadCtx *ctx, int type,
                                  WlzErrorNum *dstErr)
{
  WlzDomain dom;
  switch(type)
  {
    case WLZ_PLANEDOMAIN_DOMAIN:
      dom.i = WlzFileReadIntervalDomain(ctx, dstErr);
      break;
    case WLZ_PLANEDOMAIN_POLYGON:
      dom.poly = WlzFileReadPolygon(ctx, dstErr);
      break;
    case WLZ_PLANEDOMAIN_BOUNDLIST:
      dom.b = WlzFileReadBoundList(ctx, dstErr);
      break;
    case WLZ_PLANEDOMAIN_HISTOGRAM:
      dom.hist = WlzFileReadHistogramDomain(ctx, dstErr);
      break;
    case WLZ_PLANEDOMAIN_AFFINE:
      dom.t = WlzReadAffineTransform(ctx->fp, dstErr);
      break;
    default: /* WLZ_PLANEDOMAIN_WARP, the constructor knows no other */
      dom.wt = WlzFileReadWarpTrans(ctx, dstErr);
      break;
  }
  return dom;
}

WlzPlaneDomain *WlzFileReadPlaneDomain(WlzFileReadCtx *ctx,
                                       WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzPlaneDomain *pdom = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0)
  {
    if(type == 2)
    {
      type = WLZ_PLANEDOMAIN_DOMAIN;
    }
    int b[6];
    for(int i = 0; i < 6; ++i)
    {
      b[i] = WlzReadInt(fp);
    }
    int64_t nPlanes = WlzCheckedSpan(b[0], b[1]);
    WlzFileStage stage = {fp, NULL, 0, 0, 0};
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(b[1] < b[0] || b[3] < b[2] || b[5] < b[4])
    {
      /* Reversed bounds: the constructor refuses them below. */
    }
    else if(!WlzFileSpanOk(b[0], b[1]) || !WlzFileSpanOk(b[2], b[3]) ||
            !WlzFileSpanOk(b[4], b[5]))
    {
      errNum = WLZ_ERR_DOMAIN_DATA;
    }
    else
    {
      /* The plane arrays are made with the domain, so the voxel sizes and
       * the plane words, which back them, come first.  The planes are then
       * read one by one: the first that fails gives its error, whether or
       * not the stream could have held them all. */
      errNum = WlzFileStageCount(ctx, &stage, nPlanes * 4 + 12, 1);
    }
    if(errNum == WLZ_ERR_NONE)
    {
      pdom = WlzPlaneDomainNew((WlzPlaneDomainType)type, b[0], b[1], b[2],
                               b[3], b[4], b[5], &errNum);
    }
    if(errNum == WLZ_ERR_NONE)
    {
      (void)WlzFileStageValues(&stage, pdom->voxelSize, WLZ_GREY_FLOAT,
                               WLZ_FILE_ENC_F32V, 3);
      int words[1024];
      for(int64_t p = 0; p < nPlanes;)
      {
        size_t k = (nPlanes - p < 1024) ? (size_t)(nPlanes - p) : 1024;
        (void)WlzFileStageValues(&stage, words, WLZ_GREY_INT,
                                 WLZ_FILE_ENC_I32, k);
        p += (int64_t)k;
      }
      if(feof(fp))
      {
        (void)WlzFreePlaneDomain(pdom);
        pdom = NULL;
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
    WlzFileStageFree(&stage);
    for(int64_t p = 0; pdom != NULL && p < nPlanes; ++p)
    {
      WlzDomain dom = WlzFileReadPlane(ctx, type, &errNum);
      if(errNum == WLZ_ERR_EOO && dom.core == NULL)
      {
        errNum = WLZ_ERR_NONE; /* an empty plane */
      }
      else if(errNum != WLZ_ERR_NONE)
      {
        /* The partly read domain goes back with the error (the plane's
         * reader has released what it built); the stream is no longer in
         * step, so nothing more is read. */
        break;
      }
      else
      {
        pdom->domains[p] = WlzAssignDomain(dom, NULL);
      }
    }
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return pdom;
}

WlzPlaneDomain *WlzReadPlaneDomain(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadPlaneDomain(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckPlaneDomain(const WlzPlaneDomain *pdom)
{
  if(pdom == NULL)
  {
    return WLZ_ERR_NONE;
  }
  switch(pdom->type)
  {
    case WLZ_PLANEDOMAIN_DOMAIN: case WLZ_PLANEDOMAIN_POLYGON:
    case WLZ_PLANEDOMAIN_BOUNDLIST: case WLZ_PLANEDOMAIN_HISTOGRAM:
    case WLZ_PLANEDOMAIN_AFFINE: case WLZ_PLANEDOMAIN_WARP:
      break;
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
  if(pdom->lastPlane < pdom->firstPlane || pdom->lastLine < pdom->firstLine ||
     pdom->lastCol < pdom->firstCol ||
     !WlzFileSpanOk(pdom->firstPlane, pdom->lastPlane) ||
     !WlzFileSpanOk(pdom->firstLine, pdom->lastLine) ||
     !WlzFileSpanOk(pdom->firstCol, pdom->lastCol) || pdom->domains == NULL)
  {
    return WLZ_ERR_PLANEDOMAIN_DATA;
  }
  /* The planes too, so that a plane the reader would refuse does not leave
   * the planes before it written. */
  int64_t nPlanes = WlzCheckedSpan(pdom->firstPlane, pdom->lastPlane);
  WlzErrorNum errNum = WLZ_ERR_NONE;
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    WlzDomain dom = pdom->domains[p];
    switch(pdom->type)
    {
      case WLZ_PLANEDOMAIN_DOMAIN:
        errNum = WlzFileCheckIntervalDomain(dom.i);
        break;
      case WLZ_PLANEDOMAIN_POLYGON:
        errNum = WlzFileCheckPolygon(dom.poly);
        break;
      case WLZ_PLANEDOMAIN_BOUNDLIST:
        errNum = WlzFileCheckBoundList(dom.b);
        break;
      case WLZ_PLANEDOMAIN_HISTOGRAM:
        errNum = WlzFileCheckHistogramDomain(dom.hist);
        break;
      case WLZ_PLANEDOMAIN_AFFINE:
        errNum = WlzFileCheckAffineTransform(dom.t);
        break;
      case WLZ_PLANEDOMAIN_WARP:
        errNum = WlzFileCheckWarpTrans(dom.wt);
        break;
      default:
        break;
    }
  }
  return errNum;
}

WlzErrorNum WlzWritePlaneDomain(FILE *fp, WlzPlaneDomain *pdom)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(pdom == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckPlaneDomain(pdom);
  return (errNum == WLZ_ERR_NONE) ? WlzFileWritePlaneBody(fp, pdom) : errNum;
}

WlzErrorNum WlzFileWritePlaneBody(FILE *fp, const WlzPlaneDomain *pdom)
{
  if(pdom == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  int64_t nPlanes = WlzCheckedSpan(pdom->firstPlane, pdom->lastPlane);
  if(!WlzFilePutByte(pdom->type, fp) ||
     !WlzWriteInt(pdom->firstPlane, fp) || !WlzWriteInt(pdom->lastPlane, fp) ||
     !WlzWriteInt(pdom->firstLine, fp) || !WlzWriteInt(pdom->lastLine, fp) ||
     !WlzWriteInt(pdom->firstCol, fp) || !WlzWriteInt(pdom->lastCol, fp) ||
     !WlzWriteFloat(pdom->voxelSize[0], fp) ||
     !WlzWriteFloat(pdom->voxelSize[1], fp) ||
     !WlzWriteFloat(pdom->voxelSize[2], fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  for(int64_t p = 0; p < nPlanes; ++p)
  {
    if(!WlzWriteFloat(0.0f, fp))
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    WlzDomain dom = pdom->domains[p];
    switch(pdom->type)
    {
      case WLZ_PLANEDOMAIN_DOMAIN:
        errNum = WlzFileWriteIntervalBody(fp, dom.i);
        break;
      case WLZ_PLANEDOMAIN_POLYGON:
        errNum = WlzWritePolygon(fp, dom.poly);
        break;
      case WLZ_PLANEDOMAIN_BOUNDLIST:
        errNum = WlzWriteBoundList(fp, dom.b);
        break;
      case WLZ_PLANEDOMAIN_HISTOGRAM:
        errNum = WlzWriteHistogramDomain(fp, dom.hist);
        break;
      case WLZ_PLANEDOMAIN_AFFINE:
        errNum = WlzFileWriteAffineTransform(fp, dom.t);
        break;
      case WLZ_PLANEDOMAIN_WARP:
        errNum = WlzWriteWarpTrans(fp, dom.wt);
        break;
      default:
        errNum = WLZ_ERR_DOMAIN_TYPE;
        break;
    }
  }
  return errNum;
}
