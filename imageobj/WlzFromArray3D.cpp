/*
 * Import of a contiguous block of voxels as a 3D domain object: one full
 * plane domain, and per plane a rectangular interval domain and a
 * rectangular value table over that plane's part of one voxel block.
 */
#include <float.h>
#include <limits.h>
#include <string.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzGreySizePrivate.h"

/* Limits a line of doubles to the range of a destination type. */
static void WlzFromArrayClampLine(double *v, int64_t n, WlzGreyType dstType)
{
  double lo, hi;
  switch(dstType)
  {
    case WLZ_GREY_INT:   lo = INT_MIN;  hi = INT_MAX;  break;
    case WLZ_GREY_SHORT: lo = SHRT_MIN; hi = SHRT_MAX; break;
    case WLZ_GREY_UBYTE:
    case WLZ_GREY_RGBA:  lo = 0.0;      hi = 255.0;    break;
    case WLZ_GREY_FLOAT: lo = -FLT_MAX; hi = FLT_MAX;  break;
    default:             return;
  }
  for(int64_t i = 0; i < n; ++i)
  {
    v[i] = (v[i] < lo) ? lo : ((v[i] > hi) ? hi : v[i]);
  }
}

/* The grey import over the block at src (already checked non-NULL). */
static WlzObject *WlzFromBlock3D(void *src, WlzIVertex3 size,
                                 WlzIVertex3 origin, WlzGreyType dstType,
                                 WlzGreyType srcType, double offset,
                                 double scale, int clamp, int noCopy,
                                 WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = NULL;
  WlzPlaneDomain *pd = NULL;
  WlzVoxelValues *vv = NULL;
  void *block = NULL;   /* the voxel block the tables point into */
  void *owned = NULL;   /* that block when the import allocated it */
  double *work = NULL;
  int64_t lastX = 0, lastY = 0, lastZ = 0, planeCount = 0, count = 0;
  int64_t bytes = 0;
  unsigned int nBytes = 0;
  const int srcSize = WlzGreySize(srcType);
  const int dstSize = WlzGreySize(dstType);

  if(srcSize == 0)
  {
    err = WLZ_ERR_GREY_TYPE;
  }
  else if(noCopy ? (dstType != srcType) : (dstSize == 0))
  {
    err = WLZ_ERR_GREY_TYPE;
  }
  /* The last column, line and plane must be 32-bit coordinates, and the
   * block must be addressable. */
  else if(!WlzCheckedAdd(origin.vtX, (int64_t)size.vtX - 1, &lastX) ||
          !WlzCheckedAdd(origin.vtY, (int64_t)size.vtY - 1, &lastY) ||
          !WlzCheckedAdd(origin.vtZ, (int64_t)size.vtZ - 1, &lastZ) ||
          lastX > INT_MAX || lastY > INT_MAX || lastZ > INT_MAX)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(!WlzCheckedMul(size.vtX, size.vtY, &planeCount) ||
          !WlzCheckedMul(planeCount, size.vtZ, &count) ||
          !WlzCheckedBytes(count, dstSize, &bytes))
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  const int scaling = !(offset >= -DBL_EPSILON && offset <= DBL_EPSILON &&
                        scale >= 1.0 - DBL_EPSILON &&
                        scale <= 1.0 + DBL_EPSILON);
  if(err == WLZ_ERR_NONE)
  {
    if(noCopy)
    {
      block = src;
    }
    else if(!WlzCheckedToU32(bytes, &nBytes) ||
            (owned = AlcMemMalloc(nBytes)) == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      block = owned;
    }
  }
  if(err == WLZ_ERR_NONE && (scaling || clamp))
  {
    if((work = (double *)WlzCheckedMalloc(size.vtX, sizeof(double), 0)) ==
       NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
  }
  WlzPixelV bg;
  bg.type = dstType;
  bg.value.dbv = 0.0;
  if(err == WLZ_ERR_NONE)
  {
    pd = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, origin.vtZ, (int)lastZ,
                           origin.vtY, (int)lastY, origin.vtX, (int)lastX,
                           &err);
  }
  /* The object is made at once, so that every later failure releases the
   * plane domain, the voxel table and all planes attached through it. */
  if(err == WLZ_ERR_NONE)
  {
    WlzDomain dom;
    WlzValues noValues;
    dom.p = pd;
    noValues.core = NULL;
    obj = WlzObjNew(WLZ_3D_DOMAINOBJ, dom, noValues, NULL, NULL, &err);
    if(obj == NULL)
    {
      (void )WlzFreePlaneDomain(pd);
    }
  }
  if(err == WLZ_ERR_NONE)
  {
    vv = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, origin.vtZ, (int)lastZ,
                           bg, &err);
  }
  if(err == WLZ_ERR_NONE)
  {
    WlzValues val;
    val.vox = vv;
    obj->values = WlzAssignValues(val, &err);
  }
  if(err == WLZ_ERR_NONE && owned)
  {
    AlcErrorNum aErr = ALC_ERR_NONE;
    AlcFreeStack *top = AlcFreeStackPush(vv->freeStack, owned, &aErr);
    if(aErr != ALC_ERR_NONE || top == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      vv->freeStack = top;
      owned = NULL; /* the object owns it now */
    }
  }
  /* Without scaling or limits the whole block converts in one run. */
  if(err == WLZ_ERR_NONE && !noCopy && !scaling && !clamp)
  {
    WlzGreyP d, s;
    d.v = block;
    s.v = src;
    WlzValueCopyGreyToGrey(d, 0, dstType, s, 0, srcType, count);
  }
  WlzGreyTableType tabType = WLZ_GREY_INT;
  if(err == WLZ_ERR_NONE)
  {
    tabType = WlzGreyTableTypeMake(WLZ_GREY_TAB_RECT, dstType, &err);
  }
  for(int p = 0; err == WLZ_ERR_NONE && p < size.vtZ; ++p)
  {
    WlzDomain dom;
    WlzValues val;
    WlzGreyP planeVals;
    planeVals.ubp = (unsigned char *)block + p * planeCount * dstSize;
    dom.i = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, origin.vtY,
                                 (int)lastY, origin.vtX, (int)lastX, &err);
    if(err != WLZ_ERR_NONE)
    {
      break;
    }
    val.r = WlzRectValuesNew(tabType, origin.vtY, (int)lastY, origin.vtX,
                             size.vtX, bg, planeVals, &err);
    if(err != WLZ_ERR_NONE)
    {
      (void )WlzFreeIntervalDomain(dom.i);
      break;
    }
    if(work)
    {
      const unsigned char *sp = (const unsigned char *)src +
                                p * planeCount * srcSize;
      for(int l = 0; l < size.vtY; ++l)
      {
        const int64_t lineOff = (int64_t)l * size.vtX;
        WlzGreyP w, s, d;
        w.dbp = work;
        s.v = (void *)(sp + lineOff * srcSize);
        d.ubp = planeVals.ubp + lineOff * dstSize;
        WlzValueCopyGreyToGrey(w, 0, WLZ_GREY_DOUBLE, s, 0, srcType,
                               size.vtX);
        if(scaling)
        {
          for(int x = 0; x < size.vtX; ++x)
          {
            work[x] = work[x] * scale + offset;
          }
        }
        if(clamp)
        {
          WlzFromArrayClampLine(work, size.vtX, dstType);
        }
        WlzValueCopyGreyToGrey(d, 0, dstType, w, 0, WLZ_GREY_DOUBLE,
                               size.vtX);
      }
    }
    pd->domains[p] = WlzAssignDomain(dom, NULL);
    vv->planeValues[p] = WlzAssignValues(val, NULL);
  }
  AlcMemFree(work);
  if(err == WLZ_ERR_NONE)
  {
    pd->voxelSize[0] = pd->voxelSize[1] = pd->voxelSize[2] = 1.0f;
    (void )WlzPlaneDomainTrim(pd, vv);
  }
  else
  {
    (void )WlzFreeObj(obj);
    obj = NULL;
    AlcMemFree(owned);
  }
  WLZ_SET_ERR(dstErr, err);
  return obj;
}

