#ifndef WLZTYPE_H
#define WLZTYPE_H
/*
 * Records and type codes of the image-object library.
 *
 * Every shared record begins with `type` and `linkcount` (0 when made);
 * domains, value tables and properties continue with `freeStack`, the bulk
 * blocks that are freed with the record.  Bounds are inclusive; lines are
 * rows (y), columns x, planes z.  Enumerations have a fixed int underlying
 * type so that any code read from a file can be held and rejected safely.
 *
 * Sections: codes; vertices and boxes; pixel values; the domain and value
 * unions; objects, domains and value tables; properties; geometric domains;
 * compound arrays; affine transforms; warp and mesh transforms; scan and
 * grey-value workspaces; geometric models.
 */
#include <stddef.h>
#include <stdint.h>
#include "WlzError.h"
#include "AlcType.h"
#include "AlgType.h"

/* ======================================================== codes ===== */

typedef enum _WlzObjectType : int
{
  WLZ_2D_DOMAINOBJ = 1,
  WLZ_3D_DOMAINOBJ = 2,
  WLZ_TRANS_OBJ = 3,
  WLZ_3D_WARP_TRANS = 4,
  WLZ_2D_POLYGON = 10,
  WLZ_BOUNDLIST = 11,
  WLZ_CONV_HULL = 12,
  WLZ_HISTOGRAM = 13,
  WLZ_3D_POLYGON = 14,
  WLZ_CONTOUR = 15,
  WLZ_RECTANGLE = 20,
  WLZ_CONVOLVE_INT = 50,
  WLZ_CONVOLVE_FLOAT = 51,
  WLZ_AFFINE_TRANS = 63,
  WLZ_WARP_TRANS = 64,
  WLZ_FMATCHOBJ = 65,
  WLZ_TEXT = 70,
  WLZ_COMPOUND_ARR_1 = 80,
  WLZ_COMPOUND_ARR_2 = 81,
  WLZ_COMPOUND_LIST_1 = 82,
  WLZ_COMPOUND_LIST_2 = 83,
  WLZ_PROPERTY_OBJ = 110,
  WLZ_EMPTY_OBJ = 127,
  WLZ_MESH_TRANS = 128
} WlzObjectType;

/* Type of a WlzIntervalDomain. */
typedef enum _WlzIntervalDomainType : int
{
  WLZ_INTERVALDOMAIN_INTVL = 1, /* per-line interval lists */
  WLZ_INTERVALDOMAIN_RECT = 2   /* the whole rectangle, no lists */
} WlzIntervalDomainType;

/* Type of a WlzPlaneDomain: the kind of domain each plane holds. */
typedef enum _WlzPlaneDomainType : int
{
  WLZ_PLANEDOMAIN_DOMAIN = 1,
  WLZ_PLANEDOMAIN_POLYGON = 10,
  WLZ_PLANEDOMAIN_BOUNDLIST = 11,
  WLZ_PLANEDOMAIN_HISTOGRAM = 13,
  WLZ_PLANEDOMAIN_AFFINE = 63,
  WLZ_PLANEDOMAIN_WARP = 64
} WlzPlaneDomainType;

/* Type of a WlzVoxelValues. */
typedef enum _WlzVoxelValuesType : int
{
  WLZ_VOXELVALUETABLE_GREY = 1
} WlzVoxelValuesType;

/* Pixel types; 6 is no pixel type. */
typedef enum _WlzGreyType : int
{
  WLZ_GREY_INT = 1,
  WLZ_GREY_SHORT = 2,
  WLZ_GREY_UBYTE = 3,
  WLZ_GREY_FLOAT = 4,
  WLZ_GREY_DOUBLE = 5,
  WLZ_GREY_RGBA = 7,
  WLZ_GREY_INVALID = 8
} WlzGreyType;

/* Kind of a 2D value table. */
typedef enum _WlzGreyTableKind : int
{
  WLZ_GREY_TAB_RAGR = 0, /* ragged rectangle */
  WLZ_GREY_TAB_RECT = 1, /* rectangle */
  WLZ_GREY_TAB_INTL = 2  /* per interval */
} WlzGreyTableKind;

/* Type code of a 2D value table: 10 x WlzGreyTableKind + WlzGreyType. */
typedef int WlzGreyTableType;

