/*
 * Grey-value records of 2D domain objects and voxel-value records of 3D
 * ones.
 *
 * Grey values: u8 grey type (0 none), u8 packing, the background, then one
 * value per domain pixel in raster order.  The table kind is not stored: an
 * interval domain gets a ragged table, a rectangle a rectangular one.
 * Voxel values: u8 type (0 none, 1 grey), i32 background, then one grey-value
 * record per plane.
 *
 * Values move interval by interval through the stream in blocks; the domain
 * and the table are walked directly, with every interval checked against the
 * table it is read into or written from.
 */
#include <math.h>
#include <string.h>
#include "WlzFilePrivate.h"
#include "WlzGreySizePrivate.h"
#include "WlzValueTablePrivate.h"

/* The file encoding of a grey type with a packing byte; 0 for a packing that
 * the type does not have (only INT and SHORT are narrowed). */
static WlzFileEnc WlzFilePackingEnc(WlzGreyType gType, int packing)
{
  switch(gType)
  {
    case WLZ_GREY_INT:
      return (packing == 1) ? WLZ_FILE_ENC_I32
             : (packing == 2) ? WLZ_FILE_ENC_I16
             : (packing == 3) ? WLZ_FILE_ENC_U8
                              : (WlzFileEnc)0;
    case WLZ_GREY_SHORT:
      return (packing == 2) ? WLZ_FILE_ENC_I16
             : (packing == 3) ? WLZ_FILE_ENC_U8
                              : (WlzFileEnc)0;
    case WLZ_GREY_UBYTE:
      return WLZ_FILE_ENC_U8;
    case WLZ_GREY_FLOAT:
      return WLZ_FILE_ENC_F32V;
    case WLZ_GREY_DOUBLE:
      return WLZ_FILE_ENC_F64;
    case WLZ_GREY_RGBA:
      return WLZ_FILE_ENC_I32;
    default:
      return (WlzFileEnc)0;
  }
}

/* The byte that fills a ragged buffer before the values are read, so that
 * the columns between intervals hold something defined: the low byte of the
 * background, for floating types of its integer part (0 when that has no
 * integer value). */
static unsigned char WlzFileFillByte(WlzPixelV bg)
{
  double d;
  switch(bg.type)
  {
    case WLZ_GREY_INT:
      return (unsigned char)(bg.value.inv & 0xff);
    case WLZ_GREY_SHORT:
      return (unsigned char)(bg.value.shv & 0xff);
    case WLZ_GREY_UBYTE:
      return bg.value.ubv;
    case WLZ_GREY_RGBA:
      return (unsigned char)(bg.value.rgbv & 0xff);
    case WLZ_GREY_FLOAT:
      d = bg.value.flv;
      break;
    case WLZ_GREY_DOUBLE:
      d = bg.value.dbv;
      break;
    default:
      return 0;
  }
  if(!(fabs(d) < 9.0e18))
  {
    return 0;
  }
  return (unsigned char)((uint64_t)(int64_t)d & 0xff);
}

/* Reads the background field of a grey-value record. */
static WlzPixelV WlzFileReadBackground(FILE *fp, WlzGreyType gType)
{
  WlzPixelV bg;
  memset(&bg, 0, sizeof(bg));
  bg.type = gType;
  switch(gType)
  {
    case WLZ_GREY_FLOAT:
      bg.value.flv = WlzReadFloat(fp);
      break;
    case WLZ_GREY_DOUBLE:
      bg.value.dbv = WlzReadDouble(fp);
      break;
    default:
    {
      int i = WlzReadInt(fp);
      if(gType == WLZ_GREY_SHORT)
      {
        bg.value.shv = (short)(int16_t)(uint16_t)(i & 0xffff);
      }
      else if(gType == WLZ_GREY_UBYTE)
      {
        bg.value.ubv = (unsigned char)(i & 0xff);
      }
      else if(gType == WLZ_GREY_RGBA)
      {
        bg.value.rgbv = (unsigned int)i;
      }
      else
      {
        bg.value.inv = i;
      }
      break;
    }
  }
  return bg;
}

