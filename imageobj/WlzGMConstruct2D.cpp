/*
 * 2D geometric models built one edge at a time.  The model finds which
 * ends are already vertices, where the new edge fits among the edges at
 * such a vertex (by angle), and whether the edge starts a new piece,
 * extends one, joins two loops or splits one.  Elements are made in a fixed
 * order per case, since that order fixes the pool indices and so the order
 * in which the model writer lists them.  A step that cannot make an
 * element deletes again what it made for the edge, so live counts stay
 * equal to the elements linked into the model.
 */
#include <math.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

/* Ends closer than 1.0e-6 make no edge. */
static const double WlzGMDegenerateSq = 1.0e-12;
/* An edge this short gets no place among two or more edges at a vertex. */
static const double WlzGMShortSq = 1.0e-6;

/* Links a new pair of edge uses t0, t1 of edge E as each other's opposite
 * and their own radial. */
static void WlzGMEdgeTPair(WlzGMEdge *E, WlzGMEdgeT *t0, WlzGMEdgeT *t1)
{
  t0->opposite = t1;
  t1->opposite = t0;
  t0->radial = t0;
  t1->radial = t1;
  t0->edge = t1->edge = E;
  E->edgeT = t0;
}

/* Puts the new vertex use w into the ring of the vertex use at, with its
 * disk, as the start of edge use t. */
static void WlzGMVertexTAdd(WlzGMVertexT *at, WlzGMVertexT *w, WlzGMEdgeT *t)
{
  WlzGMVertexTAppend(at, w);
  w->diskT = at->diskT;
  w->parent = t;
  t->vertexT = w;
}

/* Gives a new vertex its one disk d and vertex use w (the start of t) and
 * puts it in the hash table. */
static void WlzGMVertexFirstUse(WlzGMModel *model, WlzGMVertex *v,
                                WlzGMDiskT *d, WlzGMVertexT *w, WlzGMEdgeT *t)
{
  v->diskT = d;
  WlzGMModelAddVertex(model, v);
  d->next = d->prev = d;
  d->vertex = v;
  d->vertexT = w;
  w->next = w->prev = w;
  w->diskT = d;
  w->parent = t;
  t->vertexT = w;
}

/* The elements of one new edge, made in this order: a shell and a loop use
 * (when S is given), the edge, its two uses, nD disks (0 to 2), the two
 * vertex uses, and a second loop use (when Lb is given).  All or nothing. */
typedef struct _WlzGMEdgeElms
{
  WlzGMShell *S;
  WlzGMLoopT *L;
  WlzGMEdge *E;
  WlzGMEdgeT *t0, *t1;
  WlzGMDiskT *d[2];
  WlzGMVertexT *w0, *w1;
  WlzGMLoopT *Lb;
} WlzGMEdgeElms;

