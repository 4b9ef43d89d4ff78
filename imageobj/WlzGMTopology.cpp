/*
 * Geometric model topology: the queries the constructors ask of the rings
 * (the edge between two vertices, the shell of a vertex or an edge, the
 * vertex two edges share) and the ring edits they make.  None of these
 * allocates or changes a pool counter.  The queries are also asked of
 * elements fresh from their makers or linked part of the way, whose links
 * are still NULL, so they follow a link only once they have seen it set.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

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

/* The uses of one vertex, 'from', in the order of its disks and of each
 * disk's uses, each compared by the far end of the edge use it starts with
 * the vertex 'to'.  In a linked model a vertex has a use of an edge exactly
 * when it is one of the edge's ends, so this finds the edges that join the
 * two without walking the uses of 'to' for every use of 'from'.  A disk
 * belongs to the vertex whose ring holds it, so where 'to' has a single
 * disk (as a manifold vertex has) the far end's disk is compared with it,
 * and the far vertex, one more scattered record, is not read at all. */
typedef struct _WlzGMUseWalk
{
  WlzGMVertex *from, *to;
  WlzGMDiskT *toD; /* to's only disk, or NULL */
  WlzGMDiskT *d;
  WlzGMVertexT *t; /* the use to visit next; NULL: on to the next disk */
} WlzGMUseWalk;

static inline void WlzGMUseWalkStart(WlzGMUseWalk *w, WlzGMVertex *from,
                                     WlzGMVertex *to)
{
  WlzGMDiskT *d = to->diskT;
  w->from = from;
  w->to = to;
  w->toD = (d->next == d && d->vertex == to) ? d : NULL;
  w->d = from->diskT;
  w->t = w->d->vertexT;
}

/* Visits one use, or moves on to the next disk.  Gives the use's edge
 * when it joins 'from' to 'to' (any edge, when the two are one vertex),
 * else NULL; *more is 0 once nothing is left to visit. */
static inline WlzGMEdge *WlzGMUseWalkStep(WlzGMUseWalk *w, int *more)
{
  WlzGMVertexT *t = w->t;
  *more = 1;
  if(t == NULL)
  {
    w->d = WlzGMRingStep(w->d, w->from->diskT);
    w->t = w->d ? w->d->vertexT : NULL;
    *more = w->d != NULL;
    return NULL;
  }
  w->t = WlzGMRingStep(t, w->d->vertexT);
  WlzGMEdgeT *eT = t->parent;
  if(eT && eT->edge)
  {
    int hit = (w->to == w->from);
    if(!hit)
    {
      WlzGMDiskT *far = WlzGMEdgeTFarDisk(eT);
      hit = w->toD ? (far == w->toD) : (far && far->vertex == w->to);
    }
    if(hit)
    {
      return eT->edge;
    }
  }
  return NULL;
}

/* A lookup walks b's uses alone for this many steps, which the vertices of
 * an ordinary surface seldom need, so that their lookups cost what they
 * always did; from then on a's uses are walked beside, so that a lookup
 * costs at most these steps and twice the uses of the vertex that has
 * fewer, however many the other has. */
enum { WLZ_GM_COMMON_EDGE_ALONE = 16 };

/* One lookup of WlzGMVertexCommonEdge held between steps.  The answer is
 * the first edge joining the two in the order of b's disks and uses, so
 * b's walk gives it whenever it meets an edge.  a's walk, once it has seen
 * every use of a, knows every edge that joins them: when that is one edge
 * or none, it is the answer too, wherever b's walk has got to.  Only when
 * a's walk meets a second edge (which the constructors never make) does
 * b's order have to decide, and b's walk goes on alone. */
typedef struct _WlzGMCommonEdgeWalk
{
  WlzGMUseWalk b; /* b's uses, compared with a */
  WlzGMUseWalk a; /* a's uses, compared with b */
  int alone;      /* b's steps left before a's walk starts */
  int aState;     /* 0 not started, 1 walking, 2 given up */
  long aSteps;
  WlzGMEdge *aEdge;
  WlzGMEdge *found;
} WlzGMCommonEdgeWalk;

