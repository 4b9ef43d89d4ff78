/*
 * The builders that add one triangle to a 3D geometric model, one for each
 * way the triangle meets the model (how many corners are known vertices,
 * which sides are known edges, how many shells the corners lie in), with
 * the radial ordering of a new edge use about its edge and the move of a
 * shell's loop uses into another shell.
 *
 * Every builder first makes all the elements the triangle needs, kind by
 * kind; only then does it read shell volumes, join disks or link anything.
 * So a maker that fails leaves the model's existing elements untouched,
 * and the elements made so far, still linked to nothing, are deleted again
 * to keep the live counts true.  Once everything is made nothing can fail.
 */
#include <float.h>
#include <math.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

/* How a corner's two vertex uses reach a disk. */
typedef enum _WlzGMCornerKind
{
  WLZ_GM_CORNER_VERTEX,  /* a new vertex: a new disk, then into the hash */
  WLZ_GM_CORNER_NEWDISK, /* a known vertex touched at one point: a new disk */
  WLZ_GM_CORNER_DISK     /* an existing disk, uses put after an anchor */
} WlzGMCornerKind;

typedef struct _WlzGMCorner
{
  WlzGMVertex *vertex;
  WlzGMCornerKind kind;
  WlzGMDiskT *disk;     /* WLZ_GM_CORNER_DISK only */
  WlzGMVertexT *anchor; /* WLZ_GM_CORNER_DISK only */
} WlzGMCorner;

/* The elements of one triangle: f[j] and r[j] are the forward and reverse
 * edge uses starting at corner j, fv[j] and rv[j] their vertex uses. */
typedef struct _WlzGMTriangle
{
  WlzGMShell *shell; /* a new shell, when one was asked for */
  WlzGMFace *face;
  WlzGMLoopT *fl, *rl;
  WlzGMEdge *edge[3];
  WlzGMEdgeT *f[3], *r[3];
  WlzGMDiskT *disk[3];
  WlzGMVertexT *fv[3], *rv[3];
  int nEdge, nDisk;
} WlzGMTriangle;

/* Deletes whatever of t has been made; the elements are linked to nothing,
 * so deleting them in place is all that is needed. */
static void WlzGMTriangleDiscard(WlzGMModel *model, WlzGMTriangle *t)
{
  void *elm[24];
  int n = 0;
  elm[n++] = t->shell;
  elm[n++] = t->face;
  elm[n++] = t->fl;
  elm[n++] = t->rl;
  for(int i = 0; i < 3; ++i)
  {
    elm[n++] = t->edge[i];
    elm[n++] = t->f[i];
    elm[n++] = t->r[i];
    elm[n++] = t->disk[i];
    elm[n++] = t->fv[i];
    elm[n++] = t->rv[i];
  }
  for(int i = 0; i < n; ++i)
  {
    (void)WlzGMModelDeleteElm(model, elm[i]);
  }
}

/* Makes the elements of one triangle in the fixed order: (shell), face,
 * the two loop uses, nEdge edges, the six edge uses, nDisk disks and the
 * six vertex uses.  On failure everything made is deleted again. */
/* Makes n elements with make into dst while no error has come. */
template <typename T>
static void WlzGMMakeN(WlzGMModel *model, T **dst, int n,
                       T *(*make)(WlzGMModel *, WlzErrorNum *),
                       WlzErrorNum *err)
{
  for(int i = 0; i < n && *err == WLZ_ERR_NONE; ++i)
  {
    dst[i] = make(model, err);
  }
}

static WlzErrorNum WlzGMTriangleMake(WlzGMModel *model, int withShell,
                                     int nEdge, int nDisk, WlzGMTriangle *t)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  *t = WlzGMTriangle();
  t->nEdge = nEdge;
  t->nDisk = nDisk;
  WlzGMMakeN(model, &t->shell, withShell ? 1 : 0, WlzGMModelNewShell, &err);
  WlzGMMakeN(model, &t->face, 1, WlzGMModelNewFace, &err);
  WlzGMMakeN(model, &t->fl, 1, WlzGMModelNewLoopT, &err);
  WlzGMMakeN(model, &t->rl, 1, WlzGMModelNewLoopT, &err);
  WlzGMMakeN(model, t->edge, nEdge, WlzGMModelNewEdge, &err);
  WlzGMMakeN(model, t->f, 3, WlzGMModelNewEdgeT, &err);
  WlzGMMakeN(model, t->r, 3, WlzGMModelNewEdgeT, &err);
  WlzGMMakeN(model, t->disk, nDisk, WlzGMModelNewDiskT, &err);
  WlzGMMakeN(model, t->fv, 3, WlzGMModelNewVertexT, &err);
  WlzGMMakeN(model, t->rv, 3, WlzGMModelNewVertexT, &err);
  if(err != WLZ_ERR_NONE)
  {
    WlzGMTriangleDiscard(model, t);
  }
  return err;
}

