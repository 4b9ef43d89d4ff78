/*
 * Release of every record kind.  Each release drops one reference (the
 * unlink rule) and frees the record only with the last one.  A release that
 * meets a failing part goes on releasing the other parts, so that nothing
 * reachable stays allocated, and reports the first failure it met.  A
 * record with a negative link count is corrupt: nothing of it is touched.
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzPlainObjectPrivate.h"

/* Keeps the first failure of a release that goes on past it. */
static void WlzFreeKeepFirst(WlzErrorNum *first, WlzErrorNum err)
{
  if(*first == WLZ_ERR_NONE && err != WLZ_ERR_NONE)
  {
    *first = err;
  }
}

/* Frees every block of a record's free stack.  An empty stack is the normal
 * state of most records and is not a failure. */
static WlzErrorNum WlzFreeStackOf(AlcFreeStack *freeStack)
{
  if(freeStack && AlcFreeStackFree(freeStack) != ALC_ERR_NONE)
  {
    return WLZ_ERR_MEM_FREE;
  }
  return WLZ_ERR_NONE;
}

/* Number of slots of a per-plane array over first..last; 0 for a reversed
 * range or one that no allocation could hold. */
static int64_t WlzFreePlaneCount(int first, int last)
{
  return WlzCheckedSpan(first, last);
}

WlzErrorNum WlzFreeDomain(WlzDomain domain)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(domain.core && WlzUnlink(&domain.core->linkcount, &err))
  {
    err = WlzFreeStackOf(domain.core->freeStack);
    AlcMemFree(domain.core);
  }
  return err;
}

WlzErrorNum WlzFreeIntervalDomain(WlzIntervalDomain *domain)
{
  WlzDomain d;
  d.i = domain;
  return WlzFreeDomain(d);
}

WlzErrorNum WlzFreeHistogramDomain(WlzHistogramDomain *hist)
{
  WlzDomain d;
  d.hist = hist;
  return WlzFreeDomain(d);
}

WlzErrorNum WlzFreePolygonDomain(WlzPolygonDomain *poly)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  /* Owned vertices lie in the record's own allocation; others are the
   * caller's. */
  if(poly && WlzUnlink(&poly->linkcount, &err))
  {
    err = WlzFreeStackOf(poly->freeStack);
    AlcMemFree(poly);
  }
  return err;
}

WlzErrorNum WlzFreeBoundList(WlzBoundList *blist)
{
  WlzErrorNum first = WLZ_ERR_NONE;
  /* Walks without recursion, so that a long or deeply nested list read from
   * a file cannot exhaust the stack: the `next` chain is followed in a loop,
   * and a released node whose `down` list is still to be dropped is kept,
   * chained through its own `link`, until the current chain is done. */
  WlzBoundList *pending = NULL;
  WlzBoundList *cur = blist;
  for(;;)
  {
    while(cur)
    {
      WlzErrorNum err = WLZ_ERR_NONE;
      if(!WlzUnlink(&cur->linkcount, &err))
      {
        WlzFreeKeepFirst(&first, err);
        break;
      }
      WlzFreeKeepFirst(&first, WlzFreePolygonDomain(cur->poly));
      WlzFreeKeepFirst(&first, WlzFreeStackOf(cur->freeStack));
      WlzBoundList *next = cur->next;
      if(cur->down)
      {
        cur->link = pending;
        pending = cur;
      }
      else
      {
        AlcMemFree(cur);
      }
      cur = next;
    }
    if(pending == NULL)
    {
      break;
    }
    WlzBoundList *node = pending;
    pending = node->link;
    cur = node->down;
    AlcMemFree(node);
  }
  return first;
}

