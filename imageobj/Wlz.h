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

/* ---- Geometric model elements, vertex hashing, topology and 2D
 *      construction ---- */

/* Element makers take the next slot of their pool (a vertex or shell also
 * one of its geometry pool), zero-filled but for type and idx, and run the
 * NEW callbacks; a slot that cannot be had gives NULL and WLZ_ERR_MEM_ALLOC
 * with the model unchanged. */
WlzGMShell *WlzGMModelNewShell(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMFace *WlzGMModelNewFace(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMLoopT *WlzGMModelNewLoopT(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMDiskT *WlzGMModelNewDiskT(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMEdge *WlzGMModelNewEdge(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMEdgeT *WlzGMModelNewEdgeT(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMVertex *WlzGMModelNewVertex(WlzGMModel *model, WlzErrorNum *dstErr);
WlzGMVertexT *WlzGMModelNewVertexT(WlzGMModel *model, WlzErrorNum *dstErr);
/* Deleters complement idx in place (the slot is never reused) after the
 * FREE callbacks; a second deletion does nothing.  The caller unlinks. */
WlzErrorNum WlzGMModelFreeShell(WlzGMModel *model, WlzGMShell *shell);
WlzErrorNum WlzGMModelFreeLoopT(WlzGMModel *model, WlzGMLoopT *loopT);
WlzErrorNum WlzGMModelFreeDiskT(WlzGMModel *model, WlzGMDiskT *diskT);
void WlzGMModelCallElmCallbacks(WlzGMModel *model, void *elm,
                                WlzGMCbReason reason);

/* Positions are written in the vertex's own geometry kind whatever the
 * argument's dimension; integer kinds round half away from zero. */
WlzErrorNum WlzGMVertexSetG2D(WlzGMVertex *vertex, WlzDVertex2 pos);
WlzErrorNum WlzGMVertexSetG2N(WlzGMVertex *vertex, WlzDVertex2 pos,
                              WlzDVertex2 normal);
WlzErrorNum WlzGMVertexSetG3D(WlzGMVertex *vertex, WlzDVertex3 pos);
WlzErrorNum WlzGMVertexSetG3N(WlzGMVertex *vertex, WlzDVertex3 pos,
                              WlzDVertex3 normal);
WlzErrorNum WlzGMVertexGetG3D(WlzGMVertex *vertex, WlzDVertex3 *dst);
WlzErrorNum WlzGMVertexGetG2D(WlzGMVertex *vertex, WlzDVertex2 *dst);

/* Vertex hashing: buckets are hash % vertexHashSize; a vertex is inserted
 * before the first of its chain that does not compare below it in (z, y, x)
 * with the tolerance 1.0e-6, and a lookup gives the first vertex of the
 * chain that compares equal to the position.  A coordinate whose whole part
 * times its multiplier leaves the 64-bit range (beyond about 1e13) adds a
 * term mixed from that whole part's bits, so far-out vertices spread over
 * the buckets too; a non-finite one adds 0.  Lookup and insertion need a
 * valid model whose vertices have geometry. */
unsigned int WlzGeomHashVertex3D(WlzDVertex3 pos, double tol);
unsigned int WlzGeomHashVertex2D(WlzDVertex2 pos, double tol);
int WlzGeomCmpVertex3D(WlzDVertex3 a, WlzDVertex3 b, double tol);
int WlzGeomCmpVertex2D(WlzDVertex2 a, WlzDVertex2 b, double tol);
int WlzGMVertexCmp3D(WlzGMVertex *vertex, WlzDVertex3 pos);
WlzGMVertex *WlzGMModelMatchVertexG2D(WlzGMModel *model, WlzDVertex2 pos);
void WlzGMModelAddVertex(WlzGMModel *model, WlzGMVertex *vertex);

/* Geometric tests.  WlzGeomCmpAngle2D is positive when a lies at a larger
 * polar angle than b, angles running above 0 up to 360 degrees.  All four
 * work in plain doubles, so their products overflow for components beyond
 * about 1e154 (1e77 in WlzGeomTriangleAreaSq3D); the 2D construction
 * scales what it hands them.  The 3D construction takes its degenerate
 * test from WlzGeomTriangleAreaSq3D of the corners as given, rounding and
 * all, and the exact squared area only where that overflows; it decides
 * its radial order exactly.  Both hold at every finite position. */
double WlzGeomTriangleTwiceArea2D(WlzDVertex2 p0, WlzDVertex2 p1,
                                  WlzDVertex2 p2);
double WlzGeomTriangleAreaSq3D(WlzDVertex3 p0, WlzDVertex3 p1,
                               WlzDVertex3 p2);
int WlzGeomCmpAngle2D(WlzDVertex2 a, WlzDVertex2 b);
int WlzGeomVertexWithin2D(WlzDVertex2 a, WlzDVertex2 b, double tolSq);

/* Shell boxes: integer boxes are rounded when set, truncated when grown. */
WlzErrorNum WlzGMShellGetGBBVolume(WlzGMShell *shell, double *dst);
WlzErrorNum WlzGMShellSetGBB3D(WlzGMShell *shell, WlzDBox3 box);
WlzErrorNum WlzGMShellSetGBB2D(WlzGMShell *shell, WlzDBox2 box);
WlzErrorNum WlzGMShellSetG3D(WlzGMShell *shell, int n, WlzDVertex3 *pos);
WlzErrorNum WlzGMShellSetG2D(WlzGMShell *shell, int n, WlzDVertex2 *pos);
WlzErrorNum WlzGMShellUpdateG3D(WlzGMShell *shell, WlzDVertex3 pos);
WlzErrorNum WlzGMShellUpdateG2D(WlzGMShell *shell, WlzDVertex2 pos);
void WlzGMShellMergeG(WlzGMShell *keeper, WlzGMShell *other);

/* Topology queries answer NULL for what they cannot find, also for NULL
 * arguments and for elements not linked yet (a vertex without a disk or
 * whose uses start no edge use, an edge without a use or whose use has no
 * loop), such as those fresh from the makers.  The ring edits need live,
 * fully linked elements. */
WlzGMEdge *WlzGMVertexCommonEdge(WlzGMVertex *a, WlzGMVertex *b);
WlzGMShell *WlzGMVertexGetShell(WlzGMVertex *vertex);
WlzGMShell *WlzGMEdgeGetShell(WlzGMEdge *edge);
WlzGMVertex *WlzGMEdgeCommonVertexGetDiskTs(WlzGMEdge *e0, WlzGMEdge *e1,
                                            WlzGMDiskT **dT0,
                                            WlzGMDiskT **dT1);
void WlzGMVertexTAppend(WlzGMVertexT *existing, WlzGMVertexT *nw);
void WlzGMDiskTAppend(WlzGMDiskT *existing, WlzGMDiskT *nw);
void WlzGMLoopTAppend(WlzGMLoopT *existing, WlzGMLoopT *nw);
void WlzGMLoopTUnlink(WlzGMLoopT *loopT);
void WlzGMShellUnlink(WlzGMShell *shell);
void WlzGMDiskTJoin(WlzGMDiskT *keeper, WlzGMDiskT *other);
/* The join as WlzGMDiskTJoin(keeper, other) makes it, the same rings of
 * uses and of disks and the same anchor, but only the uses of the disk that
 * has fewer are relabelled: the record of the disk with more uses remains
 * (keeper's on equal counts) and is returned; the caller deletes the
 * other.  Joining at a vertex of high degree so costs the smaller disk. */
WlzGMDiskT *WlzGMDiskTMerge(WlzGMDiskT *keeper, WlzGMDiskT *other);
/* Both move every loop use connected through opposite edge uses into the
 * shell, with a work list of constant size. */
void WlzGMLoopTClaimEdgeTs(WlzGMLoopT *loopT);
void WlzGMLoopTMoveToShell(WlzGMLoopT *loopT, WlzGMShell *shell);

/* Mask bits: 1 vertex, 2 vertex geometry, 4 vertex use, 8 disk, 16 edge,
 * 32 edge use, 64 face (3D models), 128 loop use, 256 shell, 512 shell
 * geometry; others give WLZ_ERR_PARAM_DATA. */
WlzGMIndexTable *WlzGMModelIndexTableNew(WlzGMModel *model, unsigned int mask,
                                         WlzErrorNum *dstErr);
void WlzGMModelIndexTableFree(WlzGMIndexTable *table);

/* 2D construction: adds the edge pos[0]-pos[1], finding its ends among the
 * vertices by position; edges shorter than 1.0e-6 and edges already there
 * change nothing.  NaN or infinite positions give WLZ_ERR_PARAM_DATA before
 * anything is made; a failed allocation deletes what the edge had made.
 * normals may be NULL; ends matching existing vertices keep theirs.  In a
 * WLZ_GMMOD_2I model the ends are rounded before anything else. */
WlzErrorNum WlzGMModelConstructSimplex2D(WlzGMModel *model, WlzDVertex2 *pos);
WlzErrorNum WlzGMModelConstructSimplex2N(WlzGMModel *model, WlzDVertex2 *pos,
                                         WlzDVertex2 *normals);
/* The steps: a new shell of one edge between two new, positioned vertices;
 * an edge from the start of u to a new vertex; an edge between the starts
 * of u0 and u1, which lie in different loops. */
WlzErrorNum WlzGMModelNewShellEdge2D(WlzGMModel *model, WlzDVertex2 *pos,
                                     WlzGMVertex **nv);
WlzErrorNum WlzGMModelExtendEdge2D(WlzGMModel *model, WlzGMEdgeT *u,
                                   WlzDVertex2 pos, WlzGMVertex *nv);
WlzErrorNum WlzGMModelJoinVertices2D(WlzGMModel *model, WlzGMEdgeT *u0,
                                     WlzGMEdgeT *u1);

/* ---- Geometric model 3D triangle construction ---- */

/* Adds one triangle to a 3D model.  Corners within 1.0e-6 of a vertex in
 * its hash bucket are that vertex; a degenerate triangle (the value of
 * WlzGeomTriangleAreaSq3D of the corners in the given order at most
 * 1.0e-12, a value of exactly 1.0e-12 included, or, where that value
 * overflows to an infinity or NaN, the exact squared area of the given
 * doubles at most 1.0e-12) or one whose corners would not be three
 * vertices is skipped with WLZ_ERR_NONE and the model unchanged.  Within
 * rounding of the tolerance the value, and so the answer, can differ
 * between rotations of the same corners; the model writer lists every face
 * from a corner that keeps it.  Non-finite positions give
 * WLZ_ERR_PARAM_DATA.  An integer model rounds the corners before it tests
 * and matches them.  The new face's loop use runs through the corners in
 * the given cyclic order.  A failure leaves the model as it was but for
 * deleted slots.  normals may be NULL. */
WlzErrorNum WlzGMModelConstructSimplex3D(WlzGMModel *model, WlzDVertex3 *pos);
WlzErrorNum WlzGMModelConstructSimplex3N(WlzGMModel *model, WlzDVertex3 *pos,
                                         WlzDVertex3 *normals);
WlzGMVertex *WlzGMModelMatchVertexG3D(WlzGMModel *model, WlzDVertex3 pos);

/* The triangle builders, one per way a triangle meets the model.  Each
 * makes every element it needs before it links anything, so a refused
 * allocation gives WLZ_ERR_MEM_ALLOC with the model's elements untouched
 * and the ones made deleted again; the new vertices handed in (geometry
 * set, no disk, not hashed) stay the caller's.  On success the new face is
 * stored through dstFace.  They trust their arguments: distinct live
 * vertices in the situation their name says.  A triangle that joins
 * shells is linked into one of them by fixed rules, which also fix its
 * first corner; the loop uses of the smaller shell then move into the
 * larger, whose record remains (the receiving one's on equal sizes).  Two
 * disks joined at a corner (2E, 3E) likewise keep the record of the disk
 * with more uses (the leaving edge's on equal counts), their uses in the
 * order the leaving disk's join gives them. */
WlzErrorNum WlzGMModelAddTriangleNewShell3D(WlzGMModel *model,
                                            WlzGMFace **dstFace,
                                            WlzGMVertex *v0, WlzGMVertex *v1,
                                            WlzGMVertex *v2, WlzDVertex3 p0,
                                            WlzDVertex3 p1, WlzDVertex3 p2);
WlzErrorNum WlzGMModelAddTriangleOnVertex3D(WlzGMModel *model,
                                            WlzGMFace **dstFace,
                                            WlzGMVertex *k, WlzGMVertex *a,
                                            WlzGMVertex *b, WlzDVertex3 pA,
                                            WlzDVertex3 pB);
WlzErrorNum WlzGMModelAddTriangleOnEdge3D(WlzGMModel *model,
                                          WlzGMFace **dstFace,
                                          WlzGMEdge *edge, WlzDVertex3 pU,
                                          WlzGMVertex *u);
WlzErrorNum WlzGMModelAddTriangleTwoVertices3D(WlzGMModel *model,
                                               WlzGMFace **dstFace,
                                               WlzGMVertex *k0,
                                               WlzGMVertex *k1,
                                               WlzDVertex3 pU, WlzGMVertex *u);
WlzErrorNum WlzGMModelAddTriangleJoinShells3D(WlzGMModel *model,
                                              WlzGMFace **dstFace,
                                              WlzGMVertex *k0,
                                              WlzGMVertex *k1,
                                              WlzDVertex3 pU, WlzGMVertex *u);
WlzErrorNum WlzGMModelAddTriangle3V1S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3]);
WlzErrorNum WlzGMModelAddTriangle3V2S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3]);
WlzErrorNum WlzGMModelAddTriangle3V3S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMVertex *v[3]);
WlzErrorNum WlzGMModelAddTriangle1E1S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMEdge *edge, WlzGMVertex *o);
WlzErrorNum WlzGMModelAddTriangle1E2S3D(WlzGMModel *model,
                                        WlzGMFace **dstFace,
                                        WlzGMEdge *edge, WlzGMVertex *o);