static inline WlzGMVertex *WlzGMEdgeTVertex(WlzGMEdgeT *eT)
{
  return eT->vertexT->diskT->vertex;
}

/* A vertex's position; the double kinds, which the radial walk reads for
 * every member of a ring, are read in place. */
static inline WlzDVertex3 WlzGMVertexPos(WlzGMVertex *v)
{
  WlzGMVertexGU g = v->geometry;
  int t = g.core ? g.core->type : 0;
  if(t == WLZ_GMELM_VERTEX_G3D || t == WLZ_GMELM_VERTEX_G3N)
  {
    return (t == WLZ_GMELM_VERTEX_G3D) ? g.vg3D->position :
                                         g.vg3N->position;
  }
  WlzDVertex3 p = {0.0, 0.0, 0.0};
  (void)WlzGMVertexGetG3D(v, &p);
  return p;
}

static inline WlzDVertex3 WlzGMSub3(WlzDVertex3 a, WlzDVertex3 b)
{
  WlzDVertex3 d = {a.vtX - b.vtX, a.vtY - b.vtY, a.vtZ - b.vtZ};
  return d;
}

static inline WlzDVertex3 WlzGMEdgeTThird(WlzGMEdgeT *eT)
{
  return WlzGMVertexPos(WlzGMEdgeTVertex(eT->prev));
}

/* The radial place of a new use N from p0 to p1, whose face's third corner
 * is p2.  Each use of the ring is a point in the plane across the edge,
 * x = n.r and y = w.r for r = q - p0, q the third corner of its face, with
 * u the unit edge direction (p0 - p1), n the unit normal of u x (p2 - p0)
 * and w = u x n.  The choice moves from b to a later member c when c lies
 * to the left of the line from N's point through b's.  As n x w = u, that
 * area is u . ((qb - p2) x (qc - p2)): the lengths drop out, and with
 * e = p0 - p1 the test is (qc - p2) . (e x (qb - p2)) > 0, a polynomial in
 * the differences of stored positions that the filter below settles in
 * plain doubles, or the exact form where their rounding could reach the
 * sign.  The plane exists when e x (p2 - p0) is not zero.
 *
 * The filter.  A difference of doubles, a product, a sum, each rounds
 * with a relative error of at most eps = 2^-53 while no result falls into
 * the subnormals; a triple product formed so (eight roundings on the way
 * of each term) is then off by less than 8 eps (1 + 17 eps) of its
 * permanent as it is formed (the same sums over the magnitudes of every
 * product), so by less than 9 eps of it.  The bound holds only without
 * underflow, so the filter answers only where every component of every
 * difference is 0 or at least 2^-300: then every nonzero product of two is
 * at least 2^-600, every difference of two such a multiple of 2^-652,
 * every product of three at least 2^-952, and the bound itself normal.  A
 * permanent that overflowed is infinite or NaN, and sends the test to the
 * exact form; a zero permanent means a zero factor in every term, so an
 * exactly zero product. */
static const double WlzGMQuickMin = 0x1p-300;

static inline int WlzGMQuickSide(WlzDVertex3 v)
{
  return ((fabs(v.vtX) >= WlzGMQuickMin) | (v.vtX == 0.0)) &
         ((fabs(v.vtY) >= WlzGMQuickMin) | (v.vtY == 0.0)) &
         ((fabs(v.vtZ) >= WlzGMQuickMin) | (v.vtZ == 0.0));
}

/* a x b as rounded, and in perm the sums of the magnitudes of each
 * component's two products. */
