/*
 * Link counts: every shared record counts its holders beyond the first.
 * Assign adds one; unlink drops one and marks the record released (-1) once
 * the count falls below 1.  A negative count on entry is corrupt data.
 */
#include "Wlz.h"

/* Increments *count unless it is negative; the shared rule of every assign. */
static WlzErrorNum WlzLinkCountIncrement(int *count)
{
  if(*count < 0)
  {
    return WLZ_ERR_LINKCOUNT_DATA;
  }
  /* A count at INT_MAX cannot take another holder without wrapping. */
  if(*count == INT32_MAX)
  {
    return WLZ_ERR_LINKCOUNT_DATA;
  }
  ++*count;
  return WLZ_ERR_NONE;
}

/* Assigns a record through its link count; NULL on a negative count. */
template <typename T>
static T *WlzAssignRecord(T *rec, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  if(rec)
  {
    err = WlzLinkCountIncrement(&rec->linkcount);
    if(err != WLZ_ERR_NONE)
    {
      rec = NULL;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return rec;
}

WlzObject *WlzAssignObject(WlzObject *obj, WlzErrorNum *dstErr)
{
  return WlzAssignRecord(obj, dstErr);
}

WlzDomain WlzAssignDomain(WlzDomain domain, WlzErrorNum *dstErr)
{
  domain.core = WlzAssignRecord(domain.core, dstErr);
  return domain;
}

WlzValues WlzAssignValues(WlzValues values, WlzErrorNum *dstErr)
{
  values.core = WlzAssignRecord(values.core, dstErr);
  return values;
}

WlzProperty WlzAssignProperty(WlzProperty property, WlzErrorNum *dstErr)
{
  property.core = WlzAssignRecord(property.core, dstErr);
  return property;
}

WlzPropertyList *WlzAssignPropertyList(WlzPropertyList *plist,
                                       WlzErrorNum *dstErr)
{
  return WlzAssignRecord(plist, dstErr);
}

WlzBoundList *WlzAssignBoundList(WlzBoundList *blist, WlzErrorNum *dstErr)
{
  return WlzAssignRecord(blist, dstErr);
}

WlzPolygonDomain *WlzAssignPolygonDomain(WlzPolygonDomain *poly,
                                         WlzErrorNum *dstErr)
{
  return WlzAssignRecord(poly, dstErr);
}

WlzGMModel *WlzAssignGMModel(WlzGMModel *model, WlzErrorNum *dstErr)
{
  return WlzAssignRecord(model, dstErr);
}

int WlzUnlink(int *linkcount, WlzErrorNum *dstErr)
{
  int release = 0;
  WlzErrorNum err = WLZ_ERR_NONE;
  if(linkcount == NULL)
  {
    err = WLZ_ERR_PARAM_NULL;
  }
  else if(*linkcount < 0)
  {
    err = WLZ_ERR_LINKCOUNT_DATA;
  }
  else if(--*linkcount < 1)
  {
    *linkcount = -1;
    release = 1;
  }
  WLZ_SET_ERR(dstErr, err);
  return release;
}
