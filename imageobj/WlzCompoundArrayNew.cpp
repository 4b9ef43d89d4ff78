/*
 * Compound arrays of objects.
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"

WlzCompoundArray *WlzCompoundArrayNew(WlzObjectType type, int mode, int n,
                                      WlzObject **objects,
                                      WlzObjectType otype,
                                      WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzCompoundArray *cpd = NULL;
  if(type != WLZ_COMPOUND_ARR_1 && type != WLZ_COMPOUND_ARR_2)
  {
    err = WLZ_ERR_OBJECT_TYPE;
  }
  else if(mode < 1 || mode > 3 || n < 0)
  {
    /* A negative n would size the slots wrongly. */
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(mode != 1 && n > 0 && objects == NULL)
  {
    /* Modes 2 and 3 read (or keep) the caller's n member pointers. */
    err = WLZ_ERR_PARAM_NULL;
  }
  else if(type == WLZ_COMPOUND_ARR_1 && mode != 1)
  {
    for(int i = 0; i < n; ++i)
    {
      if(objects[i] && objects[i]->type != otype)
      {
        err = WLZ_ERR_OBJECT_TYPE;
        break;
      }
    }
  }
  if(err == WLZ_ERR_NONE)
  {
    /* Apart from mode 2 the slots lie directly after the record. */
    if((cpd = (WlzCompoundArray *)WlzCheckedCalloc(
                (mode == 2) ? 0 : n, sizeof(WlzObject *),
                sizeof(WlzCompoundArray))) == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      cpd->type = type;
      /* Members of a mixed array have no common type. */
      cpd->otype = (type == WLZ_COMPOUND_ARR_1) ? otype : 0;
      cpd->n = n;
      if(mode == 2)
      {
        cpd->objects = objects;
      }
      else
      {
        cpd->objects = (WlzObject **)(cpd + 1);
        if(mode == 3)
        {
          /* A member whose count is negative leaves its slot empty. */
          for(int i = 0; i < n; ++i)
          {
            cpd->objects[i] = WlzAssignObject(objects[i], NULL);
          }
        }
      }
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return cpd;
}
