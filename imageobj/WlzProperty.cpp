/*
 * Property lists and the four property kinds: constructors and release.
 * Every block a property owns (data, names, TROV strings) is on its free
 * stack and goes with it.
 */
#include <string.h>
#include "Wlz.h"

/* Pushes block on *top; on failure the block is freed and false returned. */
static bool WlzPropertyPush(AlcFreeStack **top, void *block)
{
  // AlcFreeStackPush returns the new top or NULL, and *top changes only on success, so on failure
  // the caller's stack still holds, and will still free, every block pushed before.
  AlcFreeStack *nTop = AlcFreeStackPush(*top, block, NULL);
  if(nTop == NULL)
  {
    // Nothing else holds the block yet, so it is freed here; after a false return the caller must
    // not free it again.
    AlcMemFree(block);
    return false;
  }
  *top = nTop;
  return true;
}

/* Frees a property record and every block of its free stack. */
static void WlzPropertyRelease(WlzCoreProperty *prop)
{
  // The stack is NULL when nothing was pushed, for example a grey property made without a name.
  if(prop->freeStack)
  {
    (void )AlcFreeStackFree(prop->freeStack);
  }
  AlcMemFree(prop);
}

/* Duplicates str onto the property's free stack; NULL on failure. */
static char *WlzPropertyDupString(WlzCoreProperty *prop, const char *str)
{
  // If the push fails, WlzPropertyPush has already freed the duplicate, so NULL comes back with
  // nothing left to release.
  char *dup = AlcStringDuplicate(str);
  if(dup && !WlzPropertyPush(&prop->freeStack, dup))
  {
    dup = NULL;
  }
  return dup;
}

WlzPropertyList *WlzPropertyListNew(void)
{
  WlzPropertyList *plist =
      (WlzPropertyList *)AlcMemCalloc(1, sizeof(WlzPropertyList));
  if(plist)
  {
    plist->type = WLZ_PROPERTYLIST;
    // Without its item list the record is of no use, so it is freed and NULL returned.
    if((plist->list = AlcDLPListMake(NULL)) == NULL)
    {
      AlcMemFree(plist);
      plist = NULL;
    }
  }
  return plist;
}

WlzSimpleProperty *WlzSimplePropertyNew(int size, WlzErrorNum *dstErr)
{
  WlzSimpleProperty *prop = NULL;
  void *data = NULL;
  /* A size of 0 (or below) allocates nothing and so fails. */
  if(size > 0 &&
     (prop = (WlzSimpleProperty *)AlcMemCalloc(1, sizeof(WlzSimpleProperty)))
     != NULL)
  {
    prop->type = WLZ_PROPERTY_SIMPLE;
    // A failed allocation leaves nothing to free, and a failed push has already freed data, so in
    // both cases only the record is freed here.
    if((data = AlcMemMalloc((unsigned int)size)) == NULL ||
       !WlzPropertyPush(&prop->freeStack, data))
    {
      AlcMemFree(prop);
      prop = NULL;
    }
    else
    {
      prop->size = size;
      prop->data = data;
    }
  }
  // The error follows only from prop, so a size of 0 or a failed allocation both report
  // WLZ_ERR_MEM_ALLOC.
  WLZ_SET_ERR(dstErr, prop ? WLZ_ERR_NONE : WLZ_ERR_MEM_ALLOC);
  return prop;
}

