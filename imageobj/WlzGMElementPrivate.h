#ifndef WLZGMELEMENTPRIVATE_H
#define WLZGMELEMENTPRIVATE_H
/*
 * Internal to the geometric model sources: deletion of an element of any
 * kind, found from its type code, so that a construction that fails part-way
 * can give back every element it made for the simplex; conversions into
 * integer geometry; the degenerate test of the 3D construction and the
 * exact forms of its geometric tests; the lookup of a triangle's three
 * corners, and of the edges between them, at once; and, for the tests, the
 * edge lookups with their cost counted.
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

/* Whether the ring entered at a holds fewer members than the ring entered
 * at b.  The two are walked side by side until the shorter one closes, so
 * the answer costs no more than the shorter ring, which moving or
 * relabelling its members costs anyway. */
template <typename T>
static inline int WlzGMRingShorter(const T *a, const T *b)
{
  const T *x = a, *y = b;
  do
  {
    x = x->next;
    y = y->next;
  } while(x != a && y != b);
  return x == a && y != b;
}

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

/* Exact forms of the geometric tests of the 3D construction, for any
 * finite doubles (WlzGeomExact.cpp); the quick forms below and in the
 * radial ordering settle all but a few inputs in plain doubles first.
 *
 * WlzGeomTriangleAreaSqAtMostExact3D: whether the squared length of
 * (p1 - p0) x (p2 - p0), worked out exactly from the given doubles, is at
 * most tolSq.  The exact value is the same from every corner, so the same
 * corners in any order give the same answer.  A corner that is not finite
 * counts as degenerate.
 *
 * WlzGeomTripleSignExact3D: the sign (-1, 0, 1) of the triple product
 * (v0 - v1) . ((v2 - v3) x (v4 - v5)), worked out exactly; 0 when a
 * position is not finite.
 *
 * WlzGeomCrossIsZeroExact3D: whether (a0 - a1) x (b0 - b1) is exactly
 * zero (the two differences parallel, or one of them zero); 1 when a
 * position is not finite. */
int WlzGeomTriangleAreaSqAtMostExact3D(WlzDVertex3 p0, WlzDVertex3 p1,
                                       WlzDVertex3 p2, double tolSq);
int WlzGeomTripleSignExact3D(const WlzDVertex3 v[6]);
int WlzGeomCrossIsZeroExact3D(WlzDVertex3 a0, WlzDVertex3 a1, WlzDVertex3 b0,
                              WlzDVertex3 b1);

/* The answer of WlzGeomTriangleAreaSqAtMostExact3D, given at once in plain
 * doubles for the triangles that are plainly degenerate or plainly not.
 * The squared area is formed from corner 0 as WlzGeomTriangleAreaSq3D
 * forms it.  With s the largest sum of the magnitudes of the two sides'
 * components in one coordinate, each component of the cross product is
 * off by at most 4 eps s^2 (two differences, a product and a subtraction
 * rounded, eps = 2^-53) and at most s^2 in size, so the rounded squared
 * area lies within about 33 eps s^4 of the exact one; where it lies
 * further than 64 eps s^4 from tolSq, the exact answer is its answer.  The
 * range of s keeps every product finite and what underflows to the
 * subnormals (an absolute error of at most 2^-1074 a product) far below
 * that margin; triangles outside it, or that close to the tolerance, are
 * worked out exactly.  The margin and tolerance are compared after one
 * rounding each, which cannot carry a double across the exact sum. */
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
    double margin = 0x1p-47 * s2 * s2; /* 64 eps s^4 */
    if(a > tolSq + margin)
    {
      return 0;
    }
    if(a < tolSq - margin)
    {
      return 1;
    }
  }
  return WlzGeomTriangleAreaSqAtMostExact3D(p0, p1, p2, tolSq);
}

#endif /* WLZGMELEMENTPRIVATE_H */
