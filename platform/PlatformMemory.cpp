#include "PlatformMemory.h"

#include <atomic>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
/* 0 until first asked; every thread that asks finds the same answer, so a
 * race to store it is harmless. */
std::atomic<std::int64_t> physical_bytes{0};

std::int64_t query_physical_memory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if(pages <= 0 || size <= 0 || pages > INT64_MAX / size)
  {
    return INT64_MAX;
  }
  return static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(size);
}
} // namespace

std::int64_t PlatformPhysicalMemory()
{
  std::int64_t bytes = physical_bytes.load(std::memory_order_relaxed);
  if(bytes == 0)
  {
    bytes = query_physical_memory();
    physical_bytes.store(bytes, std::memory_order_relaxed);
  }
  return bytes;
}

void PlatformAdviseHugePages(void *p, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
  /* The page size the kernel uses for transparent large pages on x86-64
   * and most arm64 kernels; on others the advice covers fewer pages. */
  const std::uintptr_t huge = std::uintptr_t(2) << 20;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  if(p == nullptr || bytes < huge || start > UINTPTR_MAX - bytes)
  {
    return;
  }
  const std::uintptr_t from = (start + huge - 1) & ~(huge - 1);
  const std::uintptr_t to = (start + bytes) & ~(huge - 1);
  if(from < to)
  {
    (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
  }
#else
  (void)p;
  (void)bytes;
#endif
}