WlzErrorNum WlzFreeContour(WlzContour *ctr)
{
  if(ctr == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(ctr->type != WLZ_CONTOUR)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  if(WlzUnlink(&ctr->linkcount, &err))
  {
    if(ctr->model)
    {
      if(WlzUnlink(&ctr->model->linkcount, &err))
      {
        err = WlzGMModelFree(ctr->model);
      }
    }
    WlzFreeKeepFirst(&err, WlzFreeStackOf(ctr->freeStack));
    AlcMemFree(ctr);
  }
  return err;
}

WlzErrorNum WlzFreeValues(WlzValues values)
{
  WlzErrorNum first = WLZ_ERR_NONE;
  /* A table may rest on the value memory of a source table, which it holds
   * by reference; chains of them are dropped in a loop. */
  WlzCoreValues *tab = values.core;
  while(tab)
  {
    WlzErrorNum err = WLZ_ERR_NONE;
    if(!WlzUnlink(&tab->linkcount, &err))
    {
      WlzFreeKeepFirst(&first, err);
      break;
    }
    WlzFreeKeepFirst(&first, WlzFreeStackOf(tab->freeStack));
    WlzCoreValues *source = tab->sourceTable.core;
    AlcMemFree(tab);
    tab = source;
  }
  return first;
}

WlzErrorNum WlzFreeValueTable(WlzRagRValues *table)
{
  WlzValues v;
  v.v = table;
  return WlzFreeValues(v);
}

WlzErrorNum WlzFreeVoxelValueTable(WlzVoxelValues *voxtab)
{
  if(voxtab == NULL)
  {
    return WLZ_ERR_NONE;
  }
  if(voxtab->type != WLZ_VOXELVALUETABLE_GREY)
  {
    return WLZ_ERR_VOXELVALUES_TYPE;
  }
  WlzErrorNum first = WLZ_ERR_NONE;
  if(WlzUnlink(&voxtab->linkcount, &first))
  {
    if(voxtab->planeValues)
    {
      int64_t n = WlzFreePlaneCount(voxtab->firstPlane, voxtab->lastPlane);
      for(int64_t p = 0; p < n; ++p)
      {
        WlzFreeKeepFirst(&first, WlzFreeValues(voxtab->planeValues[p]));
      }
    }
    WlzFreeKeepFirst(&first, WlzFreeStackOf(voxtab->freeStack));
    /* The per-plane array lies in the record's own allocation. */
    AlcMemFree(voxtab);
  }
  return first;
}

/* The arrays a warp's reader attaches, then the record. */
static void WlzWarpTransRelease(WlzWarpTrans *warp)
{
  AlcMemFree(warp->nodes);
  AlcMemFree(warp->elements);
  AlcMemFree(warp->displacements);
  AlcMemFree(warp);
}

WlzErrorNum WlzFreeWarpTrans(WlzWarpTrans *warp)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(warp && WlzUnlink(&warp->linkcount, &err))
  {
    WlzWarpTransRelease(warp);
  }
  return err;
}

static void WlzFMatchObjRelease(WlzFMatchObj *match)
{
  AlcMemFree(match->points);
  AlcMemFree(match);
}

WlzErrorNum WlzFreeFMatchObj(WlzFMatchObj *match)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(match && WlzUnlink(&match->linkcount, &err))
  {
    WlzFMatchObjRelease(match);
  }
  return err;
}

WlzErrorNum WlzFreeMeshTransform(WlzMeshTransform *mesh)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(mesh && WlzUnlink(&mesh->linkcount, &err))
  {
    AlcMemFree(mesh->elements);
    AlcMemFree(mesh->nodes);
    AlcMemFree(mesh);
  }
  return err;
}

/* The planes of a plane domain by its type; 0 for a type whose planes this
 * release does not know. */
static int WlzFreePlane(int planeType, WlzDomain plane, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  switch(planeType)
  {
    case WLZ_PLANEDOMAIN_DOMAIN:    /* FALLTHROUGH */
    case WLZ_PLANEDOMAIN_HISTOGRAM:
      err = WlzFreeDomain(plane);
      break;
    case WLZ_PLANEDOMAIN_POLYGON:
      err = WlzFreePolygonDomain(plane.poly);
      break;
    case WLZ_PLANEDOMAIN_BOUNDLIST:
      err = WlzFreeBoundList(plane.b);
      break;
    case WLZ_PLANEDOMAIN_AFFINE:
      err = WlzAffineTransformFree(plane.t);
      break;
    case WLZ_PLANEDOMAIN_WARP:
      err = WlzFreeWarpTrans(plane.wt);
      break;
    default:
      return 0;
  }
  *dstErr = err;
  return 1;
}

WlzErrorNum WlzFreePlaneDomain(WlzPlaneDomain *planedm)
{
  if(planedm == NULL)
  {
    return WLZ_ERR_NONE;
  }
  /* A plane domain of a type whose planes are unknown is left as it is:
   * releasing part of it would be a guess. */
  WlzErrorNum first = WLZ_ERR_NONE;
  WlzDomain none;
  none.core = NULL;
  if(!WlzFreePlane(planedm->type, none, &first))
  {
    return WLZ_ERR_PLANEDOMAIN_TYPE;
  }
  if(WlzUnlink(&planedm->linkcount, &first))
  {
    if(planedm->domains)
    {
      int64_t n = WlzFreePlaneCount(planedm->firstPlane, planedm->lastPlane);
      for(int64_t p = 0; p < n; ++p)
      {
        WlzErrorNum err = WLZ_ERR_NONE;
        (void)WlzFreePlane(planedm->type, planedm->domains[p], &err);
        WlzFreeKeepFirst(&first, err);
      }
      AlcMemFree(planedm->domains);
    }
    WlzFreeKeepFirst(&first, WlzFreeStackOf(planedm->freeStack));
    AlcMemFree(planedm);
  }
  return first;
}

