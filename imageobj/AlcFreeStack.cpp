/*
 * Free stacks: the bulk blocks a record owns, freed together with it.
 */
#include "Alc.h"

AlcFreeStack *AlcFreeStackPush(AlcFreeStack *top, void *block,
                               AlcErrorNum *dstErr)
{
  // The new entry becomes the top and links to the old one; on failure NULL comes back and the old
  // stack is left as it was.
  AlcFreeStack *entry = (AlcFreeStack *)AlcMemMalloc(sizeof(AlcFreeStack));
  if(entry)
  {
    entry->block = block;
    entry->prev = top;
  }
  if(dstErr)
  {
    *dstErr = entry ? ALC_ERR_NONE : ALC_ERR_ALLOC;
  }
  return entry;
}

AlcErrorNum AlcFreeStackFree(AlcFreeStack *top)
{
  if(top == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  while(top)
  {
    AlcFreeStack *prev = top->prev;
    // Each block goes with its entry, top first; free accepts a NULL block.
    AlcMemFree(top->block);
    AlcMemFree(top);
    top = prev;
  }
  return ALC_ERR_NONE;
}
