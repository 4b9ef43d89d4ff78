#ifndef ALC_H
#define ALC_H
/*
 * The allocation and container layer.  Zero-sized requests yield no memory,
 * so callers treat a zero size as an allocation failure.
 */
#include "AlcType.h"

/* Allocation */
void *AlcMemCalloc(unsigned int count, unsigned int size);
void *AlcMemMalloc(unsigned int size);
void AlcMemFree(void *ptr);

/* Two-dimensional double arrays: row pointers into one zero-filled block. */
AlcErrorNum AlcArray2DDoubleMake(double ***dst, unsigned int rows,
                                 unsigned int cols);
AlcErrorNum AlcArray2DFree(double **array);

/* Circular doubly linked lists */
AlcDLPList *AlcDLPListMake(AlcErrorNum *dstErr);
AlcErrorNum AlcDLPListFree(AlcDLPList *list);
AlcErrorNum AlcDLPListInsertAfter(AlcDLPList *list, AlcDLPItem *item,
                                  void *entry, AlcFreeFn freeFn);
int AlcDLPListCount(AlcDLPList *list, AlcErrorNum *dstErr);

/* Free stacks */
AlcFreeStack *AlcFreeStackPush(AlcFreeStack *top, void *block,
                               AlcErrorNum *dstErr);
AlcErrorNum AlcFreeStackFree(AlcFreeStack *top);

/* Strings */
char *AlcStringDuplicate(const char *str);

/* Block vectors */
AlcVector *AlcVectorMake(unsigned int initialCount, unsigned int itemSz,
                         unsigned int blkSz, AlcErrorNum *dstErr);
AlcErrorNum AlcVectorFree(AlcVector *vec);
AlcErrorNum AlcVectorExtend(AlcVector *vec, unsigned int count);
void *AlcVectorItemAt(AlcVector *vec, unsigned int idx);
void *AlcVectorItemAtExtend(AlcVector *vec, unsigned int idx);

#endif /* ALC_H */
