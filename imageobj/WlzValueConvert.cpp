/*
 * Pixel value conversion.  WlzValueConvertPixel limits a value to the range
 * of the target type; WlzValueCopyGreyToGrey converts runs and, when
 * narrowing, keeps the low bits instead.
 *
 * No floating value reaches an integer (or a float) conversion that the
 * language leaves undefined: limited conversions clamp first (NaN gives 0),
 * and the low-bits conversions go through WlzValueRoundToI64, which answers
 * 0 for NaN, infinities and values whose rounded integer does not fit in 64
 * bits.
 */
#include <float.h>
#include <math.h>
#include <string.h>
#include <type_traits>
#include "Wlz.h"
#include "WlzGreySizePrivate.h"

/* ------------------------------------------------------------ helpers --- */

/* Round half away from zero: add or subtract 0.5, then truncate. */
static double WlzValueRoundHalfAway(double v)
{
  return trunc((v < 0.0) ? v - 0.5 : v + 0.5);
}

/* The rounded integer of v when it fits in 64 bits, else 0 (also for NaN
 * and infinities).  The one float-to-integer step of the low-bits
 * conversions. */
static int64_t WlzValueRoundToI64(double v)
{
  int64_t r = 0;
  if(isfinite(v))
  {
    double t = WlzValueRoundHalfAway(v);
    /* [-2^63, 2^63) is exactly the range of int64. */
    if(t >= -9223372036854775808.0 && t < 9223372036854775808.0)
    {
      r = (int64_t)t;
    }
  }
  return r;
}

/* v clamped to lo..hi; NaN gives 0 (every clamp range here holds 0). */
static double WlzValueClampD(double v, double lo, double hi)
{
  if(isnan(v))
  {
    return 0.0;
  }
  return (v < lo) ? lo : (v > hi) ? hi : v;
}

/* Low bits of an integer, two's complement. */
static int WlzValueLow32(int64_t v) { return (int)(uint32_t)(uint64_t)v; }
static short WlzValueLow16(int64_t v) { return (short)(uint16_t)(uint64_t)v; }
static unsigned char WlzValueLow8(int64_t v)
{
  return (unsigned char)(uint64_t)v;
}

/* g in 0..255 in each colour channel, 255 in alpha. */
static unsigned int WlzValueGreyToRGBA(unsigned int g)
{
  return g * 65793u + 4278190080u;
}

static double WlzValueRGBAModulus(unsigned int rgba)
{
  double c0 = rgba & 0xff, c1 = (rgba >> 8) & 0xff, c2 = (rgba >> 16) & 0xff;
  return sqrt(c0 * c0 + c1 * c1 + c2 * c2);
}

static int WlzValueRGBAModulusTrunc(unsigned int rgba)
{
  return (int)WlzValueRGBAModulus(rgba); /* at most 441 */
}

/* Double to float: the nearest float, limited to +/- the largest float so
 * that out-of-range values are defined. */
static float WlzValueDoubleToFloat(double v)
{
  if(v > (double)FLT_MAX)
  {
    return FLT_MAX;
  }
  if(v < -(double)FLT_MAX)
  {
    return -FLT_MAX;
  }
  return (float)v;
}

/* --------------------------------------------------- single pixel ----- */

