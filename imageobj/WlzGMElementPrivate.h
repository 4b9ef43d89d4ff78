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
 * finite doubles (WlzGeomExact.cpp); the radial ordering settles all but a
 * few inputs in plain doubles first, and the degenerate test below uses
 * the exact squared area only where its plain doubles overflow.
 *
 * WlzGeomTriangleAreaSqAtMostExact3D: whether the squared length of
 * (p1 - p0) x (p2 - p0), worked out exactly from the given doubles, is at
 * most tolSq.  The exact value is the same from every corner, so the same
 * corners in any order give the same answer.  A corner that is not finite
 * counts as degenerate.  The degenerate test below turns to it only where
 * the plain doubles overflow.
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

/* The squared double area of a triangle in plain doubles: u = p1 - p0,
 * v = p2 - p0, c = u x v and c.z^2 + c.y^2 + c.x^2, summed in that order.
 * WlzGeomTriangleAreaSq3D gives this value, and the degenerate test below
 * decides on it, so the two cannot differ. */
static inline double WlzGeomTriangleAreaSqPlain3D(WlzDVertex3 p0,
                                                  WlzDVertex3 p1,
                                                  WlzDVertex3 p2)
{
  WlzDVertex3 u = {p1.vtX - p0.vtX, p1.vtY - p0.vtY, p1.vtZ - p0.vtZ};
  WlzDVertex3 v = {p2.vtX - p0.vtX, p2.vtY - p0.vtY, p2.vtZ - p0.vtZ};
  double cx = u.vtY * v.vtZ - u.vtZ * v.vtY;
  double cy = u.vtZ * v.vtX - u.vtX * v.vtZ;
  double cz = u.vtX * v.vtY - u.vtY * v.vtX;
  return cz * cz + cy * cy + cx * cx;
}

/* Squared double areas at or below this make no triangle in the 3D
 * construction. */
static const double WlzGMDegenerateAreaSq3D = 1.0e-12;

/* The degenerate test of the 3D construction: whether the squared double
 * area from corner 0 is at most tolSq, a value equal to tolSq included.
 * That value is what every reader of the same corners in the same order
 * computes, so it is the one that decides, rounding and all; it can differ
 * between rotations of the same corners where it lies within rounding of
 * tolSq, or where one rotation's products cancel far more than another's.
 * An infinity or NaN in any step (a difference or product beyond the
 * double range) reaches the sum and leaves no value to compare; there the
 * exact squared area of the given doubles decides, against the same
 * tolerance, so a collinear triangle is degenerate and a real one kept at
 * every finite magnitude. */
static inline int WlzGeomTriangleAreaSqAtMost3D(WlzDVertex3 p0,
                                                WlzDVertex3 p1,
                                                WlzDVertex3 p2, double tolSq)
{
  double a = WlzGeomTriangleAreaSqPlain3D(p0, p1, p2);
  if(isfinite(a))
  {
    return !(a > tolSq);
  }
  return WlzGeomTriangleAreaSqAtMostExact3D(p0, p1, p2, tolSq);
}

#endif /* WLZGMELEMENTPRIVATE_H */
