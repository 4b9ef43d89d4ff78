// libFuzzer target for the object-file reader.  Whatever it reads is also
// written: an object read without error must write without error, and its
// file must then read and write back to the same bytes (to as many bytes
// for a geometric model, whose numbering the construction may change).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzRead.h"
#include "WlzFile.h"

namespace {

struct Out
{
  char *buf = nullptr;
  size_t size = 0;
};

// Writes obj to memory; the error of the write.
WlzErrorNum Write(WlzObject *obj, Out *out)
{
  FILE *fp = open_memstream(&out->buf, &out->size);
  if(fp == nullptr) return WLZ_ERR_UNSPECIFIED;
  WlzErrorNum err = WlzWriteObj(fp, obj);
  fclose(fp);
  return err;
}

// Whether obj holds a geometric model, which reading rebuilds through the
// model construction and may then number differently.
bool HoldsModel(WlzObject *obj)
{
  if(obj == nullptr) return false;
  if(obj->type == WLZ_CONTOUR) return true;
  if(obj->type == WLZ_COMPOUND_ARR_1 || obj->type == WLZ_COMPOUND_ARR_2)
  {
    WlzCompoundArray *c = reinterpret_cast<WlzCompoundArray *>(obj);
    for(int i = 0; i < c->n; ++i)
      if(HoldsModel(c->objects[i])) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size == 0) return 0;  // a memory stream cannot be empty
  WlzErrorNum err;
  WlzObject *obj = FuzzReadObj(data, size, &err);
  if(obj == nullptr) return 0;
  Out first;
  WlzErrorNum werr = Write(obj, &first);
  if(err == WLZ_ERR_NONE)
  {
    if(werr != WLZ_ERR_NONE) abort();
    WlzObject *again = FuzzReadObj(first.buf, first.size, &err);
    if(again == nullptr || err != WLZ_ERR_NONE) abort();
    Out second;
    if(Write(again, &second) != WLZ_ERR_NONE || second.size != first.size ||
       (!HoldsModel(obj) && std::memcmp(first.buf, second.buf, first.size) != 0))
      abort();
    free(second.buf);
    WlzFreeObj(again);
  }
  free(first.buf);
  WlzFreeObj(obj);
  return 0;
}