static inline WlzDVertex3 WlzGMCrossPerm3(WlzDVertex3 a, WlzDVertex3 b,
                                          WlzDVertex3 *perm)
{
  WlzDVertex3 c = {a.vtY * b.vtZ - a.vtZ * b.vtY,
                   a.vtZ * b.vtX - a.vtX * b.vtZ,
                   a.vtX * b.vtY - a.vtY * b.vtX};
  perm->vtX = fabs(a.vtY) * fabs(b.vtZ) + fabs(a.vtZ) * fabs(b.vtY);
  perm->vtY = fabs(a.vtZ) * fabs(b.vtX) + fabs(a.vtX) * fabs(b.vtZ);
  perm->vtZ = fabs(a.vtX) * fabs(b.vtY) + fabs(a.vtY) * fabs(b.vtX);
  return c;
}

/* Whether e x (p2 - p0) is not zero, for e = p0 - p1.  Each component is
 * a difference of two products of differences, off by less than
 * 4 eps (1 + 8 eps) of its permanent, so a component beyond 5 eps of the
 * permanent as formed is not zero. */
static int WlzGMRadialPlaneExists(WlzDVertex3 p0, WlzDVertex3 p1,
                                  WlzDVertex3 p2)
{
  WlzDVertex3 e = WlzGMSub3(p0, p1), d = WlzGMSub3(p2, p0), perm;
  WlzDVertex3 c = WlzGMCrossPerm3(e, d, &perm);
  if(WlzGMQuickSide(e) & WlzGMQuickSide(d))
  {
    const double k = 0x1.4p-51; /* 5 eps */
    if((perm.vtX <= DBL_MAX && fabs(c.vtX) > k * perm.vtX) ||
       (perm.vtY <= DBL_MAX && fabs(c.vtY) > k * perm.vtY) ||
       (perm.vtZ <= DBL_MAX && fabs(c.vtZ) > k * perm.vtZ))
    {
      return 1;
    }
    if(perm.vtX == 0.0 && perm.vtY == 0.0 && perm.vtZ == 0.0)
    {
      return 0;
    }
  }
  return !WlzGeomCrossIsZeroExact3D(p0, p1, p2, p0);
}

/* The radial test against the current choice, whose third corner is b:
 * m = e x (b - p2) as rounded, with its permanents. */
typedef struct _WlzGMRadialTurn
{
  WlzDVertex3 p0, p1, p2, e;
  WlzDVertex3 b, m, perm;
  int quick; /* e and b - p2 suit the filter */
} WlzGMRadialTurn;

static inline void WlzGMRadialTurnTo(WlzGMRadialTurn *t, WlzDVertex3 b)
{
  WlzDVertex3 sb = WlzGMSub3(b, t->p2);
  t->b = b;
  t->m = WlzGMCrossPerm3(t->e, sb, &t->perm);
  t->quick = WlzGMQuickSide(t->e) & WlzGMQuickSide(sb);
}

/* Whether the use whose third corner is c lies to the left of the line
 * from the new use's point through the current choice's. */
static inline int WlzGMRadialLeft(const WlzGMRadialTurn *t, WlzDVertex3 c)
{
  WlzDVertex3 sc = WlzGMSub3(c, t->p2);
  double det = sc.vtX * t->m.vtX + sc.vtY * t->m.vtY + sc.vtZ * t->m.vtZ;
  double perm = fabs(sc.vtX) * t->perm.vtX + fabs(sc.vtY) * t->perm.vtY +
                fabs(sc.vtZ) * t->perm.vtZ;
  if((t->quick & WlzGMQuickSide(sc)) && perm <= DBL_MAX)
  {
    double bound = 0x1.2p-50 * perm; /* 9 eps */
    if(det > bound)
    {
      return 1;
    }
    if(det < -bound || perm == 0.0)
    {
      return 0;
    }
  }
  const WlzDVertex3 v[6] = {t->p0, t->p1, t->b, t->p2, c, t->p2};
  return WlzGeomTripleSignExact3D(v) > 0;
}

