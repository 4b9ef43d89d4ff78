/*
 * Circular doubly linked lists whose items carry their own release function.
 */
#include "Alc.h"

AlcDLPList *AlcDLPListMake(AlcErrorNum *dstErr)
{
  // Zero-filled, so the new list starts with a NULL head, which is the empty list.
  AlcDLPList *list = (AlcDLPList *)AlcMemCalloc(1, sizeof(AlcDLPList));
  if(dstErr)
  {
    *dstErr = list ? ALC_ERR_NONE : ALC_ERR_ALLOC;
  }
  return list;
}

AlcErrorNum AlcDLPListFree(AlcDLPList *list)
{
  if(list == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  AlcDLPItem *head = list->head;
  if(head)
  {
    /* Break the ring first so that the walk ends at the tail. */
    head->prev->next = NULL;
    AlcDLPItem *item = head;
    while(item)
    {
      AlcDLPItem *next = item->next;
      // The entry is released only when both a release function and an entry are set; the item
      // itself is always freed.
      if(item->freeFn && item->entry)
      {
        item->freeFn(item->entry);
      }
      AlcMemFree(item);
      item = next;
    }
  }
  AlcMemFree(list);
  return ALC_ERR_NONE;
}

AlcErrorNum AlcDLPListInsertAfter(AlcDLPList *list, AlcDLPItem *item,
                                  void *entry, AlcFreeFn freeFn)
{
  if(list == NULL)
  {
    return ALC_ERR_NULL_ARG;
  }
  AlcDLPItem *nItem = (AlcDLPItem *)AlcMemCalloc(1, sizeof(AlcDLPItem));
  if(nItem == NULL)
  {
    return ALC_ERR_ALLOC;
  }
  nItem->entry = entry;
  nItem->freeFn = freeFn;
  if(list->head == NULL)
  {
    // A lone item is its own next and prev, which keeps the ring closed.
    nItem->next = nItem->prev = nItem;
    list->head = nItem;
  }
  else
  {
    // A NULL item appends: with items A then B, after is B, so the new item lands between B and A
    // and becomes the tail while head stays A.
    AlcDLPItem *after = item ? item : list->head->prev;
    nItem->prev = after;
    nItem->next = after->next;
    after->next->prev = nItem;
    after->next = nItem;
  }
  return ALC_ERR_NONE;
}

int AlcDLPListCount(AlcDLPList *list, AlcErrorNum *dstErr)
{
  int count = 0;
  if(list == NULL)
  {
    if(dstErr)
    {
      *dstErr = ALC_ERR_NULL_ARG;
    }
    return 0;
  }
  if(list->head)
  {
    AlcDLPItem *item = list->head;
    // The walk ends on coming back to head, or on a NULL next.
    do
    {
      ++count;
      item = item->next;
    } while(item && item != list->head);
  }
  if(dstErr)
  {
    *dstErr = ALC_ERR_NONE;
  }
  return count;
}
