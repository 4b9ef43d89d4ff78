/*
 * Index tables of geometric models: dense numbers of the live elements of
 * chosen pools, since deleted elements keep their slots.
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzGMElementPrivate.h"

// Frees each entry's index array and then the table. A NULL table does nothing. Entries whose mask
// bit was not set still hold the zeroed pointers from the table's calloc.
void WlzGMModelIndexTableFree(WlzGMIndexTable *table)
{
  if(table)
  {
    WlzGMIndexEntry *const ents[] =
    {
      &table->vertex, &table->vertexT, &table->vertexG, &table->diskT,
      &table->edge, &table->edgeT, &table->face, &table->loopT,
      &table->shell, &table->shellG
    };
    for(WlzGMIndexEntry *e: ents)
    {
      AlcMemFree(e->idx);
    }
    AlcMemFree(table);
  }
}

// Each mask bit from 1 to 512 selects one pool. Any bit above these (mask & ~1023) fails with
// WLZ_ERR_PARAM_DATA before anything is allocated.
WlzGMIndexTable *WlzGMModelIndexTableNew(WlzGMModel *model, unsigned int mask,
                                         WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGMIndexTable *table = NULL;
  if(model == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(!WlzGMModelTypeValid(model->type))
  {
    err = WLZ_ERR_DOMAIN_TYPE;
  }
  else if((mask & ~1023u) != 0)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((table = (WlzGMIndexTable *)
           AlcMemCalloc(1, sizeof(WlzGMIndexTable))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  if(err == WLZ_ERR_NONE)
  {
    /* In the order of the mask bits. */
    struct
    {
      unsigned int bit;
      WlzGMResource *res;
      WlzGMIndexEntry *ent;
    } const kinds[] =
    {
      {1, &model->vertexRes, &table->vertex},
      {4, &model->vertexTRes, &table->vertexT},
      {2, &model->vertexGRes, &table->vertexG},
      {8, &model->diskTRes, &table->diskT},
      {16, &model->edgeRes, &table->edge},
      {32, &model->edgeTRes, &table->edgeT},
      {64, &model->faceRes, &table->face},
      {128, &model->loopTRes, &table->loopT},
      {256, &model->shellRes, &table->shell},
      {512, &model->shellGRes, &table->shellG}
    };
    int is2D = WlzGMModelTypeIs2D(model->type);
    for(const auto &k: kinds)
    {
      /* 2D models have no faces: the bit is accepted and makes nothing. */
      if((mask & k.bit) == 0 || (k.bit == 64 && is2D))
      {
        continue;
      }
      // nSlots counts every slot the pool has handed out, including slots of deleted elements.
      int nSlots = k.res->nextIdx;
      // A pool with no slots gets no array and a count of 0.
      if(nSlots > 0 &&
         (k.ent->idx = (int *)WlzCheckedCalloc(nSlots, sizeof(int), 0)) ==
         NULL)
      {
        err = WLZ_ERR_MEM_ALLOC;
        // Stops at the first failed allocation. The table, with the entries filled so far, is then
        // freed below.
        break;
      }
      int n = 0;
      for(int s = 0; s < nSlots; ++s)
      {
        WlzGMCore *c = (WlzGMCore *)AlcVectorItemAt(k.res->vector,
                                                    (unsigned int)s);
        // Only items that are non-NULL and whose idx is in [0, nSlots) are numbered, in slot
        // order. For example, five slots with slot 2 failing the test map to 0, 1, -, 2, 3, giving
        // a count of 4.
        if(c && c->idx >= 0 && c->idx < nSlots)
        {
          k.ent->idx[c->idx] = n++;
        }
      }
      k.ent->count = n;
    }
  }
  if(err != WLZ_ERR_NONE)
  {
    WlzGMModelIndexTableFree(table);
    table = NULL;
  }
  // On any error the table is NULL and nothing is left allocated.
  WLZ_SET_ERR(dstErr, err);
  return table;
}