static int WlzFileWriteBackground(FILE *fp, WlzPixelV bg)
{
  switch(bg.type)
  {
    case WLZ_GREY_INT:
      return WlzWriteInt(bg.value.inv, fp);
    case WLZ_GREY_SHORT:
      return WlzWriteInt(bg.value.shv, fp);
    case WLZ_GREY_UBYTE:
      return WlzWriteInt(bg.value.ubv, fp);
    case WLZ_GREY_RGBA:
      return WlzWriteInt((int)bg.value.rgbv, fp);
    case WLZ_GREY_FLOAT:
      return WlzWriteFloat(bg.value.flv, fp);
    case WLZ_GREY_DOUBLE:
      return WlzWriteDouble(bg.value.dbv, fp);
    default:
      return 0;
  }
}

/* Attaches a value buffer to a table's free stack. */
static WlzErrorNum WlzFileHoldBlock(AlcFreeStack **stack, void *block)
{
  AlcFreeStack *top = AlcFreeStackPush(*stack, block, NULL);
  if(top == NULL)
  {
    AlcMemFree(block);
    return WLZ_ERR_MEM_ALLOC;
  }
  *stack = top;
  return WLZ_ERR_NONE;
}

/* Ragged table over an interval domain: one buffer of the line area, each
 * line's run from its first interval to its last, read interval by interval
 * with the fill byte between the intervals. */
