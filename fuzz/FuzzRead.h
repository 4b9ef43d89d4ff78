// Reading a fuzz input as an object file, shared by the fuzz targets.  Each
// input is read from a regular file, a memory stream and a stream whose end
// the reader cannot know (as a pipe); any difference between the three in
// error, object or the bytes the writer makes of it aborts, so that a
// reader that answers by the kind of stream is found like a crash.
#ifndef FUZZ_READ_H
#define FUZZ_READ_H
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "WlzFile.h"
#include "WlzStreams.h"

// A few bytes of intervals may ask for as much fill as the machine holds;
// the fuzz targets allow little, so that every input stays quick.
inline const bool kFuzzFillLimitSet = (WlzReadSetFillLimit(int64_t(16) << 20), true);

// The object read from size bytes at data through a memory stream, once
// the other streams have been seen to give the same.
inline WlzObject *FuzzReadObj(const void *data, size_t size, WlzErrorNum *err)
{
  wlzt::StreamRead ref;
  std::string d = wlzt::StreamsDiffer(data, size, &ref);
  if(!d.empty())
  {
    fprintf(stderr, "streams differ: %s\n", d.c_str());
    abort();
  }
  *err = ref.err;
  return ref.obj.release();
}

#endif  // FUZZ_READ_H
