#ifndef WLZFILEPRIVATE_H
#define WLZFILEPRIVATE_H
/*
 * Helpers shared by the object-file sources; not part of the public header.
 */
#include <stdint.h>
#include <stddef.h>
#include "WlzFile.h"
#include "WlzCheckedPrivate.h"

/* Deepest nesting of object records (transformed objects and compound
 * arrays inside one another) that is read or written; deeper files are
 * refused rather than recursing without bound.  The levels of a boundary
 * list are no object records and do not count. */
#define WLZ_FILE_MAX_NESTING 32

/* File encodings of a run of values. */
typedef enum _WlzFileEnc
{
  WLZ_FILE_ENC_U8 = 1,   /* one byte */
  WLZ_FILE_ENC_I16 = 2,  /* two's-complement 16 bits, little-endian */
  WLZ_FILE_ENC_I32 = 4,  /* two's-complement 32 bits, little-endian */
  WLZ_FILE_ENC_F32V = 5, /* VAX F_floating */
  WLZ_FILE_ENC_F64 = 8   /* IEEE double, little-endian */
} WlzFileEnc;

/* Bytes one value takes in the file in encoding enc. */
int WlzFileEncSize(WlzFileEnc enc);

/* The limits of one read, passed down every record reader: the stream,
 * its end (found once, so that the many checks of a large object need not
 * ask the stream each time; the stream must not grow or shrink meanwhile),
 * the fill that ragged tables may still take, and the nesting depth of the
 * object record being read.  Each public reader makes one for its call. */
typedef struct _WlzFileReadCtx
{
  FILE *fp;
  int64_t end;     /* offset of the stream's end; -1 when not known (a pipe) */
  int64_t gapLeft; /* fill bytes the ragged tables may still take */
  int depth;       /* object records around the one being read */
} WlzFileReadCtx;

/* A context for reading from fp's position (fp may be NULL, for readers
 * that report it).  All the tables of one read share the fill limit
 * (WlzReadFillLimit), whatever the stream. */
void WlzFileReadCtxInit(WlzFileReadCtx *ctx, FILE *fp);

/* Bytes left in the stream after its position, or -1 when that is not known
 * (a pipe).  0 once the end-of-file indicator is set. */
int64_t WlzFileBytesLeft(const WlzFileReadCtx *ctx);

/* Takes bytes of fill for a ragged table from what the read may still
 * fill; 0 when that would pass the fill limit. */
int WlzFileTakeGap(WlzFileReadCtx *ctx, int64_t bytes);

/* WLZ_ERR_NONE when count items of size bytes can still follow in the
 * stream; WLZ_ERR_READ_INCOMPLETE for a negative count, an overflowing size
 * or data that cannot fit in what is left. */
WlzErrorNum WlzFileCheckCount(const WlzFileReadCtx *ctx, int64_t count,
                              int64_t size);

/* 1 when count items of size bytes are known to fit in what is left of
 * the stream, so that storage for them all may be made at once; 0 when the
 * stream's end is not known or they do not fit.  Readers that check each
 * item as it comes make storage as the items arrive in the second case and
 * read on, so that damage inside the items gives the same answer from
 * every kind of stream, and a count the bytes have not backed costs only
 * the items that came. */
int WlzFileCountFits(const WlzFileReadCtx *ctx, int64_t count, int64_t size);

/* Bytes of a record that a reader makes sure of before it makes the
 * storage a declared count asks for.  Where the stream's end is known the
 * count is weighed against it and nothing is read ahead (buf stays NULL);
 * where it is not (a pipe), the bytes are read ahead into buf, which grows
 * by blocks as they arrive, so that memory follows the bytes that came and
 * not the count that was declared.  The record's values are then taken
 * with WlzFileStageValues: from buf while it lasts, then from the stream. */
typedef struct _WlzFileStage
{
  FILE *fp;
  unsigned char *buf; /* bytes read ahead, or NULL */
  size_t len;         /* bytes in buf */
  size_t pos;         /* bytes of buf taken */
  int64_t rest;       /* bytes of the record not yet taken from a stream
                       * whose end is known */
} WlzFileStage;

