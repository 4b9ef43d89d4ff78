/*
 * Warp, match-point, 3D-warp and mesh-transform records.  Every float is
 * an f32v in the file, also where memory holds a double, and every vertex
 * is stored x first, then y.
 *
 * Warp: u8 marker (0 none, 64 a warp), i32 nElements, i32 nNodes, two
 * f32v, the nodes, the displacements, then per element a u8 type, an i32,
 * three i32 node numbers and six f32v.
 * Match points: i32 nPoints, then per point two i32, the point's x and y
 * and twenty i32.
 * 3D warp (after its object type): i32, i32, f32v parameters, the plane
 * domain, one match-point record per plane, the property list.
 * Mesh transform: i32 nElements, i32 nNodes, per node its position and
 * displacement, per element seven i32 (its number, three node numbers and
 * three neighbours).
 */
#include "WlzFilePrivate.h"

/* Records moved through the stack buffers below per read or write. */
#define WLZ_FILE_WARP_CHUNK 512

WlzErrorNum WlzFileReadDVertex2F32V(WlzFileStage *stage, WlzDVertex2 *dst,
                                    size_t n)
{
  /* The floats go into the front of the vertices and are widened from the
   * last down: vertex i's floats lie below its own bytes, and above them
   * only floats already widened. */
  float *f = (float *)(void *)dst;
  WlzErrorNum errNum = WlzFileStageValues(stage, f, WLZ_GREY_FLOAT,
                                          WLZ_FILE_ENC_F32V, 2 * n);
  for(size_t i = n; i-- > 0;)
  {
    float x = f[2 * i], y = f[2 * i + 1];
    dst[i].vtY = y;
    dst[i].vtX = x;
  }
  return errNum;
}

WlzErrorNum WlzFileWriteDVertex2F32V(FILE *fp, const WlzDVertex2 *src,
                                     size_t n)
{
  float buf[2 * WLZ_FILE_WARP_CHUNK];
  WlzErrorNum errNum = WLZ_ERR_NONE;
  for(size_t i = 0; i < n && errNum == WLZ_ERR_NONE;)
  {
    size_t k = (n - i < WLZ_FILE_WARP_CHUNK) ? n - i : WLZ_FILE_WARP_CHUNK;
    for(size_t j = 0; j < k; ++j)
    {
      buf[2 * j] = (float)src[i + j].vtX;
      buf[2 * j + 1] = (float)src[i + j].vtY;
    }
    errNum = WlzFileWriteValues(fp, buf, WLZ_GREY_FLOAT, WLZ_FILE_ENC_F32V,
                                2 * k);
    i += k;
  }
  return errNum;
}

/* 1 when a warp or mesh of these counts can be made: one without nodes or
 * elements cannot. */
static int WlzFileMeshCountsMade(int nNodes, int nElements)
{
  return nNodes != 0 && nElements != 0;
}

/* The counts of a warp or mesh record: negative ones and ones whose
 * records cannot be in what is left of the stream, or do not arrive, are
 * refused before anything is allocated, and a record without nodes or
 * elements cannot be made.  The records are staged for the reader. */
static WlzErrorNum WlzFileStageMeshCounts(const WlzFileReadCtx *ctx,
                                          WlzFileStage *stage,
                                          int nNodes, int64_t nodeBytes,
                                          int nElements, int64_t elmBytes)
{
  int64_t a, b, total;
  if(!WlzCheckedBytes(nNodes, nodeBytes, &a) ||
     !WlzCheckedBytes(nElements, elmBytes, &b) ||
     !WlzCheckedAdd(a, b, &total))
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  WlzErrorNum errNum = WlzFileStageCount(ctx, stage, total, 1);
  if(errNum == WLZ_ERR_NONE && !WlzFileMeshCountsMade(nNodes, nElements))
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  return errNum;
}

/* 1 when each of the three node numbers lies among nNodes nodes. */
static int WlzFileNodesWithin(const int *nodes, int nNodes)
{
  return nodes[0] >= 0 && nodes[0] < nNodes && nodes[1] >= 0 &&
         nodes[1] < nNodes && nodes[2] >= 0 && nodes[2] < nNodes;
}

