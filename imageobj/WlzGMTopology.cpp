/*
 * Geometric model topology: the queries the constructors ask of the rings
 * (the edge between two vertices, the shell of a vertex or an edge, the
 * vertex two edges share) and the ring edits they make.  None of these
 * allocates or changes a pool counter.
 */
#include "Wlz.h"

WlzGMEdge *WlzGMVertexCommonEdge(WlzGMVertex *a, WlzGMVertex *b)
{
  WlzGMDiskT *bD0 = b->diskT;
  WlzGMDiskT *bD = bD0;
  do
  {
    WlzGMVertexT *bT0 = bD->vertexT;
    WlzGMVertexT *bT = bT0;
    do
    {
      WlzGMEdge *e = bT->parent->edge;
      WlzGMDiskT *aD0 = a->diskT;
      WlzGMDiskT *aD = aD0;
      do
      {
        WlzGMVertexT *aT0 = aD->vertexT;
        WlzGMVertexT *aT = aT0;
        do
        {
          if(aT->parent->edge == e)
          {
            return e;
          }
          aT = aT->next;
        } while(aT != aT0);
        aD = aD->next;
      } while(aD != aD0);
      bT = bT->next;
    } while(bT != bT0);
    bD = bD->next;
  } while(bD != bD0);
  return NULL;
}

WlzGMShell *WlzGMVertexGetShell(WlzGMVertex *vertex)
{
  if(vertex == NULL || vertex->type != WLZ_GMELM_VERTEX)
  {
    return NULL;
  }
  return vertex->diskT->vertexT->parent->parent->parent;
}

WlzGMShell *WlzGMEdgeGetShell(WlzGMEdge *edge)
{
  if(edge == NULL || edge->type != WLZ_GMELM_EDGE)
  {
    return NULL;
  }
  return edge->edgeT->parent->parent;
}

WlzGMVertex *WlzGMEdgeCommonVertexGetDiskTs(WlzGMEdge *e0, WlzGMEdge *e1,
                                            WlzGMDiskT **dT0,
                                            WlzGMDiskT **dT1)
{
  WlzGMDiskT *d0[2] = {e0->edgeT->vertexT->diskT,
                       e0->edgeT->opposite->vertexT->diskT};
  WlzGMDiskT *d1[2] = {e1->edgeT->vertexT->diskT,
                       e1->edgeT->opposite->vertexT->diskT};
  for(int i = 0; i < 2; ++i)
  {
    for(int j = 0; j < 2; ++j)
    {
      if(d0[i]->vertex == d1[j]->vertex)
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
