/*
 * Geometric model element pools: the makers, which take the next slot of a
 * pool and never hand a slot out twice, the deleters, which complement an
 * element's index in place, and the element callbacks both run.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

/* Vertex and shell geometry codes of each model type (index: type - 1). */
static const WlzGMElemType WlzGMVertexGType[] =
{
  WLZ_GMELM_VERTEX_G2I, WLZ_GMELM_VERTEX_G2D, WLZ_GMELM_VERTEX_G3I,
  WLZ_GMELM_VERTEX_G3D, WLZ_GMELM_VERTEX_G2N, WLZ_GMELM_VERTEX_G3N
};
static const WlzGMElemType WlzGMShellGType[] =
{
  WLZ_GMELM_SHELL_G2I, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3I,
  WLZ_GMELM_SHELL_G3D, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3D
};

void WlzGMModelCallElmCallbacks(WlzGMModel *model, void *elm,
                                WlzGMCbReason reason)
{
  if(model && elm)
  {
    for(WlzGMCbEntry *cb = model->callbacks; cb; cb = cb->next)
    {
      cb->fn(model, elm, reason, cb->data);
    }
  }
}

/* The slot a pool hands out next, made when its block does not exist yet;
 * NULL when it cannot be had (also when the 32-bit index would wrap). */
static WlzGMCore *WlzGMResourceNextSlot(WlzGMResource *res)
{
  if(res->nextIdx < 0 || res->nextIdx == INT_MAX)
  {
    return NULL;
  }
  return (WlzGMCore *)AlcVectorItemAtExtend(res->vector,
                                            (unsigned int)res->nextIdx);
}

static void WlzGMResourceTake(WlzGMResource *res, WlzGMCore *slot,
                              WlzGMElemType type)
{
  slot->type = type;
  slot->idx = res->nextIdx;
  ++(res->nextIdx);
  ++(res->liveCount);
}

/* Makes one element of a pool and, when gRes is given, its geometry record,
 * stored through dstG.  Both slots are had before any counter changes, so a
 * failure leaves the model as it was. */
static WlzGMCore *WlzGMModelNewElm(WlzGMModel *model, WlzGMResource *res,
                                   WlzGMElemType type, WlzGMResource *gRes,
                                   WlzGMElemType gType, WlzGMCore **dstG,
                                   WlzErrorNum *dstErr)
{
  WlzGMCore *elm = WlzGMResourceNextSlot(res);
  WlzGMCore *geom = NULL;
  if(elm && gRes)
  {
    geom = WlzGMResourceNextSlot(gRes);
  }
  if(elm == NULL || (gRes && geom == NULL))
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_MEM_ALLOC);
    return NULL;
  }
  WlzGMResourceTake(res, elm, type);
  if(geom)
  {
    WlzGMResourceTake(gRes, geom, gType);
    *dstG = geom;
  }
  WlzGMModelCallElmCallbacks(model, elm, WLZ_GMCB_NEW);
  WLZ_SET_ERR(dstErr, WLZ_ERR_NONE);
  return elm;
}

/* The geometry codes above are indexed by the model type, so a record
 * whose type is none of the six is refused rather than read past them. */
#define WLZ_GM_NULL_MODEL(model, dstErr) \
  if((model) == NULL) \
  { \
    WLZ_SET_ERR(dstErr, WLZ_ERR_DOMAIN_NULL); \
    return NULL; \
  } \
  if(!WlzGMModelTypeValid((model)->type)) \
  { \
    WLZ_SET_ERR(dstErr, WLZ_ERR_DOMAIN_TYPE); \
    return NULL; \
  }

WlzGMShell *WlzGMModelNewShell(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  WlzGMCore *g = NULL;
  WlzGMShell *s = (WlzGMShell *)WlzGMModelNewElm(
      model, &model->shellRes, WLZ_GMELM_SHELL, &model->shellGRes,
      WlzGMShellGType[model->type - 1], &g, dstErr);
  if(s)
  {
    s->geometry.core = g;
  }
  return s;
}

WlzGMVertex *WlzGMModelNewVertex(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  WlzGMCore *g = NULL;
  WlzGMVertex *v = (WlzGMVertex *)WlzGMModelNewElm(
      model, &model->vertexRes, WLZ_GMELM_VERTEX, &model->vertexGRes,
      WlzGMVertexGType[model->type - 1], &g, dstErr);
  if(v)
  {
    v->geometry.core = g;
  }
  return v;
}

WlzGMFace *WlzGMModelNewFace(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMFace *)WlzGMModelNewElm(model, &model->faceRes,
                                       WLZ_GMELM_FACE, NULL,
                                       WLZ_GMELM_FACE, NULL, dstErr);
}

