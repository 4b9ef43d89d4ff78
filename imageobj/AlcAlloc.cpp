/*
 * Allocation wrappers.  A request of zero bytes yields no memory, so every
 * caller treats a zero size as an allocation failure.
 */
#include <stdlib.h>
#include <string.h>
#include <atomic>
#include "Alc.h"
#include "AlcFailHookPrivate.h"

/* The fail hook's state.  Counting happens only while the hook is armed, so
 * an allocation with the hook off reads one flag and nothing more.  Relaxed
 * atomics keep allocations from worker threads well defined; a test that
 * walks failures makes its allocations from one thread. */
static std::atomic<long> alcFailAt{0};    /* 0: off; else the failing one */
static std::atomic<long> alcFailCount{0}; /* allocations since armed */

void AlcFailHookSet(long n)
{
  alcFailAt.store(0, std::memory_order_relaxed);
  alcFailCount.store(0, std::memory_order_relaxed);
  if(n > 0)
  {
    alcFailAt.store(n, std::memory_order_relaxed);
  }
}

long AlcFailHookCount(void)
{
  return alcFailCount.load(std::memory_order_relaxed);
}

/* True when the hook refuses this allocation. */
static bool AlcFailHookRefuses(void)
{
  long at = alcFailAt.load(std::memory_order_relaxed);
  if(__builtin_expect(at == 0, 1))
  {
    return false;
  }
  long seen = alcFailCount.fetch_add(1, std::memory_order_relaxed) + 1;
  return seen == at;
}

void *AlcMemCalloc(unsigned int count, unsigned int size)
{
  /* calloc checks count x size for overflow itself. */
  if(count == 0 || size == 0 || AlcFailHookRefuses())
  {
    return NULL;
  }
  return calloc(count, size);
}

void *AlcMemMalloc(unsigned int size)
{
  if(size == 0 || AlcFailHookRefuses())
  {
    return NULL;
  }
  return malloc(size);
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