WlzNameProperty *WlzNamePropertyNew(const char *name, WlzErrorNum *dstErr)
{
  WlzNameProperty *prop = NULL;
  // A NULL name makes no record and, by the same rule, reports WLZ_ERR_MEM_ALLOC.
  if(name &&
     (prop = (WlzNameProperty *)AlcMemCalloc(1, sizeof(WlzNameProperty)))
     != NULL)
  {
    prop->type = WLZ_PROPERTY_NAME;
    prop->name = WlzPropertyDupString((WlzCoreProperty *)prop, name);
    if(prop->name == NULL)
    {
      WlzPropertyRelease((WlzCoreProperty *)prop);
      prop = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, prop ? WLZ_ERR_NONE : WLZ_ERR_MEM_ALLOC);
  return prop;
}

WlzGreyProperty *WlzGreyPropertyNew(const char *name, WlzPixelV value,
                                    WlzErrorNum *dstErr)
{
  WlzGreyProperty *prop =
      (WlzGreyProperty *)AlcMemCalloc(1, sizeof(WlzGreyProperty));
  if(prop)
  {
    prop->type = WLZ_PROPERTY_GREY;
    prop->value = value;
    // The name is optional: with NULL it stays NULL from the calloc and the call succeeds.
    if(name &&
       (prop->name = WlzPropertyDupString((WlzCoreProperty *)prop, name))
       == NULL)
    {
      WlzPropertyRelease((WlzCoreProperty *)prop);
      prop = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, prop ? WLZ_ERR_NONE : WLZ_ERR_MEM_ALLOC);
  return prop;
}

/* Copies str into a fixed field of sz bytes, cut short to keep the NUL. */
static void WlzPropertyCopyField(char *field, size_t sz, const char *str)
{
  if(str)
  {
    size_t len = strlen(str);
    // For modelVersion (sz 16), a 20-character string keeps 15 characters and the NUL goes to
    // field[15]; a NULL str leaves the zeroed field.
    if(len >= sz)
    {
      len = sz - 1;
    }
    memcpy(field, str, len);
    field[len] = '\0';
  }
}

WlzTROVProperty *WlzTROVPropertyNew(WlzTROVPropertySubType subType,
                                    int stageNumber, const char *modelName,
                                    const char *modelVersion,
                                    const char *fileName,
                                    const char *comment,
                                    WlzErrorNum *dstErr)
{
  WlzTROVProperty *prop =
      (WlzTROVProperty *)AlcMemCalloc(1, sizeof(WlzTROVProperty));
  if(prop)
  {
    WlzCoreProperty *core = (WlzCoreProperty *)prop;
    prop->type = WLZ_PROPERTY_TROV;
    prop->subType = subType;
    prop->stageNumber = stageNumber;
    WlzPropertyCopyField(prop->modelName, sizeof(prop->modelName), modelName);
    WlzPropertyCopyField(prop->modelVersion, sizeof(prop->modelVersion),
                         modelVersion);
    // The || stops at the first failure, so the comment is not tried if fileName fails; if comment
    // fails, the fileName copy already on the stack is freed by WlzPropertyRelease.
    if((fileName &&
        (prop->fileName = WlzPropertyDupString(core, fileName)) == NULL) ||
       (comment &&
        (prop->comment = WlzPropertyDupString(core, comment)) == NULL))
    {
      WlzPropertyRelease(core);
      prop = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, prop ? WLZ_ERR_NONE : WLZ_ERR_MEM_ALLOC);
  return prop;
}

void WlzPropertyFree(void *property)
{
  WlzCoreProperty *prop = (WlzCoreProperty *)property;
  // The record and its blocks are released only when WlzUnlink returns true; any error is dropped,
  // while WlzSimplePropertyFree returns it.
  if(prop && WlzUnlink(&prop->linkcount, NULL))
  {
    WlzPropertyRelease(prop);
  }
}

WlzErrorNum WlzSimplePropertyFree(WlzSimpleProperty *property)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(property && WlzUnlink(&property->linkcount, &err))
  {
    WlzPropertyRelease((WlzCoreProperty *)property);
  }
  return err;
}

WlzErrorNum WlzPropertyListFree(WlzPropertyList *plist)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(plist && WlzUnlink(&plist->linkcount, &err))
  {
    // The record is freed after its list, whether or not it had one.
    if(plist->list)
    {
      (void )AlcDLPListFree(plist->list);
    }
    AlcMemFree(plist);
  }
  return err;
}