typedef enum _WlzPropertyType : int
{
  WLZ_PROPERTYLIST = 170, /* type of a WlzPropertyList */
  WLZ_PROPERTY_SIMPLE = 180,
  WLZ_PROPERTY_TROV = 181,
  WLZ_PROPERTY_NAME = 182,
  WLZ_PROPERTY_GREY = 183
} WlzPropertyType;

typedef enum _WlzTROVPropertySubType : int
{
  WLZ_TROV_PROPERTY_GREY_MODEL = 1,
  WLZ_TROV_PROPERTY_ANATOMY_DOMAIN = 2,
  WLZ_TROV_PROPERTY_OTHER_DOMAIN = 3,
  WLZ_TROV_PROPERTY_DUMMY = 4
} WlzTROVPropertySubType;

typedef enum _WlzPolygonType : int
{
  WLZ_POLYGON_INT = 1,   /* WlzIVertex2 */
  WLZ_POLYGON_FLOAT = 2, /* WlzFVertex2 */
  WLZ_POLYGON_DOUBLE = 3 /* WlzDVertex2 */
} WlzPolygonType;

typedef enum _WlzBoundListType : int
{
  WLZ_BOUNDLIST_PIECE = 0, /* an outer boundary */
  WLZ_BOUNDLIST_HOLE = 1   /* a hole */
} WlzBoundListType;

typedef enum _WlzHistogramDomainType : int
{
  WLZ_HISTOGRAMDOMAIN_INT = 3,  /* i32 bins */
  WLZ_HISTOGRAMDOMAIN_FLOAT = 4 /* double bins */
} WlzHistogramDomainType;

typedef enum _WlzRectangleDomainType : int
{
  WLZ_RECTANGLE_DOMAIN_INT = 1,
  WLZ_RECTANGLE_DOMAIN_FLOAT = 2
} WlzRectangleDomainType;

/* Codes 2..4 are the unnamed rest of the 2D family, 6..8 of the 3D one. */
typedef enum _WlzTransformType : int
{
  WLZ_TRANSFORM_2D_AFFINE = 1,
  WLZ_TRANSFORM_3D_AFFINE = 5,
  WLZ_TRANSFORM_2D_MESH = 12
} WlzTransformType;

/* ============================================ vertices and boxes ===== */

/* 2D vertices are stored y first, then x. */
typedef struct _WlzIVertex2 { int vtY; int vtX; } WlzIVertex2;
typedef struct _WlzFVertex2 { float vtY; float vtX; } WlzFVertex2;
typedef struct _WlzDVertex2 { double vtY; double vtX; } WlzDVertex2;
/* 3D vertices are stored x, y, z. */
typedef struct _WlzIVertex3 { int vtX; int vtY; int vtZ; } WlzIVertex3;
typedef struct _WlzDVertex3 { double vtX; double vtY; double vtZ; } WlzDVertex3;

typedef struct _WlzIBox2 { int xMin; int yMin; int xMax; int yMax; } WlzIBox2;
typedef struct _WlzDBox2
{
  double xMin; double yMin; double xMax; double yMax;
} WlzDBox2;
typedef struct _WlzIBox3
{
  int xMin; int yMin; int zMin; int xMax; int yMax; int zMax;
} WlzIBox3;
typedef struct _WlzDBox3
{
  double xMin; double yMin; double zMin; double xMax; double yMax; double zMax;
} WlzDBox3;

/* ================================================= pixel values ===== */

/* One value of any pixel type, at the start of eight bytes. */
typedef union _WlzGreyV
{
  int inv;
  short shv;
  unsigned char ubv;
  float flv;
  double dbv;
  unsigned int rgbv; /* colour in the low three bytes, alpha in the high */
} WlzGreyV;

/* A pointer to values of any pixel type. */
typedef union _WlzGreyP
{
  void *v;
  int *inp;
  short *shp;
  unsigned char *ubp;
  float *flp;
  double *dbp;
  unsigned int *rgbp;
} WlzGreyP;

/* A pixel type with one value of that type; passed by value. */
typedef struct _WlzPixelV
{
  WlzGreyType type;
  WlzGreyV value;
} WlzPixelV;

/* ======================================= domain and value unions ===== */

