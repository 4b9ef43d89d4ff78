// The geometric decisions of the 3D model builders, checked against the
// rules worked out in exact rational arithmetic (GMP's mpq): the place of
// each new edge use in its edge's radial ring, for books of fins round one
// edge at every magnitude a double holds, and the degenerate triangle test
// at and beside its tolerance, where the squared double area decides and
// the exact one only where that overflows.
#include <gtest/gtest.h>

#include <gmp.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Wlz.h"
#include "WlzGMChecker.h"
#include "WlzGMElementPrivate.h"
#include "FormulaAreaSq.h"

namespace {

// An exact rational, for the reference rules only.
class Q
{
public:
  Q() { mpq_init(v); }
  Q(double d)
  {
    mpq_init(v);
    mpq_set_d(v, d);
  }
  Q(const Q &o)
  {
    mpq_init(v);
    mpq_set(v, o.v);
  }
  Q &operator=(const Q &o)
  {
    mpq_set(v, o.v);
    return *this;
  }
  ~Q() { mpq_clear(v); }
  friend Q operator+(const Q &a, const Q &b)
  {
    Q r;
    mpq_add(r.v, a.v, b.v);
    return r;
  }
  friend Q operator-(const Q &a, const Q &b)
  {
    Q r;
    mpq_sub(r.v, a.v, b.v);
    return r;
  }
  friend Q operator*(const Q &a, const Q &b)
  {
    Q r;
    mpq_mul(r.v, a.v, b.v);
    return r;
  }
  int Sign() const { return mpq_sgn(v); }
  friend bool operator<=(const Q &a, const Q &b) { return mpq_cmp(a.v, b.v) <= 0; }

private:
  mpq_t v;
};

using QV = std::array<Q, 3>;

QV QPos(WlzDVertex3 p) { return {Q(p.vtX), Q(p.vtY), Q(p.vtZ)}; }
QV QSub(const QV &a, const QV &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
QV QCross(const QV &a, const QV &b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
          a[0] * b[1] - a[1] * b[0]};
}
Q QDot(const QV &a, const QV &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool QZero(const QV &a) { return !a[0].Sign() && !a[1].Sign() && !a[2].Sign(); }

const double kTolSq = 1.0e-12;

// The squared length of (p1 - p0) x (p2 - p0), exactly, at most tolSq.
bool RuleAreaAtMost(WlzDVertex3 p0, WlzDVertex3 p1, WlzDVertex3 p2, double tolSq)
{
  QV c = QCross(QSub(QPos(p1), QPos(p0)), QSub(QPos(p2), QPos(p0)));
  return QDot(c, c) <= Q(tolSq);
}

// The degenerate test as the construction states it: that value at most
// the tolerance, or, where a step of it overflows and leaves an infinity
// or a NaN, the exact squared area at most the tolerance.
bool RuleDegenerate(WlzDVertex3 p0, WlzDVertex3 p1, WlzDVertex3 p2)
{
  const double a = FormulaAreaSq(p0, p1, p2);
  return std::isfinite(a) ? a <= kTolSq : RuleAreaAtMost(p0, p1, p2, kTolSq);
}

// The radial rule for a new use from p0 to p1 whose face's third corner is
// p2, into a ring whose members' faces have the third corners ring[0], ...
// (ring[0] the first member): the index of the member after which it goes.
// u = (p0 - p1) / |p0 - p1|, d = p2 - p0, n = u x d made unit, w = u x n;
// a use's point is (n.r, w.r) for r = its third corner - p0 (d for the new
// use); the choice starts at the first member and moves to each later one
// whose point C makes (xB - xQ)(yC - yQ) - (xC - xQ)(yB - yQ) > 0.  Here u,
// n and w are taken without their lengths, as p0 - p1, (p0 - p1) x d and
// (p0 - p1) x n: that scales the plane's two axes by positive numbers,
// which leaves the sign of every such area as it is.  With no plane (d
// along the edge) the use follows the first member.
size_t RulePlace(WlzDVertex3 p0, WlzDVertex3 p1, WlzDVertex3 p2,
                 const std::vector<WlzDVertex3> &ring)
{
  const QV q0 = QPos(p0);
  const QV u = QSub(q0, QPos(p1)), d = QSub(QPos(p2), q0);
  const QV n = QCross(u, d);
  if(ring.size() < 2 || QZero(n)) return 0;
  const QV w = QCross(u, n);
  auto at = [&](const QV &r) { return std::array<Q, 2>{QDot(n, r), QDot(w, r)}; };
  const std::array<Q, 2> qp = at(d);
  size_t best = 0;
  std::array<Q, 2> b = at(QSub(QPos(ring[0]), q0));
  for(size_t i = 1; i < ring.size(); ++i)
  {
    std::array<Q, 2> c = at(QSub(QPos(ring[i]), q0));
    if(((b[0] - qp[0]) * (c[1] - qp[1]) - (c[0] - qp[0]) * (b[1] - qp[1])).Sign() > 0)
    {
      best = i;
      b = c;
    }
  }
  return best;
}

struct ModelDeleter
{
  void operator()(WlzGMModel *m) const { (void)WlzGMModelFree(m); }
};
using Model = std::unique_ptr<WlzGMModel, ModelDeleter>;

WlzDVertex3 V3(double x, double y, double z) { return WlzDVertex3{x, y, z}; }

WlzGMVertex *Find(WlzGMModel *m, WlzDVertex3 p)
{
  WlzGMVertex *v = nullptr;
  WlzGMModelMatchVerticesG3D(m, 1, &p, &v);
  return v;
}

WlzGMVertex *StartVertex(WlzGMEdgeT *e) { return e->vertexT->diskT->vertex; }

// Fins round the edge from a to b: the triangles (a, b, fin[i]) in turn.
struct Book
{
  WlzDVertex3 a, b;
  std::vector<WlzDVertex3> fin;
};

// The fins in the ring of the edge's uses that start at from, from its
// first member on.
std::vector<int> ModelRing(WlzGMEdge *edge, WlzGMVertex *from,
                           const std::map<WlzGMFace *, int> &finOf)
{
  WlzGMEdgeT *first = edge->edgeT;
  if(StartVertex(first) != from) first = first->opposite;
  std::vector<int> ring;
  WlzGMEdgeT *r = first;
  do
  {
    auto it = finOf.find(r->parent->face);
    ring.push_back(it == finOf.end() ? -1 : it->second);
    r = r->radial;
  } while(r != first && ring.size() <= finOf.size());
  return ring;
}

std::string Str(const std::vector<int> &v)
{
  std::string s;
  for(int i: v) s += (s.empty() ? "" : " ") + std::to_string(i);
  return s;
}

// Builds the book fin by fin; after each fin that makes a face both radial
// rings of the edge must be the rings the exact rule gives, and a fin is
// skipped exactly when the degenerate test says so.  Gives "" or what
// went wrong; rings, when given, receive the final rings (a to b, b to a).
std::string CheckBook(const Book &bk, std::vector<int> *rings = nullptr)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  Model m(WlzGMModelNew(WLZ_GMMOD_3D, 0, 64, &err));
  if(err != WLZ_ERR_NONE) return "no model";
  std::vector<int> want[2];
  std::map<WlzGMFace *, int> finOf;
  for(size_t i = 0; i < bk.fin.size(); ++i)
  {
    const std::string at = "fin " + std::to_string(i) + ": ";
    WlzDVertex3 t[3] = {bk.a, bk.b, bk.fin[i]};
    const int faces = m->faceRes.liveCount;
    const int vertices = m->vertexRes.liveCount;
    if(WlzGMModelConstructSimplex3D(m.get(), t) != WLZ_ERR_NONE) return at + "error";
    const bool skip = RuleDegenerate(bk.a, bk.b, bk.fin[i]);
    if(m->faceRes.liveCount != faces + !skip)
      return at + (skip ? "made, but degenerate" : "skipped, but not degenerate");
    if(skip) continue;
    // Each fin must bring a new vertex, or the book is not the one meant.
    if(m->vertexRes.liveCount != vertices + (faces ? 1 : 3)) return at + "no new vertex";
    finOf[(WlzGMFace *)AlcVectorItemAt(m->faceRes.vector,
                                       (unsigned)(m->faceRes.nextIdx - 1))] = (int)i;
    for(int dir = 0; dir < 2; ++dir)
    {
      WlzDVertex3 p0 = dir ? bk.b : bk.a, p1 = dir ? bk.a : bk.b;
      std::vector<WlzDVertex3> thirds;
      for(int f: want[dir]) thirds.push_back(bk.fin[f]);
      size_t k = thirds.empty() ? 0 : RulePlace(p0, p1, bk.fin[i], thirds) + 1;
      want[dir].insert(want[dir].begin() + k, (int)i);
    }
    WlzGMVertex *va = Find(m.get(), bk.a), *vb = Find(m.get(), bk.b);
    WlzGMEdge *edge = (va && vb) ? WlzGMVertexCommonEdge(va, vb) : nullptr;
    if(edge == nullptr) return at + "no edge";
    for(int dir = 0; dir < 2; ++dir)
    {
      std::vector<int> got = ModelRing(edge, dir ? vb : va, finOf);
      if(got != want[dir])
        return at + "ring " + Str(got) + ", the rule gives " + Str(want[dir]);
    }
  }
  wlzgm::Report r = wlzgm::Check(m.get());
  if(!r.ok()) return r.error;
  if(rings)
  {
    *rings = want[0];
    rings->push_back(-1);
    rings->insert(rings->end(), want[1].begin(), want[1].end());
  }
  return "";
}

TEST(GMExact3D, FinFarFromItsEdgeTakesItsPlaceByTheExactRule)
{
  // Three fins at unit distance at 0, 90 and 180 degrees about the edge
  // from (0,0,0) to (0,0,1), and one 1e140 out: its side towards the unit
  // fins is far longer than their distances apart.
  const Book bk = {V3(0, 0, 0), V3(0, 0, 1),
                   {V3(1, 0, 0.5), V3(0, 1, 0.5), V3(-1, 0, 0.5),
                    V3(1e140, -3e139, 0.5)}};
  std::vector<int> rings;
  EXPECT_EQ(CheckBook(bk, &rings), "");
  EXPECT_EQ(rings, (std::vector<int>{0, 2, 1, 3, -1, 0, 1, 2, 3}));
}

// Deterministic draws, independent of the library's distributions.
struct Draw
{
  std::mt19937_64 rng;
  explicit Draw(uint64_t seed) : rng(seed) {}
  double Unit() { return std::ldexp((double)(rng() >> 11), -53); } // [0, 1)
  double In(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  double Pow10(double lo, double hi) { return std::pow(10.0, In(lo, hi)); }
  int Int(int lo, int hi) { return lo + (int)(rng() % (uint64_t)(hi - lo + 1)); }
  WlzDVertex3 Dir()
  {
    for(;;)
    {
      WlzDVertex3 d = V3(In(-1, 1), In(-1, 1), In(-1, 1));
      double l = std::sqrt(d.vtX * d.vtX + d.vtY * d.vtY + d.vtZ * d.vtZ);
      if(l > 0.1 && l <= 1.0) return V3(d.vtX / l, d.vtY / l, d.vtZ / l);
    }
  }
};

WlzDVertex3 Add(WlzDVertex3 a, WlzDVertex3 b, double s)
{
  return V3(a.vtX + s * b.vtX, a.vtY + s * b.vtY, a.vtZ + s * b.vtZ);
}

WlzDVertex3 Cross(WlzDVertex3 a, WlzDVertex3 b)
{
  return V3(a.vtY * b.vtZ - a.vtZ * b.vtY, a.vtZ * b.vtX - a.vtX * b.vtZ,
            a.vtX * b.vtY - a.vtY * b.vtX);
}

// A fin drawn by draw, drawn again while it would be the vertex of the
// edge or of an earlier fin (within the matching tolerance in every
// coordinate, as when a short edge far out leaves few doubles near it);
// left out after a few tries.
template <typename F>
void AddFin(Book &bk, F draw)
{
  auto apart = [](WlzDVertex3 p, WlzDVertex3 q) {
    return std::fabs(p.vtX - q.vtX) > 1e-6 || std::fabs(p.vtY - q.vtY) > 1e-6 ||
           std::fabs(p.vtZ - q.vtZ) > 1e-6;
  };
  for(int tries = 0; tries < 16; ++tries)
  {
    WlzDVertex3 q = draw();
    bool ok = apart(q, bk.a) && apart(q, bk.b);
    for(const WlzDVertex3 &f: bk.fin) ok = ok && apart(q, f);
    if(ok)
    {
      bk.fin.push_back(q);
      return;
    }
  }
}

// A book whose edge runs a length len along dir through centre c, with
// fins at heights between 10^lo and 10^hi from a point a fifth to four
// fifths along it; every other book has its edge along the z axis, where
// even the nearest fins lie exactly as far out as drawn.  With turns > 0
// the fins stand at multiples of a 1/turns turn about the edge, so that
// several lie in nearly or exactly one direction from it.
Book Fins(Draw &g, WlzDVertex3 c, double len, double lo, double hi, int book,
          int turns = 0)
{
  const bool axis = book % 2 == 0;
  WlzDVertex3 dir = axis ? V3(0, 0, 1) : g.Dir();
  WlzDVertex3 n1 = axis ? V3(1, 0, 0) : Cross(dir, g.Dir());
  double l1 = std::sqrt(n1.vtX * n1.vtX + n1.vtY * n1.vtY + n1.vtZ * n1.vtZ);
  n1 = V3(n1.vtX / l1, n1.vtY / l1, n1.vtZ / l1);
  WlzDVertex3 n2 = axis ? V3(0, 1, 0) : Cross(dir, n1);
  Book bk;
  bk.a = Add(c, dir, -0.5 * len);
  bk.b = Add(c, dir, 0.5 * len);
  const int nFin = g.Int(3, 8);
  for(int i = 0; i < nFin; ++i)
  {
    AddFin(bk, [&]() {
      double t = g.In(0.2, 0.8), h = g.Pow10(lo, hi);
      double th = 6.283185307179586 * (turns ? g.Int(0, turns - 1) / (double)turns : g.Unit());
      WlzDVertex3 m = Add(bk.a, dir, t * len);
      return Add(Add(m, n1, h * std::cos(th)), n2, h * std::sin(th));
    });
  }
  return bk;
}

struct Family
{
  const char *name;
  Book (*make)(Draw &g, int book);
};

const Family kFamilies[] = {
    {"edges up to 1e308 long, fins 1e-12 to 1e300 away",
     [](Draw &g, int book) {
       double len = g.Pow10(0, 308);
       WlzDVertex3 c = Add(V3(0, 0, 0), g.Dir(), g.Pow10(-3, 307));
       return Fins(g, c, len, -12, 300, book);
     }},
    {"unit edges, fins 1e-5 to 1e300 away",
     [](Draw &g, int book) {
       return Fins(g, V3(g.In(-1, 1), g.In(-1, 1), g.In(-1, 1)), 1.0, -5, 300, book);
     }},
    {"short edges at x = 1.5e308",
     [](Draw &g, int) {
       // x can only step by the spacing of doubles there, about 2e292.
       const double x = 1.5e308, ulp = std::ldexp(1.0, 971);
       Book bk;
       bk.a = V3(x + g.Int(-2, 2) * ulp, g.In(-1, 1), g.In(-1, 1));
       bk.b = V3(x + g.Int(-2, 2) * ulp, g.In(-1, 1), g.In(-1, 1));
       const int nFin = g.Int(3, 8);
       for(int i = 0; i < nFin; ++i)
       {
         AddFin(bk, [&]() {
           double t = g.In(0.2, 0.8), h = g.Pow10(-5, 300), th = g.In(0, 6.283185307179586);
           return V3(x + g.Int(-3, 3) * ulp,
                     bk.a.vtY + t * (bk.b.vtY - bk.a.vtY) + h * std::cos(th),
                     bk.a.vtZ + t * (bk.b.vtZ - bk.a.vtZ) + h * std::sin(th));
         });
       }
       return bk;
     }},
    {"edges and fins with subnormal offsets",
     [](Draw &g, int) {
       auto tiny = [&]() { return g.Int(-3, 3) * std::ldexp(g.In(0, 1), -1040 + g.Int(0, 30)); };
       Book bk;
       bk.a = V3(tiny(), tiny(), 0);
       bk.b = V3(tiny(), tiny(), 1);
       const int nFin = g.Int(3, 8);
       for(int i = 0; i < nFin; ++i)
       {
         AddFin(bk, [&]() {
           double h = g.Pow10(-5, 0), th = g.In(0, 6.283185307179586);
           return V3(h * std::cos(th) + tiny(), h * std::sin(th) + tiny(), g.In(0.2, 0.8));
         });
       }
       return bk;
     }},
    {"ordinary books",
     [](Draw &g, int book) {
       if(book % 2)
       {
         return Fins(g, V3(g.In(-10, 10), g.In(-10, 10), g.In(-10, 10)),
                     g.In(0.5, 2), -1, 1, book / 2, (book / 4) % 2 ? 4 : 0);
       }
       // Fins on a small integer lattice round an axis edge: several lie in
       // one direction from it, so that some areas are exactly zero.
       Book bk{V3(0, 0, 0), V3(0, 0, 1), {}};
       const int nFin = g.Int(3, 8);
       for(int i = 0; i < nFin; ++i)
       {
         int x = 0, y = 0;
         while(x == 0 && y == 0)
         {
           x = g.Int(-2, 2);
           y = g.Int(-2, 2);
         }
         bk.fin.push_back(V3(x, y, 0.25 * g.Int(1, 3) + 0.01 * i));
       }
       return bk;
     }},
};

TEST(GMExact3D, RadialRingsFollowTheExactRuleAtMixedMagnitudes)
{
  for(size_t f = 0; f < sizeof(kFamilies) / sizeof(kFamilies[0]); ++f)
  {
    const Family &fam = kFamilies[f];
    SCOPED_TRACE(fam.name);
    Draw g(1000 + f);
    int wrong = 0;
    std::string firstWrong;
    for(int book = 0; book < 100; ++book)
    {
      std::string why = CheckBook(fam.make(g, book));
      if(!why.empty() && wrong++ == 0) firstWrong = "book " + std::to_string(book) + ", " + why;
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
  }
}

// Triangles at and beside the tolerance of the degenerate test, and at
// magnitudes where the squared double area overflows or only just holds,
// each given to the construction in every order of its corners (all of
// them decide alike here): the squared double area decides where it is a
// number, the exact one where it is not.
TEST(GMExact3D, DegenerateTestIsTheSquaredDoubleAreaExactWhereItOverflows)
{
  // 38811364^2 + 58697855^2 is the integer of 1.0e-12 = m 2^-92, so a side
  // of 1024 along x beside a second side with those components over 2^56
  // across has exactly the tolerance as its squared double area.  (The
  // corners lie far enough apart to be three vertices.)
  const double y = std::ldexp(38811364.0, -46), z = std::ldexp(58697855.0, -46);
  const double z1 = std::ldexp(58697856.0, -46);
  const double big = std::ldexp(1.0, 1020);
  auto across = [](double v, double len) { return v / len; };
  struct
  {
    const char *name;
    WlzDVertex3 p[3];
    bool made;
  } const cases[] = {
      {"beside 1e308, a real area across a long side, the squared double area about 3e157",
       {V3(0, 0, 0), V3(1e308, 0, 0), V3(4.72e307, 3.9e-231, -5.6e-230)}, true},
      {"beside 1e308, a side beyond the largest double, a real area across it",
       {V3(-1e308, 0, 0), V3(1e308, 0, 0), V3(0, 1e-290, 0)}, true},
      {"beside 1e308, a side beyond the largest double, an area below the tolerance across it",
       {V3(-1e308, 0, 0), V3(1e308, 0, 0), V3(0, 1e-320, 0)}, false},
      {"at 1e200, collinear: the squared double area is inf - inf",
       {V3(1e200, 1e200, 1e200), V3(2e200, 2e200, 2e200), V3(4e200, 4e200, 4e200)}, false},
      {"at 1e200, a right triangle: the squared double area is inf",
       {V3(1e200, 1e200, 1e200), V3(2e200, 1e200, 1e200), V3(1e200, 2e200, 1e200)}, true},
      {"legs of 0.001: the squared double area rounds to the tolerance, the exact one is above",
       {V3(0, 0, 0), V3(0.001, 0, 0), V3(0, 0.001, 0)}, false},
      {"exactly the tolerance",
       {V3(0, 0, 0), V3(1024, 0, 0), V3(512, across(y, 1024), across(z, 1024))}, false},
      {"just above the tolerance",
       {V3(0, 0, 0), V3(1024, 0, 0), V3(512, across(y, 1024), across(z1, 1024))}, true},
      {"above the tolerance, the plain sum rounds onto it",
       {V3(0, 0, 0), V3(1024, 0, 0),
        V3(512, across(0x1.c1e0fb3ca4329p-22, 1024), across(0x1.e779cca3e418fp-21, 1024))},
       false},
      {"below the tolerance, the plain square rounds onto it",
       {V3(0, 0, 0), V3(1, 0, 0), V3(0.5, 1.0e-6, 0)}, false},
      {"exactly the tolerance, 2^1020 long with subnormal components across",
       {V3(0, 0, 0), V3(big, 0, 0), V3(0.5 * big, std::ldexp(y, -1020), std::ldexp(z, -1020))},
       false},
      {"just above the tolerance, 2^1020 long with subnormal components across",
       {V3(0, 0, 0), V3(big, 0, 0), V3(0.5 * big, std::ldexp(y, -1020), std::ldexp(z1, -1020))},
       true},
      {"exactly the tolerance, 2^80 out along x",
       {V3(std::ldexp(1.0, 80), 0, 0), V3(std::ldexp(1.0, 80) + std::ldexp(1.0, 30), 0, 0),
        V3(std::ldexp(1.0, 80) + std::ldexp(1.0, 29), std::ldexp(y, -30), std::ldexp(z, -30))},
       false},
      {"collinear, sides beyond the largest double",
       {V3(-1.5e308, -1.5e308, 0), V3(0, 0, 0), V3(1.5e308, 1.5e308, 0)}, false},
      {"a long thin sliver well above the tolerance",
       {V3(-1e300, 0, 0), V3(1e300, 0, 0), V3(0, 1e-280, 0)}, true},
  };
  for(const auto &c: cases)
  {
    for(int order = 0; order < 6; ++order)
    {
      SCOPED_TRACE(std::string(c.name) + ", order " + std::to_string(order));
      WlzDVertex3 t[3];
      for(int i = 0; i < 3; ++i) t[i] = c.p[order < 3 ? (order + i) % 3 : (order - i) % 3];
      ASSERT_EQ(RuleDegenerate(t[0], t[1], t[2]), !c.made) << "the case itself";
      WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
      Model m(WlzGMModelNew(WLZ_GMMOD_3D, 0, 64, &err));
      ASSERT_EQ(err, WLZ_ERR_NONE);
      EXPECT_EQ(WlzGMModelConstructSimplex3D(m.get(), t), WLZ_ERR_NONE);
      EXPECT_EQ(m->faceRes.liveCount, c.made ? 1 : 0);
    }
  }
}

// Slivers within a small fraction of the tolerance, one long side beside a
// short height, at every magnitude from 2^-1074 up: for every order of the
// corners the test gives the rule's answer, the squared double area's
// where it is a number and the exact one's where it overflows.
TEST(GMExact3D, DegenerateAnswerIsTheRuleForSliversAtEveryMagnitude)
{
  Draw g(77);
  int wrong = 0, made = 0, skipped = 0, overflowed = 0, notExact = 0;
  std::string firstWrong;
  for(int i = 0; i < 3000; ++i)
  {
    const double len = g.Pow10(-3, 308);
    const WlzDVertex3 a = (i % 3) ? V3(0, 0, 0) : Add(V3(0, 0, 0), g.Dir(), g.Pow10(-3, 300));
    const bool axis = i % 2;
    const WlzDVertex3 dir = axis ? V3(1, 0, 0) : g.Dir();
    WlzDVertex3 n = Cross(dir, g.Dir());
    double nl = std::sqrt(n.vtX * n.vtX + n.vtY * n.vtY + n.vtZ * n.vtZ);
    n = V3(n.vtX / nl, n.vtY / nl, n.vtZ / nl);
    const double rel = (i % 4) ? std::pow(10.0, -16.0 + 14.0 * g.Unit()) : g.Unit();
    const double height = std::sqrt(kTolSq) / len * (1.0 + (g.Unit() < 0.5 ? -rel : rel));
    const WlzDVertex3 p[3] = {a, Add(a, dir, len), Add(Add(a, dir, g.In(0, 1) * len), n, height)};
    const bool exact = RuleAreaAtMost(p[0], p[1], p[2], kTolSq);
    for(int order = 0; order < 6; ++order)
    {
      WlzDVertex3 t[3];
      for(int k = 0; k < 3; ++k) t[k] = p[order < 3 ? (order + k) % 3 : (order - k) % 3];
      const bool deg = RuleDegenerate(t[0], t[1], t[2]);
      made += !deg;
      skipped += deg;
      overflowed += !std::isfinite(FormulaAreaSq(t[0], t[1], t[2]));
      notExact += deg != exact;
      if(WlzGeomTriangleAreaSqAtMost3D(t[0], t[1], t[2], kTolSq) != deg && wrong++ == 0)
      {
        char buf[256];
        snprintf(buf, sizeof(buf), "sliver %d order %d: (%a %a %a) (%a %a %a) (%a %a %a)", i,
                 order, t[0].vtX, t[0].vtY, t[0].vtZ, t[1].vtX, t[1].vtY, t[1].vtZ, t[2].vtX,
                 t[2].vtY, t[2].vtZ);
        firstWrong = buf;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
  // Both answers are well represented, both ways of deciding are taken,
  // and the rounded value departs from the exact one often enough to tell
  // them apart.
  EXPECT_GT(made, 3000);
  EXPECT_GT(skipped, 3000);
  EXPECT_GT(overflowed, 1000);
  EXPECT_GT(notExact, 100);
}

// The exact forms alone, against the rational rules, where one test holds
// the largest doubles beside the smallest subnormals: there the integers
// they work in are longest, and large terms that cancel exactly leave the
// smallest ones to decide.

int RuleTripleSign(const WlzDVertex3 v[6])
{
  return QDot(QSub(QPos(v[0]), QPos(v[1])),
              QCross(QSub(QPos(v[2]), QPos(v[3])), QSub(QPos(v[4]), QPos(v[5]))))
      .Sign();
}

bool RuleCrossIsZero(WlzDVertex3 a0, WlzDVertex3 a1, WlzDVertex3 b0, WlzDVertex3 b1)
{
  return QZero(QCross(QSub(QPos(a0), QPos(a1)), QSub(QPos(b0), QPos(b1))));
}

TEST(GMExact3D, ExactFormsHoldAtTheWidestExponentSpreads)
{
  const double M = DBL_MAX, h = std::nextafter(DBL_MAX, 0.0), t = std::ldexp(1.0, -1074);
  const WlzDVertex3 o = V3(0, 0, 0), lo = V3(-M, -M, 0);
  // Differences of 2 DBL_MAX in one test with differences of 2^-1074.
  struct
  {
    const char *name;
    WlzDVertex3 v[6];
    int sign;
  } const triples[] = {
      {"the largest terms cancel, a subnormal one decides",
       {V3(M, h, 0), lo, V3(M, M, 0), lo, V3(M, M, t), lo}, 1},
      {"the same, mirrored", {V3(h, M, 0), lo, V3(M, M, 0), lo, V3(M, M, t), lo}, -1},
      {"the largest terms cancel to zero", {V3(M, M, 5), lo, V3(M, M, 0), lo, V3(M, M, t), lo}, 0},
      {"every difference at its largest, one with a subnormal part",
       {V3(M, -M, M), V3(-M, M, t), V3(-M, -M, M), V3(M, M, -M), V3(M, -M, -M), V3(-M, M, M)}, 1},
      {"two subnormal factors beside the largest one",
       {V3(0, 0, t), o, V3(0, M, 0), V3(0, -M, 0), V3(t, 0, 0), o}, -1},
  };
  for(const auto &c: triples)
  {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RuleTripleSign(c.v), c.sign) << "the case itself";
    EXPECT_EQ(WlzGeomTripleSignExact3D(c.v), c.sign);
    EXPECT_EQ(WlzGeomCrossIsZeroExact3D(c.v[0], c.v[1], c.v[2], c.v[3]),
              RuleCrossIsZero(c.v[0], c.v[1], c.v[2], c.v[3]));
  }
  // Parallel differences of 2 DBL_MAX with subnormal parts, and then not.
  EXPECT_EQ(WlzGeomCrossIsZeroExact3D(V3(M, M, t), V3(-M, -M, -t), V3(M, M, t), o), 1);
  EXPECT_EQ(WlzGeomCrossIsZeroExact3D(V3(M, M, t), V3(-M, -M, -t), V3(M, M, 2 * t), o), 0);
  // The largest squared area, about 36 DBL_MAX^4, in units of 2^-4296.
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(V3(-M, M, -M), V3(M, -M, t), V3(M, M, M), M), 0);
  // A squared area of 2^-4296 exactly, against tolerances about it.
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, V3(t, 0, 0), V3(0, t, 0), 0.0), 0);
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, V3(t, 0, 0), V3(0, t, 0), t), 1);

