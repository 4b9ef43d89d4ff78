#ifndef WLZ_H
#define WLZ_H
/*
 * The image-object library: one header for callers.  Records and codes are in
 * WlzType.h, error codes in WlzError.h; this file declares the functions,
 * grouped by concern.  Each group is kept by the source files of its concern.
 */
#include "WlzType.h"
#include "WlzError.h"
#include "WlzMacro.h"
#include "Alc.h"
#include "Alg.h"

/* ---- Records and constructors, link counts, pixel values, property and
 *      geometric-domain records (WlzObjNew.cpp ... ) ---- */

/* ---- Affine transforms ---- */

/* ---- Geometric models ---- */

/* ---- Release ---- */

/* ---- Array import and domain trimming ---- */

/* ---- Interval and grey-value scanning ---- */

/* ---- Grey-value access and background ---- */

/* ---- Bounding boxes ---- */

#endif /* WLZ_H */
