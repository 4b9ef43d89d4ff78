// Lowers the most vertices and faces a mesh may hold for one test, so that
// the refusals at 2^31 are reached with a handful of each.
#ifndef MESH_COUNT_LIMIT_H
#define MESH_COUNT_LIMIT_H

#include <cstddef>

#include "AppLimits.h"

struct MeshCountLimit
{
  explicit MeshCountLimit(std::size_t n) : saved(mesh_count_limit) { mesh_count_limit = n; }
  ~MeshCountLimit() { mesh_count_limit = saved; }
  MeshCountLimit(const MeshCountLimit &) = delete;
  MeshCountLimit &operator=(const MeshCountLimit &) = delete;
  const std::size_t saved;
};

#endif