WlzErrorNum WlzValueConvertPixel(WlzPixelV *dst, WlzPixelV src,
                                 WlzGreyType dstType)
{
  if(dst == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  if(!WlzGreyTypeValid(src.type) || !WlzGreyTypeValid(dstType))
  {
    return WLZ_ERR_VALUES_TYPE;
  }
  if(src.type == dstType)
  {
    *dst = src;
    return WLZ_ERR_NONE;
  }
  WlzGreyV out;
  memset(&out, 0, sizeof(out));
  const WlzGreyV in = src.value;
  switch(src.type)
  {
    case WLZ_GREY_INT:
    case WLZ_GREY_SHORT:
    case WLZ_GREY_UBYTE:
    {
      int v = (src.type == WLZ_GREY_INT) ? in.inv :
              (src.type == WLZ_GREY_SHORT) ? in.shv : in.ubv;
      switch(dstType)
      {
        case WLZ_GREY_INT:    out.inv = v; break;
        case WLZ_GREY_SHORT:  out.shv = (short)WLZ_MAX(-32768, WLZ_MIN(v, 32767)); break;
        case WLZ_GREY_UBYTE:  out.ubv = (unsigned char)WLZ_MAX(0, WLZ_MIN(v, 255)); break;
        case WLZ_GREY_FLOAT:  out.flv = (float)v; break;
        case WLZ_GREY_DOUBLE: out.dbv = v; break;
        default:
          out.rgbv = WlzValueGreyToRGBA((unsigned int)WLZ_MAX(0, WLZ_MIN(v, 255)));
          break;
      }
      break;
    }
    case WLZ_GREY_FLOAT:
    case WLZ_GREY_DOUBLE:
    {
      double v = (src.type == WLZ_GREY_FLOAT) ? (double)in.flv : in.dbv;
      switch(dstType)
      {
        case WLZ_GREY_INT:
          out.inv = (int)WlzValueRoundHalfAway(
                      WlzValueClampD(v, -2147483648.0, 2147483647.0));
          break;
        case WLZ_GREY_SHORT:
          out.shv = (short)WlzValueRoundHalfAway(
                      WlzValueClampD(v, -32768.0, 32767.0));
          break;
        case WLZ_GREY_UBYTE:
          out.ubv = (unsigned char)WlzValueRoundHalfAway(
                      WlzValueClampD(v, 0.0, 255.0));
          break;
        case WLZ_GREY_FLOAT:  out.flv = WlzValueDoubleToFloat(v); break;
        case WLZ_GREY_DOUBLE: out.dbv = v; break;
        default:
          out.rgbv = WlzValueGreyToRGBA(
                       (unsigned int)WlzValueClampD(v, 0.0, 255.0));
          break;
      }
      break;
    }
    default: /* WLZ_GREY_RGBA */
    {
      int m = WlzValueRGBAModulusTrunc(in.rgbv);
      switch(dstType)
      {
        case WLZ_GREY_INT:    out.inv = m; break;
        case WLZ_GREY_SHORT:  out.shv = (short)m; break;
        case WLZ_GREY_UBYTE:  out.ubv = (unsigned char)WLZ_MIN(m, 255); break;
        case WLZ_GREY_FLOAT:  out.flv = (float)m; break;
        default:              out.dbv = m; break;
      }
      break;
    }
  }
  dst->type = dstType;
  dst->value = out;
  return WLZ_ERR_NONE;
}

/* ------------------------------------------------------------ runs ----- */

/* Element converters of the copy, one per (target, source) pair that is not
 * a plain copy.  Integer sources are widened to int64 first. */
static inline int CvIntFromI(int64_t v) { return WlzValueLow32(v); }
static inline short CvShortFromI(int64_t v) { return WlzValueLow16(v); }
static inline unsigned char CvUbyteFromI(int64_t v) { return WlzValueLow8(v); }
static inline int CvIntFromD(double v)
{
  return WlzValueLow32(WlzValueRoundToI64(v));
}
static inline short CvShortFromD(double v)
{
  return WlzValueLow16(WlzValueRoundToI64(v));
}
static inline unsigned char CvUbyteFromD(double v)
{
  return WlzValueLow8(WlzValueRoundToI64(v));
}
static inline unsigned int CvRgbaFromI(int64_t v)
{
  return WlzValueGreyToRGBA((unsigned int)((v < 0) ? 0 : (v > 255) ? 255 : v));
}
static inline unsigned int CvRgbaFromD(double v)
{
  /* NaN, like values below 0, gives 0. */
  unsigned int g = (v > 255.0) ? 255u : (v >= 0.0) ? (unsigned int)v : 0u;
  return WlzValueGreyToRGBA(g);
}

/* One tight loop per pair; the element converter is inlined. */
template <typename D, typename S, typename F>
static void WlzValueCopyRun(D *dst, const S *src, int64_t count, F cv)
{
  for(int64_t i = 0; i < count; ++i)
  {
    dst[i] = cv(src[i]);
  }
}

/* Converts count values of one integer or floating source type into dst
 * of type dstType. */
template <typename S>
static void WlzValueCopyFrom(WlzGreyP dst, WlzGreyType dstType, const S *src,
                             int64_t count)
{
  if constexpr(std::is_floating_point<S>::value)
  {
    switch(dstType)
    {
      case WLZ_GREY_INT:
        WlzValueCopyRun(dst.inp, src, count, [](S v) { return CvIntFromD(v); });
        break;
      case WLZ_GREY_SHORT:
        WlzValueCopyRun(dst.shp, src, count, [](S v) { return CvShortFromD(v); });
        break;
      case WLZ_GREY_UBYTE:
        WlzValueCopyRun(dst.ubp, src, count, [](S v) { return CvUbyteFromD(v); });
        break;
      case WLZ_GREY_FLOAT:
        WlzValueCopyRun(dst.flp, src, count,
                        [](S v) { return WlzValueDoubleToFloat(v); });
        break;
      case WLZ_GREY_DOUBLE:
        WlzValueCopyRun(dst.dbp, src, count, [](S v) { return (double)v; });
        break;
      default: /* WLZ_GREY_RGBA */
        WlzValueCopyRun(dst.rgbp, src, count, [](S v) { return CvRgbaFromD(v); });
        break;
    }
  }
  else
  {
    switch(dstType)
    {
      case WLZ_GREY_INT:
        WlzValueCopyRun(dst.inp, src, count, [](S v) { return CvIntFromI(v); });
        break;
      case WLZ_GREY_SHORT:
        WlzValueCopyRun(dst.shp, src, count, [](S v) { return CvShortFromI(v); });
        break;
      case WLZ_GREY_UBYTE:
        WlzValueCopyRun(dst.ubp, src, count, [](S v) { return CvUbyteFromI(v); });
        break;
      case WLZ_GREY_FLOAT:
        WlzValueCopyRun(dst.flp, src, count, [](S v) { return (float)v; });
        break;
      case WLZ_GREY_DOUBLE:
        WlzValueCopyRun(dst.dbp, src, count, [](S v) { return (double)v; });
        break;
      default: /* WLZ_GREY_RGBA */
        WlzValueCopyRun(dst.rgbp, src, count, [](S v) { return CvRgbaFromI(v); });
        break;
    }
  }
}

static void WlzValueCopyFromRGBA(WlzGreyP dst, WlzGreyType dstType,
                                 const unsigned int *src, int64_t count)
{
  switch(dstType)
  {
    case WLZ_GREY_INT:
      WlzValueCopyRun(dst.inp, src, count,
                      [](unsigned int v) { return WlzValueRGBAModulusTrunc(v); });
      break;
    case WLZ_GREY_SHORT:
      WlzValueCopyRun(dst.shp, src, count, [](unsigned int v) {
        return WlzValueLow16(WlzValueRGBAModulusTrunc(v)); });
      break;
    case WLZ_GREY_UBYTE:
      WlzValueCopyRun(dst.ubp, src, count, [](unsigned int v) {
        return (unsigned char)WLZ_MIN(WlzValueRGBAModulusTrunc(v), 255); });
      break;
    case WLZ_GREY_FLOAT:
      WlzValueCopyRun(dst.flp, src, count,
                      [](unsigned int v) { return (float)WlzValueRGBAModulus(v); });
      break;
    default: /* WLZ_GREY_DOUBLE; RGBA to RGBA is a block copy */
      WlzValueCopyRun(dst.dbp, src, count,
                      [](unsigned int v) { return WlzValueRGBAModulus(v); });
      break;
  }
}

void WlzValueCopyGreyToGrey(WlzGreyP dst, size_t dstOffset,
                            WlzGreyType dstType, WlzGreyP src,
                            size_t srcOffset, WlzGreyType srcType,
                            int64_t count)
{
  if(count < 1 || !WlzGreyTypeValid(dstType) ||
     !WlzGreyTypeValid(srcType) || dst.v == NULL || src.v == NULL)
  {
    return;
  }
  /* Both types are valid here, so neither size is 0. */
  size_t dSz = (size_t)WlzGreySize(dstType);
  size_t sSz = (size_t)WlzGreySize(srcType);
  WlzGreyP d, s;
  d.v = (char *)dst.v + dstOffset * dSz;
  s.v = (char *)src.v + srcOffset * sSz;
  if(dstType == srcType)
  {
    if(d.v != s.v)
    {
      memmove(d.v, s.v, (size_t)count * dSz);
    }
    return;
  }
  switch(srcType)
  {
    case WLZ_GREY_INT:
      WlzValueCopyFrom(d, dstType, s.inp, count);
      break;
    case WLZ_GREY_SHORT:
      WlzValueCopyFrom(d, dstType, s.shp, count);
      break;
    case WLZ_GREY_UBYTE:
      WlzValueCopyFrom(d, dstType, s.ubp, count);
      break;
    case WLZ_GREY_FLOAT:
      WlzValueCopyFrom(d, dstType, s.flp, count);
      break;
    case WLZ_GREY_DOUBLE:
      WlzValueCopyFrom(d, dstType, s.dbp, count);
      break;
    default:
      WlzValueCopyFromRGBA(d, dstType, s.rgbp, count);
      break;
  }
}
