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
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Wlz.h"
#include "WlzGreySizePrivate.h"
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

// Absolute column runs of one line of a domain (one run for a rectangle).
inline void DomainLine(const WlzIntervalDomain *d, int l, Line *ln)
{
  ln->clear();
  if(d->type == WLZ_INTERVALDOMAIN_RECT)
  {
    ln->push_back({d->firstCol, d->lastCol});
    return;
  }
  const WlzIntervalLine &il = d->intervalLines[l - d->firstLine];
  for(int i = 0; i < il.nIntervals; ++i)
    ln->push_back({d->firstCol + il.intervals[i].left, d->firstCol + il.intervals[i].right});
}

// The same for each line of a domain.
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
  // Line by line, so that a rectangle of many lines and no values costs
  // nothing to compare.
  if(a->type == WLZ_INTERVALDOMAIN_RECT && !va.core) return "";
  Line la, lb;
  for(int64_t l = 0; l <= int64_t(a->lastLine) - a->firstLine; ++l)
  {
    const int line = a->firstLine + static_cast<int>(l);
    DomainLine(a, line, &la);
    DomainLine(b, line, &lb);
    if(la != lb) return "intervals differ on line " + std::to_string(line);
    if(!va.core) continue;
    for(const auto &iv : la)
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
// -------------------------------------------------- geometric domains
// A polygon of the given type holding the (y, x) pairs given, its own copy.
inline WlzPolygonDomain *Polygon(WlzPolygonType type, const std::vector<std::pair<double, double>> &yx)
{
  int n = static_cast<int>(yx.size());
  WlzPolygonDomain *poly = WlzPolygonDomainNew(type, 0, nullptr, n, 1, nullptr);
  poly->nVertices = n;
  for(int i = 0; i < n; ++i)
  {
    switch(type)
    {
      case WLZ_POLYGON_INT:
        poly->vertices.i[i].vtY = static_cast<int>(yx[i].first);
        poly->vertices.i[i].vtX = static_cast<int>(yx[i].second);
        break;
      case WLZ_POLYGON_FLOAT:
        poly->vertices.f[i].vtY = static_cast<float>(yx[i].first);
        poly->vertices.f[i].vtX = static_cast<float>(yx[i].second);
        break;
      default:
        poly->vertices.d[i].vtY = yx[i].first;
        poly->vertices.d[i].vtX = yx[i].second;
        break;
    }
  }
  return poly;
}

// A boundary-list node holding poly (may be NULL) with next and down lists.
inline WlzBoundList *BoundNode(WlzBoundListType type, int overlap, WlzPolygonDomain *poly,
                               WlzBoundList *next = nullptr, WlzBoundList *down = nullptr)
{
  WlzBoundList *b = WlzBoundListNew(type, 0, poly, nullptr);
  b->overlap = overlap;
  b->next = WlzAssignBoundList(next, nullptr);
  b->down = WlzAssignBoundList(down, nullptr);
  return b;
}

// Three siblings, the second with one child, the last without a polygon.
inline WlzBoundList *SampleBoundList()
{
  WlzBoundList *child = BoundNode(WLZ_BOUNDLIST_HOLE, 0,
                                  Polygon(WLZ_POLYGON_INT, {{1, 1}, {1, 2}, {2, 2}}));
  WlzBoundList *third = BoundNode(WLZ_BOUNDLIST_PIECE, -3, nullptr);
  WlzBoundList *second = BoundNode(WLZ_BOUNDLIST_PIECE, 2,
                                   Polygon(WLZ_POLYGON_DOUBLE, {{0.5, -1.25}}), third, child);
  return BoundNode(WLZ_BOUNDLIST_PIECE, 1, Polygon(WLZ_POLYGON_FLOAT, {{3, 4}, {5.5, 6}}), second);
}

// Rings inside rings, `levels` deep, alternately pieces and holes, each
// with its polygon, and every tenth level with a bare ring beside it.
inline WlzBoundList *NestedRings(int levels)
{
  WlzBoundList *inner = nullptr;
  for(int i = levels - 1; i >= 0; --i)
  {
    WlzBoundListType t = (i & 1) ? WLZ_BOUNDLIST_HOLE : WLZ_BOUNDLIST_PIECE;
    WlzBoundList *beside = (i % 10 == 0) ? BoundNode(t, -i, nullptr) : nullptr;
    inner = BoundNode(t, i, Polygon(WLZ_POLYGON_INT, {{i, -i}, {-i, i}}), beside, inner);
  }
  return inner;
}

inline WlzHistogramDomain *Histogram(WlzHistogramDomainType type, const std::vector<double> &bins,
                                     double origin = -2.5, double binSize = 0.25)
{
  int n = static_cast<int>(bins.size());
  WlzHistogramDomain *h = WlzHistogramDomainNew(type, n, nullptr);
  h->nBins = n;
  h->origin = origin;
  h->binSize = binSize;
  for(int i = 0; i < n; ++i)
  {
    if(type == WLZ_HISTOGRAMDOMAIN_INT) h->bins.inp[i] = static_cast<int>(bins[i]);
    else h->bins.dbp[i] = bins[i];
  }
  return h;
}

inline WlzRectangleDomain *Rectangle(WlzRectangleDomainType type, float rotation)
{
  WlzRectangleDomain *r = static_cast<WlzRectangleDomain *>(AlcMemCalloc(1, sizeof(WlzRectangleDomain)));
  r->type = type;
  for(int i = 0; i < 4; ++i)
  {
    if(type == WLZ_RECTANGLE_DOMAIN_INT) { r->firstCoords.i[i] = i * 3 - 4; r->secondCoords.i[i] = 7 - i; }
    else { r->firstCoords.f[i] = i * 1.5f - 4; r->secondCoords.f[i] = 7.25f - i; }
  }
  r->rotation = rotation;
  return r;
}

// An object of the given type wrapping dom, without values.
inline WlzObject *DomainObj(WlzObjectType type, WlzDomain dom)
{
  WlzValues vals;
  vals.core = nullptr;
  return WlzObjNew(type, dom, vals, nullptr, nullptr, nullptr);
}

// A compound array of the given members (each may be NULL), which it takes.
inline WlzObject *Compound(WlzObjectType type, WlzObjectType otype, const std::vector<WlzObject *> &members,
                           WlzPropertyList *plist = nullptr)
{
  std::vector<WlzObject *> m(members);
  WlzCompoundArray *c = WlzCompoundArrayNew(type, 1, static_cast<int>(m.size()), nullptr, otype, nullptr);
  for(size_t i = 0; i < m.size(); ++i) c->objects[i] = WlzAssignObject(m[i], nullptr);
  c->plist = WlzAssignPropertyList(plist, nullptr);
  return reinterpret_cast<WlzObject *>(c);
}

// ------------------------------------------------- warps and meshes
// Values that single precision holds exactly, so that round trips compare
// equal.
inline WlzWarpTrans *Warp(int nNodes, int nElements)
{
  WlzWarpTrans *w = static_cast<WlzWarpTrans *>(AlcMemCalloc(1, sizeof(WlzWarpTrans)));
  w->type = WLZ_WARP_TRANS;
  w->nNodes = nNodes;
  w->nElements = nElements;
  w->nodes = static_cast<WlzDVertex2 *>(AlcMemCalloc(nNodes, sizeof(WlzDVertex2)));
  w->displacements = static_cast<WlzDVertex2 *>(AlcMemCalloc(nNodes, sizeof(WlzDVertex2)));
  w->elements = static_cast<WlzWarpElement *>(AlcMemCalloc(nElements, sizeof(WlzWarpElement)));
  for(int i = 0; i < nNodes; ++i)
  {
    w->nodes[i].vtX = 2 * i + 1;
    w->nodes[i].vtY = 2 * i + 2;
    w->displacements[i].vtX = 1.0 - 0.5 * i;
    w->displacements[i].vtY = 0.25 * i;
  }
  for(int i = 0; i < nElements; ++i)
  {
    WlzWarpElement &e = w->elements[i];
    e.type = 3 + i;
    e.n = 100 + i;
    for(int c = 0; c < 3; ++c)
    {
      e.nodes[c] = (i + c) % nNodes;
      e.u[c] = 0.5f * c;
      e.a[c] = -1.0f * c - i;
    }
  }
  w->imdisp = 1.5f;
  w->iterdisp = -0.75f;
  return w;
}

inline WlzFMatchObj *Match(int nPoints)
{
  WlzFMatchObj *m = static_cast<WlzFMatchObj *>(AlcMemCalloc(1, sizeof(WlzFMatchObj)));
  m->type = WLZ_FMATCHOBJ;
  m->nPoints = nPoints;
  m->points = static_cast<WlzFMatchPoint *>(AlcMemCalloc(nPoints, sizeof(WlzFMatchPoint)));
  for(int i = 0; i < nPoints; ++i)
  {
    WlzFMatchPoint &p = m->points[i];
    p.type = i + 1;
    p.node = 10 * i;
    p.ptcoords.vtY = 1.5f + i;
    p.ptcoords.vtX = -2.0f - i;
    for(int j = 0; j < 20; ++j) p.elements[j] = j * j - i;
  }
  return m;
}

// A 3D warp over planes p1..p1+n-1 of a rectangle plane domain, with one
// match object of i + 1 points for plane i.
inline WlzObject *Warp3D(int p1, int n, WlzPropertyList *plist = nullptr)
{
  Wlz3DWarpTrans *w = static_cast<Wlz3DWarpTrans *>(AlcMemCalloc(1, sizeof(Wlz3DWarpTrans)));
  w->type = WLZ_3D_WARP_TRANS;
  WlzDomain dom;
  dom.p = WlzPlaneDomainNew(WLZ_PLANEDOMAIN_DOMAIN, p1, p1 + n - 1, 0, 9, 0, 4, nullptr);
  dom.p->voxelSize[0] = dom.p->voxelSize[1] = dom.p->voxelSize[2] = 1.0f;
  for(int p = 0; p < n; ++p)
  {
    WlzDomain pl;
    pl.i = RectDomain(0, 9, 0, 4);
    dom.p->domains[p] = WlzAssignDomain(pl, nullptr);
  }
  w->planeDomain = WlzAssignDomain(dom, nullptr).p;
  w->planeMatches = static_cast<WlzFMatchObj **>(AlcMemCalloc(n, sizeof(WlzFMatchObj *)));
  for(int p = 0; p < n; ++p)
  {
    w->planeMatches[p] = Match(p + 1);
    w->planeMatches[p]->linkcount = 1;
  }
  w->param1 = 7;
  w->param2 = -8;
  w->param3 = 0.125f;
  w->plist = WlzAssignPropertyList(plist, nullptr);
  return reinterpret_cast<WlzObject *>(w);
}

inline WlzMeshTransform *Mesh(int nNodes, int nElements)
{
  WlzMeshTransform *m = static_cast<WlzMeshTransform *>(AlcMemCalloc(1, sizeof(WlzMeshTransform)));
  m->type = WLZ_TRANSFORM_2D_MESH;
  m->nNodes = nNodes;
  m->nElements = nElements;
  m->nodes = static_cast<WlzMeshNode *>(AlcMemCalloc(nNodes, sizeof(WlzMeshNode)));
  m->elements = static_cast<WlzMeshElement *>(AlcMemCalloc(nElements, sizeof(WlzMeshElement)));
  for(int i = 0; i < nNodes; ++i)
  {
    m->nodes[i].position.vtX = i;
    m->nodes[i].position.vtY = 2.5 * i;
    m->nodes[i].displacement.vtX = -0.25 * i;
    m->nodes[i].displacement.vtY = 8.0 - i;
  }
  for(int i = 0; i < nElements; ++i)
  {
    m->elements[i].idx = i;
    for(int c = 0; c < 3; ++c)
    {
      m->elements[i].nodes[c] = (i + c) % nNodes;
      m->elements[i].neighbours[c] = (c == 1) ? -1 : (i + 1) % nElements;
    }
  }
  return m;
}

// ---------------------------------------------------------------- models
// A contour object over a model built by the construction from the given
// simplices: 2D types take edges of two corners, 3D types triangles of
// three; corners as (y, x) or (x, y, z), with normals after them for the N
// types.  Integer types are built from the same doubles.
inline WlzObject *ContourObj(WlzGMModelType type, const std::vector<std::vector<std::vector<double>>> &simplices)
{
  WlzGMModel *model = WlzGMModelNew(type, 0, 0, nullptr);
  for(const auto &s : simplices)
  {
    if(s.size() == 2)
    {
      WlzDVertex2 p[2], n[2];
      for(int j = 0; j < 2; ++j)
      {
        p[j].vtY = s[j][0];
        p[j].vtX = s[j][1];
        if(s[j].size() > 2) { n[j].vtY = s[j][2]; n[j].vtX = s[j][3]; }
      }
      if(type == WLZ_GMMOD_2N) WlzGMModelConstructSimplex2N(model, p, n);
      else WlzGMModelConstructSimplex2D(model, p);
    }
    else
    {
      WlzDVertex3 p[3], n[3];
      for(int j = 0; j < 3; ++j)
      {
        p[j].vtX = s[j][0];
        p[j].vtY = s[j][1];
        p[j].vtZ = s[j][2];
        if(s[j].size() > 3) { n[j].vtX = s[j][3]; n[j].vtY = s[j][4]; n[j].vtZ = s[j][5]; }
      }
      if(type == WLZ_GMMOD_3N) WlzGMModelConstructSimplex3N(model, p, n);
      else WlzGMModelConstructSimplex3D(model, p);
    }
  }
  WlzContour *ctr = WlzContourNew(nullptr);
  ctr->model = WlzAssignGMModel(model, nullptr);
  WlzDomain dom;
  dom.ctr = ctr;
  return DomainObj(WLZ_CONTOUR, dom);
}

// A closed square of four edges.
inline std::vector<std::vector<std::vector<double>>> SquareEdges(double s = 1.0)
{
  return {{{0, 0}, {0, s}}, {{0, s}, {s, s}}, {{s, s}, {s, 0}}, {{s, 0}, {0, 0}}};
}

// The four faces of a tetrahedron, each turning the same way.
inline std::vector<std::vector<std::vector<double>>> TetraFaces()
{
  return {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
          {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
          {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
          {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// Every simplex of a model as its corners' geometry (position, then normal),
// each coordinate through conv, in a form that ignores numbering: an edge
// with its smaller corner first, a triangle rotated to start at its
// smallest corner; sorted.
template <typename T>
inline std::vector<std::vector<std::vector<T>>> ModelSimplicesAs(WlzGMModel *m, T (*conv)(double))
{
  std::vector<std::vector<std::vector<T>>> out;
  if(!m) return out;
  bool is2D = m->type == WLZ_GMMOD_2I || m->type == WLZ_GMMOD_2D || m->type == WLZ_GMMOD_2N;
  auto geom = [m, conv](WlzGMVertex *v) {
    std::vector<double> g;
    WlzGMVertexGU u = v->geometry;
    switch(m->type)
    {
      case WLZ_GMMOD_2I: g = {(double)u.vg2I->position.vtY, (double)u.vg2I->position.vtX}; break;
      case WLZ_GMMOD_2D: g = {u.vg2D->position.vtY, u.vg2D->position.vtX}; break;
      case WLZ_GMMOD_2N: g = {u.vg2N->position.vtY, u.vg2N->position.vtX, u.vg2N->normal.vtY, u.vg2N->normal.vtX}; break;
      case WLZ_GMMOD_3I: g = {(double)u.vg3I->position.vtX, (double)u.vg3I->position.vtY, (double)u.vg3I->position.vtZ}; break;
      case WLZ_GMMOD_3D: g = {u.vg3D->position.vtX, u.vg3D->position.vtY, u.vg3D->position.vtZ}; break;
      default:
        g = {u.vg3N->position.vtX, u.vg3N->position.vtY, u.vg3N->position.vtZ,
             u.vg3N->normal.vtX, u.vg3N->normal.vtY, u.vg3N->normal.vtZ};
        break;
    }
    std::vector<T> t;
    for(double d : g) t.push_back(conv(d));
    return t;
  };
  const WlzGMResource &res = is2D ? m->edgeRes : m->faceRes;
  for(int s = 0; s < res.nextIdx; ++s)
  {
    WlzGMCore *c = static_cast<WlzGMCore *>(AlcVectorItemAt(res.vector, s));
    if(c->idx < 0) continue;
    std::vector<std::vector<T>> corners;
    if(is2D)
    {
      WlzGMEdgeT *et = reinterpret_cast<WlzGMEdge *>(c)->edgeT;
      corners = {geom(et->vertexT->diskT->vertex), geom(et->opposite->vertexT->diskT->vertex)};
      std::sort(corners.begin(), corners.end());
    }
    else
    {
      WlzGMEdgeT *et = reinterpret_cast<WlzGMFace *>(c)->loopT->edgeT;
      corners = {geom(et->vertexT->diskT->vertex), geom(et->next->vertexT->diskT->vertex),
                 geom(et->prev->vertexT->diskT->vertex)};
      std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    }
    out.push_back(corners);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::vector<std::vector<double>>> ModelSimplices(WlzGMModel *m)
{
  return ModelSimplicesAs<double>(m, +[](double d) { return d; });
}

// The same by the coordinates' bits, which order any value (a NaN read
// from a file equals itself).
inline std::vector<std::vector<std::vector<uint64_t>>> ModelSimplexBits(WlzGMModel *m)
{
  return ModelSimplicesAs<uint64_t>(m, +[](double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof(u));
    return u;
  });
}

inline std::string DiffModels(WlzGMModel *a, WlzGMModel *b)
{
  if(!a || !b) return (a == b) ? "" : "one model is NULL";
  if(a->type != b->type) return "model types differ";
  if(a->vertexRes.liveCount != b->vertexRes.liveCount) return "vertex counts differ";
  return ModelSimplexBits(a) == ModelSimplexBits(b) ? "" : "simplices differ";
}

inline bool SameBits(const void *a, const void *b, size_t n) { return std::memcmp(a, b, n) == 0; }

inline std::string DiffPolygons(WlzPolygonDomain *a, WlzPolygonDomain *b)
{
  if(!a || !b) return (a == b) ? "" : "one polygon is NULL";
  if(a->type != b->type || a->nVertices != b->nVertices) return "polygon type or count differs";
  size_t sz = (a->type == WLZ_POLYGON_DOUBLE) ? sizeof(WlzDVertex2) : sizeof(WlzIVertex2);
  return SameBits(a->vertices.v, b->vertices.v, sz * a->nVertices) ? "" : "polygon vertices differ";
}

// The lists still to compare are kept on the heap: a list may be far
// deeper than the call stack.
inline std::string DiffBoundLists(WlzBoundList *a, WlzBoundList *b)
{
  std::vector<std::pair<WlzBoundList *, WlzBoundList *>> todo{{a, b}};
  while(!todo.empty())
  {
    auto [x, y] = todo.back();
    todo.pop_back();
    for(; x && y; x = x->next, y = y->next)
    {
      if(x->type != y->type || x->overlap != y->overlap) return "node type or overlap differs";
      std::string d = DiffPolygons(x->poly, y->poly);
      if(!d.empty()) return d;
      if(x->down || y->down) todo.emplace_back(x->down, y->down);
    }
    if(x != y) return "sibling counts differ";
  }
  return "";
}

inline std::string DiffWarps(WlzWarpTrans *a, WlzWarpTrans *b)
{
  if(!a || !b) return (a == b) ? "" : "one warp is NULL";
  // The displacements by their bits, so that a NaN read from a file
  // equals itself.
  if(a->nNodes != b->nNodes || a->nElements != b->nElements ||
     !SameBits(&a->imdisp, &b->imdisp, sizeof(a->imdisp)) ||
     !SameBits(&a->iterdisp, &b->iterdisp, sizeof(a->iterdisp)))
    return "warp header differs";
  if(!SameBits(a->nodes, b->nodes, a->nNodes * sizeof(WlzDVertex2)) ||
     !SameBits(a->displacements, b->displacements, a->nNodes * sizeof(WlzDVertex2)) ||
     !SameBits(a->elements, b->elements, a->nElements * sizeof(WlzWarpElement)))
    return "warp nodes or elements differ";
  return "";
}

inline std::string DiffMatches(WlzFMatchObj *a, WlzFMatchObj *b)
{
  if(!a || !b) return (a == b) ? "" : "one match object is NULL";
  if(a->nPoints != b->nPoints) return "point counts differ";
  for(int i = 0; i < a->nPoints; ++i)
  {
    const WlzFMatchPoint &p = a->points[i], &q = b->points[i];
    if(p.type != q.type || p.node != q.node || !SameBits(&p.ptcoords, &q.ptcoords, sizeof(p.ptcoords)) ||
       !SameBits(p.elements, q.elements, sizeof(p.elements)))
      return "match point " + std::to_string(i) + " differs";
  }
  return "";
}

inline std::string DiffMeshes(WlzMeshTransform *a, WlzMeshTransform *b)
{
  if(!a || !b) return (a == b) ? "" : "one mesh is NULL";
  if(a->nNodes != b->nNodes || a->nElements != b->nElements) return "mesh counts differ";
  for(int i = 0; i < a->nNodes; ++i)
    if(!SameBits(&a->nodes[i].position, &b->nodes[i].position, 2 * sizeof(WlzDVertex2)))
      return "mesh node " + std::to_string(i) + " differs";
  for(int i = 0; i < a->nElements; ++i)
  {
    const WlzMeshElement &e = a->elements[i], &f = b->elements[i];
    if(e.idx != f.idx || !SameBits(e.nodes, f.nodes, sizeof(e.nodes)) ||
       !SameBits(e.neighbours, f.neighbours, sizeof(e.neighbours)))
      return "mesh element " + std::to_string(i) + " differs";
  }
  return "";
}

inline std::string DiffAffine(WlzAffineTransform *ta, WlzAffineTransform *tb)
{
  if(!ta || !tb) return (ta == tb) ? "" : "one transform is NULL";
  if(ta->type != tb->type) return "transform types differ";
  for(int i = 0; i < 4; ++i)
    for(int j = 0; j < 4; ++j)
      if(std::memcmp(&ta->mat[i][j], &tb->mat[i][j], sizeof(double)) != 0) return "matrices differ";
  return "";
}

inline std::string DiffHistograms(WlzHistogramDomain *a, WlzHistogramDomain *b)
{
  if(!a || !b) return (a == b) ? "" : "one histogram is NULL";
  if(a->type != b->type || a->nBins != b->nBins || !SameBits(&a->origin, &b->origin, 8) ||
     !SameBits(&a->binSize, &b->binSize, 8))
    return "histogram header differs";
  size_t sz = (a->type == WLZ_HISTOGRAMDOMAIN_INT) ? sizeof(int) : sizeof(double);
  return (a->nBins == 0 || SameBits(a->bins.v, b->bins.v, sz * a->nBins)) ? "" : "bins differ";
}

// One plane of two plane domains of the given type.
inline std::string DiffPlane(int type, WlzDomain a, WlzDomain b, WlzValues va, WlzValues vb)
{
  switch(type)
  {
    case WLZ_PLANEDOMAIN_POLYGON: return DiffPolygons(a.poly, b.poly);
    case WLZ_PLANEDOMAIN_BOUNDLIST: return DiffBoundLists(a.b, b.b);
    case WLZ_PLANEDOMAIN_HISTOGRAM: return DiffHistograms(a.hist, b.hist);
    case WLZ_PLANEDOMAIN_AFFINE: return DiffAffine(a.t, b.t);
    case WLZ_PLANEDOMAIN_WARP: return DiffWarps(a.wt, b.wt);
    default: return Diff2D(a.i, va, b.i, vb);
  }
}

inline std::string DiffPlaneDomains(WlzPlaneDomain *pa, WlzPlaneDomain *pb, WlzVoxelValues *xa,
                                    WlzVoxelValues *xb)
{
  if(!pa || !pb) return (pa == pb) ? "" : "one plane domain is NULL";
  if(pa->type != pb->type || pa->firstPlane != pb->firstPlane || pa->lastPlane != pb->lastPlane ||
     pa->firstLine != pb->firstLine || pa->lastLine != pb->lastLine ||
     pa->firstCol != pb->firstCol || pa->lastCol != pb->lastCol ||
     std::memcmp(pa->voxelSize, pb->voxelSize, sizeof(pa->voxelSize)) != 0)
    return "plane domains differ";
  if(!xa != !xb) return "one voxel table is NULL";
  for(int p = 0; p <= pa->lastPlane - pa->firstPlane; ++p)
  {
    WlzValues va, vb;
    va.core = xa ? xa->planeValues[p].core : nullptr;
    vb.core = xb ? xb->planeValues[p].core : nullptr;
    std::string d = DiffPlane(pa->type, pa->domains[p], pb->domains[p], va, vb);
    if(!d.empty()) return "plane " + std::to_string(p) + ": " + d;
  }
  return "";
}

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
      d = DiffPlaneDomains(a->domain.p, b->domain.p, a->values.vox, b->values.vox);
      break;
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
    case WLZ_2D_POLYGON:
      return DiffPolygons(a->domain.poly, b->domain.poly);
    case WLZ_BOUNDLIST:
      return DiffBoundLists(a->domain.b, b->domain.b);
    case WLZ_HISTOGRAM:
      return DiffHistograms(a->domain.hist, b->domain.hist);
    case WLZ_RECTANGLE:
      return SameBits(&a->domain.r->firstCoords, &b->domain.r->firstCoords, 36) &&
                     a->domain.r->type == b->domain.r->type
                 ? ""
                 : "rectangles differ";
    case WLZ_CONTOUR:
      return DiffModels(a->domain.ctr->model, b->domain.ctr->model);
    case WLZ_MESH_TRANS:
      return DiffMeshes(a->domain.mt, b->domain.mt);
    case WLZ_WARP_TRANS:
      return DiffWarps(reinterpret_cast<WlzWarpTrans *>(a), reinterpret_cast<WlzWarpTrans *>(b));
    case WLZ_FMATCHOBJ:
      return DiffMatches(reinterpret_cast<WlzFMatchObj *>(a), reinterpret_cast<WlzFMatchObj *>(b));
    case WLZ_3D_WARP_TRANS:
    {
      Wlz3DWarpTrans *wa = reinterpret_cast<Wlz3DWarpTrans *>(a), *wb = reinterpret_cast<Wlz3DWarpTrans *>(b);
      // param3 by its bits, so that a NaN read from a file equals itself.
      if(wa->param1 != wb->param1 || wa->param2 != wb->param2 ||
         !SameBits(&wa->param3, &wb->param3, sizeof(wa->param3)))
        return "3D warp parameters differ";
      d = DiffPlaneDomains(wa->planeDomain, wb->planeDomain, nullptr, nullptr);
      for(int p = 0; d.empty() && p <= wa->planeDomain->lastPlane - wa->planeDomain->firstPlane; ++p)
        d = DiffMatches(wa->planeMatches[p], wb->planeMatches[p]);
      return d.empty() ? DiffPropertyLists(wa->plist, wb->plist) : d;
    }
    case WLZ_COMPOUND_ARR_1:
    case WLZ_COMPOUND_ARR_2:
    {
      WlzCompoundArray *ca = reinterpret_cast<WlzCompoundArray *>(a);
      WlzCompoundArray *cb = reinterpret_cast<WlzCompoundArray *>(b);
      if(ca->otype != cb->otype || ca->n != cb->n) return "compound headers differ";
      for(int i = 0; d.empty() && i < ca->n; ++i)
      {
        d = DiffObj(ca->objects[i], cb->objects[i]);
        if(!d.empty()) d = "member " + std::to_string(i) + ": " + d;
      }
      return d.empty() ? DiffPropertyLists(ca->plist, cb->plist) : d;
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
  const WlzPolygonType polyTypes[] = {WLZ_POLYGON_INT, WLZ_POLYGON_FLOAT, WLZ_POLYGON_DOUBLE};
  for(WlzPolygonType t : polyTypes)
  {
    dom.poly = Polygon(t, {{1.5, 2.5}, {3, -4}, {-7.25, 0}});
    add("polygon_" + std::to_string(t), DomainObj(WLZ_2D_POLYGON, dom));
  }
  dom.b = SampleBoundList();
  add("boundlist", DomainObj(WLZ_BOUNDLIST, dom));
  dom.b = NestedRings(40);
  add("boundlist_deep", DomainObj(WLZ_BOUNDLIST, dom));
  dom.hist = Histogram(WLZ_HISTOGRAMDOMAIN_INT, {3, -1, 0, 7});
  add("histogram_int", DomainObj(WLZ_HISTOGRAM, dom));
  dom.hist = Histogram(WLZ_HISTOGRAMDOMAIN_FLOAT, {0.5, 1e10, -3});
  add("histogram_float", DomainObj(WLZ_HISTOGRAM, dom));
  dom.r = Rectangle(WLZ_RECTANGLE_DOMAIN_INT, 0.5f);
  add("rectangle_int", DomainObj(WLZ_RECTANGLE, dom));
  dom.r = Rectangle(WLZ_RECTANGLE_DOMAIN_FLOAT, -1.25f);
  add("rectangle_float", DomainObj(WLZ_RECTANGLE, dom));
  dom.poly = Polygon(WLZ_POLYGON_INT, {{0, 0}});
  add("compound", Compound(WLZ_COMPOUND_ARR_2, (WlzObjectType)0,
                           {MakeRect2D(WLZ_GREY_UBYTE, 0, 1, 0, 1), nullptr,
                            DomainObj(WLZ_2D_POLYGON, dom),
                            Compound(WLZ_COMPOUND_ARR_1, WLZ_EMPTY_OBJ,
                                     {WlzObjNew(WLZ_EMPTY_OBJ, WlzDomain{}, WlzValues{}, nullptr,
                                                nullptr, nullptr)})},
                           MakePropertyList()));
  add("warp", reinterpret_cast<WlzObject *>(Warp(3, 2)));
  add("match", reinterpret_cast<WlzObject *>(Match(2)));
  add("warp3d", Warp3D(3, 3, MakePropertyList()));
  dom.mt = Mesh(3, 1);
  add("mesh", DomainObj(WLZ_MESH_TRANS, dom));
  // Plane domains of the other plane kinds, without values.
  const int planeTypes[] = {WLZ_PLANEDOMAIN_POLYGON, WLZ_PLANEDOMAIN_BOUNDLIST,
                            WLZ_PLANEDOMAIN_HISTOGRAM, WLZ_PLANEDOMAIN_WARP};
  for(int pt : planeTypes)
  {
    WlzDomain pd;
    pd.p = WlzPlaneDomainNew((WlzPlaneDomainType)pt, 0, 2, 0, 4, 0, 4, nullptr);
    pd.p->voxelSize[0] = pd.p->voxelSize[1] = pd.p->voxelSize[2] = 1.0f;
    for(int p = 0; p < 3; p += 2)
    {
      WlzDomain pl;
      switch(pt)
      {
        case WLZ_PLANEDOMAIN_POLYGON: pl.poly = Polygon(WLZ_POLYGON_DOUBLE, {{p, 1}, {2, p}}); break;
        case WLZ_PLANEDOMAIN_BOUNDLIST: pl.b = SampleBoundList(); break;
        case WLZ_PLANEDOMAIN_HISTOGRAM: pl.hist = Histogram(WLZ_HISTOGRAMDOMAIN_INT, {1.0 * p, 2}); break;
        default: pl.wt = Warp(2 + p, 1); break;
      }
      pd.p->domains[p] = WlzAssignDomain(pl, nullptr);
    }
    add("planes_" + std::to_string(pt), WlzObjNew(WLZ_3D_DOMAINOBJ, pd, vals, nullptr, nullptr, nullptr));
  }
  add("contour_2d", ContourObj(WLZ_GMMOD_2D, SquareEdges(1.5)));
  add("contour_2i", ContourObj(WLZ_GMMOD_2I, SquareEdges(3)));
  add("contour_3d", ContourObj(WLZ_GMMOD_3D, TetraFaces()));
  add("contour_3n", ContourObj(WLZ_GMMOD_3N, {{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}}}));
  return v;
}

}  // namespace wlzt

#endif  // WLZ_TEST_WLZTESTOBJECTS_H