static WlzErrorNum WlzFileReadRagR(WlzFileReadCtx *ctx, WlzObject *obj,
                                   WlzGreyTableType code, WlzGreyType gType,
                                   WlzFileEnc enc, WlzPixelV bg)
{
  WlzIntervalDomain *idom = obj->domain.i;
  int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  int64_t width = WlzCheckedSpan(idom->firstCol, idom->lastCol);
  size_t esz = (size_t)WlzGreySize(gType);
  int64_t area = 0, pixels = 0;
  int w;
  if(nLines < 1 || !WlzCheckedToInt(width, &w) || idom->intervalLines == NULL)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  for(int64_t l = 0; l < nLines; ++l)
  {
    const WlzIntervalLine *il = idom->intervalLines + l;
    if(il->nIntervals < 0 || (il->nIntervals > 0 && il->intervals == NULL))
    {
      return WLZ_ERR_INTERVAL_NULL;
    }
    if(il->nIntervals > 0)
    {
      area += (int64_t)il->intervals[il->nIntervals - 1].right -
              il->intervals[0].left + 1;
      for(int j = 0; j < il->nIntervals; ++j)
      {
        pixels += (int64_t)il->intervals[j].right - il->intervals[j].left + 1;
      }
    }
  }
  WlzFileStage stage;
  WlzErrorNum errNum = WlzFileStageCount(ctx, &stage, pixels,
                                         WlzFileEncSize(enc));
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  int64_t gapBytes;
  if(!WlzCheckedBytes(area - pixels, (int64_t)esz, &gapBytes) ||
     !WlzFileTakeGap(ctx, gapBytes))
  {
    WlzFileStageFree(&stage);
    return WLZ_ERR_MEM_ALLOC;
  }
  WlzRagRValues *tab = WlzRagRValuesNew(code, idom->firstLine, idom->lastLine,
                                        idom->firstCol, bg, &errNum);
  if(tab == NULL)
  {
    WlzFileStageFree(&stage);
    return errNum;
  }
  tab->width = w;
  WlzValues vals;
  vals.v = tab;
  obj->values = WlzAssignValues(vals, NULL);
  /* Only the columns between intervals are filled: the values read
   * overwrite the rest, and a read that fails releases the table.  Where the
   * fill byte is 0 and fill is at least half the block, it is made zeroed
   * instead: a large one then comes as fresh pages that no one writes, so
   * that a wide gap costs address space rather than memory, and a small one
   * costs no more to clear than its gaps would to fill. */
  const int fill = WlzFileFillByte(tab->background);
  const int zeroed = fill == 0 && area - pixels >= pixels && area > pixels;
  unsigned char *buf = NULL;
  if(area > 0)
  {
    buf = (unsigned char *)(zeroed ? WlzCheckedCalloc(area, (int64_t)esz, 0)
                                   : WlzCheckedMalloc(area, (int64_t)esz, 0));
    if(buf == NULL)
    {
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      errNum = WlzFileHoldBlock(&(tab->freeStack), buf);
    }
  }
  /* Intervals whose values follow each other in the buffer (a line without
   * gaps, and the next line's run after it) are read as one block, so that a
   * table without gaps is read like a rectangle. */
  unsigned char *pend = NULL;
  size_t pendCount = 0, off = 0;
  /* Bytes with gaps between them: all of them are read in one block into
   * the end of the buffer, then each interval is moved down to its place.
   * An interval's place never lies above its bytes, nor reaches those of
   * the intervals after it, so front to back nothing is overwritten before
   * it has been moved. */
  unsigned char *packed = NULL;
  if(errNum == WLZ_ERR_NONE && gType == WLZ_GREY_UBYTE && area > pixels)
  {
    packed = buf + (area - pixels);
    errNum = WlzFileStageValues(&stage, packed, gType, enc, (size_t)pixels);
  }
  /* In a zeroed block only the columns where the bytes were read in a block
   * can hold anything but 0; gaps below them are left as they came. */
  unsigned char *const dirty = packed;
  for(int64_t l = 0; l < nLines && errNum == WLZ_ERR_NONE; ++l)
  {
    const WlzIntervalLine *il = idom->intervalLines + l;
    if(il->nIntervals > 0)
    {
      int start = il->intervals[0].left;
      int end = il->intervals[il->nIntervals - 1].right;
      unsigned char *run = buf + off * esz;
      for(int j = 0; j < il->nIntervals && errNum == WLZ_ERR_NONE; ++j)
      {
        const WlzInterval *itv = il->intervals + j;
        if(j > 0)
        {
          unsigned char *gap = run + (size_t)(itv[-1].right + 1 - start) * esz;
          unsigned char *gapEnd = run + (size_t)(itv->left - start) * esz;
          if(zeroed && (dirty == NULL || gapEnd <= dirty))
          {
            gap = gapEnd;
          }
          else if(zeroed && gap < dirty)
          {
            gap = dirty;
          }
          memset(gap, fill, (size_t)(gapEnd - gap));
        }
        unsigned char *dst = run + (size_t)(itv->left - start) * esz;
        size_t cnt = (size_t)((int64_t)itv->right - itv->left + 1);
        if(packed != NULL)
        {
          memmove(dst, packed, cnt);
          packed += cnt;
        }
        else if(pend != NULL && dst == pend + pendCount * esz)
        {
          pendCount += cnt;
        }
        else
        {
          if(pend != NULL)
          {
            errNum = WlzFileStageValues(&stage, pend, gType, enc, pendCount);
          }
          pend = dst;
          pendCount = cnt;
        }
      }
      if(errNum == WLZ_ERR_NONE)
      {
        WlzGreyP gp;
        gp.v = run;
        errNum = WlzValueLineSet(tab, idom->firstLine + (int)l,
                                 idom->firstCol + start, idom->firstCol + end,
                                 gp);
      }
      off += (size_t)((int64_t)end - start + 1);
    }
  }
  if(errNum == WLZ_ERR_NONE && pend != NULL)
  {
    errNum = WlzFileStageValues(&stage, pend, gType, enc, pendCount);
  }
  WlzFileStageFree(&stage);
  return errNum;
}