/* Makes sure that count items of size bytes follow: WLZ_ERR_READ_INCOMPLETE
 * as WlzFileCheckCount gives it, also when the stream ends before them
 * (all read ahead is then released), WLZ_ERR_MEM_ALLOC when they cannot be
 * held.  The stage is set up in every case, so WlzFileStageFree may always
 * follow. */
WlzErrorNum WlzFileStageCount(const WlzFileReadCtx *ctx, WlzFileStage *stage,
                              int64_t count, int64_t size);

/* As WlzFileReadValues and fgetc, from the stage's bytes first. */
WlzErrorNum WlzFileStageValues(WlzFileStage *stage, void *dst,
                               WlzGreyType gType, WlzFileEnc enc, size_t n);
int WlzFileStageByte(WlzFileStage *stage);

/* The block read ahead, handed over to the caller (to be released with
 * AlcMemFree), when it holds exactly bytes bytes and none is taken yet:
 * values whose file encoding is their memory layout need no copy.  NULL
 * otherwise, the stage unchanged. */
void *WlzFileStageTake(WlzFileStage *stage, size_t bytes);

/* Releases what was read ahead.  Where the stream's end is known, the
 * bytes of the record not taken (a reader that stopped at a bad item) are
 * passed over, so that the stream stands after the record as it does
 * where the record was read ahead. */
void WlzFileStageFree(WlzFileStage *stage);

/* The type byte that opens a record: above 0 when a record follows;
 * otherwise 0 with WLZ_ERR_PARAM_NULL (no stream), WLZ_ERR_READ_INCOMPLETE
 * (the end of the stream) or WLZ_ERR_EOO (the byte 0, an absent record). */
int WlzFileReadRecordType(FILE *fp, WlzErrorNum *dstErr);

/* Switches the stream to binary mode; 0 on failure. */
int WlzFileSetBinary(FILE *fp);

/* Up to n bytes into buf; the number read (the rest of buf is untouched). */
size_t WlzFileGetBytes(void *buf, size_t n, FILE *fp);

/* One byte: 1 when written, 0 on failure. */
int WlzFilePutByte(int value, FILE *fp);

/* n bytes: 1 when all are written, 0 on a failed or short write. */
int WlzFilePutBytes(const void *buf, size_t n, FILE *fp);

/* n values of grey type gType, decoded from encoding enc into dst.  Missing
 * bytes read as zero; WLZ_ERR_READ_INCOMPLETE when the stream ends first. */
WlzErrorNum WlzFileReadValues(FILE *fp, void *dst, WlzGreyType gType,
                              WlzFileEnc enc, size_t n);

/* n values of encoding enc at src (n times the encoding's size bytes),
 * decoded into dst as grey type gType. */
void WlzFileDecodeValues(void *dst, WlzGreyType gType, WlzFileEnc enc,
                         const unsigned char *src, size_t n);

/* n values of grey type gType from src, encoded in enc (integers keep their
 * low bits); WLZ_ERR_WRITE_INCOMPLETE on a failed or short write. */
WlzErrorNum WlzFileWriteValues(FILE *fp, const void *src, WlzGreyType gType,
                               WlzFileEnc enc, size_t n);

/* The affine-transform record; NULL is the single byte 0. */
WlzErrorNum WlzFileWriteAffineTransform(FILE *fp, WlzAffineTransform *trans);

/* The record readers within one read.  Each behaves as its public
 * counterpart in WlzFile.h, which makes the context and calls it. */
WlzIntervalDomain *WlzFileReadIntervalDomain(WlzFileReadCtx *ctx,
                                             WlzErrorNum *dstErr);
WlzPlaneDomain *WlzFileReadPlaneDomain(WlzFileReadCtx *ctx,
                                       WlzErrorNum *dstErr);
WlzErrorNum WlzFileReadGreyValues(WlzFileReadCtx *ctx, WlzObject *obj);
WlzErrorNum WlzFileReadString(WlzFileReadCtx *ctx, char **dstStr);

