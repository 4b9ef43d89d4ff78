/*
 * LU decomposition (Crout's method with implicit row scaling and partial
 * pivoting), forward and back substitution, solving for several right-hand
 * sides and inversion in place.  Matrices are arrays of n row pointers, each
 * to n doubles.
 *
 * A singular matrix is always reported: the decomposition works on a private
 * copy and only writes the caller's matrix once every pivot has proved
 * usable, so a failure never leaves the matrix half-changed and a near-zero
 * pivot is never divided by.
 */
#include <float.h>
#include <math.h>
#include <string.h>

#include "Alc.h"
#include "Alg.h"
#include "WlzCheckedPrivate.h"

/* 1 when every one of the n row pointers is set. */
static int AlgMatrixRowsValid(double **a, int n)
{
  for(int i = 0; i < n; ++i)
  {
    if(a[i] == NULL) return 0;
  }
  return 1;
}

AlgErrorNum AlgMatrixLUDecomp(double **a, int n, int *indx, double *evenOdd)
{
  if(a == NULL || a[0] == NULL || n < 1 || indx == NULL ||
     !AlgMatrixRowsValid(a, n))
  {
    return ALG_ERR_ARG;
  }
  const double eps = DBL_EPSILON;
  /* A pivot no larger than the rounding error of the sum that formed it is
   * noise left by an exactly singular matrix, not information.  The test is
   * relative to the terms of that sum, so it does not depend on how rows or
   * columns (a large translation, a small scale) are scaled. */
  const double noise = n * DBL_EPSILON;
  int64_t nn;
  if(!WlzCheckedMul(n, n, &nn)) return ALG_ERR_ARG;
  int64_t nWork;
  if(!WlzCheckedAdd(nn, n, &nWork)) return ALG_ERR_ARG;
  if(!WlzCheckedAdd(nWork, n, &nWork)) return ALG_ERR_ARG;
  double *work = (double *)WlzCheckedCalloc(nWork, sizeof(double), 0);
  int *piv = (int *)WlzCheckedCalloc(n, sizeof(int), 0);
  if(work == NULL || piv == NULL)
  {
    AlcMemFree(work);
    AlcMemFree(piv);
    return ALG_ERR_ALLOC;
  }
  double *vv = work;        /* row scales */
  double *mag = work + n;   /* per row: the size of the terms of its sum */
  double *w = work + 2 * n; /* the copy being decomposed, row by row */
  AlgErrorNum err = ALG_ERR_NONE;
  for(int i = 0; i < n; ++i)
  {
    memcpy(w + (size_t)i * n, a[i], sizeof(double) * (size_t)n);
  }
  for(int i = 0; i < n && err == ALG_ERR_NONE; ++i)
  {
    double big = 0.0;
    for(int j = 0; j < n; ++j)
    {
      double t = fabs(w[(size_t)i * n + j]);
      if(t > big) big = t;
    }
    if(big <= eps)
    {
      err = ALG_ERR_SINGULAR;
    }
    else
    {
      vv[i] = 1.0 / big;
    }
  }
  double parity = 1.0;
  for(int j = 0; j < n && err == ALG_ERR_NONE; ++j)
  {
    for(int i = 0; i < j; ++i)
    {
      double sum = w[(size_t)i * n + j];
      for(int k = 0; k < i; ++k)
      {
        sum -= w[(size_t)i * n + k] * w[(size_t)k * n + j];
      }
      w[(size_t)i * n + j] = sum;
    }
    double big = 0.0;
    int iMax = j;
    for(int i = j; i < n; ++i)
    {
      double sum = w[(size_t)i * n + j];
      double size = fabs(sum);
      for(int k = 0; k < j; ++k)
      {
        double term = w[(size_t)i * n + k] * w[(size_t)k * n + j];
        sum -= term;
        size += fabs(term);
      }
      w[(size_t)i * n + j] = sum;
      mag[i] = size;
      double merit = vv[i] * fabs(sum);
      if(merit >= big) /* ties go to the later row */
      {
        big = merit;
        iMax = i;
      }
    }
    if(iMax != j)
    {
      for(int k = 0; k < n; ++k)
      {
        double t = w[(size_t)iMax * n + k];
        w[(size_t)iMax * n + k] = w[(size_t)j * n + k];
        w[(size_t)j * n + k] = t;
      }
      vv[iMax] = vv[j];
      mag[j] = mag[iMax];
      parity = -parity;
    }
    piv[j] = iMax;
    double pivot = w[(size_t)j * n + j];
    /* Written so that a NaN pivot is refused too. */
    if(!(fabs(pivot) > eps) || !(fabs(pivot) > noise * mag[j]))
    {
      err = ALG_ERR_SINGULAR;
    }
    else if(j < n - 1)
    {
      double inv = 1.0 / pivot;
      for(int i = j + 1; i < n; ++i)
      {
        w[(size_t)i * n + j] *= inv;
      }
    }
  }
  if(err == ALG_ERR_NONE)
  {
    for(int i = 0; i < n; ++i)
    {
      memcpy(a[i], w + (size_t)i * n, sizeof(double) * (size_t)n);
      indx[i] = piv[i];
    }
    if(evenOdd != NULL) *evenOdd = parity;
  }
  AlcMemFree(piv);
  AlcMemFree(work);
  return err;
}