void WlzGMEdgeTInsertRadial(WlzGMEdgeT *nET)
{
  WlzGMVertex *v0 = WlzGMEdgeTVertex(nET);
  WlzGMEdgeT *first = nET->edge->edgeT;
  if(WlzGMEdgeTVertex(first) != v0)
  {
    first = first->opposite;
  }
  WlzGMEdgeT *best = first;
  if(first->radial != first)
  {
    /* Corners on one line leave no plane across the edge, and the new use
     * then simply follows the ring's first member. */
    WlzGMRadialTurn t;
    t.p0 = WlzGMVertexPos(v0);
    t.p1 = WlzGMVertexPos(WlzGMEdgeTVertex(nET->next));
    t.p2 = WlzGMVertexPos(WlzGMEdgeTVertex(nET->prev));
    if(WlzGMRadialPlaneExists(t.p0, t.p1, t.p2))
    {
      t.e = WlzGMSub3(t.p0, t.p1);
      WlzGMRadialTurnTo(&t, WlzGMEdgeTThird(first));
      for(WlzGMEdgeT *c = first->radial; c != first; c = c->radial)
      {
        WlzDVertex3 q = WlzGMEdgeTThird(c);
        if(WlzGMRadialLeft(&t, q))
        {
          best = c;
          WlzGMRadialTurnTo(&t, q);
        }
      }
    }
  }
  nET->radial = best->radial;
  best->radial = nET;
}

void WlzGMShellMoveLoopTs(WlzGMShell *dst, WlzGMShell *src)
{
  while(src->child)
  {
    WlzGMLoopT *l = src->child;
    WlzGMLoopTUnlink(l);
    WlzGMLoopTAppend(dst->child, l);
    l->parent = dst;
  }
}

/* Whether shell a holds fewer loop uses than shell b. */
static int WlzGMShellSmaller(const WlzGMShell *a, const WlzGMShell *b)
{
  const WlzGMLoopT *la = a->child, *lb = b->child;
  if(la == NULL || lb == NULL)
  {
    return la == NULL && lb != NULL;
  }
  return WlzGMRingShorter(la, lb);
}

/* Joins the shells 'keeper' and 'merged' into one and gives the shell that
 * remains: the model's entry, the box, the loop uses, then the other shell
 * goes.  The loop uses of the smaller shell move into the larger one, and
 * keeper remains when they are of a size; so no loop use moves more than
 * about log2 of the model's loop uses times, in whatever order the
 * triangles come, where always keeping keeper would move a growing surface
 * again for each small piece it absorbs.  Which of the two records remains
 * is all that this decides: the box is the union either way, and the
 * elements, their numbering and the corners of each face were settled by
 * the builder before the join. */
static WlzGMShell *WlzGMShellJoin(WlzGMModel *model, WlzGMShell *keeper,
                                  WlzGMShell *merged)
{
  if(WlzGMShellSmaller(keeper, merged))
  {
    WlzGMShell *s = keeper;
    keeper = merged;
    merged = s;
  }
  if(model->child == merged)
  {
    model->child = keeper;
  }
  WlzGMShellMergeG(keeper, merged);
  WlzGMShellMoveLoopTs(keeper, merged);
  WlzGMShellUnlink(merged);
  (void)WlzGMModelFreeShell(model, merged);
  return keeper;
}

static double WlzGMShellVolume(WlzGMShell *shell)
{
  double v = 0.0;
  (void)WlzGMShellGetGBBVolume(shell, &v);
  return v;
}

/* One row of the triangle skeleton; a new use is alone in its radial
 * ring. */
static inline void WlzGMEdgeTSet(WlzGMEdgeT *e, WlzGMEdgeT *next,
                                 WlzGMEdgeT *prev, WlzGMEdgeT *opposite,
                                 WlzGMEdge *edge, WlzGMVertexT *vertexT,
                                 WlzGMLoopT *parent)
{
  e->next = next;
  e->prev = prev;
  e->opposite = opposite;
  e->radial = e;
  e->edge = edge;
  e->vertexT = vertexT;
  e->parent = parent;
}

/* Links the made elements of t into the triangle skeleton over corners c
 * (c0, c1, c2) and sides s (side j runs from cj to c(j+1); NULL sides take
 * t's new edges in turn), joins the loop uses to the shell (t's new shell
 * when it has one), enters new vertices into the hash table and puts the
 * uses of known edges into their radial rings. */
