#ifndef WLZGREYSIZEPRIVATE_H
#define WLZGREYSIZEPRIVATE_H
/*
 * Internal to the image-object and object-file libraries; not part of the
 * public header Wlz.h.
 *
 * Bytes per value of each grey type: the one table that the volume import,
 * the grey scans and the value conversions step through arrays by, so that
 * they agree on the layout of every value table; and with it the one test
 * of which codes are grey types at all.
 */
#include "Wlz.h"

/* Bytes per value of grey type gType; 0 for a code that holds no pixels. */
static inline int WlzGreySize(int gType)
{
  switch(gType)
  {
    case WLZ_GREY_INT:    return 4;
    case WLZ_GREY_SHORT:  return 2;
    case WLZ_GREY_UBYTE:  return 1;
    case WLZ_GREY_FLOAT:  return 4;
    case WLZ_GREY_DOUBLE: return 8;
    case WLZ_GREY_RGBA:   return 4;
    default:              return 0;
  }
}

/* Whether gType is a grey type that values can be stored in. */
static inline bool WlzGreyTypeValid(int gType)
{
  return WlzGreySize(gType) > 0;
}

#endif /* WLZGREYSIZEPRIVATE_H */
