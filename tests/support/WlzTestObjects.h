// The one builder of image objects for the tests, the benchmarks and the
// fuzz seed generator: interval domains with holes and several intervals per
// line, value tables of every kind (ragged, rectangular, per interval) and
// every grey type, 3D objects assembled from 2D planes, transforms and
// property lists, a structural comparison of two objects, and a seed object
// of each kind the file holds.  Everything is made with the library's own
// constructors (the per-interval table by hand, as nothing else makes one),
// sized by the library's own grey-size table, and every block hangs on a free
// stack, so WlzFreeObj releases it all; Obj owns one reference.  No test
// framework here, so that the seed generator can use it too.
#ifndef WLZ_TEST_WLZTESTOBJECTS_H
#define WLZ_TEST_WLZTESTOBJECTS_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Wlz.h"
#include "WlzGreySize.h"
#include "WlzValueTablePrivate.h"

namespace wlzt {

// Owns one reference to an object.
struct ObjDeleter
{
  void operator()(WlzObject *o) const { (void)WlzFreeObj(o); }
};
using Obj = std::unique_ptr<WlzObject, ObjDeleter>;

// Intervals of one line as absolute (first, last) column pairs.
using Line = std::vector<std::pair<int, int>>;
// Intervals of one line relative to the domain's firstCol, as the file
// holds them.
using Intervals = std::vector<std::pair<int, int>>;
// Value at (line, column), converted to the table's grey type when stored.
using ValueFn = std::function<double(int line, int col)>;

inline double DefaultValue(int line, int col) { return (line * 7 + col * 3) % 200 + 1; }

// Bytes per value of grey type t: the library's own table.
inline size_t GreySize(WlzGreyType t) { return static_cast<size_t>(WlzGreySize(t)); }

// Stores v at element idx of a buffer of type t (integers truncated).
inline void PutGrey(void *base, size_t idx, WlzGreyType t, double v)
{
  unsigned char *p = static_cast<unsigned char *>(base) + idx * GreySize(t);
  switch(t)
  {
    case WLZ_GREY_INT: { int x = static_cast<int>(v); std::memcpy(p, &x, 4); break; }
    case WLZ_GREY_SHORT: { short x = static_cast<short>(v); std::memcpy(p, &x, 2); break; }
    case WLZ_GREY_UBYTE: *p = static_cast<unsigned char>(v); break;
    case WLZ_GREY_FLOAT: { float x = static_cast<float>(v); std::memcpy(p, &x, 4); break; }
    case WLZ_GREY_DOUBLE: std::memcpy(p, &v, 8); break;
    case WLZ_GREY_RGBA: { unsigned int x = static_cast<unsigned int>(v); std::memcpy(p, &x, 4); break; }
    default: break;
  }
}

// A grey value of type t read as a double.
inline double GreyAsDouble(WlzGreyV v, WlzGreyType t)
{
  switch(t)
  {
    case WLZ_GREY_INT: return v.inv;
    case WLZ_GREY_SHORT: return v.shv;
    case WLZ_GREY_UBYTE: return v.ubv;
    case WLZ_GREY_FLOAT: return v.flv;
    case WLZ_GREY_DOUBLE: return v.dbv;
    case WLZ_GREY_RGBA: return v.rgbv;
    default: return -1.0e300;
  }
}

inline WlzPixelV Pixel(WlzGreyType t, double v)
{
  WlzPixelV p;
  std::memset(&p, 0, sizeof(p));
  p.type = t;
  PutGrey(&p.value, 0, t, v);
  return p;
}

inline bool PixelEqual(WlzPixelV a, WlzPixelV b)
{
  return a.type == b.type && std::memcmp(&a.value, &b.value, GreySize(a.type)) == 0;
}

// A zero-filled block held on a free stack.
inline void *HoldBlock(AlcFreeStack **stack, size_t bytes)
{
  void *b = AlcMemCalloc(1, static_cast<unsigned int>(bytes ? bytes : 1));
  AlcErrorNum aErr = ALC_ERR_NONE;
  *stack = AlcFreeStackPush(*stack, b, &aErr);
  return b;
}

// ----------------------------------------------------------------- domains
// An INTVL domain over lines firstLine.. (one entry of `lines` per line)
// with columns firstCol..lastCol; intervals in absolute columns, stored as
// given (no sorting), so malformed domains can be made too.
inline WlzIntervalDomain *IntvlDomain(int firstLine, int firstCol, int lastCol,
                                      const std::vector<Line> &lines)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  const int lastLine = firstLine + (static_cast<int>(lines.size()) - 1);
  WlzIntervalDomain *d = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_INTVL, firstLine, lastLine,
                                              firstCol, lastCol, &err);
  size_t total = 0;
  for(const Line &ln : lines) total += ln.size();
  WlzInterval *itv = static_cast<WlzInterval *>(HoldBlock(&d->freeStack,
                                                          total * sizeof(WlzInterval)));
  for(size_t l = 0; l < lines.size(); ++l)
  {
    WlzInterval *start = itv;
    for(const auto &lr : lines[l])
    {
      itv->left = lr.first - firstCol;
      itv->right = lr.second - firstCol;
      ++itv;
    }
    (void)WlzIntervalLineSet(firstLine + static_cast<int>(l), d,
                             static_cast<int>(lines[l].size()), start);
  }
  return d;
}

