// Helpers for the object-file tests, benchmarks and the fuzz seed
// generator: byte builders and memory streams, beside the objects of
// WlzTestObjects.h.  No test framework here, so that the seed generator can
// use it too.
#ifndef WLZ_TEST_WLZFILETESTUTIL_H
#define WLZ_TEST_WLZFILETESTUTIL_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "WlzFile.h"
#include "WlzTestObjects.h"

namespace wlzt {

using Bytes = std::vector<unsigned char>;

// ------------------------------------------------------------ byte builder
struct B
{
  Bytes b;
  B &u8(int v) { b.push_back(static_cast<unsigned char>(v & 0xff)); return *this; }
  B &i16(int v) { u8(v); return u8(v >> 8); }
  B &i32(int32_t v)
  {
    uint32_t u = static_cast<uint32_t>(v);
    for(int s = 0; s < 32; s += 8) u8(static_cast<int>((u >> s) & 0xff));
    return *this;
  }
  B &f64(double d)
  {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for(int s = 0; s < 64; s += 8) u8(static_cast<int>((u >> s) & 0xff));
    return *this;
  }
  // The file float: the IEEE single with its exponent raised by 2 and its
  // halves exchanged.
  B &f32v(float f)
  {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    u += 0x01000000u;
    return i32(static_cast<int32_t>((u << 16) | (u >> 16)));
  }
  B &raw(const Bytes &o) { b.insert(b.end(), o.begin(), o.end()); return *this; }
  B &str(const std::string &s)
  {
    i32(static_cast<int32_t>(s.size()));
    for(char c : s) u8(c);
    return *this;
  }
};

// --------------------------------------------------------------- streams
// A read stream over a copy of the bytes; the copy lives with the stream.
struct ReadStream
{
  Bytes data;
  FILE *fp = nullptr;
  explicit ReadStream(const Bytes &b) : data(b)
  {
    if(data.empty())
    {
      // fmemopen refuses a zero size: an empty temporary file instead.
      fp = tmpfile();
    }
    else
    {
      fp = fmemopen(data.data(), data.size(), "rb");
    }
  }
  ~ReadStream() { if(fp) fclose(fp); }
  long pos() const { return ftell(fp); }
  ReadStream(const ReadStream &) = delete;
  ReadStream &operator=(const ReadStream &) = delete;
};

// A write stream that accepts at most `limit` bytes and then fails every
// write, unbuffered, so that each failed write is seen at once.
struct WriteStream
{
  Bytes data;
  size_t limit;
  FILE *fp = nullptr;
  static ssize_t Write(void *c, const char *buf, size_t n)
  {
    WriteStream *w = static_cast<WriteStream *>(c);
    size_t room = (w->data.size() < w->limit) ? w->limit - w->data.size() : 0;
    size_t k = (n < room) ? n : room;
    w->data.insert(w->data.end(), buf, buf + k);
    return (k == 0 && n > 0) ? -1 : static_cast<ssize_t>(k);
  }
  explicit WriteStream(size_t lim = SIZE_MAX) : limit(lim)
  {
    cookie_io_functions_t io = {nullptr, &WriteStream::Write, nullptr, nullptr};
    fp = fopencookie(this, "wb", io);
    setvbuf(fp, nullptr, _IONBF, 0);
  }
  ~WriteStream() { if(fp) fclose(fp); }
  WriteStream(const WriteStream &) = delete;
  WriteStream &operator=(const WriteStream &) = delete;
};

// Lowers the fill limit of the reads within one scope, so that a test of
// wide gaps needs no more memory than it means to.
struct FillLimit
{
  explicit FillLimit(int64_t bytes) : saved(WlzReadFillLimit()) { WlzReadSetFillLimit(bytes); }
  ~FillLimit() { WlzReadSetFillLimit(saved); }
  FillLimit(const FillLimit &) = delete;
  FillLimit &operator=(const FillLimit &) = delete;
  const int64_t saved;
};

inline Bytes WriteBytes(WlzObject *obj, WlzErrorNum *err = nullptr)
{
  WriteStream w;
  WlzErrorNum e = WlzWriteObj(w.fp, obj);
  fflush(w.fp);
  if(err) *err = e;
  return w.data;
}

inline WlzObject *ReadBytes(const Bytes &b, WlzErrorNum *err, long *used = nullptr)
{
  ReadStream r(b);
  WlzObject *obj = WlzReadObj(r.fp, err);
  if(used) *used = r.pos();
  return obj;
}

// The same, owned.
inline Obj ReadOwned(const Bytes &b, WlzErrorNum *err, long *used = nullptr)
{
  return Obj(ReadBytes(b, err, used));
}

// A plane domain written and read back; the reader's error through err.
inline WlzPlaneDomain *PlaneDomainRoundTrip(WlzPlaneDomain *p, WlzErrorNum *err)
{
  WriteStream w;
  *err = WlzWritePlaneDomain(w.fp, p);
  if(*err != WLZ_ERR_NONE) return nullptr;
  ReadStream r(w.data);
  return WlzReadPlaneDomain(r.fp, err);
}

// One object read from the read end of a real pipe that a thread fills with
// b and then closes, so that the reader cannot know where the stream ends.
// What the reader leaves is drained, so that the writer always finishes;
// *used (when given) is the number of bytes the read took.
inline Obj ReadFromPipe(const Bytes &b, WlzErrorNum *err, size_t *used = nullptr)
{
  if(used) *used = 0;
  int fd[2];
  if(pipe(fd) != 0)
  {
    *err = WLZ_ERR_UNSPECIFIED;
    return Obj(nullptr);
  }
  std::thread writer([&b, w = fd[1]] {
    size_t off = 0;
    while(off < b.size())
    {
      ssize_t k = write(w, b.data() + off, b.size() - off);
      if(k <= 0) break;
      off += static_cast<size_t>(k);
    }
    close(w);
  });
  FILE *fp = fdopen(fd[0], "rb");
  Obj obj(WlzReadObj(fp, err));
  char sink[4096];
  size_t left = 0, k;
  while((k = fread(sink, 1, sizeof sink, fp)) > 0) left += k;
  if(used) *used = b.size() - left;
  fclose(fp);
  writer.join();
  return obj;
}

}  // namespace wlzt

#endif  // WLZ_TEST_WLZFILETESTUTIL_H
