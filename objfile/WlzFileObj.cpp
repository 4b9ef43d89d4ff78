/*
 * Object records: a type byte and the body of that type.  A type byte 0 is
 * no object.  Types whose records have no reader and writer here are
 * refused as unknown types, and nothing after their type byte is read.
 */
#include "WlzFilePrivate.h"

/* Reads the property list that ends an object; a damaged list never costs
 * the object, so its error is not passed on, but a list that memory could
 * not hold is an error (the object would otherwise lose its properties
 * unseen).  *inStep is 1 when the list ended where its record says, 0 when
 * it broke off and the stream is no longer in step (a record around the
 * object must then not read on as if it were). */
static WlzErrorNum WlzFileAttachPropertyList(WlzFileReadCtx *ctx,
                                             WlzObject *obj, int *inStep)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  int outOfMemory = 0;
  WlzPropertyList *plist = WlzFileReadPropertyList(ctx, &errNum, &outOfMemory);
  *inStep = errNum == WLZ_ERR_NONE || errNum == WLZ_ERR_EOO;
  if(outOfMemory)
  {
    if(plist)
    {
      (void)WlzPropertyListFree(plist);
    }
    return WLZ_ERR_MEM_ALLOC;
  }
  if(plist)
  {
    obj->plist = WlzAssignPropertyList(plist, NULL);
  }
  return WLZ_ERR_NONE;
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
        if((dom.t = WlzReadAffineTransform(fp, &errNum)) != NULL &&
           (obj = WlzObjNew(WLZ_AFFINE_TRANS, dom, vals, NULL, NULL,
                            &errNum)) == NULL)
        {
          (void)WlzAffineTransformFree(dom.t);
        }
        break;
      case WLZ_PROPERTY_OBJ:
      {
        WlzErrorNum listErr = WLZ_ERR_NONE;
        int outOfMemory = 0;
        WlzPropertyList *plist = WlzFileReadPropertyList(ctx, &listErr,
                                                         &outOfMemory);
        step = listErr == WLZ_ERR_NONE || listErr == WLZ_ERR_EOO;
        if(outOfMemory)
        {
          /* The list could not be held; it is not damaged. */
          if(plist)
          {
            (void)WlzPropertyListFree(plist);
          }
          errNum = WLZ_ERR_MEM_ALLOC;
        }
        else if((obj = WlzObjNew(WLZ_PROPERTY_OBJ, dom, vals, plist, NULL,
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