static void WlzGMTriangleLink(WlzGMModel *model, WlzGMTriangle *t,
                              const WlzGMCorner c[3], WlzGMEdge *const s[3],
                              WlzGMShell *shell)
{
  WlzGMEdge *side[3];
  int nEdge = 0, nDisk = 0;
  for(int j = 0; j < 3; ++j)
  {
    side[j] = s[j] ? s[j] : t->edge[nEdge++];
  }
  for(int j = 0; j < 3; ++j)
  {
    int jn = (j + 1) % 3, jp = (j + 2) % 3;
    WlzGMEdgeT *f = t->f[j], *r = t->r[j];
    WlzGMEdgeTSet(f, t->f[jn], t->f[jp], t->r[jn], side[j], t->fv[j], t->fl);
    WlzGMEdgeTSet(r, t->r[jp], t->r[jn], t->f[jp], side[jp], t->rv[j],
                  t->rl);
    if(s[j] == NULL)
    {
      side[j]->edgeT = f;
    }
    t->fv[j]->parent = f;
    t->rv[j]->parent = r;
  }
  for(int j = 0; j < 3; ++j)
  {
    WlzGMVertexT *fv = t->fv[j], *rv = t->rv[j];
    WlzGMVertex *v = c[j].vertex;
    if(c[j].kind == WLZ_GM_CORNER_DISK)
    {
      fv->diskT = rv->diskT = c[j].disk;
      WlzGMVertexTAppend(c[j].anchor, fv);
      WlzGMVertexTAppend(c[j].anchor, rv);
      continue;
    }
    WlzGMDiskT *d = t->disk[nDisk++];
    d->vertex = v;
    d->vertexT = fv;
    fv->diskT = rv->diskT = d;
    fv->next = fv->prev = rv;
    rv->next = rv->prev = fv;
    if(c[j].kind == WLZ_GM_CORNER_NEWDISK)
    {
      WlzGMDiskTAppend(v->diskT, d);
    }
    else
    {
      d->next = d->prev = d;
      v->diskT = d;
      WlzGMModelAddVertex(model, v);
    }
  }
  t->fl->opposite = t->rl;
  t->rl->opposite = t->fl;
  t->fl->face = t->rl->face = t->face;
  t->fl->edgeT = t->f[0];
  t->rl->edgeT = t->r[0];
  t->face->loopT = t->fl;
  if(t->shell)
  {
    WlzGMShell *ns = t->shell;
    t->fl->parent = t->rl->parent = ns;
    t->fl->next = t->fl->prev = t->rl;
    t->rl->next = t->rl->prev = t->fl;
    ns->child = t->fl;
    WlzGMModelInsertShell(model, ns);
  }
  else
  {
    t->fl->parent = t->rl->parent = shell;
    WlzGMLoopTAppend(shell->child, t->fl);
    WlzGMLoopTAppend(shell->child, t->rl);
  }
  for(int j = 0; j < 3; ++j)
  {
    if(s[j])
    {
      WlzGMEdgeTInsertRadial(t->f[j]);
      WlzGMEdgeTInsertRadial(t->r[(j + 1) % 3]);
    }
  }
}

static inline WlzGMCorner WlzGMCornerOf(WlzGMVertex *v, WlzGMCornerKind k)
{
  WlzGMCorner c = {v, k, NULL, NULL};
  return c;
}

/* A corner at an existing disk whose uses go in after the anchor. */
static inline WlzGMCorner WlzGMCornerAt(WlzGMVertexT *anchor)
{
  WlzGMCorner c = {anchor->diskT->vertex, WLZ_GM_CORNER_DISK, anchor->diskT,
                   anchor};
  return c;
}

/* Links a triangle none of whose sides is an edge yet, over corners v0,
 * v1, v2 of the given kinds. */
static void WlzGMTriangleLinkNewSides(WlzGMModel *model, WlzGMTriangle *t,
                                      WlzGMVertex *v0, WlzGMCornerKind k0,
                                      WlzGMVertex *v1, WlzGMCornerKind k1,
                                      WlzGMVertex *v2, WlzGMCornerKind k2,
                                      WlzGMShell *shell)
{
  const WlzGMCorner c[3] = {WlzGMCornerOf(v0, k0), WlzGMCornerOf(v1, k1),
                            WlzGMCornerOf(v2, k2)};
  WlzGMEdge *const s[3] = {NULL, NULL, NULL};
  WlzGMTriangleLink(model, t, c, s, shell);
}

/* Makes the triangle's elements and, when they all exist, has link put
 * them in place; the new face is reported. */
template <typename Link>
static WlzErrorNum WlzGMTriangleBuild(WlzGMModel *model, WlzGMFace **dstFace,
                                      int withShell, int nEdge, int nDisk,
                                      Link link)
{
  WlzGMTriangle t;
  WlzErrorNum err = WlzGMTriangleMake(model, withShell, nEdge, nDisk, &t);
  if(err == WLZ_ERR_NONE)
  {
    link(&t);
    if(dstFace)
    {
      *dstFace = t.face;
    }
  }
  return err;
}

