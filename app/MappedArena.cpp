#include "MappedArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

/* Under the address sanitizer the blocks are marked out as the heap's are:
 * a read or write past a block, into a block given back or into the rest
 * of a chunk is reported. */
#if defined(__SANITIZE_ADDRESS__)
#define ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_ASAN 1
#endif
#endif
#ifdef ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define ARENA_HIDE(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_SHOW(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_HIDE(p, n) ((void)(p), (void)(n))
#define ARENA_SHOW(p, n) ((void)(p), (void)(n))
#endif

/* A free small block holds the next of its class. */
struct MappedArena::Free
{
  Free *next;
};

/* At the start of the mapping of a block of its own, before the block. */
struct MappedArena::Link
{
  Link *next;
  Link *prev;
  std::size_t bytes; /* of the whole mapping */
};

/* At the start of every chunk. */
struct MappedArena::Chunk
{
  Chunk *next;
  std::size_t bytes;
};

namespace
{
const std::size_t kAlign = 16;
/* Room for the link before a block of its own mapping, and for a chunk's
 * head, a multiple of the blocks' alignment. */
const std::size_t kHead = 32;
const std::size_t kChunkMost = std::size_t(1) << 20;

std::size_t page_bytes()
{
  static const std::size_t page = []() {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t(4096);
  }();
  return page;
}

/* bytes rounded up to whole pages, 0 when that would pass SIZE_MAX. */
std::size_t whole_pages(std::size_t bytes)
{
  const std::size_t page = page_bytes();
  return bytes > SIZE_MAX - (page - 1) ? 0 : (bytes + page - 1) / page * page;
}

/* The size class of a block of 1 to kOwnMapping - 1 bytes. */
int class_of(std::size_t bytes)
{
  if(bytes <= 256)
  {
    return static_cast<int>((bytes + 15) / 16) - 1;
  }
  const std::size_t t = bytes - 1;
  int p = 8;
  while((t >> (p + 1)) != 0)
  {
    ++p;
  }
  return 16 + (p - 8) * 8 + static_cast<int>((t >> (p - 3)) & 7);
}

/* The bytes of a block of class c. */
std::size_t class_bytes(int c)
{
  if(c < 16)
  {
    return static_cast<std::size_t>(c + 1) * 16;
  }
  const int p = 8 + (c - 16) / 8, k = (c - 16) % 8;
  return (std::size_t(1) << p) + static_cast<std::size_t>(k + 1) * (std::size_t(1) << (p - 3));
}

void *map_bytes(std::size_t bytes)
{
  void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

class HeapMemory : public std::pmr::memory_resource
{
  void *do_allocate(std::size_t bytes, std::size_t alignment) override
  {
    if(alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    {
      return ::operator new(bytes, std::align_val_t(alignment));
    }
    return ::operator new(bytes);
  }
  void do_deallocate(void *p, std::size_t, std::size_t alignment) override
  {
    if(alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    {
      ::operator delete(p, std::align_val_t(alignment));
      return;
    }
    ::operator delete(p);
  }
  bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
};

void unmap_bytes(void *p, std::size_t bytes)
{
  /* Whatever is mapped here next starts unmarked. */
  ARENA_SHOW(p, bytes);
  munmap(p, bytes);
}
}  // namespace

MappedArena::~MappedArena()
{
  while(own_)
  {
    Link *l = own_;
    own_ = l->next;
    unmap_bytes(l, l->bytes);
  }
  while(chunks_)
  {
    Chunk *c = chunks_;
    chunks_ = c->next;
    unmap_bytes(c, c->bytes);
  }
}

std::pmr::memory_resource *heap_memory()
{
  static HeapMemory heap;
  return &heap;
}

std::size_t MappedArena::mapped_bytes() const
{
  std::lock_guard<std::mutex> g(lock_);
  return mapped_;
}

void *MappedArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
  if(alignment > kAlign)
  {
    throw std::bad_alloc();
  }
  std::lock_guard<std::mutex> g(lock_);
  if(bytes < kOwnMapping)
  {
    void *p = allocate_small(class_of(bytes == 0 ? 1 : bytes));
    ARENA_SHOW(p, bytes);
    return p;
  }
  return allocate_own(bytes);
}

void MappedArena::do_deallocate(void *p, std::size_t bytes, std::size_t)
{
  if(!p)
  {
    return;
  }
  std::lock_guard<std::mutex> g(lock_);
  if(bytes < kOwnMapping)
  {
    Free *f = static_cast<Free *>(p);
    const int c = class_of(bytes == 0 ? 1 : bytes);
    ARENA_SHOW(f, sizeof(Free));
    f->next = free_[c];
    free_[c] = f;
    ARENA_HIDE(f, class_bytes(c));
    return;
  }
  release_own(p, bytes);
}

void *MappedArena::allocate_small(int cls)
{
  if(Free *f = free_[cls])
  {
    ARENA_SHOW(f, sizeof(Free));
    free_[cls] = f->next;
    ARENA_HIDE(f, sizeof(Free));
    return f;
  }
  const std::size_t bytes = class_bytes(cls);
  if(static_cast<std::size_t>(end_ - bump_) < bytes)
  {
    keep_rest();
    if(!map_chunk(bytes))
    {
      throw std::bad_alloc();
    }
  }
  void *p = bump_;
  bump_ += bytes;
  return p;
}

bool MappedArena::map_chunk(std::size_t least)
{
  /* Chunks grow from a quarter of a megabyte to one, so that small work
   * maps little; where the system refuses one, a smaller one that still
   * holds the block is asked for. */
  static_assert(sizeof(Chunk) <= kHead && kHead % kAlign == 0, "a chunk's head fits before its blocks");
  const std::size_t need = whole_pages(least + kHead);
  for(std::size_t bytes = next_chunk_;; bytes /= 2)
  {
    if(bytes < need)
    {
      bytes = need;
    }
    if(void *m = map_bytes(bytes))
    {
      Chunk *c = static_cast<Chunk *>(m);
      c->next = chunks_;
      c->bytes = bytes;
      chunks_ = c;
      mapped_ += bytes;
      /* Past the head, so that every block cut from the chunk is aligned
       * as the classes are. */
      bump_ = static_cast<char *>(m) + kHead;
      end_ = static_cast<char *>(m) + bytes;
      ARENA_HIDE(bump_, bytes - kHead);
      if(bytes == next_chunk_ && next_chunk_ < kChunkMost)
      {
        next_chunk_ *= 2;
      }
      return true;
    }
    if(bytes == need)
    {
      return false;
    }
  }
}

void MappedArena::keep_rest()
{
  /* The largest class that fits, again and again: the classes lie at most
   * an eighth apart, so a few blocks take nearly all of it. */
  while(static_cast<std::size_t>(end_ - bump_) >= kAlign)
  {
    const std::size_t rest = static_cast<std::size_t>(end_ - bump_);
    int c = class_of(rest < kOwnMapping ? rest : kOwnMapping - 1);
    if(class_bytes(c) > rest)
    {
      --c;
    }
    Free *f = reinterpret_cast<Free *>(bump_);
    ARENA_SHOW(f, sizeof(Free));
    f->next = free_[c];
    free_[c] = f;
    ARENA_HIDE(f, sizeof(Free));
    bump_ += class_bytes(c);
  }
  bump_ = end_ = nullptr;
}

void *MappedArena::allocate_own(std::size_t bytes)
{
  static_assert(sizeof(Link) <= kHead, "a link fits before its block");
  const std::size_t total = bytes > SIZE_MAX - kHead ? 0 : whole_pages(bytes + kHead);
  void *m = total ? map_bytes(total) : nullptr;
  if(!m)
  {
    throw std::bad_alloc();
  }
  Link *l = static_cast<Link *>(m);
  l->bytes = total;
  l->prev = nullptr;
  l->next = own_;
  if(own_)
  {
    own_->prev = l;
  }
  own_ = l;
  mapped_ += total;
  /* The rest of the last page lies past the block. */
  ARENA_HIDE(static_cast<char *>(m) + kHead + bytes, total - kHead - bytes);
  return static_cast<char *>(m) + kHead;
}

void MappedArena::release_own(void *p, std::size_t bytes)
{
  Link *l = reinterpret_cast<Link *>(static_cast<char *>(p) - kHead);
  if(l->prev)
  {
    l->prev->next = l->next;
  }
  else
  {
    own_ = l->next;
  }
  if(l->next)
  {
    l->next->prev = l->prev;
  }
  (void)bytes;
  mapped_ -= l->bytes;
  unmap_bytes(l, l->bytes);
}
