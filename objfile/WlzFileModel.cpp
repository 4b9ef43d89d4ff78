/*
 * Geometric-model records: u8 model type (1..6), u8 0, i32 nVertices, i32
 * nSimplices, the vertices (2D: y, x; 3D: x, y, z; i32 for the integer
 * types, f64 otherwise, the N types followed by the normal), then the
 * simplices as 0-based vertex numbers, two per edge in 2D and three per
 * triangle in 3D.  No topology is stored: the writer numbers the live
 * vertices densely and the reader rebuilds the model with the model's own
 * construction, one simplex at a time.
 *
 * A record without vertices reads as no model, whatever its type, so a
 * contour without a model (as such a record reads, and as WlzContourNew
 * makes it) is written as the record of a WLZ_GMMOD_2D model with no
 * vertices and no simplices: the ten bytes 02 00, 0 and 0, which read back
 * as that same contour and are written again unchanged.
 */
#include "WlzFilePrivate.h"
#include "WlzGMElementPrivate.h"

/* Values of one vertex record, and whether they are integers. */
static int WlzFileModelVertexValues(int type, int *isInt)
{
  static const int values[7] = {0, 2, 2, 3, 3, 4, 6};
  *isInt = type == WLZ_GMMOD_2I || type == WLZ_GMMOD_3I;
  return values[type];
}

static int WlzFileModelIs2D(int type)
{
  return type == WLZ_GMMOD_2I || type == WLZ_GMMOD_2D ||
         type == WLZ_GMMOD_2N;
}

/* 1 for the model types there are records of. */
static int WlzFileModelTypeOk(int type)
{
  return type >= WLZ_GMMOD_2I && type <= WLZ_GMMOD_3N;
}

/* A model record the reader takes back: it knows no record for no model
 * and none of another type. */
