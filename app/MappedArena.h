#ifndef MAPPEDARENA_H
#define MAPPEDARENA_H
/*
 * Memory that one piece of work maps for itself from the system and gives
 * back to it whole when the work ends, as a memory resource for std::pmr
 * containers.
 *
 * The process's heap cannot always give back what it was lent: a few small
 * chunks that stay near its top (in the allocator's per-thread caches, say)
 * keep all below them mapped, and under an address-space limit (RLIMIT_AS)
 * the next piece of work then has that much less room.  What work takes
 * from an arena leaves nothing behind: once the arena is gone the process
 * has mapped what it had before the work began, whatever the work's threads
 * did and in whatever order.
 *
 * Blocks of kOwnMapping bytes or more have a mapping each, unmapped when
 * they are given back.  Smaller ones are cut from chunks the arena maps
 * and, when given back, kept for the next block of their size class (a
 * class is at most an eighth larger than what it holds); the chunks are
 * unmapped with the arena.  Any thread may allocate and give back; one lock
 * is held for it, since the work asks for blocks by the array (a plane's
 * points, say), not by the element.  Alignments up to 16 bytes are served;
 * a larger one, or memory that the system refuses, throws std::bad_alloc.
 */
#include <cstddef>
#include <memory_resource>
#include <mutex>

class MappedArena : public std::pmr::memory_resource
{
public:
  /* Blocks at least this large are mapped each on its own. */
  static const std::size_t kOwnMapping = std::size_t(64) << 10;

  MappedArena() = default;
  /* Unmaps every chunk and every block still held. */
  ~MappedArena() override;
  MappedArena(const MappedArena &) = delete;
  MappedArena &operator=(const MappedArena &) = delete;

  /* The bytes the arena has mapped now. */
  std::size_t mapped_bytes() const;

private:
  /* Up to 256 bytes in steps of 16, then eight classes per doubling up to
   * kOwnMapping. */
  static const int kClasses = 16 + 8 * 8;

  struct Free;
  struct Link;
  struct Chunk;

  void *do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

  void *allocate_small(int cls);
  bool map_chunk(std::size_t least);
  void *allocate_own(std::size_t bytes);
  void release_own(void *p, std::size_t bytes);
  /* Hands what is left of the current chunk to the free lists. */
  void keep_rest();

  mutable std::mutex lock_;
  Free *free_[kClasses] = {};
  Chunk *chunks_ = nullptr; /* the chunks small blocks are cut from */
  Link *own_ = nullptr;     /* the blocks of a mapping of their own */
  char *bump_ = nullptr, *end_ = nullptr;
  std::size_t next_chunk_ = std::size_t(256) << 10;
  std::size_t mapped_ = 0;
};

/* The heap, through the plain operator new and delete, as std::allocator
 * takes its memory: for std::pmr containers that may also be given an
 * arena.  (std::pmr::new_delete_resource asks for the aligned forms.) */
std::pmr::memory_resource *heap_memory();

#endif /* MAPPEDARENA_H */
