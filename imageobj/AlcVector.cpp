/*
 * Block vectors: fixed-size zero-filled items kept in equal blocks.  Growth
 * adds one chunk for all new blocks and only replaces the block-pointer
 * array, so items never move and pointers to them stay valid.
 *
 * Block and item counts are worked out in 64 bits: the vector addresses its
 * items with unsigned 32-bit indices, and a request that would need more
 * items than that, or a size that wraps, is an allocation failure.
 */
#include <string.h>
#include "Alc.h"

static const unsigned int AlcVectorDefaultBlkSz = 1024;
static const unsigned long long AlcVectorU32Max = 0xffffffffull;

static unsigned long long AlcVectorCeilDiv(unsigned long long a,
                                           unsigned long long b)
{
  return (a + b - 1) / b;
}

/* Allocates one zero-filled chunk of nBlocks blocks and pushes it on the
 * vector's free stack; NULL with the stack unchanged on failure. */
static char *AlcVectorNewChunk(AlcVector *vec, unsigned long long nBlocks)
{
  unsigned long long nItems = nBlocks * vec->blkSz;
  if(nBlocks == 0 || nItems / vec->blkSz != nBlocks || nItems > AlcVectorU32Max)
  {
    return NULL;
  }
  char *chunk = (char *)AlcMemCalloc((unsigned int)nItems, vec->itemSz);
  if(chunk)
  {
    AlcErrorNum err = ALC_ERR_NONE;
    AlcFreeStack *top = AlcFreeStackPush(vec->freeStack, chunk, &err);
    if(top == NULL)
    {
      AlcMemFree(chunk);
      chunk = NULL;
    }
    else
    {
      vec->freeStack = top;
    }
  }
  return chunk;
}

/* Undoes the last AlcVectorNewChunk. */
static void AlcVectorDropChunk(AlcVector *vec)
{
  AlcFreeStack *top = vec->freeStack;
  vec->freeStack = top->prev;
  AlcMemFree(top->block);
  AlcMemFree(top);
}

static void AlcVectorSetBlocks(AlcVector *vec, char *chunk, unsigned int from,
                               unsigned int to)
{
  size_t blkBytes = (size_t)vec->blkSz * vec->itemSz;
  for(unsigned int i = from; i < to; ++i)
  {
    vec->blocks[i] = chunk + (size_t)(i - from) * blkBytes;
  }
}

AlcVector *AlcVectorMake(unsigned int initialCount, unsigned int itemSz,
                         unsigned int blkSz, AlcErrorNum *dstErr)
{
  AlcErrorNum err = ALC_ERR_NONE;
  AlcVector *vec = NULL;
  if(itemSz == 0)
  {
    err = ALC_ERR_PARAM;
  }
  else
  {
    if(blkSz == 0)
    {
      blkSz = AlcVectorDefaultBlkSz;
    }
    unsigned long long nBlocks = AlcVectorCeilDiv(initialCount, blkSz);
    unsigned long long blkCap = AlcVectorCeilDiv(nBlocks, blkSz) * blkSz;
    err = ALC_ERR_ALLOC;
    if(nBlocks > 0 && blkCap <= AlcVectorU32Max &&
       (vec = (AlcVector *)AlcMemCalloc(1, sizeof(AlcVector))) != NULL)
    {
      vec->itemSz = itemSz;
      vec->blkSz = blkSz;
      vec->blocks = (void **)AlcMemCalloc((unsigned int)blkCap,
                                          sizeof(void *));
      char *chunk = vec->blocks ? AlcVectorNewChunk(vec, nBlocks) : NULL;
      if(chunk)
      {
        vec->blkCap = (unsigned int)blkCap;
        vec->blkUse = (unsigned int)nBlocks;
        AlcVectorSetBlocks(vec, chunk, 0, vec->blkUse);
        err = ALC_ERR_NONE;
      }
      else
      {
        AlcMemFree(vec->blocks);
        AlcMemFree(vec);
        vec = NULL;
      }
    }
  }
  if(dstErr)
  {
    *dstErr = err;
  }
  return vec;
}

AlcErrorNum AlcVectorFree(AlcVector *vec)
{
  if(vec == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  if(vec->freeStack)
  {
    (void )AlcFreeStackFree(vec->freeStack);
  }
  AlcMemFree(vec->blocks);
  AlcMemFree(vec);
  return ALC_ERR_NONE;
}

/* Makes items 0 .. count - 1 exist; count may be 2^32 (the item at the
 * largest index). */
static AlcErrorNum AlcVectorExtend64(AlcVector *vec, unsigned long long count)
{
  if(vec == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  unsigned long long need = AlcVectorCeilDiv(count, vec->blkSz);
  if(need <= vec->blkUse)
  {
    return ALC_ERR_NONE;
  }
  void **newBlocks = NULL;
  unsigned long long newCap = vec->blkCap;
  if(need > vec->blkCap)
  {
    newCap = AlcVectorCeilDiv(need, vec->blkSz) * vec->blkSz;
    if(newCap > AlcVectorU32Max)
    {
      return ALC_ERR_ALLOC;
    }
  }
  char *chunk = AlcVectorNewChunk(vec, need - vec->blkUse);
  if(chunk == NULL)
  {
    return ALC_ERR_ALLOC;
  }
  if(newCap != vec->blkCap)
  {
    newBlocks = (void **)AlcMemCalloc((unsigned int)newCap, sizeof(void *));
    if(newBlocks == NULL)
    {
      AlcVectorDropChunk(vec);
      return ALC_ERR_ALLOC;
    }
    if(vec->blkUse > 0)
    {
      memcpy(newBlocks, vec->blocks, (size_t)vec->blkUse * sizeof(void *));
    }
    AlcMemFree(vec->blocks);
    vec->blocks = newBlocks;
    vec->blkCap = (unsigned int)newCap;
  }
  AlcVectorSetBlocks(vec, chunk, vec->blkUse, (unsigned int)need);
  vec->blkUse = (unsigned int)need;
  return ALC_ERR_NONE;
}

AlcErrorNum AlcVectorExtend(AlcVector *vec, unsigned int count)
{
  return AlcVectorExtend64(vec, count);
}

void *AlcVectorItemAt(AlcVector *vec, unsigned int idx)
{
  void *item = NULL;
  if(vec && vec->blkSz > 0)
  {
    unsigned int blk = idx / vec->blkSz;
    if(blk < vec->blkUse)
    {
      item = (char *)vec->blocks[blk] +
             (size_t)(idx % vec->blkSz) * vec->itemSz;
    }
  }
  return item;
}

void *AlcVectorItemAtExtend(AlcVector *vec, unsigned int idx)
{
  void *item = NULL;
  if(AlcVectorExtend64(vec, (unsigned long long)idx + 1) == ALC_ERR_NONE)
  {
    item = AlcVectorItemAt(vec, idx);
  }
  return item;
}
