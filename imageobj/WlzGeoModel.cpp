/*
 * The geometric model record: its constructor with the ten element pools
 * and the vertex hash table, its release as a whole, and a shell's bounding
 * box as a 3D double box.
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzGMElementPrivate.h"
#include "PlatformMemory.h"

/* Size of the vertex geometry record of a model type. */
static unsigned int WlzGMVertexGSize(WlzGMModelType type)
{
  switch(type)
  {
    case WLZ_GMMOD_2I: return sizeof(WlzGMVertexG2I);
    case WLZ_GMMOD_2D: return sizeof(WlzGMVertexG2D);
    case WLZ_GMMOD_2N: return sizeof(WlzGMVertexG2N);
    case WLZ_GMMOD_3I: return sizeof(WlzGMVertexG3I);
    case WLZ_GMMOD_3D: return sizeof(WlzGMVertexG3D);
    default:           return sizeof(WlzGMVertexG3N);
  }
}

/* Size of the shell geometry record of a model type: N models keep double
 * shell boxes. */
static unsigned int WlzGMShellGSize(WlzGMModelType type)
{
  switch(type)
  {
    case WLZ_GMMOD_2I: return sizeof(WlzGMShellG2I);
    case WLZ_GMMOD_2D: /* FALLTHROUGH */
    case WLZ_GMMOD_2N: return sizeof(WlzGMShellG2D);
    case WLZ_GMMOD_3I: return sizeof(WlzGMShellG3I);
    default:           return sizeof(WlzGMShellG3D);
  }
}

WlzGMModel *WlzGMModelNew(WlzGMModelType modelType, int blockSize,
                          int hashSize, WlzErrorNum *dstErr)
{
  WlzGMModel *model = NULL;
  WlzErrorNum err = WLZ_ERR_NONE;
  if(!WlzGMModelTypeValid(modelType))
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_DOMAIN_TYPE);
    return NULL;
  }
  if(blockSize < 1)
  {
    blockSize = 1024;
  }
  if(hashSize < 1)
  {
    hashSize = WlzGMModelTypeIs2D(modelType) ? 16384 : 1048576;
  }
  model = (WlzGMModel *)AlcMemCalloc(1, sizeof(WlzGMModel));
  if(model == NULL)
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_MEM_ALLOC);
    return NULL;
  }
  model->type = modelType;
  struct
  {
    WlzGMResource *res;
    unsigned int itemSz;
  } const pools[] =
  {
    {&model->vertexRes, sizeof(WlzGMVertex)},
    {&model->vertexTRes, sizeof(WlzGMVertexT)},
    {&model->vertexGRes, WlzGMVertexGSize(modelType)},
    {&model->diskTRes, sizeof(WlzGMDiskT)},
    {&model->edgeRes, sizeof(WlzGMEdge)},
    {&model->edgeTRes, sizeof(WlzGMEdgeT)},
    {&model->faceRes, sizeof(WlzGMFace)},
    {&model->loopTRes, sizeof(WlzGMLoopT)},
    {&model->shellRes, sizeof(WlzGMShell)},
    {&model->shellGRes, WlzGMShellGSize(modelType)}
  };
  for(const auto &p: pools)
  {
    AlcErrorNum alcErr = ALC_ERR_NONE;
    p.res->vector = AlcVectorMake(1, p.itemSz, (unsigned int)blockSize,
                                  &alcErr);
    if(p.res->vector == NULL || alcErr != ALC_ERR_NONE)
    {
      err = WLZ_ERR_MEM_ALLOC;
      break;
    }
  }
  if(err == WLZ_ERR_NONE)
  {
    if((model->vertexHash = (WlzGMVertex **)
        WlzCheckedCalloc(hashSize, sizeof(WlzGMVertex *), 0)) == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      /* One bucket per vertex is read for every corner in no particular
       * order: large pages keep its address translation in the cache. */
      PlatformAdviseHugePages(model->vertexHash,
                              (size_t)hashSize * sizeof(WlzGMVertex *));
      model->vertexHashSize = hashSize;
    }
  }
  if(err != WLZ_ERR_NONE)
  {
    (void)WlzGMModelFree(model);
    model = NULL;
  }
  WLZ_SET_ERR(dstErr, err);
  return model;
}

WlzErrorNum WlzGMModelFree(WlzGMModel *model)
{
  if(model == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(!WlzGMModelTypeValid(model->type))
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  WlzGMResource *const pools[] =
  {
    &model->vertexRes, &model->vertexTRes, &model->vertexGRes,
    &model->diskTRes, &model->edgeRes, &model->edgeTRes, &model->faceRes,
    &model->loopTRes, &model->shellRes, &model->shellGRes
  };
  /* Elements are items of the pools and go with them. */
  for(WlzGMResource *res: pools)
  {
    if(res->vector)
    {
      (void)AlcVectorFree(res->vector);
    }
  }
  AlcMemFree(model->vertexHash);
  /* The callback entries belong to whoever registered them. */
  AlcMemFree(model);
  return WLZ_ERR_NONE;
}

/* A 2D shell's box, integer or double, as a 3D double box in the plane
 * z = 0. */
template <typename B>
static inline void WlzGMBox2To3D(const B &b, WlzDBox3 *dst)
{
  dst->xMin = b.xMin;
  dst->yMin = b.yMin;
  dst->zMin = 0.0;
  dst->xMax = b.xMax;
  dst->yMax = b.yMax;
  dst->zMax = 0.0;
}

WlzErrorNum WlzGMShellGetGBB3D(WlzGMShell *shell, WlzDBox3 *dst)
{
  if(shell == NULL || shell->geometry.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(dst == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzGMShellGU g = shell->geometry;
  switch(g.core->type)
  {
    case WLZ_GMELM_SHELL_G2I:
      WlzGMBox2To3D(g.sg2I->bBox, dst);
      break;
    case WLZ_GMELM_SHELL_G2D:
      WlzGMBox2To3D(g.sg2D->bBox, dst);
      break;
    case WLZ_GMELM_SHELL_G3I:
      dst->xMin = g.sg3I->bBox.xMin;
      dst->yMin = g.sg3I->bBox.yMin;
      dst->zMin = g.sg3I->bBox.zMin;
      dst->xMax = g.sg3I->bBox.xMax;
      dst->yMax = g.sg3I->bBox.yMax;
      dst->zMax = g.sg3I->bBox.zMax;
      break;
    case WLZ_GMELM_SHELL_G3D:
      *dst = g.sg3D->bBox;
      break;
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
  return WLZ_ERR_NONE;
}
