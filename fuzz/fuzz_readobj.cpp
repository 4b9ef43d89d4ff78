// libFuzzer target for the object-file reader.  Whatever it reads is also
// written: an object read without error must write without error, and its
// file must then read and write back to the same bytes (a geometric model,
// which the construction rebuilds, need only write again).  Every read, of
// the input and of the file the writer made, is made from a regular file, a
// memory stream and a stream whose end the reader cannot know, and must
// give the same from each.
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

// Whether obj holds a contour (with a model when withModel is set, without
// one otherwise), looking through transformed objects and compound arrays,
// since either can carry one.  Reading rebuilds a model through the model
// construction, which may number it differently.
bool HoldsContour(WlzObject *obj, bool withModel)
{
  if(obj == nullptr) return false;
  if(obj->type == WLZ_CONTOUR)
    return obj->domain.ctr && (obj->domain.ctr->model != nullptr) == withModel;
  if(obj->type == WLZ_TRANS_OBJ)
    return HoldsContour(obj->values.obj, withModel);
  if(obj->type == WLZ_COMPOUND_ARR_1 || obj->type == WLZ_COMPOUND_ARR_2)
  {
    WlzCompoundArray *c = reinterpret_cast<WlzCompoundArray *>(obj);
    for(int i = 0; i < c->n; ++i)
      if(HoldsContour(c->objects[i], withModel)) return true;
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
    // A rebuilt model need only write again: the construction may
    // renumber it, and at extreme coordinates drop a simplex that its
    // tolerances no longer tell apart (one that drops every simplex comes
    // back as a contour without a model).
    bool model = HoldsContour(obj, true);
    if(Write(again, &second) != WLZ_ERR_NONE ||
       (!model && (second.size != first.size ||
                   std::memcmp(first.buf, second.buf, first.size) != 0)))
      abort();
    free(second.buf);
    WlzFreeObj(again);
  }
  free(first.buf);
  WlzFreeObj(obj);
  return 0;
}