typedef struct _WlzObject WlzObject;
typedef struct _WlzCoreDomain WlzCoreDomain;
typedef struct _WlzCoreValues WlzCoreValues;
typedef struct _WlzIntervalDomain WlzIntervalDomain;
typedef struct _WlzPlaneDomain WlzPlaneDomain;
typedef struct _WlzPolygonDomain WlzPolygonDomain;
typedef struct _WlzBoundList WlzBoundList;
typedef struct _WlzHistogramDomain WlzHistogramDomain;
typedef struct _WlzContour WlzContour;
typedef struct _WlzRectangleDomain WlzRectangleDomain;
typedef struct _WlzAffineTransform WlzAffineTransform;
typedef struct _WlzWarpTrans WlzWarpTrans;
typedef struct _WlzMeshTransform WlzMeshTransform;
typedef struct _WlzRagRValues WlzRagRValues;
typedef struct _WlzRectValues WlzRectValues;
typedef struct _WlzIntervalValues WlzIntervalValues;
typedef struct _WlzVoxelValues WlzVoxelValues;
typedef struct _WlzConvHullValues WlzConvHullValues;
typedef struct _WlzPropertyList WlzPropertyList;
typedef struct _WlzGMModel WlzGMModel;

/* The domain of an object; which member is live follows from the object
 * type (or, for a plane of a plane domain, from the plane-domain type). */
typedef union _WlzDomain
{
  WlzCoreDomain *core;
  WlzIntervalDomain *i;
  WlzPlaneDomain *p;
  WlzPolygonDomain *poly;
  WlzBoundList *b;
  WlzHistogramDomain *hist;
  WlzContour *ctr;
  WlzRectangleDomain *r;
  WlzAffineTransform *t;
  WlzWarpTrans *wt;
  WlzMeshTransform *mt;
} WlzDomain;

/* The values of an object: a 2D table (the kind is in its type code), a
 * voxel table, convex-hull values, or the inner object of a WLZ_TRANS_OBJ. */
typedef union _WlzValues
{
  WlzCoreValues *core;
  WlzRagRValues *v;
  WlzRectValues *r;
  WlzIntervalValues *i;
  WlzVoxelValues *vox;
  WlzConvHullValues *c;
  WlzObject *obj;
} WlzValues;

/* ================================ objects, domains, value tables ===== */

/* The head every domain shares (also a transform and a polygon). */
struct _WlzCoreDomain
{
  int type;
  int linkcount;
  AlcFreeStack *freeStack;
};

/* The head every value table shares. */
struct _WlzCoreValues
{
  int type;
  int linkcount;
  AlcFreeStack *freeStack;
  WlzValues sourceTable; /* table whose value memory this one uses */
};

/* The head of an object and of the records used in its place (compound
 * arrays, warps, match objects, 3D warps). */
typedef struct _WlzCoreObject
{
  int type;
  int linkcount;
} WlzCoreObject;

struct _WlzObject
{
  WlzObjectType type;
  int linkcount;
  WlzDomain domain;
  WlzValues values;
  WlzPropertyList *plist; /* or NULL */
  WlzObject *assoc;       /* or NULL */
};

/* An interval: inclusive ends relative to the domain's firstCol. */
typedef struct _WlzInterval
{
  int left;
  int right;
} WlzInterval;

typedef struct _WlzIntervalLine
{
  int nIntervals;
  WlzInterval *intervals; /* left to right; storage on the domain's freeStack */
} WlzIntervalLine;

struct _WlzIntervalDomain
{
  int type; /* WlzIntervalDomainType */
  int linkcount;
  AlcFreeStack *freeStack;
  int firstLine;
  int lastLine;
  int firstCol;
  int lastCol;
  WlzIntervalLine *intervalLines; /* INTVL: one per line, after the record;
                                     RECT: NULL */
};

struct _WlzPlaneDomain
{
  int type; /* WlzPlaneDomainType */
  int linkcount;
  AlcFreeStack *freeStack;
  int firstPlane;
  int lastPlane;
  int firstLine;
  int lastLine;
  int firstCol;
  int lastCol;
  WlzDomain *domains; /* one per plane, separate block; one reference each */
  float voxelSize[3];
};

/* One line of a ragged table, or one interval of a per-interval table. */
typedef struct _WlzValueLine
{
  int firstCol;    /* relative to the table's firstCol */
  int lastCol;     /* relative to the table's firstCol */
  WlzGreyP values; /* value of column table.firstCol + firstCol */
} WlzValueLine;