// The same from intervals relative to firstCol.
inline WlzIntervalDomain *MakeIntvlDomain(int firstLine, int firstCol, int lastCol,
                                          const std::vector<Intervals> &rel)
{
  std::vector<Line> lines(rel.size());
  for(size_t l = 0; l < rel.size(); ++l)
    for(const auto &lr : rel[l]) lines[l].push_back({firstCol + lr.first, firstCol + lr.second});
  return IntvlDomain(firstLine, firstCol, lastCol, lines);
}

inline WlzIntervalDomain *RectDomain(int l1, int l2, int k1, int k2)
{
  return WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, l1, l2, k1, k2, nullptr);
}

// Absolute column runs of each line of a domain (one run for a rectangle).
inline std::vector<Line> DomainLines(const WlzIntervalDomain *d)
{
  std::vector<Line> out;
  for(int l = d->firstLine; l <= d->lastLine; ++l)
  {
    Line ln;
    if(d->type == WLZ_INTERVALDOMAIN_RECT)
    {
      ln.push_back({d->firstCol, d->lastCol});
    }
    else
    {
      const WlzIntervalLine &il = d->intervalLines[l - d->firstLine];
      for(int i = 0; i < il.nIntervals; ++i)
        ln.push_back({d->firstCol + il.intervals[i].left, d->firstCol + il.intervals[i].right});
    }
    out.push_back(ln);
  }
  return out;
}

// ------------------------------------------------------------------ tables
// A ragged table over a domain: per line a run from the first interval's
// start to the last one's end (gaps get `bg`), values from f.
inline WlzValues RagRTable(const WlzIntervalDomain *d, WlzGreyType t, double bg,
                           const ValueFn &f = DefaultValue)
{
  WlzValues v;
  WlzGreyTableType code = WlzGreyTableTypeMake(WLZ_GREY_TAB_RAGR, t, nullptr);
  v.v = WlzRagRValuesNew(code, d->firstLine, d->lastLine, d->firstCol, Pixel(t, bg), nullptr);
  v.v->width = d->lastCol - d->firstCol + 1;
  std::vector<Line> lines = DomainLines(d);
  for(size_t l = 0; l < lines.size(); ++l)
  {
    if(lines[l].empty()) continue;
    const int line = d->firstLine + static_cast<int>(l);
    const int k1 = lines[l].front().first, k2 = lines[l].back().second;
    WlzGreyP run;
    run.v = HoldBlock(&v.v->freeStack, (k2 - k1 + 1) * GreySize(t));
    for(int k = k1; k <= k2; ++k) PutGrey(run.v, k - k1, t, bg);
    for(const auto &lr : lines[l])
      for(int k = lr.first; k <= lr.second; ++k) PutGrey(run.v, k - k1, t, f(line, k));
    (void)WlzValueLineSet(v.v, line, k1, k2, run);
  }
  return v;
}

// A rectangular table over lines l1..l2, columns k1..k1+width-1.
inline WlzValues RectTable(int l1, int l2, int k1, int width, WlzGreyType t, double bg,
                           const ValueFn &f = DefaultValue)
{
  WlzValues v;
  WlzGreyTableType code = WlzGreyTableTypeMake(WLZ_GREY_TAB_RECT, t, nullptr);
  WlzGreyP none;
  none.v = nullptr;
  v.r = WlzRectValuesNew(code, l1, l2, k1, width, Pixel(t, bg), none, nullptr);
  v.r->values.v = HoldBlock(&v.r->freeStack, static_cast<size_t>(l2 - l1 + 1) * width * GreySize(t));
  for(int l = l1; l <= l2; ++l)
    for(int k = 0; k < width; ++k)
      PutGrey(v.r->values.v, static_cast<size_t>(l - l1) * width + k, t, f(l, k1 + k));
  return v;
}

