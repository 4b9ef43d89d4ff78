/*
 * Construction of 3D geometric models triangle by triangle: each triangle's
 * corners are matched against the model's vertices, the triangle is
 * classified by its known corners, the sides that are already edges and
 * the shells it touches, handed to one builder, and its face is oriented
 * so that the face's loop use runs through the corners in the caller's
 * cyclic order.
 */
#include <math.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

static const double WlzGMVertexTol3D = 1.0e-6;

static int WlzGMVertex3Finite(const WlzDVertex3 *p)
{
  return isfinite(p->vtX) && isfinite(p->vtY) && isfinite(p->vtZ);
}

/* The known corners first, in the caller's cyclic order, by known mask. */
static const int WlzGMKnownRotation[8][3] =
{
  {0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {0, 1, 2},
  {2, 0, 1}, {2, 0, 1}, {1, 2, 0}, {0, 1, 2}
};
static const int WlzGMKnownCount[8] = {0, 1, 1, 2, 1, 2, 2, 3};

/* All three corners known: by the sides that are edges and, where at most
 * one is, the number of distinct shells of the corners (two edges already
 * hold all three corners in one shell, so their shells are not read). */
static WlzErrorNum WlzGMAddTriangleKnown3D(WlzGMModel *model,
                                           WlzGMFace **dstFace,
                                           WlzGMVertex *v[3])
{
  WlzGMEdge *e[3];
  WlzGMVertexCommonEdges3(v, e);
  int nE = (e[0] != NULL) + (e[1] != NULL) + (e[2] != NULL);
  if(nE == 3)
  {
    return WlzGMModelAddTriangle3E3D(model, dstFace, e);
  }
  if(nE == 2)
  {
    /* The two edges in cyclic order after the missing one. */
    int m = !e[0] ? 0 : (!e[1] ? 1 : 2);
    return WlzGMModelAddTriangle2E3D(model, dstFace, e[(m + 1) % 3],
                                     e[(m + 2) % 3]);
  }
  WlzGMShell *s0 = WlzGMVertexGetShell(v[0]);
  WlzGMShell *s1 = WlzGMVertexGetShell(v[1]);
  WlzGMShell *s2 = WlzGMVertexGetShell(v[2]);
  int nS;
  if(s0 == s1)
  {
    nS = (s2 == s0) ? 1 : 2;
  }
  else
  {
    nS = (s2 == s0 || s2 == s1) ? 2 : 3;
  }
  if(nE == 0)
  {
    return (nS == 1) ? WlzGMModelAddTriangle3V1S3D(model, dstFace, v) :
           (nS == 2) ? WlzGMModelAddTriangle3V2S3D(model, dstFace, v) :
                       WlzGMModelAddTriangle3V3S3D(model, dstFace, v);
  }
  /* The edge found and the corner not on it. */
  int i = e[0] ? 0 : (e[1] ? 1 : 2);
  WlzGMVertex *o = v[(i + 2) % 3];
  return (nS == 1) ? WlzGMModelAddTriangle1E1S3D(model, dstFace, e[i], o) :
                     WlzGMModelAddTriangle1E2S3D(model, dstFace, e[i], o);
}

/* Makes the face's loop use the one that runs v0, v1, v2 (cyclically). */
static void WlzGMFaceOrient(WlzGMFace *face, WlzGMVertex *v[3])
{
  WlzGMLoopT *l = face->loopT;
  WlzGMVertex *s = l->edgeT->vertexT->diskT->vertex;
  WlzGMVertex *t = l->edgeT->next->vertexT->diskT->vertex;
  int j = (v[0] == s) ? 0 : ((v[1] == s) ? 1 : 2);
  if(v[(j + 1) % 3] != t)
  {
    face->loopT = l->opposite;
  }
}

static void WlzGMDeleteVertices(WlzGMModel *model, WlzGMVertex *v[3],
                                const int isNew[3])
{
  for(int i = 0; i < 3; ++i)
  {
    if(isNew[i] && v[i])
    {
      (void)WlzGMModelDeleteElm(model, v[i]);
    }
  }
}

WlzErrorNum WlzGMModelConstructSimplex3N(WlzGMModel *model,
                                         WlzDVertex3 *given,
                                         WlzDVertex3 *normals)
{
  if(model == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(!WlzGMModelTypeValid(model->type) || WlzGMModelTypeIs2D(model->type))
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(given == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  /* The tolerant comparisons cannot order NaN, nor the hash place an
   * infinity, so such a corner would break the chains. */
  WlzDVertex3 pos[3] = {given[0], given[1], given[2]};
  for(int i = 0; i < 3; ++i)
  {
    if(!WlzGMVertex3Finite(pos + i))
    {
      return WLZ_ERR_PARAM_DATA;
    }
    /* An integer model keeps its corners rounded, so they are tested,
     * matched and placed where they will be stored: corners that round
     * onto one line make no triangle, and a corner finds the vertex it
     * rounds to. */
    if(model->type == WLZ_GMMOD_3I)
    {
      pos[i].vtX = WlzGMRoundToInt(pos[i].vtX);
      pos[i].vtY = WlzGMRoundToInt(pos[i].vtY);
      pos[i].vtZ = WlzGMRoundToInt(pos[i].vtZ);
    }
  }
  /* The squared double area of the corners in the order given decides, as
   * any reader of the same corners in the same order works it out; only
   * where it overflows does the exact area.  Within rounding of the
   * tolerance the answer can depend on the corner given first, so the
   * model writer lists each face from a corner that keeps it. */
  if(WlzGeomTriangleAreaSqAtMost3D(pos[0], pos[1], pos[2],
                                   WlzGMDegenerateAreaSq3D))
  {
    return WLZ_ERR_NONE;
  }
  /* Every corner is matched before any vertex is made: the new vertices
   * are not in the hash table until the builder enters them, so the
   * lookups cannot see them anyway, and a triangle that is skipped below
   * then leaves no trace. */
  WlzGMVertex *v[3];
  int isNew[3], mask = 0;
  WlzGMModelMatchVerticesG3D(model, 3, pos, v);
  for(int i = 0; i < 3; ++i)
  {
    isNew[i] = (v[i] == NULL);
    mask |= isNew[i] ? 0 : (1 << i);
  }
  /* Two corners that would be one vertex (one known vertex twice, or two
   * new corners within the tolerance of each other) leave a triangle with
   * a side of no length, which the rings cannot hold: it is skipped like a
   * degenerate one. */
  for(int i = 0; i < 3; ++i)
  {
    int j = (i + 1) % 3;
    if(isNew[i] ? (isNew[j] && WlzGeomCmpVertex3D(pos[i], pos[j],
                                                  WlzGMVertexTol3D) == 0) :
                  (v[i] == v[j]))
    {
      return WLZ_ERR_NONE;
    }
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  for(int i = 0; i < 3 && err == WLZ_ERR_NONE; ++i)
  {
    if(isNew[i])
    {
      v[i] = WlzGMModelNewVertex(model, &err);
      if(v[i])
      {
        (void)(normals ? WlzGMVertexSetG3N(v[i], pos[i], normals[i]) :
                         WlzGMVertexSetG3D(v[i], pos[i]));
      }
    }
  }
  WlzGMFace *face = NULL;
  if(err == WLZ_ERR_NONE)
  {
    const int *rot = WlzGMKnownRotation[mask];
    int k0 = rot[0], k1 = rot[1], u = rot[2];
    switch(WlzGMKnownCount[mask])
    {
      case 0:
        err = WlzGMModelAddTriangleNewShell3D(model, &face, v[0], v[1], v[2],
                                              pos[0], pos[1], pos[2]);
        break;
      case 1:
        err = WlzGMModelAddTriangleOnVertex3D(model, &face, v[k0], v[k1],
                                              v[u], pos[k1], pos[u]);
        break;
      case 2:
      {
        /* An edge's ends lie in one shell, so where the two known corners
         * are joined by an edge their shells need not be read; corners of
         * different shells are joined by none. */
        WlzGMEdge *edge = WlzGMVertexCommonEdge(v[k0], v[k1]);
        if(edge)
        {
          err = WlzGMModelAddTriangleOnEdge3D(model, &face, edge, pos[u],
                                              v[u]);
        }
        else if(WlzGMVertexGetShell(v[k0]) == WlzGMVertexGetShell(v[k1]))
        {
          err = WlzGMModelAddTriangleTwoVertices3D(model, &face, v[k0],
                                                   v[k1], pos[u], v[u]);
        }
        else
        {
          err = WlzGMModelAddTriangleJoinShells3D(model, &face, v[k0], v[k1],
                                                  pos[u], v[u]);
        }
        break;
      }
      default:
        err = WlzGMAddTriangleKnown3D(model, &face, v);
        break;
    }
  }
  if(err != WLZ_ERR_NONE)
  {
    /* The builder has given back what it made; the corners' new vertices,
     * without disk and outside the hash table, go too. */
    WlzGMDeleteVertices(model, v, isNew);
    return err;
  }
  if(face)
  {
    WlzGMFaceOrient(face, v);
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMModelConstructSimplex3D(WlzGMModel *model, WlzDVertex3 *pos)
{
  return WlzGMModelConstructSimplex3N(model, pos, NULL);
}
