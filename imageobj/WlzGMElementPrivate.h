#ifndef WLZGMELEMENTPRIVATE_H
#define WLZGMELEMENTPRIVATE_H
/*
 * Internal to the geometric model sources: deletion of an element of any
 * kind, found from its type code, so that a construction that fails part-way
 * can give back every element it made for the simplex; conversions into
 * integer geometry; the degenerate test of the 3D construction; the
 * lookup of a triangle's three corners, and of the edges between them, at
 * once; and, for the tests, the edge lookups with their cost counted.
 */
#include <limits.h>
#include <math.h>
#include "Wlz.h"

/* Deletes one element (vertex, vertex use, disk, edge, edge use, face, loop
 * use or shell) in place, as the public deleters do: FREE callbacks, idx
 * complemented, live counts lowered; a vertex or shell takes its geometry
 * record with it.  NULL elements and deleted ones are skipped. */
WlzErrorNum WlzGMModelDeleteElm(WlzGMModel *model, void *elm);

/* Looks up n (at most 3) positions at once into dst, each exactly as
 * WlzGMModelMatchVertexG3D would: the vertex at the position, or NULL. */
void WlzGMModelMatchVerticesG3D(WlzGMModel *model, int n,
                                const WlzDVertex3 *pos, WlzGMVertex **dst);

/* The edges between the corners of a triangle, e[i] between v[i] and
 * v[(i + 1) % 3], each exactly as WlzGMVertexCommonEdge would find it. */
void WlzGMVertexCommonEdges3(WlzGMVertex *const v[3], WlzGMEdge *e[3]);

/* For the tests: the same two lookups, each adding to *steps the number of
 * uses and disks its walks visited, so that what a lookup costs can be
 * checked without timing it. */
WlzGMEdge *WlzGMVertexCommonEdgeSteps(WlzGMVertex *a, WlzGMVertex *b,
                                      long *steps);
void WlzGMVertexCommonEdges3Steps(WlzGMVertex *const v[3], WlzGMEdge *e[3],
                                  long *steps);

/* The elements one construction step has made so far, so that a step that
 * fails part-way deletes them again and leaves no live element linked to
 * nothing. */
typedef struct _WlzGMMade
{
  void *elm[16];
  int n;
} WlzGMMade;

/* Notes a newly made element (NULL is not noted) and hands it back. */
static inline void *WlzGMMadeAdd(WlzGMMade *made, void *elm)
{
  if(elm && made->n < 16)
  {
    made->elm[made->n++] = elm;
  }
  return elm;
}

/* Deletes every noted element, the latest first. */
static inline void WlzGMMadeUndo(WlzGMModel *model, WlzGMMade *made)
{
  while(made->n > 0)
  {
    (void)WlzGMModelDeleteElm(model, made->elm[--(made->n)]);
  }
}

/* Puts a new shell into the model's ring of shells, right after the
 * model's first shell, which stays first; a model without shells gets it
 * as its first. */
static inline void WlzGMModelInsertShell(WlzGMModel *model, WlzGMShell *shell)
{
  shell->parent = model;
  WlzGMShell *f = model->child;
  if(f == NULL)
  {
    shell->next = shell->prev = shell;
    model->child = shell;
  }
  else
  {
    shell->prev = f;
    shell->next = f->next;
    f->next->prev = shell;
    f->next = shell;
  }
}

/* Conversions into integer geometry: truncation toward zero and rounding
 * half away from zero, both saturating at the 32-bit range (NaN gives 0),
 * so that no conversion is undefined. */
static inline int WlzGMTruncToInt(double v)
{
  if(!(v > -2147483649.0))
  {
    return (v != v) ? 0 : INT_MIN;
  }
  if(!(v < 2147483648.0))
  {
    return INT_MAX;
  }
  return (int)v;
}

static inline int WlzGMRoundToInt(double v)
{
  return WlzGMTruncToInt((v >= 0.0) ? v + 0.5 : v - 0.5);
}

/* Whether a model type is one of the 2D flavours. */
static inline int WlzGMModelTypeIs2D(int type)
{
  return type == WLZ_GMMOD_2I || type == WLZ_GMMOD_2D ||
         type == WLZ_GMMOD_2N;
}

static inline int WlzGMModelTypeValid(int type)
{
  return type >= WLZ_GMMOD_2I && type <= WLZ_GMMOD_3N;
}

/* Whether the squared double area of a triangle is at most tolSq, as
 * WlzGeomTriangleAreaSq3D would tell it were its exponent unbounded, for
 * any finite corners: no product overflows, so no NaN or infinity decides
 * it.  The sides are taken from a corner fixed by the triangle alone, so
 * the same corners in any order give the same answer; for corners whose
 * plain formula is exact from every corner (integer corners of moderate
 * size, for one) the answer is the plain formula's.  A NaN counts as
 * degenerate. */
int WlzGeomTriangleAreaSqAtMostFrom3D(WlzDVertex3 p0, WlzDVertex3 p1,
                                      WlzDVertex3 p2, double tolSq);

/* The same answer, given at once for the triangles that are plainly
 * degenerate or plainly not.  The squared area is first formed as it is
 * from corner 0.  With s the largest sum of the two sides' components
 * there, every side of the triangle, from whichever corner it is formed,
 * has components of at most about s, and the squared area formed from any
 * corner lies within 132 eps s^4 of the true one (eps = 2^-53).  So where
 * the value from corner 0 lies further than 320 eps s^4 from tolSq, the
 * corner that WlzGeomTriangleAreaSqAtMostFrom3D takes would give the same
 * answer.  The range of s keeps every product finite and what underflows
 * far below that bound; triangles outside it, or that close to the
 * tolerance, are left to WlzGeomTriangleAreaSqAtMostFrom3D. */
static inline int WlzGeomTriangleAreaSqAtMost3D(WlzDVertex3 p0,
                                                WlzDVertex3 p1,
                                                WlzDVertex3 p2, double tolSq)
{
  WlzDVertex3 u = {p1.vtX - p0.vtX, p1.vtY - p0.vtY, p1.vtZ - p0.vtZ};
  WlzDVertex3 v = {p2.vtX - p0.vtX, p2.vtY - p0.vtY, p2.vtZ - p0.vtZ};
  double sx = fabs(u.vtX) + fabs(v.vtX), sy = fabs(u.vtY) + fabs(v.vtY);
  double sz = fabs(u.vtZ) + fabs(v.vtZ);
  double s = (sx > sy) ? sx : sy;
  s = (sz > s) ? sz : s;
  if(s >= 0x1p-200 && s <= 0x1p199)
  {
    double cx = u.vtY * v.vtZ - u.vtZ * v.vtY;
    double cy = u.vtZ * v.vtX - u.vtX * v.vtZ;
    double cz = u.vtX * v.vtY - u.vtY * v.vtX;
    double a = cz * cz + cy * cy + cx * cx;
    double s2 = s * s;
    double margin = 0x1.4p-45 * s2 * s2; /* 320 eps s^4 */
    if(a > tolSq + margin)
    {
      return 0;
    }
    if(a < tolSq - margin)
    {
      return 1;
    }
  }
  return WlzGeomTriangleAreaSqAtMostFrom3D(p0, p1, p2, tolSq);
}

#endif /* WLZGMELEMENTPRIVATE_H */
