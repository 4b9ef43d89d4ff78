/*
 * The object record and the empty object.
 */
#include "Wlz.h"
#include "WlzPlainObjectPrivate.h"

/* Takes a reference through *count unless it is negative. */
static bool WlzObjNewTake(int *count)
{
  if(*count < 0 || *count == INT32_MAX)
  {
    return false;
  }
  ++*count;
  return true;
}

WlzObject *WlzObjNew(WlzObjectType type, WlzDomain domain, WlzValues values,
                     WlzPropertyList *plist, WlzObject *assoc,
                     WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = NULL;
  if(!WlzObjTypeIsPlain(type))
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((obj = (WlzObject *)AlcMemCalloc(1, sizeof(WlzObject))) == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    /* The parts' counts, in the order their references are taken.  When
     * one is refused, the references already taken are given back so that
     * the caller's parts are exactly as they were. */
    int *counts[4] = {
      domain.core ? &domain.core->linkcount : NULL,
      values.core ? &values.core->linkcount : NULL,
      plist ? &plist->linkcount : NULL,
      assoc ? &assoc->linkcount : NULL};
    int taken = 0;
    for(; taken < 4; ++taken)
    {
      if(counts[taken] && !WlzObjNewTake(counts[taken]))
      {
        break;
      }
    }
    if(taken < 4)
    {
      while(taken-- > 0)
      {
        if(counts[taken])
        {
          --*counts[taken];
        }
      }
      AlcMemFree(obj);
      obj = NULL;
      err = WLZ_ERR_LINKCOUNT_DATA;
    }
    else
    {
      obj->type = type;
      obj->linkcount = 0;
      obj->domain = domain;
      obj->values = values;
      obj->plist = plist;
      obj->assoc = assoc;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return obj;
}

WlzObject *WlzEmptyObjNew(WlzErrorNum *dstErr)
{
  WlzDomain dom;
  WlzValues val;
  dom.core = NULL;
  val.core = NULL;
  return WlzObjNew(WLZ_EMPTY_OBJ, dom, val, NULL, NULL, dstErr);
}
