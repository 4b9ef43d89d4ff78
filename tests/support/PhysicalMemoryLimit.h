// Lowers the memory the application takes the machine to have for one test,
// so that what it refuses beyond physical memory is reached with small sizes.
#ifndef PHYSICAL_MEMORY_LIMIT_H
#define PHYSICAL_MEMORY_LIMIT_H

#include <cstddef>

#include "AppLimits.h"

struct PhysicalMemoryLimit
{
  explicit PhysicalMemoryLimit(std::size_t bytes) : saved(physical_memory_limit) { physical_memory_limit = bytes; }
  ~PhysicalMemoryLimit() { physical_memory_limit = saved; }
  PhysicalMemoryLimit(const PhysicalMemoryLimit &) = delete;
  PhysicalMemoryLimit &operator=(const PhysicalMemoryLimit &) = delete;
  const std::size_t saved;
};

#endif
