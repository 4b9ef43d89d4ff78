/*
 * Interval scans over 2D domain objects in the four raster directions, and
 * the line area of a domain (the value slots a ragged table needs).
 *
 * The scan trusts nothing about the intervals it walks: the domains it sees
 * come from files, so every interval is checked for order and for columns
 * that fit 32 bits as it is entered, and a bad one ends the scan with
 * WLZ_ERR_INTERVAL_DATA rather than hand a caller a short or negative run.
 */
#include <limits.h>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"

/* One line further in the scan's direction.  Unsigned arithmetic, because
 * the line before the first of a domain that starts at INT_MIN (or after the
 * last of one that ends at INT_MAX) does not fit; it is never used as an
 * index, only stepped from. */
static inline int WlzScanStepLine(int line, int step)
{
  return (int)((unsigned int)line + (unsigned int)step);
}

WlzErrorNum WlzIntervalDomScanInit(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                                   int direction)
{
  if(obj == NULL)
  {
    return WLZ_ERR_OBJECT_NULL;
  }
  if(iwsp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  *iwsp = WlzIntervalDomScanWSp{};
  iwsp->obj = obj;
  if(obj->type == WLZ_EMPTY_OBJ)
  {
    /* A scan that ends at its first step. */
    iwsp->domainType = WLZ_INTERVALDOMAIN_INTVL;
    iwsp->linesLeft = -1;
    return WLZ_ERR_NONE;
  }
  if(obj->type != WLZ_2D_DOMAINOBJ)
  {
    return WLZ_ERR_OBJECT_TYPE;
  }
  WlzIntervalDomain *dom = obj->domain.i;
  if(dom == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  iwsp->domainType = dom->type;
  iwsp->lineStep = (direction == 2 || direction == 3) ? -1 : 1;
  iwsp->colStep = (direction == 1 || direction == 3) ? -1 : 1;
  iwsp->startLine = (iwsp->lineStep > 0) ? dom->firstLine : dom->lastLine;
  iwsp->line = WlzScanStepLine(iwsp->startLine, -iwsp->lineStep);
  /* The line record is found by index as each line is entered, so no
   * pointer before the first record is ever formed. */
  iwsp->curLine = NULL;
  switch(dom->type)
  {
    case WLZ_INTERVALDOMAIN_INTVL:
      if(dom->intervalLines == NULL)
      {
        return WLZ_ERR_INTERVALLINE_NULL;
      }
      break;
    case WLZ_INTERVALDOMAIN_RECT:
      break;
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
  if(direction < 0 || direction > 3)
  {
    return WLZ_ERR_RASTERDIR_TYPE;
  }
  int64_t lines = WlzCheckedSpan(dom->firstLine, dom->lastLine);
  if(lines > INT_MAX)
  {
    return WLZ_ERR_DOMAIN_DATA;
  }
  if(dom->type == WLZ_INTERVALDOMAIN_RECT && lines > 0)
  {
    /* Every line is one interval: its run must be a positive int. */
    int64_t cols = WlzCheckedSpan(dom->firstCol, dom->lastCol);
    if(cols < 1 || cols > INT_MAX)
    {
      return WLZ_ERR_DOMAIN_DATA;
    }
  }
  iwsp->intervalsLeft = 0;
  iwsp->colsLeft = 0;
  iwsp->linesLeft = (int)lines;
  iwsp->domain = dom;
  return WLZ_ERR_NONE;
}

/* Sets left, right, colPos and colsLeft from the current interval. */
static WlzErrorNum WlzScanEnterInterval(WlzIntervalDomScanWSp *iwsp)
{
  const WlzInterval *itv = iwsp->curInterval;
  if(itv->left > itv->right)
  {
    return WLZ_ERR_INTERVAL_DATA;
  }
  int64_t l = (int64_t)iwsp->domain->firstCol + itv->left;
  int64_t r = (int64_t)iwsp->domain->firstCol + itv->right;
  if(l < INT_MIN || r > INT_MAX || r - l + 1 > INT_MAX)
  {
    return WLZ_ERR_INTERVAL_DATA;
  }
  iwsp->left = (int)l;
  iwsp->right = (int)r;
  iwsp->colPos = iwsp->left;
  iwsp->colsLeft = (int)(r - l + 1);
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzIntervalDomScanNext(WlzIntervalDomScanWSp *iwsp)
{
  if(iwsp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(iwsp->linesLeft < 0)
  {
    return WLZ_ERR_EOO;
  }
  WlzIntervalDomain *dom = iwsp->domain;
  switch(iwsp->domainType)
  {
    case WLZ_INTERVALDOMAIN_RECT:
      if(iwsp->linesLeft == 0)
      {
        iwsp->linesLeft = -1; /* and every later step ends too */
        return WLZ_ERR_EOO;
      }
      --(iwsp->linesLeft);
      iwsp->line = WlzScanStepLine(iwsp->line, iwsp->lineStep);
      iwsp->curInterval = NULL;
      iwsp->left = dom->firstCol;
      iwsp->right = dom->lastCol;
      iwsp->colPos = iwsp->left;
      iwsp->colsLeft = (int)((int64_t)dom->lastCol - dom->firstCol + 1);
      iwsp->intervalsLeft = 0;
      iwsp->linesAdvanced = 1;
      return WLZ_ERR_NONE;
    case WLZ_INTERVALDOMAIN_INTVL:
      break;
    default:
      return WLZ_ERR_DOMAIN_TYPE;
  }
  iwsp->linesAdvanced = 0;
  if(iwsp->intervalsLeft > 0)
  {
    /* The next interval of this line: it must lie strictly beyond the one
     * before in the direction of travel (sorted, not overlapping). */
    const WlzInterval *prev = iwsp->curInterval;
    const WlzInterval *cur = prev + iwsp->colStep;
    if((iwsp->colStep > 0) ? (cur->left <= prev->right)
                           : (cur->right >= prev->left))
    {
      return WLZ_ERR_INTERVAL_DATA;
    }
    --(iwsp->intervalsLeft);
    iwsp->curInterval = const_cast<WlzInterval *>(cur);
  }
  else
  {
    for(;;)
    {
      if(iwsp->linesLeft <= 0)
      {
        iwsp->linesLeft = -1;
        iwsp->intervalsLeft = 0;
        return WLZ_ERR_EOO;
      }
      --(iwsp->linesLeft);
      iwsp->line = WlzScanStepLine(iwsp->line, iwsp->lineStep);
      ++(iwsp->linesAdvanced);
      WlzIntervalLine *ln = dom->intervalLines +
                            ((int64_t)iwsp->line - dom->firstLine);
      iwsp->curLine = ln;
      int n = ln->nIntervals;
      if(n > 0)
      {
        if(ln->intervals == NULL)
        {
          return WLZ_ERR_INTERVAL_NULL;
        }
        iwsp->curInterval = (iwsp->colStep > 0) ? ln->intervals :
                                                  ln->intervals + (n - 1);
        iwsp->intervalsLeft = n - 1;
        break;
      }
      if(n < 0)
      {
        return WLZ_ERR_INTERVAL_NUMBER;
      }
    }
  }
  return WlzScanEnterInterval(iwsp);
}

int64_t WlzLineArea(WlzObject *obj, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  int64_t area = -1;
  if(obj == NULL)
  {
    err = WLZ_ERR_OBJECT_NULL;
  }
  else if(obj->type == WLZ_EMPTY_OBJ)
  {
    area = 0;
  }
  else if(obj->type != WLZ_2D_DOMAINOBJ)
  {
    err = WLZ_ERR_OBJECT_TYPE;
  }
  else if(obj->domain.i == NULL)
  {
    err = WLZ_ERR_DOMAIN_NULL;
  }
  else if(obj->domain.i->type == WLZ_INTERVALDOMAIN_RECT)
  {
    const WlzIntervalDomain *dom = obj->domain.i;
    if(!WlzCheckedMul(WlzCheckedSpan(dom->firstCol, dom->lastCol),
                      WlzCheckedSpan(dom->firstLine, dom->lastLine), &area))
    {
      area = -1;
      err = WLZ_ERR_DOMAIN_DATA;
    }
  }
  else if(obj->domain.i->type == WLZ_INTERVALDOMAIN_INTVL)
  {
    /* Per line, the span from the first interval's left to the last one's
     * right: the gaps between intervals take slots too. */
    WlzIntervalDomScanWSp iwsp;
    int64_t sum = 0;
    int64_t lineLeft = 0;
    err = WlzIntervalDomScanInit(obj, &iwsp, 0);
    while(err == WLZ_ERR_NONE &&
          (err = WlzIntervalDomScanNext(&iwsp)) == WLZ_ERR_NONE)
    {
      if(iwsp.linesAdvanced != 0)
      {
        lineLeft = iwsp.left;
      }
      if(iwsp.intervalsLeft == 0 &&
         !WlzCheckedAdd(sum, (int64_t)iwsp.right - lineLeft + 1, &sum))
      {
        err = WLZ_ERR_DOMAIN_DATA;
      }
    }
    if(err == WLZ_ERR_EOO)
    {
      err = WLZ_ERR_NONE;
      area = sum;
    }
  }
  else
  {
    err = WLZ_ERR_DOMAIN_TYPE;
  }
  WLZ_SET_ERR(dstErr, err);
  return area;
}
