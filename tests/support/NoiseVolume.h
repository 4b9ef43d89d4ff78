// A cube of random bytes whose surfaces fill every plane of a march: the
// volume of the tests and of the driver that march under address-space
// limits, made the same way in both.
#ifndef NOISE_VOLUME_H
#define NOISE_VOLUME_H

#include <cstdint>

#include "Volume.h"

// size^3 bytes from a linear congruential sequence started at `seed`;
// 255 (outside any surface below it) on the border that the grid's first
// and last points read; with `binary`, each inner voxel 0 or 255.  False
// when the volume cannot be had.
inline bool fill_noise(Volume &v, int size, std::uint32_t seed, bool binary)
{
  v.x = v.res_x = size;
  v.y = v.res_y = size;
  v.z = v.res_z = size;
  if(!v.allocate())
    return false;
  for(int k = 0; k < size; ++k)
    for(int j = 0; j < size; ++j)
      for(int i = 0; i < size; ++i)
      {
        seed = seed * 1664525u + 1013904223u;
        const bool border = i == 0 || j == 0 || k == 0 || i >= size - 2 || j >= size - 2 || k >= size - 2;
        const int b = static_cast<int>(seed >> 24);
        v.data[v.index(i, j, k)] = static_cast<unsigned char>(border ? 255 : binary ? (b < 128 ? 0 : 255) : b);
      }
  return true;
}

#endif  // NOISE_VOLUME_H