WlzGMLoopT *WlzGMModelNewLoopT(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMLoopT *)WlzGMModelNewElm(model, &model->loopTRes,
                                        WLZ_GMELM_LOOPT, NULL,
                                        WLZ_GMELM_LOOPT, NULL, dstErr);
}

WlzGMDiskT *WlzGMModelNewDiskT(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMDiskT *)WlzGMModelNewElm(model, &model->diskTRes,
                                        WLZ_GMELM_DISKT, NULL,
                                        WLZ_GMELM_DISKT, NULL, dstErr);
}

WlzGMEdge *WlzGMModelNewEdge(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMEdge *)WlzGMModelNewElm(model, &model->edgeRes,
                                       WLZ_GMELM_EDGE, NULL,
                                       WLZ_GMELM_EDGE, NULL, dstErr);
}

WlzGMEdgeT *WlzGMModelNewEdgeT(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMEdgeT *)WlzGMModelNewElm(model, &model->edgeTRes,
                                        WLZ_GMELM_EDGET, NULL,
                                        WLZ_GMELM_EDGET, NULL, dstErr);
}

WlzGMVertexT *WlzGMModelNewVertexT(WlzGMModel *model, WlzErrorNum *dstErr)
{
  WLZ_GM_NULL_MODEL(model, dstErr);
  return (WlzGMVertexT *)WlzGMModelNewElm(model, &model->vertexTRes,
                                          WLZ_GMELM_VERTEXT, NULL,
                                          WLZ_GMELM_VERTEXT, NULL, dstErr);
}

/* Deletes elm of pool res, and its geometry record g of pool gRes when
 * given.  The callbacks see the element while its idx is still its slot. */
static WlzErrorNum WlzGMDelete(WlzGMModel *model, WlzGMCore *elm,
                               WlzGMResource *res, WlzGMCore *g,
                               WlzGMResource *gRes)
{
  if(model == NULL || elm == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(!WlzGMModelTypeValid(model->type))
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(elm->idx >= 0)
  {
    WlzGMModelCallElmCallbacks(model, elm, WLZ_GMCB_FREE);
    elm->idx = ~(elm->idx);
    if(g && gRes)
    {
      if(g->idx >= 0)
      {
        g->idx = ~(g->idx);
        --(gRes->liveCount);
      }
    }
    --(res->liveCount);
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMModelFreeShell(WlzGMModel *model, WlzGMShell *shell)
{
  return WlzGMDelete(model, (WlzGMCore *)shell,
                     model ? &model->shellRes : NULL,
                     shell ? shell->geometry.core : NULL,
                     model ? &model->shellGRes : NULL);
}

WlzErrorNum WlzGMModelFreeLoopT(WlzGMModel *model, WlzGMLoopT *loopT)
{
  return WlzGMDelete(model, (WlzGMCore *)loopT,
                     model ? &model->loopTRes : NULL, NULL, NULL);
}

WlzErrorNum WlzGMModelFreeDiskT(WlzGMModel *model, WlzGMDiskT *diskT)
{
  return WlzGMDelete(model, (WlzGMCore *)diskT,
                     model ? &model->diskTRes : NULL, NULL, NULL);
}

WlzErrorNum WlzGMModelDeleteElm(WlzGMModel *model, void *elm)
{
  if(model == NULL || elm == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzGMCore *c = (WlzGMCore *)elm;
  switch(c->type)
  {
    case WLZ_GMELM_VERTEX:
      return WlzGMDelete(model, c, &model->vertexRes,
                         ((WlzGMVertex *)elm)->geometry.core,
                         &model->vertexGRes);
    case WLZ_GMELM_VERTEXT:
      return WlzGMDelete(model, c, &model->vertexTRes, NULL, NULL);
    case WLZ_GMELM_DISKT:
      return WlzGMDelete(model, c, &model->diskTRes, NULL, NULL);
    case WLZ_GMELM_EDGE:
      return WlzGMDelete(model, c, &model->edgeRes, NULL, NULL);
    case WLZ_GMELM_EDGET:
      return WlzGMDelete(model, c, &model->edgeTRes, NULL, NULL);
    case WLZ_GMELM_FACE:
      return WlzGMDelete(model, c, &model->faceRes, NULL, NULL);
    case WLZ_GMELM_LOOPT:
      return WlzGMDelete(model, c, &model->loopTRes, NULL, NULL);
    case WLZ_GMELM_SHELL:
      return WlzGMModelFreeShell(model, (WlzGMShell *)elm);
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
}
