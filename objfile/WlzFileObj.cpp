/*
 * Object records: a type byte and the body of that type.  A type byte 0 is
 * no object.  Types whose records have no reader here (the convex hull is
 * written only) are refused as unknown types, and nothing after their type
 * byte is read.  Warps, match points, 3D warps and compound arrays are
 * records used in place of an object; the other records are wrapped in one.
 */
#include "WlzFilePrivate.h"

WlzErrorNum WlzFileReadTrailingPropertyList(WlzFileReadCtx *ctx,
                                            WlzPropertyList **dst,
                                            int *inStep)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  int outOfMemory = 0;
  WlzPropertyList *plist = WlzFileReadPropertyList(ctx, &errNum, &outOfMemory);
  *inStep = errNum == WLZ_ERR_NONE || errNum == WLZ_ERR_EOO;
  *dst = NULL;
  if(outOfMemory)
  {
    /* The object would otherwise lose its properties unseen. */
    if(plist)
    {
      (void)WlzPropertyListFree(plist);
    }
    return WLZ_ERR_MEM_ALLOC;
  }
  *dst = plist;
  return WLZ_ERR_NONE;
}

/* Reads the property list that ends an object and attaches it. */
static WlzErrorNum WlzFileAttachPropertyList(WlzFileReadCtx *ctx,
                                             WlzObject *obj, int *inStep)
{
  WlzPropertyList *plist = NULL;
  WlzErrorNum errNum = WlzFileReadTrailingPropertyList(ctx, &plist, inStep);
  if(plist)
  {
    obj->plist = WlzAssignPropertyList(plist, NULL);
  }
  return errNum;
}

static WlzObject *WlzFileRead2D(WlzFileReadCtx *ctx, int *inStep,
                                WlzErrorNum *dstErr)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzObject *obj = NULL;
  WlzDomain dom;
  WlzValues vals;
  vals.core = NULL;
  dom.i = WlzFileReadIntervalDomain(ctx, &errNum);
  if(dom.i != NULL && errNum != WLZ_ERR_NONE)
  {
    (void)WlzFreeIntervalDomain(dom.i);
  }
  else if(dom.i != NULL &&
          (obj = WlzObjNew(WLZ_2D_DOMAINOBJ, dom, vals, NULL, NULL,
                           &errNum)) == NULL)
  {
    (void)WlzFreeIntervalDomain(dom.i);
  }
  if(obj)
  {
    if((errNum = WlzFileReadGreyValues(ctx, obj)) != WLZ_ERR_NONE ||
       (errNum = WlzFileAttachPropertyList(ctx, obj, inStep)) != WLZ_ERR_NONE)
    {
      (void)WlzFreeObj(obj);
      obj = NULL;
    }
  }
  *dstErr = errNum;
  return obj;
}

static WlzObject *WlzFileRead3D(WlzFileReadCtx *ctx, int *inStep,
                                WlzErrorNum *dstErr)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzObject *obj = NULL;
  WlzDomain dom;
  WlzValues vals;
  vals.core = NULL;
  dom.p = WlzFileReadPlaneDomain(ctx, &errNum);
  if(dom.p != NULL && errNum != WLZ_ERR_NONE)
  {
    /* A plane failed: the stream is out of step, so the values cannot be
     * read; the partly read domain is dropped and its error kept. */
    (void)WlzFreePlaneDomain(dom.p);
  }
  else if(dom.p != NULL &&
          (obj = WlzObjNew(WLZ_3D_DOMAINOBJ, dom, vals, NULL, NULL,
                           &errNum)) == NULL)
  {
    (void)WlzFreePlaneDomain(dom.p);
  }
  if(obj)
  {
    /* Failed voxel values still give the object, with the planes read so
     * far; only the property list is then not read. */
    if((errNum = WlzFileReadVoxelValues(ctx, obj)) == WLZ_ERR_NONE &&
       (errNum = WlzFileAttachPropertyList(ctx, obj, inStep)) != WLZ_ERR_NONE)
    {
      (void)WlzFreeObj(obj);
      obj = NULL;
    }
  }
  *dstErr = errNum;
  return obj;
}

static WlzObject *WlzFileReadTrans(WlzFileReadCtx *ctx, int *inStep,
                                   WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzObject *obj = NULL, *inner = NULL;
  WlzDomain dom;
  WlzValues vals;
  dom.t = WlzReadAffineTransform(fp, &errNum);
  if(dom.t)
  {
    ++ctx->depth;
    inner = WlzFileReadObj(ctx, inStep, &errNum);
    --ctx->depth;
    if(errNum == WLZ_ERR_READ_EOF)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE; /* the end came inside this record */
    }
    if(inner != NULL && errNum != WLZ_ERR_NONE)
    {
      /* An inner 3D object that comes back with an error leaves the stream
       * out of step: the transformed object fails with that error. */
      (void)WlzFreeObj(inner);
      inner = NULL;
    }
    if(inner == NULL)
    {
      (void)WlzAffineTransformFree(dom.t);
    }
    else
    {
      vals.obj = inner;
      if((obj = WlzObjNew(WLZ_TRANS_OBJ, dom, vals, NULL, NULL, &errNum)) ==
         NULL)
      {
        (void)WlzAffineTransformFree(dom.t);
        (void)WlzFreeObj(inner);
      }
      else if(*inStep &&
              (errNum = WlzFileAttachPropertyList(ctx, obj, inStep)) !=
                  WLZ_ERR_NONE)
      {
        (void)WlzFreeObj(obj);
        obj = NULL;
      }
    }
  }
  *dstErr = errNum;
  return obj;
}

