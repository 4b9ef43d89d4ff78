// Helpers for the object-file tests and the fuzz seed generator: byte
// builders, memory streams, object builders made with the library's own
// constructors, and a structural comparison of two objects.  No test
// framework here, so that the seed generator can use it too.
#ifndef WLZ_TEST_WLZFILETESTUTIL_H
#define WLZ_TEST_WLZFILETESTUTIL_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "WlzFile.h"

namespace wlzft {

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

// ---------------------------------------------------------------- values
inline size_t GreySize(WlzGreyType t)
{
  switch(t)
  {
    case WLZ_GREY_SHORT: return 2;
    case WLZ_GREY_UBYTE: return 1;
    case WLZ_GREY_DOUBLE: return 8;
    default: return 4;
  }
}

// Stores the number v as a value of type t at p.
inline void PutGrey(void *p, WlzGreyType t, double v)
{
  switch(t)
  {
    case WLZ_GREY_INT: *static_cast<int *>(p) = static_cast<int>(v); break;
    case WLZ_GREY_SHORT: *static_cast<short *>(p) = static_cast<short>(v); break;
    case WLZ_GREY_UBYTE: *static_cast<unsigned char *>(p) = static_cast<unsigned char>(v); break;
    case WLZ_GREY_FLOAT: *static_cast<float *>(p) = static_cast<float>(v); break;
    case WLZ_GREY_DOUBLE: *static_cast<double *>(p) = v; break;
    default: *static_cast<unsigned int *>(p) = static_cast<unsigned int>(v); break;
  }
}

inline WlzPixelV Pixel(WlzGreyType t, double v)
{
  WlzPixelV p;
  std::memset(&p, 0, sizeof(p));
  p.type = t;
  PutGrey(&p.value, t, v);
  return p;
}

// A block on a record's free stack, so that it goes with the record.
inline void *HoldBlock(AlcFreeStack **stack, size_t bytes)
{
  void *blk = AlcMemCalloc(1, static_cast<unsigned int>(bytes));
  *stack = AlcFreeStackPush(*stack, blk, nullptr);
  return blk;
}

using Intervals = std::vector<std::pair<int, int>>;  // relative left, right

// A value for each (line, column): v(l, k).
using ValueFn = double (*)(int line, int col);
inline double DefaultValue(int l, int k) { return (l * 7 + k * 3) % 200 + 1; }

// A 2D object over a rectangle with a rectangular table.
inline WlzObject *MakeRect2D(WlzGreyType t, int l1, int l2, int k1, int k2,
                             ValueFn fn = DefaultValue, double bg = 0)
{
  WlzErrorNum e;
  WlzDomain dom;
  WlzValues vals;
  dom.i = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, l1, l2, k1, k2, &e);
  int w = k2 - k1 + 1;
  WlzGreyP none;
  none.v = nullptr;
  WlzRectValues *tab = WlzRectValuesNew(WlzGreyTableTypeMake(WLZ_GREY_TAB_RECT, t, nullptr),
                                        l1, l2, k1, w, Pixel(t, bg), none, &e);
  size_t n = static_cast<size_t>(l2 - l1 + 1) * w;
  unsigned char *buf = static_cast<unsigned char *>(HoldBlock(&tab->freeStack, n * GreySize(t)));
  for(int l = l1; l <= l2; ++l)
    for(int k = k1; k <= k2; ++k)
      PutGrey(buf + (static_cast<size_t>(l - l1) * w + (k - k1)) * GreySize(t), t, fn(l, k));
  tab->values.v = buf;
  vals.r = tab;
  return WlzObjNew(WLZ_2D_DOMAINOBJ, dom, vals, nullptr, nullptr, &e);
}

