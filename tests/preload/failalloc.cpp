/*
 * An allocator wrapper loaded into a program with LD_PRELOAD, which makes
 * one chosen allocation of the program's main thread, or of its other
 * threads, fail as a full memory would: malloc, calloc, realloc and the
 * aligned forms answer NULL with errno ENOMEM, and operator new calls the
 * program's new handler or throws std::bad_alloc (its nothrow forms answer
 * NULL).  Each allocation is counted once, whether operator new reaches
 * malloc (the C++ library's) or not (a sanitizer's).
 *
 *   FAILALLOC_MAIN=n    the n-th allocation of the main thread fails
 *   FAILALLOC_WORKER=n  the n-th allocation made by any other thread fails
 *   FAILALLOC_REPORT=f  at a normal exit, "main M worker W\n" is written to
 *                       f: how many allocations each kind of thread made
 *   FAILALLOC_TRACE=1   the failing allocation prints where it was made
 *                       on standard error
 *
 * Counting starts when the program's main is entered, and on a thread the
 * program starts when its start routine is entered: what the system's
 * libraries do while they are loaded, and a sanitizer's runtime while it
 * sets up a thread, is theirs (some of them end the process by design when
 * memory fails them there).  The same n names the
 * same allocation in every run of one binary with the same input (for the
 * main thread; the workers' allocations interleave as the threads are
 * scheduled).  It forwards to the allocator that follows it in the search
 * order, the C library's or a sanitizer's.
 */
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <new>

using std::atomic_int;
using std::atomic_long;
using std::atomic_size_t;

static void *(*next_malloc)(size_t);
static void *(*next_calloc)(size_t, size_t);
static void *(*next_realloc)(void *, size_t);
static void (*next_free)(void *);
static int (*next_posix_memalign)(void **, size_t, size_t);
static void *(*next_aligned_alloc)(size_t, size_t);
static void *(*next_memalign)(size_t, size_t);

static long fail_main, fail_worker, trace;
static atomic_long made_main, made_worker;
static int ready;
static atomic_int counting;
/* Inside operator new, whose own call of malloc is not counted again. */
static thread_local int inside_new;
/* The thread runs the program's code: main, or a thread's start routine. */
static thread_local int program_thread;

/* dlsym itself may allocate before the forwarders are known; those few
 * blocks come from here and are never given back. */
static unsigned char early[1 << 16] __attribute__((aligned(64)));
static atomic_size_t early_used;

static void *early_alloc(size_t n)
{
  const size_t size = (n + 63) & ~(size_t)63;
  const size_t at = early_used.fetch_add(size);
  return (at + size <= sizeof early) ? early + at : NULL;
}

static int is_early(const void *p)
{
  return (const unsigned char *)p >= early && (const unsigned char *)p < early + sizeof early;
}

static long env_long(const char *name)
{
  const char *s = getenv(name);
  return s ? strtol(s, NULL, 10) : 0;
}

static void init(void)
{
  static atomic_int started;
  if(started.exchange(1))
  {
    return;
  }
  next_malloc = (void *(*)(size_t))dlsym(RTLD_NEXT, "malloc");
  next_calloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
  next_realloc = (void *(*)(void *, size_t))dlsym(RTLD_NEXT, "realloc");
  next_free = (void (*)(void *))dlsym(RTLD_NEXT, "free");
  next_posix_memalign = (int (*)(void **, size_t, size_t))dlsym(RTLD_NEXT, "posix_memalign");
  next_aligned_alloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "aligned_alloc");
  next_memalign = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "memalign");
  ready = 1;
}

/* True when this allocation is the one chosen to fail. */
static bool fails(void)
{
  if(!ready || !counting.load() || inside_new || !program_thread)
  {
    return 0;
  }
  const bool failing = (syscall(SYS_gettid) == getpid()) ? made_main.fetch_add(1) + 1 == fail_main
                                                          : made_worker.fetch_add(1) + 1 == fail_worker;
  if(failing && trace)
  {
    void *frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), 2);
  }
  return failing;
}