/* Wraps a domain just read in an object of the given type, which has no
 * values and no property list; the domain is released when that fails.
 * No domain gives no object and leaves the reader's error. */
static WlzObject *WlzFileWrapDomain(WlzObjectType type, WlzDomain dom,
                                    WlzErrorNum *dstErr)
{
  WlzObject *obj = NULL;
  WlzValues vals;
  vals.core = NULL;
  if(dom.core != NULL &&
     (obj = WlzObjNew(type, dom, vals, NULL, NULL, dstErr)) == NULL)
  {
    switch(type)
    {
      case WLZ_AFFINE_TRANS:
        (void)WlzAffineTransformFree(dom.t);
        break;
      case WLZ_2D_POLYGON:
        (void)WlzFreePolygonDomain(dom.poly);
        break;
      case WLZ_BOUNDLIST:
        (void)WlzFreeBoundList(dom.b);
        break;
      case WLZ_CONTOUR:
        (void)WlzFreeContour(dom.ctr);
        break;
      case WLZ_MESH_TRANS:
        (void)WlzFreeMeshTransform(dom.mt);
        break;
      default: /* histograms and rectangles */
        (void)WlzFreeDomain(dom);
        break;
    }
  }
  return obj;
}

WlzObject *WlzFileReadObj(WlzFileReadCtx *ctx, int *inStep,
                          WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzObject *obj = NULL;
  WlzDomain dom;
  WlzValues vals;
  dom.core = NULL;
  vals.core = NULL;
  int type = EOF, step = 1;
  if(fp == NULL)
  {
    errNum = WLZ_ERR_PARAM_NULL;
  }
  else if(ctx->depth > WLZ_FILE_MAX_NESTING)
  {
    errNum = WLZ_ERR_OBJECT_DATA;
  }
  else if(!WlzFileSetBinary(fp) || feof(fp) || (type = fgetc(fp)) == EOF)
  {
    errNum = WLZ_ERR_READ_EOF;
  }
  else
  {
    switch(type)
    {
      case 0:
        errNum = WLZ_ERR_EOO;
        break;
      case WLZ_2D_DOMAINOBJ:
        obj = WlzFileRead2D(ctx, &step, &errNum);
        break;
      case WLZ_3D_DOMAINOBJ:
        obj = WlzFileRead3D(ctx, &step, &errNum);
        break;
      case WLZ_TRANS_OBJ:
        obj = WlzFileReadTrans(ctx, &step, &errNum);
        break;
      case WLZ_AFFINE_TRANS:
        dom.t = WlzReadAffineTransform(fp, &errNum);
        obj = WlzFileWrapDomain(WLZ_AFFINE_TRANS, dom, &errNum);
        break;
      case WLZ_2D_POLYGON:
        dom.poly = WlzFileReadPolygon(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_2D_POLYGON, dom, &errNum);
        break;
      case WLZ_BOUNDLIST:
        dom.b = WlzFileReadBoundList(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_BOUNDLIST, dom, &errNum);
        break;
      case WLZ_HISTOGRAM:
        dom.hist = WlzFileReadHistogramDomain(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_HISTOGRAM, dom, &errNum);
        break;
      case WLZ_RECTANGLE:
        dom.r = WlzFileReadRectangle(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_RECTANGLE, dom, &errNum);
        break;
      case WLZ_CONTOUR:
        dom.ctr = WlzFileReadContour(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_CONTOUR, dom, &errNum);
        break;
      case WLZ_MESH_TRANS:
        dom.mt = WlzFileReadMeshTransform(ctx, &errNum);
        obj = WlzFileWrapDomain(WLZ_MESH_TRANS, dom, &errNum);
        break;
      case WLZ_WARP_TRANS:
        /* The warp record begins with its own marker, the object type
         * again. */
        obj = (WlzObject *)(void *)WlzFileReadWarpTrans(ctx, &errNum);
        break;
      case WLZ_FMATCHOBJ:
        obj = (WlzObject *)(void *)WlzFileReadFMatchObj(ctx, &errNum);
        break;
      case WLZ_3D_WARP_TRANS:
        obj = (WlzObject *)(void *)WlzFileRead3DWarpTrans(ctx, &step,
                                                          &errNum);
        break;
      case WLZ_COMPOUND_ARR_1: /* FALLTHROUGH */
      case WLZ_COMPOUND_ARR_2:
        obj = (WlzObject *)(void *)WlzFileReadCompoundArray(
            ctx, (WlzObjectType)type, &step, &errNum);
        break;
      case WLZ_PROPERTY_OBJ:
      {
        WlzPropertyList *plist = NULL;
        if((errNum = WlzFileReadTrailingPropertyList(ctx, &plist, &step)) ==
               WLZ_ERR_NONE &&
           (obj = WlzObjNew(WLZ_PROPERTY_OBJ, dom, vals, plist, NULL,
                            &errNum)) == NULL && plist)
        {
          (void)WlzPropertyListFree(plist);
        }
        break;
      }
      case WLZ_EMPTY_OBJ:
        obj = WlzObjNew(WLZ_EMPTY_OBJ, dom, vals, NULL, NULL, &errNum);
        break;
      default:
        errNum = WLZ_ERR_OBJECT_TYPE;
        break;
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
  return obj;
}

WlzObject *WlzReadObj(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp, 1);
  return WlzFileReadObj(&ctx, NULL, dstErr);
}

WlzErrorNum WlzFileWriteObj(FILE *fp, WlzObject *obj, int depth)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(!WlzFileSetBinary(fp))
  {
    return WLZ_ERR_READ_EOF;
  }
  if(obj == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  if(depth > WLZ_FILE_MAX_NESTING)
  {
    /* A file the reader would refuse; also stops a cycle of objects. */
    return WLZ_ERR_OBJECT_DATA;
  }
  if(obj->type == WLZ_BOUNDLIST)
  {
    /* Checked whole before its type byte goes out. */
    return WlzFileWriteBoundListObj(fp, obj->domain.b);
  }
  if(!WlzFilePutByte(obj->type, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  switch(obj->type)
  {
    case WLZ_2D_DOMAINOBJ:
      if((errNum = WlzWriteIntervalDomain(fp, obj->domain.i)) == WLZ_ERR_NONE &&
         (errNum = WlzWriteGreyValues(fp, obj)) == WLZ_ERR_NONE)
      {
        errNum = WlzWritePropertyList(fp, obj->plist);
      }
      break;
    case WLZ_3D_DOMAINOBJ:
      if((errNum = WlzWritePlaneDomain(fp, obj->domain.p)) == WLZ_ERR_NONE &&
         (errNum = WlzFileWriteVoxelValues(fp, obj)) == WLZ_ERR_NONE)
      {
        errNum = WlzWritePropertyList(fp, obj->plist);
      }
      break;
    case WLZ_TRANS_OBJ:
      if((errNum = WlzFileWriteAffineTransform(fp, obj->domain.t)) ==
             WLZ_ERR_NONE &&
         (errNum = WlzFileWriteObj(fp, obj->values.obj, depth + 1)) ==
             WLZ_ERR_NONE)
      {
        errNum = WlzWritePropertyList(fp, obj->plist);
      }
      break;
    case WLZ_AFFINE_TRANS:
      errNum = WlzFileWriteAffineTransform(fp, obj->domain.t);
      break;
    case WLZ_PROPERTY_OBJ:
      errNum = WlzWritePropertyList(fp, obj->plist);
      break;
    case WLZ_EMPTY_OBJ:
      break;
    case WLZ_2D_POLYGON:
      errNum = WlzWritePolygon(fp, obj->domain.poly);
      break;
    case WLZ_CONV_HULL:
      if((errNum = WlzWritePolygon(fp, obj->domain.poly)) == WLZ_ERR_NONE)
      {
        errNum = WlzWriteConvHullValues(fp, obj->values.c);
      }
      break;
    case WLZ_HISTOGRAM:
      errNum = WlzWriteHistogramDomain(fp, obj->domain.hist);
      break;
    case WLZ_RECTANGLE:
      errNum = WlzWriteRectangle(fp, obj->domain.r);
      break;
    case WLZ_CONTOUR:
      errNum = WlzFileWriteContour(fp, obj->domain.ctr);
      break;
    case WLZ_MESH_TRANS:
      errNum = WlzWriteMeshTransform(fp, obj->domain.mt);
      break;
    case WLZ_WARP_TRANS:
      errNum = WlzWriteWarpTrans(fp, (WlzWarpTrans *)(void *)obj);
      break;
    case WLZ_FMATCHOBJ:
      errNum = WlzWriteFMatchObj(fp, (WlzFMatchObj *)(void *)obj);
      break;
    case WLZ_3D_WARP_TRANS:
      errNum = WlzFileWrite3DWarpTrans(fp, (Wlz3DWarpTrans *)(void *)obj);
      break;
    case WLZ_COMPOUND_ARR_1: /* FALLTHROUGH */
    case WLZ_COMPOUND_ARR_2:
      errNum = WlzFileWriteCompoundArrayAt(fp, (WlzCompoundArray *)(void *)obj,
                                           depth);
      break;
    default:
      errNum = WLZ_ERR_OBJECT_TYPE;
      break;
  }
  return errNum;
}

WlzErrorNum WlzWriteObj(FILE *fp, WlzObject *obj)
{
  WlzErrorNum errNum = WlzFileWriteObj(fp, obj, 0);
  /* Buffered bytes that cannot be written would otherwise fail unseen when
   * the caller closes the stream. */
  if(errNum == WLZ_ERR_NONE && fp != NULL && fflush(fp) != 0)
  {
    errNum = WLZ_ERR_WRITE_INCOMPLETE;
  }
  return errNum;
}
