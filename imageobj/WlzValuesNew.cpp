/*
 * 2D value tables, the voxel value table, the value-line setter and the
 * value-table type codes (10 x table kind + grey type).
 */
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "WlzGreySizePrivate.h"

/* One of the 18 codes 1..5, 7, 11..15, 17, 21..25, 27. */
static bool WlzValuesTableTypeValid(WlzGreyTableType code)
{
  // The kind is read as the tens digit and the grey type as the units digit, so a negative code is
  // refused first, and a code whose tens digit goes past WLZ_GREY_TAB_INTL is refused whatever its
  // units digit.
  return code >= 0 && code / 10 <= WLZ_GREY_TAB_INTL &&
         WlzGreyTypeValid(code % 10);
}

WlzGreyTableType WlzGreyTableTypeMake(WlzGreyTableKind kind,
                                      WlzGreyType greyType,
                                      WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGreyTableType code = 0;
  // Kind and grey type are checked separately so the caller learns which part was wrong; on either
  // failure the returned code stays 0.
  if(kind < WLZ_GREY_TAB_RAGR || kind > WLZ_GREY_TAB_INTL)
  {
    err = WLZ_ERR_VALUES_TYPE;
  }
  else if(!WlzGreyTypeValid(greyType))
  {
    err = WLZ_ERR_GREY_TYPE;
  }
  else
  {
    // For example, a kind of value 1 with a grey type of value 3 gives 13, which
    // WlzGreyTableTypeToKind and WlzGreyTableTypeToGreyType split back into 1 and 3.
    code = 10 * kind + greyType;
  }
  WLZ_SET_ERR(dstErr, err);
  return code;
}

WlzGreyType WlzGreyTableTypeToGreyType(WlzGreyTableType code,
                                       WlzErrorNum *dstErr)
{
  bool ok = WlzValuesTableTypeValid(code);
  WLZ_SET_ERR(dstErr, ok ? WLZ_ERR_NONE : WLZ_ERR_GREY_TYPE);
  // An invalid code gives WLZ_GREY_INVALID, so a caller that passes NULL for dstErr can still
  // detect it from the result.
  return ok ? (WlzGreyType)(code % 10) : WLZ_GREY_INVALID;
}

WlzGreyTableKind WlzGreyTableTypeToKind(WlzGreyTableType code,
                                        WlzErrorNum *dstErr)
{
  bool ok = WlzValuesTableTypeValid(code);
  WLZ_SET_ERR(dstErr, ok ? WLZ_ERR_NONE : WLZ_ERR_OBJECT_TYPE);
  // An invalid code falls back to WLZ_GREY_TAB_RAGR, so a caller that ignores the error must still
  // check the grey type, as WlzRagRValuesNew does.
  return ok ? (WlzGreyTableKind)(code / 10) : WLZ_GREY_TAB_RAGR;
}

