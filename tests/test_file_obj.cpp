// Object records and the dispatch: whole files, round trips, nesting and
// write failures.
#include <gtest/gtest.h>

#include "WlzFilePrivate.h"
#include "WlzFileTestUtil.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

Bytes Affine2DRecord()
{
  B b;
  b.u8(1);
  for(int i = 0; i < 16; ++i) b.f64(i == 0 || i == 5 || i == 10 || i == 15);
  return b.b;
}

TEST(FileObj, ShortFiles)
{
  struct Case { Bytes b; WlzErrorNum err; int type; long used; } cases[] = {
      {{}, WLZ_ERR_READ_EOF, -1, 0},
      {{0}, WLZ_ERR_EOO, -1, 1},
      {{7}, WLZ_ERR_OBJECT_TYPE, -1, 1},
      {{12, 1, 2}, WLZ_ERR_OBJECT_TYPE, -1, 1},   // convex hulls are written only
      {{14, 1, 2}, WLZ_ERR_OBJECT_TYPE, -1, 1},
      {{15, 0}, WLZ_ERR_EOO, -1, 2},
      {{129}, WLZ_ERR_OBJECT_TYPE, -1, 1},
      {{127, 5}, WLZ_ERR_NONE, WLZ_EMPTY_OBJ, 1},
      {B().u8(3).u8(0).u8(127).u8(0).b, WLZ_ERR_EOO, -1, 2},  // no transform
      {B().u8(3).raw(Affine2DRecord()).u8(0).u8(0).b, WLZ_ERR_EOO, -1, 131},
      {B().u8(63).raw(Affine2DRecord()).b, WLZ_ERR_NONE, WLZ_AFFINE_TRANS, 130},
      {B().u8(110).u8(0).b, WLZ_ERR_NONE, WLZ_PROPERTY_OBJ, 2},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    long used;
    wlzt::Obj obj(wlzt::ReadBytes(c.b, &err, &used));
    EXPECT_EQ(err, c.err) << "first byte " << (c.b.empty() ? -1 : c.b[0]);
    EXPECT_EQ(obj ? static_cast<int>(obj->type) : -1, c.type);
    EXPECT_EQ(used, c.used) << "nothing after the failing record is read";
    if(obj)
    {
      EXPECT_EQ(obj->linkcount, 0);
      EXPECT_EQ(obj->domain.core == nullptr, c.type != WLZ_AFFINE_TRANS);
      EXPECT_EQ(obj->values.core, nullptr);
      EXPECT_EQ(obj->plist, nullptr);
    }
  }
}

