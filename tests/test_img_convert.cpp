// Pixel value conversion: the limiting single-pixel conversion and the
// low-bits run conversion, including the floating values that have no
// integer image (pinned to 0).
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "Wlz.h"

namespace {

WlzPixelV Px(WlzGreyType t, double v)
{
  WlzPixelV p;
  // Zeroing first makes the union's unused bytes fixed, so whole-record comparisons stay
  // deterministic.
  memset(&p, 0, sizeof(p));
  p.type = t;
  switch(t)
  {
    // v is cast straight to the field of type t; any type not listed takes v as a packed unsigned
    // value.
    case WLZ_GREY_INT:    p.value.inv = (int)v; break;
    case WLZ_GREY_SHORT:  p.value.shv = (short)v; break;
    case WLZ_GREY_UBYTE:  p.value.ubv = (unsigned char)v; break;
    case WLZ_GREY_FLOAT:  p.value.flv = (float)v; break;
    case WLZ_GREY_DOUBLE: p.value.dbv = v; break;
    default:              p.value.rgbv = (unsigned int)v; break;
  }
  return p;
}

WlzPixelV Rgba(unsigned c0, unsigned c1, unsigned c2, unsigned a)
{
  WlzPixelV p;
  memset(&p, 0, sizeof(p));
  p.type = WLZ_GREY_RGBA;
  // Channel c0 sits in the low byte and alpha in the top byte.
  p.value.rgbv = c0 | (c1 << 8) | (c2 << 16) | (a << 24);
  return p;
}

double AsDouble(WlzPixelV p)
{
  switch(p.type)
  {
    case WLZ_GREY_INT:    return p.value.inv;
    case WLZ_GREY_SHORT:  return p.value.shv;
    case WLZ_GREY_UBYTE:  return p.value.ubv;
    case WLZ_GREY_FLOAT:  return p.value.flv;
    case WLZ_GREY_DOUBLE: return p.value.dbv;
    // Any type not listed, RGBA included, reads as its packed unsigned value.
    default:              return p.value.rgbv;
  }
}

const double kNaN = NAN;
const double kInf = INFINITY;

} // namespace

TEST(WlzValueConvertPixel, LimitsRoundsAndTruncates)
{
  struct Case { WlzPixelV src; WlzGreyType dst; double want; };
  // Integers are limited to the target range, floating values are rounded half away from zero
  // before limiting, and doubles beyond float are limited to plus or minus FLT_MAX; 16777217
  // becomes 16777216 because a float cannot hold the odd value.
  const Case cases[] = {
    {Px(WLZ_GREY_INT, 300), WLZ_GREY_UBYTE, 255},
    {Px(WLZ_GREY_INT, -5), WLZ_GREY_UBYTE, 0},
    {Px(WLZ_GREY_INT, 32768), WLZ_GREY_SHORT, 32767},
    {Px(WLZ_GREY_INT, -40000), WLZ_GREY_SHORT, -32768},
    {Px(WLZ_GREY_SHORT, -7), WLZ_GREY_INT, -7},
    {Px(WLZ_GREY_UBYTE, 200), WLZ_GREY_SHORT, 200},
    {Px(WLZ_GREY_INT, 16777217), WLZ_GREY_FLOAT, 16777216},
    {Px(WLZ_GREY_FLOAT, 2.5), WLZ_GREY_INT, 3},
    {Px(WLZ_GREY_FLOAT, -2.5), WLZ_GREY_INT, -3},
    {Px(WLZ_GREY_FLOAT, 2.49), WLZ_GREY_INT, 2},
    {Px(WLZ_GREY_FLOAT, 3.0e9), WLZ_GREY_INT, 2147483647},
    {Px(WLZ_GREY_DOUBLE, -1.0e10), WLZ_GREY_INT, -2147483648.0},
    {Px(WLZ_GREY_DOUBLE, 32767.4), WLZ_GREY_SHORT, 32767},
    {Px(WLZ_GREY_DOUBLE, -1e300), WLZ_GREY_SHORT, -32768},
    {Px(WLZ_GREY_DOUBLE, 254.7), WLZ_GREY_UBYTE, 255},
    {Px(WLZ_GREY_DOUBLE, -0.4), WLZ_GREY_UBYTE, 0},
    {Px(WLZ_GREY_DOUBLE, 0.0), WLZ_GREY_FLOAT, 0.0},
    {Px(WLZ_GREY_DOUBLE, -1.5), WLZ_GREY_FLOAT, -1.5},
    {Px(WLZ_GREY_DOUBLE, 1.0e39), WLZ_GREY_FLOAT, FLT_MAX},
    {Px(WLZ_GREY_DOUBLE, -1.0e39), WLZ_GREY_FLOAT, -FLT_MAX},
    {Px(WLZ_GREY_DOUBLE, kInf), WLZ_GREY_FLOAT, FLT_MAX},
    {Px(WLZ_GREY_FLOAT, 1.25), WLZ_GREY_DOUBLE, 1.25},
    // No integer image: limited like any other value; NaN gives 0.
    {Px(WLZ_GREY_DOUBLE, kInf), WLZ_GREY_INT, 2147483647},
    {Px(WLZ_GREY_DOUBLE, -kInf), WLZ_GREY_UBYTE, 0},
    {Px(WLZ_GREY_DOUBLE, kNaN), WLZ_GREY_INT, 0},
    {Px(WLZ_GREY_FLOAT, kNaN), WLZ_GREY_SHORT, 0},
    {Px(WLZ_GREY_DOUBLE, kNaN), WLZ_GREY_UBYTE, 0},
    // RGBA to grey: the (truncated) modulus of the colour channels.
    {Rgba(3, 4, 0, 9), WLZ_GREY_UBYTE, 5},
    {Rgba(255, 255, 255, 255), WLZ_GREY_UBYTE, 255},
    {Rgba(255, 255, 255, 0), WLZ_GREY_INT, 441},
    {Rgba(255, 255, 255, 0), WLZ_GREY_SHORT, 441},
    {Rgba(1, 1, 1, 0), WLZ_GREY_DOUBLE, 1},
    {Rgba(1, 1, 1, 0), WLZ_GREY_FLOAT, 1},
  };
  for(const Case &c : cases)
  {
    WlzPixelV dst;
    // dst is filled with 0xAB so the checks show that both the type and the value are written.
    memset(&dst, 0xAB, sizeof(dst));
    ASSERT_EQ(WlzValueConvertPixel(&dst, c.src, c.dst), WLZ_ERR_NONE);
    EXPECT_EQ(dst.type, c.dst);
    EXPECT_EQ(AsDouble(dst), c.want)
        << "from " << c.src.type << " value " << AsDouble(c.src) << " to " << c.dst;
  }
}

