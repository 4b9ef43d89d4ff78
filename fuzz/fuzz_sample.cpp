// libFuzzer target for what the batch converter does with an object once it
// is read: the integer bounding box, then every voxel of the box read
// through the grey-value workspace; also the scans, the grey range, the line
// area and the background.  Beyond the sanitizers it checks one invariant:
// every pixel a grey scan hands out of a 2D object is inside for the
// workspace, with the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzRead.h"
#include "WlzFile.h"
#include "WlzGreySizePrivate.h"

namespace {

// Boxes above this many voxels are not swept: the reader already bounds
// what a file can make, and the fuzzer needs each input to be quick.
constexpr int64_t kMaxVoxels = int64_t(1) << 18;

// The workspace's answer for each grey-scan pixel of a 2D object (or of
// plane `plane` of a 3D object, through the 3D object's workspace w3).
void CheckScanAgainstLookup(WlzObject *obj, WlzGreyValueWSp *w3 = nullptr, int plane = 0)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  (void)WlzLineArea(obj, &err);
  WlzPixelV mn, mx;
  (void)WlzGreyRange(obj, &mn, &mx);
  WlzGreyValueWSp *w = w3 ? w3 : WlzGreyValueMakeWSp(obj, &err);
  WlzIntervalDomScanWSp iwsp;
  WlzGreyScanWSp gwsp;
  if(w == nullptr || WlzGreyScanInit(obj, &iwsp, &gwsp) != WLZ_ERR_NONE)
  {
    if(w != w3) WlzGreyValueFreeWSp(w);
    return;
  }
  const int size = WlzGreySize(gwsp.greyType);
  int64_t pixels = 0;
  while(pixels < kMaxVoxels && WlzGreyScanNext(&iwsp) == WLZ_ERR_NONE)
  {
    for(int k = 0; k < iwsp.colsLeft && pixels < kMaxVoxels; ++k, ++pixels)
    {
      WlzGreyValueGet(w, plane, iwsp.line, iwsp.left + k);
      if(w->bgFlag != 0 || w->greyType != gwsp.greyType ||
         std::memcmp(&w->greyValues[0], gwsp.curValues.ubp + (size_t)k * size, size) != 0)
        abort();
    }
  }
  if(w != w3) WlzGreyValueFreeWSp(w);
}

void Sweep(WlzObject *obj)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  (void)WlzGetBackground(obj, &err);
  (void)WlzObjIsEmpty(obj, &err);
  (void)WlzBoundingBox3D(obj, &err);
  WlzIBox3 box = WlzBoundingBox3I(obj, &err);
  if(err != WLZ_ERR_NONE)
  {
    return;
  }
  const int64_t dx = (int64_t)box.xMax - box.xMin + 1;
  const int64_t dy = (int64_t)box.yMax - box.yMin + 1;
  const int64_t dz = (int64_t)box.zMax - box.zMin + 1;
  if(dx < 1 || dy < 1 || dz < 1 || dx > kMaxVoxels || dy > kMaxVoxels ||
     dz > kMaxVoxels || dx * dy * dz > kMaxVoxels)
  {
    return;
  }
  WlzGreyValueWSp *w = WlzGreyValueMakeWSp(obj, &err);
  if(w == nullptr)
  {
    return;
  }
  // The converter's order: the plane fastest.
  uint64_t sum = 0;
  for(int64_t i = 0; i < dx; ++i)
    for(int64_t j = 0; j < dy; ++j)
      for(int64_t k = 0; k < dz; ++k)
      {
        WlzGreyValueGet(w, (double)(box.zMin + k), (double)(box.yMin + j), (double)(box.xMin + i));
        sum += w->greyValues[0].ubv + (unsigned)w->bgFlag;
      }
  WlzGreyValueFreeWSp(w);
  if(sum == 1) fputc(0, stderr);  // keeps the sweep from being optimised away
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size == 0) return 0;  // a memory stream cannot be empty
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = FuzzReadObj(data, size, &err);
  if(obj == nullptr) return 0;
  Sweep(obj);
  if(obj->type == WLZ_2D_DOMAINOBJ)
  {
    CheckScanAgainstLookup(obj);
  }
  else if(obj->type == WLZ_3D_DOMAINOBJ && obj->domain.p && obj->values.vox &&
          obj->domain.p->type == WLZ_PLANEDOMAIN_DOMAIN &&
          obj->values.vox->type == WLZ_VOXELVALUETABLE_GREY)
  {
    WlzPlaneDomain *pd = obj->domain.p;
    WlzVoxelValues *vv = obj->values.vox;
    WlzGreyValueWSp *w3 = WlzGreyValueMakeWSp(obj, &err);
    for(int64_t p = 0; p <= (int64_t)pd->lastPlane - pd->firstPlane; ++p)
    {
      const int64_t plane = pd->firstPlane + p;
      if(plane < vv->firstPlane || plane > vv->lastPlane) continue;
      WlzObject o2 = {};
      o2.type = WLZ_2D_DOMAINOBJ;
      o2.domain = pd->domains[p];
      o2.values = vv->planeValues[plane - vv->firstPlane];
      if(o2.domain.core && o2.values.core)
      {
        CheckScanAgainstLookup(&o2);
        if(w3) CheckScanAgainstLookup(&o2, w3, (int)plane);
      }
    }
    WlzGreyValueFreeWSp(w3);
  }
  (void)WlzFreeObj(obj);
  return 0;
}
