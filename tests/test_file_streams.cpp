// The same bytes read from a regular file, a memory stream, a stream that
// cannot tell its length and a real pipe give the same answer: the same
// error, the same object (a partial object that comes back with its error
// included) and the same bytes when that object is written again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "WlzFileTestUtil.h"
#include "WlzStreams.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadFromPipe;

namespace {

// Planes of a 3D object that have a domain.
int PlanesWithDomain(WlzObject *obj)
{
  int n = 0;
  const WlzPlaneDomain *p = obj->domain.p;
  for(int i = 0; i <= p->lastPlane - p->firstPlane; ++i) n += p->domains[i].core != nullptr;
  return n;
}

int PropertyCount(WlzObject *obj)
{
  return (obj && obj->plist) ? AlcDLPListCount(obj->plist->list, nullptr) : 0;
}

Bytes SeedFile(const std::string &name)
{
  for(auto &s : wlzt::SeedObjects())
    if(s.first == name) return wlzt::WriteBytes(s.second.get());
  return Bytes();
}

Bytes Cut(Bytes b, size_t n)
{
  b.resize(n);
  return b;
}

struct Case
{
  std::string what;
  Bytes bytes;
  WlzErrorNum err;
  // What the object must be (nullptr: no object).
  std::function<bool(WlzObject *)> check;
};

std::vector<Case> Cases()
{
  std::vector<Case> cases;
  // A 2D object without values whose forty name properties are cut short
  // inside the fourth, fewer bytes than entries: the three before it are
  // kept, and a damaged list never costs the object.
  B named;
  named.u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_RECT).i32(0).i32(1).i32(0).i32(2).u8(0);
  named.u8(2).i32(40);
  for(int i = 0; i < 40; ++i) named.u8(WLZ_PROPERTY_NAME).str("p" + std::to_string(i % 10));
  cases.push_back({"forty names cut in the fourth", Cut(named.b, 19 + 5 + 3 * 7 + 3), WLZ_ERR_NONE,
                   [](WlzObject *o) { return o && o->values.core == nullptr && PropertyCount(o) == 3; }});
  // A property object whose count promises more entries than follow.
  cases.push_back({"a count past the entries",
                   B().u8(WLZ_PROPERTY_OBJ).u8(2).i32(100).u8(WLZ_PROPERTY_NAME).str("a").u8(0).b,
                   WLZ_ERR_NONE, [](WlzObject *o) { return o && PropertyCount(o) == 1; }});
  // 3D objects cut inside their voxel values: the voxel table comes back
  // with the planes before the damage, the failing plane without its
  // domain.
  const Bytes volFloat = SeedFile("vol_float"), volUbyte = SeedFile("vol_ubyte");
  for(size_t n = 81; n <= 86; ++n)
    cases.push_back({"vol_float cut at " + std::to_string(n), Cut(volFloat, n), WLZ_ERR_READ_INCOMPLETE,
                     [](WlzObject *o) { return o && o->values.core && PlanesWithDomain(o) == 1; }});
  for(size_t n = 155; n <= 162; ++n)
    cases.push_back({"vol_ubyte cut at " + std::to_string(n), Cut(volUbyte, n), WLZ_ERR_READ_INCOMPLETE,
                     [](WlzObject *o) { return o && o->values.core && PlanesWithDomain(o) == 2; }});
  // Counts that pass the end of the stream, where the first item is bad:
  // its error, as reading item by item finds it.
  cases.push_back({"compound of 514 members, the first of type 32",
                   B().u8(WLZ_COMPOUND_ARR_2).u8(1).i32(0x202).u8(0x20).b, WLZ_ERR_OBJECT_TYPE, nullptr});
  B contour;
  contour.u8(WLZ_CONTOUR).u8(WLZ_CONTOUR).u8(WLZ_GMMOD_2D).u8(0).i32(2).i32(1025);
  contour.f64(0).f64(0).f64(1).f64(1);
  contour.i32(0).i32(5);  // a vertex number past the vertices
  for(int i = 1; i < 1024; ++i) contour.i32(0).i32(1);
  cases.push_back({"contour of 1025 edges, the first bad", contour.b, WLZ_ERR_GMELM_DATA, nullptr});
  // The same cut after ten edges: the bad edge is whole, and tells first.
  cases.push_back({"contour of 1025 edges, the first bad, cut after ten",
                   Cut(contour.b, 4 + 8 + 32 + 10 * 8), WLZ_ERR_GMELM_DATA, nullptr});
  B shortContour;
  shortContour.u8(WLZ_CONTOUR).u8(WLZ_CONTOUR).u8(WLZ_GMMOD_2D).u8(0).i32(2).i32(3);
  shortContour.f64(0).f64(0).f64(1).f64(1).i32(0).i32(1).i32(1);
  cases.push_back({"contour cut inside its second edge", shortContour.b, WLZ_ERR_READ_INCOMPLETE,
                   nullptr});
  B planes;
  planes.u8(WLZ_3D_DOMAINOBJ).u8(WLZ_PLANEDOMAIN_DOMAIN).i32(0).i32(99).i32(0).i32(0).i32(0).i32(0);
  planes.f32v(1).f32v(1).f32v(1);
  for(int i = 0; i < 100; ++i) planes.f32v(0);
  planes.u8(WLZ_INTERVALDOMAIN_RECT).i32(5).i32(0).i32(0).i32(0);  // reversed lines
  cases.push_back({"100 planes, the first with reversed bounds", planes.b, WLZ_ERR_PARAM_DATA, nullptr});
  // A 3D warp's match records are read one by one: where the planes
  // promise more records than bytes follow, the first record's own fault
  // tells, here a record without points.
  B warpPlanes;
  warpPlanes.u8(WLZ_3D_WARP_TRANS).i32(7).i32(-8).f32v(0.125f);
  warpPlanes.u8(WLZ_PLANEDOMAIN_DOMAIN).i32(0).i32(99).i32(0).i32(0).i32(0).i32(0);
  warpPlanes.f32v(1).f32v(1).f32v(1);
  for(int i = 0; i < 100; ++i) warpPlanes.f32v(0);
  for(int i = 0; i < 100; ++i) warpPlanes.u8(0);  // empty planes
  warpPlanes.i32(0);
  cases.push_back({"3D warp of 100 planes, the first match record without points", warpPlanes.b,
                   WLZ_ERR_MEM_ALLOC, nullptr});
  // A 3D warp whose float parameter is a NaN reads alike from every stream
  // and equals itself.
  wlzt::Obj nanWarp(wlzt::Warp3D(5, 1));
  reinterpret_cast<Wlz3DWarpTrans *>(nanWarp.get())->param3 = std::numeric_limits<float>::quiet_NaN();
  cases.push_back({"3D warp with a NaN parameter", wlzt::WriteBytes(nanWarp.get()), WLZ_ERR_NONE,
                   [](WlzObject *o) {
                     Wlz3DWarpTrans *w = reinterpret_cast<Wlz3DWarpTrans *>(o);
                     return o && o->type == WLZ_3D_WARP_TRANS && std::isnan(w->param3) &&
                            w->planeMatches[0] && w->planeMatches[0]->nPoints == 1;
                   }});
  // A compound member whose property list declares more bytes than the
  // stream holds: what follows finds the stream at its end.
  Bytes compound = SeedFile("compound");
  compound[34] = 1;
  cases.push_back({"a member's simple property past the end", compound, WLZ_ERR_READ_INCOMPLETE, nullptr});
  // The same where the stream ends right after the property's size.
  cases.push_back({"a member's simple property at the end",
                   B().u8(WLZ_COMPOUND_ARR_2).u8(0).i32(3)
                       .u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_RECT).i32(0).i32(1).i32(0).i32(1)
                       .u8(WLZ_GREY_INT).u8(2).i32(0).i16(1).i16(0).i16(0).i16(0)
                       .u8(1).i32(10752).b,
                   WLZ_ERR_READ_INCOMPLETE, nullptr});
  // A record that stops at a bad item leaves the stream after the whole
  // record, as where the record was read ahead: here the line counts of
  // 2048 lines, the first of them negative.
  B lines;
  lines.u8(WLZ_2D_DOMAINOBJ).u8(WLZ_INTERVALDOMAIN_INTVL).i32(0).i32(2047).i32(0).i32(9).i32(-1);
  for(int i = 1; i < 2048; ++i) lines.i32(1);
  lines.raw(Bytes(100, 0));
  cases.push_back({"2048 line counts, the first negative", lines.b, WLZ_ERR_READ_INCOMPLETE, nullptr});
  return cases;
}