/* eA ends where eB starts in the triangle's corner order. */
WlzErrorNum WlzGMModelAddTriangle2E3D(WlzGMModel *model, WlzGMFace **dstFace,
                                      WlzGMEdge *eA, WlzGMEdge *eB);
/* e: the edges of corners 0-1, 1-2, 2-0. */
WlzErrorNum WlzGMModelAddTriangle3E3D(WlzGMModel *model, WlzGMFace **dstFace,
                                      WlzGMEdge *e[3]);
/* Puts a new edge use into the radial ring of the uses of its edge that
 * start where it starts, ordered about the edge by the third corners of
 * their faces; its edge, vertex use, next and prev must be set. */
void WlzGMEdgeTInsertRadial(WlzGMEdgeT *edgeT);
/* Moves every loop use of src, in reverse order, right behind dst's
 * child. */
void WlzGMShellMoveLoopTs(WlzGMShell *dst, WlzGMShell *src);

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

/* A contiguous block of voxels (columns fastest, then lines, then planes),
 * reached through array[0][0], as a 3D object of one rectangular domain and
 * table per plane.  noCopy uses the caller's block in place (it must outlive
 * the object); otherwise the block is copied and owned by the object. */
WlzObject *WlzFromArray3D(void ***array, WlzIVertex3 size, WlzIVertex3 origin,
                          WlzGreyType dstType, WlzGreyType srcType,
                          double offset, double scale, int clamp, int noCopy,
                          WlzErrorNum *dstErr);