// A per-interval table holding one value interval per domain interval.
inline WlzValues IntlTable(const WlzIntervalDomain *d, WlzGreyType t, double bg,
                           const ValueFn &f = DefaultValue)
{
  WlzValues v;
  WlzIntervalValues *tab = static_cast<WlzIntervalValues *>(AlcMemCalloc(1, sizeof(WlzIntervalValues)));
  tab->type = WlzGreyTableTypeMake(WLZ_GREY_TAB_INTL, t, nullptr);
  tab->firstLine = d->firstLine;
  tab->lastLine = d->lastLine;
  tab->firstCol = d->firstCol;
  tab->width = d->lastCol - d->firstCol + 1;
  tab->background = Pixel(t, bg);
  std::vector<Line> lines = DomainLines(d);
  tab->valueIntervalLines = static_cast<WlzValueIntervalLine *>(
      HoldBlock(&tab->freeStack, lines.size() * sizeof(WlzValueIntervalLine)));
  for(size_t l = 0; l < lines.size(); ++l)
  {
    WlzValueIntervalLine &vil = tab->valueIntervalLines[l];
    vil.nIntervals = static_cast<int>(lines[l].size());
    vil.valueIntervals = static_cast<WlzValueLine *>(
        HoldBlock(&tab->freeStack, lines[l].size() * sizeof(WlzValueLine)));
    for(size_t i = 0; i < lines[l].size(); ++i)
    {
      const int k1 = lines[l][i].first, k2 = lines[l][i].second;
      WlzValueLine &vi = vil.valueIntervals[i];
      vi.firstCol = k1 - d->firstCol;
      vi.lastCol = k2 - d->firstCol;
      vi.values.v = HoldBlock(&tab->freeStack, (k2 - k1 + 1) * GreySize(t));
      for(int k = k1; k <= k2; ++k)
        PutGrey(vi.values.v, k - k1, t, f(d->firstLine + static_cast<int>(l), k));
    }
  }
  v.i = tab;
  return v;
}

// A table of the given kind fitted to the domain.
inline WlzValues TableFor(const WlzIntervalDomain *d, WlzGreyTableKind kind, WlzGreyType t,
                          double bg, const ValueFn &f = DefaultValue)
{
  switch(kind)
  {
    case WLZ_GREY_TAB_RAGR: return RagRTable(d, t, bg, f);
    case WLZ_GREY_TAB_RECT:
      return RectTable(d->firstLine, d->lastLine, d->firstCol, d->lastCol - d->firstCol + 1, t, bg, f);
    default: return IntlTable(d, t, bg, f);
  }
}

// ----------------------------------------------------------------- objects
inline WlzObject *Obj2D(WlzIntervalDomain *d, WlzValues v)
{
  WlzDomain dom;
  dom.i = d;
  return WlzObjNew(WLZ_2D_DOMAINOBJ, dom, v, nullptr, nullptr, nullptr);
}

inline WlzObject *Obj2D(WlzIntervalDomain *d)
{
  WlzValues none;
  none.core = nullptr;
  return Obj2D(d, none);
}

// A 2D object over a rectangle with a rectangular table.
inline WlzObject *MakeRect2D(WlzGreyType t, int l1, int l2, int k1, int k2,
                             const ValueFn &f = DefaultValue, double bg = 0)
{
  return Obj2D(RectDomain(l1, l2, k1, k2), RectTable(l1, l2, k1, k2 - k1 + 1, t, bg, f));
}

// A 2D object over intervals (relative to k1) with a ragged table, or none
// when t is 0.
inline WlzObject *MakeIntvl2D(WlzGreyType t, int l1, int k1, int k2,
                              const std::vector<Intervals> &lines,
                              const ValueFn &f = DefaultValue, double bg = 0)
{
  WlzIntervalDomain *d = MakeIntvlDomain(l1, k1, k2, lines);
  return (t != 0) ? Obj2D(d, RagRTable(d, t, bg, f)) : Obj2D(d);
}

// The same with a per-interval table: one value run per interval.
inline WlzObject *MakeIntvlValues2D(WlzGreyType t, int l1, int k1, int k2,
                                    const std::vector<Intervals> &lines,
                                    const ValueFn &f = DefaultValue, double bg = 0)
{
  WlzIntervalDomain *d = MakeIntvlDomain(l1, k1, k2, lines);
  return Obj2D(d, IntlTable(d, t, bg, f));
}

