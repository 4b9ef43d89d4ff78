#ifndef ALGTYPE_H
#define ALGTYPE_H
/*
 * Status codes of the numerical layer.
 */

typedef enum _AlgErrorNum : int
{
  ALG_ERR_NONE = 0,
  ALG_ERR_ARG = 1,     /* a NULL matrix or vector, or a size below 1 */
  ALG_ERR_ALLOC = 2,   /* an allocation failed */
  ALG_ERR_SINGULAR = 3 /* a row whose largest magnitude is not above epsilon */
} AlgErrorNum;

#endif /* ALGTYPE_H */