WlzErrorNum WlzGMModelAddTriangleNewShell3D(WlzGMModel *model,
                                            WlzGMFace **dstFace,
                                            WlzGMVertex *v0, WlzGMVertex *v1,
                                            WlzGMVertex *v2, WlzDVertex3 p0,
                                            WlzDVertex3 p1, WlzDVertex3 p2)
{
  return WlzGMTriangleBuild(model, dstFace, 1, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzDVertex3 pos[3] = {p0, p1, p2};
    WlzGMTriangleLinkNewSides(model, t, v0, WLZ_GM_CORNER_VERTEX, v1,
                              WLZ_GM_CORNER_VERTEX, v2, WLZ_GM_CORNER_VERTEX,
                              NULL);
    (void)WlzGMShellSetG3D(t->shell, 3, pos);
  });
}

WlzErrorNum WlzGMModelAddTriangleOnVertex3D(WlzGMModel *model,
                                            WlzGMFace **dstFace,
                                            WlzGMVertex *k, WlzGMVertex *a,
                                            WlzGMVertex *b, WlzDVertex3 pA,
                                            WlzDVertex3 pB)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGMShell *shell = WlzGMVertexGetShell(k);
    WlzGMTriangleLinkNewSides(model, t, a, WLZ_GM_CORNER_VERTEX, b,
                              WLZ_GM_CORNER_VERTEX, k, WLZ_GM_CORNER_NEWDISK,
                              shell);
    (void)WlzGMShellUpdateG3D(shell, pA);
    (void)WlzGMShellUpdateG3D(shell, pB);
  });
}

/* The corners and sides of a triangle on a known edge: its edgeT's start
 * and end, each at the disk of the edge's use there, then the third
 * corner. */
static void WlzGMOnEdgeCorners(WlzGMEdge *edge, WlzGMCorner c[3],
                               WlzGMEdge *s[3])
{
  c[0] = WlzGMCornerAt(edge->edgeT->vertexT);
  c[1] = WlzGMCornerAt(edge->edgeT->opposite->vertexT);
  s[0] = edge;
  s[1] = s[2] = NULL;
}

WlzErrorNum WlzGMModelAddTriangleOnEdge3D(WlzGMModel *model,
                                          WlzGMFace **dstFace,
                                          WlzGMEdge *edge, WlzDVertex3 pU,
                                          WlzGMVertex *u)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 2, 1,
                            [&](WlzGMTriangle *t)
  {
    WlzGMCorner c[3];
    WlzGMEdge *s[3];
    WlzGMOnEdgeCorners(edge, c, s);
    c[2] = WlzGMCornerOf(u, WLZ_GM_CORNER_VERTEX);
    WlzGMShell *shell = WlzGMEdgeGetShell(edge);
    WlzGMTriangleLink(model, t, c, s, shell);
    (void)WlzGMShellUpdateG3D(shell, pU);
  });
}

/* Two known corners k0, k1 (touched at single points) and a new one u,
 * received by shell; the caller merges afterwards when it must. */
static void WlzGMTwoVerticesLink(WlzGMModel *model, WlzGMTriangle *t,
                                 WlzGMVertex *k0, WlzGMVertex *k1,
                                 WlzGMVertex *u, WlzDVertex3 pU,
                                 WlzGMShell *shell)
{
  WlzGMTriangleLinkNewSides(model, t, k0, WLZ_GM_CORNER_NEWDISK, k1,
                            WLZ_GM_CORNER_NEWDISK, u, WLZ_GM_CORNER_VERTEX,
                            shell);
  (void)WlzGMShellUpdateG3D(shell, pU);
}

WlzErrorNum WlzGMModelAddTriangleTwoVertices3D(WlzGMModel *model,
                                               WlzGMFace **dstFace,
                                               WlzGMVertex *k0,
                                               WlzGMVertex *k1,
                                               WlzDVertex3 pU, WlzGMVertex *u)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGMTwoVerticesLink(model, t, k0, k1, u, pU, WlzGMVertexGetShell(k0));
  });
}

/* The shell with the larger box receives the triangle, k0's on equal
 * volumes, and its corner comes first; the join keeps the larger shell. */
