// Allocation failure in the reader and the writer: every allocation that a
// read or write of each seed object makes is failed in turn.  Each must end
// in an error with nothing returned; leaks show in the sanitizer build.
#include <gtest/gtest.h>

#include "AllocFailLoop.h"
#include "WlzFileTestUtil.h"

namespace {

TEST(FileAllocFail, EveryReadOfASeedFailsCleanly)
{
  const wlzt::Seeds seeds = wlzt::SeedObjects();
  for(auto &s : seeds)
  {
    SCOPED_TRACE(s.first);
    WlzErrorNum werr = WLZ_ERR_UNSPECIFIED;
    const wlzt::Bytes bytes = wlzt::WriteBytes(s.second.get(), &werr);
    ASSERT_EQ(werr, WLZ_ERR_NONE);
    wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
      wlzt::ReadStream r(bytes);
      WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
      WlzObject *obj = WlzReadObj(r.fp, &err);
      // A 3D object whose values fail hands back the planes read so far
      // with the error; nothing else comes back with one.
      if(obj == nullptr)
      {
        EXPECT_NE(err, WLZ_ERR_NONE);
      }
      else if(err != WLZ_ERR_NONE)
      {
        EXPECT_EQ(obj->type, WLZ_3D_DOMAINOBJ);
      }
      if(obj && err == WLZ_ERR_NONE)
      {
        EXPECT_EQ(wlzt::DiffObj(obj, s.second.get()), "");
      }
      (void)WlzFreeObj(obj);
      return err;
    });
    EXPECT_TRUE(res.finished);
    EXPECT_GT(res.allocations, 0);
    EXPECT_TRUE(res.silent.empty()) << "first silent failure: " << res.silent.front();
  }
}

TEST(FileAllocFail, EveryWriteOfASeedFailsCleanly)
{
  const wlzt::Seeds seeds = wlzt::SeedObjects();
  for(auto &s : seeds)
  {
    SCOPED_TRACE(s.first);
    wlzaf::AllocFailResult res = wlzaf::AllocFailLoop([&]() {
      wlzt::WriteStream w;
      WlzErrorNum err = WlzWriteObj(w.fp, s.second.get());
      return err;
    });
    EXPECT_TRUE(res.finished);
    EXPECT_TRUE(res.silent.empty()) << "first silent failure: " << res.silent.front();
  }
}

}  // namespace