static WlzErrorNum WlzFileCheckGMModel(const WlzGMModel *model)
{
  if(model == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(!WlzFileModelTypeOk(model->type))
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  return WLZ_ERR_NONE;
}

/* Vertex records and simplices moved per read or write. */
#define WLZ_FILE_MODEL_CHUNK 1024

/* Turns a face's corners, in their cyclic order, so that the reader's
 * construction, which decides whether a triangle is degenerate from the
 * corner listed first, keeps the face.  Within rounding of the tolerance
 * that answer can depend on the corner, and the face's loop use need not
 * start at the corner its triangle was made from; listed from a corner
 * that would skip it, a face of the model would be lost on reading.  The
 * turn keeps the face's orientation and is made only where it is needed;
 * a face that no corner keeps is listed as it stands. */
static void WlzFileModelKeptFirst(const WlzGMEdgeT *corner[3])
{
  WlzDVertex3 p[3];
  for(int j = 0; j < 3; ++j)
  {
    if(WlzGMVertexGetG3D(corner[j]->vertexT->diskT->vertex, &p[j]) !=
       WLZ_ERR_NONE)
    {
      return;
    }
  }
  for(int r = 0; r < 3; ++r)
  {
    if(!WlzGeomTriangleAreaSqAtMost3D(p[r], p[(r + 1) % 3], p[(r + 2) % 3],
                                      WlzGMDegenerateAreaSq3D))
    {
      const WlzGMEdgeT *c[3] = {corner[r], corner[(r + 1) % 3],
                                corner[(r + 2) % 3]};
      for(int j = 0; j < 3; ++j)
      {
        corner[j] = c[j];
      }
      return;
    }
  }
}

WlzErrorNum WlzWriteGMModel(FILE *fp, WlzGMModel *model)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzErrorNum checkErr = WlzFileCheckGMModel(model);
  if(checkErr != WLZ_ERR_NONE)
  {
    return checkErr;
  }
  int is2D = WlzFileModelIs2D(model->type);
  int isInt = 0;
  int nVal = WlzFileModelVertexValues(model->type, &isInt);
  int nCorner = is2D ? 2 : 3;
  const WlzGMResource *sRes = is2D ? &model->edgeRes : &model->faceRes;
  int nV = model->vertexRes.liveCount;
  if(!WlzFilePutByte(model->type, fp) || !WlzFilePutByte(0, fp) ||
     !WlzWriteInt(nV, fp) || !WlzWriteInt(sRes->liveCount, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  if(nV == 0)
  {
    return WLZ_ERR_NONE;
  }
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzGMIndexTable *table = WlzGMModelIndexTableNew(model, 1, &errNum);
  if(table == NULL)
  {
    return (errNum == WLZ_ERR_NONE) ? WLZ_ERR_MEM_ALLOC : errNum;
  }
  /* The vertices in slot order, the order of the dense numbering. */
  double dBuf[6 * WLZ_FILE_MODEL_CHUNK];
  int iBuf[6 * WLZ_FILE_MODEL_CHUNK];
  int k = 0;
  int nextV = model->vertexRes.nextIdx;
  for(int s = 0; s < nextV && errNum == WLZ_ERR_NONE; ++s)
  {
    const WlzGMVertex *v = (const WlzGMVertex *)AlcVectorItemAt(
        model->vertexRes.vector, (unsigned int)s);
    if(v != NULL && v->idx >= 0)
    {
      /* Each geometry record holds its members in file order after its
       * type and index. */
      const WlzGMVertexGU g = v->geometry;
      if(isInt)
      {
        const int *src = (model->type == WLZ_GMMOD_2I)
                             ? &g.vg2I->position.vtY
                             : &g.vg3I->position.vtX;
        for(int j = 0; j < nVal; ++j)
        {
          iBuf[nVal * k + j] = src[j];
        }
      }
      else
      {
        const double *src =
            (model->type == WLZ_GMMOD_2D)   ? &g.vg2D->position.vtY
            : (model->type == WLZ_GMMOD_2N) ? &g.vg2N->position.vtY
            : (model->type == WLZ_GMMOD_3D) ? &g.vg3D->position.vtX
                                            : &g.vg3N->position.vtX;
        for(int j = 0; j < nVal; ++j)
        {
          dBuf[nVal * k + j] = src[j];
        }
      }
      ++k;
    }
    if(k == WLZ_FILE_MODEL_CHUNK || (k > 0 && s == nextV - 1))
    {
      errNum = isInt ? WlzFileWriteValues(fp, iBuf, WLZ_GREY_INT,
                                          WLZ_FILE_ENC_I32,
                                          (size_t)(nVal * k))
                     : WlzFileWriteValues(fp, dBuf, WLZ_GREY_DOUBLE,
                                          WLZ_FILE_ENC_F64,
                                          (size_t)(nVal * k));
      k = 0;
    }
  }
  /* The simplices: an edge from the vertex of its use to that of the
   * opposite use; a triangle through the vertices of its loop use's first
   * edge use, the next and the previous, so in the face's own order. */
  const int *num = table->vertex.idx;
  int nextS = sRes->nextIdx;
  k = 0;
  for(int s = 0; s < nextS && errNum == WLZ_ERR_NONE; ++s)
  {
    const WlzGMCore *c = (const WlzGMCore *)AlcVectorItemAt(
        sRes->vector, (unsigned int)s);
    if(c != NULL && c->idx >= 0)
    {
      const WlzGMEdgeT *et = is2D ? ((const WlzGMEdge *)c)->edgeT
                                  : ((const WlzGMFace *)c)->loopT->edgeT;
      const WlzGMEdgeT *corner[3] = {et, is2D ? et->opposite : et->next,
                                     et->prev};
      if(!is2D)
      {
        WlzFileModelKeptFirst(corner);
      }
      for(int j = 0; j < nCorner; ++j)
      {
        iBuf[nCorner * k + j] = num[corner[j]->vertexT->diskT->vertex->idx];
      }
      ++k;
    }
    if(k == WLZ_FILE_MODEL_CHUNK || (k > 0 && s == nextS - 1))
    {
      errNum = WlzFileWriteValues(fp, iBuf, WLZ_GREY_INT, WLZ_FILE_ENC_I32,
                                  (size_t)(nCorner * k));
      k = 0;
    }
  }
  WlzGMModelIndexTableFree(table);
  return errNum;
}

/* Adds simplex i of the work array's vertices w (nVal values each) with
 * the corners c. */
static WlzErrorNum WlzFileModelAddSimplex(WlzGMModel *model, const double *w,
                                          int nVal, const int *c)
{
  switch(model->type)
  {
    case WLZ_GMMOD_2I: /* FALLTHROUGH */
    case WLZ_GMMOD_2D: /* FALLTHROUGH */
    case WLZ_GMMOD_2N:
    {
      WlzDVertex2 pos[2], nrm[2];
      for(int j = 0; j < 2; ++j)
      {
        const double *v = w + (size_t)nVal * (size_t)c[j];
        pos[j].vtY = v[0];
        pos[j].vtX = v[1];
        if(nVal == 4)
        {
          nrm[j].vtY = v[2];
          nrm[j].vtX = v[3];
        }
      }
      return (nVal == 4) ? WlzGMModelConstructSimplex2N(model, pos, nrm)
                         : WlzGMModelConstructSimplex2D(model, pos);
    }
    default:
    {
      WlzDVertex3 pos[3], nrm[3];
      for(int j = 0; j < 3; ++j)
      {
        const double *v = w + (size_t)nVal * (size_t)c[j];
        pos[j].vtX = v[0];
        pos[j].vtY = v[1];
        pos[j].vtZ = v[2];
        if(nVal == 6)
        {
          nrm[j].vtX = v[3];
          nrm[j].vtY = v[4];
          nrm[j].vtZ = v[5];
        }
      }
      return (nVal == 6) ? WlzGMModelConstructSimplex3N(model, pos, nrm)
                         : WlzGMModelConstructSimplex3D(model, pos);
    }
  }
}

WlzGMModel *WlzFileReadGMModel(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzGMModel *model = NULL;
  int type = (fp) ? fgetc(fp) : EOF;
  if(fp == NULL)
  {
    errNum = WLZ_ERR_PARAM_NULL;
  }
  else if(type == EOF || type == 0)
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  else if(!WlzFileModelTypeOk(type))
  {
    errNum = WLZ_ERR_DOMAIN_TYPE;
  }
  else
  {
    (void)fgetc(fp); /* reserved */
    int nV = WlzReadInt(fp);
    int nS = WlzReadInt(fp);
    int isInt = 0;
    int nVal = WlzFileModelVertexValues(type, &isInt);
    int nCorner = WlzFileModelIs2D(type) ? 2 : 3;
    int64_t vBytes = 0, sBytes = 0, total = 0;
    WlzFileStage stage = {fp, NULL, 0, 0, 0};
    if(feof(fp) || nV < 0)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(nV > 0)
    {
      /* The vertices are made sure of (weighed against the bytes left, or
       * staged as they arrive) before the hash is sized by their count, so
       * that it is never larger than the file can justify; the simplices
       * then cost only the model that each one builds as it arrives, and
       * the first bad one gives its error whether or not the stream could
       * have held them all. */
      if(!WlzCheckedBytes(nV, (int64_t)nVal * (isInt ? 4 : 8), &vBytes) ||
         !WlzCheckedBytes(nS, (int64_t)nCorner * 4, &sBytes) ||
         !WlzCheckedAdd(vBytes, sBytes, &total))
      {
        errNum = WLZ_ERR_READ_INCOMPLETE;
      }
      if(errNum == WLZ_ERR_NONE)
      {
        errNum = WlzFileStageCount(ctx, &stage, vBytes, 1);
      }
      double *w = NULL;
      if(errNum == WLZ_ERR_NONE)
      {
        model = WlzGMModelNew((WlzGMModelType)type, 0,
                              (nV < 1024) ? 1024 : nV, &errNum);
      }
      if(errNum == WLZ_ERR_NONE &&
         (w = (double *)WlzCheckedMalloc(nV, (int64_t)nVal * 8, 0)) == NULL)
      {
        errNum = WLZ_ERR_MEM_ALLOC;
      }
      if(errNum == WLZ_ERR_NONE)
      {
        size_t n = (size_t)nV * (size_t)nVal;
        if(isInt)
        {
          /* Integers a chunk at a time, widened into the work array. */
          int iw[6 * WLZ_FILE_MODEL_CHUNK];
          for(size_t i = 0; i < n && errNum == WLZ_ERR_NONE;)
          {
            size_t k = (n - i < sizeof(iw) / sizeof(iw[0]))
                           ? n - i : sizeof(iw) / sizeof(iw[0]);
            errNum = WlzFileStageValues(&stage, iw, WLZ_GREY_INT,
                                        WLZ_FILE_ENC_I32, k);
            for(size_t j = 0; j < k && errNum == WLZ_ERR_NONE; ++j, ++i)
            {
              w[i] = iw[j];
            }
          }
        }
        else
        {
          errNum = WlzFileStageValues(&stage, w, WLZ_GREY_DOUBLE,
                                      WLZ_FILE_ENC_F64, n);
        }
      }
      /* The simplices a chunk at a time; each is taken as it would be
       * alone, so that a bad one gives its error even when the stream ends
       * later in its chunk. */
      int c[3 * WLZ_FILE_MODEL_CHUNK];
      unsigned char cb[3 * 4 * WLZ_FILE_MODEL_CHUNK];
      for(int i = 0; i < nS && errNum == WLZ_ERR_NONE;)
      {
        int k = (nS - i < WLZ_FILE_MODEL_CHUNK) ? nS - i
                                                : WLZ_FILE_MODEL_CHUNK;
        size_t want = (size_t)(4 * nCorner * k);
        size_t got = WlzFileGetBytes(cb, want, fp);
        int whole = (int)(got / (size_t)(4 * nCorner));
        WlzFileDecodeValues(c, WLZ_GREY_INT, WLZ_FILE_ENC_I32, cb,
                            (size_t)(nCorner * whole));
        if(whole < k)
        {
          k = whole;
          errNum = WLZ_ERR_READ_INCOMPLETE;
        }
        WlzErrorNum itemErr = WLZ_ERR_NONE;
        for(int j = 0; j < k && itemErr == WLZ_ERR_NONE; ++j, ++i)
        {
          const int *cj = c + nCorner * j;
          for(int m = 0; m < nCorner; ++m)
          {
            if(cj[m] < 0 || cj[m] >= nV)
            {
              itemErr = WLZ_ERR_GMELM_DATA;
            }
          }
          if(itemErr == WLZ_ERR_NONE)
          {
            itemErr = WlzFileModelAddSimplex(model, w, nVal, cj);
          }
        }
        errNum = (itemErr != WLZ_ERR_NONE) ? itemErr : errNum;
      }
      AlcMemFree(w);
      WlzFileStageFree(&stage);
      if(errNum != WLZ_ERR_NONE && model != NULL)
      {
        (void)WlzGMModelFree(model);
        model = NULL;
      }
    }
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return model;
}

WlzGMModel *WlzReadGMModel(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadGMModel(&ctx, dstErr);
}

WlzContour *WlzFileReadContour(WlzFileReadCtx *ctx, WlzErrorNum *dstErr)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzContour *ctr = NULL;
  int c = fgetc(ctx->fp);
  if(c == EOF)
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  else if(c == 0)
  {
    errNum = WLZ_ERR_EOO;
  }
  else if(c != WLZ_CONTOUR)
  {
    errNum = WLZ_ERR_DOMAIN_TYPE;
  }
  else if((ctr = WlzContourNew(&errNum)) != NULL)
  {
    /* A record without vertices leaves the contour without a model. */
    WlzGMModel *model = WlzFileReadGMModel(ctx, &errNum);
    if(model)
    {
      ctr->model = WlzAssignGMModel(model, NULL);
    }
    if(errNum != WLZ_ERR_NONE)
    {
      (void)WlzFreeContour(ctr);
      ctr = NULL;
    }
  }
  *dstErr = errNum;
  return ctr;
}

WlzErrorNum WlzFileCheckContour(const WlzContour *ctr)
{
  if(ctr == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(ctr->type != WLZ_CONTOUR)
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  return (ctr->model == NULL) ? WLZ_ERR_NONE : WlzFileCheckGMModel(ctr->model);
}

WlzErrorNum WlzFileWriteContour(FILE *fp, WlzContour *ctr)
{
  WlzErrorNum errNum = WlzFileCheckContour(ctr);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(WLZ_CONTOUR, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  if(ctr->model == NULL)
  {
    /* The record that reads back as no model. */
    if(!WlzFilePutByte(WLZ_GMMOD_2D, fp) || !WlzFilePutByte(0, fp) ||
       !WlzWriteInt(0, fp) || !WlzWriteInt(0, fp))
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
    return WLZ_ERR_NONE;
  }
  return WlzWriteGMModel(fp, ctr->model);
}
