#include "VOLIOThreads.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "WlzCheckedPrivate.h"

namespace
{
std::size_t page_bytes()
{
  const long p = sysconf(_SC_PAGESIZE);
  return p > 0 ? static_cast<std::size_t>(p) : 4096;
}

/* The sanitizers' instrumented frames are several times larger, and their
 * runtime keeps its own records on a thread's stack. */
#if defined(__SANITIZE_ADDRESS__)
#define VOLIO_STACK_SCALE 4
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOLIO_STACK_SCALE 4
#endif
#endif
#ifndef VOLIO_STACK_SCALE
#define VOLIO_STACK_SCALE 1
#endif

/* The stack of one worker, its guard page included.  The pool's tasks
 * (sampling, the PNG encoder, the filters, marching cubes) keep their data
 * on the heap; their deepest calls take a few tens of KiB of the stack, so
 * this leaves them a wide margin. */
const std::size_t kStackBytes = (std::size_t(1) << 20) * VOLIO_STACK_SCALE;
/* The address space a worker takes beyond its stack and the caller's own
 * per-worker bytes: its share of the heap's rounding and the allocator's
 * per-thread cache. */
const std::size_t kOverheadBytes = std::size_t(256) << 10;
/* Kept free for the calling thread while the workers run: it prints their
 * progress and, when every worker it asked for cannot be had, does their
 * work itself; the allocator also rounds what the heap takes from the
 * system up to whole blocks. */
const std::size_t kCallerReserveBytes = std::size_t(8) << 20;

/* The process's mapped address space, as the limit counts it; 0 when it
 * cannot be told.  Read without allocating, so that it can be asked when
 * memory is short. */
std::size_t mapped_bytes()
{
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if(fd < 0)
  {
    return 0;
  }
  char text[128];
  ssize_t got;
  while((got = read(fd, text, sizeof text - 1)) < 0 && errno == EINTR)
  {
  }
  close(fd);
  if(got <= 0)
  {
    return 0;
  }
  std::size_t pages = 0;
  for(ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
  {
    pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  return pages * page_bytes();
}

/* Whether `bytes` of address space can be had now: a reservation (no
 * access, no swap set aside) takes nothing but the address space that the
 * limit counts, and is released at once. */
bool reservable(std::uint64_t bytes)
{
  if(bytes > SIZE_MAX)
  {
    return false;
  }
  void *p = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if(p == MAP_FAILED)
  {
    return false;
  }
  munmap(p, static_cast<std::size_t>(bytes));
  return true;
}

/* The process's address-space limit in *bytes; false when there is none. */
bool address_space_limit(std::uint64_t *bytes)
{
  rlimit lim;
  if(getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
  {
    return false;
  }
  *bytes = static_cast<std::uint64_t>(lim.rlim_cur);
  return true;
}
} // namespace

VolioThread::~VolioThread()
{
  join();
}

void *VolioThread::enter(void *self)
{
  VolioThread *t = static_cast<VolioThread *>(self);
  t->body_(t->arg_, t->index_);
  return nullptr;
}

bool VolioThread::start(void (*body)(void *, int), void *arg, int index)
{
  if(running_)
  {
    return false;
  }
  const std::size_t guard = page_bytes();
  const std::size_t size = kStackBytes;
  void *map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE,
                   -1, 0);
  if(map == MAP_FAILED)
  {
    return false;
  }
  /* Stacks grow down: an overflow meets the guard page, not the heap. */
  if(mprotect(map, guard, PROT_NONE) != 0)
  {
    munmap(map, size);
    return false;
  }
  body_ = body;
  arg_ = arg;
  index_ = index;
  pthread_attr_t attr;
  bool ok = pthread_attr_init(&attr) == 0;
  if(ok)
  {
    ok = pthread_attr_setstack(&attr, static_cast<char *>(map) + guard, size - guard) == 0 &&
         pthread_create(&id_, &attr, &VolioThread::enter, this) == 0;
    pthread_attr_destroy(&attr);
  }
  if(!ok)
  {
    munmap(map, size);
    return false;
  }
  map_ = map;
  map_size_ = size;
  running_ = true;
  return true;
}

void VolioThread::join()
{
  if(!running_)
  {
    return;
  }
  pthread_join(id_, nullptr);
  running_ = false;
  munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
}

int volio_workers_that_fit(int threads, std::size_t per_worker)
{
  if(threads <= 1)
  {
    return 1;
  }
  std::uint64_t limit = 0;
  if(!address_space_limit(&limit))
  {
    return threads;
  }
  /* A worker's bytes beyond what can be had are held at the top, not
   * wrapped round to a small count. */
  const std::uint64_t base = static_cast<std::uint64_t>(kStackBytes) + kOverheadBytes;
  const std::uint64_t each = per_worker > UINT64_MAX - base ? UINT64_MAX : base + per_worker;
  const std::size_t used = mapped_bytes();
  if(used != 0)
  {
    const std::uint64_t taken = static_cast<std::uint64_t>(used) + kCallerReserveBytes;
    if(limit <= taken)
    {
      return 1;
    }
    const std::uint64_t fit = (limit - taken) / each;
    return static_cast<int>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(fit, static_cast<std::uint64_t>(threads))));
  }
  /* Without /proc (a sandbox or chroot) the mapped size is not known: the
   * most workers whose room, with the caller's, can be reserved now.  A
   * count that fits leaves every smaller one room, so halving the interval
   * takes a few reservations, none larger than what the workers would
   * take. */
  int fits = 1, fails = threads + 1;
  while(fails - fits > 1)
  {
    const int mid = fits + (fails - fits) / 2;
    std::int64_t need = 0;
    const bool counted = each <= static_cast<std::uint64_t>(INT64_MAX) &&
                         WlzCheckedMul(mid, static_cast<std::int64_t>(each), &need) &&
                         WlzCheckedAdd(need, static_cast<std::int64_t>(kCallerReserveBytes), &need);
    if(counted && reservable(static_cast<std::uint64_t>(need)))
    {
      fits = mid;
    }
    else
    {
      fails = mid;
    }
  }
  return fits;
}

bool volio_address_space_limited()
{
  std::uint64_t limit = 0;
  return address_space_limit(&limit);
}

std::size_t volio_address_space_left()
{
  std::uint64_t limit = 0;
  if(!address_space_limit(&limit))
  {
    return SIZE_MAX;
  }
  const std::uint64_t used = mapped_bytes();
  if(used == 0 || used >= limit)
  {
    return 0;
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(limit - used, SIZE_MAX));
}

void volio_trim_heap()
{
  malloc_trim(0);
}

void volio_share_one_heap()
{
  static std::once_flag once;
  std::call_once(once, []() { mallopt(M_ARENA_MAX, 1); });
}