TEST(WlzValueConvertPixel, ToRGBAIsGreyInEveryChannel)
{
  struct Case { WlzPixelV src; unsigned grey; };
  // The grey value is limited to 0..255 and truncated, then copied into all three channels with
  // alpha 255.
  const Case cases[] = {
    {Px(WLZ_GREY_UBYTE, 128), 128},
    {Px(WLZ_GREY_INT, 300), 255},
    {Px(WLZ_GREY_SHORT, -3), 0},
    {Px(WLZ_GREY_FLOAT, 300.0), 255},
    {Px(WLZ_GREY_FLOAT, 254.7), 254}, // truncated, unlike the UBYTE rounding
    {Px(WLZ_GREY_DOUBLE, -1.0), 0},
    {Px(WLZ_GREY_DOUBLE, kNaN), 0},
  };
  for(const Case &c : cases)
  {
    WlzPixelV dst;
    ASSERT_EQ(WlzValueConvertPixel(&dst, c.src, WLZ_GREY_RGBA), WLZ_ERR_NONE);
    EXPECT_EQ(dst.type, WLZ_GREY_RGBA);
    // 65793 is 1 + 256 + 65536, which places grey in bytes 0 to 2; 128 gives 0x808080 plus alpha
    // 0xff000000.
    EXPECT_EQ(dst.value.rgbv, c.grey * 65793u + 0xff000000u) << AsDouble(c.src);
  }
}

TEST(WlzValueConvertPixel, SameTypeCopiesAndBadTypesFail)
{
  WlzPixelV src = Px(WLZ_GREY_DOUBLE, 0.1);
  WlzPixelV dst;
  EXPECT_EQ(WlzValueConvertPixel(&dst, src, WLZ_GREY_DOUBLE), WLZ_ERR_NONE);
  // The record's padding is not copied by assignment: the type and the
  // value's bytes are what a copy holds.
  EXPECT_EQ(dst.type, src.type);
  EXPECT_EQ(memcmp(&dst.value, &src.value, sizeof(dst.value)), 0);

  EXPECT_EQ(WlzValueConvertPixel(nullptr, src, WLZ_GREY_INT), WLZ_ERR_PARAM_NULL);
  // None of these values is a handled grey type, whether used as the target, the source or both.
  const WlzGreyType bad[] = {(WlzGreyType)0, (WlzGreyType)6, WLZ_GREY_INVALID,
                             (WlzGreyType)-1};
  for(WlzGreyType t : bad)
  {
    WlzPixelV keep = Px(WLZ_GREY_INT, 42);
    dst = keep;
    EXPECT_EQ(WlzValueConvertPixel(&dst, src, t), WLZ_ERR_VALUES_TYPE) << t;
    WlzPixelV badSrc = src;
    badSrc.type = t;
    EXPECT_EQ(WlzValueConvertPixel(&dst, badSrc, WLZ_GREY_INT),
              WLZ_ERR_VALUES_TYPE) << t;
    EXPECT_EQ(WlzValueConvertPixel(&dst, badSrc, t), WLZ_ERR_VALUES_TYPE) << t;
    // On every refusal dst keeps its earlier bytes.
    EXPECT_EQ(memcmp(&dst, &keep, sizeof(dst)), 0);
  }
}