typedef struct _WlzValueIntervalLine
{
  int nIntervals;
  WlzValueLine *valueIntervals;
} WlzValueIntervalLine;

struct _WlzRagRValues
{
  WlzGreyTableType type;
  int linkcount;
  AlcFreeStack *freeStack;
  WlzValues sourceTable;
  int firstLine;
  int lastLine;
  int firstCol;
  int width;
  WlzPixelV background;
  WlzValueLine *valueLines; /* one per line, after the record */
  int spare;
};

struct _WlzRectValues
{
  WlzGreyTableType type;
  int linkcount;
  AlcFreeStack *freeStack;
  WlzValues sourceTable;
  int firstLine;
  int lastLine;
  int firstCol;
  int width;
  WlzPixelV background;
  WlzGreyP values; /* (lastLine - firstLine + 1) x width, row by row */
  int spare;
};

struct _WlzIntervalValues
{
  WlzGreyTableType type;
  int linkcount;
  AlcFreeStack *freeStack;
  WlzValues sourceTable;
  int firstLine;
  int lastLine;
  int firstCol;
  int width;
  WlzPixelV background;
  WlzValueIntervalLine *valueIntervalLines; /* one per line */
  int spare;
};

struct _WlzVoxelValues
{
  int type; /* WlzVoxelValuesType */
  int linkcount;
  AlcFreeStack *freeStack;
  WlzValues sourceTable;
  int firstPlane;
  int lastPlane;
  WlzPixelV background;
  WlzValues *planeValues; /* one per plane, after the record; one reference
                             each */
  int spare;
};

/* =================================================== properties ===== */

/* The head every property shares. */
typedef struct _WlzCoreProperty
{
  int type; /* WlzPropertyType */
  int linkcount;
  AlcFreeStack *freeStack;
} WlzCoreProperty;

typedef struct _WlzSimpleProperty
{
  int type; /* WLZ_PROPERTY_SIMPLE */
  int linkcount;
  AlcFreeStack *freeStack;
  int size;   /* bytes */
  void *data; /* on freeStack */
} WlzSimpleProperty;

typedef struct _WlzNameProperty
{
  int type; /* WLZ_PROPERTY_NAME */
  int linkcount;
  AlcFreeStack *freeStack;
  char *name; /* on freeStack */
} WlzNameProperty;

typedef struct _WlzGreyProperty
{
  int type; /* WLZ_PROPERTY_GREY */
  int linkcount;
  AlcFreeStack *freeStack;
  char *name; /* on freeStack, or NULL */
  WlzPixelV value;
} WlzGreyProperty;

#define WLZ_TROV_MODELNAME_LEN 32
#define WLZ_TROV_MODELVERSION_LEN 16
#define WLZ_TROV_AUTHOR_LEN 64
#define WLZ_TROV_MACHINE_LEN 64

typedef struct _WlzTROVProperty
{
  int type; /* WLZ_PROPERTY_TROV */
  int linkcount;
  AlcFreeStack *freeStack;
  int subType; /* WlzTROVPropertySubType */
  int stageNumber;
  char modelName[WLZ_TROV_MODELNAME_LEN];
  char modelVersion[WLZ_TROV_MODELVERSION_LEN];
  char *fileName; /* or NULL; on freeStack */
  int creationTime;
  char creationAuthor[WLZ_TROV_AUTHOR_LEN];
  char creationMachineName[WLZ_TROV_MACHINE_LEN];
  int modificationTime;
  char modificationAuthor[WLZ_TROV_AUTHOR_LEN];
  char *comment; /* or NULL; on freeStack */
} WlzTROVProperty;

/* One property of any kind. */
typedef union _WlzProperty
{
  WlzCoreProperty *core;
  WlzSimpleProperty *simple;
  WlzNameProperty *name;
  WlzGreyProperty *greyV;
  WlzTROVProperty *trov;
} WlzProperty;

/* Items' entries are WlzCoreProperty pointers (any property kind), their
 * freeFn WlzPropertyFree; each item holds one reference. */
struct _WlzPropertyList
{
  int type; /* WLZ_PROPERTYLIST */
  int linkcount;
  AlcDLPList *list;
};

/* ============================================ geometric domains ===== */

