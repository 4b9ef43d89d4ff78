#ifndef PLATFORM_MEMORY_H
#define PLATFORM_MEMORY_H
/*
 * The machine's memory, for the layers that refuse what it cannot hold
 * before they allocate it.
 */
#include <cstdint>

/* The machine's physical memory in bytes; INT64_MAX when it cannot be told.
 * Asked of the system once, then remembered. */
std::int64_t PlatformPhysicalMemory();

#endif /* PLATFORM_MEMORY_H */