WlzObject *WlzFromUByteArray3D(WlzIVertex3 size, unsigned char ***array,
                               WlzIVertex3 origin, WlzErrorNum *dstErr);
/* Drops empty lines at both ends and moves firstCol to the leftmost
 * interval; WLZ_ERR_EOO when no interval is left.  Reversed, unsorted or
 * overlapping intervals give WLZ_ERR_INTERVAL_DATA and change nothing. */
WlzErrorNum WlzIntervalDomainTrim(WlzIntervalDomain *domain);
/* Trims every plane, drops empty planes and cuts the plane range to the
 * planes left; voxelValues may be NULL.  Only plane domains of interval
 * domains: other kinds give WLZ_ERR_PLANEDOMAIN_TYPE, untouched. */
WlzErrorNum WlzPlaneDomainTrim(WlzPlaneDomain *planeDomain,
                               WlzVoxelValues *voxelValues);
int WlzObjIsEmpty(WlzObject *obj, WlzErrorNum *dstErr);

/* ---- Interval and grey-value scanning ---- */

/* Directions: 0 lines ascending, intervals left to right; 1 ascending, right
 * to left; 2 descending, left to right; 3 descending, right to left.  Next
 * gives WLZ_ERR_EOO at the end (and on every later call); reversed, unsorted
 * or overlapping intervals end the scan with WLZ_ERR_INTERVAL_DATA. */
