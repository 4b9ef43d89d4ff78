// Property lists, strings and pixel values.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "WlzFilePrivate.h"
#include "WlzFileTestUtil.h"

using wlzt::B;
using wlzt::Bytes;
using wlzt::ReadStream;
using wlzt::WriteStream;

namespace {

// Returns whatever reached the stream even when the write fails, so tests can check partial
// output. The error goes through err. limit caps the stream's size.
Bytes ListBytes(WlzPropertyList *plist, WlzErrorNum *err, size_t limit = SIZE_MAX)
{
  WriteStream w(limit);
  *err = WlzWritePropertyList(w.fp, plist);
  return w.data;
}

// The list is built while r is alive. Only the list outlives the stream.
WlzPropertyList *ReadList(const Bytes &b, WlzErrorNum *err)
{
  ReadStream r(b);
  return WlzReadPropertyList(r.fp, err);
}

// Gives 0 for no list, so failed reads that return nullptr can be counted.
int Count(WlzPropertyList *plist)
{
  return plist ? AlcDLPListCount(plist->list, nullptr) : 0;
}

// Follows i next links from the head with no bounds check. The caller must keep i below the list's
// count.
WlzCoreProperty *Item(WlzPropertyList *plist, int i)
{
  AlcDLPItem *it = plist->list->head;
  while(i-- > 0) it = it->next;
  return static_cast<WlzCoreProperty *>(it->entry);
}

// Each entry gets WlzPropertyFree as its free function. A null core is inserted as is, which is
// how WriteErrors makes an empty item.
WlzPropertyList *ListOf(std::initializer_list<WlzProperty> props)
{
  WlzPropertyList *plist = WlzPropertyListNew();
  for(WlzProperty p : props)
  {
    // WlzAssignProperty is called only for real properties. An empty item has nothing to assign.
    if(p.core) WlzAssignProperty(p, nullptr);
    AlcDLPListInsertAfter(plist->list, nullptr, p.core, WlzPropertyFree);
  }
  return plist;
}

WlzProperty NameProp(const char *s)
{
  WlzProperty p;
  p.name = WlzNamePropertyNew(s, nullptr);
  return p;
}

WlzProperty GreyProp(const char *s, WlzPixelV v)
{
  WlzProperty p;
  p.greyV = WlzGreyPropertyNew(s, v, nullptr);
  return p;
}

TEST(FilePropertyList, EntryLayouts)
{
  WlzErrorNum err;
  WlzPropertyList *names = ListOf({NameProp("ab")});
  // Kind byte 2, an i32 item count, the entry byte, then the name as a length-prefixed string.
  EXPECT_EQ(ListBytes(names, &err), B().u8(2).i32(1).u8(0xB6).str("ab").b);
  WlzPropertyListFree(names);

  WlzPropertyList *grey = ListOf({GreyProp("x", wlzt::Pixel(WLZ_GREY_UBYTE, 200))});
  // A grey entry adds a pixel type byte and then the value, one byte for this ubyte pixel.
  EXPECT_EQ(ListBytes(grey, &err), B().u8(2).i32(1).u8(0xB7).str("x").u8(3).u8(200).b);
  WlzPropertyListFree(grey);

  // No list, and a list without items, are the one byte 0; reading it
  // gives no list.
  WlzPropertyList *empty = WlzPropertyListNew();
  EXPECT_EQ(ListBytes(empty, &err), Bytes{0});
  EXPECT_EQ(ListBytes(nullptr, &err), Bytes{0});
  WlzPropertyListFree(empty);
  EXPECT_EQ(ReadList({0}, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_EOO);
}

TEST(FilePropertyList, RoundTripOfEveryKind)
{
  WlzPropertyList *plist = wlzt::MakePropertyList();
  WlzErrorNum err;
  Bytes b = ListBytes(plist, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  WlzPropertyList *r = ReadList(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // Every kind must survive a write and read unchanged. Writing the read list again must give the
  // same bytes.
  EXPECT_EQ(wlzt::DiffPropertyLists(plist, r), "");
  // The read list has link count 0 and is left to its owner. Each item is held once by the list.
  EXPECT_EQ(r->linkcount, 0);
  EXPECT_EQ(Item(r, 0)->linkcount, 1);
  EXPECT_EQ(ListBytes(r, &err), b);
  WlzPropertyListFree(plist);
  WlzPropertyListFree(r);
}

TEST(FilePropertyList, GreyWithoutNameAndTROVStrings)
{
  WlzErrorNum err;
  WlzPropertyList *grey = ListOf({GreyProp(nullptr, wlzt::Pixel(WLZ_GREY_SHORT, -2))});
  Bytes b = ListBytes(grey, &err);
  // A grey entry without a name is written with string length 0. It reads back as "" rather than
  // null (see the next check).
  EXPECT_EQ(b, B().u8(2).i32(1).u8(0xB7).i32(0).u8(2).i16(-2).b);
  WlzPropertyList *r = ReadList(b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  EXPECT_STREQ(reinterpret_cast<WlzGreyProperty *>(Item(r, 0))->name, "");
  WlzPropertyListFree(grey);
  WlzPropertyListFree(r);

  B trov;
  // A TROV entry's fixed part: a subtype byte, an i32 stage, char fields of 32, 16, 64 and 64
  // bytes, and more i32s and a 64-byte field. That is 1+4+32+16+4+64+64+4+64 = 253 bytes after the
  // entry byte.
  trov.u8(2).i32(1).u8(0xB5).u8(3).i32(9).raw(Bytes(32, 'm')).raw(Bytes(16, 'v')).i32(5)
      .raw(Bytes(64, 'a')).raw(Bytes(64, 'h')).i32(6).raw(Bytes(64, 'e'));
  Bytes fixed = trov.b;
  ASSERT_EQ(fixed.size(), 1u + 4 + 1 + 253);
  // Strings follow the fixed part: length 0 for the file name, which reads back as null unlike the
  // grey name, then the comment "c".
  trov.i32(0).str("c");
  r = ReadList(trov.b, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  const WlzTROVProperty *t = reinterpret_cast<WlzTROVProperty *>(Item(r, 0));
  EXPECT_EQ(t->subType, 3);
  EXPECT_EQ(t->stageNumber, 9);
  EXPECT_EQ(t->fileName, nullptr);
  EXPECT_STREQ(t->comment, "c");
  // The fixed fields have no terminator in the bytes. The last byte of the 64-byte field is kept.
  EXPECT_EQ(t->modificationAuthor[63], 'e') << "fixed fields are copied whole";
  EXPECT_EQ(ListBytes(r, &err), trov.b);
  WlzPropertyListFree(r);

  // The end of the file after the fixed part or inside a string is seen at
  // once, not at the next entry.
  for(const Bytes &cut : {fixed, B().raw(fixed).i32(4).str("ab").b})
  {
    WlzPropertyList *c = ReadList(cut, &err);
    EXPECT_EQ(err, WLZ_ERR_READ_INCOMPLETE);
    EXPECT_EQ(Count(c), 0);
    WlzPropertyListFree(c);
  }
}

TEST(FilePropertyList, ReadEntries)
{
  const Bytes name = B().u8(0xB6).str("n").b;
  struct Case
  {
    const char *what;
    Bytes b;
    WlzErrorNum err;
    // Item count expected after the read. Count never returns -1, so -1 here can only mean no
    // list.
    int count;  // -1: no list
  } cases[] = {
      {"an empty item is skipped", B().u8(2).i32(3).raw(name).u8(0).raw(name).b, WLZ_ERR_NONE, 2},
      {"an unknown entry byte is skipped", B().u8(2).i32(2).u8(77).raw(name).b, WLZ_ERR_NONE, 1},
      {"a count of 0", B().u8(2).i32(0).b, WLZ_ERR_NONE, -1},
      {"a simple property cut short",
       B().u8(2).i32(3).raw(name).u8(0xB4).i32(10).raw({1, 2, 3}).b, WLZ_ERR_READ_INCOMPLETE, 1},
      {"a simple property of size 0", B().u8(2).i32(2).raw(name).u8(0xB4).i32(0).raw(name).b,
       WLZ_ERR_MEM_ALLOC, 1},
      {"a negative simple size", B().u8(2).i32(1).u8(0xB4).i32(-1).b, WLZ_ERR_READ_INCOMPLETE, 0},
      {"a bad pixel type", B().u8(2).i32(1).u8(0xB7).str("g").u8(6).b, WLZ_ERR_GREY_TYPE, 0},
      {"cut at an entry", B().u8(2).i32(2).raw(name).b, WLZ_ERR_READ_INCOMPLETE, 1},
      {"old form, size 10", B().u8(1).i32(10).raw({1, 2, 3, 4, 5, 6}).b, WLZ_ERR_NONE, 1},
      {"old form, size 4", B().u8(1).i32(4).b, WLZ_ERR_MEM_ALLOC, -1},
      {"old form, size 3", B().u8(1).i32(3).b, WLZ_ERR_READ_INCOMPLETE, -1},
      {"old form, smallest size", B().u8(1).i32(INT_MIN).b, WLZ_ERR_READ_INCOMPLETE, -1},
      {"old form, cut", B().u8(1).i32(10).raw({1, 2}).b, WLZ_ERR_READ_INCOMPLETE, -1},
      {"kind 3", {3}, WLZ_ERR_PROPERTY_TYPE, -1},
      {"cut at the kind", {}, WLZ_ERR_READ_INCOMPLETE, -1},
      {"negative count", B().u8(2).i32(-1).b, WLZ_ERR_READ_INCOMPLETE, -1},
      // Counts and sizes whose data cannot be in so small a file: the
      // entries that came are kept, as from a stream of unknown length.
      {"a billion entries", B().u8(2).i32(1 << 30).raw(name).b, WLZ_ERR_READ_INCOMPLETE, 1},
      {"a huge simple property", B().u8(2).i32(1).u8(0xB4).i32(INT_MAX).b, WLZ_ERR_READ_INCOMPLETE, 0},
      {"a huge name", B().u8(2).i32(1).u8(0xB6).i32(INT_MAX).raw({'a'}).b, WLZ_ERR_READ_INCOMPLETE, 0},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err;
    WlzPropertyList *plist = ReadList(c.b, &err);
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(plist ? Count(plist) : -1, c.count) << c.what;
    // Only the one-item old-form case reaches here. Its single item must hold exactly the 6 bytes,
    // as size 10 - 4.
    if(plist && c.count == 1 && c.b[0] == 1)
    {
      const WlzSimpleProperty *s = reinterpret_cast<WlzSimpleProperty *>(Item(plist, 0));
      EXPECT_EQ(s->size, 6);
      EXPECT_EQ(Bytes(static_cast<unsigned char *>(s->data), static_cast<unsigned char *>(s->data) + 6),
                (Bytes{1, 2, 3, 4, 5, 6}));
    }
    WlzPropertyListFree(plist);
  }
}

// A damaged list never costs the object that carries it.
TEST(FilePropertyList, ObjectsKeepWhatWasRead)
{
  // The trailing list promises 3 entries: a name, then a simple property of size 10 with only 2
  // bytes. The object still reads with no error, keeping the one name.
  Bytes obj = B().u8(1).u8(2).i32(0).i32(0).i32(0).i32(0).u8(0)
                  .u8(2).i32(3).u8(0xB6).str("n").u8(0xB4).i32(10).raw({1, 2}).b;
  WlzErrorNum err;
  wlzt::Obj o(wlzt::ReadBytes(obj, &err));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Count(o->plist), 1);
  // Link count 1 here, where a bare read gave 0: the object holds the list.
  EXPECT_EQ(o->plist->linkcount, 1);
  // With a list that cannot be read at all, the object still comes back with no error and with no
  // list.
  Bytes bad = B().u8(110).u8(9).b;
  o.reset(wlzt::ReadBytes(bad, &err));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->plist, nullptr);

  // After an inner object's list that broke off, the stream is no longer at
  // the transformed object's own list: what follows is not read as one.
  B trans;
  trans.u8(3).u8(1);
  // i % 5 == 0 is 1 at entries 0, 5, 10 and 15, the diagonal of a 4×4 matrix: an identity
  // transform.
  for(int i = 0; i < 16; ++i) trans.f64(i % 5 == 0);
  // The inner object's list fails on pixel type 6. The bytes after it would form a valid one-name
  // list, yet the outer object must have none.
  trans.u8(110).u8(2).i32(2).u8(0xB7).str("g").u8(6)  // a bad pixel type
      .u8(2).i32(1).u8(0xB6).str("x")                 // the rest of that entry
      .u8(0);
  o.reset(wlzt::ReadBytes(trans.b, &err));
  EXPECT_EQ(err, WLZ_ERR_NONE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->values.obj->type, WLZ_PROPERTY_OBJ);
  EXPECT_EQ(o->plist, nullptr);
}

TEST(FilePropertyList, WriteErrors)
{
  WlzErrorNum err;
  // Even the one byte for no list fails with no room, as WLZ_ERR_WRITE_EOF.
  ListBytes(nullptr, &err, 0);
  EXPECT_EQ(err, WLZ_ERR_WRITE_EOF);

  WlzProperty none;
  none.core = nullptr;
  WlzPropertyList *withEmpty = ListOf({NameProp("a"), none});
  Bytes full = ListBytes(withEmpty, &err);
  ASSERT_EQ(err, WLZ_ERR_NONE);
  // The empty item is written as a trailing 0 byte. One byte less room then makes the write
  // incomplete.
  EXPECT_EQ(full.back(), 0);
  // The 0 byte of an empty item is a write like any other.
  ListBytes(withEmpty, &err, full.size() - 1);
  EXPECT_EQ(err, WLZ_ERR_WRITE_INCOMPLETE);
  WlzPropertyListFree(withEmpty);

  WlzProperty simple;
  simple.simple = WlzSimplePropertyNew(1, nullptr);
  simple.simple->size = 0;  // as if made without data: no reader could take it back
  WlzPropertyList *zero = ListOf({simple});
  // Nothing at all is written, not even the kind byte. The list is checked before any output.
  EXPECT_EQ(ListBytes(zero, &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  simple.simple->size = 1;
  simple.simple->type = 190;
  EXPECT_EQ(ListBytes(zero, &err), Bytes{});
  EXPECT_EQ(err, WLZ_ERR_PROPERTY_TYPE);
  // Restored so the list is freed with the type it was made with.
  simple.simple->type = WLZ_PROPERTY_SIMPLE;
  WlzPropertyListFree(zero);

  WlzPixelV bad = wlzt::Pixel(WLZ_GREY_INT, 1);
  // Pixel type 6 is refused when written, just as ReadEntries shows it refused when read.
  bad.type = static_cast<WlzGreyType>(6);
  WlzPropertyList *g = ListOf({GreyProp("g", bad)});
  Bytes b = ListBytes(g, &err);
  EXPECT_EQ(err, WLZ_ERR_GREY_TYPE);
  EXPECT_TRUE(b.empty()) << "refused before anything is written";
  WlzPropertyListFree(g);
}

TEST(FilePixelValues, EveryTypeRoundTrips)
{
  WlzPixelV in[6] = {wlzt::Pixel(WLZ_GREY_INT, -70000), wlzt::Pixel(WLZ_GREY_SHORT, -300),
                     wlzt::Pixel(WLZ_GREY_UBYTE, 255), wlzt::Pixel(WLZ_GREY_FLOAT, 0.1),
                     wlzt::Pixel(WLZ_GREY_DOUBLE, -1e300), wlzt::Pixel(WLZ_GREY_RGBA, 0)};
  // Pixel() was given 0 for the RGBA value, so the packed value is set directly.
  in[5].value.rgbv = 0xFF102030u;
  WriteStream w;
  ASSERT_EQ(WlzWritePixelValues(w.fp, in, 6), WLZ_ERR_NONE);
  // Each value is a type byte plus its data: 6 + 4 + 2 + 1 + 4 + 8 + 4 = 29 bytes, so a float
  // pixel takes 4 bytes.
  EXPECT_EQ(w.data.size(), 6u + 4 + 2 + 1 + 4 + 8 + 4);
  WlzPixelV out[6];
  ReadStream r(w.data);
  ASSERT_EQ(WlzReadPixelValues(r.fp, out, 6), WLZ_ERR_NONE);
  for(int i = 0; i < 6; ++i) EXPECT_TRUE(wlzt::PixelEqual(in[i], out[i])) << i;

  // A double type byte with only 2 of its 8 data bytes. A stream with no type byte at all is
  // reported as WLZ_ERR_GREY_TYPE, not as incomplete.
  ReadStream cut(Bytes{WLZ_GREY_DOUBLE, 1, 2});
  EXPECT_EQ(WlzReadPixelValues(cut.fp, out, 1), WLZ_ERR_READ_INCOMPLETE);
  ReadStream none(Bytes{});
  EXPECT_EQ(WlzReadPixelValues(none.fp, out, 1), WLZ_ERR_GREY_TYPE);
}

TEST(FileString, ReadAndWrite)
{
  WriteStream w;
  ASSERT_EQ(WlzWriteString(w.fp, "hello"), WLZ_ERR_NONE);
  ASSERT_EQ(WlzWriteString(w.fp, nullptr), WLZ_ERR_NONE);
  // A null string is written as length 0. Reading it back gives an allocated "" that must be freed
  // like any other.
  EXPECT_EQ(w.data, B().str("hello").i32(0).b);
  ReadStream r(w.data);
  char *s = nullptr;
  ASSERT_EQ(WlzReadString(r.fp, &s), WLZ_ERR_NONE);
  EXPECT_STREQ(s, "hello");
  AlcMemFree(s);
  ASSERT_EQ(WlzReadString(r.fp, &s), WLZ_ERR_NONE);
  EXPECT_STREQ(s, "");
  AlcMemFree(s);

  // A negative length, a length of 3 with 1 byte present, INT_MAX with nothing, and a 2-byte
  // stream too short for the length. Each fails with s left null.
  const Bytes bad[] = {B().i32(-1).b, B().i32(3).raw({'a'}).b, B().i32(INT_MAX).b, Bytes{1, 0}};
  for(const Bytes &b : bad)
  {
    ReadStream rb(b);
    s = nullptr;
    EXPECT_EQ(WlzReadString(rb.fp, &s), WLZ_ERR_READ_INCOMPLETE);
    EXPECT_EQ(s, nullptr);
  }
  WriteStream f(2);
  // "abc" needs 4 + 3 = 7 bytes, more than the 2 allowed.
  EXPECT_EQ(WlzWriteString(f.fp, "abc"), WLZ_ERR_WRITE_INCOMPLETE);
}

}  // namespace