WlzRagRValues *WlzRagRValuesNew(WlzGreyTableType type, int firstLine,
                                int lastLine, int firstCol,
                                WlzPixelV background, WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzRagRValues *tab = NULL;
  /* An invalid code reads as RAGR here and is caught by the grey type. */
  if(WlzGreyTableTypeToKind(type, NULL) != WLZ_GREY_TAB_RAGR)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(lastLine < firstLine)
  {
    err = WLZ_ERR_LINE_DATA;
  }
  else
  {
    /* The value lines lie directly after the record, in one block. */
    if((tab = (WlzRagRValues *)WlzCheckedCalloc(
                WlzCheckedSpan(firstLine, lastLine), sizeof(WlzValueLine),
                sizeof(WlzRagRValues))) == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      // The grey type is checked only after allocation, so every failure from here on must free
      // the block.
      WlzGreyType gType = WlzGreyTableTypeToGreyType(type, NULL);
      if(gType == WLZ_GREY_INVALID)
      {
        err = WLZ_ERR_PARAM_DATA;
      }
      else
      {
        // The background is converted to the table's grey type so that it is stored in the same
        // type as the table's values.
        err = WlzValueConvertPixel(&tab->background, background, gType);
      }
      if(err != WLZ_ERR_NONE)
      {
        AlcMemFree(tab);
        tab = NULL;
      }
      else
      {
        tab->type = type;
        tab->firstLine = firstLine;
        tab->lastLine = lastLine;
        tab->firstCol = firstCol;
        // A ragged table keeps no width of its own; each value line carries its own column range,
        // set later through WlzValueLineSet.
        tab->width = 0;
        // The value lines sit just past the record in the same allocation, so freeing tab alone
        // releases them too.
        tab->valueLines = (WlzValueLine *)(tab + 1);
      }
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return tab;
}

WlzRectValues *WlzRectValuesNew(WlzGreyTableType type, int firstLine,
                                int lastLine, int firstCol, int width,
                                WlzPixelV background, WlzGreyP values,
                                WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzRectValues *tab = NULL;
  if(!WlzValuesTableTypeValid(type) ||
     WlzGreyTableTypeToKind(type, NULL) != WLZ_GREY_TAB_RECT ||
     lastLine < firstLine || width <= 0)
  {
    // Every refusal here, including a width of 0 or less, gives the same WLZ_ERR_PARAM_DATA.
    err = WLZ_ERR_PARAM_DATA;
  }
  else if((tab = (WlzRectValues *)AlcMemCalloc(1, sizeof(WlzRectValues)))
          == NULL)
  {
    err = WLZ_ERR_MEM_ALLOC;
  }
  else
  {
    err = WlzValueConvertPixel(&tab->background, background,
                               WlzGreyTableTypeToGreyType(type, NULL));
    if(err != WLZ_ERR_NONE)
    {
      AlcMemFree(tab);
      tab = NULL;
    }
    else
    {
      tab->type = type;
      tab->firstLine = firstLine;
      tab->lastLine = lastLine;
      tab->firstCol = firstCol;
      tab->width = width;
      // The values pointer is stored as given; nothing here checks that it holds (lastLine -
      // firstLine + 1) x width values.
      tab->values = values;
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return tab;
}

WlzVoxelValues *WlzVoxelValuesNew(WlzVoxelValuesType type, int firstPlane,
                                  int lastPlane, WlzPixelV background,
                                  WlzErrorNum *dstErr)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzVoxelValues *tab = NULL;
  if(type != WLZ_VOXELVALUETABLE_GREY)
  {
    err = WLZ_ERR_PARAM_DATA;
  }
  else if(lastPlane < firstPlane)
  {
    err = WLZ_ERR_PLANE_DATA;
  }
  else
  {
    /* The per-plane tables lie directly after the record, in one block. */
    if((tab = (WlzVoxelValues *)WlzCheckedCalloc(
                WlzCheckedSpan(firstPlane, lastPlane), sizeof(WlzValues),
                sizeof(WlzVoxelValues))) == NULL)
    {
      err = WLZ_ERR_MEM_ALLOC;
    }
    else
    {
      tab->type = type;
      tab->firstPlane = firstPlane;
      tab->lastPlane = lastPlane;
      // Unlike the 2D tables, the background is stored without conversion to any grey type.
      tab->background = background;
      // One WlzValues per plane firstPlane..lastPlane lies just past the record in the same
      // allocation.
      tab->planeValues = (WlzValues *)(tab + 1);
    }
  }
  WLZ_SET_ERR(dstErr, err);
  return tab;
}

WlzErrorNum WlzValueLineSet(WlzRagRValues *table, int line, int firstCol,
                            int lastCol, WlzGreyP values)
{
  if(table == NULL)
  {
    return WLZ_ERR_VALUES_NULL;
  }
  /* A line outside the table would be written outside its value lines. */
  if(line < table->firstLine || line > table->lastLine ||
     table->valueLines == NULL)
  {
    return WLZ_ERR_LINE_DATA;
  }
  int relFirst = 0, relLast = 0;
  // Columns are stored relative to table->firstCol and computed in 64 bits. For example, with
  // table firstCol 100, columns 105..120 become 5..20. A difference that does not fit in an int
  // gives WLZ_ERR_COLUMN_DATA.
  if(!WlzCheckedToInt((int64_t)firstCol - table->firstCol, &relFirst) ||
     !WlzCheckedToInt((int64_t)lastCol - table->firstCol, &relLast))
  {
    return WLZ_ERR_COLUMN_DATA;
  }
  // The line was range-checked above, so this index lies within the table's value lines.
  WlzValueLine *vl = table->valueLines + ((int64_t)line - table->firstLine);
  vl->firstCol = relFirst;
  vl->lastCol = relLast;
  // Only the pointer is stored, and firstCol is not checked to be at most lastCol.
  vl->values = values;
  return WLZ_ERR_NONE;
}