AlgErrorNum AlgMatrixLUBackSub(double **a, int n, int *indx, double *b)
{
  if(a == NULL || a[0] == NULL || n < 1 || indx == NULL || b == NULL ||
     !AlgMatrixRowsValid(a, n))
  {
    return ALG_ERR_ARG;
  }
  /* The permutation comes from the caller: an index outside the matrix
   * would read and write beyond b. */
  for(int i = 0; i < n; ++i)
  {
    if(indx[i] < 0 || indx[i] >= n) return ALG_ERR_ARG;
  }
  const double eps = DBL_EPSILON;
  /* A factor no decomposition here would have produced: dividing by its
   * zero diagonal would hand back infinities as a solution. */
  for(int i = 0; i < n; ++i)
  {
    if(!(fabs(a[i][i]) > eps)) return ALG_ERR_SINGULAR;
  }
  int first = -1; /* first significant position of b, once known */
  for(int i = 0; i < n; ++i)
  {
    int p = indx[i];
    double s = b[p];
    b[p] = b[i];
    if(first >= 0)
    {
      for(int k = first; k < i; ++k)
      {
        s -= a[i][k] * b[k];
      }
    }
    else if(s < -eps || s > eps)
    {
      first = i;
    }
    b[i] = s;
  }
  for(int i = n - 1; i >= 0; --i)
  {
    double s = b[i];
    for(int k = i + 1; k < n; ++k)
    {
      s -= a[i][k] * b[k];
    }
    b[i] = s / a[i][i];
  }
  return ALG_ERR_NONE;
}

AlgErrorNum AlgMatrixLUSolve(double **a, int n, double *b, int nB)
{
  if(a == NULL || a[0] == NULL || n < 1 || b == NULL || nB < 1)
  {
    return ALG_ERR_ARG;
  }
  int *indx = (int *)WlzCheckedCalloc(n, sizeof(int), 0);
  if(indx == NULL) return ALG_ERR_ALLOC;
  AlgErrorNum err = AlgMatrixLUDecomp(a, n, indx, NULL);
  for(int i = 0; i < nB && err == ALG_ERR_NONE; ++i)
  {
    err = AlgMatrixLUBackSub(a, n, indx, b + (size_t)i * n);
  }
  AlcMemFree(indx);
  return err;
}

AlgErrorNum AlgMatrixLUInvert(double **a, int n)
{
  if(a == NULL || a[0] == NULL || n < 1 || !AlgMatrixRowsValid(a, n))
  {
    return ALG_ERR_ARG;
  }
  int64_t nn;
  int64_t nWork;
  if(!WlzCheckedMul(n, n, &nn) || !WlzCheckedMul(nn, 2, &nWork))
  {
    return ALG_ERR_ARG;
  }
  /* The unit vectors and a copy of the matrix: the caller's matrix is
   * written only once the whole inverse is known to be finite. */
  double *work = (double *)WlzCheckedCalloc(nWork, sizeof(double), 0);
  double **rows = (double **)WlzCheckedCalloc(n, sizeof(double *), 0);
  if(work == NULL || rows == NULL)
  {
    AlcMemFree(work);
    AlcMemFree(rows);
    return ALG_ERR_ALLOC;
  }
  double *unit = work;
  double *copy = work + nn;
  for(int i = 0; i < n; ++i)
  {
    unit[(size_t)i * n + i] = 1.0;
    rows[i] = copy + (size_t)i * n;
    memcpy(rows[i], a[i], sizeof(double) * (size_t)n);
  }
  AlgErrorNum err = AlgMatrixLUSolve(rows, n, unit, n);
  for(int64_t k = 0; k < nn && err == ALG_ERR_NONE; ++k)
  {
    /* Overflow to infinity means the matrix is singular for all uses. */
    if(!isfinite(unit[k])) err = ALG_ERR_SINGULAR;
  }
  if(err == ALG_ERR_NONE)
  {
    for(int i = 0; i < n; ++i)
    {
      for(int j = 0; j < n; ++j)
      {
        a[i][j] = unit[(size_t)j * n + i];
      }
    }
  }
  AlcMemFree(rows);
  AlcMemFree(work);
  return err;
}