/* WlzReadPropertyList that also tells, through *outOfMemory (may be NULL),
 * whether the list ended because memory ran out rather than because the
 * file is damaged: the one failure an object reader does not absorb. */
WlzPropertyList *WlzFileReadPropertyList(WlzFileReadCtx *ctx,
                                         WlzErrorNum *dstErr,
                                         int *outOfMemory);

/* Voxel values of a 3D domain object whose plane domain has been read. */
WlzErrorNum WlzFileReadVoxelValues(WlzFileReadCtx *ctx, WlzObject *obj);

/* The property list that ends a record: a damaged list never costs the
 * record, so its error is not passed on, but a list that memory could not
 * hold is WLZ_ERR_MEM_ALLOC.  *dst is the list read (or NULL), to be held
 * by the record with an assigned reference; *inStep is 0 when the list broke
 * off and the stream no longer stands after the record. */
WlzErrorNum WlzFileReadTrailingPropertyList(WlzFileReadCtx *ctx,
                                            WlzPropertyList **dst,
                                            int *inStep);

/* Polygons, boundary lists, histograms, rectangles, convex hulls and
 * compound arrays.  The compound-array reader and writer read and write
 * their members one nesting level below their own; the reader sets
 * *inStep as the object reader does. */
WlzPolygonDomain *WlzFileReadPolygon(WlzFileReadCtx *ctx,
                                     WlzErrorNum *dstErr);
WlzBoundList *WlzFileReadBoundList(WlzFileReadCtx *ctx, WlzErrorNum *dstErr);
/* The body of a boundary-list object with its object type byte in front:
 * as WlzWriteBoundList, a list the reader would refuse or no file could
 * hold is refused before anything is written. */
WlzErrorNum WlzFileWriteBoundListObj(FILE *fp, WlzBoundList *list);
/* The check that WlzWriteBoundList makes of a whole list before its first
 * byte, for records that hold lists and are checked before their own. */
WlzErrorNum WlzFileCheckBoundList(WlzBoundList *list);
WlzHistogramDomain *WlzFileReadHistogramDomain(WlzFileReadCtx *ctx,
                                               WlzErrorNum *dstErr);
WlzRectangleDomain *WlzFileReadRectangle(WlzFileReadCtx *ctx,
                                         WlzErrorNum *dstErr);
WlzCompoundArray *WlzFileReadCompoundArray(WlzFileReadCtx *ctx,
                                           WlzObjectType type, int *inStep,
                                           WlzErrorNum *dstErr);
WlzErrorNum WlzFileWriteCompoundArrayAt(FILE *fp, WlzCompoundArray *cpd,
                                        int depth);

/* Warps, match points, 3D warps and mesh transforms. */
WlzWarpTrans *WlzFileReadWarpTrans(WlzFileReadCtx *ctx, WlzErrorNum *dstErr);
WlzFMatchObj *WlzFileReadFMatchObj(WlzFileReadCtx *ctx, WlzErrorNum *dstErr);
Wlz3DWarpTrans *WlzFileRead3DWarpTrans(WlzFileReadCtx *ctx, int *inStep,
                                       WlzErrorNum *dstErr);
WlzErrorNum WlzFileWrite3DWarpTrans(FILE *fp, Wlz3DWarpTrans *warp);
WlzMeshTransform *WlzFileReadMeshTransform(WlzFileReadCtx *ctx,
                                           WlzErrorNum *dstErr);

/* Geometric models, and the body of a contour object after its object
 * type: the contour byte and the model. */
WlzGMModel *WlzFileReadGMModel(WlzFileReadCtx *ctx, WlzErrorNum *dstErr);
WlzContour *WlzFileReadContour(WlzFileReadCtx *ctx, WlzErrorNum *dstErr);
WlzErrorNum WlzFileWriteContour(FILE *fp, WlzContour *ctr);

/* n vertices as pairs of f32v, x first, then y (the order of the warp and
 * mesh records) into or from doubles. */
WlzErrorNum WlzFileReadDVertex2F32V(WlzFileStage *stage, WlzDVertex2 *dst,
                                    size_t n);
