/*
 * The 2D value table seen from outside: its type code, background and runs
 * of values, and the interval-line test, in one place for every reader.
 */
#include "WlzValueTablePrivate.h"

WlzErrorNum WlzValueTableType(WlzValues v, WlzGreyType *gType,
                              WlzGreyTableKind *kind)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  *gType = WlzGreyTableTypeToGreyType(v.core->type, &err);
  if(err == WLZ_ERR_NONE)
  {
    *kind = WlzGreyTableTypeToKind(v.core->type, &err);
  }
  return (err == WLZ_ERR_NONE) ? err : WLZ_ERR_GREY_TYPE;
}

WlzPixelV WlzValueTableBackground(WlzValues v, WlzGreyTableKind kind)
{
  /* The three kinds share their head up to the background, but each is
   * read through its own record. */
  switch(kind)
  {
    case WLZ_GREY_TAB_RAGR: return v.v->background;
    case WLZ_GREY_TAB_RECT: return v.r->background;
    default:                return v.i->background;
  }
}

/* The record of line in a table of one record per line firstLine..lastLine,
 * or NULL when the line lies outside it or there are no records. */
template <typename R>
static inline const R *WlzValueTableLine(const R *records, int line,
                                         int firstLine, int lastLine)
{
  return (records == NULL || line < firstLine || line > lastLine) ?
         NULL : records + ((int64_t)line - firstLine);
}

/* The value at relative column rl of a run that holds rl..rr, or NULL. */
static inline unsigned char *WlzValueTableAt(const WlzValueLine *vl,
                                             int64_t rl, int64_t rr,
                                             size_t esz)
{
  return (vl->values.v == NULL || rl < vl->firstCol || rr > vl->lastCol) ?
         NULL : vl->values.ubp + (size_t)(rl - vl->firstCol) * esz;
}

WlzErrorNum WlzValueTableRun(WlzValues v, WlzGreyTableKind kind, int line,
                             int64_t left, int64_t right, size_t esz,
                             unsigned char **dst)
{
  unsigned char *at = NULL;
  switch(kind)
  {
    case WLZ_GREY_TAB_RAGR:
    {
      const WlzRagRValues *tab = v.v;
      const WlzValueLine *vl = WlzValueTableLine(tab->valueLines, line,
                                                 tab->firstLine,
                                                 tab->lastLine);
      if(vl != NULL)
      {
        at = WlzValueTableAt(vl, left - tab->firstCol, right - tab->firstCol,
                             esz);
      }
      break;
    }
    case WLZ_GREY_TAB_RECT:
    {
      const WlzRectValues *tab = v.r;
      int64_t rl = left - tab->firstCol, rr = right - tab->firstCol;
      if(line >= tab->firstLine && line <= tab->lastLine &&
         tab->values.v != NULL && rl >= 0 && rr < tab->width)
      {
        at = tab->values.ubp +
             ((size_t)((int64_t)line - tab->firstLine) * (size_t)tab->width +
              (size_t)rl) * esz;
      }
      break;
    }
    case WLZ_GREY_TAB_INTL:
    {
      const WlzIntervalValues *tab = v.i;
      const WlzValueIntervalLine *vil = WlzValueTableLine(
          tab->valueIntervalLines, line, tab->firstLine, tab->lastLine);
      int64_t rl = left - tab->firstCol, rr = right - tab->firstCol;
      for(int i = 0; vil != NULL && vil->valueIntervals != NULL &&
                     i < vil->nIntervals; ++i)
      {
        const WlzValueLine *vi = vil->valueIntervals + i;
        if(vi->firstCol <= rl && vi->lastCol >= rr)
        {
          /* The first interval that holds the columns answers. */
          at = WlzValueTableAt(vi, rl, rr, esz);
          break;
        }
      }
      break;
    }
    default:
      return WLZ_ERR_VALUES_TYPE;
  }
  if(at == NULL)
  {
    return WLZ_ERR_VALUES_DATA;
  }
  *dst = at;
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzIntervalLineCheck(const WlzIntervalLine *ln)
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

WlzErrorNum WlzIntervalLineCheckWithin(const WlzIntervalLine *ln,
                                       int64_t width)
{
  WlzErrorNum err = WlzIntervalLineCheck(ln);
  /* Sorted and disjoint: the ends bound every interval. */
  if(err == WLZ_ERR_NONE && ln->nIntervals > 0 &&
     (ln->intervals[0].left < 0 ||
      ln->intervals[ln->nIntervals - 1].right >= width))
  {
    err = WLZ_ERR_INTERVAL_DATA;
  }
  return err;
}
