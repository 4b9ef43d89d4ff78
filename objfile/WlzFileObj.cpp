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
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadObj(&ctx, NULL, dstErr);
}

/* The checks of an object's record that its writer makes before the type
 * byte: its own fields and those of the records it holds directly (the
 * members of compound arrays and the object inside a transformed one are
 * checked as they are written).  A domain or transform the reader needs
 * must be there, as the reader takes the byte 0 for the end of the object.
 * The grey values are planned by the same pass, into *plan or *voxPlans
 * (freed by the caller). */
static WlzErrorNum WlzFileCheckObjBody(WlzObject *obj, WlzFileGreyPlan *plan,
                                       WlzFileGreyPlan **voxPlans)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  *voxPlans = NULL;
  switch(obj->type)
  {
    case WLZ_2D_DOMAINOBJ:
      if(obj->domain.i == NULL)
      {
        errNum = WLZ_ERR_DOMAIN_NULL;
      }
      else if((errNum = WlzFileCheckIntervalDomain(obj->domain.i)) ==
                  WLZ_ERR_NONE &&
              WlzFileIntervalCount(obj->domain.i) == 0)
      {
        /* It would read back as no domain, and so as no object. */
        errNum = WLZ_ERR_DOMAIN_DATA;
      }
      if(errNum == WLZ_ERR_NONE)
      {
        errNum = WlzFilePlanGreyValues(obj, plan);
      }
      break;
    case WLZ_3D_DOMAINOBJ:
      if(obj->domain.p == NULL)
      {
        errNum = WLZ_ERR_DOMAIN_NULL;
      }
      else if((errNum = WlzFileCheckPlaneDomain(obj->domain.p)) ==
              WLZ_ERR_NONE)
      {
        errNum = WlzFilePlanVoxelValues(obj, voxPlans);
      }
      break;
    case WLZ_TRANS_OBJ:
      if(obj->domain.t == NULL)
      {
        errNum = WLZ_ERR_DOMAIN_NULL;
      }
      else if(obj->values.obj == NULL)
      {
        errNum = WLZ_ERR_VALUES_NULL;
      }
      else
      {
        errNum = WlzFileCheckAffineTransform(obj->domain.t);
      }
      break;
    case WLZ_AFFINE_TRANS:
      errNum = (obj->domain.t == NULL)
                   ? WLZ_ERR_DOMAIN_NULL
                   : WlzFileCheckAffineTransform(obj->domain.t);
      break;
    case WLZ_PROPERTY_OBJ: /* FALLTHROUGH */
    case WLZ_EMPTY_OBJ:
      break;
    case WLZ_2D_POLYGON:
      errNum = (obj->domain.poly == NULL) ? WLZ_ERR_DOMAIN_NULL
                                          : WlzFileCheckPolygon(obj->domain.poly);
      break;
    case WLZ_BOUNDLIST:
      /* The nodes are walked by the list's writer before its type byte,
       * and by WlzFileCheckInnerObjs inside a transformed object. */
      errNum = (obj->domain.b == NULL) ? WLZ_ERR_DOMAIN_NULL : WLZ_ERR_NONE;
      break;
    case WLZ_CONV_HULL:
      if((errNum = WlzFileCheckPolygon(obj->domain.poly)) == WLZ_ERR_NONE)
      {
        errNum = WlzFileCheckConvHullValues(obj->values.c);
      }
      break;
    case WLZ_HISTOGRAM:
      errNum = (obj->domain.hist == NULL)
                   ? WLZ_ERR_DOMAIN_NULL
                   : WlzFileCheckHistogramDomain(obj->domain.hist);
      break;
    case WLZ_RECTANGLE:
      errNum = (obj->domain.r == NULL) ? WLZ_ERR_DOMAIN_NULL
                                       : WlzFileCheckRectangle(obj->domain.r);
      break;
    case WLZ_CONTOUR:
      errNum = WlzFileCheckContour(obj->domain.ctr);
      break;
    case WLZ_MESH_TRANS:
      errNum = WlzFileCheckMeshTransform(obj->domain.mt);
      break;
    case WLZ_WARP_TRANS:
      errNum = WlzFileCheckWarpTrans((WlzWarpTrans *)(void *)obj);
      break;
    case WLZ_FMATCHOBJ:
      errNum = WlzFileCheckFMatchObj((WlzFMatchObj *)(void *)obj);
      break;
    case WLZ_3D_WARP_TRANS:
      errNum = WlzFileCheck3DWarpTrans((Wlz3DWarpTrans *)(void *)obj);
      break;
    case WLZ_COMPOUND_ARR_1: /* FALLTHROUGH */
    case WLZ_COMPOUND_ARR_2:
      errNum = WlzFileCheckCompoundArray((WlzCompoundArray *)(void *)obj);
      break;
    default:
      errNum = WLZ_ERR_OBJECT_TYPE;
      break;
  }
  /* The property list that ends the record, for the kinds that have one
   * (the others check theirs themselves or have none). */
  if(errNum == WLZ_ERR_NONE &&
     (obj->type == WLZ_2D_DOMAINOBJ || obj->type == WLZ_3D_DOMAINOBJ ||
      obj->type == WLZ_TRANS_OBJ || obj->type == WLZ_PROPERTY_OBJ))
  {
    errNum = WlzFileCheckPropertyList(obj->plist);
  }
  if(errNum != WLZ_ERR_NONE)
  {
    AlcMemFree(*voxPlans);
    *voxPlans = NULL;
  }
  return errNum;
}

