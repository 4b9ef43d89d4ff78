// Walks every allocation failure of one call: runs it with the first
// allocation failing, then the second, and so on, until a run makes fewer
// allocations than the one chosen to fail, so it ran to its end unhindered.
// Each run must turn the failure into an error; releasing what it built is
// checked by the sanitizer build's leak checker.  No test framework here, so
// that any test can use it with its own assertions.
#ifndef WLZ_TEST_ALLOCFAILLOOP_H
#define WLZ_TEST_ALLOCFAILLOOP_H

#include <vector>

#include "AlcFailHookPrivate.h"
#include "WlzError.h"

namespace wlzaf {

struct AllocFailResult
{
  long allocations = 0;     // made by the unhindered run
  std::vector<long> silent; // failed allocations that the call reported as success
  bool finished = false;    // an unhindered run was reached within the limit
};

// Turns the hook off however the run ends.
struct AllocFailGuard
{
  explicit AllocFailGuard(long n) { AlcFailHookSet(n); }
  ~AllocFailGuard() { AlcFailHookSet(0); }
  AllocFailGuard(const AllocFailGuard &) = delete;
  AllocFailGuard &operator=(const AllocFailGuard &) = delete;
};

// run() makes the call, releases whatever it returned, and gives its error.
template <class Run>
AllocFailResult AllocFailLoop(Run run, long limit = 100000)
{
  AllocFailResult res;
  for(long n = 1; n <= limit; ++n)
  {
    WlzErrorNum err;
    long made;
    {
      AllocFailGuard guard(n);
      err = run();
      made = AlcFailHookCount();
    }
    if(made < n)
    {
      res.allocations = made;
      res.finished = true;
      break;
    }
    if(err == WLZ_ERR_NONE)
    {
      res.silent.push_back(n);
    }
  }
  return res;
}

}  // namespace wlzaf

#endif  // WLZ_TEST_ALLOCFAILLOOP_H
