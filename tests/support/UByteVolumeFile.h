// Writes x * y * z bytes (column fastest, then row, then plane) as an
// unsigned-byte 3D object file with the project's own writer, its origin at
// 0.  Shared by the tests and the benchmarks that convert whole volumes.
#ifndef UBYTE_VOLUME_FILE_H
#define UBYTE_VOLUME_FILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "Wlz.h"
#include "WlzFile.h"

inline bool write_ubyte_volume(const std::string &path, int x, int y, int z, std::vector<unsigned char> &block)
{
  std::vector<unsigned char *> lines(static_cast<std::size_t>(y) * z);
  std::vector<unsigned char **> planes(static_cast<std::size_t>(z));
  for(int k = 0; k < z; ++k)
  {
    planes[static_cast<std::size_t>(k)] = lines.data() + static_cast<std::size_t>(k) * y;
    for(int j = 0; j < y; ++j)
      lines[static_cast<std::size_t>(k) * y + j] = block.data() + (static_cast<std::size_t>(k) * y + j) * x;
  }
  WlzIVertex3 size{x, y, z}, origin{0, 0, 0};
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzFromUByteArray3D(size, planes.data(), origin, &err);
  FILE *fp = obj ? std::fopen(path.c_str(), "wb") : nullptr;
  bool ok = fp && WlzWriteObj(fp, obj) == WLZ_ERR_NONE;
  if(fp)
    ok = (std::fclose(fp) == 0) && ok;
  WlzFreeObj(obj);
  return ok;
}

#endif  // UBYTE_VOLUME_FILE_H