TEST(FileObj, ReadArgumentsAndEndOfFile)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  EXPECT_EQ(WlzReadObj(nullptr, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_NULL);
  ReadStream r(Bytes{127});
  fgetc(r.fp);
  fgetc(r.fp);
  ASSERT_TRUE(feof(r.fp));
  EXPECT_EQ(WlzReadObj(r.fp, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_READ_EOF);
  EXPECT_EQ(WlzWriteObj(nullptr, nullptr), WLZ_ERR_PARAM_NULL);
}

TEST(FileObj, WrittenBytesOfSmallObjects)
{
  WlzErrorNum err;
  WlzDomain dom;
  WlzValues vals;
  dom.core = nullptr;
  vals.core = nullptr;
  EXPECT_EQ(wlzt::WriteBytes(nullptr, &err), Bytes{0});
  EXPECT_EQ(err, WLZ_ERR_NONE);

  wlzt::Obj empty(WlzObjNew(WLZ_EMPTY_OBJ, dom, vals, nullptr, nullptr, nullptr));
  EXPECT_EQ(wlzt::WriteBytes(empty.get(), &err), Bytes{127});
  EXPECT_EQ(err, WLZ_ERR_NONE);
  // No body for this type: refused before its type byte.
  empty->type = WLZ_3D_POLYGON;
  EXPECT_EQ(wlzt::WriteBytes(empty.get(), &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_OBJECT_TYPE);
  empty->type = WLZ_EMPTY_OBJ;

  dom.t = WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE, nullptr);
  wlzt::Obj aff(WlzObjNew(WLZ_AFFINE_TRANS, dom, vals, nullptr, nullptr, nullptr));
  EXPECT_EQ(wlzt::WriteBytes(aff.get(), &err), B().u8(63).raw(Affine2DRecord()).b)
      << "no property list after an affine transform";

  // A transformed object without a transform would read back as no object:
  // it is refused, and nothing is written.
  dom.t = nullptr;
  vals.obj = WlzObjNew(WLZ_EMPTY_OBJ, dom, vals, nullptr, nullptr, nullptr);
  wlzt::Obj trans(WlzObjNew(WLZ_TRANS_OBJ, dom, vals, nullptr, nullptr, nullptr));
  EXPECT_EQ(wlzt::WriteBytes(trans.get(), &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(wlzt::ReadOwned(Bytes{3, 0, 127, 0}, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_EOO);
}

// The two complete example files reproduced byte for byte, from objects
// built in memory, and read back into the same objects.
TEST(FileObj, ExampleFiles)
{
  const Bytes file2d = B().u8(1)
                           .u8(1).i32(0).i32(0).i32(0).i32(1)
                           .i32(1)
                           .i32(0).i32(1)
                           .u8(3).u8(3).i32(0).u8(5).u8(6)
                           .u8(0).b;
  ASSERT_EQ(file2d.size(), 39u);
  wlzt::Obj o2(wlzt::MakeIntvl2D(WLZ_GREY_UBYTE, 0, 0, 1, {{{0, 1}}},
                                     [](int, int k) { return 5.0 + k; }));
  WlzErrorNum err;
  EXPECT_EQ(wlzt::WriteBytes(o2.get(), &err), file2d);
  wlzt::Obj r2(wlzt::ReadBytes(file2d, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(o2.get(), r2.get()), "");
  EXPECT_EQ(r2->domain.i->linkcount, 1);
  EXPECT_EQ(r2->values.core->linkcount, 1);

  const Bytes file3d = B().u8(2)
                           .u8(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
                           .raw({0x80, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0x80, 0x40, 0, 0})
                           .raw({0, 1, 0, 0})
                           .u8(2).i32(0).i32(0).i32(0).i32(0)
                           .u8(1).i32(0)
                           .u8(3).u8(3).i32(0).u8(42)
                           .u8(0).b;
  ASSERT_EQ(file3d.size(), 72u);
  wlzt::Obj o3(wlzt::Obj3D(0, {wlzt::MakeRect2D(WLZ_GREY_UBYTE, 0, 0, 0, 0,
                                                      [](int, int) { return 42.0; })},
                                wlzt::Pixel(WLZ_GREY_INT, 0)));
  o3->domain.p->voxelSize[1] = o3->domain.p->voxelSize[2] = 1.0f;
  EXPECT_EQ(wlzt::WriteBytes(o3.get(), &err), file3d);
  wlzt::Obj r3(wlzt::ReadBytes(file3d, &err));
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(wlzt::DiffObj(o3.get(), r3.get()), "");
  EXPECT_TRUE(wlzt::PixelEqual(r3->values.vox->background, wlzt::Pixel(WLZ_GREY_UBYTE, 0)))
      << "the background comes from the plane's table";
  EXPECT_EQ(r3->values.vox->planeValues[0].core->linkcount, 1);
  EXPECT_EQ(wlzt::WriteBytes(r3.get(), &err), file3d);
}

// Every seed object reads back equal, uses all its bytes, and writes again
// to the same bytes.
TEST(FileObj, RoundTrips)
{
  auto seeds = wlzt::SeedObjects();
  for(auto &s : seeds)
  {
    SCOPED_TRACE(s.first);
    WlzErrorNum err;
    Bytes b = wlzt::WriteBytes(s.second.get(), &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    long used;
    wlzt::Obj r(wlzt::ReadBytes(b, &err, &used));
    ASSERT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(used, static_cast<long>(b.size()));
    EXPECT_EQ(wlzt::DiffObj(s.second.get(), r.get()), "");
    // A model read back is rebuilt by the construction, which may number
    // it differently; it is compared by its simplices above.
    if(s.second->type != WLZ_CONTOUR)
    {
      EXPECT_EQ(wlzt::WriteBytes(r.get(), &err), b);
    }
  }
}

// A stream that refuses bytes from any point on gives a write error, never
// success: the type byte of the object (and the 0 of no object) as
// WLZ_ERR_WRITE_EOF, everything else at least as a write error.
TEST(FileObj, EveryFailedWriteIsReported)
{
  auto seeds = wlzt::SeedObjects();
  for(auto &s : seeds)
  {
    SCOPED_TRACE(s.first);
    Bytes full = wlzt::WriteBytes(s.second.get());
    for(size_t limit = 0; limit < full.size(); ++limit)
    {
      WriteStream w(limit);
      WlzErrorNum err = WlzWriteObj(w.fp, s.second.get());
      if(limit == 0)
        EXPECT_EQ(err, WLZ_ERR_WRITE_EOF);
      else
        EXPECT_TRUE(err == WLZ_ERR_WRITE_INCOMPLETE || err == WLZ_ERR_WRITE_EOF)
            << "limit " << limit << " gave " << err;
    }
  }
  WriteStream w(0);
  EXPECT_EQ(WlzWriteObj(w.fp, nullptr), WLZ_ERR_WRITE_EOF);
}

TEST(FileObj, NestingIsLimited)
{
  auto nested = [](int depth) {
    B b;
    for(int i = 0; i < depth; ++i) b.u8(3).raw(Affine2DRecord());
    b.u8(127);
    for(int i = 0; i < depth; ++i) b.u8(0);
    return b.b;
  };
  WlzErrorNum err;
  WlzObject *ok = wlzt::ReadBytes(nested(WLZ_FILE_MAX_NESTING), &err);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(wlzt::WriteBytes(ok, &err), nested(WLZ_FILE_MAX_NESTING));
  EXPECT_EQ(err, WLZ_ERR_NONE);

  EXPECT_EQ(wlzt::ReadBytes(nested(WLZ_FILE_MAX_NESTING + 1), &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
  EXPECT_EQ(wlzt::ReadBytes(nested(1000), &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);

  // The writer refuses what the reader would, before anything is written,
  // and a cycle of objects too.
  WlzDomain dom;
  WlzValues vals;
  dom.t = WlzAffineTransformNew(WLZ_TRANSFORM_2D_AFFINE, nullptr);
  vals.obj = ok;
  WlzObject *deeper = WlzObjNew(WLZ_TRANS_OBJ, dom, vals, nullptr, nullptr, nullptr);
  EXPECT_EQ(wlzt::WriteBytes(deeper, &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
  WlzObject *inner = deeper->values.obj;
  deeper->values.obj = deeper;
  EXPECT_EQ(wlzt::WriteBytes(deeper, &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_OBJECT_DATA);
  deeper->values.obj = inner;
  WlzFreeObj(deeper);
}

// A transformed object whose inner object fails, or comes back with an error,
// gives no object and that error; nothing leaks.
TEST(FileObj, FailingInnerObjects)
{
  WlzErrorNum err;
  Bytes bad2d = B().u8(1).u8(2).i32(0).i32(0).i32(0).i32(0).u8(3).u8(3).i32(0).b;  // value missing
  EXPECT_EQ(wlzt::ReadBytes(B().u8(3).raw(Affine2DRecord()).raw(bad2d).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);

  // Alone, the 3D object with failing voxel values comes back with its error.
  Bytes bad3d = B().u8(2).u8(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
                    .raw(Bytes(12, 0)).raw(Bytes(4, 0))
                    .u8(2).i32(0).i32(0).i32(0).i32(0)
                    .u8(2).i32(0).b;  // voxel-value type 2
  wlzt::Obj o(wlzt::ReadBytes(bad3d, &err));
  EXPECT_EQ(err, WLZ_ERR_VOXELVALUES_TYPE);
  EXPECT_NE(o, nullptr);
  // Inside a transformed object it stops the read.
  EXPECT_EQ(wlzt::ReadBytes(B().u8(3).raw(Affine2DRecord()).raw(bad3d).u8(0).b, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_VOXELVALUES_TYPE);

  // A plane domain whose second plane fails gives no 3D object: what
  // follows cannot be read in step.
  Bytes badPlanes = B().u8(2).u8(1).i32(0).i32(1).i32(0).i32(0).i32(0).i32(0)
                        .raw(Bytes(12, 0)).raw(Bytes(8, 0))
                        .u8(2).i32(0).i32(0).i32(0).i32(0)
                        .u8(2).i32(0).i32(-1).i32(0).i32(0)  // reversed lines
                        .u8(0).u8(0).b;
  EXPECT_EQ(wlzt::ReadBytes(badPlanes, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
}

}  // namespace
