/*
 * Polygon, boundary-list, histogram, rectangle, convex-hull and
 * compound-array records.
 *
 * Polygon: u8 type (0 none, 1 int, 2 float, 3 double), i32 count, then each
 * vertex's y and x as i32, f32v or f64.
 * Boundary-list node: u8 marker (0 none, 1 a node), u8 type, the `next`
 * list, the `down` list, i32 overlap, polygon.  Every node's `next` list
 * comes before the rest of the node, so a level of n siblings is the n
 * heads, a 0, and then the rest of each node, last sibling first.
 * Histogram: u8 type (3 int, 4 double bins), i32 count, f64 origin, f64 bin
 * size, the bins; the older types 1 and 2 have three unused i32 before the
 * count, no origin or bin size, and i32 or f32v bins.
 * Rectangle: u8 type (1 int, 2 float), four first and four second corner
 * coordinates as i32 or f32v, f32v rotation.
 * Convex-hull values (written only): u8 type, i32 nChords and three more
 * i32, then per chord four i32, an f64 and four i32.
 * Compound array: u8 member type, i32 count, the members as object records,
 * the property list.
 */
#include <string.h>
#include "WlzFilePrivate.h"

/* Encoding in the file and type in memory of a polygon's vertex members;
 * 0 for a type that is no polygon type. */
static int WlzFilePolygonEnc(int type, WlzFileEnc *enc, WlzGreyType *gType)
{
  switch(type)
  {
    case WLZ_POLYGON_INT:
      *enc = WLZ_FILE_ENC_I32;
      *gType = WLZ_GREY_INT;
      return 1;
    case WLZ_POLYGON_FLOAT:
      *enc = WLZ_FILE_ENC_F32V;
      *gType = WLZ_GREY_FLOAT;
      return 1;
    case WLZ_POLYGON_DOUBLE:
      *enc = WLZ_FILE_ENC_F64;
      *gType = WLZ_GREY_DOUBLE;
      return 1;
    default:
      return 0;
  }
}