WlzErrorNum WlzFileWriteDVertex2F32V(FILE *fp, const WlzDVertex2 *src,
                                     size_t n);

/* The checks each writer makes before its first byte, so that a record its
 * reader would refuse is never written: WLZ_ERR_NONE when the record (NULL
 * where the writer writes the byte 0 for none) reads back, otherwise the
 * error the writer returns.  Each covers the record's own fields and
 * arrays, and the planes of a plane domain; the object writer makes the
 * check of an object's body before its type byte. */
WlzErrorNum WlzFileCheckIntervalDomain(const WlzIntervalDomain *idom);
WlzErrorNum WlzFileCheckPlaneDomain(const WlzPlaneDomain *pdom);
WlzErrorNum WlzFileCheckPropertyList(const WlzPropertyList *plist);
WlzErrorNum WlzFileCheckPolygon(const WlzPolygonDomain *poly);
WlzErrorNum WlzFileCheckHistogramDomain(const WlzHistogramDomain *hist);
WlzErrorNum WlzFileCheckRectangle(const WlzRectangleDomain *rect);
WlzErrorNum WlzFileCheckConvHullValues(const WlzConvHullValues *cvh);
WlzErrorNum WlzFileCheckAffineTransform(const WlzAffineTransform *trans);
WlzErrorNum WlzFileCheckCompoundArray(const WlzCompoundArray *cpd);
WlzErrorNum WlzFileCheckWarpTrans(const WlzWarpTrans *warp);
WlzErrorNum WlzFileCheckFMatchObj(const WlzFMatchObj *match);
WlzErrorNum WlzFileCheck3DWarpTrans(const Wlz3DWarpTrans *warp);
WlzErrorNum WlzFileCheckMeshTransform(const WlzMeshTransform *mesh);
WlzErrorNum WlzFileCheckContour(const WlzContour *ctr);

/* Intervals of a checked interval domain (1 for a rectangle): one without
 * any reads back as no domain. */
int64_t WlzFileIntervalCount(const WlzIntervalDomain *idom);

/* The interval-domain and plane-domain records of domains that have passed
 * their checks (NULL is the byte 0). */
WlzErrorNum WlzFileWriteIntervalBody(FILE *fp, const WlzIntervalDomain *idom);
WlzErrorNum WlzFileWritePlaneBody(FILE *fp, const WlzPlaneDomain *pdom);

/* How the grey values of one 2D domain object are written, found by one
 * pass over them that also checks them (a table that does not cover its
 * domain is refused), so that an object's record can be checked whole
 * before its first byte without a second pass. */
typedef struct _WlzFileGreyPlan
{
  int none;          /* no values: the byte 0 */
  WlzGreyType gType;
  WlzGreyTableKind kind;
  int packing;
  WlzPixelV bg;      /* the background as gType */
} WlzFileGreyPlan;

WlzErrorNum WlzFilePlanGreyValues(WlzObject *obj, WlzFileGreyPlan *plan);
WlzErrorNum WlzFileWriteGreyPlan(FILE *fp, WlzObject *obj,
                                 const WlzFileGreyPlan *plan);

/* The plans of the planes of a 3D domain object's voxel values, in a block
 * the caller frees (NULL for no values); planning refuses voxel values that
 * could not be read back.  The writer plans for itself when plans is
 * NULL. */
WlzErrorNum WlzFilePlanVoxelValues(WlzObject *obj, WlzFileGreyPlan **plans);
WlzErrorNum WlzFileWriteVoxelValues(FILE *fp, WlzObject *obj,
                                    const WlzFileGreyPlan *plans);

/* Object reader at ctx->depth, and writer at a nesting depth.  The reader
 * sets *inStep (when given) to 0 when the object's record ended in a
 * property list that broke off, so that the stream no longer stands after
 * the record. */
WlzObject *WlzFileReadObj(WlzFileReadCtx *ctx, int *inStep,
                          WlzErrorNum *dstErr);
WlzErrorNum WlzFileWriteObj(FILE *fp, WlzObject *obj, int depth);

#endif /* WLZFILEPRIVATE_H */