extern "C" {

void *malloc(size_t n)
{
  init();
  if(!next_malloc)
  {
    return early_alloc(n);
  }
  if(fails())
  {
    errno = ENOMEM;
    return NULL;
  }
  return next_malloc(n);
}

void *calloc(size_t m, size_t n)
{
  init();
  if(!next_calloc)
  {
    /* The early block is zero and never reused. */
    return (n && m > SIZE_MAX / n) ? NULL : early_alloc(m * n);
  }
  if(fails())
  {
    errno = ENOMEM;
    return NULL;
  }
  return next_calloc(m, n);
}

void *realloc(void *p, size_t n)
{
  init();
  if(is_early(p))
  {
    void *q = malloc(n);
    if(q)
    {
      /* The early block holds at least what was asked of it, and no more
       * than the rest of the arena. */
      const size_t room = (size_t)(early + sizeof early - (unsigned char *)p);
      memcpy(q, p, n < room ? n : room);
    }
    return q;
  }
  if(!next_realloc)
  {
    return NULL;
  }
  if(fails())
  {
    errno = ENOMEM;
    return NULL;
  }
  return next_realloc(p, n);
}

void free(void *p)
{
  if(p == NULL || is_early(p))
  {
    return;
  }
  init();
  if(next_free)
  {
    next_free(p);
  }
}

int posix_memalign(void **out, size_t align, size_t n)
{
  init();
  if(!next_posix_memalign)
  {
    return ENOMEM;
  }
  if(fails())
  {
    return ENOMEM;
  }
  return next_posix_memalign(out, align, n);
}

void *aligned_alloc(size_t align, size_t n)
{
  init();
  if(!next_aligned_alloc || fails())
  {
    errno = ENOMEM;
    return NULL;
  }
  return next_aligned_alloc(align, n);
}

void *memalign(size_t align, size_t n)
{
  init();
  if(!next_memalign || fails())
  {
    errno = ENOMEM;
    return NULL;
  }
  return next_memalign(align, n);
}

/* The program's main, entered through the C library's start routine. */
typedef int (*main_fn)(int, char **, char **);
static main_fn program_main;

static int counted_main(int argc, char **argv, char **envp)
{
  /* Read here: a sanitizer's runtime allocates before the environment is
   * set up. */
  fail_main = env_long("FAILALLOC_MAIN");
  fail_worker = env_long("FAILALLOC_WORKER");
  trace = env_long("FAILALLOC_TRACE");
  counting.store(1);
  program_thread = 1;
  return program_main(argc, argv, envp);
}

struct Start
{
  void *(*routine)(void *);
  void *arg;
};

static void *counted_start(void *p)
{
  Start s = *static_cast<Start *>(p);
  ++inside_new;
  free(p);
  --inside_new;
  program_thread = 1;
  return s.routine(s.arg);
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *), void *arg)
{
  typedef int (*create_fn)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
  static create_fn next = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
  ++inside_new;
  Start *s = static_cast<Start *>(malloc(sizeof(Start)));
  --inside_new;
  if(s == nullptr)
  {
    return EAGAIN;
  }
  *s = Start{routine, arg};
  const int made = next(thread, attr, counted_start, s);
  if(made != 0)
  {
    free(s);
  }
  return made;
}

int __libc_start_main(main_fn main, int argc, char **argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void *stack_end)
{
  typedef int (*start_fn)(main_fn, int, char **, void (*)(void), void (*)(void), void (*)(void), void *);
  start_fn next = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
  program_main = main;
  return next(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

}  // extern "C"

/* operator new as the C++ library's: on failure the new handler, when the
 * program set one, else std::bad_alloc.  Otherwise the one that follows
 * in the search order makes the block, so that its operator delete frees
 * it. */
template <class Next>
static Next next_of(const char *name)
{
  init();
  return reinterpret_cast<Next>(dlsym(RTLD_NEXT, name));
}

static void *new_failed()
{
  if(std::new_handler h = std::get_new_handler())
  {
    h();
  }
  throw std::bad_alloc();
}

struct Inside
{
  Inside() { ++inside_new; }
  ~Inside() { --inside_new; }
};

template <class Fn, class... Args>
static void *forward_new(Fn next, Args &&...args)
{
  Inside in;
  return next(args...);
}

void *operator new(std::size_t n)
{
  static auto next = next_of<void *(*)(std::size_t)>("_Znwm");
  return (inside_new == 0 && fails()) ? new_failed() : forward_new(next, n);
}

void *operator new[](std::size_t n)
{
  static auto next = next_of<void *(*)(std::size_t)>("_Znam");
  return (inside_new == 0 && fails()) ? new_failed() : forward_new(next, n);
}

void *operator new(std::size_t n, std::align_val_t a)
{
  static auto next = next_of<void *(*)(std::size_t, std::align_val_t)>("_ZnwmSt11align_val_t");
  return (inside_new == 0 && fails()) ? new_failed() : forward_new(next, n, a);
}

void *operator new[](std::size_t n, std::align_val_t a)
{
  static auto next = next_of<void *(*)(std::size_t, std::align_val_t)>("_ZnamSt11align_val_t");
  return (inside_new == 0 && fails()) ? new_failed() : forward_new(next, n, a);
}

static void *nothrow_failed() noexcept
{
  try
  {
    return new_failed();
  }
  catch(const std::bad_alloc &)
  {
    return nullptr;
  }
}

void *operator new(std::size_t n, const std::nothrow_t &t) noexcept
{
  static auto next = next_of<void *(*)(std::size_t, const std::nothrow_t &)>("_ZnwmRKSt9nothrow_t");
  return (inside_new == 0 && fails()) ? nothrow_failed() : forward_new(next, n, t);
}

void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept
{
  static auto next = next_of<void *(*)(std::size_t, const std::nothrow_t &)>("_ZnamRKSt9nothrow_t");
  return (inside_new == 0 && fails()) ? nothrow_failed() : forward_new(next, n, t);
}

__attribute__((destructor)) static void report(void)
{
  const char *path = getenv("FAILALLOC_REPORT");
  if(path == NULL)
  {
    return;
  }
  FILE *f = fopen(path, "w");
  if(f != NULL)
  {
    fprintf(f, "main %ld worker %ld\n", made_main.load(), made_worker.load());
    fclose(f);
  }
}
