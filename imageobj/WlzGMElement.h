#ifndef WLZGMELEMENT_H
#define WLZGMELEMENT_H
/*
 * Internal to the geometric model sources: deletion of an element of any
 * kind, found from its type code, so that a construction that fails part-way
 * can give back every element it made for the simplex.
 */
#include "Wlz.h"

/* Deletes one element (vertex, vertex use, disk, edge, edge use, face, loop
 * use or shell) in place, as the public deleters do: FREE callbacks, idx
 * complemented, live counts lowered; a vertex or shell takes its geometry
 * record with it.  NULL elements and deleted ones are skipped. */
WlzErrorNum WlzGMModelDeleteElm(WlzGMModel *model, void *elm);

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

#endif /* WLZGMELEMENT_H */