WlzErrorNum WlzGMModelAddTriangleJoinShells3D(WlzGMModel *model,
                                              WlzGMFace **dstFace,
                                              WlzGMVertex *k0,
                                              WlzGMVertex *k1,
                                              WlzDVertex3 pU, WlzGMVertex *u)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGMShell *s0 = WlzGMVertexGetShell(k0);
    WlzGMShell *s1 = WlzGMVertexGetShell(k1);
    if(WlzGMShellVolume(s0) < WlzGMShellVolume(s1))
    {
      WlzGMTwoVerticesLink(model, t, k1, k0, u, pU, s1);
      (void)WlzGMShellJoin(model, s1, s0);
    }
    else
    {
      WlzGMTwoVerticesLink(model, t, k0, k1, u, pU, s0);
      (void)WlzGMShellJoin(model, s0, s1);
    }
  });
}

/* Three known corners, no side an edge: each touched at a single point. */
static void WlzGM3VLink(WlzGMModel *model, WlzGMTriangle *t,
                        WlzGMVertex *v0, WlzGMVertex *v1, WlzGMVertex *v2,
                        WlzGMShell *shell)
{
  WlzGMTriangleLinkNewSides(model, t, v0, WLZ_GM_CORNER_NEWDISK, v1,
                            WLZ_GM_CORNER_NEWDISK, v2, WLZ_GM_CORNER_NEWDISK,
                            shell);
}

WlzErrorNum WlzGMModelAddTriangle3V1S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3])
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGM3VLink(model, t, v[0], v[1], v[2], WlzGMVertexGetShell(v[0]));
  });
}

/* Fixed rules, no volumes: a shell holding two of the corners receives
 * the triangle. */
WlzErrorNum WlzGMModelAddTriangle3V2S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3])
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGMShell *s[3] = {WlzGMVertexGetShell(v[0]), WlzGMVertexGetShell(v[1]),
                        WlzGMVertexGetShell(v[2])};
    WlzGMShell *keeper, *merged;
    if(s[0] == s[1])
    {
      keeper = s[0];
      merged = s[2];
    }
    else if(s[1] == s[2])
    {
      keeper = s[1];
      merged = s[0];
    }
    else
    {
      keeper = s[2];
      merged = s[1];
    }
    WlzGM3VLink(model, t, v[0], v[1], v[2], keeper);
    (void)WlzGMShellJoin(model, keeper, merged);
  });
}

/* The shell with the largest box receives the triangle (vertex 0's on
 * ties with it, else vertex 2's on ties with vertex 1's); its vertex is
 * swapped to the front and the other two shells are joined to it in corner
 * order. */
WlzErrorNum WlzGMModelAddTriangle3V3S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3])
{
  return WlzGMTriangleBuild(model, dstFace, 0, 3, 3,
                            [&](WlzGMTriangle *t)
  {
    WlzGMVertex *o[3] = {v[0], v[1], v[2]};
    WlzGMShell *s[3];
    double vol[3];
    for(int i = 0; i < 3; ++i)
    {
      s[i] = WlzGMVertexGetShell(v[i]);
      vol[i] = WlzGMShellVolume(s[i]);
    }
    int k = 0;
    if(!(vol[0] >= vol[1] && vol[0] >= vol[2]))
    {
      k = (vol[1] <= vol[2]) ? 2 : 1;
    }
    WlzGMVertex *tv = o[0];
    o[0] = o[k];
    o[k] = tv;
    WlzGMShell *ts = s[0];
    s[0] = s[k];
    s[k] = ts;
    WlzGM3VLink(model, t, o[0], o[1], o[2], s[0]);
    (void)WlzGMShellJoin(model, WlzGMShellJoin(model, s[0], s[1]), s[2]);
  });
}

/* One known edge and the vertex o opposite it, touched at a single point;
 * the edge's shell receives the triangle. */
static WlzGMShell *WlzGM1ELink(WlzGMModel *model, WlzGMTriangle *t,
                               WlzGMEdge *edge, WlzGMVertex *o)
{
  WlzGMCorner c[3];
  WlzGMEdge *s[3];
  WlzGMOnEdgeCorners(edge, c, s);
  c[2] = WlzGMCornerOf(o, WLZ_GM_CORNER_NEWDISK);
  WlzGMShell *shell = WlzGMEdgeGetShell(edge);
  WlzGMTriangleLink(model, t, c, s, shell);
  return shell;
}

