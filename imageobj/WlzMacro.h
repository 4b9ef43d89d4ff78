#ifndef WLZMACRO_H
#define WLZMACRO_H
/*
 * Small macros of the image-object library.
 */

#define WLZ_MAX(a, b) (((a) > (b)) ? (a) : (b))
#define WLZ_MIN(a, b) (((a) < (b)) ? (a) : (b))
#define WLZ_ABS(a) (((a) < 0) ? -(a) : (a))

/* Stores an error through an optional out-parameter. */
#define WLZ_SET_ERR(dstErr, err) \
  do { if(dstErr) { *(dstErr) = (err); } } while(0)

#endif /* WLZMACRO_H */
