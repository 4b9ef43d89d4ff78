// Reading a fuzz input as an object file, shared by the fuzz targets.
#ifndef FUZZ_READ_H
#define FUZZ_READ_H
#include <cstddef>
#include <cstdio>

#include "WlzFile.h"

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

#endif  // FUZZ_READ_H
