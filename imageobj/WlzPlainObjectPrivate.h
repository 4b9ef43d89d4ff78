#ifndef WLZPLAINOBJECTPRIVATE_H
#define WLZPLAINOBJECTPRIVATE_H
/*
 * Internal to the image-object and object-file libraries; not part of the
 * public header Wlz.h.
 *
 * The object types whose record is a plain WlzObject (type, link count,
 * domain, values, property list, assoc): the ones WlzObjNew makes, and so
 * the ones WlzFreeObj releases through those four parts.  One list, so that
 * a type made is a type released.
 */
#include "Wlz.h"

static inline bool WlzObjTypeIsPlain(int type)
{
  switch(type)
  {
    case WLZ_2D_DOMAINOBJ: case WLZ_3D_DOMAINOBJ: case WLZ_TRANS_OBJ:
    case WLZ_2D_POLYGON: case WLZ_BOUNDLIST: case WLZ_CONV_HULL:
    case WLZ_HISTOGRAM: case WLZ_CONTOUR: case WLZ_RECTANGLE:
    case WLZ_AFFINE_TRANS: case WLZ_PROPERTY_OBJ: case WLZ_EMPTY_OBJ:
    case WLZ_MESH_TRANS:
      return true;
    default:
      return false;
  }
}

#endif /* WLZPLAINOBJECTPRIVATE_H */
