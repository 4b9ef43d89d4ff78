#ifndef PLATFORM_MEMORY_H
#define PLATFORM_MEMORY_H
/*
 * The machine's memory, for the layers that refuse what it cannot hold
 * before they allocate it.
 */
#include <cstddef>
#include <cstdint>

/* The machine's physical memory in bytes; INT64_MAX when it cannot be told.
 * Asked of the system once, then remembered. */
std::int64_t PlatformPhysicalMemory();

/* Asks that the whole large pages inside [p, p + bytes) be backed by large
 * pages when first touched, for big blocks read in no particular order,
 * where most of the time would go to address translation otherwise.  Only
 * advice: nothing happens where the system has no such pages or declines,
 * and the memory stays as it was. */
void PlatformAdviseHugePages(void *p, std::size_t bytes);

#endif /* PLATFORM_MEMORY_H */
