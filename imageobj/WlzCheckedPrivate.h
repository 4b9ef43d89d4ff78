#ifndef WLZCHECKEDPRIVATE_H
#define WLZCHECKEDPRIVATE_H
/*
 * Internal to the image-object and object-file libraries; not part of the
 * public header Wlz.h.
 *
 * Checked 64-bit arithmetic for every count x size, every span of inclusive
 * bounds and every count read from a file.  Each helper returns 1 on success
 * and 0 on overflow (or a value out of range), and never stores a wrapped
 * result.  Keep all such checks here rather than scattered about.
 */
#include <stddef.h>
#include <stdint.h>
#include <limits.h>
#include "Alc.h"

/* *dst = a + b; 0 on int64 overflow. */
static inline int WlzCheckedAdd(int64_t a, int64_t b, int64_t *dst)
{
  int64_t r;
  if(__builtin_add_overflow(a, b, &r)) return 0;
  *dst = r;
  return 1;
}

/* *dst = a - b; 0 on int64 overflow. */
static inline int WlzCheckedSub(int64_t a, int64_t b, int64_t *dst)
{
  int64_t r;
  if(__builtin_sub_overflow(a, b, &r)) return 0;
  *dst = r;
  return 1;
}

/* *dst = a * b; 0 on int64 overflow. */
static inline int WlzCheckedMul(int64_t a, int64_t b, int64_t *dst)
{
  int64_t r;
  if(__builtin_mul_overflow(a, b, &r)) return 0;
  *dst = r;
  return 1;
}

/* Number of values in the inclusive range first..last (last - first + 1);
 * 0 for a reversed range, so callers test for a positive span. */
static inline int64_t WlzCheckedSpan(int32_t first, int32_t last)
{
  return (last < first) ? 0 : (int64_t)last - (int64_t)first + 1;
}

/* *dst = count * size in bytes for a non-negative count and a positive size;
 * 0 when either is out of range or the product overflows. */
static inline int WlzCheckedBytes(int64_t count, int64_t size, int64_t *dst)
{
  if(count < 0 || size <= 0) return 0;
  return WlzCheckedMul(count, size, dst);
}

/* 1 when count items of size bytes fit in budget bytes (count >= 0,
 * size > 0, budget >= 0): the test for a count read from a file against the
 * bytes that remain. */
static inline int WlzCheckedFits(int64_t count, int64_t size, int64_t budget)
{
  int64_t bytes;
  return budget >= 0 && WlzCheckedBytes(count, size, &bytes) &&
         bytes <= budget;
}

/* *dst = v as size_t; 0 when v is negative or too large. */
static inline int WlzCheckedToSize(int64_t v, size_t *dst)
{
  if(v < 0 || (uint64_t)v > (uint64_t)SIZE_MAX) return 0;
  *dst = (size_t)v;
  return 1;
}

/* *dst = v as int; 0 when v lies outside the int range. */
static inline int WlzCheckedToInt(int64_t v, int *dst)
{
  if(v < INT_MIN || v > INT_MAX) return 0;
  *dst = (int)v;
  return 1;
}

/* *dst = v as unsigned 32-bit, the size type of the Alc allocators; 0 when
 * v is negative or above UINT32_MAX. */
static inline int WlzCheckedToU32(int64_t v, unsigned int *dst)
{
  if(v < 0 || v > (int64_t)UINT32_MAX) return 0;
  *dst = (unsigned int)v;
  return 1;
}

/* *dst = head + count * size bytes as the Alc allocators' unsigned 32-bit
 * size: the room of a record with count items after it (head 0 for a plain
 * array).  0 when count is negative, size is not positive, or the total
 * overflows or does not fit 32 bits. */
static inline int WlzCheckedAllocBytes(int64_t count, int64_t size,
                                       int64_t head, unsigned int *dst)
{
  int64_t bytes;
  return head >= 0 && WlzCheckedBytes(count, size, &bytes) &&
         WlzCheckedAdd(bytes, head, &bytes) && WlzCheckedToU32(bytes, dst);
}

/* Zero-filled room for a record of head bytes with count items of size
 * bytes directly after it (head 0 for a plain array), sized as
 * WlzCheckedAllocBytes does; NULL when that refuses the size or the
 * allocation fails, so a caller has one failure to report. */
static inline void *WlzCheckedCalloc(int64_t count, int64_t size,
                                     int64_t head)
{
  unsigned int bytes = 0;
  return WlzCheckedAllocBytes(count, size, head, &bytes) ?
         AlcMemCalloc(1, bytes) : NULL;
}

/* As WlzCheckedCalloc, for room the caller fills at once: not zeroed. */
static inline void *WlzCheckedMalloc(int64_t count, int64_t size,
                                     int64_t head)
{
  unsigned int bytes = 0;
  return WlzCheckedAllocBytes(count, size, head, &bytes) ?
         AlcMemMalloc(bytes) : NULL;
}

#endif /* WLZCHECKEDPRIVATE_H */