// A 3D object whose plane firstPlane + i holds the domain and table of
// planes[i] (NULL for an empty plane; a plane object without values gives a
// plane without a table), with a voxel table of background bg unless
// withValues is false.  The 2D objects are released; their parts stay with
// the 3D object.  Bounds enclose every plane's domain; the voxel sizes
// differ per axis, so that a round trip that mixed them up shows.
inline WlzObject *Obj3D(int firstPlane, const std::vector<WlzObject *> &planes,
                        WlzPixelV bg, bool withValues = true)
{
  int l1 = 0, l2 = 0, k1 = 0, k2 = 0;
  bool any = false;
  for(WlzObject *p : planes)
  {
    if(!p || !p->domain.i) continue;
    const WlzIntervalDomain *d = p->domain.i;
    if(!any) { l1 = d->firstLine; l2 = d->lastLine; k1 = d->firstCol; k2 = d->lastCol; any = true; }
    l1 = std::min(l1, d->firstLine); l2 = std::max(l2, d->lastLine);
    k1 = std::min(k1, d->firstCol); k2 = std::max(k2, d->lastCol);
  }
  const int lastPlane = firstPlane + static_cast<int>(planes.size()) - 1;
  WlzDomain dom;
  dom.p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, firstPlane, lastPlane, l1, l2, k1, k2, nullptr);
  dom.p->voxelSize[0] = 1.0f;
  dom.p->voxelSize[1] = 2.0f;
  dom.p->voxelSize[2] = 0.5f;
  WlzValues val;
  val.vox = withValues ? WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, firstPlane, lastPlane, bg,
                                           nullptr)
                       : nullptr;
  for(size_t i = 0; i < planes.size(); ++i)
  {
    Obj plane(planes[i]);
    if(!plane) continue;
    dom.p->domains[i] = WlzAssignDomain(plane->domain, nullptr);
    if(val.vox && plane->values.core)
      val.vox->planeValues[i] = WlzAssignValues(plane->values, nullptr);
  }
  return WlzObjNew(WLZ_3D_DOMAINOBJ, dom, val, nullptr, nullptr, nullptr);
}

inline WlzObject *Obj3D(int firstPlane, const std::vector<WlzObject *> &planes,
                        double bg = 0.0, WlzGreyType bgType = WLZ_GREY_INT)
{
  return Obj3D(firstPlane, planes, Pixel(bgType, bg));
}

// A transformed object: the affine transform with the given translation
// (and identity otherwise) over inner.
inline WlzObject *TransObj(WlzObject *inner, WlzTransformType type, double tx, double ty,
                           double tz = 0.0)
{
  WlzDomain dom;
  dom.t = WlzAffineTransformNew(type, nullptr);
  if(type == WLZ_TRANSFORM_3D_AFFINE)
  {
    dom.t->mat[0][3] = tx; dom.t->mat[1][3] = ty; dom.t->mat[2][3] = tz;
  }
  else
  {
    dom.t->mat[0][2] = tx; dom.t->mat[1][2] = ty;
  }
  WlzValues val;
  val.obj = inner;
  return WlzObjNew(WLZ_TRANS_OBJ, dom, val, nullptr, nullptr, nullptr);
}

// A transform of the given type whose every matrix entry differs.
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

