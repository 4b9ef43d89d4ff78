#ifndef ALG_H
#define ALG_H
/*
 * The numerical layer: declarations.
 */
#include "AlgType.h"

/* ---- LU decomposition, substitution and inversion ---- */
AlgErrorNum AlgMatrixLUDecomp(double **a, int n, int *indx, double *evenOdd);
AlgErrorNum AlgMatrixLUBackSub(double **a, int n, int *indx, double *b);
AlgErrorNum AlgMatrixLUSolve(double **a, int n, double *b, int nB);
AlgErrorNum AlgMatrixLUInvert(double **a, int n);

#endif /* ALG_H */