typedef union _WlzPolygonVertices
{
  void *v;
  WlzIVertex2 *i; /* WLZ_POLYGON_INT */
  WlzFVertex2 *f; /* WLZ_POLYGON_FLOAT */
  WlzDVertex2 *d; /* WLZ_POLYGON_DOUBLE */
} WlzPolygonVertices;

struct _WlzPolygonDomain
{
  int type; /* WlzPolygonType */
  int linkcount;
  AlcFreeStack *freeStack;
  int nVertices;   /* in use */
  int maxVertices; /* capacity */
  WlzPolygonVertices vertices; /* after the record when owned */
};

struct _WlzBoundList
{
  int type; /* WlzBoundListType */
  int linkcount;
  AlcFreeStack *freeStack;
  WlzBoundList *link;     /* never stored, never released through this node */
  WlzBoundList *next;     /* next node at this level; one reference */
  WlzBoundList *down;     /* first node inside this one; one reference */
  int overlap;
  WlzPolygonDomain *poly; /* one reference, or NULL */
};

struct _WlzHistogramDomain
{
  int type; /* WlzHistogramDomainType */
  int linkcount;
  AlcFreeStack *freeStack;
  int maxBins;
  int nBins;
  double origin;
  double binSize;
  WlzGreyP bins; /* inp (INT) or dbp (FLOAT); on freeStack, NULL if none */
};

struct _WlzContour
{
  int type; /* WLZ_CONTOUR */
  int linkcount;
  AlcFreeStack *freeStack;
  WlzGMModel *model; /* one reference, or NULL */
};

/* Corner coordinates of a rectangle: i32 for INT, float for FLOAT. */
typedef union _WlzRectCoords
{
  int i[4];
  float f[4];
} WlzRectCoords;

struct _WlzRectangleDomain
{
  int type; /* WlzRectangleDomainType */
  int linkcount;
  AlcFreeStack *freeStack;
  WlzRectCoords firstCoords;  /* first coordinate of each corner */
  WlzRectCoords secondCoords; /* second coordinate of each corner */
  float rotation;
};

typedef struct _WlzChord
{
  int sig;
  int acon;
  int bcon;
  int ccon;
  double cl;
  int bl;
  int bk;
  int barea;
  int area;
} WlzChord;

struct _WlzConvHullValues
{
  int type;
  int linkcount;
  AlcFreeStack *freeStack; /* not stored in files */
  WlzValues sourceTable;   /* not stored in files */
  int nChords;
  int nSigChords;
  int midLine;
  int midCol;
  WlzChord *chords;
};

/* ============================================== compound arrays ===== */

typedef struct _WlzCompoundArray
{
  int type; /* WLZ_COMPOUND_ARR_1 or WLZ_COMPOUND_ARR_2 */
  int linkcount;
  int otype; /* member type for WLZ_COMPOUND_ARR_1, else 0 */
  int n;     /* member slots */
  WlzObject **objects; /* slots may be NULL */
  WlzPropertyList *plist;
  int spare;
} WlzCompoundArray;

/* ============================================ affine transforms ===== */

/* Maps column vectors in homogeneous coordinates, translation in the last
 * column; 2D transforms use the upper-left 3 x 3. */
struct _WlzAffineTransform
{
  WlzTransformType type;
  int linkcount;
  AlcFreeStack *freeStack; /* always empty */
  double **mat;            /* 4 x 4, mat[row][col] */
};

/* ===================================== warp and mesh transforms ===== */

typedef struct _WlzWarpElement
{
  int type; /* one byte in files */
  int n;
  int nodes[3];
  float u[3];
  float a[3];
} WlzWarpElement;

struct _WlzWarpTrans
{
  int type; /* WLZ_WARP_TRANS */
  int linkcount;
  int nElements;
  int nNodes;
  WlzDVertex2 *nodes;
  WlzWarpElement *elements;
  WlzDVertex2 *displacements;
  float imdisp;
  float iterdisp;
};

typedef struct _WlzFMatchPoint
{
  int type;
  int node;
  WlzFVertex2 ptcoords;
  int elements[20];
  void *spare; /* not stored in files */
} WlzFMatchPoint;

typedef struct _WlzFMatchObj
{
  int type; /* WLZ_FMATCHOBJ */
  int linkcount;
  int nPoints;
  WlzFMatchPoint *points;
} WlzFMatchObj;

