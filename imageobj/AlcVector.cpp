/*
 * Block vectors: fixed-size zero-filled items kept in equal blocks.  Growth
 * adds one chunk for all new blocks and only replaces the block-pointer
 * array, so items never move and pointers to them stay valid.  A chunk is
 * made at least as large as the blocks already in use (up to a bound), and
 * the blocks beyond the ones asked for are handed out by later growth: a
 * large vector then lies in a few large chunks, which can be backed by
 * large pages, rather than in thousands of small ones scattered through
 * the heap, where a walk through items in no particular order pays an
 * address-translation miss for nearly every item.
 *
 * Block and item counts are worked out in 64 bits: the vector addresses its
 * items with unsigned 32-bit indices, and a request that would need more
 * items than that, or a size that wraps, is an allocation failure.
 */
#include <string.h>
#include "Alc.h"
#include "PlatformMemory.h"

static const unsigned int AlcVectorDefaultBlkSz = 1024;
static const unsigned long long AlcVectorU32Max = 0xffffffffull;
/* The most a chunk grows by ahead of need, and the least worth backing by
 * large pages (smaller chunks would hold at most one whole large page). */
static const unsigned long long AlcVectorMaxAheadBytes = 32ull << 20;
static const unsigned long long AlcVectorHugeBytes = 4ull << 20;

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
  if(chunk && nItems * vec->itemSz >= AlcVectorHugeBytes)
  {
    PlatformAdviseHugePages(chunk, (size_t)(nItems * vec->itemSz));
  }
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
  /* Blocks from the spare ones first, the rest from a new chunk, which is
   * made as large as the blocks in use where the 32-bit item count and the
   * bound ahead of need allow. */
  unsigned long long rest = need - vec->blkUse;
  unsigned long long fromSpare = rest < vec->spareBlks ? rest : vec->spareBlks;
  unsigned long long fresh = rest - fromSpare;
  unsigned long long chunkBlks = fresh;
  char *chunk = NULL;
  if(fresh > 0)
  {
    unsigned long long blkBytes = (unsigned long long)vec->blkSz * vec->itemSz;
    unsigned long long ahead = AlcVectorMaxAheadBytes / blkBytes;
    if(ahead > vec->blkUse)
    {
      ahead = vec->blkUse;
    }
    if(ahead > fresh &&
       (need - fresh + ahead) * vec->blkSz <= AlcVectorU32Max + 1)
    {
      chunkBlks = ahead;
    }
    chunk = AlcVectorNewChunk(vec, chunkBlks);
    if(chunk == NULL)
    {
      return ALC_ERR_ALLOC;
    }
  }
  if(newCap != vec->blkCap)
  {
    newBlocks = (void **)AlcMemCalloc((unsigned int)newCap, sizeof(void *));
    if(newBlocks == NULL)
    {
      if(chunk)
      {
        AlcVectorDropChunk(vec);
      }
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
  size_t blkBytes = (size_t)vec->blkSz * vec->itemSz;
  unsigned int mid = vec->blkUse + (unsigned int)fromSpare;
  if(fromSpare > 0)
  {
    AlcVectorSetBlocks(vec, vec->spare, vec->blkUse, mid);
    vec->spare += (size_t)fromSpare * blkBytes;
    vec->spareBlks -= (unsigned int)fromSpare;
  }
  if(chunk)
  {
    AlcVectorSetBlocks(vec, chunk, mid, (unsigned int)need);
    vec->spare = chunk + (size_t)fresh * blkBytes;
    vec->spareBlks = (unsigned int)(chunkBlks - fresh);
  }
  if(vec->spareBlks == 0)
  {
    vec->spare = NULL;
  }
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
