/*
 * Two-dimensional double arrays: one zero-filled block of rows x cols
 * doubles with an array of row pointers into it.
 */
#include "Alc.h"

AlcErrorNum AlcArray2DDoubleMake(double ***dst, unsigned int rows,
                                 unsigned int cols)
{
  if(dst == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  *dst = NULL;
  if(rows == 0 || cols == 0)
  {
    return ALC_ERR_COUNT;
  }
  /* rows x cols may not fit 32 bits; AlcMemCalloc takes the two factors
   * separately only when one of them is a plain element size. */
  unsigned long long nElm = (unsigned long long)rows * cols;
  if(nElm > 0xffffffffull)
  {
    return ALC_ERR_ALLOC;
  }
  double *data = (double *)AlcMemCalloc((unsigned int)nElm, sizeof(double));
  double **rowPtrs = NULL;
  if(data)
  {
    rowPtrs = (double **)AlcMemCalloc(rows, sizeof(double *));
  }
  if(data == NULL || rowPtrs == NULL)
  {
    AlcMemFree(data);
    AlcMemFree(rowPtrs);
    return ALC_ERR_ALLOC;
  }
  for(unsigned int i = 0; i < rows; ++i)
  {
    rowPtrs[i] = data + (size_t)i * cols;
  }
  *dst = rowPtrs;
  return ALC_ERR_NONE;
}

AlcErrorNum AlcArray2DFree(double **array)
{
  if(array == NULL || array[0] == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  AlcMemFree(array[0]);
  AlcMemFree(array);
  return ALC_ERR_NONE;
}