typedef struct _Wlz3DWarpTrans
{
  int type; /* WLZ_3D_WARP_TRANS */
  int linkcount;
  WlzPlaneDomain *planeDomain;
  WlzFMatchObj **planeMatches; /* one per plane of planeDomain */
  int param1;
  int param2;
  float param3;
  WlzPropertyList *plist;
  void *spare; /* not stored in files */
} Wlz3DWarpTrans;

typedef struct _WlzMeshNode
{
  int flags; /* not stored in files */
  int spare; /* not stored in files */
  WlzDVertex2 position;
  WlzDVertex2 displacement;
} WlzMeshNode;

typedef struct _WlzMeshElement
{
  int type;          /* not stored in files */
  int idx;           /* stored */
  int flags;         /* not stored in files */
  int nodes[3];      /* stored */
  int neighbours[3]; /* stored */
  double strainU[3]; /* not stored in files */
  double strainA[3]; /* not stored in files */
} WlzMeshElement;

struct _WlzMeshTransform
{
  int type; /* WLZ_TRANSFORM_2D_MESH */
  int linkcount;
  int spare0; /* not stored in files */
  int nElements;
  int nNodes;
  int spare1; /* not stored in files */
  int spare2; /* not stored in files */
  WlzMeshElement *elements;
  WlzMeshNode *nodes;
};

/* ====================================== scan and access workspaces ===== */

typedef struct _WlzGreyScanWSp WlzGreyScanWSp;

/* Caller-owned workspace of an interval scan over a 2D domain object. */
typedef struct _WlzIntervalDomScanWSp
{
  WlzObject *obj;
  int domainType; /* WLZ_INTERVALDOMAIN_INTVL or _RECT */
  int lineStep;   /* +1 or -1 */
  int colStep;    /* +1 or -1 */
  WlzIntervalDomain *domain;
  WlzIntervalLine *curLine;  /* INTVL only */
  WlzInterval *curInterval;
  int colPos;
  int colsLeft;
  int startLine;
  int line;
  int linesLeft;
  int intervalsLeft;
  int left;  /* absolute */
  int right; /* absolute */
  int linesAdvanced;
  WlzGreyScanWSp *greyWSp;
} WlzIntervalDomScanWSp;

/* The current line record of a grey scan: RAGR or INTL. */
typedef union _WlzValueLineP
{
  WlzValueLine *ragr;
  WlzValueIntervalLine *intl;
} WlzValueLineP;

/* Caller-owned workspace of a grey scan riding on an interval scan. */
struct _WlzGreyScanWSp
{
  int transplantDir;
  int transplant;
  WlzGreyType greyType;
  WlzGreyTableKind tableKind;
  WlzValues values;
  WlzValueLineP curValueLine;
  WlzIntervalDomScanWSp *scanWSp;
  WlzGreyP curValues; /* value of column `left` of the current interval */
};

#define WLZ_GREYVALUE_WSP_NVALUES 8

/* Workspace of random access to grey values; takes no references and owns
 * only planeTableKinds and transform. */
typedef struct _WlzGreyValueWSp
{
  WlzObjectType objType;
  WlzDomain domain;
  WlzValues values;
  WlzGreyTableKind *planeTableKinds; /* 3D: one per plane; 2D: NULL */
  WlzAffineTransform *transform;     /* or NULL */
  WlzDomain curDomain;
  WlzValues curValues;
  int curPlane;
  WlzGreyType greyType;
  WlzGreyTableKind tableKind;
  WlzGreyV background;
  WlzGreyP valuePtrs[WLZ_GREYVALUE_WSP_NVALUES];
  WlzGreyV greyValues[WLZ_GREYVALUE_WSP_NVALUES];
  int bgFlag; /* 1 when the last lookup gave the background */
} WlzGreyValueWSp;

/* ============================================== geometric models ===== */

typedef enum _WlzGMModelType : int
{
  WLZ_GMMOD_2I = 1,
  WLZ_GMMOD_2D = 2,
  WLZ_GMMOD_3I = 3,
  WLZ_GMMOD_3D = 4,
  WLZ_GMMOD_2N = 5,
  WLZ_GMMOD_3N = 6
} WlzGMModelType;