WlzPolygonDomain *WlzFileReadPolygon(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzPolygonDomain *poly = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0)
  {
    int n = WlzReadInt(fp);
    WlzFileEnc enc = WLZ_FILE_ENC_I32;
    WlzGreyType gType = WLZ_GREY_INT;
    WlzFileStage stage = {fp, NULL, 0, 0, 0};
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(!WlzFilePolygonEnc(type, &enc, &gType))
    {
      errNum = WLZ_ERR_PARAM_DATA;
    }
    else
    {
      /* The vertices are allocated with the record: only as many as the
       * stream can still hold, or has brought. */
      errNum = WlzFileStageCount(ctx, &stage, n, 2 * WlzFileEncSize(enc));
    }
    if(errNum == WLZ_ERR_NONE &&
       (poly = WlzPolygonDomainNew((WlzPolygonType)type, 0, NULL, n, 1,
                                   &errNum)) != NULL)
    {
      poly->nVertices = n;
      if(WlzFileStageValues(&stage, poly->vertices.v, gType, enc,
                            (size_t)n * 2) != WLZ_ERR_NONE)
      {
        (void)WlzFreePolygonDomain(poly);
        poly = NULL;
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
    WlzFileStageFree(&stage);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return poly;
}

WlzPolygonDomain *WlzReadPolygon(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadPolygon(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckPolygon(const WlzPolygonDomain *poly)
{
  WlzFileEnc enc;
  WlzGreyType gType;
  if(poly == NULL)
  {
    return WLZ_ERR_NONE;
  }
  if(!WlzFilePolygonEnc(poly->type, &enc, &gType))
  {
    return WLZ_ERR_POLYGON_TYPE;
  }
  if(poly->nVertices < 0 || (poly->nVertices > 0 && poly->vertices.v == NULL))
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzWritePolygon(FILE *fp, WlzPolygonDomain *poly)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(poly == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckPolygon(poly);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  WlzFileEnc enc = WLZ_FILE_ENC_I32;
  WlzGreyType gType = WLZ_GREY_INT;
  (void)WlzFilePolygonEnc(poly->type, &enc, &gType);
  if(!WlzFilePutByte(poly->type, fp) || !WlzWriteInt(poly->nVertices, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  return WlzFileWriteValues(fp, poly->vertices.v, gType, enc,
                            (size_t)poly->nVertices * 2);
}

/* A node of a boundary list whose record is under way: inDown is 0 while
 * its `next` list is read or written, 1 while its `down` list is.  In an
 * indexed stack, chain is the frame below with the same bucket, or -1. */
typedef struct _WlzFileBoundFrame
{
  WlzBoundList *node;
  int inDown;
  int64_t chain;
} WlzFileBoundFrame;

/* The nodes under way, innermost last: the nodes whose records enclose the
 * current one.  The walks over a list keep them here rather than on the
 * call stack, and the block grows as needed, so a list may be as long and
 * as deep as memory allows.  An indexed stack also keeps bucket heads (as
 * many as there is room for frames) to tell at once whether a node is
 * under way; frames leave last in, first out, so each leaves from the head
 * of its bucket. */
typedef struct _WlzFileBoundStack
{
  WlzFileBoundFrame *frames;
  int64_t n;
  int64_t max;
  int indexed;
  int64_t *heads;
} WlzFileBoundStack;

static int64_t WlzFileBoundBucket(const WlzBoundList *node, int64_t max)
{
  uint64_t h = (uint64_t)(uintptr_t)node * 0x9E3779B97F4A7C15ull;
  return (int64_t)((h ^ (h >> 32)) & (uint64_t)(max - 1));
}

static void WlzFileBoundStackFree(WlzFileBoundStack *stack)
{
  AlcMemFree(stack->frames);
  AlcMemFree(stack->heads);
}

/* Pushes node with inDown 0; 0 when memory ran out. */
static int WlzFileBoundPush(WlzFileBoundStack *stack, WlzBoundList *node)
{
  if(stack->n == stack->max)
  {
    int64_t max = (stack->max > 0) ? 2 * stack->max : 64;
    WlzFileBoundFrame *frames = (WlzFileBoundFrame *)WlzCheckedMalloc(
        max, sizeof(WlzFileBoundFrame), 0);
    int64_t *heads = NULL;
    if(frames != NULL && stack->indexed &&
       (heads = (int64_t *)WlzCheckedMalloc(max, sizeof(int64_t), 0)) == NULL)
    {
      AlcMemFree(frames);
      frames = NULL;
    }
    if(frames == NULL)
    {
      return 0;
    }
    if(stack->n > 0)
    {
      memcpy(frames, stack->frames,
             (size_t)stack->n * sizeof(WlzFileBoundFrame));
    }
    WlzFileBoundStackFree(stack);
    stack->frames = frames;
    stack->heads = heads;
    stack->max = max;
    if(heads != NULL)
    {
      for(int64_t b = 0; b < max; ++b)
      {
        heads[b] = -1;
      }
      for(int64_t i = 0; i < stack->n; ++i)
      {
        int64_t b = WlzFileBoundBucket(frames[i].node, max);
        frames[i].chain = heads[b];
        heads[b] = i;
      }
    }
  }
  WlzFileBoundFrame *f = &stack->frames[stack->n];
  f->node = node;
  f->inDown = 0;
  f->chain = -1;
  if(stack->heads != NULL)
  {
    int64_t b = WlzFileBoundBucket(node, stack->max);
    f->chain = stack->heads[b];
    stack->heads[b] = stack->n;
  }
  ++stack->n;
  return 1;
}

static WlzBoundList *WlzFileBoundPop(WlzFileBoundStack *stack)
{
  WlzFileBoundFrame *f = &stack->frames[--stack->n];
  if(stack->heads != NULL)
  {
    stack->heads[WlzFileBoundBucket(f->node, stack->max)] = f->chain;
  }
  return f->node;
}

/* Whether node is under way in an indexed stack. */
static int WlzFileBoundUnderWay(const WlzFileBoundStack *stack,
                                const WlzBoundList *node)
{
  if(stack->heads == NULL)
  {
    return 0;
  }
  for(int64_t i = stack->heads[WlzFileBoundBucket(node, stack->max)]; i >= 0;
      i = stack->frames[i].chain)
  {
    if(stack->frames[i].node == node)
    {
      return 1;
    }
  }
  return 0;
}

/* One record per node in the order of the file: the marker and type of a
 * node, its `next` list, its `down` list, then its overlap and polygon.
 * Each node is hung on the tree as soon as it is made, so that a failure
 * anywhere releases everything read with the first node.  The list has no
 * depth of its own in the object nesting: its size is bounded only by the
 * bytes of the file. */
WlzBoundList *WlzFileReadBoundList(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = (fp == NULL) ? WLZ_ERR_PARAM_NULL : WLZ_ERR_NONE;
  WlzBoundList *first = NULL;
  WlzFileBoundStack stack = {NULL, 0, 0, 0, NULL};
  while(errNum == WLZ_ERR_NONE)
  {
    int marker = fgetc(fp);
    if(marker == EOF)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(marker == 1)
    {
      int type = fgetc(fp);
      WlzBoundList *node = NULL;
      if(type == EOF)
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
      else if(type != WLZ_BOUNDLIST_PIECE && type != WLZ_BOUNDLIST_HOLE)
      {
        errNum = WLZ_ERR_PARAM_DATA;
      }
      else if((node = WlzBoundListNew((WlzBoundListType)type, 0, NULL,
                                      &errNum)) != NULL)
      {
        if(stack.n == 0)
        {
          first = node;
        }
        else
        {
          WlzFileBoundFrame *top = &stack.frames[stack.n - 1];
          if(top->inDown)
          {
            top->node->down = WlzAssignBoundList(node, NULL);
          }
          else
          {
            top->node->next = WlzAssignBoundList(node, NULL);
          }
        }
        if(!WlzFileBoundPush(&stack, node))
        {
          errNum = WLZ_ERR_MEM_ALLOC;
        }
      }
    }
    else if(marker != 0)
    {
      errNum = WLZ_ERR_DOMAIN_DATA;
    }
    else
    {
      /* The byte 0 ends the innermost list under way.  That finishes every
       * node whose down list it completes, innermost first; the first node
       * whose next list it completes has its down list still to come. */
      while(errNum == WLZ_ERR_NONE && stack.n > 0 &&
            stack.frames[stack.n - 1].inDown)
      {
        WlzBoundList *node = WlzFileBoundPop(&stack);
        WlzErrorNum partErr = WLZ_ERR_NONE;
        /* Kept as read, negative values included. */
        node->overlap = WlzReadInt(fp);
        WlzPolygonDomain *poly = WlzFileReadPolygon(ctx, &partErr);
        if(poly)
        {
          node->poly = WlzAssignPolygonDomain(poly, NULL);
        }
        else if(partErr != WLZ_ERR_EOO)
        {
          errNum = partErr;
        }
      }
      if(stack.n == 0)
      {
        break;
      }
      stack.frames[stack.n - 1].inDown = 1;
    }
  }
  WlzFileBoundStackFree(&stack);
  if(errNum == WLZ_ERR_NONE && first == NULL)
  {
    errNum = WLZ_ERR_EOO;
  }
  if(errNum != WLZ_ERR_NONE && first != NULL)
  {
    (void)WlzFreeBoundList(first);
    first = NULL;
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return first;
}

WlzBoundList *WlzReadBoundList(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadBoundList(&ctx, dstErr);
}

/* Why a node reached in a walk cannot be written: a type the record has
 * no code for, a polygon the polygon record cannot carry, or a node met
 * again inside its own record (a list that holds itself, which no file
 * can end). */
static WlzErrorNum WlzFileBoundNodeFault(const WlzFileBoundStack *stack,
                                         const WlzBoundList *node)
{
  if(node->type != WLZ_BOUNDLIST_PIECE && node->type != WLZ_BOUNDLIST_HOLE)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(node->poly != NULL)
  {
    WlzErrorNum errNum = WlzFileCheckPolygon(node->poly);
    if(errNum != WLZ_ERR_NONE)
    {
      return errNum;
    }
  }
  return WlzFileBoundUnderWay(stack, node) ? WLZ_ERR_DOMAIN_DATA
                                           : WLZ_ERR_NONE;
}

/* The reader's order: a node's marker and type as it is reached along a
 * `next` chain, and its overlap and polygon once its `down` list is done.
 * With no stream nothing is written and every node is checked instead, in
 * the same order; the stack (empty, indexed for a check) is the caller's,
 * and is empty again after a walk that succeeded. */
static WlzErrorNum WlzFileBoundWalk(FILE *fp, WlzBoundList *list,
                                    WlzFileBoundStack *stackp)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzFileBoundStack stack = *stackp;
  WlzBoundList *cur = list;
  while(errNum == WLZ_ERR_NONE)
  {
    if(cur != NULL)
    {
      if(fp == NULL)
      {
        errNum = WlzFileBoundNodeFault(&stack, cur);
      }
      else if(!WlzFilePutByte(1, fp) || !WlzFilePutByte(cur->type, fp))
      {
        errNum = WLZ_ERR_WRITE_INCOMPLETE;
      }
      if(errNum == WLZ_ERR_NONE && !WlzFileBoundPush(&stack, cur))
      {
        errNum = WLZ_ERR_MEM_ALLOC;
      }
      cur = cur->next;
      continue;
    }
    if(fp != NULL && !WlzFilePutByte(0, fp))
    {
      errNum = WLZ_ERR_WRITE_EOF;
      break;
    }
    while(errNum == WLZ_ERR_NONE && stack.n > 0 &&
          stack.frames[stack.n - 1].inDown)
    {
      WlzBoundList *node = WlzFileBoundPop(&stack);
      if(fp != NULL)
      {
        errNum = WlzWriteInt(node->overlap, fp)
                     ? WlzWritePolygon(fp, node->poly)
                     : WLZ_ERR_WRITE_INCOMPLETE;
      }
    }
    if(stack.n == 0)
    {
      break;
    }
    stack.frames[stack.n - 1].inDown = 1;
    cur = stack.frames[stack.n - 1].node->down;
  }
  *stackp = stack;
  return errNum;
}

/* The list is checked whole before the byte lead (when not negative) and
 * the list are written.  The write walks the list as the check did, with
 * the stack the check has grown, so no allocation can fail once the first
 * byte is out. */
static WlzErrorNum WlzFileWriteBoundListLed(FILE *fp, int lead,
                                            WlzBoundList *list)
{
  WlzFileBoundStack stack = {NULL, 0, 0, 1, NULL};
  WlzErrorNum errNum = WLZ_ERR_PARAM_NULL;
  if(fp != NULL &&
     (errNum = WlzFileBoundWalk(NULL, list, &stack)) == WLZ_ERR_NONE)
  {
    errNum = (lead < 0 || WlzFilePutByte(lead, fp))
                 ? WlzFileBoundWalk(fp, list, &stack)
                 : WLZ_ERR_WRITE_EOF;
  }
  WlzFileBoundStackFree(&stack);
  return errNum;
}

WlzErrorNum WlzFileCheckBoundList(WlzBoundList *list)
{
  WlzFileBoundStack stack = {NULL, 0, 0, 1, NULL};
  WlzErrorNum errNum = WlzFileBoundWalk(NULL, list, &stack);
  WlzFileBoundStackFree(&stack);
  return errNum;
}

WlzErrorNum WlzFileWriteBoundListObj(FILE *fp, WlzBoundList *list)
{
  return WlzFileWriteBoundListLed(fp, WLZ_BOUNDLIST, list);
}

WlzErrorNum WlzWriteBoundList(FILE *fp, WlzBoundList *list)
{
  return WlzFileWriteBoundListLed(fp, -1, list);
}

WlzHistogramDomain *WlzFileReadHistogramDomain(WlzFileReadCtx *ctx,
                                               WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzHistogramDomain *hist = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 4)
  {
    errNum = WLZ_ERR_OBJECT_TYPE;
  }
  else if(type > 0)
  {
    /* The older layout (types 1 and 2) has three unused words before the
     * count and no origin or bin size. */
    int old = type < WLZ_HISTOGRAMDOMAIN_INT;
    int intBins = type == 1 || type == WLZ_HISTOGRAMDOMAIN_INT;
    WlzFileEnc enc = intBins ? WLZ_FILE_ENC_I32
                     : old   ? WLZ_FILE_ENC_F32V
                             : WLZ_FILE_ENC_F64;
    double origin = 0.0, binSize = 1.0;
    if(old)
    {
      for(int i = 0; i < 3; ++i)
      {
        (void)WlzReadInt(fp);
      }
    }
    int n = WlzReadInt(fp);
    WlzFileStage stage = {fp, NULL, 0, 0, 0};
    if(!old)
    {
      origin = WlzReadDouble(fp);
      binSize = WlzReadDouble(fp);
    }
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(n < 0)
    {
      errNum = WLZ_ERR_MEM_ALLOC; /* no histogram can be made for it */
    }
    else
    {
      errNum = WlzFileStageCount(ctx, &stage, n, WlzFileEncSize(enc));
    }
    if(errNum == WLZ_ERR_NONE &&
       (hist = WlzHistogramDomainNew(intBins ? WLZ_HISTOGRAMDOMAIN_INT
                                             : WLZ_HISTOGRAMDOMAIN_FLOAT,
                                     n, &errNum)) != NULL)
    {
      hist->nBins = n;
      hist->origin = origin;
      hist->binSize = binSize;
      if(enc == WLZ_FILE_ENC_F32V)
      {
        /* Floats into the front of the double bins, then widened from the
         * last down, so that no float is overwritten before it is read. */
        errNum = WlzFileStageValues(&stage, hist->bins.v, WLZ_GREY_FLOAT,
                                    enc, (size_t)n);
        const float *f = (const float *)hist->bins.v;
        for(int i = n - 1; i >= 0; --i)
        {
          float v;
          memcpy(&v, f + i, sizeof(v));
          hist->bins.dbp[i] = v;
        }
      }
      else
      {
        errNum = WlzFileStageValues(&stage, hist->bins.v,
                                    intBins ? WLZ_GREY_INT : WLZ_GREY_DOUBLE,
                                    enc, (size_t)n);
      }
      if(errNum != WLZ_ERR_NONE)
      {
        (void)WlzFreeHistogramDomain(hist);
        hist = NULL;
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
    WlzFileStageFree(&stage);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return hist;
}

WlzHistogramDomain *WlzReadHistogramDomain(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadHistogramDomain(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckHistogramDomain(const WlzHistogramDomain *hist)
{
  if(hist == NULL)
  {
    return WLZ_ERR_NONE;
  }
  /* Only the current layout is written. */
  if(hist->type != WLZ_HISTOGRAMDOMAIN_INT &&
     hist->type != WLZ_HISTOGRAMDOMAIN_FLOAT)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(hist->nBins > 0 && hist->bins.v == NULL)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzWriteHistogramDomain(FILE *fp, WlzHistogramDomain *hist)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(hist == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckHistogramDomain(hist);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  int n = (hist->nBins < 0) ? 0 : hist->nBins;
  if(!WlzFilePutByte(hist->type, fp) || !WlzWriteInt(n, fp) ||
     !WlzWriteDouble(hist->origin, fp) || !WlzWriteDouble(hist->binSize, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  int intBins = hist->type == WLZ_HISTOGRAMDOMAIN_INT;
  return WlzFileWriteValues(fp, hist->bins.v,
                            intBins ? WLZ_GREY_INT : WLZ_GREY_DOUBLE,
                            intBins ? WLZ_FILE_ENC_I32 : WLZ_FILE_ENC_F64,
                            (size_t)n);
}

/* 1 for the types of rectangle record there are. */
static int WlzFileRectangleTypeOk(int type)
{
  return type == WLZ_RECTANGLE_DOMAIN_INT || type == WLZ_RECTANGLE_DOMAIN_FLOAT;
}

WlzRectangleDomain *WlzFileReadRectangle(WlzFileReadCtx *ctx,
                                         WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzRectangleDomain *rect = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0 && !WlzFileRectangleTypeOk(type))
  {
    errNum = WLZ_ERR_OBJECT_TYPE;
  }
  else if(type > 0)
  {
    if((rect = (WlzRectangleDomain *)AlcMemCalloc(
            1, sizeof(WlzRectangleDomain))) == NULL)
    {
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      rect->type = type;
      int isInt = type == WLZ_RECTANGLE_DOMAIN_INT;
      WlzGreyType gType = isInt ? WLZ_GREY_INT : WLZ_GREY_FLOAT;
      WlzFileEnc enc = isInt ? WLZ_FILE_ENC_I32 : WLZ_FILE_ENC_F32V;
      (void)WlzFileReadValues(fp, &rect->firstCoords, gType, enc, 4);
      (void)WlzFileReadValues(fp, &rect->secondCoords, gType, enc, 4);
      rect->rotation = WlzReadFloat(fp);
      if(feof(fp))
      {
        AlcMemFree(rect);
        rect = NULL;
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return rect;
}

WlzErrorNum WlzFileCheckRectangle(const WlzRectangleDomain *rect)
{
  return (rect == NULL || WlzFileRectangleTypeOk(rect->type))
             ? WLZ_ERR_NONE
             : WLZ_ERR_DOMAIN_TYPE;
}

WlzErrorNum WlzWriteRectangle(FILE *fp, WlzRectangleDomain *rect)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(rect == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckRectangle(rect);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(rect->type, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  int isInt = rect->type == WLZ_RECTANGLE_DOMAIN_INT;
  WlzGreyType gType = isInt ? WLZ_GREY_INT : WLZ_GREY_FLOAT;
  WlzFileEnc enc = isInt ? WLZ_FILE_ENC_I32 : WLZ_FILE_ENC_F32V;
  if(WlzFileWriteValues(fp, &rect->firstCoords, gType, enc, 4) !=
         WLZ_ERR_NONE ||
     WlzFileWriteValues(fp, &rect->secondCoords, gType, enc, 4) !=
         WLZ_ERR_NONE ||
     !WlzWriteFloat(rect->rotation, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzFileCheckConvHullValues(const WlzConvHullValues *cvh)
{
  return (cvh != NULL && cvh->nChords > 0 && cvh->chords == NULL)
             ? WLZ_ERR_VALUES_DATA
             : WLZ_ERR_NONE;
}

WlzErrorNum WlzWriteConvHullValues(FILE *fp, WlzConvHullValues *cvh)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(cvh == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckConvHullValues(cvh);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(cvh->type, fp) || !WlzWriteInt(cvh->nChords, fp) ||
     !WlzWriteInt(cvh->nSigChords, fp) || !WlzWriteInt(cvh->midLine, fp) ||
     !WlzWriteInt(cvh->midCol, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  for(int i = 0; i < cvh->nChords; ++i)
  {
    const WlzChord *c = cvh->chords + i;
    if(!WlzWriteInt(c->sig, fp) || !WlzWriteInt(c->acon, fp) ||
       !WlzWriteInt(c->bcon, fp) || !WlzWriteInt(c->ccon, fp) ||
       !WlzWriteDouble(c->cl, fp) || !WlzWriteInt(c->bl, fp) ||
       !WlzWriteInt(c->bk, fp) || !WlzWriteInt(c->barea, fp) ||
       !WlzWriteInt(c->area, fp))
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  return WLZ_ERR_NONE;
}

/* 1 when a compound array's member-type byte stands for no array: the
 * byte 0 in a first array. */
static int WlzFileCompoundIsNone(int type, int otypeByte)
{
  return otypeByte == 0 && type == WLZ_COMPOUND_ARR_1;
}

/* Member slots a compound array of unknown length is first made with;
 * the slots then double as the members arrive, up to the declared count. */
#define WLZ_FILE_COMPOUND_SLOTS 4096

/* The compound array remade with room for more of its n members, its
 * members moved into the new slots; NULL (the old record kept) when no
 * memory is left. */
static WlzCompoundArray *WlzFileGrowCompound(WlzCompoundArray *cpd, int n,
                                             WlzErrorNum *dstErr)
{
  int more = (cpd->n > n / 2) ? n : 2 * cpd->n;
  WlzCompoundArray *grown = WlzCompoundArrayNew((WlzObjectType)cpd->type, 1,
                                                more, NULL,
                                                (WlzObjectType)cpd->otype,
                                                dstErr);
  if(grown != NULL)
  {
    grown->otype = cpd->otype;
    memcpy(grown->objects, cpd->objects, (size_t)cpd->n * sizeof(WlzObject *));
    AlcMemFree(cpd); /* its slots now lie in the new record */
  }
  return grown;
}

WlzCompoundArray *WlzFileReadCompoundArray(WlzFileReadCtx *ctx,
                                           WlzObjectType type, int *inStep,
                                           WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzCompoundArray *cpd = NULL;
  int step = 1;
  int otype = (fp) ? fgetc(fp) : EOF;
  if(fp == NULL)
  {
    errNum = WLZ_ERR_PARAM_NULL;
  }
  else if(otype == EOF)
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  else if(WlzFileCompoundIsNone(type, otype))
  {
    errNum = WLZ_ERR_EOO;
  }
  else
  {
    int n = WlzReadInt(fp);
    errNum = (feof(fp) || n < 0) ? WLZ_ERR_READ_INCOMPLETE : WLZ_ERR_NONE;
    /* Each member takes at least its type byte.  Where the stream is not
     * known to hold that many, the slots follow the members that arrive,
     * and the members are read on up to the first that fails. */
    int slots = (!WlzFileCountFits(ctx, n, 1) && n > WLZ_FILE_COMPOUND_SLOTS)
                    ? WLZ_FILE_COMPOUND_SLOTS : n;
    if(errNum == WLZ_ERR_NONE)
    {
      cpd = WlzCompoundArrayNew(type, 1, slots, NULL, (WlzObjectType)otype,
                                &errNum);
    }
    ++ctx->depth;
    for(int i = 0; cpd != NULL && i < n && errNum == WLZ_ERR_NONE; ++i)
    {
      int c;
      WlzCompoundArray *grown;
      if(i == cpd->n)
      {
        if((grown = WlzFileGrowCompound(cpd, n, &errNum)) == NULL)
        {
          break;
        }
        cpd = grown;
      }
      if(!step)
      {
        /* A member's property list broke off: the members after it cannot
         * be found. */
        errNum = feof(fp) ? WLZ_ERR_READ_INCOMPLETE : WLZ_ERR_OBJECT_DATA;
      }
      else if((c = fgetc(fp)) == EOF)
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
      else if(c != 0)
      {
        /* Only the byte 0 is an empty slot: a member that reads as no object
         * for another reason leaves the stream inside its record. */
        (void)ungetc(c, fp);
        WlzObject *member = WlzFileReadObj(ctx, &step, &errNum);
        if(errNum == WLZ_ERR_READ_EOF)
        {
          errNum = WLZ_ERR_READ_INCOMPLETE;
        }
        if(member != NULL && errNum == WLZ_ERR_NONE)
        {
          cpd->objects[i] = WlzAssignObject(member, NULL);
        }
        else if(member != NULL)
        {
          (void)WlzFreeObj(member);
        }
      }
    }
    --ctx->depth;
    if(cpd != NULL && errNum == WLZ_ERR_NONE && step)
    {
      WlzPropertyList *plist = NULL;
      errNum = WlzFileReadTrailingPropertyList(ctx, &plist, &step);
      if(plist)
      {
        cpd->plist = WlzAssignPropertyList(plist, NULL);
      }
    }
    if(cpd != NULL && errNum != WLZ_ERR_NONE)
    {
      (void)WlzFreeObj((WlzObject *)(void *)cpd);
      cpd = NULL;
    }
  }
  if(inStep)
  {
    *inStep = step;
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return cpd;
}

WlzCompoundArray *WlzReadCompoundArray(FILE *fp, WlzObjectType type,
                                       WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadCompoundArray(&ctx, type, NULL, dstErr);
}

WlzErrorNum WlzFileCheckCompoundArray(const WlzCompoundArray *cpd)
{
  if(cpd == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  if(cpd->n < 0 || (cpd->n > 0 && cpd->objects == NULL))
  {
    return WLZ_ERR_OBJECT_DATA;
  }
  if(WlzFileCompoundIsNone(cpd->type, cpd->otype & 0xff))
  {
    return WLZ_ERR_OBJECT_TYPE;
  }
  return WlzFileCheckPropertyList(cpd->plist);
}

WlzErrorNum WlzFileWriteCompoundArrayAt(FILE *fp, WlzCompoundArray *cpd,
                                        int depth)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzErrorNum errNum = WlzFileCheckCompoundArray(cpd);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(cpd->otype, fp) || !WlzWriteInt(cpd->n, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  for(int i = 0; i < cpd->n && errNum == WLZ_ERR_NONE; ++i)
  {
    if(cpd->objects[i] == NULL)
    {
      errNum = WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_INCOMPLETE;
    }
    else
    {
      errNum = WlzFileWriteObj(fp, cpd->objects[i], depth + 1);
    }
  }
  if(errNum == WLZ_ERR_NONE)
  {
    errNum = WlzWritePropertyList(fp, cpd->plist);
  }
  return errNum;
}

WlzErrorNum WlzWriteCompoundArray(FILE *fp, WlzCompoundArray *cpd)
{
  return WlzFileWriteCompoundArrayAt(fp, cpd, 0);
}