  // Positions drawn from the extremes and a few plain values, three of
  // them to a draw, so that exact cancellations are common.
  const double pick[] = {0.0, t, 2 * t, 3 * t, DBL_MIN, std::nextafter(DBL_MIN, 1.0), 1.0,
                         1.0 + DBL_EPSILON, 1e-300, 1e300, 1e308, h, M};
  const size_t nPick = sizeof(pick) / sizeof(pick[0]);
  Draw g(4321);
  double three[3];
  auto value = [&]() { return three[g.Int(0, 2)]; };
  auto pos = [&]() { return V3(value(), value(), value()); };
  int wrong = 0, signs[3] = {0, 0, 0}, parallel = 0, atMost = 0, tested = 0;
  std::string firstWrong;
  auto fail = [&](const std::string &what) {
    if(wrong++ == 0) firstWrong = what;
  };
  for(int i = 0; i < 3000; ++i)
  {
    for(double &d: three)
    {
      d = pick[g.Int(0, (int)nPick - 1)];
      d = g.Int(0, 1) ? -d : d;
    }
    WlzDVertex3 v[6];
    for(WlzDVertex3 &p: v) p = pos();
    if(i % 3 == 0) v[3] = v[1];
    if(i % 5 == 0) v[5] = v[3];
    const std::string at = "draw " + std::to_string(i);
    const int sign = RuleTripleSign(v);
    ++signs[sign + 1];
    if(WlzGeomTripleSignExact3D(v) != sign) fail(at + ": triple sign");
    const bool zero = RuleCrossIsZero(v[0], v[1], v[2], v[3]);
    parallel += zero;
    if(WlzGeomCrossIsZeroExact3D(v[0], v[1], v[2], v[3]) != zero) fail(at + ": cross");
    // Tolerances at the extremes and, where the plain area is a double,
    // at it and beside it.
    std::vector<double> tols = {0.0, -1.0, t, 1.0, M};
    const double plain = WlzGeomTriangleAreaSq3D(v[0], v[1], v[2]);
    if(std::isfinite(plain))
    {
      tols.insert(tols.end(), {plain, std::nextafter(plain, 0.0), std::nextafter(plain, M)});
    }
    for(double tol: tols)
    {
      const bool rule = RuleAreaAtMost(v[0], v[1], v[2], tol);
      atMost += rule;
      ++tested;
      if(WlzGeomTriangleAreaSqAtMostExact3D(v[0], v[1], v[2], tol) != rule)
      {
        char buf[64];
        snprintf(buf, sizeof(buf), ": area against %a", tol);
        fail(at + buf);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
  // Every answer is well represented.
  EXPECT_GT(signs[0], 300);
  EXPECT_GT(signs[1], 300);
  EXPECT_GT(signs[2], 300);
  EXPECT_GT(parallel, 100);
  EXPECT_GT(atMost, tested / 10);
  EXPECT_LT(atMost, tested - tested / 10);

  // A position or tolerance that is not finite.
  const double nan = std::nan(""), inf = HUGE_VAL;
  const WlzDVertex3 p = V3(1, 0, 0), q = V3(0, 1, 0);
  for(WlzDVertex3 bad: {V3(nan, 0, 0), V3(0, inf, 0), V3(0, 0, -inf)})
  {
    const WlzDVertex3 v[6] = {p, o, q, o, o, bad};
    EXPECT_EQ(WlzGeomTripleSignExact3D(v), 0);
    EXPECT_EQ(WlzGeomCrossIsZeroExact3D(p, o, q, bad), 1);
    EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, bad, 1.0), 1);
    EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, bad, -1.0), 1);
  }
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, q, nan), 1);
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, q, inf), 1);
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, q, -inf), 0);
  EXPECT_EQ(WlzGeomTriangleAreaSqAtMostExact3D(o, p, p, -0.0), 1);
}

} // namespace
