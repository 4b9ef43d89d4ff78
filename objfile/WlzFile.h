#ifndef WLZFILE_H
#define WLZFILE_H
/*
 * The .wlz object file: one binary object record per stream, no header.
 * Integers are little-endian, doubles IEEE little-endian, floats in the VAX
 * F_floating layout.  Readers return the record they built (link count 0)
 * and store an error through an optional last argument; writers return the
 * error.  A file is outside input: every count read is checked before use.
 * A writer refuses a record that its reader would refuse, before writing
 * anything of it, down every record it holds.  Compound arrays are the
 * exception: their members are checked and written one by one, so a member
 * refused leaves the bytes before it written, also where the array lies
 * below a transformed object.
 */
#include <stdio.h>
#include "Wlz.h"

/* ---- Objects ---- */
WlzObject *WlzReadObj(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteObj(FILE *fp, WlzObject *obj);

/* ---- The fill of ragged value tables ----
 * A ragged table is held as one block that runs, on each line, from the
 * first interval's first column to the last interval's last, so the
 * columns between a line's intervals take memory that no byte of the file
 * pays for: a few bytes of intervals can ask for gigabytes.  A read refuses
 * such fill with WLZ_ERR_MEM_ALLOC (and frees all it built) once the fill
 * of all the tables it reads together would pass the fill limit; the
 * answer does not depend on the kind of stream.  One table's block is also
 * held to the 4 GiB that the allocators' sizes reach.  Where the fill byte
 * (the low byte of the background) is 0, wide gaps take address space
 * only: their pages are never written.
 * WlzReadFillLimit: the limit in bytes; by default this machine's physical
 * memory.  WlzReadSetFillLimit: lowers it to bytes for the reads that
 * follow, in every thread (a value above physical memory has no effect);
 * a negative value restores the default. */
int64_t WlzReadFillLimit(void);
void WlzReadSetFillLimit(int64_t bytes);

/* ---- Primitives and the affine-transform record ----
 * The readers start from zero bytes and report nothing: callers test the
 * stream's end-of-file indicator after each group of fields.  The writers
 * return the number of bytes written, 0 on failure. */
int WlzReadInt(FILE *fp);
float WlzReadFloat(FILE *fp);
double WlzReadDouble(FILE *fp);
int WlzWriteInt(int value, FILE *fp);
int WlzWriteFloat(float value, FILE *fp);
int WlzWriteDouble(double value, FILE *fp);
WlzAffineTransform *WlzReadAffineTransform(FILE *fp, WlzErrorNum *dstErr);

/* ---- Interval and plane domains ---- */
WlzIntervalDomain *WlzReadIntervalDomain(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteIntervalDomain(FILE *fp, WlzIntervalDomain *itvl);
WlzPlaneDomain *WlzReadPlaneDomain(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWritePlaneDomain(FILE *fp, WlzPlaneDomain *planedm);

/* ---- Grey values of a 2D domain object ---- */
WlzErrorNum WlzReadGreyValues(FILE *fp, WlzObject *obj);
WlzErrorNum WlzWriteGreyValues(FILE *fp, WlzObject *obj);

/* ---- Property lists, strings and pixel values ---- */
WlzPropertyList *WlzReadPropertyList(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWritePropertyList(FILE *fp, WlzPropertyList *plist);
WlzErrorNum WlzReadString(FILE *fp, char **dstStr);
WlzErrorNum WlzWriteString(FILE *fp, const char *str);
WlzErrorNum WlzReadPixelValues(FILE *fp, WlzPixelV *values, int n);
WlzErrorNum WlzWritePixelValues(FILE *fp, WlzPixelV *values, int n);

/* ---- Polygons, boundary lists, histograms, rectangles, convex hulls and
 *      compound arrays ----
 * A convex hull is written only; the object reader refuses its type.  The
 * compound-array reader is given the object type (80 or 81) already read.
 * A boundary list may be as long and as deeply nested as memory allows; its
 * levels do not count toward the nesting limit of objects inside objects.
 * Its writer refuses a list that the reader would refuse, or that holds
 * itself, before writing anything. */
WlzPolygonDomain *WlzReadPolygon(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWritePolygon(FILE *fp, WlzPolygonDomain *poly);
WlzBoundList *WlzReadBoundList(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteBoundList(FILE *fp, WlzBoundList *list);
WlzHistogramDomain *WlzReadHistogramDomain(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteHistogramDomain(FILE *fp, WlzHistogramDomain *hist);
WlzErrorNum WlzWriteRectangle(FILE *fp, WlzRectangleDomain *rect);
WlzErrorNum WlzWriteConvHullValues(FILE *fp, WlzConvHullValues *cvh);
WlzCompoundArray *WlzReadCompoundArray(FILE *fp, WlzObjectType type,
                                       WlzErrorNum *dstErr);
WlzErrorNum WlzWriteCompoundArray(FILE *fp, WlzCompoundArray *cpd);

/* ---- Warps, match points and mesh transforms ---- */
WlzWarpTrans *WlzReadWarpTrans(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteWarpTrans(FILE *fp, WlzWarpTrans *warp);
WlzFMatchObj *WlzReadFMatchObj(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteFMatchObj(FILE *fp, WlzFMatchObj *match);
WlzMeshTransform *WlzReadMeshTransform(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteMeshTransform(FILE *fp, WlzMeshTransform *mesh);

/* ---- Geometric models ----
 * The writer numbers the live vertices densely; the reader rebuilds the
 * model from its simplices, so its numbering may differ.  A record without
 * vertices reads as no model and no error. */
WlzGMModel *WlzReadGMModel(FILE *fp, WlzErrorNum *dstErr);
WlzErrorNum WlzWriteGMModel(FILE *fp, WlzGMModel *model);

#endif /* WLZFILE_H */
