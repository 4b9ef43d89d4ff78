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
    WlzFileStage stage = {fp, NULL, 0, 0};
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
  WlzFileReadCtxInit(&ctx, fp, 0);
  return WlzFileReadPolygon(&ctx, dstErr);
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
  WlzFileEnc enc = WLZ_FILE_ENC_I32;
  WlzGreyType gType = WLZ_GREY_INT;
  int known = WlzFilePolygonEnc(poly->type, &enc, &gType);
  if(known && (poly->nVertices < 0 ||
               (poly->nVertices > 0 && poly->vertices.v == NULL)))
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  if(!WlzFilePutByte(poly->type, fp) || !WlzWriteInt(poly->nVertices, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  if(!known)
  {
    return WLZ_ERR_POLYGON_TYPE;
  }
  return WlzFileWriteValues(fp, poly->vertices.v, gType, enc,
                            (size_t)poly->nVertices * 2);
}

/* One level of a boundary list: the heads of its siblings in a loop, then
 * the rest of each, last first.  Only `down` recurses, and level, the
 * nesting of the record, is held to the object reader's limit, so neither a
 * long list nor a deep one can exhaust the stack.  While the level is read
 * each node's `link` points back at its elder sibling; it is NULL again
 * when the level is done. */
static WlzBoundList *WlzFileReadBoundLevel(WlzFileReadCtx *ctx, int level,
                                           WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzBoundList *first = NULL, *last = NULL;
  for(;;)
  {
    int marker = fgetc(fp);
    if(marker == EOF)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
      break;
    }
    if(marker == 0)
    {
      break;
    }
    if(marker != 1 || level > WLZ_FILE_MAX_NESTING)
    {
      errNum = WLZ_ERR_DOMAIN_DATA;
      break;
    }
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
    else
    {
      node = WlzBoundListNew((WlzBoundListType)type, 0, NULL, &errNum);
    }
    if(node == NULL)
    {
      break;
    }
    if(last)
    {
      last->next = WlzAssignBoundList(node, NULL);
      node->link = last;
    }
    else
    {
      first = node;
    }
    last = node;
  }
  for(WlzBoundList *node = last; node != NULL;)
  {
    WlzBoundList *elder = node->link;
    node->link = NULL;
    if(errNum == WLZ_ERR_NONE)
    {
      WlzErrorNum partErr = WLZ_ERR_NONE;
      WlzBoundList *down = WlzFileReadBoundLevel(ctx, level + 1, &partErr);
      if(down)
      {
        node->down = WlzAssignBoundList(down, NULL);
      }
      else if(partErr != WLZ_ERR_EOO)
      {
        errNum = partErr;
      }
      if(errNum == WLZ_ERR_NONE)
      {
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
    }
    node = elder;
  }
  if(errNum == WLZ_ERR_NONE && first == NULL)
  {
    errNum = WLZ_ERR_EOO;
  }
  if(errNum != WLZ_ERR_NONE && first != NULL)
  {
    (void)WlzFreeBoundList(first);
    first = NULL;
  }
  *dstErr = errNum;
  return first;
}

WlzBoundList *WlzFileReadBoundList(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  WlzErrorNum errNum = WLZ_ERR_PARAM_NULL;
  WlzBoundList *list = NULL;
  if(ctx->fp)
  {
    list = WlzFileReadBoundLevel(ctx, ctx->depth, &errNum);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return list;
}

WlzBoundList *WlzReadBoundList(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp, 0);
  return WlzFileReadBoundList(&ctx, dstErr);
}

/* Siblings held on the stack before a list is long enough to need a
 * block of its own. */
#define WLZ_FILE_BOUND_SIBLINGS 64

/* The writer's twin of WlzFileReadBoundLevel: the siblings' heads, the 0
 * that ends the level, then the rest of each sibling, last first.  The list
 * runs only forward, so the siblings are gathered first. */
static WlzErrorNum WlzFileWriteBoundLevel(FILE *fp, WlzBoundList *list,
                                          int level)
{
  if(list == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  if(level > WLZ_FILE_MAX_NESTING)
  {
    /* A list the reader would refuse. */
    return WLZ_ERR_DOMAIN_DATA;
  }
  int64_t n = 0;
  for(WlzBoundList *node = list; node != NULL; node = node->next)
  {
    ++n;
  }
  WlzBoundList *few[WLZ_FILE_BOUND_SIBLINGS];
  WlzBoundList **nodes = few;
  if(n > WLZ_FILE_BOUND_SIBLINGS &&
     (nodes = (WlzBoundList **)WlzCheckedMalloc(n, sizeof(WlzBoundList *),
                                                0)) == NULL)
  {
    return WLZ_ERR_MEM_ALLOC;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  int64_t i = 0;
  for(WlzBoundList *node = list; node != NULL && errNum == WLZ_ERR_NONE;
      node = node->next)
  {
    nodes[i++] = node;
    if(!WlzFilePutByte(1, fp) || !WlzFilePutByte(node->type, fp))
    {
      errNum = WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  if(errNum == WLZ_ERR_NONE && !WlzFilePutByte(0, fp))
  {
    errNum = WLZ_ERR_WRITE_EOF;
  }
  for(i = n - 1; i >= 0 && errNum == WLZ_ERR_NONE; --i)
  {
    if((errNum = WlzFileWriteBoundLevel(fp, nodes[i]->down, level + 1)) ==
       WLZ_ERR_NONE)
    {
      errNum = WlzWriteInt(nodes[i]->overlap, fp)
                   ? WlzWritePolygon(fp, nodes[i]->poly)
                   : WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  if(nodes != few)
  {
    AlcMemFree(nodes);
  }
  return errNum;
}

WlzErrorNum WlzFileWriteBoundListAt(FILE *fp, WlzBoundList *list, int depth)
{
  return (fp == NULL) ? WLZ_ERR_PARAM_NULL
                      : WlzFileWriteBoundLevel(fp, list, depth);
}

WlzErrorNum WlzWriteBoundList(FILE *fp, WlzBoundList *list)
{
  return WlzFileWriteBoundListAt(fp, list, 0);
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
    WlzFileStage stage = {fp, NULL, 0, 0};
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
  WlzFileReadCtxInit(&ctx, fp, 0);
  return WlzFileReadHistogramDomain(&ctx, dstErr);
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
  int known = hist->type == WLZ_HISTOGRAMDOMAIN_INT ||
              hist->type == WLZ_HISTOGRAMDOMAIN_FLOAT;
  int n = (hist->nBins < 0) ? 0 : hist->nBins;
  if(known && n > 0 && hist->bins.v == NULL)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  if(!WlzFilePutByte(hist->type, fp) || !WlzWriteInt(n, fp) ||
     !WlzWriteDouble(hist->origin, fp) || !WlzWriteDouble(hist->binSize, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  if(!known)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  int intBins = hist->type == WLZ_HISTOGRAMDOMAIN_INT;
  return WlzFileWriteValues(fp, hist->bins.v,
                            intBins ? WLZ_GREY_INT : WLZ_GREY_DOUBLE,
                            intBins ? WLZ_FILE_ENC_I32 : WLZ_FILE_ENC_F64,
                            (size_t)n);
}

WlzRectangleDomain *WlzFileReadRectangle(WlzFileReadCtx *ctx,
                                         WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzRectangleDomain *rect = NULL;
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0 && type != WLZ_RECTANGLE_DOMAIN_INT &&
     type != WLZ_RECTANGLE_DOMAIN_FLOAT)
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
  if(!WlzFilePutByte(rect->type, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  if(rect->type != WLZ_RECTANGLE_DOMAIN_INT &&
     rect->type != WLZ_RECTANGLE_DOMAIN_FLOAT)
  {
    return WLZ_ERR_DOMAIN_TYPE;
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
  if(cvh->nChords > 0 && cvh->chords == NULL)
  {
    return WLZ_ERR_VALUES_DATA;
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
  else if(otype == 0 && type == WLZ_COMPOUND_ARR_1)
  {
    errNum = WLZ_ERR_EOO;
  }
  else
  {
    int n = WlzReadInt(fp);
    /* Each member takes at least its type byte. */
    errNum = feof(fp) ? WLZ_ERR_READ_INCOMPLETE : WlzFileCheckCount(ctx, n, 1);
    /* From a stream of unknown length the slots follow the members that
     * arrive. */
    int slots = (WlzFileBytesLeft(ctx) < 0 && n > WLZ_FILE_COMPOUND_SLOTS)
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
  WlzFileReadCtxInit(&ctx, fp, 1);
  return WlzFileReadCompoundArray(&ctx, type, NULL, dstErr);
}

WlzErrorNum WlzFileWriteCompoundArrayAt(FILE *fp, WlzCompoundArray *cpd,
                                        int depth)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(cpd == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  if(cpd->n < 0 || (cpd->n > 0 && cpd->objects == NULL))
  {
    return WLZ_ERR_OBJECT_DATA;
  }
  if(!WlzFilePutByte(cpd->otype, fp) || !WlzWriteInt(cpd->n, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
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