WlzErrorNum WlzIntervalDomScanInit(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                                   int direction);
WlzErrorNum WlzIntervalDomScanNext(WlzIntervalDomScanWSp *iwsp);
/* The value slots a ragged table over the domain needs (gaps between a
 * line's intervals included), in 64 bits; -1 on error. */
int64_t WlzLineArea(WlzObject *obj, WlzErrorNum *dstErr);
/* Grey scans hand out curValues, the value of column `left` of each
 * interval; a table that does not hold the whole interval gives
 * WLZ_ERR_VALUES_DATA. */
WlzErrorNum WlzGreyScanInit(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                            WlzGreyScanWSp *gwsp);
WlzErrorNum WlzGreyScanInitWSp(WlzObject *obj, WlzIntervalDomScanWSp *iwsp,
                               WlzGreyScanWSp *gwsp, int transplant);
WlzErrorNum WlzGreyScanNext(WlzIntervalDomScanWSp *iwsp);
WlzErrorNum WlzGreyScanFetch(WlzIntervalDomScanWSp *iwsp);
/* Smallest and largest value (RGBA channel by channel).  With no value
 * visited both are zero: of the table's grey type (2D), of the planes' grey
 * type or WLZ_GREY_INT (3D). */
WlzErrorNum WlzGreyRange(WlzObject *obj, WlzPixelV *min, WlzPixelV *max);

