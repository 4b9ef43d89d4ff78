/*
 * Allocation wrappers.  A request of zero bytes yields no memory, so every
 * caller treats a zero size as an allocation failure.
 */
#include <stdlib.h>
#include <string.h>
#include "Alc.h"

void *AlcMemCalloc(unsigned int count, unsigned int size)
{
  /* calloc checks count x size for overflow itself. */
  return (count == 0 || size == 0) ? NULL : calloc(count, size);
}

void *AlcMemMalloc(unsigned int size)
{
  return (size == 0) ? NULL : malloc(size);
}

void AlcMemFree(void *ptr)
{
  free(ptr);
}

char *AlcStringDuplicate(const char *str)
{
  char *dup = NULL;
  if(str)
  {
    size_t len = strlen(str);
    /* The Alc allocators take 32-bit sizes; longer strings are refused. */
    if(len < 0xffffffffu)
    {
      dup = (char *)AlcMemMalloc((unsigned int)(len + 1));
      if(dup)
      {
        memcpy(dup, str, len + 1);
      }
    }
  }
  return dup;
}