WlzErrorNum WlzGMModelAddTriangle1E1S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMEdge *edge, WlzGMVertex *o)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 2, 1,
                            [&](WlzGMTriangle *t)
  {
    WlzGMShell *shell = WlzGM1ELink(model, t, edge, o);
    (void)WlzGMShellUpdateG3D(shell, WlzGMVertexPos(o));
  });
}

/* The edge's shell receives the triangle. */
WlzErrorNum WlzGMModelAddTriangle1E2S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMEdge *edge, WlzGMVertex *o)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 2, 1,
                            [&](WlzGMTriangle *t)
  {
    WlzGMShell *merged = WlzGMVertexGetShell(o);
    WlzGMShell *shell = WlzGM1ELink(model, t, edge, o);
    (void)WlzGMShellJoin(model, shell, merged);
  });
}

/* The disk of edge's use at its end that is not vertex m. */
static WlzGMVertexT *WlzGMEdgeOtherEndUse(WlzGMEdge *edge, WlzGMVertex *m)
{
  WlzGMEdgeT *eT = edge->edgeT;
  return (WlzGMEdgeTVertex(eT) == m) ? eT->opposite->vertexT : eT->vertexT;
}

/* Makes one disk at the vertex two edges share: the uses of the disk of
 * the edge that arrives join those of the edge that leaves it, in the
 * leaving disk's order.  Of the two records the one of the disk with more
 * uses remains (the leaving one's on equal counts), so that a vertex of
 * high degree reached in any order of triangles costs the smaller disk at
 * each join; the other is deleted.  The surviving disk is returned. */
static WlzGMDiskT *WlzGMJoinDisksAt(WlzGMModel *model, WlzGMEdge *leaves,
                                    WlzGMEdge *arrives, WlzGMVertex **dstV)
{
  WlzGMDiskT *keeper = NULL, *other = NULL;
  WlzGMVertex *v = WlzGMEdgeCommonVertexGetDiskTs(leaves, arrives, &keeper,
                                                  &other);
  if(keeper != other)
  {
    WlzGMDiskT *kept = WlzGMDiskTMerge(keeper, other);
    (void)WlzGMModelFreeDiskT(model, (kept == keeper) ? other : keeper);
    keeper = kept;
  }
  if(dstV)
  {
    *dstV = v;
  }
  return keeper;
}

static inline WlzGMCorner WlzGMCornerAtDisk(WlzGMDiskT *d)
{
  return WlzGMCornerAt(d->vertexT);
}

WlzErrorNum WlzGMModelAddTriangle2E3D(WlzGMModel *model, WlzGMFace **dstFace,
                                      WlzGMEdge *eA, WlzGMEdge *eB)
{
  return WlzGMTriangleBuild(model, dstFace, 0, 1, 0,
                            [&](WlzGMTriangle *t)
  {
    WlzGMVertex *m = NULL;
    WlzGMDiskT *dM = WlzGMJoinDisksAt(model, eB, eA, &m);
    WlzGMCorner c[3] = {
        WlzGMCornerAtDisk(WlzGMEdgeOtherEndUse(eA, m)->diskT),
        WlzGMCornerAtDisk(dM),
        WlzGMCornerAtDisk(WlzGMEdgeOtherEndUse(eB, m)->diskT)};
    WlzGMEdge *const s[3] = {eA, eB, NULL};
    WlzGMTriangleLink(model, t, c, s, WlzGMEdgeGetShell(eA));
  });
}

WlzErrorNum WlzGMModelAddTriangle3E3D(WlzGMModel *model, WlzGMFace **dstFace,
                                      WlzGMEdge *e[3])
{
  return WlzGMTriangleBuild(model, dstFace, 0, 0, 0,
                            [&](WlzGMTriangle *t)
  {
    WlzGMCorner c[3];
    for(int i = 0; i < 3; ++i)
    {
      c[i] = WlzGMCornerAtDisk(
          WlzGMJoinDisksAt(model, e[i], e[(i + 2) % 3], NULL));
    }
    WlzGMEdge *const s[3] = {e[0], e[1], e[2]};
    WlzGMTriangleLink(model, t, c, s, WlzGMEdgeGetShell(e[0]));
  });
}