/* The objects inside a transformed object at the given depth, down to the
 * first that is not transformed, checked as their writer will check each:
 * a fault deep in the chain is then found before the outermost type byte.
 * A boundary list is walked whole, as its writer walks it before its own
 * type byte (a list on its own is walked there only once).  The plans made
 * on the way are dropped; each writer makes its own. */
static WlzErrorNum WlzFileCheckInnerObjs(WlzObject *obj, int depth)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  for(WlzObject *in = obj->values.obj; in != NULL && errNum == WLZ_ERR_NONE;
      in = (in->type == WLZ_TRANS_OBJ) ? in->values.obj : NULL)
  {
    if(++depth > WLZ_FILE_MAX_NESTING)
    {
      return WLZ_ERR_OBJECT_DATA;
    }
    WlzFileGreyPlan plan;
    WlzFileGreyPlan *voxPlans = NULL;
    errNum = WlzFileCheckObjBody(in, &plan, &voxPlans);
    AlcMemFree(voxPlans);
    if(errNum == WLZ_ERR_NONE && in->type == WLZ_BOUNDLIST)
    {
      errNum = WlzFileCheckBoundList(in->domain.b);
    }
  }
  return errNum;
}

/* The object writer; innerChecked is 1 for the object inside a transformed
 * one, whose chain the outermost writer has checked already. */
static WlzErrorNum WlzFileWriteObjAt(FILE *fp, WlzObject *obj, int depth,
                                     int innerChecked)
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
  WlzFileGreyPlan plan;
  WlzFileGreyPlan *voxPlans = NULL;
  WlzErrorNum errNum = WlzFileCheckObjBody(obj, &plan, &voxPlans);
  if(errNum == WLZ_ERR_NONE && obj->type == WLZ_TRANS_OBJ && !innerChecked)
  {
    errNum = WlzFileCheckInnerObjs(obj, depth);
  }
  if(errNum != WLZ_ERR_NONE)
  {
    AlcMemFree(voxPlans);
    return errNum;
  }
  if(obj->type == WLZ_BOUNDLIST)
  {
    AlcMemFree(voxPlans);
    /* Checked whole before its type byte goes out. */
    return WlzFileWriteBoundListObj(fp, obj->domain.b);
  }
  if(!WlzFilePutByte(obj->type, fp))
  {
    AlcMemFree(voxPlans);
    return WLZ_ERR_WRITE_EOF;
  }
  switch(obj->type)
  {
    case WLZ_2D_DOMAINOBJ:
      if((errNum = WlzFileWriteIntervalBody(fp, obj->domain.i)) ==
             WLZ_ERR_NONE &&
         (errNum = WlzFileWriteGreyPlan(fp, obj, &plan)) == WLZ_ERR_NONE)
      {
        errNum = WlzWritePropertyList(fp, obj->plist);
      }
      break;
    case WLZ_3D_DOMAINOBJ:
      if((errNum = WlzFileWritePlaneBody(fp, obj->domain.p)) == WLZ_ERR_NONE &&
         (errNum = WlzFileWriteVoxelValues(fp, obj, voxPlans)) ==
             WLZ_ERR_NONE)
      {
        errNum = WlzWritePropertyList(fp, obj->plist);
      }
      break;
    case WLZ_TRANS_OBJ:
      if((errNum = WlzFileWriteAffineTransform(fp, obj->domain.t)) ==
             WLZ_ERR_NONE &&
         (errNum = WlzFileWriteObjAt(fp, obj->values.obj, depth + 1, 1)) ==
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
  AlcMemFree(voxPlans);
  return errNum;
}

WlzErrorNum WlzFileWriteObj(FILE *fp, WlzObject *obj, int depth)
{
  return WlzFileWriteObjAt(fp, obj, depth, 0);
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
