/*
 * Writes the demo's sample .wlz files into the folder given (default "."):
 *   embryo.wlz     a synthetic 3D unsigned-byte volume (an ellipsoid with a
 *                  bright core and a dimmer shell, on a dark background),
 *   embryo_f32.wlz the same shape with float grey values,
 *   section.wlz    a 2D unsigned-byte object (one section through it).
 * Everything is made with the library's array import and written with its
 * object writer.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "WlzFile.h"

namespace {

const int X = 128, Y = 96, Z = 48;

/* The shape, 0..255: a shell and a core, with a gentle ripple. */
double shape(int i, int j, int k)
{
  const double dx = (i - X / 2.0) / (X * 0.42);
  const double dy = (j - Y / 2.0) / (Y * 0.40);
  const double dz = (k - Z / 2.0) / (Z * 0.45);
  const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
  if(r > 1.0)
  {
    return 12.0;
  }
  const double ripple = 20.0 * std::sin(i * 0.35) * std::cos(j * 0.25);
  const double core = (r < 0.45) ? 230.0 - 120.0 * r : 110.0 + 60.0 * (1.0 - r);
  const double v = core + ripple;
  return v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
}

bool write(const std::string &path, WlzObject *obj)
{
  FILE *fp = std::fopen(path.c_str(), "wb");
  if(fp == nullptr)
  {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return false;
  }
  const WlzErrorNum err = WlzWriteObj(fp, obj);
  const bool closed = std::fclose(fp) == 0;
  if(err != WLZ_ERR_NONE || !closed)
  {
    std::fprintf(stderr, "cannot write %s (error %d)\n", path.c_str(), static_cast<int>(err));
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

/* A 3D object over a contiguous block of x * y * z values of one type. */
template <class T>
WlzObject *from_block(std::vector<T> &block, int x, int y, int z, WlzIVertex3 origin, WlzGreyType type)
{
  std::vector<void *> lines(static_cast<std::size_t>(y) * z);
  std::vector<void **> planes(static_cast<std::size_t>(z));
  for(int k = 0; k < z; ++k)
  {
    planes[static_cast<std::size_t>(k)] = lines.data() + static_cast<std::size_t>(k) * y;
    for(int j = 0; j < y; ++j)
    {
      lines[static_cast<std::size_t>(k) * y + j] = block.data() + (static_cast<std::size_t>(k) * y + j) * x;
    }
  }
  WlzIVertex3 size;
  size.vtX = x;
  size.vtY = y;
  size.vtZ = z;
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzFromArray3D(planes.data(), size, origin, type, type, 0.0, 1.0, 0, 0, &err);
  if(err != WLZ_ERR_NONE)
  {
    std::fprintf(stderr, "array import failed (error %d)\n", static_cast<int>(err));
    WlzFreeObj(obj);
    return nullptr;
  }
  return obj;
}

} // namespace

int main(int argc, char **argv)
{
  const std::string dir = (argc > 1) ? argv[1] : ".";
  WlzIVertex3 origin;
  origin.vtX = -64;
  origin.vtY = 10;
  origin.vtZ = 3;
  bool ok = true;

  std::vector<unsigned char> bytes(static_cast<std::size_t>(X) * Y * Z);
  std::vector<float> floats(bytes.size());
  for(int k = 0; k < Z; ++k)
  {
    for(int j = 0; j < Y; ++j)
    {
      for(int i = 0; i < X; ++i)
      {
        const std::size_t n = (static_cast<std::size_t>(k) * Y + j) * X + i;
        const double v = shape(i, j, k);
        bytes[n] = static_cast<unsigned char>(v);
        floats[n] = static_cast<float>(255.0 - v);  /* the negative, as floats */
      }
    }
  }
  WlzObject *vol = from_block(bytes, X, Y, Z, origin, WLZ_GREY_UBYTE);
  ok = vol && write(dir + "/embryo.wlz", vol) && ok;
  WlzObject *volf = from_block(floats, X, Y, Z, origin, WLZ_GREY_FLOAT);
  ok = volf && write(dir + "/embryo_f32.wlz", volf) && ok;

  /* The 2D object: the middle plane's domain and table as a 2D object. */
  if(vol != nullptr)
  {
    const int mid = Z / 2;
    WlzErrorNum err = WLZ_ERR_NONE;
    WlzObject *sec = WlzObjNew(WLZ_2D_DOMAINOBJ, vol->domain.p->domains[mid],
                               vol->values.vox->planeValues[mid], nullptr, nullptr, &err);
    ok = sec && err == WLZ_ERR_NONE && write(dir + "/section.wlz", sec) && ok;
    WlzFreeObj(sec);
  }
  WlzFreeObj(volf);
  WlzFreeObj(vol);
  return ok ? 0 : 1;
}