/* Rectangular table: one block of lines x width values. */
static WlzErrorNum WlzFileReadRect(WlzFileReadCtx *ctx, WlzObject *obj,
                                   WlzGreyTableType code, WlzGreyType gType,
                                   WlzFileEnc enc, WlzPixelV bg)
{
  WlzIntervalDomain *idom = obj->domain.i;
  int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  int64_t width = WlzCheckedSpan(idom->firstCol, idom->lastCol);
  int64_t n;
  int w;
  if(nLines < 1 || !WlzCheckedToInt(width, &w) || w < 1 ||
     !WlzCheckedMul(nLines, width, &n))
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  WlzFileStage stage;
  WlzErrorNum errNum = WlzFileStageCount(ctx, &stage, n, WlzFileEncSize(enc));
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  WlzPixelV bg0;
  memset(&bg0, 0, sizeof(bg0));
  bg0.type = gType;
  WlzGreyP none;
  none.v = NULL;
  WlzRectValues *tab = WlzRectValuesNew(code, idom->firstLine, idom->lastLine,
                                        idom->firstCol, w, bg0, none, &errNum);
  if(tab == NULL)
  {
    WlzFileStageFree(&stage);
    return errNum;
  }
  tab->background = bg;
  WlzValues vals;
  vals.r = tab;
  obj->values = WlzAssignValues(vals, NULL);
  /* Bytes staged from a pipe are the values themselves. */
  void *taken = (gType == WLZ_GREY_UBYTE)
      ? WlzFileStageTake(&stage, (size_t)n) : NULL;
  void *buf = (taken) ? taken : WlzCheckedMalloc(n, WlzGreySize(gType), 0);
  if(buf == NULL)
  {
    WlzFileStageFree(&stage);
    return WLZ_ERR_MEM_ALLOC;
  }
  if((errNum = WlzFileHoldBlock(&(tab->freeStack), buf)) == WLZ_ERR_NONE)
  {
    tab->values.v = buf;
    if(taken == NULL)
    {
      errNum = WlzFileStageValues(&stage, buf, gType, enc, (size_t)n);
    }
  }
  WlzFileStageFree(&stage);
  return errNum;
}