typedef enum _WlzGMElemType : int
{
  WLZ_GMELM_VERTEX = 1,
  WLZ_GMELM_VERTEX_G2I = 2,
  WLZ_GMELM_VERTEX_G2D = 3,
  WLZ_GMELM_VERTEX_G2N = 4,
  WLZ_GMELM_VERTEX_G3I = 5,
  WLZ_GMELM_VERTEX_G3D = 6,
  WLZ_GMELM_VERTEX_G3N = 7,
  WLZ_GMELM_VERTEXT = 8,
  WLZ_GMELM_DISKT = 9,
  WLZ_GMELM_EDGE = 10,
  WLZ_GMELM_EDGET = 11,
  WLZ_GMELM_FACE = 12,
  WLZ_GMELM_LOOPT = 13,
  WLZ_GMELM_SHELL = 14,
  WLZ_GMELM_SHELL_G2I = 15,
  WLZ_GMELM_SHELL_G2D = 16,
  WLZ_GMELM_SHELL_G3I = 17,
  WLZ_GMELM_SHELL_G3D = 18
} WlzGMElemType;

typedef enum _WlzGMCbReason : int
{
  WLZ_GMCB_NEW = 0, /* an element was made */
  WLZ_GMCB_FREE = 1 /* an element is being deleted */
} WlzGMCbReason;

typedef struct _WlzGMVertex WlzGMVertex;
typedef struct _WlzGMVertexT WlzGMVertexT;
typedef struct _WlzGMDiskT WlzGMDiskT;
typedef struct _WlzGMEdge WlzGMEdge;
typedef struct _WlzGMEdgeT WlzGMEdgeT;
typedef struct _WlzGMFace WlzGMFace;
typedef struct _WlzGMLoopT WlzGMLoopT;
typedef struct _WlzGMShell WlzGMShell;

/* The head of every element record; a deleted element has idx ~idx (< 0). */
typedef struct _WlzGMCore
{
  WlzGMElemType type;
  int idx;
} WlzGMCore;

typedef struct _WlzGMVertexG2I
{
  WlzGMElemType type; int idx; WlzIVertex2 position;
} WlzGMVertexG2I;
typedef struct _WlzGMVertexG2D
{
  WlzGMElemType type; int idx; WlzDVertex2 position;
} WlzGMVertexG2D;
typedef struct _WlzGMVertexG2N
{
  WlzGMElemType type; int idx; WlzDVertex2 position; WlzDVertex2 normal;
} WlzGMVertexG2N;
typedef struct _WlzGMVertexG3I
{
  WlzGMElemType type; int idx; WlzIVertex3 position;
} WlzGMVertexG3I;
typedef struct _WlzGMVertexG3D
{
  WlzGMElemType type; int idx; WlzDVertex3 position;
} WlzGMVertexG3D;
typedef struct _WlzGMVertexG3N
{
  WlzGMElemType type; int idx; WlzDVertex3 position; WlzDVertex3 normal;
} WlzGMVertexG3N;

/* The geometry of a vertex; the member follows from the model type. */
typedef union _WlzGMVertexGU
{
  WlzGMCore *core;
  WlzGMVertexG2I *vg2I;
  WlzGMVertexG2D *vg2D;
  WlzGMVertexG2N *vg2N;
  WlzGMVertexG3I *vg3I;
  WlzGMVertexG3D *vg3D;
  WlzGMVertexG3N *vg3N;
} WlzGMVertexGU;

typedef struct _WlzGMShellG2I
{
  WlzGMElemType type; int idx; WlzIBox2 bBox;
} WlzGMShellG2I;
typedef struct _WlzGMShellG2D
{
  WlzGMElemType type; int idx; WlzDBox2 bBox;
} WlzGMShellG2D;
typedef struct _WlzGMShellG3I
{
  WlzGMElemType type; int idx; WlzIBox3 bBox;
} WlzGMShellG3I;
typedef struct _WlzGMShellG3D
{
  WlzGMElemType type; int idx; WlzDBox3 bBox;
} WlzGMShellG3D;

/* The geometry of a shell; the member follows from the model type. */
typedef union _WlzGMShellGU
{
  WlzGMCore *core;
  WlzGMShellG2I *sg2I;
  WlzGMShellG2D *sg2D;
  WlzGMShellG3I *sg3I;
  WlzGMShellG3D *sg3D;
} WlzGMShellGU;

struct _WlzGMVertex
{
  WlzGMElemType type;
  int idx;
  WlzGMDiskT *diskT;      /* one disk of the vertex */
  WlzGMVertexGU geometry; /* its geometry */
  WlzGMVertex *next;      /* next vertex in the same hash bucket */
};

