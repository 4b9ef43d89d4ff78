/*
 * The background value of any object's value table: what a lookup outside
 * the domain answers and what the object writer stores with each table.
 */
#include "Wlz.h"
#include "WlzValueTablePrivate.h"

WlzPixelV WlzGetBackground(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzPixelV bg;
  bg.type = WLZ_GREY_INT;
  bg.value.dbv = 0.0;
  /* A chain of transformed objects has its innermost object's background;
   * walked rather than recursed. */
  while(obj != NULL && obj->type == WLZ_TRANS_OBJ)
  {
    obj = obj->values.obj;
  }
  if(obj == NULL)
  {
    err = WLZ_ERR_OBJECT_NULL;
  }
  else
  {
    switch(obj->type)
    {
      case WLZ_2D_DOMAINOBJ:
        if(obj->domain.core == NULL)
        {
          err = WLZ_ERR_DOMAIN_NULL;
        }
        else if(obj->values.core != NULL)
        {
          WlzGreyType gType;
          WlzGreyTableKind kind;
          if(WlzValueTableType(obj->values, &gType, &kind) != WLZ_ERR_NONE)
          {
            err = WLZ_ERR_VALUES_TYPE;
          }
          else
          {
            bg = WlzValueTableBackground(obj->values, kind);
          }
        }
        break;
      case WLZ_3D_DOMAINOBJ:
        if(obj->domain.core == NULL)
        {
          err = WLZ_ERR_DOMAIN_NULL;
        }
        else if(obj->values.core != NULL)
        {
          if(obj->domain.p->type != WLZ_PLANEDOMAIN_DOMAIN)
          {
            err = WLZ_ERR_PLANEDOMAIN_TYPE;
          }
          else if(obj->values.vox->type != WLZ_VOXELVALUETABLE_GREY)
          {
            err = WLZ_ERR_VOXELVALUES_TYPE;
          }
          else
          {
            bg = obj->values.vox->background;
          }
        }
        break;
      case WLZ_EMPTY_OBJ:
        break;
      default:
        err = WLZ_ERR_OBJECT_TYPE;
        break;
    }
  }
  if(err != WLZ_ERR_NONE)
  {
    bg.type = WLZ_GREY_INVALID;
    bg.value.dbv = 0.0;
  }
  WLZ_SET_ERR(dstErr, err);
  return bg;
}
