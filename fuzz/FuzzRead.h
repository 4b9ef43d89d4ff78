// Reading a fuzz input as an object file, shared by the fuzz targets.
#ifndef FUZZ_READ_H
#define FUZZ_READ_H
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <sys/types.h>

#include "WlzFile.h"

// A few bytes of intervals may ask for as much fill as the machine holds;
// the fuzz targets allow little, so that every input stays quick.
inline const bool kFuzzFillLimitSet = (WlzReadSetFillLimit(int64_t(16) << 20), true);

// Reads one object from size bytes at data through a memory stream.
inline WlzObject *FuzzReadObj(const void *data, size_t size, WlzErrorNum *err)
{
  FILE *fp = fmemopen(const_cast<void *>(data), size, "rb");
  if(fp == nullptr)
  {
    *err = WLZ_ERR_UNSPECIFIED;
    return nullptr;
  }
  WlzObject *obj = WlzReadObj(fp, err);
  fclose(fp);
  return obj;
}

// The same through a stream that cannot seek and has no descriptor, so
// that, as with a pipe, the reader cannot know where it ends.
struct FuzzUnsized
{
  const unsigned char *data;
  size_t size, off;
};

inline ssize_t FuzzUnsizedRead(void *c, char *buf, size_t n)
{
  FuzzUnsized *u = static_cast<FuzzUnsized *>(c);
  size_t k = (u->size - u->off < n) ? u->size - u->off : n;
  std::memcpy(buf, u->data + u->off, k);
  u->off += k;
  return static_cast<ssize_t>(k);
}

inline WlzObject *FuzzReadObjUnsized(const void *data, size_t size, WlzErrorNum *err)
{
  FuzzUnsized u = {static_cast<const unsigned char *>(data), size, 0};
  cookie_io_functions_t io = {&FuzzUnsizedRead, nullptr, nullptr, nullptr};
  FILE *fp = fopencookie(&u, "rb", io);
  if(fp == nullptr)
  {
    *err = WLZ_ERR_UNSPECIFIED;
    return nullptr;
  }
  WlzObject *obj = WlzReadObj(fp, err);
  fclose(fp);
  return obj;
}

#endif  // FUZZ_READ_H