// An interval domain over lines l1.. with the given intervals per line.
inline WlzIntervalDomain *MakeIntvlDomain(int l1, int k1, int k2,
                                          const std::vector<Intervals> &lines)
{
  WlzErrorNum e;
  int l2 = l1 + static_cast<int>(lines.size()) - 1;
  WlzIntervalDomain *idom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_INTVL, l1, l2, k1, k2, &e);
  for(size_t l = 0; l < lines.size(); ++l)
  {
    if(lines[l].empty()) continue;
    WlzInterval *itv = static_cast<WlzInterval *>(
        HoldBlock(&idom->freeStack, lines[l].size() * sizeof(WlzInterval)));
    for(size_t j = 0; j < lines[l].size(); ++j)
    {
      itv[j].left = lines[l][j].first;
      itv[j].right = lines[l][j].second;
    }
    WlzIntervalLineSet(l1 + static_cast<int>(l), idom, static_cast<int>(lines[l].size()), itv);
  }
  return idom;
}

// A 2D object over intervals with a ragged table (or none when t is 0).
inline WlzObject *MakeIntvl2D(WlzGreyType t, int l1, int k1, int k2,
                              const std::vector<Intervals> &lines,
                              ValueFn fn = DefaultValue, double bg = 0)
{
  WlzErrorNum e;
  WlzDomain dom;
  WlzValues vals;
  vals.core = nullptr;
  dom.i = MakeIntvlDomain(l1, k1, k2, lines);
  if(t != 0)
  {
    WlzRagRValues *tab = WlzRagRValuesNew(WlzGreyTableTypeMake(WLZ_GREY_TAB_RAGR, t, nullptr),
                                          dom.i->firstLine, dom.i->lastLine, k1,
                                          Pixel(t, bg), &e);
    tab->width = k2 - k1 + 1;
    for(size_t l = 0; l < lines.size(); ++l)
    {
      if(lines[l].empty()) continue;
      int a = lines[l].front().first, z = lines[l].back().second;
      unsigned char *run = static_cast<unsigned char *>(
          HoldBlock(&tab->freeStack, static_cast<size_t>(z - a + 1) * GreySize(t)));
      int line = l1 + static_cast<int>(l);
      for(int k = a; k <= z; ++k)
        PutGrey(run + static_cast<size_t>(k - a) * GreySize(t), t, fn(line, k1 + k));
      WlzGreyP gp;
      gp.v = run;
      WlzValueLineSet(tab, line, k1 + a, k1 + z, gp);
    }
    vals.v = tab;
  }
  return WlzObjNew(WLZ_2D_DOMAINOBJ, dom, vals, nullptr, nullptr, &e);
}

// A 2D object over intervals with a per-interval table: one value run per
// interval.
inline WlzObject *MakeIntvlValues2D(WlzGreyType t, int l1, int k1, int k2,
                                    const std::vector<Intervals> &lines,
                                    ValueFn fn = DefaultValue, double bg = 0)
{
  WlzErrorNum e;
  WlzDomain dom;
  WlzValues vals;
  dom.i = MakeIntvlDomain(l1, k1, k2, lines);
  WlzIntervalValues *tab = static_cast<WlzIntervalValues *>(AlcMemCalloc(1, sizeof(WlzIntervalValues)));
  tab->type = WlzGreyTableTypeMake(WLZ_GREY_TAB_INTL, t, nullptr);
  tab->firstLine = l1;
  tab->lastLine = l1 + static_cast<int>(lines.size()) - 1;
  tab->firstCol = k1;
  tab->width = k2 - k1 + 1;
  tab->background = Pixel(t, bg);
  tab->valueIntervalLines = static_cast<WlzValueIntervalLine *>(
      HoldBlock(&tab->freeStack, lines.size() * sizeof(WlzValueIntervalLine)));
  for(size_t l = 0; l < lines.size(); ++l)
  {
    if(lines[l].empty()) continue;
    WlzValueIntervalLine &vil = tab->valueIntervalLines[l];
    vil.nIntervals = static_cast<int>(lines[l].size());
    vil.valueIntervals = static_cast<WlzValueLine *>(
        HoldBlock(&tab->freeStack, lines[l].size() * sizeof(WlzValueLine)));
    for(size_t j = 0; j < lines[l].size(); ++j)
    {
      WlzValueLine &vi = vil.valueIntervals[j];
      vi.firstCol = lines[l][j].first;
      vi.lastCol = lines[l][j].second;
      unsigned char *run = static_cast<unsigned char *>(
          HoldBlock(&tab->freeStack, static_cast<size_t>(vi.lastCol - vi.firstCol + 1) * GreySize(t)));
      for(int k = vi.firstCol; k <= vi.lastCol; ++k)
        PutGrey(run + static_cast<size_t>(k - vi.firstCol) * GreySize(t), t, fn(l1 + static_cast<int>(l), k1 + k));
      vi.values.v = run;
    }
  }
  vals.i = tab;
  return WlzObjNew(WLZ_2D_DOMAINOBJ, dom, vals, nullptr, nullptr, &e);
}

