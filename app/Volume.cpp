#include "Volume.h"

#include "AppLimits.h"
#include "OwnMemoryAnswer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unistd.h>

Volume::Volume()
  : type(-1), res_x(1), res_y(1), res_z(1), x(1), y(1), z(1),
    data(nullptr), data_size(0)
{
}

Volume::~Volume()
{
  release();
}

void Volume::release()
{
  delete[] data;
  data = nullptr;
  data_size = 0;
}

void Volume::reset()
{
  name = QString();
  type = -1;
  res_x = res_y = res_z = 1;
  x = y = z = 1;
  release();
}

std::size_t Volume::voxel_count() const
{
  if(x < 1 || y < 1 || z < 1)
  {
    return 0;
  }
  /* Three 31-bit factors cannot overflow 64 bits by more than one product. */
  const std::uint64_t xy = static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y);
  const std::uint64_t n = xy * static_cast<std::uint64_t>(z);
  if(n / static_cast<std::uint64_t>(z) != xy || n > SIZE_MAX)
  {
    return SIZE_MAX;
  }
  return static_cast<std::size_t>(n);
}

/* More than the machine's memory cannot be held: refuse it rather than let
 * an overcommitted allocation fail later, page by page, while it is filled. */
std::size_t physical_memory_limit = SIZE_MAX;

std::size_t physical_memory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if(pages <= 0 || size <= 0)
  {
    return physical_memory_limit;
  }
  const std::uint64_t total = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
  return static_cast<std::size_t>(std::min<std::uint64_t>(total, physical_memory_limit));
}

bool Volume::allocate_bytes(std::size_t n)
{
  release();
  if(n == SIZE_MAX || n > physical_memory())
  {
    return false;
  }
  /* A request of no bytes still yields a buffer, which counts as allocated.
   * A buffer that cannot be had is the caller's to report, with the size
   * it asked for. */
  {
    OwnMemoryAnswer answered;
    data = new(std::nothrow) unsigned char[n ? n : 1];
  }
  if(data == nullptr)
  {
    return false;
  }
  data_size = n;
  return true;
}

bool Volume::allocate()
{
  return allocate_bytes(voxel_count());
}

Volume &Volume::operator=(const Volume &other)
{
  if(this == &other)
  {
    return *this;
  }
  type = other.type;
  name = other.name;
  res_x = other.res_x;
  res_y = other.res_y;
  res_z = other.res_z;
  x = other.x;
  y = other.y;
  z = other.z;
  const std::size_t n = voxel_count();
  const std::size_t bytes = (n <= SIZE_MAX / 4) ? n * 4 : SIZE_MAX;
  if(!allocate_bytes(bytes))
  {
    return *this;
  }
  /* The other buffer may be of the one-byte layout, a quarter of the size:
   * copy what it holds and clear the rest rather than read past it. */
  std::size_t have = (other.data != nullptr) ? other.data_size : 0;
  if(have > bytes)
  {
    have = bytes;
  }
  if(have)
  {
    std::memcpy(data, other.data, have);
  }
  std::memset(data + have, 0, bytes - have);
  return *this;
}
