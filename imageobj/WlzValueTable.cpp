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

/* Index of line in a table of lines firstLine..lastLine, or -1. */
static inline int64_t WlzValueTableLine(int line, int firstLine, int lastLine)
{
  return (line < firstLine || line > lastLine) ?
         -1 : (int64_t)line - firstLine;
}

WlzErrorNum WlzValueTableRun(WlzValues v, WlzGreyTableKind kind, int line,
                             int64_t left, int64_t right, size_t esz,
                             unsigned char **dst)
{
  switch(kind)
  {
    case WLZ_GREY_TAB_RAGR:
    {
      const WlzRagRValues *tab = v.v;
      int64_t idx = WlzValueTableLine(line, tab->firstLine, tab->lastLine);
      if(idx < 0 || tab->valueLines == NULL)
      {
        return WLZ_ERR_VALUES_DATA;
      }
      const WlzValueLine *vl = tab->valueLines + idx;
      int64_t rl = left - tab->firstCol, rr = right - tab->firstCol;
      if(vl->values.v == NULL || rl < vl->firstCol || rr > vl->lastCol)
      {
        return WLZ_ERR_VALUES_DATA;
      }
      *dst = vl->values.ubp + (size_t)(rl - vl->firstCol) * esz;
      return WLZ_ERR_NONE;
    }
    case WLZ_GREY_TAB_RECT:
    {
      const WlzRectValues *tab = v.r;
      int64_t idx = WlzValueTableLine(line, tab->firstLine, tab->lastLine);
      int64_t rl = left - tab->firstCol, rr = right - tab->firstCol;
      if(idx < 0 || tab->values.v == NULL || rl < 0 || rr >= tab->width)
      {
        return WLZ_ERR_VALUES_DATA;
      }
      *dst = tab->values.ubp + ((size_t)idx * (size_t)tab->width +
                                (size_t)rl) * esz;
      return WLZ_ERR_NONE;
    }
    case WLZ_GREY_TAB_INTL:
    {
      const WlzIntervalValues *tab = v.i;
      int64_t idx = WlzValueTableLine(line, tab->firstLine, tab->lastLine);
      if(idx < 0 || tab->valueIntervalLines == NULL)
      {
        return WLZ_ERR_VALUES_DATA;
      }
      const WlzValueIntervalLine *vil = tab->valueIntervalLines + idx;
      int64_t rl = left - tab->firstCol, rr = right - tab->firstCol;
      for(int i = 0; vil->valueIntervals != NULL && i < vil->nIntervals; ++i)
      {
        const WlzValueLine *vi = vil->valueIntervals + i;
        if(vi->firstCol <= rl && vi->lastCol >= rr)
        {
          if(vi->values.v == NULL)
          {
            return WLZ_ERR_VALUES_DATA;
          }
          *dst = vi->values.ubp + (size_t)(rl - vi->firstCol) * esz;
          return WLZ_ERR_NONE;
        }
      }
      return WLZ_ERR_VALUES_DATA;
    }
    default:
      return WLZ_ERR_VALUES_TYPE;
  }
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
