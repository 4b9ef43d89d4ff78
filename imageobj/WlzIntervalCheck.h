#ifndef WLZINTERVALCHECK_H
#define WLZINTERVALCHECK_H
/*
 * The one test that a line of an interval domain can be walked: the trim
 * and the grey-value workspace both refuse a domain from a file before they
 * read or change it, and must agree on what they refuse.
 */
#include "Wlz.h"

/* A count that is not negative, intervals where the count says there are
 * some, and each interval not reversed and strictly left of the next. */
static inline WlzErrorNum WlzIntervalLineCheck(const WlzIntervalLine *ln)
{
  if(ln->nIntervals < 0)
  {
    return WLZ_ERR_INTERVAL_NUMBER;
  }
  if(ln->nIntervals > 0 && ln->intervals == NULL)
  {
    return WLZ_ERR_INTERVAL_NULL;
  }
  for(int i = 0; i < ln->nIntervals; ++i)
  {
    const WlzInterval *itv = ln->intervals + i;
    if(itv->left > itv->right || (i > 0 && itv->left <= itv[-1].right))
    {
      return WLZ_ERR_INTERVAL_DATA;
    }
  }
  return WLZ_ERR_NONE;
}

#endif /* WLZINTERVALCHECK_H */
