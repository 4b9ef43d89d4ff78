/*
 * Affine transforms: making, copying, products, inverses and the mapping of
 * vertices and boxes.  A transform maps column vectors in homogeneous
 * coordinates; the 2D family (types 1..4) uses only the upper-left 3 x 3 of
 * its 4 x 4 matrix, the 3D family (types 5..8) all of it.
 */
#include "Wlz.h"

static int WlzAffineTransformIs2D(int type)
{
  return type >= 1 && type <= 4;
}

static int WlzAffineTransformIs3D(int type)
{
  return type >= 5 && type <= 8;
}

WlzAffineTransform *WlzAffineTransformNew(WlzTransformType type,
                                          WlzErrorNum *dstErr)
{
  WlzAffineTransform *trans = NULL;
  WlzErrorNum err = WLZ_ERR_NONE;
  if(!WlzAffineTransformIs2D(type) && !WlzAffineTransformIs3D(type))
  {
    err = WLZ_ERR_TRANSFORM_TYPE;
  }
  else if((trans = (WlzAffineTransform *)
           AlcMemCalloc(1, sizeof(WlzAffineTransform))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else if(AlcArray2DDoubleMake(&trans->mat, 4, 4) != ALC_ERR_NONE)
  {
    AlcMemFree(trans);
    trans = NULL;
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    trans->type = type;
    // Only the diagonal is written here. WlzAffineTransformMatrixSet overwrites just the
    // upper-left n x n, so for a 2D type row 3 and column 3 keep whatever this step leaves.
    for(int i = 0; i < 4; ++i)
    {
      trans->mat[i][i] = 1.0;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return trans;
}

WlzErrorNum WlzAffineTransformFree(WlzAffineTransform *trans)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  // The record and its matrix are released only when WlzUnlink returns nonzero. Otherwise the
  // error WlzUnlink stored in err is returned and the transform stays allocated.
  if(trans && WlzUnlink(&trans->linkcount, &err))
  {
    if(trans->mat)
    {
      (void)AlcArray2DFree(trans->mat);
    }
    /* Nothing is pushed on a transform's stack, but whatever a caller might
     * attach there dies with the transform. */
    if(trans->freeStack)
    {
      (void)AlcFreeStackFree(trans->freeStack);
    }
    AlcMemFree(trans);
  }
  return err;
}

WlzErrorNum WlzAffineTransformMatrixSet(WlzAffineTransform *trans,
                                        double **matrix)
{
  if(trans == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(matrix == NULL)
  {
    return WLZ_ERR_PARAM_DATA;
  }
  int n;
  if(WlzAffineTransformIs2D(trans->type))
  {
    n = 3;
  }
  else if(WlzAffineTransformIs3D(trans->type))
  {
    n = 4;
  }
  else
  {
    return WLZ_ERR_TRANSFORM_TYPE;
  }
  if(trans->mat == NULL)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  // Every row pointer is checked before any entry is copied, so a NULL row leaves trans->mat
  // exactly as it was.
  for(int i = 0; i < n; ++i)
  {
    if(matrix[i] == NULL)
    {
      return WLZ_ERR_PARAM_DATA;
    }
  }
  for(int i = 0; i < n; ++i)
  {
    for(int j = 0; j < n; ++j)
    {
      trans->mat[i][j] = matrix[i][j];
    }
  }
  return WLZ_ERR_NONE;
}

WlzAffineTransform *WlzAffineTransformFromMatrix(WlzTransformType type,
                                                 double **matrix,
                                                 WlzErrorNum *dstErr)
{
  WlzAffineTransform *trans = NULL;
  WlzErrorNum err = WLZ_ERR_NONE;
  if(matrix == NULL)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((trans = WlzAffineTransformNew(type, &err)) != NULL)
  {
    // If the matrix is refused, the transform just made is freed here, so the caller never
    // receives a partly set transform.
    err = WlzAffineTransformMatrixSet(trans, matrix);
    if(err != WLZ_ERR_NONE)
    {
      (void)WlzAffineTransformFree(trans);
      trans = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return trans;
}

WlzAffineTransform *WlzAffineTransformCopy(WlzAffineTransform *trans,
                                           WlzErrorNum *dstErr)
{
  if(trans == NULL)
  {
    WLZ_SET_ERR(dstErr, WLZ_ERR_DOMAIN_NULL);
    return NULL;
  }
  // The copy is rebuilt through WlzAffineTransformFromMatrix, so a 2D copy takes only the
  // upper-left 3 x 3 from trans. Its fourth row and column come from WlzAffineTransformNew.
  return WlzAffineTransformFromMatrix(trans->type, trans->mat, dstErr);
}

WlzAffineTransform *WlzAffineTransformProduct(WlzAffineTransform *t0,
                                              WlzAffineTransform *t1,
                                              WlzErrorNum *dstErr)
{
  WlzAffineTransform *prod = NULL;
  WlzErrorNum err = WLZ_ERR_NONE;
  int n = 0;
  if(t0 == NULL || t1 == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(t0->type != t1->type)
  {
    err = WLZ_ERR_TRANSFORM_TYPE;
  }
  else if(t0->type == WLZ_TRANSFORM_2D_AFFINE)
  {
    n = 3;
  }
  else if(t0->type == WLZ_TRANSFORM_3D_AFFINE)
  {
    n = 4;
  }
  else
  {
    err = WLZ_ERR_TRANSFORM_TYPE;
  }
  if(err == WLZ_ERR_NONE && (t0->mat == NULL || t1->mat == NULL))
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  if(err == WLZ_ERR_NONE &&
     (prod = WlzAffineTransformNew(t0->type, &err)) != NULL)
  {
    /* t1 x t0: t0 is applied first. */
    for(int i = 0; i < n; ++i)
    {
      for(int j = 0; j < n; ++j)
      {
        double sum = 0.0;
        for(int k = 0; k < n; ++k)
        {
          // Entry (i, j) is row i of t1 times column j of t0, so prod maps v to t1(t0 v). For
          // example, with t0 translating x by 2 and t1 scaling x by 3, x = 1 goes to 3 * (1 + 2) =
          // 9.
          sum += t1->mat[i][k] * t0->mat[k][j];
        }
        prod->mat[i][j] = sum;
      }
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return prod;
}

WlzAffineTransform *WlzAffineTransformInverse(WlzAffineTransform *trans,
                                              WlzErrorNum *dstErr)
{
  WlzAffineTransform *inv = NULL;
  WlzErrorNum err = WLZ_ERR_NONE;
  if(trans == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if((inv = WlzAffineTransformCopy(trans, &err)) != NULL)
  {
    // The copy has already refused types outside 1..8, so any type that is not 2D here is 3D. For
    // a 2D transform only the upper-left 3 x 3 is inverted in place.
    int n = WlzAffineTransformIs2D(inv->type) ? 3 : 4;
    if(AlgMatrixLUInvert(inv->mat, n) != ALG_ERR_NONE)
    {
      (void)WlzAffineTransformFree(inv);
      inv = NULL;
      // The LU inversion failed, as it does for a singular matrix, so there is no inverse to
      // return.
      err = WLZ_ERR_TRANSFORM_DATA;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return inv;
}

/* The checks shared by the vertex transforms: the code for a transform that
 * cannot map a vertex, WLZ_ERR_NONE otherwise.  With an error the vertex is
 * returned unchanged. */
static WlzErrorNum WlzAffineTransformCheck(WlzAffineTransform *trans,
                                           int allow3D)
{
  if(trans == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  // With allow3D zero only the 2D family passes, which is how WlzAffineTransformVertexD2 refuses a
  // 3D transform.
  if(!WlzAffineTransformIs2D(trans->type) &&
     !(allow3D && WlzAffineTransformIs3D(trans->type)))
  {
    return WLZ_ERR_TRANSFORM_TYPE;
  }
  if(trans->mat == NULL)
  {
    return WLZ_ERR_PARAM_DATA;
  }
  return WLZ_ERR_NONE;
}

/* x' and y' of a 2D-family matrix, summed in the order written. */
static void WlzAffineTransformXY2D(double **m, double x, double y,
                                   double *dstX, double *dstY)
{
  *dstX = (m[0][1] * y + m[0][0] * x) + m[0][2];
  *dstY = (m[1][1] * y + m[1][0] * x) + m[1][2];
}

WlzDVertex2 WlzAffineTransformVertexD2(WlzAffineTransform *trans,
                                       WlzDVertex2 vtx, WlzErrorNum *dstErr)
{
  // dst starts as a copy of vtx, so on any error the caller gets the vertex back unchanged
  // alongside the error code.
  WlzDVertex2 dst = vtx;
  WlzErrorNum err = WlzAffineTransformCheck(trans, 0);
  if(err == WLZ_ERR_NONE)
  {
    // Only the first two rows are used; the homogeneous coordinate is taken as 1 and the third row
    // is never read.
    WlzAffineTransformXY2D(trans->mat, vtx.vtX, vtx.vtY, &dst.vtX, &dst.vtY);
  }
  WLZ_SET_ERR(dstErr, err);
  return dst;
}

WlzDVertex3 WlzAffineTransformVertexD3(WlzAffineTransform *trans,
                                       WlzDVertex3 vtx, WlzErrorNum *dstErr)
{
  WlzDVertex3 dst = vtx;
  WlzErrorNum err = WlzAffineTransformCheck(trans, 1);
  if(err == WLZ_ERR_NONE)
  {
    double **m = trans->mat;
    if(WlzAffineTransformIs2D(trans->type))
    {
      /* A 2D transform maps within each plane: z passes through, so the
       * plane of a point and the plane range of a box are kept. */
      WlzAffineTransformXY2D(m, vtx.vtX, vtx.vtY, &dst.vtX, &dst.vtY);
      dst.vtZ = vtx.vtZ;
    }
    else
    {
      // Column 3 holds the translation. For example, m[0][0] = 1 with m[0][3] = 5 maps x = 1 to 6.
      // The fourth row is never read.
      dst.vtX = ((m[0][2] * vtx.vtZ + m[0][1] * vtx.vtY) +
                 m[0][0] * vtx.vtX) + m[0][3];
      dst.vtY = ((m[1][2] * vtx.vtZ + m[1][1] * vtx.vtY) +
                 m[1][0] * vtx.vtX) + m[1][3];
      dst.vtZ = ((m[2][2] * vtx.vtZ + m[2][1] * vtx.vtY) +
                 m[2][0] * vtx.vtX) + m[2][3];
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return dst;
}

WlzDBox3 WlzAffineTransformBBoxD3(WlzAffineTransform *trans, WlzDBox3 box,
                                  WlzErrorNum *dstErr)
{
  WlzDBox3 dst = box;
  WlzErrorNum err = WLZ_ERR_NONE;
  // The loop maps the eight corners and stops at the first error. Bit 0 of c picks x, bit 1 picks
  // y and bit 2 picks z, so c = 5 (binary 101) is (xMax, yMin, zMax).
  for(int c = 0; c < 8 && err == WLZ_ERR_NONE; ++c)
  {
    /* x varies fastest, then y, then z. */
    WlzDVertex3 v;
    v.vtX = (c & 1) ? box.xMax : box.xMin;
    v.vtY = (c & 2) ? box.yMax : box.yMin;
    v.vtZ = (c & 4) ? box.zMax : box.zMin;
    v = WlzAffineTransformVertexD3(trans, v, &err);
    if(err != WLZ_ERR_NONE)
    {
      // Discards any corners already merged, so a failure returns the input box untouched.
      dst = box;
    }
    else if(c == 0)
    {
      // The first mapped corner seeds both ends of every range, so the result never depends on the
      // initial values in box.
      dst.xMin = dst.xMax = v.vtX;
      dst.yMin = dst.yMax = v.vtY;
      dst.zMin = dst.zMax = v.vtZ;
    }
    else
    {
      // The else-if is sound because xMin <= xMax always holds after the seed, so no value can be
      // both below the minimum and above the maximum.
      if(v.vtX < dst.xMin) dst.xMin = v.vtX;
      else if(v.vtX > dst.xMax) dst.xMax = v.vtX;
      if(v.vtY < dst.yMin) dst.yMin = v.vtY;
      else if(v.vtY > dst.yMax) dst.yMax = v.vtY;
      if(v.vtZ < dst.zMin) dst.zMin = v.vtZ;
      else if(v.vtZ > dst.zMax) dst.zMax = v.vtZ;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return dst;
}