// A 3D object from 2D objects, one per plane from p1 (NULL: an empty plane;
// a plane object without values: a plane without a table).  The planes'
// domains and tables are shared, and the 2D objects are released here.
inline WlzObject *Make3D(int p1, const std::vector<WlzObject *> &planes,
                         WlzPixelV bg, bool withValues = true)
{
  WlzErrorNum e;
  int p2 = p1 + static_cast<int>(planes.size()) - 1;
  int l1 = 1 << 30, l2 = -(1 << 30), k1 = 1 << 30, k2 = -(1 << 30);
  for(WlzObject *o : planes)
  {
    if(!o || !o->domain.i) continue;
    l1 = std::min(l1, o->domain.i->firstLine);
    l2 = std::max(l2, o->domain.i->lastLine);
    k1 = std::min(k1, o->domain.i->firstCol);
    k2 = std::max(k2, o->domain.i->lastCol);
  }
  if(l1 > l2) { l1 = l2 = k1 = k2 = 0; }
  WlzDomain dom;
  WlzValues vals;
  vals.core = nullptr;
  dom.p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, p1, p2, l1, l2, k1, k2, &e);
  dom.p->voxelSize[0] = 1.0f;
  dom.p->voxelSize[1] = 2.0f;
  dom.p->voxelSize[2] = 0.5f;
  WlzVoxelValues *vox = nullptr;
  if(withValues)
    vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, p1, p2, bg, &e);
  for(size_t p = 0; p < planes.size(); ++p)
  {
    if(!planes[p]) continue;
    dom.p->domains[p] = WlzAssignDomain(planes[p]->domain, nullptr);
    if(vox && planes[p]->values.core)
      vox->planeValues[p] = WlzAssignValues(planes[p]->values, nullptr);
    WlzFreeObj(planes[p]);
  }
  vals.vox = vox;
  return WlzObjNew(WLZ_3D_DOMAINOBJ, dom, vals, nullptr, nullptr, &e);
}

inline WlzAffineTransform *MakeAffine(WlzTransformType type, double base)
{
  WlzAffineTransform *t = WlzAffineTransformNew(type, nullptr);
  for(int i = 0; i < 4; ++i)
    for(int j = 0; j < 4; ++j)
      t->mat[i][j] = base + i * 4 + j;
  return t;
}

