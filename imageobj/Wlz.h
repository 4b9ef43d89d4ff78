#ifndef WLZ_H
#define WLZ_H
/*
 * The image-object library: one header for callers.  Records and codes are in
 * WlzType.h, error codes in WlzError.h; this file declares the functions,
 * grouped by concern.  Each group is kept by the source files of its concern.
 */
#include <stddef.h>
#include <stdint.h>
#include "WlzType.h"
#include "WlzError.h"
#include "WlzMacro.h"
#include "Alc.h"
#include "Alg.h"

/* ---- Records and constructors, link counts, pixel values, property and
 *      geometric-domain records (WlzObjNew.cpp ... ) ---- */

/* Link counts: assign takes a reference (NULL in gives NULL, a negative
 * count WLZ_ERR_LINKCOUNT_DATA); WlzUnlink drops one and answers 1 when the
 * caller must release the record now. */
WlzObject *WlzAssignObject(WlzObject *obj, WlzErrorNum *dstErr);
WlzDomain WlzAssignDomain(WlzDomain domain, WlzErrorNum *dstErr);
WlzValues WlzAssignValues(WlzValues values, WlzErrorNum *dstErr);
WlzProperty WlzAssignProperty(WlzProperty property, WlzErrorNum *dstErr);
WlzPropertyList *WlzAssignPropertyList(WlzPropertyList *plist,
                                       WlzErrorNum *dstErr);
WlzBoundList *WlzAssignBoundList(WlzBoundList *blist, WlzErrorNum *dstErr);
WlzPolygonDomain *WlzAssignPolygonDomain(WlzPolygonDomain *poly,
                                         WlzErrorNum *dstErr);
WlzGMModel *WlzAssignGMModel(WlzGMModel *model, WlzErrorNum *dstErr);
int WlzUnlink(int *linkcount, WlzErrorNum *dstErr);

/* Pixel values and value conversion */
WlzErrorNum WlzValueConvertPixel(WlzPixelV *dst, WlzPixelV src,
                                 WlzGreyType dstType);
void WlzValueCopyGreyToGrey(WlzGreyP dst, size_t dstOffset,
                            WlzGreyType dstType, WlzGreyP src,
                            size_t srcOffset, WlzGreyType srcType,
                            int64_t count);

/* Objects, domains and value tables */
WlzObject *WlzObjNew(WlzObjectType type, WlzDomain domain, WlzValues values,
                     WlzPropertyList *plist, WlzObject *assoc,
                     WlzErrorNum *dstErr);
WlzObject *WlzEmptyObjNew(WlzErrorNum *dstErr);
WlzIntervalDomain *WlzIntervalDomainNew(WlzIntervalDomainType type,
                                        int firstLine, int lastLine,
                                        int firstCol, int lastCol,
                                        WlzErrorNum *dstErr);
WlzPlaneDomain *WlzPlaneDomainNew(WlzPlaneDomainType type, int firstPlane,
                                  int lastPlane, int firstLine, int lastLine,
                                  int firstCol, int lastCol,
                                  WlzErrorNum *dstErr);
WlzRagRValues *WlzRagRValuesNew(WlzGreyTableType type, int firstLine,
                                int lastLine, int firstCol,
                                WlzPixelV background, WlzErrorNum *dstErr);
WlzRectValues *WlzRectValuesNew(WlzGreyTableType type, int firstLine,
                                int lastLine, int firstCol, int width,
                                WlzPixelV background, WlzGreyP values,
                                WlzErrorNum *dstErr);
WlzVoxelValues *WlzVoxelValuesNew(WlzVoxelValuesType type, int firstPlane,
                                  int lastPlane, WlzPixelV background,
                                  WlzErrorNum *dstErr);
/* The line setters refuse a line outside the record with
 * WLZ_ERR_LINE_DATA. */
WlzErrorNum WlzIntervalLineSet(int line, WlzIntervalDomain *domain,
                               int nIntervals, WlzInterval *intervals);
WlzErrorNum WlzValueLineSet(WlzRagRValues *table, int line, int firstCol,
                            int lastCol, WlzGreyP values);
WlzGreyTableType WlzGreyTableTypeMake(WlzGreyTableKind kind,
                                      WlzGreyType greyType,
                                      WlzErrorNum *dstErr);
WlzGreyType WlzGreyTableTypeToGreyType(WlzGreyTableType code,
                                       WlzErrorNum *dstErr);
WlzGreyTableKind WlzGreyTableTypeToKind(WlzGreyTableType code,
                                        WlzErrorNum *dstErr);

/* Properties and property lists.  A list item's entry is any property
 * record and its freeFn is WlzPropertyFree. */
WlzPropertyList *WlzPropertyListNew(void);
WlzSimpleProperty *WlzSimplePropertyNew(int size, WlzErrorNum *dstErr);
WlzNameProperty *WlzNamePropertyNew(const char *name, WlzErrorNum *dstErr);
WlzGreyProperty *WlzGreyPropertyNew(const char *name, WlzPixelV value,
                                    WlzErrorNum *dstErr);
WlzTROVProperty *WlzTROVPropertyNew(WlzTROVPropertySubType subType,
                                    int stageNumber, const char *modelName,
                                    const char *modelVersion,
                                    const char *fileName,
                                    const char *comment,
                                    WlzErrorNum *dstErr);
