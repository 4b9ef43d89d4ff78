#ifndef APPLIMITS_H
#define APPLIMITS_H
/*
 * The limits the application layer holds what it makes to, so that a size
 * from a file or a parameter is refused before it is allocated rather than
 * failing while it is filled.
 */
#include <cstddef>
#include <cstdint>

/* The machine's physical memory in bytes (SIZE_MAX when it cannot be
 * told): more than that cannot be held, whatever an overcommitting
 * allocator promises. */
std::size_t physical_memory();

/* The most that physical_memory answers: SIZE_MAX, so the machine's own
 * figure; a variable so that tests can reach the refusals it makes without
 * filling the machine. */
extern std::size_t physical_memory_limit;

/* The most vertices, and the most faces, a mesh may hold: its counts nv and
 * nf are int.  INT_MAX; a variable so that tests can reach the limit
 * without making 2^31 of anything. */
extern std::size_t mesh_count_limit;

inline bool mesh_count_fits(std::uint64_t count)
{
  return count <= static_cast<std::uint64_t>(mesh_count_limit);
}

#endif /* APPLIMITS_H */