/* ---- Grey-value access and background ---- */

/* The workspace takes no references: the object must outlive it and stay
 * unchanged.  Every plane is checked when it is made; a table that does not
 * cover its domain gives WLZ_ERR_VALUES_DATA, a 3D transform over a 2D
 * object WLZ_ERR_TRANSFORM_TYPE (a 2D one over a 3D object keeps the
 * plane).  A chain of transformed objects applies its innermost transform
 * first. */
WlzGreyValueWSp *WlzGreyValueMakeWSp(WlzObject *obj, WlzErrorNum *dstErr);
void WlzGreyValueFreeWSp(WlzGreyValueWSp *wsp);
/* Leaves the value (or the background, bgFlag 1) in greyValues[0] and its
 * address in valuePtrs[0].  Coordinates are truncated toward zero; one that
 * no 32-bit integer holds answers the background. */
void WlzGreyValueGet(WlzGreyValueWSp *wsp, double plane, double line,
                     double col);
void WlzGreyValueGet2D(WlzGreyValueWSp *wsp, int line, int col);
void WlzGreyValueGet3D(WlzGreyValueWSp *wsp, int plane, int line, int col);
/* The table address and element offset of a position inside the current
 * plane's domain; 0 when an interval table holds no value there. */
int WlzGreyValueLocate2D(WlzGreyValueWSp *wsp, int line, int col,
                         WlzGreyP *dstBase, int64_t *dstOff);
void WlzGreyValueReadPixel(WlzGreyValueWSp *wsp, WlzGreyP base, int64_t off);
WlzPixelV WlzGetBackground(WlzObject *obj, WlzErrorNum *dstErr);

/* ---- Bounding boxes ---- */

/* Inclusive boxes.  The integer box of a domain object is its domain's
 * bounds; of the other kinds the double box widened to whole numbers, and a
 * floor or ceiling beyond 32 bits gives WLZ_ERR_DOMAIN_DATA and a zero box. */
WlzDBox3 WlzBoundingBox3D(WlzObject *obj, WlzErrorNum *dstErr);
WlzIBox3 WlzBoundingBox3I(WlzObject *obj, WlzErrorNum *dstErr);
WlzDBox3 WlzBoundingBoxPoly3D(WlzPolygonDomain *poly, WlzErrorNum *dstErr);
WlzDBox3 WlzBoundingBoxBoundList3D(WlzBoundList *bnd, WlzErrorNum *dstErr);
WlzDBox3 WlzBoundingBoxContour3D(WlzContour *ctr, WlzErrorNum *dstErr);

#endif /* WLZ_H */