WlzErrorNum WlzFree3DWarpTrans(Wlz3DWarpTrans *warp)
{
  if(warp == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  /* The slot count comes from the plane domain, so it is read before the
   * plane domain goes. */
  int64_t nMatches = 0;
  if(warp->planeMatches && warp->planeDomain)
  {
    nMatches = WlzFreePlaneCount(warp->planeDomain->firstPlane,
                                 warp->planeDomain->lastPlane);
  }
  WlzErrorNum first = WlzFreePlaneDomain(warp->planeDomain);
  for(int64_t p = 0; p < nMatches; ++p)
  {
    WlzFreeKeepFirst(&first, WlzFreeFMatchObj(warp->planeMatches[p]));
  }
  AlcMemFree(warp->planeMatches);
  WlzFreeKeepFirst(&first, WlzPropertyListFree(warp->plist));
  AlcMemFree(warp);
  return first;
}

static WlzErrorNum WlzFreeConvHullValues(WlzConvHullValues *cvh)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(cvh && WlzUnlink(&cvh->linkcount, &err))
  {
    /* Chords, where a builder owns them, live on the free stack. */
    err = WlzFreeStackOf(cvh->freeStack);
    WlzFreeKeepFirst(&err, WlzFreeValues(cvh->sourceTable));
    AlcMemFree(cvh);
  }
  return err;
}

static WlzErrorNum WlzFreeCompoundArray(WlzCompoundArray *cpd)
{
  int failed = 0;
  if(cpd->objects)
  {
    for(int i = 0; i < cpd->n; ++i)
    {
      failed |= WlzFreeObj(cpd->objects[i]) != WLZ_ERR_NONE;
    }
  }
  /* The array holds its property list by reference, like any object. */
  failed |= WlzPropertyListFree(cpd->plist) != WLZ_ERR_NONE;
  /* Member slots are in the record's allocation or the caller's array. */
  AlcMemFree(cpd);
  return failed ? WLZ_ERR_MEM_FREE : WLZ_ERR_NONE;
}

WlzErrorNum WlzFreeObj(WlzObject *obj)
{
  if(obj == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  if(!WlzUnlink(&obj->linkcount, &err))
  {
    return err;
  }
  /* Records used in place of an object free themselves with their parts. */
  switch((int)obj->type)
  {
    case WLZ_3D_WARP_TRANS:
      return WlzFree3DWarpTrans((Wlz3DWarpTrans *)(void *)obj);
    case WLZ_WARP_TRANS:
      WlzWarpTransRelease((WlzWarpTrans *)(void *)obj);
      return WLZ_ERR_NONE;
    case WLZ_FMATCHOBJ:
      WlzFMatchObjRelease((WlzFMatchObj *)(void *)obj);
      return WLZ_ERR_NONE;
    case WLZ_COMPOUND_ARR_1: /* FALLTHROUGH */
    case WLZ_COMPOUND_ARR_2:
      return WlzFreeCompoundArray((WlzCompoundArray *)(void *)obj);
    default:
      break;
  }
  int partFailed = 0;
  switch(obj->type)
  {
    case WLZ_2D_DOMAINOBJ:
      partFailed |= WlzFreeDomain(obj->domain) != WLZ_ERR_NONE;
      partFailed |= WlzFreeValues(obj->values) != WLZ_ERR_NONE;
      break;
    case WLZ_3D_DOMAINOBJ:
      partFailed |= WlzFreePlaneDomain(obj->domain.p) != WLZ_ERR_NONE;
      partFailed |= WlzFreeVoxelValueTable(obj->values.vox) != WLZ_ERR_NONE;
      break;
    case WLZ_TRANS_OBJ:
      partFailed |= WlzAffineTransformFree(obj->domain.t) != WLZ_ERR_NONE;
      partFailed |= WlzFreeObj(obj->values.obj) != WLZ_ERR_NONE;
      break;
    case WLZ_CONV_HULL:
      partFailed |= WlzFreePolygonDomain(obj->domain.poly) != WLZ_ERR_NONE;
      partFailed |= WlzFreeConvHullValues(obj->values.c) != WLZ_ERR_NONE;
      break;
    case WLZ_2D_POLYGON:
      err = WlzFreePolygonDomain(obj->domain.poly);
      break;
    case WLZ_BOUNDLIST:
      err = WlzFreeBoundList(obj->domain.b);
      break;
    case WLZ_HISTOGRAM: /* FALLTHROUGH */
    case WLZ_RECTANGLE:
      err = WlzFreeDomain(obj->domain);
      break;
    case WLZ_CONTOUR:
      err = WlzFreeContour(obj->domain.ctr);
      break;
    case WLZ_AFFINE_TRANS:
      err = WlzAffineTransformFree(obj->domain.t);
      break;
    case WLZ_MESH_TRANS:
      err = WlzFreeMeshTransform(obj->domain.mt);
      break;
    case WLZ_PROPERTY_OBJ:
      err = WlzPropertyListFree(obj->plist);
      obj->plist = NULL;
      break;
    case WLZ_EMPTY_OBJ:
      break;
    default:
      /* No known layout: only the record itself can go. */
      err = WLZ_ERR_OBJECT_TYPE;
      break;
  }
  if(WlzObjTypeIsPlain(obj->type))
  {
    /* The object holds a reference on these whatever its type. */
    partFailed |= WlzPropertyListFree(obj->plist) != WLZ_ERR_NONE;
    partFailed |= WlzFreeObj(obj->assoc) != WLZ_ERR_NONE;
  }
  if(partFailed)
  {
    WlzFreeKeepFirst(&err, WLZ_ERR_MEM_FREE);
  }
  AlcMemFree(obj);
  return err;
}
