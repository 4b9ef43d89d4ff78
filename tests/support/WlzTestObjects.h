// Small builders of image objects for the library's tests: 2D interval
// domains with holes and several intervals per line, value tables of every
// kind (ragged, rectangular, per interval) and every grey type, and 3D
// objects assembled from 2D planes.  Everything is made with the library's
// own constructors (the per-interval table by hand, as nothing else makes
// one) and every block hangs on a free stack, so WlzFreeObj releases it all.
#ifndef WLZ_TEST_WLZTESTOBJECTS_H
#define WLZ_TEST_WLZTESTOBJECTS_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Wlz.h"

namespace wlzto {

// Intervals of one line as absolute (first, last) column pairs.
using Line = std::vector<std::pair<int, int>>;
// Value at (line, column), converted to the table's grey type when stored.
using ValueFn = std::function<double(int line, int col)>;

inline double DefaultValue(int line, int col) { return (line * 7 + col * 3) % 200 + 1; }

// Owns one reference to an object.
struct ObjDeleter
{
  void operator()(WlzObject *o) const { (void)WlzFreeObj(o); }
};
using Obj = std::unique_ptr<WlzObject, ObjDeleter>;

inline size_t GreySize(WlzGreyType t)
{
  switch(t)
  {
    case WLZ_GREY_INT: case WLZ_GREY_FLOAT: case WLZ_GREY_RGBA: return 4;
    case WLZ_GREY_SHORT: return 2;
    case WLZ_GREY_UBYTE: return 1;
    case WLZ_GREY_DOUBLE: return 8;
    default: return 0;
  }
}

// Stores v at element idx of a buffer of type t (integers truncated).
inline void PutGrey(void *base, size_t idx, WlzGreyType t, double v)
{
  unsigned char *p = static_cast<unsigned char *>(base) + idx * GreySize(t);
  switch(t)
  {
    case WLZ_GREY_INT: { int x = static_cast<int>(v); std::memcpy(p, &x, 4); break; }
    case WLZ_GREY_SHORT: { short x = static_cast<short>(v); std::memcpy(p, &x, 2); break; }
    case WLZ_GREY_UBYTE: { unsigned char x = static_cast<unsigned char>(v); *p = x; break; }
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
  p.type = t;
  p.value.dbv = 0.0;
  PutGrey(&p.value, 0, t, v);
  return p;
}

// A zero-filled block held on a free stack.
inline void *HoldBlock(AlcFreeStack **stack, size_t bytes)
{
  void *b = AlcMemCalloc(1, static_cast<unsigned int>(bytes ? bytes : 1));
  AlcErrorNum aErr = ALC_ERR_NONE;
  *stack = AlcFreeStackPush(*stack, b, &aErr);
  return b;
}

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

// A 3D object whose plane firstPlane + i holds the domain and table of
// planes[i] (NULL for an empty plane).  The 2D objects are released; their
// parts stay with the 3D object.  Bounds enclose every plane's domain.
inline WlzObject *Obj3D(int firstPlane, const std::vector<WlzObject *> &planes,
                        double bg = 0.0, WlzGreyType bgType = WLZ_GREY_INT)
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
  WlzValues val;
  val.vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, firstPlane, lastPlane, Pixel(bgType, bg),
                              nullptr);
  for(size_t i = 0; i < planes.size(); ++i)
  {
    if(!planes[i]) continue;
    dom.p->domains[i] = WlzAssignDomain(planes[i]->domain, nullptr);
    val.vox->planeValues[i] = WlzAssignValues(planes[i]->values, nullptr);
    (void)WlzFreeObj(planes[i]);
  }
  return WlzObjNew(WLZ_3D_DOMAINOBJ, dom, val, nullptr, nullptr, nullptr);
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

} // namespace wlzto

#endif // WLZ_TEST_WLZTESTOBJECTS_H