void WlzPropertyFree(void *property);
WlzErrorNum WlzSimplePropertyFree(WlzSimpleProperty *property);
WlzErrorNum WlzPropertyListFree(WlzPropertyList *plist);

/* Polygons, boundary lists, histograms, contours, compound arrays */
WlzPolygonDomain *WlzPolygonDomainNew(WlzPolygonType type, int nVertices,
                                      void *vertices, int maxVertices,
                                      int copy, WlzErrorNum *dstErr);
WlzBoundList *WlzBoundListNew(WlzBoundListType type, int overlap,
                              WlzPolygonDomain *poly, WlzErrorNum *dstErr);
WlzHistogramDomain *WlzHistogramDomainNew(WlzHistogramDomainType type,
                                          int maxBins, WlzErrorNum *dstErr);
WlzContour *WlzContourNew(WlzErrorNum *dstErr);
WlzCompoundArray *WlzCompoundArrayNew(WlzObjectType type, int mode, int n,
                                      WlzObject **objects,
                                      WlzObjectType otype,
                                      WlzErrorNum *dstErr);

/* ---- Affine transforms ---- */

/* Types 1..4 are the 2D family (upper-left 3 x 3 used), 5..8 the 3D family.
 * The vertex and box operations return their argument unchanged with an
 * error; a 2D transform passes z through unchanged. */
WlzAffineTransform *WlzAffineTransformNew(WlzTransformType type,
                                          WlzErrorNum *dstErr);
WlzErrorNum WlzAffineTransformFree(WlzAffineTransform *trans);
WlzErrorNum WlzAffineTransformMatrixSet(WlzAffineTransform *trans,
                                        double **matrix);
WlzAffineTransform *WlzAffineTransformFromMatrix(WlzTransformType type,
                                                 double **matrix,
                                                 WlzErrorNum *dstErr);
WlzAffineTransform *WlzAffineTransformCopy(WlzAffineTransform *trans,
                                           WlzErrorNum *dstErr);
/* t0 applied first, then t1: the matrix t1 x t0. */
WlzAffineTransform *WlzAffineTransformProduct(WlzAffineTransform *t0,
                                              WlzAffineTransform *t1,
                                              WlzErrorNum *dstErr);
/* A singular matrix gives NULL and WLZ_ERR_TRANSFORM_DATA. */
WlzAffineTransform *WlzAffineTransformInverse(WlzAffineTransform *trans,
                                              WlzErrorNum *dstErr);
WlzDVertex2 WlzAffineTransformVertexD2(WlzAffineTransform *trans,
                                       WlzDVertex2 vtx, WlzErrorNum *dstErr);
WlzDVertex3 WlzAffineTransformVertexD3(WlzAffineTransform *trans,
                                       WlzDVertex3 vtx, WlzErrorNum *dstErr);
WlzDBox3 WlzAffineTransformBBoxD3(WlzAffineTransform *trans, WlzDBox3 box,
                                  WlzErrorNum *dstErr);

/* ---- Geometric models ---- */

/* blockSize < 1 is 1024 slots per pool block; hashSize < 1 is 16384
 * buckets for 2D models, 1048576 for 3D ones. */
WlzGMModel *WlzGMModelNew(WlzGMModelType modelType, int blockSize,
                          int hashSize, WlzErrorNum *dstErr);
/* Releases the model whatever its link count. */
WlzErrorNum WlzGMModelFree(WlzGMModel *model);
WlzErrorNum WlzGMShellGetGBB3D(WlzGMShell *shell, WlzDBox3 *dst);

/* ---- Release ---- */

/* Each release drops one reference and frees the record with the last one.
 * A release that meets a failing part goes on releasing the others and
 * reports the first failure. */
WlzErrorNum WlzFreeObj(WlzObject *obj);
WlzErrorNum WlzFreeIntervalDomain(WlzIntervalDomain *domain);
WlzErrorNum WlzFreeHistogramDomain(WlzHistogramDomain *hist);
WlzErrorNum WlzFreeDomain(WlzDomain domain);
WlzErrorNum WlzFreePlaneDomain(WlzPlaneDomain *planedm);
WlzErrorNum WlzFreeValueTable(WlzRagRValues *table);
WlzErrorNum WlzFreeValues(WlzValues values);
WlzErrorNum WlzFreeVoxelValueTable(WlzVoxelValues *voxtab);
WlzErrorNum WlzFreePolygonDomain(WlzPolygonDomain *poly);
WlzErrorNum WlzFreeBoundList(WlzBoundList *blist);
WlzErrorNum WlzFreeContour(WlzContour *ctr);
WlzErrorNum WlzFreeWarpTrans(WlzWarpTrans *warp);
WlzErrorNum WlzFreeFMatchObj(WlzFMatchObj *match);
WlzErrorNum WlzFreeMeshTransform(WlzMeshTransform *mesh);
/* No unlink: frees the record with its plane domain, its match objects and
 * its property list. */
WlzErrorNum WlzFree3DWarpTrans(Wlz3DWarpTrans *warp);

/* ---- Array import and domain trimming ---- */

/* ---- Interval and grey-value scanning ---- */

/* ---- Grey-value access and background ---- */

/* ---- Bounding boxes ---- */

#endif /* WLZ_H */