namespace {

// Converts one value through a run and answers the stored target value.
double CopyOne(WlzGreyType dstType, WlzGreyType srcType, double v,
               unsigned rgba = 0)
{
  WlzGreyV s, d;
  memset(&s, 0, sizeof(s));
  // d is filled with 0x5A so that a value the copy fails to write shows up as a wrong result.
  memset(&d, 0x5A, sizeof(d));
  WlzPixelV p = Px(srcType, v);
  s = p.value;
  if(srcType == WLZ_GREY_RGBA) s.rgbv = rgba;
  WlzGreyP sp, dp;
  sp.v = &s;
  dp.v = &d;
  // Offsets 0 and a count of 1 convert exactly one value.
  WlzValueCopyGreyToGrey(dp, 0, dstType, sp, 0, srcType, 1);
  WlzPixelV out;
  out.type = dstType;
  out.value = d;
  return AsDouble(out);
}

} // namespace

TEST(WlzValueCopyGreyToGrey, NarrowingKeepsLowBits)
{
  struct Case { WlzGreyType dst, src; double v; double want; };
  // The run copy rounds a floating value half away from zero to a 64-bit integer and keeps its low
  // bits: 300 gives 44, -1 gives 255 as UBYTE, 65537 gives 1 as SHORT, and 256.4 rounds to 256,
  // which gives 0.
  const Case cases[] = {
    {WLZ_GREY_UBYTE, WLZ_GREY_INT, 300, 44},
    {WLZ_GREY_UBYTE, WLZ_GREY_INT, -1, 255},
    {WLZ_GREY_SHORT, WLZ_GREY_INT, -1, -1},
    {WLZ_GREY_SHORT, WLZ_GREY_INT, 65537, 1},
    {WLZ_GREY_UBYTE, WLZ_GREY_SHORT, -2, 254},
    {WLZ_GREY_INT, WLZ_GREY_SHORT, -2, -2},
    {WLZ_GREY_SHORT, WLZ_GREY_UBYTE, 255, 255},
    {WLZ_GREY_UBYTE, WLZ_GREY_DOUBLE, 2.5, 3},
    {WLZ_GREY_INT, WLZ_GREY_FLOAT, -2.5, -3},
    {WLZ_GREY_UBYTE, WLZ_GREY_DOUBLE, 256.4, 0},
    {WLZ_GREY_SHORT, WLZ_GREY_DOUBLE, 32768.0, -32768},
    // A rounded integer that fits 64 bits keeps its low 32 bits.
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, 4294967296.0 + 5.0, 5},
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, 2147483648.0, -2147483648.0},
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, -4294967296.0 * 3.0 - 7.4, -7},
    {WLZ_GREY_UBYTE, WLZ_GREY_DOUBLE, 9007199254740993.0, 0}, // 2^53 (+1 lost)
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, -9223372036854775808.0, 0},
    // Beyond 64 bits, infinities and NaN give 0.
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, 9223372036854775808.0, 0},
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, 1.0e30, 0},
    {WLZ_GREY_SHORT, WLZ_GREY_FLOAT, 3.0e38, 0},
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, kInf, 0},
    {WLZ_GREY_UBYTE, WLZ_GREY_FLOAT, -kInf, 0},
    {WLZ_GREY_INT, WLZ_GREY_DOUBLE, kNaN, 0},
    {WLZ_GREY_SHORT, WLZ_GREY_FLOAT, kNaN, 0},
    // Widening and floating targets.
    {WLZ_GREY_FLOAT, WLZ_GREY_INT, 16777217, 16777216},
    {WLZ_GREY_DOUBLE, WLZ_GREY_INT, -2147483648.0, -2147483648.0},
    {WLZ_GREY_DOUBLE, WLZ_GREY_FLOAT, 0.1f, (double)0.1f},
    {WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, 1.0e39, FLT_MAX},
    {WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, -1.0e39, -FLT_MAX},
  };
  for(const Case &c : cases)
  {
    EXPECT_EQ(CopyOne(c.dst, c.src, c.v), c.want)
        << "from " << c.src << " value " << c.v << " to " << c.dst;
  }
}