/* Starts a lookup; 0 when it has nothing to visit. */
static inline int WlzGMCommonEdgeWalkStart(WlzGMCommonEdgeWalk *w,
                                           WlzGMVertex *a, WlzGMVertex *b)
{
  w->found = NULL;
  w->aSteps = 0;
  if(a == NULL || b == NULL || a->diskT == NULL || b->diskT == NULL)
  {
    return 0;
  }
  WlzGMUseWalkStart(&w->b, b, a);
  /* A vertex with itself is answered by the first edge b's walk meets. */
  w->alone = (a == b) ? INT_MAX : WLZ_GM_COMMON_EDGE_ALONE;
  w->aState = 0;
  w->aEdge = NULL;
  return 1;
}

/* One step of a's walk beside b's; 0 once it has the answer.  Kept out of
 * line: the lookups of ordinary vertices never come here. */
#if defined(__GNUC__)
__attribute__((noinline))
#endif
static int WlzGMCommonEdgeWalkBeside(WlzGMCommonEdgeWalk *w)
{
  if(w->aState == 0)
  {
    WlzGMUseWalkStart(&w->a, w->b.to, w->b.from);
    w->aState = 1;
  }
  if(w->aState == 1)
  {
    int more;
    WlzGMEdge *e = WlzGMUseWalkStep(&w->a, &more);
    ++w->aSteps;
    if(e && w->aEdge && e != w->aEdge)
    {
      w->aState = 2;
    }
    else
    {
      w->aEdge = e ? e : w->aEdge;
      if(!more)
      {
        w->found = w->aEdge;
        return 0;
      }
    }
  }
  return 1;
}

/* Visits one use of b (and, past the first steps, one of a), or moves on
 * to a next disk; 0 once the lookup has its answer. */
static inline int WlzGMCommonEdgeWalkStep(WlzGMCommonEdgeWalk *w)
{
  int more;
  WlzGMEdge *e = WlzGMUseWalkStep(&w->b, &more);
  if(e || !more)
  {
    w->found = e;
    return 0;
  }
  if(w->alone > 0)
  {
    --w->alone;
    return 1;
  }
  return WlzGMCommonEdgeWalkBeside(w);
}

/* The lookups, with the uses and disks their walks visit added to *steps
 * when counted (for the tests' private entries). */
template <bool counted>
static inline WlzGMEdge *WlzGMCommonEdgeLookup(WlzGMVertex *a,
                                               WlzGMVertex *b, long *steps)
{
  WlzGMCommonEdgeWalk w;
  long n = 0;
  if(WlzGMCommonEdgeWalkStart(&w, a, b))
  {
    do
    {
      n += counted;
    } while(WlzGMCommonEdgeWalkStep(&w));
  }
  if(counted)
  {
    *steps += n + w.aSteps;
  }
  return w.found;
}

/* The three lookups go side by side, one step of each in turn, so that
 * their cache misses overlap where the model is larger than the caches. */
template <bool counted>
static inline void WlzGMCommonEdgeLookup3(WlzGMVertex *const v[3],
                                          WlzGMEdge *e[3], long *steps)
{
  WlzGMCommonEdgeWalk w[3];
  int walking[3];
  int n = 0;
  long visits = 0;
  for(int i = 0; i < 3; ++i)
  {
    walking[i] = WlzGMCommonEdgeWalkStart(&w[i], v[i], v[(i + 1) % 3]);
    n += walking[i];
  }
  while(n > 0)
  {
    for(int i = 0; i < 3; ++i)
    {
      if(walking[i])
      {
        visits += counted;
        if(!WlzGMCommonEdgeWalkStep(&w[i]))
        {
          walking[i] = 0;
          --n;
        }
      }
    }
  }
  for(int i = 0; i < 3; ++i)
  {
    e[i] = w[i].found;
    visits += counted ? w[i].aSteps : 0;
  }
  if(counted)
  {
    *steps += visits;
  }
}