struct _WlzGMVertexT
{
  WlzGMElemType type;
  int idx;
  WlzGMVertexT *next; /* ring of the vertex uses of one disk */
  WlzGMVertexT *prev;
  WlzGMDiskT *diskT;
  WlzGMEdgeT *parent; /* the edge use that starts here */
};

struct _WlzGMDiskT
{
  WlzGMElemType type;
  int idx;
  WlzGMDiskT *next; /* ring of the disks of one vertex */
  WlzGMDiskT *prev;
  WlzGMVertex *vertex;
  WlzGMVertexT *vertexT;
};

struct _WlzGMEdge
{
  WlzGMElemType type;
  int idx;
  WlzGMEdgeT *edgeT; /* one of its uses */
};

struct _WlzGMEdgeT
{
  WlzGMElemType type;
  int idx;
  WlzGMEdgeT *next; /* ring of the edge uses of one loop */
  WlzGMEdgeT *prev;
  WlzGMEdgeT *opposite;
  WlzGMEdgeT *radial;
  WlzGMEdge *edge;
  WlzGMVertexT *vertexT;
  WlzGMLoopT *parent;
};

struct _WlzGMFace
{
  WlzGMElemType type;
  int idx;
  WlzGMLoopT *loopT; /* one of its loop uses */
};

struct _WlzGMLoopT
{
  WlzGMElemType type;
  int idx;
  WlzGMLoopT *next; /* ring of the loop uses of one shell */
  WlzGMLoopT *prev;
  WlzGMLoopT *opposite;
  WlzGMFace *face; /* NULL in 2D models */
  WlzGMEdgeT *edgeT;
  WlzGMShell *parent;
};

struct _WlzGMShell
{
  WlzGMElemType type;
  int idx;
  WlzGMShell *next; /* ring of the shells of the model */
  WlzGMShell *prev;
  WlzGMShellGU geometry;
  WlzGMLoopT *child;
  WlzGMModel *parent;
};

/* Element callback: model, element (any element record), reason, data. */
typedef void (*WlzGMCbFn)(WlzGMModel *model, void *elm, WlzGMCbReason reason,
                          void *data);

typedef struct _WlzGMCbEntry
{
  WlzGMCbFn fn;
  void *data;
  struct _WlzGMCbEntry *next;
} WlzGMCbEntry;

/* The pool of one element kind. */
typedef struct _WlzGMResource
{
  int liveCount;
  int nextIdx;       /* elements ever made, deleted ones included */
  AlcVector *vector; /* the element records; items never move */
} WlzGMResource;

struct _WlzGMModel
{
  WlzGMModelType type;
  int linkcount;
  WlzGMShell *child; /* first shell of the ring, NULL when none */
  int vertexHashSize;
  WlzGMVertex **vertexHash; /* bucket heads */
  WlzGMCbEntry *callbacks;
  WlzGMResource vertexRes;
  WlzGMResource vertexTRes;
  WlzGMResource vertexGRes;
  WlzGMResource diskTRes;
  WlzGMResource edgeRes;
  WlzGMResource edgeTRes;
  WlzGMResource faceRes;
  WlzGMResource loopTRes;
  WlzGMResource shellRes;
  WlzGMResource shellGRes;
};

/* Dense numbers of the live elements of one pool: idx[s] is the number of
 * the element in slot s (live ones 0, 1, 2, ... in slot order, deleted
 * slots 0), count the number of live elements. */
typedef struct _WlzGMIndexEntry
{
  int count;
  int *idx; /* NULL for a kind not asked for */
} WlzGMIndexEntry;

/* A snapshot of a model's numbering, one entry per pool in pool order;
 * valid until the model next makes or deletes an element. */
typedef struct _WlzGMIndexTable
{
  WlzGMIndexEntry vertex;
  WlzGMIndexEntry vertexT;
  WlzGMIndexEntry vertexG;
  WlzGMIndexEntry diskT;
  WlzGMIndexEntry edge;
  WlzGMIndexEntry edgeT;
  WlzGMIndexEntry face;
  WlzGMIndexEntry loopT;
  WlzGMIndexEntry shell;
  WlzGMIndexEntry shellG;
} WlzGMIndexTable;

#endif /* WLZTYPE_H */