/* The fields of a warp or mesh record that its reader would refuse: counts
 * it cannot make, arrays missing behind counts, and elements naming a node
 * that is not there.  The elements' node numbers lie elmStride bytes
 * apart. */
static WlzErrorNum WlzFileCheckMesh(int nNodes, int nElements,
                                    const void *nodes, const void *nodes2,
                                    const int *elmNodes, size_t elmStride)
{
  if(nNodes < 0 || nElements < 0 || !WlzFileMeshCountsMade(nNodes, nElements))
  {
    return WLZ_ERR_TRANSFORM_DATA;
  }
  if(nodes == NULL || nodes2 == NULL || elmNodes == NULL)
  {
    return WLZ_ERR_TRANSFORM_DATA;
  }
  const unsigned char *e = (const unsigned char *)(const void *)elmNodes;
  for(int i = 0; i < nElements; ++i, e += elmStride)
  {
    if(!WlzFileNodesWithin((const int *)(const void *)e, nNodes))
    {
      return WLZ_ERR_TRANSFORM_DATA;
    }
  }
  return WLZ_ERR_NONE;
}

WlzWarpTrans *WlzFileReadWarpTrans(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzWarpTrans *warp = NULL;
  WlzFileStage stage = {fp, NULL, 0, 0, 0};
  int type = WlzFileReadRecordType(fp, &errNum);
  if(type > 0 && type != WLZ_WARP_TRANS)
  {
    errNum = WLZ_ERR_OBJECT_TYPE;
  }
  else if(type > 0)
  {
    if((warp = (WlzWarpTrans *)AlcMemCalloc(1, sizeof(WlzWarpTrans))) ==
       NULL)
    {
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      warp->type = WLZ_WARP_TRANS;
      warp->nElements = WlzReadInt(fp);
      warp->nNodes = WlzReadInt(fp);
      warp->imdisp = WlzReadFloat(fp);
      warp->iterdisp = WlzReadFloat(fp);
      errNum = feof(fp) ? WLZ_ERR_READ_INCOMPLETE
                        : WlzFileStageMeshCounts(ctx, &stage, warp->nNodes, 16,
                                                 warp->nElements, 41);
    }
    if(errNum == WLZ_ERR_NONE &&
       ((warp->nodes = (WlzDVertex2 *)WlzCheckedMalloc(
             warp->nNodes, sizeof(WlzDVertex2), 0)) == NULL ||
        (warp->displacements = (WlzDVertex2 *)WlzCheckedMalloc(
             warp->nNodes, sizeof(WlzDVertex2), 0)) == NULL ||
        (warp->elements = (WlzWarpElement *)WlzCheckedCalloc(
             warp->nElements, sizeof(WlzWarpElement), 0)) == NULL))
    {
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    if(errNum == WLZ_ERR_NONE)
    {
      (void)WlzFileReadDVertex2F32V(&stage, warp->nodes,
                                    (size_t)warp->nNodes);
      (void)WlzFileReadDVertex2F32V(&stage, warp->displacements,
                                    (size_t)warp->nNodes);
      for(int i = 0; i < warp->nElements && errNum == WLZ_ERR_NONE; ++i)
      {
        WlzWarpElement *elm = warp->elements + i;
        elm->type = WlzFileStageByte(&stage);
        /* n and the node numbers follow each other, as do the triples. */
        (void)WlzFileStageValues(&stage, &elm->n, WLZ_GREY_INT,
                                 WLZ_FILE_ENC_I32, 4);
        (void)WlzFileStageValues(&stage, elm->u, WLZ_GREY_FLOAT,
                                 WLZ_FILE_ENC_F32V, 6);
        if(feof(fp))
        {
          errNum = WLZ_ERR_READ_INCOMPLETE;
        }
        else if(!WlzFileNodesWithin(elm->nodes, warp->nNodes))
        {
          errNum = WLZ_ERR_TRANSFORM_DATA;
        }
      }
      if(errNum == WLZ_ERR_NONE && feof(fp))
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
    if(errNum != WLZ_ERR_NONE && warp != NULL)
    {
      (void)WlzFreeWarpTrans(warp);
      warp = NULL;
    }
    WlzFileStageFree(&stage);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return warp;
}

WlzWarpTrans *WlzReadWarpTrans(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadWarpTrans(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckWarpTrans(const WlzWarpTrans *warp)
{
  if(warp == NULL)
  {
    return WLZ_ERR_NONE; /* the byte 0 */
  }
  /* The type is the record's marker, which the reader insists on. */
  if(warp->type != WLZ_WARP_TRANS)
  {
    return WLZ_ERR_OBJECT_TYPE;
  }
  return WlzFileCheckMesh(warp->nNodes, warp->nElements, warp->nodes,
                          warp->displacements,
                          (warp->elements) ? warp->elements[0].nodes : NULL,
                          sizeof(WlzWarpElement));
}

WlzErrorNum WlzWriteWarpTrans(FILE *fp, WlzWarpTrans *warp)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(warp == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckWarpTrans(warp);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(warp->type, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  if(!WlzWriteInt(warp->nElements, fp) || !WlzWriteInt(warp->nNodes, fp) ||
     !WlzWriteFloat(warp->imdisp, fp) || !WlzWriteFloat(warp->iterdisp, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  errNum = WlzFileWriteDVertex2F32V(fp, warp->nodes, (size_t)warp->nNodes);
  if(errNum == WLZ_ERR_NONE)
  {
    errNum = WlzFileWriteDVertex2F32V(fp, warp->displacements,
                                      (size_t)warp->nNodes);
  }
  for(int i = 0; i < warp->nElements && errNum == WLZ_ERR_NONE; ++i)
  {
    const WlzWarpElement *elm = warp->elements + i;
    if(!WlzFilePutByte(elm->type, fp) ||
       WlzFileWriteValues(fp, &elm->n, WLZ_GREY_INT, WLZ_FILE_ENC_I32, 4) !=
           WLZ_ERR_NONE ||
       WlzFileWriteValues(fp, elm->u, WLZ_GREY_FLOAT, WLZ_FILE_ENC_F32V, 6) !=
           WLZ_ERR_NONE)
    {
      errNum = WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  return errNum;
}

/* Bytes of one match point in the file. */
#define WLZ_FILE_MATCH_POINT_BYTES 96

WlzFMatchObj *WlzFileReadFMatchObj(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzFMatchObj *match = NULL;
  WlzFileStage stage = {fp, NULL, 0, 0, 0};
  if(fp == NULL)
  {
    errNum = WLZ_ERR_PARAM_NULL;
  }
  else if((match = (WlzFMatchObj *)AlcMemCalloc(1, sizeof(WlzFMatchObj))) ==
          NULL)
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    match->type = WLZ_FMATCHOBJ;
    match->nPoints = WlzReadInt(fp);
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if((errNum = WlzFileStageCount(ctx, &stage, match->nPoints,
                                        WLZ_FILE_MATCH_POINT_BYTES)) ==
                WLZ_ERR_NONE &&
            (match->points = (WlzFMatchPoint *)WlzCheckedCalloc(
                 match->nPoints, sizeof(WlzFMatchPoint), 0)) == NULL)
    {
      /* Also for no points: there is nothing to allocate. */
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    for(int i = 0; i < match->nPoints && errNum == WLZ_ERR_NONE; ++i)
    {
      WlzFMatchPoint *pt = match->points + i;
      float xy[2];
      /* type and node follow each other. */
      (void)WlzFileStageValues(&stage, &pt->type, WLZ_GREY_INT,
                               WLZ_FILE_ENC_I32, 2);
      (void)WlzFileStageValues(&stage, xy, WLZ_GREY_FLOAT, WLZ_FILE_ENC_F32V,
                               2);
      pt->ptcoords.vtX = xy[0];
      pt->ptcoords.vtY = xy[1];
      if(WlzFileStageValues(&stage, pt->elements, WLZ_GREY_INT,
                            WLZ_FILE_ENC_I32, 20) != WLZ_ERR_NONE)
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
    }
    if(errNum != WLZ_ERR_NONE)
    {
      (void)WlzFreeFMatchObj(match);
      match = NULL;
    }
  }
  WlzFileStageFree(&stage);
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return match;
}

WlzFMatchObj *WlzReadFMatchObj(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadFMatchObj(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckFMatchObj(const WlzFMatchObj *match)
{
  if(match == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  /* The reader makes no record of no points. */
  if(match->nPoints <= 0 || match->points == NULL)
  {
    return WLZ_ERR_OBJECT_DATA;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzWriteFMatchObj(FILE *fp, WlzFMatchObj *match)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(match == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  WlzErrorNum errNum = WlzFileCheckFMatchObj(match);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzWriteInt(match->nPoints, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  for(int i = 0; i < match->nPoints; ++i)
  {
    const WlzFMatchPoint *pt = match->points + i;
    float xy[2] = {pt->ptcoords.vtX, pt->ptcoords.vtY};
    if(WlzFileWriteValues(fp, &pt->type, WLZ_GREY_INT, WLZ_FILE_ENC_I32, 2) !=
           WLZ_ERR_NONE ||
       WlzFileWriteValues(fp, xy, WLZ_GREY_FLOAT, WLZ_FILE_ENC_F32V, 2) !=
           WLZ_ERR_NONE ||
       WlzFileWriteValues(fp, pt->elements, WLZ_GREY_INT, WLZ_FILE_ENC_I32,
                          20) != WLZ_ERR_NONE)
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  return WLZ_ERR_NONE;
}

Wlz3DWarpTrans *WlzFileRead3DWarpTrans(WlzFileReadCtx *ctx, int *inStep,
                                       WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  Wlz3DWarpTrans *warp = NULL;
  int step = 1;
  if((warp = (Wlz3DWarpTrans *)AlcMemCalloc(1, sizeof(Wlz3DWarpTrans))) ==
     NULL)
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    warp->type = WLZ_3D_WARP_TRANS;
    warp->param1 = WlzReadInt(fp);
    warp->param2 = WlzReadInt(fp);
    warp->param3 = WlzReadFloat(fp);
    if(feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
  }
  int64_t nPlanes = 0;
  if(errNum == WLZ_ERR_NONE)
  {
    WlzDomain dom;
    dom.p = WlzFileReadPlaneDomain(ctx, &errNum);
    if(dom.p)
    {
      /* Held by the warp even when a plane failed, so that it goes with
       * the warp; the match records cannot be found after a failed plane. */
      warp->planeDomain = WlzAssignDomain(dom, NULL).p;
      nPlanes = WlzCheckedSpan(dom.p->firstPlane, dom.p->lastPlane);
    }
  }
  /* The plane domain has brought a word for each of its planes, so the
   * slots follow bytes that came; the match records are then read one by
   * one up to the first that fails, from every kind of stream. */
  if(errNum == WLZ_ERR_NONE &&
     (warp->planeMatches = (WlzFMatchObj **)WlzCheckedCalloc(
          nPlanes, sizeof(WlzFMatchObj *), 0)) == NULL)
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    WlzFMatchObj *match = WlzFileReadFMatchObj(ctx, &errNum);
    if(match)
    {
      /* One reference, the warp's. */
      match->linkcount = 1;
      warp->planeMatches[p] = match;
    }
  }
  if(errNum == WLZ_ERR_NONE)
  {
    WlzPropertyList *plist = NULL;
    errNum = WlzFileReadTrailingPropertyList(ctx, &plist, &step);
    if(plist)
    {
      warp->plist = WlzAssignPropertyList(plist, NULL);
    }
  }
  if(errNum != WLZ_ERR_NONE && warp != NULL)
  {
    (void)WlzFree3DWarpTrans(warp);
    warp = NULL;
  }
  if(inStep)
  {
    *inStep = step;
  }
  *dstErr = errNum;
  return warp;
}

WlzErrorNum WlzFileCheck3DWarpTrans(const Wlz3DWarpTrans *warp)
{
  /* A warp without its plane domain or with an empty match slot has no
   * record a reader could read back. */
  if(warp->planeDomain == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  WlzErrorNum errNum = WlzFileCheckPlaneDomain(warp->planeDomain);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  int64_t nPlanes = WlzCheckedSpan(warp->planeDomain->firstPlane,
                                   warp->planeDomain->lastPlane);
  if(warp->planeMatches == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    errNum = WlzFileCheckFMatchObj(warp->planeMatches[p]);
  }
  return (errNum == WLZ_ERR_NONE) ? WlzFileCheckPropertyList(warp->plist)
                                  : errNum;
}

WlzErrorNum WlzFileWrite3DWarpTrans(FILE *fp, Wlz3DWarpTrans *warp)
{
  /* Everything is looked at before anything is written. */
  WlzErrorNum errNum = WlzFileCheck3DWarpTrans(warp);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  int64_t nPlanes = WlzCheckedSpan(warp->planeDomain->firstPlane,
                                   warp->planeDomain->lastPlane);
  if(!WlzWriteInt(warp->param1, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  if(!WlzWriteInt(warp->param2, fp) || !WlzWriteFloat(warp->param3, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  errNum = WlzFileWritePlaneBody(fp, warp->planeDomain);
  for(int64_t p = 0; p < nPlanes && errNum == WLZ_ERR_NONE; ++p)
  {
    errNum = WlzWriteFMatchObj(fp, warp->planeMatches[p]);
  }
  if(errNum == WLZ_ERR_NONE)
  {
    errNum = WlzWritePropertyList(fp, warp->plist);
  }
  return errNum;
}

/* Bytes of a mesh node and a mesh element in the file. */
#define WLZ_FILE_MESH_NODE_BYTES 16
#define WLZ_FILE_MESH_ELM_BYTES 28

WlzMeshTransform *WlzFileReadMeshTransform(WlzFileReadCtx *ctx,
                                           WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzMeshTransform *mesh = NULL;
  WlzFileStage stage = {fp, NULL, 0, 0, 0};
  if(fp == NULL)
  {
    errNum = WLZ_ERR_PARAM_NULL;
  }
  else if((mesh = (WlzMeshTransform *)AlcMemCalloc(
               1, sizeof(WlzMeshTransform))) == NULL)
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    mesh->type = WLZ_TRANSFORM_2D_MESH;
    mesh->nElements = WlzReadInt(fp);
    mesh->nNodes = WlzReadInt(fp);
    errNum = feof(fp) ? WLZ_ERR_READ_INCOMPLETE
                      : WlzFileStageMeshCounts(ctx, &stage, mesh->nNodes,
                                               WLZ_FILE_MESH_NODE_BYTES,
                                               mesh->nElements,
                                               WLZ_FILE_MESH_ELM_BYTES);
    if(errNum == WLZ_ERR_NONE &&
       ((mesh->nodes = (WlzMeshNode *)WlzCheckedCalloc(
             mesh->nNodes, sizeof(WlzMeshNode), 0)) == NULL ||
        (mesh->elements = (WlzMeshElement *)WlzCheckedCalloc(
             mesh->nElements, sizeof(WlzMeshElement), 0)) == NULL))
    {
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    float f[4 * WLZ_FILE_WARP_CHUNK];
    for(int i = 0; i < mesh->nNodes && errNum == WLZ_ERR_NONE;)
    {
      int k = (mesh->nNodes - i < WLZ_FILE_WARP_CHUNK) ? mesh->nNodes - i
                                                       : WLZ_FILE_WARP_CHUNK;
      errNum = WlzFileStageValues(&stage, f, WLZ_GREY_FLOAT,
                                  WLZ_FILE_ENC_F32V, 4 * (size_t)k);
      for(int j = 0; j < k; ++j, ++i)
      {
        WlzMeshNode *nod = mesh->nodes + i;
        nod->position.vtX = f[4 * j];
        nod->position.vtY = f[4 * j + 1];
        nod->displacement.vtX = f[4 * j + 2];
        nod->displacement.vtY = f[4 * j + 3];
      }
    }
    int v[7 * WLZ_FILE_WARP_CHUNK];
    for(int i = 0; i < mesh->nElements && errNum == WLZ_ERR_NONE;)
    {
      int k = (mesh->nElements - i < WLZ_FILE_WARP_CHUNK)
                  ? mesh->nElements - i
                  : WLZ_FILE_WARP_CHUNK;
      errNum = WlzFileStageValues(&stage, v, WLZ_GREY_INT, WLZ_FILE_ENC_I32,
                                  7 * (size_t)k);
      for(int j = 0; j < k && errNum == WLZ_ERR_NONE; ++j, ++i)
      {
        WlzMeshElement *elm = mesh->elements + i;
        elm->idx = v[7 * j];
        for(int c = 0; c < 3; ++c)
        {
          elm->nodes[c] = v[7 * j + 1 + c];
          elm->neighbours[c] = v[7 * j + 4 + c];
        }
        if(!WlzFileNodesWithin(elm->nodes, mesh->nNodes))
        {
          errNum = WLZ_ERR_TRANSFORM_DATA;
        }
      }
    }
    if(errNum != WLZ_ERR_NONE)
    {
      (void)WlzFreeMeshTransform(mesh);
      mesh = NULL;
    }
  }
  WlzFileStageFree(&stage);
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return mesh;
}

WlzMeshTransform *WlzReadMeshTransform(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadMeshTransform(&ctx, dstErr);
}

WlzErrorNum WlzFileCheckMeshTransform(const WlzMeshTransform *mesh)
{
  if(mesh == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  return WlzFileCheckMesh(mesh->nNodes, mesh->nElements, mesh->nodes,
                          mesh->nodes,
                          (mesh->elements) ? mesh->elements[0].nodes : NULL,
                          sizeof(WlzMeshElement));
}

WlzErrorNum WlzWriteMeshTransform(FILE *fp, WlzMeshTransform *mesh)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(mesh == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  WlzErrorNum errNum = WlzFileCheckMeshTransform(mesh);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzWriteInt(mesh->nElements, fp) || !WlzWriteInt(mesh->nNodes, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  /* Only what the reader reads: any block after the elements would be
   * taken for the record that follows (the next member of a compound
   * array). */
  float f[4 * WLZ_FILE_WARP_CHUNK];
  for(int i = 0; i < mesh->nNodes && errNum == WLZ_ERR_NONE;)
  {
    int k = (mesh->nNodes - i < WLZ_FILE_WARP_CHUNK) ? mesh->nNodes - i
                                                     : WLZ_FILE_WARP_CHUNK;
    for(int j = 0; j < k; ++j)
    {
      const WlzMeshNode *nod = mesh->nodes + i + j;
      f[4 * j] = (float)nod->position.vtX;
      f[4 * j + 1] = (float)nod->position.vtY;
      f[4 * j + 2] = (float)nod->displacement.vtX;
      f[4 * j + 3] = (float)nod->displacement.vtY;
    }
    errNum = WlzFileWriteValues(fp, f, WLZ_GREY_FLOAT, WLZ_FILE_ENC_F32V,
                                4 * (size_t)k);
    i += k;
  }
  int v[7 * WLZ_FILE_WARP_CHUNK];
  for(int i = 0; i < mesh->nElements && errNum == WLZ_ERR_NONE;)
  {
    int k = (mesh->nElements - i < WLZ_FILE_WARP_CHUNK) ? mesh->nElements - i
                                                        : WLZ_FILE_WARP_CHUNK;
    for(int j = 0; j < k; ++j)
    {
      const WlzMeshElement *elm = mesh->elements + i + j;
      v[7 * j] = elm->idx;
      for(int c = 0; c < 3; ++c)
      {
        v[7 * j + 1 + c] = elm->nodes[c];
        v[7 * j + 4 + c] = elm->neighbours[c];
      }
    }
    errNum = WlzFileWriteValues(fp, v, WLZ_GREY_INT, WLZ_FILE_ENC_I32,
                                7 * (size_t)k);
    i += k;
  }
  return errNum;
}
