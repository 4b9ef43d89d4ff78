// The same bytes read from the three kinds of stream a caller may hand the
// reader: a regular file (whose end the reader finds with fstat), a memory
// stream (no descriptor; its end is found by seeking) and a stream that can
// neither seek nor tell its size, as a pipe.  StreamsDiffer compares the
// three reads: the error, the object (partial objects that come back with
// an error included) and what the writer makes of each.  No test framework
// here, so that the fuzz targets can use it too.
#ifndef WLZ_TEST_WLZSTREAMS_H
#define WLZ_TEST_WLZSTREAMS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include "WlzFile.h"
#include "WlzTestObjects.h"

namespace wlzt {

enum class StreamKind
{
  File,
  Memory,
  Unsized
};

inline const char *StreamName(StreamKind k)
{
  switch(k)
  {
    case StreamKind::File: return "file";
    case StreamKind::Memory: return "memory stream";
    default: return "stream of unknown length";
  }
}

struct UnsizedSource
{
  const unsigned char *data;
  size_t size, off;
};

inline ssize_t UnsizedRead(void *c, char *buf, size_t n)
{
  UnsizedSource *u = static_cast<UnsizedSource *>(c);
  size_t k = (u->size - u->off < n) ? u->size - u->off : n;
  if(k > 0) std::memcpy(buf, u->data + u->off, k);
  u->off += k;
  return static_cast<ssize_t>(k);
}

// A regular file in memory holding size bytes at data, positioned at its
// start; NULL when it cannot be made.
inline FILE *RegularFileOf(const void *data, size_t size)
{
  int fd = memfd_create("wlz", 0);
  if(fd < 0) return nullptr;
  size_t off = 0;
  while(off < size)
  {
    ssize_t k = write(fd, static_cast<const char *>(data) + off, size - off);
    if(k <= 0)
    {
      close(fd);
      return nullptr;
    }
    off += static_cast<size_t>(k);
  }
  FILE *fp = (lseek(fd, 0, SEEK_SET) == 0) ? fdopen(fd, "rb") : nullptr;
  if(fp == nullptr) close(fd);
  return fp;
}

// One object read from size bytes at data through a stream of kind k;
// *made is false when the stream could not be made.
inline WlzObject *ReadThrough(StreamKind k, const void *data, size_t size, WlzErrorNum *err,
                              bool *made = nullptr)
{
  FILE *fp = nullptr;
  UnsizedSource u = {static_cast<const unsigned char *>(data), size, 0};
  static const char kNone = 0;
  switch(k)
  {
    case StreamKind::File:
      fp = RegularFileOf(data, size);
      break;
    case StreamKind::Memory:
      // fmemopen refuses a size of 0: a memory stream over one byte that
      // is at its end already stands for the empty stream.
      fp = fmemopen(const_cast<void *>(size ? data : &kNone), size ? size : 1, "rb");
      if(fp && size == 0) (void)fgetc(fp), clearerr(fp);
      break;
    case StreamKind::Unsized:
    {
      cookie_io_functions_t io = {&UnsizedRead, nullptr, nullptr, nullptr};
      fp = fopencookie(&u, "rb", io);
      break;
    }
  }
  if(made) *made = fp != nullptr;
  if(fp == nullptr)
  {
    *err = WLZ_ERR_UNSPECIFIED;
    return nullptr;
  }
  WlzObject *obj = WlzReadObj(fp, err);
  fclose(fp);
  return obj;
}

// The bytes the writer makes of obj, and its error.
inline std::string WrittenBytes(WlzObject *obj, WlzErrorNum *err)
{
  char *buf = nullptr;
  size_t size = 0;
  FILE *fp = open_memstream(&buf, &size);
  if(fp == nullptr)
  {
    *err = WLZ_ERR_UNSPECIFIED;
    return std::string();
  }
  *err = WlzWriteObj(fp, obj);
  fclose(fp);
  std::string s(buf ? buf : "", size);
  free(buf);
  return s;
}

// What one read gave: error, object, and the writer's answer for it.
struct StreamRead
{
  WlzErrorNum err = WLZ_ERR_NONE;
  Obj obj;
  WlzErrorNum writeErr = WLZ_ERR_NONE;
  std::string written;
};

inline StreamRead ReadAndWrite(StreamKind k, const void *data, size_t size)
{
  StreamRead r;
  r.obj = Obj(ReadThrough(k, data, size, &r.err));
  r.written = WrittenBytes(r.obj.get(), &r.writeErr);
  return r;
}

// How the reads of size bytes at data from a file and from a stream of
// unknown length differ from the read from a memory stream; empty when
// they agree in error, object and written bytes.  The memory stream's read
// is handed over through *ref when that is given.
inline std::string StreamsDiffer(const void *data, size_t size, StreamRead *ref = nullptr)
{
  StreamRead own;
  StreamRead &m = ref ? *ref : own;
  m = ReadAndWrite(StreamKind::Memory, data, size);
  for(StreamKind k : {StreamKind::File, StreamKind::Unsized})
  {
    StreamRead r = ReadAndWrite(k, data, size);
    std::string d;
    if(r.err != m.err)
      d = "error " + std::to_string(r.err) + " against " + std::to_string(m.err);
    else if(!(d = DiffObj(m.obj.get(), r.obj.get())).empty())
      ;
    else if(r.writeErr != m.writeErr)
      d = "write error " + std::to_string(r.writeErr) + " against " + std::to_string(m.writeErr);
    else if(r.written != m.written)
      d = "written bytes differ";
    if(!d.empty()) return std::string(StreamName(k)) + ": " + d;
  }
  return std::string();
}

}  // namespace wlzt

#endif  // WLZ_TEST_WLZSTREAMS_H
