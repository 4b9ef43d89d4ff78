#ifndef ALCTYPE_H
#define ALCTYPE_H
#include <stddef.h>
/*
 * Records and status codes of the allocation and container layer.
 */

typedef enum _AlcErrorNum : int
{
  ALC_ERR_NONE = 0,
  ALC_ERR_ALLOC = 1,    /* an allocation failed */
  ALC_ERR_NULL_ARG = 2, /* a required list, stack, vector, array or destination is NULL */
  ALC_ERR_COUNT = 3,    /* an element count of zero */
  ALC_ERR_PARAM = 4     /* a bad parameter, such as an item size of zero */
} AlcErrorNum;

/* Releases one list entry. */
typedef void (*AlcFreeFn)(void *entry);

/* One item of a circular doubly linked list; a lone item links to itself. */
typedef struct _AlcDLPItem
{
  AlcFreeFn freeFn; /* may be NULL */
  void *entry;      /* may be NULL */
  struct _AlcDLPItem *next;
  struct _AlcDLPItem *prev;
} AlcDLPItem;

/* The list: the tail is head->prev.  NULL head is the empty list. */
typedef struct _AlcDLPList
{
  AlcDLPItem *head;
} AlcDLPList;

/*
 * One entry of a free stack.  A stack is named by its top entry; NULL is the
 * empty stack.  Records that own bulk memory keep the top in `freeStack`.
 */
typedef struct _AlcFreeStack
{
  void *block;                /* may be NULL */
  struct _AlcFreeStack *prev; /* NULL at the bottom */
} AlcFreeStack;

/*
 * Extensible vector of zero-filled fixed-size items kept in equal blocks.
 * Items never move: growth adds chunks and only replaces `blocks`.
 * Item idx is at blocks[idx / blkSz] + (idx % blkSz) * itemSz.
 */
typedef struct _AlcVector
{
  unsigned int itemSz;     /* bytes per item */
  unsigned int blkCap;     /* slots of the block-pointer array */
  unsigned int blkUse;     /* blocks allocated */
  unsigned int blkSz;      /* items per block */
  AlcFreeStack *freeStack; /* every chunk of item memory */
  void **blocks;           /* blkCap slots, the first blkUse set */
  char *spare;             /* the last chunk's blocks not handed out yet */
  unsigned int spareBlks;  /* how many blocks start at spare */
} AlcVector;

#endif /* ALCTYPE_H */