/* Both imports read the whole block from the first line of the first plane,
 * so that line must exist and every side of the block be at least 1. */
template <typename T>
static bool WlzFromArrayShapeValid(T ***array, WlzIVertex3 size)
{
  return array != NULL && array[0] != NULL && array[0][0] != NULL &&
         size.vtX >= 1 && size.vtY >= 1 && size.vtZ >= 1;
}

WlzObject *WlzFromArray3D(void ***array, WlzIVertex3 size, WlzIVertex3 origin,
                          WlzGreyType dstType, WlzGreyType srcType,
                          double offset, double scale, int clamp, int noCopy,
                          WlzErrorNum *dstErr)
{
  if(!WlzFromArrayShapeValid(array, size))
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_PARAM_DATA);
    return NULL;
  }
  if((int)srcType == 6)
  {
    /* Bit arrays: no operation of the system imports them. */
    WLZ_SET_ERR(dstErr, ((int)dstType == 6) ? WLZ_ERR_UNIMPLEMENTED :
                                              WLZ_ERR_GREY_TYPE);
    return NULL;
  }
  return WlzFromBlock3D(array[0][0], size, origin, dstType, srcType, offset,
                        scale, clamp, noCopy, dstErr);
}

WlzObject *WlzFromUByteArray3D(WlzIVertex3 size, unsigned char ***array,
                               WlzIVertex3 origin, WlzErrorNum *dstErr)
{
  if(!WlzFromArrayShapeValid(array, size))
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_PARAM_DATA);
    return NULL;
  }
  return WlzFromBlock3D(array[0][0], size, origin, WLZ_GREY_UBYTE,
                        WLZ_GREY_UBYTE, 0.0, 1.0, 0, 0, dstErr);
}