// A property list of one of each kind.
inline WlzPropertyList *MakePropertyList()
{
  WlzPropertyList *plist = WlzPropertyListNew();
  WlzProperty p[4];
  WlzSimpleProperty *s = WlzSimplePropertyNew(5, nullptr);
  std::memcpy(s->data, "abcde", 5);
  p[0].simple = s;
  WlzTROVProperty *t = WlzTROVPropertyNew(WLZ_TROV_PROPERTY_ANATOMY_DOMAIN, 17,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
  std::strcpy(t->modelName, "model");
  std::strcpy(t->modelVersion, "v2");
  t->creationTime = 1000;
  std::strcpy(t->creationAuthor, "author");
  std::strcpy(t->creationMachineName, "machine");
  t->modificationTime = -5;
  std::strcpy(t->modificationAuthor, "editor");
  t->comment = static_cast<char *>(HoldBlock(&t->freeStack, 8));
  std::strcpy(t->comment, "note");
  p[1].trov = t;
  p[2].name = WlzNamePropertyNew("a name", nullptr);
  p[3].greyV = WlzGreyPropertyNew("grey", Pixel(WLZ_GREY_DOUBLE, -2.25), nullptr);
  for(WlzProperty q : p)
  {
    WlzAssignProperty(q, nullptr);
    AlcDLPListInsertAfter(plist->list, nullptr, q.core, WlzPropertyFree);
  }
  return plist;
}

inline WlzObject *WithPropertyList(WlzObject *obj)
{
  obj->plist = WlzAssignPropertyList(MakePropertyList(), nullptr);
  return obj;
}

// ---------------------------------------------------------- comparison
// Value of (line, col) in a 2D object's table as a double; false when the
// table does not hold it.
inline bool TableValue(WlzValues v, int line, int col, double *dst)
{
  if(!v.core) return false;
  WlzGreyType t = WlzGreyTableTypeToGreyType(v.core->type, nullptr);
  WlzGreyTableKind kind = WlzGreyTableTypeToKind(v.core->type, nullptr);
  const unsigned char *p = nullptr;
  if(kind == WLZ_GREY_TAB_RECT)
  {
    const WlzRectValues *r = v.r;
    if(line < r->firstLine || line > r->lastLine || col < r->firstCol ||
       col >= r->firstCol + r->width) return false;
    p = static_cast<const unsigned char *>(r->values.v) +
        (static_cast<size_t>(line - r->firstLine) * r->width + (col - r->firstCol)) * GreySize(t);
  }
  else if(kind == WLZ_GREY_TAB_RAGR)
  {
    const WlzRagRValues *r = v.v;
    if(line < r->firstLine || line > r->lastLine) return false;
    const WlzValueLine *vl = r->valueLines + (line - r->firstLine);
    int rc = col - r->firstCol;
    if(!vl->values.v || rc < vl->firstCol || rc > vl->lastCol) return false;
    p = static_cast<const unsigned char *>(vl->values.v) + static_cast<size_t>(rc - vl->firstCol) * GreySize(t);
  }
  else if(kind == WLZ_GREY_TAB_INTL)
  {
    const WlzIntervalValues *r = v.i;
    if(line < r->firstLine || line > r->lastLine) return false;
    const WlzValueIntervalLine &vil = r->valueIntervalLines[line - r->firstLine];
    int rc = col - r->firstCol;
    for(int j = 0; j < vil.nIntervals && !p; ++j)
    {
      const WlzValueLine &vi = vil.valueIntervals[j];
      if(rc >= vi.firstCol && rc <= vi.lastCol)
        p = static_cast<const unsigned char *>(vi.values.v) + static_cast<size_t>(rc - vi.firstCol) * GreySize(t);
    }
    if(!p) return false;
  }
  else
  {
    return false;
  }
  switch(t)
  {
    case WLZ_GREY_INT: *dst = *reinterpret_cast<const int *>(p); break;
    case WLZ_GREY_SHORT: *dst = *reinterpret_cast<const short *>(p); break;
    case WLZ_GREY_UBYTE: *dst = *p; break;
    case WLZ_GREY_FLOAT: *dst = *reinterpret_cast<const float *>(p); break;
    case WLZ_GREY_DOUBLE: *dst = *reinterpret_cast<const double *>(p); break;
    default: *dst = *reinterpret_cast<const unsigned int *>(p); break;
  }
  return true;
}

inline bool PixelEqual(WlzPixelV a, WlzPixelV b)
{
  if(a.type != b.type) return false;
  return std::memcmp(&a.value, &b.value, GreySize(a.type)) == 0;
}

// Describes the first difference between two 2D objects' domains and
// values; empty when they are equal.
inline std::string Diff2D(WlzIntervalDomain *a, WlzValues va, WlzIntervalDomain *b, WlzValues vb)
{
  if(!a || !b) return (a == b) ? "" : "one domain is NULL";
  if(a->type != b->type || a->firstLine != b->firstLine || a->lastLine != b->lastLine ||
     a->firstCol != b->firstCol || a->lastCol != b->lastCol)
    return "domain bounds or type differ";
  if(!va.core != !vb.core) return "one table is NULL";
  if(va.core && WlzGreyTableTypeToGreyType(va.core->type, nullptr) !=
                    WlzGreyTableTypeToGreyType(vb.core->type, nullptr))
    return "grey types differ";
  for(int l = a->firstLine; l <= a->lastLine; ++l)
  {
    Intervals ia, ib;
    if(a->type == WLZ_INTERVALDOMAIN_RECT)
    {
      ia.push_back({0, a->lastCol - a->firstCol});
      ib = ia;
    }
    else
    {
      const WlzIntervalLine &la = a->intervalLines[l - a->firstLine];
      const WlzIntervalLine &lb = b->intervalLines[l - b->firstLine];
      for(int j = 0; j < la.nIntervals; ++j) ia.push_back({la.intervals[j].left, la.intervals[j].right});
      for(int j = 0; j < lb.nIntervals; ++j) ib.push_back({lb.intervals[j].left, lb.intervals[j].right});
    }
    if(ia != ib) return "intervals differ on line " + std::to_string(l);
    if(!va.core) continue;
    for(auto &iv : ia)
      for(int k = a->firstCol + iv.first; k <= a->firstCol + iv.second; ++k)
      {
        double x, y;
        if(!TableValue(va, l, k, &x) || !TableValue(vb, l, k, &y) ||
           std::memcmp(&x, &y, sizeof(x)) != 0)
          return "values differ at line " + std::to_string(l) + " column " + std::to_string(k);
      }
  }
  return "";
}

inline std::string DiffPropertyLists(WlzPropertyList *a, WlzPropertyList *b)
{
  int na = (a && a->list) ? AlcDLPListCount(a->list, nullptr) : 0;
  int nb = (b && b->list) ? AlcDLPListCount(b->list, nullptr) : 0;
  if(na != nb) return "property counts differ";
  AlcDLPItem *ia = na ? a->list->head : nullptr, *ib = nb ? b->list->head : nullptr;
  for(int i = 0; i < na; ++i, ia = ia->next, ib = ib->next)
  {
    WlzProperty pa, pb;
    pa.core = static_cast<WlzCoreProperty *>(ia->entry);
    pb.core = static_cast<WlzCoreProperty *>(ib->entry);
    if(pa.core->type != pb.core->type) return "property types differ";
    switch(pa.core->type)
    {
      case WLZ_PROPERTY_SIMPLE:
        if(pa.simple->size != pb.simple->size ||
           std::memcmp(pa.simple->data, pb.simple->data, pa.simple->size) != 0)
          return "simple properties differ";
        break;
      case WLZ_PROPERTY_NAME:
        if(std::strcmp(pa.name->name, pb.name->name) != 0) return "names differ";
        break;
      case WLZ_PROPERTY_GREY:
        if(std::strcmp(pa.greyV->name ? pa.greyV->name : "", pb.greyV->name ? pb.greyV->name : "") != 0 ||
           !PixelEqual(pa.greyV->value, pb.greyV->value))
          return "grey properties differ";
        break;
      case WLZ_PROPERTY_TROV:
      {
        const WlzTROVProperty *x = pa.trov, *y = pb.trov;
        auto s = [](const char *c) { return std::string(c ? c : "(null)"); };
        if(x->subType != y->subType || x->stageNumber != y->stageNumber ||
           std::memcmp(x->modelName, y->modelName, sizeof(x->modelName)) != 0 ||
           std::memcmp(x->modelVersion, y->modelVersion, sizeof(x->modelVersion)) != 0 ||
           x->creationTime != y->creationTime || x->modificationTime != y->modificationTime ||
           std::memcmp(x->creationAuthor, y->creationAuthor, sizeof(x->creationAuthor)) != 0 ||
           std::memcmp(x->creationMachineName, y->creationMachineName, sizeof(x->creationMachineName)) != 0 ||
           std::memcmp(x->modificationAuthor, y->modificationAuthor, sizeof(x->modificationAuthor)) != 0 ||
           s(x->fileName) != s(y->fileName) || s(x->comment) != s(y->comment))
          return "TROV properties differ";
        break;
      }
    }
  }
  return "";
}

// First difference between two objects of the types the file holds.
inline std::string DiffObj(WlzObject *a, WlzObject *b)
{
  if(!a || !b) return (a == b) ? "" : "one object is NULL";
  if(a->type != b->type) return "object types differ";
  std::string d;
  switch(a->type)
  {
    case WLZ_2D_DOMAINOBJ:
      d = Diff2D(a->domain.i, a->values, b->domain.i, b->values);
      break;
    case WLZ_3D_DOMAINOBJ:
    {
      WlzPlaneDomain *pa = a->domain.p, *pb = b->domain.p;
      if(!pa || !pb) { d = (pa == pb) ? "" : "one plane domain is NULL"; break; }
      if(pa->type != pb->type || pa->firstPlane != pb->firstPlane || pa->lastPlane != pb->lastPlane ||
         pa->firstLine != pb->firstLine || pa->lastLine != pb->lastLine ||
         pa->firstCol != pb->firstCol || pa->lastCol != pb->lastCol ||
         std::memcmp(pa->voxelSize, pb->voxelSize, sizeof(pa->voxelSize)) != 0)
      { d = "plane domains differ"; break; }
      if(!a->values.vox != !b->values.vox) { d = "one voxel table is NULL"; break; }
      for(int p = 0; d.empty() && p <= pa->lastPlane - pa->firstPlane; ++p)
      {
        WlzValues va, vb;
        va.core = a->values.vox ? a->values.vox->planeValues[p].core : nullptr;
        vb.core = b->values.vox ? b->values.vox->planeValues[p].core : nullptr;
        d = Diff2D(pa->domains[p].i, va, pb->domains[p].i, vb);
        if(!d.empty()) d = "plane " + std::to_string(p) + ": " + d;
      }
      break;
    }
    case WLZ_TRANS_OBJ:
    case WLZ_AFFINE_TRANS:
    {
      WlzAffineTransform *ta = a->domain.t, *tb = b->domain.t;
      if(ta->type != tb->type) { d = "transform types differ"; break; }
      for(int i = 0; i < 4; ++i)
        for(int j = 0; j < 4; ++j)
          if(std::memcmp(&ta->mat[i][j], &tb->mat[i][j], sizeof(double)) != 0) d = "matrices differ";
      if(d.empty() && a->type == WLZ_TRANS_OBJ) d = DiffObj(a->values.obj, b->values.obj);
      break;
    }
    default:
      break;
  }
  if(d.empty()) d = DiffPropertyLists(a->plist, b->plist);
  return d;
}

// ------------------------------------------------------------------ seeds
// A small object of each kind the file holds, for round trips, truncation
// and the fuzzer's corpus.  Each comes with a name.
inline std::vector<std::pair<std::string, WlzObject *>> SeedObjects()
{
  std::vector<std::pair<std::string, WlzObject *>> v;
  WlzErrorNum e;
  WlzDomain dom;
  WlzValues vals;
  const WlzGreyType types[] = {WLZ_GREY_INT, WLZ_GREY_SHORT, WLZ_GREY_UBYTE,
                               WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, WLZ_GREY_RGBA};
  for(WlzGreyType t : types)
  {
    v.push_back({"rect2d_" + std::to_string(t), MakeRect2D(t, 2, 4, -3, 1)});
    v.push_back({"intvl2d_" + std::to_string(t),
                 MakeIntvl2D(t, 10, 5, 20, {{{0, 2}, {5, 9}}, {}, {{3, 3}}, {{1, 15}}})});
  }
  v.push_back({"int_wide", MakeRect2D(WLZ_GREY_INT, 0, 1, 0, 2,
                                      [](int l, int k) { return l * 100000.0 - k * 70000.0; })});
  v.push_back({"int_short", MakeRect2D(WLZ_GREY_INT, 0, 1, 0, 2,
                                       [](int l, int k) { return l * 1000.0 - k * 700.0; })});
  v.push_back({"short_neg", MakeIntvl2D(WLZ_GREY_SHORT, 0, 0, 9, {{{0, 4}}, {{2, 9}}},
                                        [](int l, int k) { return l * 300.0 - k * 20.0; })});
  v.push_back({"no_values_2d", WithPropertyList(MakeIntvl2D((WlzGreyType)0, 0, 0, 4, {{{0, 4}}, {{1, 3}}}))});
  v.push_back({"props_2d", WithPropertyList(MakeRect2D(WLZ_GREY_UBYTE, 0, 0, 0, 3))});
  v.push_back({"vol_ubyte",
               WithPropertyList(Make3D(-1,
                                       {MakeRect2D(WLZ_GREY_UBYTE, 0, 3, 0, 4), nullptr,
                                        MakeIntvl2D((WlzGreyType)0, 1, 0, 4, {{{0, 1}}, {{2, 4}}}),
                                        MakeIntvl2D(WLZ_GREY_UBYTE, 1, 1, 3, {{{0, 1}}, {{1, 2}}}, DefaultValue, 9)},
                                       Pixel(WLZ_GREY_UBYTE, 9)))});
  v.push_back({"vol_float", Make3D(0, {MakeRect2D(WLZ_GREY_FLOAT, 0, 1, 0, 1),
                                       MakeRect2D(WLZ_GREY_FLOAT, 0, 1, 0, 1)},
                                   Pixel(WLZ_GREY_FLOAT, 0))});
  v.push_back({"vol_no_values", Make3D(3, {MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1)},
                                       Pixel(WLZ_GREY_INT, 0), false)});
  dom.t = MakeAffine(WLZ_TRANSFORM_3D_AFFINE, 0.5);
  vals.obj = MakeRect2D(WLZ_GREY_SHORT, 0, 2, 0, 2);
  v.push_back({"trans", WithPropertyList(WlzObjNew(WLZ_TRANS_OBJ, dom, vals, nullptr, nullptr, &e))});
  dom.t = MakeAffine(WLZ_TRANSFORM_2D_AFFINE, -3.0);
  vals.core = nullptr;
  v.push_back({"affine", WlzObjNew(WLZ_AFFINE_TRANS, dom, vals, nullptr, nullptr, &e)});
  dom.core = nullptr;
  v.push_back({"property", WlzObjNew(WLZ_PROPERTY_OBJ, dom, vals,
                                     MakePropertyList(), nullptr, &e)});
  v.push_back({"empty", WlzObjNew(WLZ_EMPTY_OBJ, dom, vals, nullptr, nullptr, &e)});
  return v;
}

inline void FreeSeeds(std::vector<std::pair<std::string, WlzObject *>> &v)
{
  for(auto &s : v) WlzFreeObj(s.second);
  v.clear();
}

}  // namespace wlzft

#endif  // WLZ_TEST_WLZFILETESTUTIL_H
