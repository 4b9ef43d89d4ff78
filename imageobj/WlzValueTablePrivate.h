#ifndef WLZVALUETABLEPRIVATE_H
#define WLZVALUETABLEPRIVATE_H
/*
 * Internal to the image-object and object-file libraries; not part of the
 * public header Wlz.h.
 *
 * The 2D value table as every reader of one sees it: the kind and grey type
 * of its type code, its background, where a line's run of values lies, and
 * the test that a line of an interval domain can be walked.  The grey-value
 * workspace, the grey scan, the background and the object file all use
 * these, so that they agree on what they refuse.
 */
#include <stddef.h>
#include <stdint.h>
#include "Wlz.h"

/* Grey type and kind of a 2D table from its type code; WLZ_ERR_GREY_TYPE
 * for a code that is no table type. */
WlzErrorNum WlzValueTableType(WlzValues v, WlzGreyType *gType,
                              WlzGreyTableKind *kind);

/* The background of a 2D table of the given kind. */
WlzPixelV WlzValueTableBackground(WlzValues v, WlzGreyTableKind kind);

/* The value of column left (absolute) of a line, as *dst, in a 2D table of
 * the given kind whose values take esz bytes, when the table holds every
 * column left..right of that line in one run; WLZ_ERR_VALUES_DATA when it
 * does not (no line record, no values, a run too short), so that a table
 * narrower than its domain is never read past; WLZ_ERR_VALUES_TYPE for an
 * unknown kind.  An interval table answers from the first of its value
 * intervals that holds the columns. */
WlzErrorNum WlzValueTableRun(WlzValues v, WlzGreyTableKind kind, int line,
                             int64_t left, int64_t right, size_t esz,
                             unsigned char **dst);

/* A line of an interval domain that can be walked: a count that is not
 * negative (else WLZ_ERR_INTERVAL_NUMBER), intervals where the count says
 * there are some (WLZ_ERR_INTERVAL_NULL), each interval not reversed and
 * strictly left of the next (WLZ_ERR_INTERVAL_DATA). */
WlzErrorNum WlzIntervalLineCheck(const WlzIntervalLine *ln);

/* WlzIntervalLineCheck, and every interval within the domain's columns
 * 0..width-1 relative to its firstCol (else WLZ_ERR_INTERVAL_DATA): the
 * test for a domain read from a file. */
WlzErrorNum WlzIntervalLineCheckWithin(const WlzIntervalLine *ln,
                                       int64_t width);

#endif /* WLZVALUETABLEPRIVATE_H */
