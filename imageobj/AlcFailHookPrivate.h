#ifndef ALCFAILHOOKPRIVATE_H
#define ALCFAILHOOKPRIVATE_H
/*
 * Internal to the image-object library and its tests; not part of the
 * public header Wlz.h.
 *
 * A test hook in the allocator: it makes one chosen allocation fail, so that
 * tests can walk every failure path of a call in turn.  Every allocation of
 * the libraries passes through AlcMemCalloc or AlcMemMalloc, so the hook sees
 * them all.  While it is off it costs one relaxed load per allocation.
 */

/* Test hook: the n-th allocation from now fails (n >= 1); n = 0 turns failing off. */
void AlcFailHookSet(long n);
/* Allocations made (or refused) since the hook was last set. */
long AlcFailHookCount(void);

#endif /* ALCFAILHOOKPRIVATE_H */