// -------------------------------------------------------------- comparison
// Value of (line, col) in a 2D object's table as a double, found through
// the library's own run lookup; false when the table does not hold it.
inline bool TableValue(WlzValues v, int line, int col, double *dst)
{
  WlzGreyType t;
  WlzGreyTableKind kind;
  unsigned char *p = nullptr;
  if(!v.core || WlzValueTableType(v, &t, &kind) != WLZ_ERR_NONE ||
     WlzValueTableRun(v, kind, line, col, col, GreySize(t), &p) != WLZ_ERR_NONE)
    return false;
  WlzGreyV g;
  std::memcpy(&g, p, GreySize(t));
  *dst = GreyAsDouble(g, t);
  return true;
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
  const std::vector<Line> la = DomainLines(a), lb = DomainLines(b);
  for(size_t l = 0; l < la.size(); ++l)
  {
    const int line = a->firstLine + static_cast<int>(l);
    if(la[l] != lb[l]) return "intervals differ on line " + std::to_string(line);
    if(!va.core) continue;
    for(const auto &iv : la[l])
      for(int k = iv.first; k <= iv.second; ++k)
      {
        double x, y;
        if(!TableValue(va, line, k, &x) || !TableValue(vb, line, k, &y) ||
           std::memcmp(&x, &y, sizeof(x)) != 0)
          return "values differ at line " + std::to_string(line) + " column " + std::to_string(k);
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

// ------------------------------------------------------------------- seeds
// A small object of each kind the file holds, for round trips, truncation,
// allocation failure and the fuzzer's corpus.  Each comes with a name.
using Seeds = std::vector<std::pair<std::string, Obj>>;

inline Seeds SeedObjects()
{
  Seeds v;
  auto add = [&v](const std::string &name, WlzObject *obj) { v.emplace_back(name, Obj(obj)); };
  WlzDomain dom;
  WlzValues vals;
  const WlzGreyType types[] = {WLZ_GREY_INT, WLZ_GREY_SHORT, WLZ_GREY_UBYTE,
                               WLZ_GREY_FLOAT, WLZ_GREY_DOUBLE, WLZ_GREY_RGBA};
  for(WlzGreyType t : types)
  {
    add("rect2d_" + std::to_string(t), MakeRect2D(t, 2, 4, -3, 1));
    add("intvl2d_" + std::to_string(t),
        MakeIntvl2D(t, 10, 5, 20, {{{0, 2}, {5, 9}}, {}, {{3, 3}}, {{1, 15}}}));
  }
  add("int_wide", MakeRect2D(WLZ_GREY_INT, 0, 1, 0, 2,
                             [](int l, int k) { return l * 100000.0 - k * 70000.0; }));
  add("int_short", MakeRect2D(WLZ_GREY_INT, 0, 1, 0, 2,
                              [](int l, int k) { return l * 1000.0 - k * 700.0; }));
  add("short_neg", MakeIntvl2D(WLZ_GREY_SHORT, 0, 0, 9, {{{0, 4}}, {{2, 9}}},
                               [](int l, int k) { return l * 300.0 - k * 20.0; }));
  add("no_values_2d", WithPropertyList(MakeIntvl2D((WlzGreyType)0, 0, 0, 4, {{{0, 4}}, {{1, 3}}})));
  add("props_2d", WithPropertyList(MakeRect2D(WLZ_GREY_UBYTE, 0, 0, 0, 3)));
  add("vol_ubyte",
      WithPropertyList(Obj3D(-1,
                             {MakeRect2D(WLZ_GREY_UBYTE, 0, 3, 0, 4), nullptr,
                              MakeIntvl2D((WlzGreyType)0, 1, 0, 4, {{{0, 1}}, {{2, 4}}}),
                              MakeIntvl2D(WLZ_GREY_UBYTE, 1, 1, 3, {{{0, 1}}, {{1, 2}}}, DefaultValue, 9)},
                             Pixel(WLZ_GREY_UBYTE, 9))));
  add("vol_float", Obj3D(0, {MakeRect2D(WLZ_GREY_FLOAT, 0, 1, 0, 1),
                             MakeRect2D(WLZ_GREY_FLOAT, 0, 1, 0, 1)},
                         Pixel(WLZ_GREY_FLOAT, 0)));
  add("vol_no_values", Obj3D(3, {MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1)},
                             Pixel(WLZ_GREY_INT, 0), false));
  dom.t = MakeAffine(WLZ_TRANSFORM_3D_AFFINE, 0.5);
  vals.obj = MakeRect2D(WLZ_GREY_SHORT, 0, 2, 0, 2);
  add("trans", WithPropertyList(WlzObjNew(WLZ_TRANS_OBJ, dom, vals, nullptr, nullptr, nullptr)));
  dom.t = MakeAffine(WLZ_TRANSFORM_2D_AFFINE, -3.0);
  vals.core = nullptr;
  add("affine", WlzObjNew(WLZ_AFFINE_TRANS, dom, vals, nullptr, nullptr, nullptr));
  dom.core = nullptr;
  add("property", WlzObjNew(WLZ_PROPERTY_OBJ, dom, vals, MakePropertyList(), nullptr, nullptr));
  add("empty", WlzObjNew(WLZ_EMPTY_OBJ, dom, vals, nullptr, nullptr, nullptr));
  return v;
}

}  // namespace wlzt

#endif  // WLZ_TEST_WLZTESTOBJECTS_H
