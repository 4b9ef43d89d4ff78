// Run conversion speed: WlzValueCopyGreyToGrey picks the conversion once per
// call and runs one loop over the run.  Each case is timed side by side with
// the same run converted value by value through WlzValueConvertPixel (one
// dispatch per value), and the ratio is printed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Wlz.h"
#include "WlzGreySizePrivate.h"

namespace {

double now()
{
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t GreySize(WlzGreyType t)
{
  return static_cast<size_t>(WlzGreySize(t));
}

void RunCase(const char *name, WlzGreyType dstType, WlzGreyType srcType, size_t n)
{
  std::vector<unsigned char> src(n * GreySize(srcType)), dst(n * GreySize(dstType));
  for(size_t i = 0; i < src.size(); ++i) src[i] = (unsigned char)(i * 2654435761u >> 13);
  if(srcType == WLZ_GREY_DOUBLE)
  {
    double *d = (double *)src.data();
    for(size_t i = 0; i < n; ++i) d[i] = (double)(i % 1000) * 0.37 - 50.0;
  }
  WlzGreyP sp, dp;
  sp.v = src.data();
  dp.v = dst.data();

  double t0 = now();
  for(int rep = 0; rep < 4; ++rep)
    WlzValueCopyGreyToGrey(dp, 0, dstType, sp, 0, srcType, (int64_t)n);
  double tRun = (now() - t0) / 4;

  t0 = now();
  WlzPixelV px, out;
  std::memset(&px, 0, sizeof(px));
  px.type = srcType;
  const size_t sSz = GreySize(srcType), dSz = GreySize(dstType);
  for(size_t i = 0; i < n; ++i)
  {
    std::memcpy(&px.value, src.data() + i * sSz, sSz);
    (void)WlzValueConvertPixel(&out, px, dstType);
    std::memcpy(dst.data() + i * dSz, &out.value, dSz);
  }
  double tPix = now() - t0;
  std::printf("%-22s %10zu values  run %8.2f ms  per value %8.2f ms  ratio %5.1fx\n",
              name, n, tRun * 1e3, tPix * 1e3, tPix / tRun);
}

} // namespace

int main()
{
  const size_t n = (size_t)1 << 24;
  RunCase("UBYTE -> UBYTE (copy)", WLZ_GREY_UBYTE, WLZ_GREY_UBYTE, n);
  RunCase("UBYTE -> INT", WLZ_GREY_INT, WLZ_GREY_UBYTE, n);
  RunCase("INT -> UBYTE", WLZ_GREY_UBYTE, WLZ_GREY_INT, n);
  RunCase("DOUBLE -> UBYTE", WLZ_GREY_UBYTE, WLZ_GREY_DOUBLE, n);
  RunCase("UBYTE -> RGBA", WLZ_GREY_RGBA, WLZ_GREY_UBYTE, n);
  return 0;
}