WlzGMEdge *WlzGMVertexCommonEdge(WlzGMVertex *a, WlzGMVertex *b)
{
  return WlzGMCommonEdgeLookup<false>(a, b, NULL);
}

void WlzGMVertexCommonEdges3(WlzGMVertex *const v[3], WlzGMEdge *e[3])
{
  WlzGMCommonEdgeLookup3<false>(v, e, NULL);
}

WlzGMEdge *WlzGMVertexCommonEdgeSteps(WlzGMVertex *a, WlzGMVertex *b,
                                      long *steps)
{
  return WlzGMCommonEdgeLookup<true>(a, b, steps);
}

void WlzGMVertexCommonEdges3Steps(WlzGMVertex *const v[3], WlzGMEdge *e[3],
                                  long *steps)
{
  WlzGMCommonEdgeLookup3<true>(v, e, steps);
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

/* Every use of the ring from first gets disk d.  The ring is walked from
 * both ends at once, to where the two walks meet, so that where the ring is
 * larger than the caches the misses of the two walks overlap. */
static void WlzGMVertexTRingSetDisk(WlzGMVertexT *first, WlzGMDiskT *d)
{
  WlzGMVertexT *f = first, *r = first->prev;
  for(;;)
  {
    f->diskT = d;
    r->diskT = d;
    WlzGMVertexT *fn = f->next;
    if(f == r || fn == r)
    {
      break;
    }
    f = fn;
    r = r->prev;
  }
}

/* Splices the ring of o0 into the ring of k: k's use, o0's uses from o0
 * on, then k's old successor. */
static void WlzGMVertexTRingSplice(WlzGMVertexT *k, WlzGMVertexT *o0)
{
  WlzGMVertexT *kNext = k->next;
  WlzGMVertexT *oLast = o0->prev;
  k->next = o0;
  o0->prev = k;
  oLast->next = kNext;
  kNext->prev = oLast;
}

void WlzGMDiskTJoin(WlzGMDiskT *keeper, WlzGMDiskT *other)
{
  WlzGMVertexT *o0 = other->vertexT;
  WlzGMVertexTRingSetDisk(o0, keeper);
  WlzGMVertex *v = other->vertex;
  if(v->diskT == other)
  {
    v->diskT = (other->next == other) ? NULL : other->next;
  }
  other->prev->next = other->next;
  other->next->prev = other->prev;
  WlzGMVertexTRingSplice(keeper->vertexT, o0);
}

WlzGMDiskT *WlzGMDiskTMerge(WlzGMDiskT *keeper, WlzGMDiskT *other)
{
  WlzGMVertexT *k0 = keeper->vertexT, *o0 = other->vertexT;
  if(!WlzGMRingShorter(k0, o0))
  {
    WlzGMDiskTJoin(keeper, other);
    return keeper;
  }
  /* Keeper has fewer uses: they take other's record, which then stands
   * where keeper stood, with keeper's anchor, so that the rings of uses and
   * of disks are those that WlzGMDiskTJoin(keeper, other) leaves. */
  WlzGMVertex *v = keeper->vertex;
  WlzGMVertexTRingSetDisk(k0, other);
  WlzGMVertexTRingSplice(k0, o0);
  other->vertexT = k0;
  WlzGMDiskT *first = v->diskT;
  if(first == other)
  {
    first = other->next;
  }
  if(first == keeper)
  {
    first = other;
  }
  other->prev->next = other->next;
  other->next->prev = other->prev;
  if(keeper->next == keeper)
  {
    other->next = other->prev = other;
  }
  else
  {
    other->next = keeper->next;
    other->prev = keeper->prev;
    keeper->prev->next = other;
    keeper->next->prev = other;
  }
  v->diskT = first;
  return other;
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