TEST(WlzValueCopyGreyToGrey, RGBAModulusAndGreyToRGBA)
{
  // Channels 3 and 4 give sqrt(9 + 16) = 5; 0x010101 gives sqrt(3).
  EXPECT_EQ(CopyOne(WLZ_GREY_DOUBLE, WLZ_GREY_RGBA, 0, 3 | (4 << 8)), 5.0);
  EXPECT_DOUBLE_EQ(CopyOne(WLZ_GREY_DOUBLE, WLZ_GREY_RGBA, 0, 0x00010101u),
                   1.7320508075688772);
  EXPECT_FLOAT_EQ(CopyOne(WLZ_GREY_FLOAT, WLZ_GREY_RGBA, 0, 0x00010101u),
                  1.7320508f);
  // Alpha is ignored and the INT target is not limited, so 441 comes out; UBYTE limits it to 255.
  EXPECT_EQ(CopyOne(WLZ_GREY_INT, WLZ_GREY_RGBA, 0, 0xffffffffu), 441);
  EXPECT_EQ(CopyOne(WLZ_GREY_SHORT, WLZ_GREY_RGBA, 0, 0x00ffffffu), 441);
  EXPECT_EQ(CopyOne(WLZ_GREY_UBYTE, WLZ_GREY_RGBA, 0, 0x00ffffffu), 255);

  struct Case { WlzGreyType src; double v; unsigned grey; };
  const Case cases[] = {
    {WLZ_GREY_INT, 300, 255}, {WLZ_GREY_INT, -4, 0}, {WLZ_GREY_SHORT, 17, 17},
    {WLZ_GREY_UBYTE, 128, 128}, {WLZ_GREY_FLOAT, 254.7, 254},
    {WLZ_GREY_FLOAT, -0.5, 0}, {WLZ_GREY_DOUBLE, 1e300, 255},
    {WLZ_GREY_DOUBLE, kNaN, 0}, {WLZ_GREY_DOUBLE, -kInf, 0},
  };
  for(const Case &c : cases)
  {
    // The expected value is grey * 0x010101 plus 0xff000000, written as 4278190080.
    EXPECT_EQ(CopyOne(WLZ_GREY_RGBA, c.src, c.v), c.grey * 65793.0 + 4278190080.0)
        << c.src << " " << c.v;
  }
}

TEST(WlzValueCopyGreyToGrey, OffsetsCountAndBadArguments)
{
  double src[5] = {1.4, 2.6, -3.5, 4.0, 5.0};
  short dst[6] = {9, 9, 9, 9, 9, 9};
  WlzGreyP sp, dp;
  sp.dbp = src;
  dp.shp = dst;
  // Destination offset 2, source offset 1 and count 3 copy 2.6, -3.5 and 4.0 into dst[2..4] as 3,
  // -4 and 4, leaving the other slots at 9.
  WlzValueCopyGreyToGrey(dp, 2, WLZ_GREY_SHORT, sp, 1, WLZ_GREY_DOUBLE, 3);
  const short want[6] = {9, 9, 3, -4, 4, 9};
  for(int i = 0; i < 6; ++i) EXPECT_EQ(dst[i], want[i]) << i;

  // Nothing happens for a count below 1 or an invalid type on either side.
  WlzValueCopyGreyToGrey(dp, 0, WLZ_GREY_SHORT, sp, 0, WLZ_GREY_DOUBLE, 0);
  WlzValueCopyGreyToGrey(dp, 0, WLZ_GREY_SHORT, sp, 0, WLZ_GREY_DOUBLE, -3);
  WlzValueCopyGreyToGrey(dp, 0, (WlzGreyType)6, sp, 0, WLZ_GREY_DOUBLE, 2);
  WlzValueCopyGreyToGrey(dp, 0, WLZ_GREY_SHORT, sp, 0, (WlzGreyType)6, 2);
  for(int i = 0; i < 6; ++i) EXPECT_EQ(dst[i], want[i]) << i;

  // Same type: a block copy, also onto itself.
  int a[4] = {1, 2, 3, 4}, b[4] = {0, 0, 0, 0};
  WlzGreyP ap, bp;
  ap.inp = a;
  bp.inp = b;
  // Same type: a[0..2] land in b[1..3] and b[0] is untouched.
  WlzValueCopyGreyToGrey(bp, 1, WLZ_GREY_INT, ap, 0, WLZ_GREY_INT, 3);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[3], 3);
  // Copying a run onto itself leaves its values unchanged.
  WlzValueCopyGreyToGrey(ap, 0, WLZ_GREY_INT, ap, 0, WLZ_GREY_INT, 4);
  EXPECT_EQ(a[3], 4);
}