WlzErrorNum WlzFileReadGreyValues(WlzFileReadCtx *ctx, WlzObject *obj)
{
  FILE *fp = ctx->fp;
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(obj == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  int c = fgetc(fp);
  if(c == EOF)
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  if(c == 0)
  {
    obj->values.core = NULL;
    return WLZ_ERR_NONE;
  }
  if(obj->domain.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  WlzGreyTableKind kind;
  switch(obj->domain.core->type)
  {
    case WLZ_INTERVALDOMAIN_INTVL:
      kind = WLZ_GREY_TAB_RAGR;
      break;
    case WLZ_INTERVALDOMAIN_RECT:
      kind = WLZ_GREY_TAB_RECT;
      break;
    default:
      obj->values.core = NULL;
      return WLZ_ERR_DOMAIN_TYPE;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzGreyType gType = (WlzGreyType)c;
  WlzGreyTableType code = WlzGreyTableTypeMake(kind, gType, &errNum);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  int packing = fgetc(fp);
  WlzFileEnc enc = WlzFilePackingEnc(gType, packing);
  WlzPixelV bg = WlzFileReadBackground(fp, gType);
  if(feof(fp))
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  if(enc == 0)
  {
    /* No encoding to read the values in: refuse rather than leave the
     * table unset. */
    return WLZ_ERR_GREY_DATA;
  }
  errNum = (kind == WLZ_GREY_TAB_RAGR)
               ? WlzFileReadRagR(ctx, obj, code, gType, enc, bg)
               : WlzFileReadRect(ctx, obj, code, gType, enc, bg);
  if(errNum == WLZ_ERR_NONE && feof(fp))
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  if(errNum != WLZ_ERR_NONE && obj->values.core != NULL)
  {
    (void)WlzFreeValueTable(obj->values.v);
    obj->values.core = NULL;
  }
  return errNum;
}

WlzErrorNum WlzReadGreyValues(FILE *fp, WlzObject *obj)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadGreyValues(&ctx, obj);
}

/* One pass over the intervals of a 2D object in raster order.  With fp NULL
 * it only checks the table and gathers the range of INT and SHORT values;
 * otherwise it writes each interval's values in encoding enc. */
static WlzErrorNum WlzFileWalkValues(WlzObject *obj, WlzGreyTableKind kind,
                                     WlzGreyType gType, FILE *fp,
                                     WlzFileEnc enc, int64_t *min,
                                     int64_t *max)
{
  const WlzIntervalDomain *idom = obj->domain.i;
  int64_t nLines = WlzCheckedSpan(idom->firstLine, idom->lastLine);
  size_t esz = (size_t)WlzGreySize(gType);
  WlzErrorNum errNum = WLZ_ERR_NONE;
  int width;
  if(nLines < 1 || (idom->type == WLZ_INTERVALDOMAIN_INTVL &&
                    idom->intervalLines == NULL))
  {
    return WLZ_ERR_INTERVALLINE_NULL;
  }
  if(!WlzCheckedToInt(WlzCheckedSpan(idom->firstCol, idom->lastCol), &width) ||
     width < 1)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  int first = 1;
  /* Intervals whose values follow each other in memory (a rectangular
   * table, a ragged line without gaps) go out in one write. */
  const unsigned char *runStart = NULL;
  size_t runCount = 0;
  for(int64_t l = 0; l < nLines && errNum == WLZ_ERR_NONE; ++l)
  {
    int line = idom->firstLine + (int)l;
    WlzInterval whole;
    const WlzInterval *itv = &whole;
    int n = 1;
    if(idom->type == WLZ_INTERVALDOMAIN_INTVL)
    {
      itv = idom->intervalLines[l].intervals;
      n = idom->intervalLines[l].nIntervals;
      if(n < 0 || (n > 0 && itv == NULL))
      {
        return WLZ_ERR_INTERVAL_NULL;
      }
    }
    else
    {
      whole.left = 0;
      whole.right = width - 1;
    }
    for(int j = 0; j < n && errNum == WLZ_ERR_NONE; ++j)
    {
      int64_t left = (int64_t)idom->firstCol + itv[j].left;
      int64_t right = (int64_t)idom->firstCol + itv[j].right;
      unsigned char *src = NULL;
      if(right < left)
      {
        return WLZ_ERR_INTERVAL_DATA;
      }
      errNum = WlzValueTableRun(obj->values, kind, line, left, right, esz,
                                &src);
      size_t cnt = (size_t)(right - left + 1);
      if(errNum != WLZ_ERR_NONE)
      {
        break;
      }
      if(fp)
      {
        if(runStart != NULL && src == runStart + runCount * esz)
        {
          runCount += cnt;
        }
        else
        {
          if(runStart != NULL)
          {
            errNum = WlzFileWriteValues(fp, runStart, gType, enc, runCount);
          }
          runStart = src;
          runCount = cnt;
        }
      }
      else if(gType == WLZ_GREY_INT || gType == WLZ_GREY_SHORT)
      {
        for(size_t k = 0; k < cnt; ++k)
        {
          int64_t v = (gType == WLZ_GREY_INT) ? ((const int *)src)[k]
                                               : ((const short *)src)[k];
          if(first)
          {
            *min = *max = v;
            first = 0;
          }
          else if(v > *max)
          {
            *max = v;
          }
          else if(v < *min)
          {
            *min = v;
          }
        }
      }
    }
  }
  if(errNum == WLZ_ERR_NONE && fp != NULL && runStart != NULL)
  {
    errNum = WlzFileWriteValues(fp, runStart, gType, enc, runCount);
  }
  return errNum;
}

WlzErrorNum WlzFilePlanGreyValues(WlzObject *obj, WlzFileGreyPlan *plan)
{
  memset(plan, 0, sizeof(*plan));
  if(obj == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  if(obj->values.core == NULL)
  {
    plan->none = 1;
    return WLZ_ERR_NONE;
  }
  WlzErrorNum errNum = WlzValueTableType(obj->values, &plan->gType,
                                         &plan->kind);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(obj->domain.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(obj->domain.core->type != WLZ_INTERVALDOMAIN_INTVL &&
     obj->domain.core->type != WLZ_INTERVALDOMAIN_RECT)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  /* The type byte must be one the reader makes a table of, of the kind
   * it gives the domain. */
  WlzGreyType gType = plan->gType;
  (void)WlzGreyTableTypeMake((obj->domain.core->type == WLZ_INTERVALDOMAIN_INTVL)
                                 ? WLZ_GREY_TAB_RAGR
                                 : WLZ_GREY_TAB_RECT,
                             gType, &errNum);
  if(errNum != WLZ_ERR_NONE)
  {
    return WLZ_ERR_GREY_TYPE;
  }
  /* One pass checks that the table covers the domain and gives the range
   * that chooses the packing; an empty domain has the range 0..0. */
  int64_t min = 0, max = 0;
  errNum = WlzFileWalkValues(obj, plan->kind, gType, NULL, (WlzFileEnc)0, &min,
                             &max);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  switch(gType)
  {
    case WLZ_GREY_INT:
      plan->packing = (min >= 0 && max <= 255)          ? 3
                      : (min >= -32768 && max <= 32767) ? 2
                                                        : 1;
      break;
    case WLZ_GREY_SHORT:
      plan->packing = (min >= 0 && max <= 255) ? 3 : 2;
      break;
    default:
      plan->packing = (int)gType;
      break;
  }
  plan->bg = WlzValueTableBackground(obj->values, plan->kind);
  if(plan->bg.type != gType)
  {
    WlzPixelV src = plan->bg;
    if(WlzValueConvertPixel(&plan->bg, src, gType) != WLZ_ERR_NONE)
    {
      return WLZ_ERR_GREY_TYPE;
    }
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzFileWriteGreyPlan(FILE *fp, WlzObject *obj,
                                 const WlzFileGreyPlan *plan)
{
  if(plan->none)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  if(!WlzFilePutByte(plan->gType, fp) || !WlzFilePutByte(plan->packing, fp) ||
     !WlzFileWriteBackground(fp, plan->bg))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  int64_t min = 0, max = 0;
  return WlzFileWalkValues(obj, plan->kind, plan->gType, fp,
                           WlzFilePackingEnc(plan->gType, plan->packing), &min,
                           &max);
}

WlzErrorNum WlzWriteGreyValues(FILE *fp, WlzObject *obj)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzFileGreyPlan plan;
  WlzErrorNum errNum = WlzFilePlanGreyValues(obj, &plan);
  return (errNum == WLZ_ERR_NONE) ? WlzFileWriteGreyPlan(fp, obj, &plan)
                                  : errNum;
}

WlzErrorNum WlzFileReadVoxelValues(WlzFileReadCtx *ctx, WlzObject *obj)
{
  FILE *fp = ctx->fp;
  int c = fgetc(fp);
  if(c == EOF)
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  if(c == 0)
  {
    return WLZ_ERR_NONE;
  }
  WlzPlaneDomain *pdom = obj->domain.p;
  if(pdom == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(c != WLZ_VOXELVALUETABLE_GREY)
  {
    return WLZ_ERR_VOXELVALUES_TYPE;
  }
  if(pdom->type != WLZ_PLANEDOMAIN_DOMAIN)
  {
    /* Grey values need interval domains to lie over. */
    return WLZ_ERR_PLANEDOMAIN_TYPE;
  }
  int64_t nPlanes = WlzCheckedSpan(pdom->firstPlane, pdom->lastPlane);
  /* Nothing is weighed against the stream here: the plane domain has
   * brought a word for each of its planes already, which backs the table's
   * slots, and values cut short keep the planes before the damage,
   * whatever kind of stream they come from. */
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzPixelV bg;
  memset(&bg, 0, sizeof(bg));
  bg.type = WLZ_GREY_INT;
  WlzVoxelValues *vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY,
                                          pdom->firstPlane, pdom->lastPlane,
                                          bg, &errNum);
  if(vox == NULL)
  {
    return errNum;
  }
  vox->background.value.inv = WlzReadInt(fp);
  WlzValues vals;
  vals.vox = vox;
  obj->values = WlzAssignValues(vals, NULL);
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    WlzValues none;
    none.core = NULL;
    vox->planeValues[p].core = NULL;
    WlzObject *obj2 = WlzObjNew(WLZ_2D_DOMAINOBJ, pdom->domains[p], none, NULL,
                                NULL, &errNum);
    if(obj2 == NULL)
    {
      break;
    }
    errNum = WlzFileReadGreyValues(ctx, obj2);
    if(errNum == WLZ_ERR_NONE)
    {
      vox->planeValues[p] = WlzAssignValues(obj2->values, NULL);
      if(obj2->values.core)
      {
        WlzGreyType gType;
        WlzGreyTableKind kind;
        if(WlzValueTableType(obj2->values, &gType, &kind) == WLZ_ERR_NONE)
        {
          vox->background = WlzValueTableBackground(obj2->values, kind);
        }
      }
    }
    else if(pdom->domains[p].core)
    {
      /* The plane whose values failed loses its domain, so that it reads as
       * background; reading stops here, as the stream is out of step. */
      (void)WlzFreeIntervalDomain(pdom->domains[p].i);
      pdom->domains[p].core = NULL;
    }
    (void)WlzFreeObj(obj2);
  }
  if(errNum == WLZ_ERR_NONE && feof(fp))
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  return errNum;
}

/* Plane p (from the domain's first) of a 3D object as a 2D object on the
 * stack, for the writer's per-plane check and write; it holds no
 * references. */
static WlzObject WlzFileVoxelPlane(const WlzPlaneDomain *pdom,
                                   const WlzVoxelValues *vox, int64_t p)
{
  WlzObject obj2;
  memset(&obj2, 0, sizeof(obj2));
  obj2.type = WLZ_2D_DOMAINOBJ;
  obj2.domain = pdom->domains[p];
  obj2.values = vox->planeValues[p + pdom->firstPlane - vox->firstPlane];
  return obj2;
}

WlzErrorNum WlzFilePlanVoxelValues(WlzObject *obj, WlzFileGreyPlan **plans)
{
  WlzVoxelValues *vox = obj->values.vox;
  WlzPlaneDomain *pdom = obj->domain.p;
  *plans = NULL;
  if(vox == NULL)
  {
    return WLZ_ERR_NONE;
  }
  if(pdom == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(pdom->type != WLZ_PLANEDOMAIN_DOMAIN)
  {
    return WLZ_ERR_PLANEDOMAIN_TYPE;
  }
  if(vox->type != WLZ_VOXELVALUETABLE_GREY)
  {
    return WLZ_ERR_VALUES_TYPE;
  }
  /* Every plane of the domain is looked up in the voxel table. */
  int64_t nPlanes = WlzCheckedSpan(pdom->firstPlane, pdom->lastPlane);
  if(nPlanes < 1 || vox->firstPlane > pdom->firstPlane ||
     vox->lastPlane < pdom->lastPlane || vox->planeValues == NULL ||
     pdom->domains == NULL)
  {
    return WLZ_ERR_PLANE_DATA;
  }
  WlzFileGreyPlan *plan = (WlzFileGreyPlan *)WlzCheckedMalloc(
      nPlanes, sizeof(WlzFileGreyPlan), 0);
  if(plan == NULL)
  {
    return WLZ_ERR_MEM_ALLOC;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    WlzObject obj2 = WlzFileVoxelPlane(pdom, vox, p);
    errNum = WlzFilePlanGreyValues(&obj2, plan + p);
    /* A plane whose domain has no intervals reads back as no domain, so
     * its values would have none to lie over. */
    if(errNum == WLZ_ERR_NONE && !plan[p].none &&
       obj2.domain.i->type == WLZ_INTERVALDOMAIN_INTVL &&
       WlzFileIntervalCount(obj2.domain.i) == 0)
    {
      errNum = WLZ_ERR_DOMAIN_NULL;
    }
  }
  if(errNum != WLZ_ERR_NONE)
  {
    AlcMemFree(plan);
    plan = NULL;
  }
  *plans = plan;
  return errNum;
}

WlzErrorNum WlzFileWriteVoxelValues(FILE *fp, WlzObject *obj,
                                    const WlzFileGreyPlan *plans)
{
  WlzFileGreyPlan *own = NULL;
  if(plans == NULL)
  {
    WlzErrorNum errNum = WlzFilePlanVoxelValues(obj, &own);
    if(errNum != WLZ_ERR_NONE)
    {
      return errNum;
    }
    plans = own;
  }
  WlzVoxelValues *vox = obj->values.vox;
  WlzPlaneDomain *pdom = obj->domain.p;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  if(vox == NULL)
  {
    errNum = WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  else if(!WlzFilePutByte(vox->type, fp) ||
          !WlzWriteInt(vox->background.value.inv, fp))
  {
    errNum = WLZ_ERR_WRITE_INCOMPLETE;
  }
  else
  {
    int64_t nPlanes = WlzCheckedSpan(pdom->firstPlane, pdom->lastPlane);
    for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
    {
      WlzObject obj2 = WlzFileVoxelPlane(pdom, vox, p);
      errNum = WlzFileWriteGreyPlan(fp, &obj2, plans + p);
    }
  }
  AlcMemFree(own);
  return errNum;
}
