// The arena that marching cubes takes its scratch from: blocks of every
// size, from several threads at once, whole and apart; every byte it mapped
// given back when it goes, blocks not given back too; a block given back
// used again; a refusal, its own or the system's, a std::bad_alloc that
// leaves the arena whole and gives back all it had.
#include "MappedArena.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "RoomSweep.h"
#include "Sanitized.h"

namespace
{
// The process's mapped address space in KB, read without allocating, so
// that only what the arena maps changes it.
long mapped_kb()
{
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  char text[64] = {};
  const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
  if(fd >= 0)
    close(fd);
  long pages = 0;
  for(ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    pages = pages * 10 + (text[i] - '0');
  return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// Sizes about the class edges, the edge of a mapping of its own, and large.
const std::size_t kSizes[] = {1, 8, 15, 16, 17, 255, 256, 257, 288, 289, 1000, 4095, 4096, 65535, 65536, 65537, 300001};

struct Block
{
  unsigned char *p;
  std::size_t bytes;
  unsigned char mark;
};
}  // namespace

TEST(MappedArena, BlocksOfEverySizeFromSeveralThreadsAreWholeAlignedAndApart)
{
  MappedArena arena;
  const int threads = 4, rounds = 40;
  std::vector<std::vector<Block>> kept(threads);
  std::vector<std::thread> pool;
  for(int t = 0; t < threads; ++t)
    pool.emplace_back([&, t]() {
      std::vector<Block> mine;
      for(int r = 0; r < rounds; ++r)
        for(std::size_t bytes : kSizes)
        {
          const unsigned char mark = static_cast<unsigned char>(1 + (t * rounds + r) % 251);
          unsigned char *p = static_cast<unsigned char *>(arena.allocate(bytes, 16));
          std::memset(p, mark, bytes);
          mine.push_back({p, bytes, mark});
          // Every other block goes back at once, so that later ones are cut
          // from blocks given back while other threads hold theirs.
          if(r % 2 == 1)
          {
            arena.deallocate(mine.back().p, bytes, 16);
            mine.pop_back();
          }
        }
      kept[static_cast<std::size_t>(t)] = mine;
    });
  for(std::thread &t : pool)
    t.join();
  for(const std::vector<Block> &mine : kept)
    for(const Block &b : mine)
    {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.p) % 16, 0u) << b.bytes << " bytes";
      for(std::size_t i = 0; i < b.bytes; ++i)
        ASSERT_EQ(b.p[i], b.mark) << "byte " << i << " of a block of " << b.bytes;
    }
  for(const std::vector<Block> &mine : kept)
    for(const Block &b : mine)
      arena.deallocate(b.p, b.bytes, 16);

  // What is given back is used again: taking and giving back the same
  // blocks once more maps nothing new.
  const std::size_t settled = arena.mapped_bytes();
  for(int r = 0; r < 3; ++r)
  {
    std::vector<Block> again;
    for(std::size_t bytes : kSizes)
      if(bytes < MappedArena::kOwnMapping)
        again.push_back({static_cast<unsigned char *>(arena.allocate(bytes, 16)), bytes, 0});
    for(const Block &b : again)
      arena.deallocate(b.p, b.bytes, 16);
  }
  EXPECT_EQ(arena.mapped_bytes(), settled);
}

TEST(MappedArena, GivesBackEveryByteItMappedBlocksNotGivenBackToo)
{
  std::vector<Block> held;
  held.reserve(64 * std::size(kSizes));
  const long before = mapped_kb();
  {
    MappedArena arena;
    for(int r = 0; r < 64; ++r)
      for(std::size_t bytes : kSizes)
        held.push_back({static_cast<unsigned char *>(arena.allocate(bytes, 8)), bytes, 0});
    EXPECT_GT(arena.mapped_bytes(), std::size_t(20) << 20);
    EXPECT_GE(mapped_kb() - before, static_cast<long>(arena.mapped_bytes() / 1024));
    // Half given back, the rest left for the arena to unmap.
    for(std::size_t i = 0; i < held.size(); i += 2)
      arena.deallocate(held[i].p, held[i].bytes, 8);
  }
  EXPECT_EQ(mapped_kb(), before);
}

TEST(MappedArena, ARefusalIsABadAllocThatLeavesTheArenaWhole)
{
  {
    MappedArena arena;
    EXPECT_THROW(static_cast<void>(arena.allocate(16, 64)), std::bad_alloc) << "an alignment above 16 bytes";
    EXPECT_EQ(arena.mapped_bytes(), 0u);
  }
  // The system's: under an address-space limit, blocks are had until the
  // system refuses one; then smaller ones still come from what the arena
  // holds, and all of it is given back.
  if(kAddressSanitized)
    return;  // the sanitizer's shadow memory needs more room than the limit leaves
  const TimedRun r = run_with_room(16 << 10, [](long) {
    std::vector<Block> held;
    held.reserve(64);
    const long before = mapped_kb();
    {
      MappedArena arena;
      try
      {
        for(;;)
          held.push_back({static_cast<unsigned char *>(arena.allocate(1 << 20, 16)), 1 << 20, 0});
      }
      catch(const std::bad_alloc &)
      {
      }
      if(held.size() < 4 || held.size() > 16)
        return 2;
      for(const Block &b : held)
        std::memset(b.p, 1, b.bytes);
      arena.deallocate(held.back().p, held.back().bytes, 16);
      held.pop_back();
      std::size_t small = 0;
      try
      {
        for(;; ++small)
          std::memset(arena.allocate(4000, 16), 2, 4000);
      }
      catch(const std::bad_alloc &)
      {
      }
      if(small < 100)
        return 3;
    }
    return mapped_kb() == before ? 0 : 4;
  });
  EXPECT_EQ(r.status, 0) << "signal " << r.signal << "\n" << r.out;
}

TEST(MappedArena, UnderTheAddressSanitizerAByteBeyondABlockIsReported)
{
  if(!kAddressSanitized)
    GTEST_SKIP() << "only the address sanitizer marks the blocks out";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for(std::size_t bytes : {std::size_t(24), std::size_t(70000)})
  {
    SCOPED_TRACE(std::to_string(bytes) + " bytes");
    EXPECT_DEATH(
      {
        MappedArena arena;
        volatile unsigned char *p = static_cast<unsigned char *>(arena.allocate(bytes, 16));
        p[bytes] = 1;
      },
      "AddressSanitizer");
    EXPECT_DEATH(
      {
        MappedArena arena;
        volatile unsigned char *p = static_cast<unsigned char *>(arena.allocate(bytes, 16));
        arena.deallocate(const_cast<unsigned char *>(p), bytes, 16);
        void *q = arena.allocate(bytes < MappedArena::kOwnMapping ? 100000 : 24, 16);
        (void)q;
        p[0] = 1;
      },
      "AddressSanitizer");
  }
}