TEST(FileStreams, KnownCasesAnswerAlikeFromEveryStream)
{
  for(const Case &c : Cases())
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    wlzt::StreamRead ref;
    EXPECT_EQ(wlzt::StreamsDiffer(c.bytes.data(), c.bytes.size(), &ref), "");
    EXPECT_EQ(ref.err, c.err);
    if(c.check)
      EXPECT_TRUE(c.check(ref.obj.get()));
    else
      EXPECT_EQ(ref.obj, nullptr);
    WlzErrorNum pipeErr, writeErr, memErr;
    size_t used = 0;
    wlzt::Obj piped = ReadFromPipe(c.bytes, &pipeErr, &used);
    EXPECT_EQ(pipeErr, c.err);
    // The stream stands where a pipe leaves it, also after a failure.
    wlzt::ReadStream r(c.bytes);
    wlzt::Obj(WlzReadObj(r.fp, &memErr));
    EXPECT_EQ(static_cast<size_t>(r.pos()), used);
    EXPECT_EQ(wlzt::DiffObj(ref.obj.get(), piped.get()), "");
    EXPECT_EQ(wlzt::WrittenBytes(piped.get(), &writeErr), ref.written);
    EXPECT_EQ(writeErr, ref.writeErr);
  }
}

// Every seed of the fuzz corpus, cut at every byte.
TEST(FileStreams, EveryCutOfEverySeedReadsAlike)
{
  bool ok = false;
  auto seeds = FuzzSeedFiles(&ok);
  ASSERT_TRUE(ok);
  for(auto &s : seeds)
    for(size_t n = 1; n <= s.second.size(); ++n)
    {
      std::string d = wlzt::StreamsDiffer(s.second.data(), n);
      if(!d.empty())
      {
        ADD_FAILURE() << s.first << " cut at " << n << ": " << d;
        break;
      }
    }
}

}  // namespace
