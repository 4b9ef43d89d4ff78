/*
 * Geometric model topology: the queries the constructors ask of the rings
 * (the edge between two vertices, the shell of a vertex or an edge, the
 * vertex two edges share) and the ring edits they make.  None of these
 * allocates or changes a pool counter.  The queries are also asked of
 * elements fresh from their makers or linked part of the way, whose links
 * are still NULL, so they follow a link only once they have seen it set.
 */
#include "Wlz.h"

/* The next member of a ring, NULL at the end of the walk: back at the
 * first member, or at a link not set yet. */
template <typename T>
static inline T *WlzGMRingStep(T *e, T *first)
{
  return (e->next == first) ? NULL : e->next;
}

/* The disk of an edge use's far end, where the next use of its loop
 * starts; NULL while the use is not linked that far. */
static inline WlzGMDiskT *WlzGMEdgeTFarDisk(WlzGMEdgeT *t)
{
  WlzGMEdgeT *n = t->next;
  WlzGMVertexT *nT = n ? n->vertexT : NULL;
  return nT ? nT->diskT : NULL;
}

/* One walk of WlzGMVertexCommonEdge held between steps.  In a linked model
 * a vertex has a use of an edge exactly when it is one of the edge's ends,
 * so the uses of b alone are walked and the far end of each of their edges
 * is compared with a: the first edge that a uses, in the order of b's disks
 * and uses, is found without walking a's uses for every use of b.  A disk
 * belongs to the vertex whose ring holds it, so where a has a single disk
 * (as a manifold vertex has) the far end's disk is compared with it, and
 * the far vertex, one more scattered record, is not read at all. */
typedef struct _WlzGMCommonEdgeWalk
{
  WlzGMVertex *a, *b;
  WlzGMDiskT *aD; /* a's only disk, or NULL */
  WlzGMDiskT *bD;
  WlzGMVertexT *bT;
  WlzGMEdge *found;
} WlzGMCommonEdgeWalk;

/* Starts a walk; 0 when it has nothing to visit. */
static int WlzGMCommonEdgeWalkStart(WlzGMCommonEdgeWalk *w, WlzGMVertex *a,
                                    WlzGMVertex *b)
{
  w->a = a;
  w->b = b;
  w->found = NULL;
  w->aD = NULL;
  w->bD = (a == NULL || b == NULL || a->diskT == NULL) ? NULL : b->diskT;
  w->bT = w->bD ? w->bD->vertexT : NULL;
  if(w->bD)
  {
    WlzGMDiskT *d = a->diskT;
    if(d->next == d && d->vertex == a)
    {
      w->aD = d;
    }
  }
  return w->bD != NULL;
}

/* Visits one use of b, or moves on to b's next disk; 0 once the walk has
 * found the edge or come to its end. */
static int WlzGMCommonEdgeWalkStep(WlzGMCommonEdgeWalk *w)
{
  WlzGMVertexT *bT = w->bT;
  if(bT == NULL)
  {
    w->bD = WlzGMRingStep(w->bD, w->b->diskT);
    w->bT = w->bD ? w->bD->vertexT : NULL;
    return w->bD != NULL;
  }
  WlzGMEdgeT *t = bT->parent;
  if(t && t->edge)
  {
    int hit = (w->a == w->b);
    if(!hit)
    {
      WlzGMDiskT *far = WlzGMEdgeTFarDisk(t);
      hit = w->aD ? (far == w->aD) : (far && far->vertex == w->a);
    }
    if(hit)
    {
      w->found = t->edge;
      return 0;
    }
  }
  w->bT = WlzGMRingStep(bT, w->bD->vertexT);
  return 1;
}

WlzGMEdge *WlzGMVertexCommonEdge(WlzGMVertex *a, WlzGMVertex *b)
{
  WlzGMCommonEdgeWalk w;
  if(WlzGMCommonEdgeWalkStart(&w, a, b))
  {
    while(WlzGMCommonEdgeWalkStep(&w))
    {
    }
  }
  return w.found;
}

/* The three walks go side by side, one step of each in turn, so that their
 * cache misses overlap where the model is larger than the caches. */
void WlzGMVertexCommonEdges3(WlzGMVertex *const v[3], WlzGMEdge *e[3])
{
  WlzGMCommonEdgeWalk w[3];
  int walking[3];
  int n = 0;
  for(int i = 0; i < 3; ++i)
  {
    walking[i] = WlzGMCommonEdgeWalkStart(&w[i], v[i], v[(i + 1) % 3]);
    n += walking[i];
  }
  while(n > 0)
  {
    for(int i = 0; i < 3; ++i)
    {
      if(walking[i] && !WlzGMCommonEdgeWalkStep(&w[i]))
      {
        walking[i] = 0;
        --n;
      }
    }
  }
  for(int i = 0; i < 3; ++i)
  {
    e[i] = w[i].found;
  }
}

WlzGMShell *WlzGMVertexGetShell(WlzGMVertex *vertex)
{
  if(vertex == NULL || vertex->type != WLZ_GMELM_VERTEX ||
     vertex->diskT == NULL || vertex->diskT->vertexT == NULL)
  {
    return NULL;
  }
  WlzGMEdgeT *e = vertex->diskT->vertexT->parent;
  return (e && e->parent) ? e->parent->parent : NULL;
}

WlzGMShell *WlzGMEdgeGetShell(WlzGMEdge *edge)
{
  if(edge == NULL || edge->type != WLZ_GMELM_EDGE || edge->edgeT == NULL ||
     edge->edgeT->parent == NULL)
  {
    return NULL;
  }
  return edge->edgeT->parent->parent;
}

/* The disks at the start and the end of an edge, or 0 when the edge is not
 * linked to both yet. */