static WlzErrorNum WlzGMModelNewEdgeElms(WlzGMModel *model, int shell,
                                         int nD, int lb, WlzGMEdgeElms *x)
{
  WlzGMMade made = {{NULL}, 0};
  int ok = 1;
  if(shell)
  {
    ok = (x->S = (WlzGMShell *)WlzGMMadeAdd(
              &made, WlzGMModelNewShell(model, NULL))) != NULL &&
         (x->L = (WlzGMLoopT *)WlzGMMadeAdd(
              &made, WlzGMModelNewLoopT(model, NULL))) != NULL;
  }
  ok = ok &&
       (x->E = (WlzGMEdge *)WlzGMMadeAdd(
            &made, WlzGMModelNewEdge(model, NULL))) != NULL &&
       (x->t0 = (WlzGMEdgeT *)WlzGMMadeAdd(
            &made, WlzGMModelNewEdgeT(model, NULL))) != NULL &&
       (x->t1 = (WlzGMEdgeT *)WlzGMMadeAdd(
            &made, WlzGMModelNewEdgeT(model, NULL))) != NULL;
  for(int i = 0; ok && i < nD; ++i)
  {
    ok = (x->d[i] = (WlzGMDiskT *)WlzGMMadeAdd(
              &made, WlzGMModelNewDiskT(model, NULL))) != NULL;
  }
  ok = ok &&
       (x->w0 = (WlzGMVertexT *)WlzGMMadeAdd(
            &made, WlzGMModelNewVertexT(model, NULL))) != NULL &&
       (x->w1 = (WlzGMVertexT *)WlzGMMadeAdd(
            &made, WlzGMModelNewVertexT(model, NULL))) != NULL &&
       (!lb || (x->Lb = (WlzGMLoopT *)WlzGMMadeAdd(
                    &made, WlzGMModelNewLoopT(model, NULL))) != NULL);
  if(!ok)
  {
    WlzGMMadeUndo(model, &made);
    return WLZ_ERR_MEM_ALLOC;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMModelNewShellEdge2D(WlzGMModel *model, WlzDVertex2 *pos,
                                     WlzGMVertex **nv)
{
  if(model == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzGMEdgeElms x = {};
  WlzErrorNum err = WlzGMModelNewEdgeElms(model, 1, 2, 0, &x);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMShell *S = x.S;
  WlzGMLoopT *L = x.L;
  WlzGMEdgeT *t0 = x.t0, *t1 = x.t1;
  WlzGMVertexFirstUse(model, nv[0], x.d[0], x.w0, t0);
  WlzGMVertexFirstUse(model, nv[1], x.d[1], x.w1, t1);
  t0->next = t0->prev = t1;
  t1->next = t1->prev = t0;
  WlzGMEdgeTPair(x.E, t0, t1);
  t0->parent = t1->parent = L;
  L->next = L->prev = L;
  L->opposite = L;
  L->face = NULL;
  L->edgeT = t0;
  L->parent = S;
  (void)WlzGMShellSetG2D(S, 2, pos);
  S->child = L;
  WlzGMModelInsertShell(model, S);
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMModelExtendEdge2D(WlzGMModel *model, WlzGMEdgeT *u,
                                   WlzDVertex2 pos, WlzGMVertex *nv)
{
  if(model == NULL || u == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzGMEdgeElms x = {};
  WlzErrorNum err = WlzGMModelNewEdgeElms(model, 0, 1, 0, &x);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMEdgeT *t0 = x.t0, *t1 = x.t1;
  WlzGMEdgeT *p = u->prev;
  WlzGMVertexFirstUse(model, nv, x.d[0], x.w0, t0);
  WlzGMVertexTAdd(u->vertexT, x.w1, t1);
  /* The loop now passes ... p, t1 (out to nv), t0 (back), u ... */
  t1->prev = p;
  t1->next = t0;
  t1->parent = p->parent;
  t0->prev = t1;
  t0->next = u;
  t0->parent = u->parent;
  p->next = t1;
  u->prev = t0;
  WlzGMEdgeTPair(x.E, t0, t1);
  (void)WlzGMShellUpdateG2D(u->parent->parent, pos);
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMModelJoinVertices2D(WlzGMModel *model, WlzGMEdgeT *u0,
                                     WlzGMEdgeT *u1)
{
  if(model == NULL || u0 == NULL || u1 == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzGMLoopT *L0 = u0->parent, *L1 = u1->parent;
  WlzGMShell *S0 = L0->parent, *S1 = L1->parent;
  WlzGMEdgeElms x = {};
  WlzErrorNum err = WlzGMModelNewEdgeElms(model, 0, 0, 0, &x);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMEdge *E = x.E;
  WlzGMEdgeT *t0 = x.t0, *t1 = x.t1;
  WlzGMEdgeT *p0 = u0->prev, *p1 = u1->prev;
  WlzGMVertexTAdd(u0->vertexT, x.w0, t0);
  WlzGMVertexTAdd(u1->vertexT, x.w1, t1);
  /* One ring: ... p0, t0, u1 ... p1, t1, u0 ... */
  t0->prev = p0;
  t0->next = u1;
  t1->prev = p1;
  t1->next = u0;
  p0->next = t0;
  u1->prev = t0;
  p1->next = t1;
  u0->prev = t1;
  WlzGMEdgeTPair(E, t0, t1);
  t0->parent = t1->parent = L0;
  if(S1 != S0)
  {
    WlzGMShellMergeG(S0, S1);
    WlzGMLoopT *c0 = S0->child;
    while(S1->child)
    {
      WlzGMLoopT *c = S1->child;
      WlzGMLoopTUnlink(c);
      WlzGMLoopTAppend(c0, c);
      c->parent = S0;
    }
  }
  WlzGMEdgeT *e = t0;
  do
  {
    e->parent = L0;
    e = e->next;
  } while(e != t0);
  WlzGMLoopTMoveToShell(L0, S0);
  WlzGMLoopTUnlink(L1);
  (void)WlzGMModelFreeLoopT(model, L1);
  if(S1 != S0)
  {
    WlzGMShellUnlink(S1);
    (void)WlzGMModelFreeShell(model, S1);
  }
  return WLZ_ERR_NONE;
}

/* Both ends in one loop L: the new edge cuts it in two.  L keeps the ring
 * through t0 (from m[1] to m[0]); a new loop use takes the ring through t1. */
static WlzErrorNum WlzGMModelSplitLoop2D(WlzGMModel *model, WlzGMEdgeT *u0,
                                         WlzGMEdgeT *u1)
{
  WlzGMEdgeElms x = {};
  WlzErrorNum err = WlzGMModelNewEdgeElms(model, 0, 0, 1, &x);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMEdge *E = x.E;
  WlzGMEdgeT *t0 = x.t0, *t1 = x.t1;
  WlzGMLoopT *L = u0->parent, *Lb = x.Lb;
  WlzGMEdgeT *p0 = u0->prev, *p1 = u1->prev;
  WlzGMVertexTAdd(u1->vertexT, x.w0, t0);
  WlzGMVertexTAdd(u0->vertexT, x.w1, t1);
  /* Rings: u0 ... p1, t0 and u1 ... p0, t1. */
  t0->prev = p1;
  t0->next = u0;
  t1->prev = p0;
  t1->next = u1;
  p1->next = t0;
  u0->prev = t0;
  p0->next = t1;
  u1->prev = t1;
  WlzGMEdgeTPair(E, t0, t1);
  /* Both start in L, so the claims below meet no use without a loop. */
  t0->parent = t1->parent = L;
  L->edgeT = t0;
  Lb->edgeT = t1;
  Lb->opposite = Lb;
  Lb->face = NULL;
  Lb->parent = L->parent;
  WlzGMLoopTAppend(L, Lb);
  WlzGMLoopTClaimEdgeTs(L);
  WlzGMLoopTClaimEdgeTs(Lb);
  return WLZ_ERR_NONE;
}

/* The direction from a to b: exactly b - a while its components stay
 * within 2^500, else b - a scaled by a power of two into that range (the
 * halves subtracted where the difference itself would overflow), so that
 * squares and products with a unit vector stay finite at any coordinate.
 * Only its direction is used. */
static WlzDVertex2 WlzGMDirection2D(WlzDVertex2 a, WlzDVertex2 b)
{
  WlzDVertex2 d = {b.vtY - a.vtY, b.vtX - a.vtX};
  if(!isfinite(d.vtX) || !isfinite(d.vtY))
  {
    d.vtY = 0.5 * b.vtY - 0.5 * a.vtY;
    d.vtX = 0.5 * b.vtX - 0.5 * a.vtX;
  }
  double m = fmax(fabs(d.vtX), fabs(d.vtY));
  if(m > 0x1p500)
  {
    int k = 0;
    (void)frexp(m, &k);
    d.vtY = ldexp(d.vtY, 500 - k);
    d.vtX = ldexp(d.vtX, 500 - k);
  }
  return d;
}

/* Whether an edge leaving m ends at other, walking the uses round m's one
 * disk from e0. */
static int WlzGMVertexJoins2D(WlzGMEdgeT *e0, WlzGMVertex *other)
{
  WlzGMEdgeT *e = e0;
  do
  {
    if(e->opposite->vertexT->diskT->vertex == other)
    {
      return 1;
    }
    e = e->opposite->next;
  } while(e != e0);
  return 0;
}

/* The edge use leaving the known vertex m (at here) before which an edge
 * towards there is linked: of the uses leaving m, the one whose far end
 * lies at the largest angle from the new edge's direction.  NULL when the
 * new edge is too short to be placed among two or more.  When other is
 * given, *joined tells whether an edge already joins m to it; the angles
 * cannot tell that, since two edges at one angle tie and an end off its
 * vertex by less than the tolerance turns the direction, so the far ends
 * are compared in the same walk, which then ends. */
static WlzGMEdgeT *WlzGMVertexChooseEdgeT2D(WlzGMVertex *m, WlzDVertex2 here,
                                            WlzDVertex2 there,
                                            WlzGMVertex *other, int *joined)
{
  WlzGMVertexT *f = m->diskT->vertexT;
  WlzGMEdgeT *e0 = f->parent;
  *joined = 0;
  if(f->next == f)
  {
    *joined = other != NULL &&
              e0->opposite->vertexT->diskT->vertex == other;
    return e0;
  }
  WlzDVertex2 d = WlzGMDirection2D(here, there);
  double dx = d.vtX, dy = d.vtY;
  double len2 = dx * dx + dy * dy;
  if(len2 <= WlzGMShortSq)
  {
    *joined = other != NULL && WlzGMVertexJoins2D(e0, other);
    return NULL;
  }
  double len = sqrt(len2);
  double cx = dx / len, cy = dy / len;
  WlzGMEdgeT *e = e0;
  WlzGMEdgeT *best = NULL;
  WlzDVertex2 bestV = {0.0, 0.0};
  do
  {
    WlzGMVertex *far = e->opposite->vertexT->diskT->vertex;
    if(far == other)
    {
      *joined = 1;
      return e;
    }
    WlzDVertex2 q = {0.0, 0.0};
    (void)WlzGMVertexGetG2D(far, &q);
    WlzDVertex2 r = WlzGMDirection2D(here, q);
    double rx = r.vtX, ry = r.vtY;
    WlzDVertex2 w;
    w.vtX = cx * rx + cy * ry; /* along the new edge */
    w.vtY = cx * ry - cy * rx; /* across it */
    if(best == NULL || WlzGeomCmpAngle2D(w, bestV) > 0)
    {
      best = e;
      bestV = w;
    }
    e = e->opposite->next;
  } while(e != e0);
  return best;
}

static WlzErrorNum WlzGMVertexSetPos2D(WlzGMVertex *v, WlzDVertex2 pos,
                                       WlzDVertex2 *normal)
{
  return normal ? WlzGMVertexSetG2N(v, pos, *normal) :
                  WlzGMVertexSetG2D(v, pos);
}

WlzErrorNum WlzGMModelConstructSimplex2N(WlzGMModel *model,
                                         WlzDVertex2 *given,
                                         WlzDVertex2 *normals)
{
  if(model == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(!WlzGMModelTypeIs2D(model->type))
  {
    return WLZ_ERR_DOMAIN_TYPE;
  }
  if(given == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  /* The tolerant comparisons cannot order NaN, nor the hash place an
   * infinity, so such a point would break the chains. */
  WlzDVertex2 pos[2] = {given[0], given[1]};
  for(int i = 0; i < 2; ++i)
  {
    if(!isfinite(pos[i].vtX) || !isfinite(pos[i].vtY))
    {
      return WLZ_ERR_PARAM_DATA;
    }
    /* An integer model keeps its ends rounded, so the ends are matched,
     * tested for length and placed where they will be stored: two points
     * that round to one make no edge, and a point finds the vertex it
     * rounds to. */
    if(model->type == WLZ_GMMOD_2I)
    {
      pos[i].vtX = WlzGMRoundToInt(pos[i].vtX);
      pos[i].vtY = WlzGMRoundToInt(pos[i].vtY);
    }
  }
  if(WlzGeomVertexWithin2D(pos[0], pos[1], WlzGMDegenerateSq))
  {
    return WLZ_ERR_NONE;
  }
  WlzGMVertex *m[2] = {WlzGMModelMatchVertexG2D(model, pos[0]),
                       WlzGMModelMatchVertexG2D(model, pos[1])};
  WlzGMEdgeT *u[2] = {NULL, NULL};
  /* An edge between two vertices that an edge already joins is that edge,
   * wherever the angles would place it.  Ends at one vertex are left to
   * the placement. */
  WlzGMVertex *other = (m[1] != m[0]) ? m[1] : NULL;
  for(int i = 0; i < 2; ++i)
  {
    if(m[i])
    {
      int joined = 0;
      u[i] = WlzGMVertexChooseEdgeT2D(m[i], pos[i], pos[1 - i],
                                      (i == 0) ? other : NULL, &joined);
      if(joined)
      {
        return WLZ_ERR_NONE;
      }
    }
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  if(u[0] == NULL || u[1] == NULL)
  {
    /* New vertices at the ends without a chosen use, made in end order. */
    WlzGMMade made = {{NULL}, 0};
    WlzGMVertex *nv[2] = {NULL, NULL};
    for(int i = 0; i < 2; ++i)
    {
      if(u[i] == NULL)
      {
        if((nv[i] = (WlzGMVertex *)WlzGMMadeAdd(
                &made, WlzGMModelNewVertex(model, NULL))) == NULL)
        {
          WlzGMMadeUndo(model, &made);
          return WLZ_ERR_MEM_ALLOC;
        }
        (void)WlzGMVertexSetPos2D(nv[i], pos[i],
                                  normals ? normals + i : NULL);
      }
    }
    if(u[0] == NULL && u[1] == NULL)
    {
      err = WlzGMModelNewShellEdge2D(model, pos, nv);
    }
    else if(u[0])
    {
      err = WlzGMModelExtendEdge2D(model, u[0], pos[1], nv[1]);
    }
    else
    {
      err = WlzGMModelExtendEdge2D(model, u[1], pos[0], nv[0]);
    }
    if(err != WLZ_ERR_NONE)
    {
      WlzGMMadeUndo(model, &made);
    }
    return err;
  }
  /* Both ends known. */
  if(u[0]->edge == u[1]->edge || u[0]->prev->edge == u[1]->prev->edge)
  {
    return WLZ_ERR_NONE;
  }
  if(u[0]->parent == u[1]->parent)
  {
    if(u[0]->prev == u[1]->prev->opposite)
    {
      return WLZ_ERR_NONE;
    }
    return WlzGMModelSplitLoop2D(model, u[0], u[1]);
  }
  return WlzGMModelJoinVertices2D(model, u[0], u[1]);
}

WlzErrorNum WlzGMModelConstructSimplex2D(WlzGMModel *model, WlzDVertex2 *pos)
{
  return WlzGMModelConstructSimplex2N(model, pos, NULL);
}
