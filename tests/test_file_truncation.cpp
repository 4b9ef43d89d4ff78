// Every truncation of every seed file, read from a memory stream, a regular
// file and a pipe (whose size the reader cannot know): an end-of-file error,
// or, where the file's layout says so, the object read so far.  Leaks show
// under LeakSanitizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "WlzFileTestUtil.h"

using wlzt::Bytes;

namespace {

enum class Kind { Memory, File, Pipe };

FILE *Open(const Bytes &b, Kind kind, Bytes *keep)
{
  switch(kind)
  {
    case Kind::Memory:
      *keep = b;
      return keep->empty() ? tmpfile() : fmemopen(keep->data(), keep->size(), "rb");
    case Kind::File:
    {
      FILE *f = tmpfile();
      if(!b.empty()) fwrite(b.data(), 1, b.size(), f);
      rewind(f);
      return f;
    }
    case Kind::Pipe:
    {
      int fd[2];
      if(pipe(fd) != 0) return nullptr;
      // Seed files are far below a pipe's capacity.
      if(!b.empty() && write(fd[1], b.data(), b.size()) != static_cast<ssize_t>(b.size()))
        return nullptr;
      close(fd[1]);
      return fdopen(fd[0], "rb");
    }
  }
  return nullptr;
}

// Where the trailing property list of an object's record begins, which is
// read without error report; the length of the record otherwise.
size_t PropertyListStart(WlzObject *obj, size_t full)
{
  switch(obj->type)
  {
    case WLZ_TRANS_OBJ:
      // The inner object's own property list comes first.
      return 130 + PropertyListStart(obj->values.obj, full);
    case WLZ_2D_DOMAINOBJ:
    case WLZ_3D_DOMAINOBJ:
    {
      WlzPropertyList *keep = obj->plist;
      obj->plist = nullptr;
      size_t n = wlzt::WriteBytes(obj).size() - 1;
      obj->plist = keep;
      return n;
    }
    case WLZ_PROPERTY_OBJ:
      return 1;
    default:
      return full;
  }
}

TEST(FileTruncation, EveryPrefixOfEverySeed)
{
  auto seeds = wlzt::SeedObjects();
  for(auto &s : seeds)
  {
    Bytes full = wlzt::WriteBytes(s.second.get());
    size_t plistAt = PropertyListStart(s.second.get(), full.size());
    for(Kind kind : {Kind::Memory, Kind::File, Kind::Pipe})
    {
      for(size_t n = 0; n < full.size(); ++n)
      {
        SCOPED_TRACE(s.first + " cut to " + std::to_string(n) + " bytes, stream kind " +
                     std::to_string(static_cast<int>(kind)));
        Bytes keep;
        FILE *fp = Open(Bytes(full.begin(), full.begin() + n), kind, &keep);
        ASSERT_NE(fp, nullptr);
        WlzErrorNum err;
        wlzt::Obj obj(WlzReadObj(fp, &err));
        fclose(fp);
        if(n == 0)
        {
          EXPECT_EQ(err, WLZ_ERR_READ_EOF);
        }
        else if(n >= plistAt)
        {
          // Only the property list is cut: the object stands.
          EXPECT_EQ(err, WLZ_ERR_NONE);
          EXPECT_NE(obj.get(), nullptr);
        }
        else
        {
          EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
          // A 3D object cut in its voxel values comes back with the error.
          if(obj)
          {
            EXPECT_EQ(obj->type, WLZ_3D_DOMAINOBJ);
          }
        }
      }
    }
  }
}

}  // namespace