static int WlzGMEdgeEndDisks(WlzGMEdge *e, WlzGMDiskT *d[2])
{
  WlzGMEdgeT *t = e ? e->edgeT : NULL;
  if(t == NULL || t->opposite == NULL || t->vertexT == NULL ||
     t->opposite->vertexT == NULL)
  {
    return 0;
  }
  d[0] = t->vertexT->diskT;
  d[1] = t->opposite->vertexT->diskT;
  return d[0] != NULL && d[1] != NULL;
}

WlzGMVertex *WlzGMEdgeCommonVertexGetDiskTs(WlzGMEdge *e0, WlzGMEdge *e1,
                                            WlzGMDiskT **dT0,
                                            WlzGMDiskT **dT1)
{
  WlzGMDiskT *d0[2], *d1[2];
  if(!WlzGMEdgeEndDisks(e0, d0) || !WlzGMEdgeEndDisks(e1, d1))
  {
    return NULL;
  }
  for(int i = 0; i < 2; ++i)
  {
    for(int j = 0; j < 2; ++j)
    {
      if(d0[i]->vertex && d0[i]->vertex == d1[j]->vertex)
      {
        *dT0 = d0[i];
        *dT1 = d1[j];
        return d0[i]->vertex;
      }
    }
  }
  return NULL;
}

/* Inserts n into e's ring directly after e. */
template <typename T>
static inline void WlzGMRingAppend(T *e, T *n)
{
  n->prev = e;
  n->next = e->next;
  e->next->prev = n;
  e->next = n;
}

void WlzGMVertexTAppend(WlzGMVertexT *existing, WlzGMVertexT *nw)
{
  WlzGMRingAppend(existing, nw);
}

void WlzGMDiskTAppend(WlzGMDiskT *existing, WlzGMDiskT *nw)
{
  WlzGMRingAppend(existing, nw);
}

void WlzGMLoopTAppend(WlzGMLoopT *existing, WlzGMLoopT *nw)
{
  WlzGMRingAppend(existing, nw);
}

void WlzGMLoopTUnlink(WlzGMLoopT *loopT)
{
  WlzGMShell *s = loopT->parent;
  if(s && s->child == loopT)
  {
    s->child = (loopT->next == loopT) ? NULL : loopT->next;
  }
  loopT->prev->next = loopT->next;
  loopT->next->prev = loopT->prev;
}

void WlzGMShellUnlink(WlzGMShell *shell)
{
  WlzGMModel *m = shell->parent;
  if(m && m->child == shell)
  {
    m->child = (shell->next == shell) ? NULL : shell->next;
  }
  shell->prev->next = shell->next;
  shell->next->prev = shell->prev;
}

void WlzGMDiskTJoin(WlzGMDiskT *keeper, WlzGMDiskT *other)
{
  WlzGMVertexT *o0 = other->vertexT;
  WlzGMVertexT *t = o0;
  do
  {
    t->diskT = keeper;
    t = t->next;
  } while(t != o0);
  WlzGMVertex *v = other->vertex;
  if(v->diskT == other)
  {
    v->diskT = (other->next == other) ? NULL : other->next;
  }
  other->prev->next = other->next;
  other->next->prev = other->prev;
  /* Splice: keeper's use, other's uses from o0 on, keeper's old successor. */
  WlzGMVertexT *k = keeper->vertexT;
  WlzGMVertexT *kNext = k->next;
  WlzGMVertexT *oLast = o0->prev;
  k->next = o0;
  o0->prev = k;
  oLast->next = kNext;
  kNext->prev = oLast;
}

/* Moves one loop use out of its shell's ring into shell's, after 'after'
 * (or as the only member when shell has none). */
static void WlzGMLoopTMoveOne(WlzGMLoopT *loopT, WlzGMShell *shell,
                              WlzGMLoopT *after)
{
  WlzGMLoopTUnlink(loopT);
  loopT->parent = shell;
  if(after)
  {
    WlzGMLoopTAppend(after, loopT);
  }
  else
  {
    loopT->next = loopT->prev = loopT;
    shell->child = loopT;
  }
}

/* The loop uses still to be visited are kept in shell's own ring, as the
 * run from the one being visited to 'last', so moving the loop uses of a
 * large model needs neither the call stack nor an allocation. */
void WlzGMLoopTMoveToShell(WlzGMLoopT *loopT, WlzGMShell *shell)
{
  if(loopT->parent != shell)
  {
    WlzGMLoopTMoveOne(loopT, shell, shell->child);
  }
  WlzGMLoopT *cur = loopT;
  WlzGMLoopT *last = loopT;
  for(;;)
  {
    WlzGMEdgeT *e0 = cur->edgeT;
    WlzGMEdgeT *e = e0;
    if(e)
    {
      do
      {
        WlzGMLoopT *l = e->opposite->parent;
        if(l->parent != shell)
        {
          WlzGMLoopTMoveOne(l, shell, last);
          last = l;
        }
        e = e->next;
      } while(e != e0);
    }
    if(cur == last)
    {
      break;
    }
    cur = cur->next;
  }
}

void WlzGMLoopTClaimEdgeTs(WlzGMLoopT *loopT)
{
  if(loopT == NULL || loopT->edgeT == NULL)
  {
    return;
  }
  WlzGMEdgeT *e0 = loopT->edgeT;
  WlzGMEdgeT *e = e0;
  do
  {
    e->parent = loopT;
    e = e->next;
  } while(e != e0);
  /* Every loop use met through an opposite use is pulled in, and with it
   * everything connected to it: one move from loopT does it all. */
  WlzGMLoopTMoveToShell(loopT, loopT->parent);
}
