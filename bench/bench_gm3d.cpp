// Builds a closed surface triangle by triangle through
// WlzGMModelConstructSimplex3D, beside a plain weld of the same triangles
// into an indexed mesh (a hash map from position to vertex number and a map
// of edges: the least any surface builder must do), in the same run.  The
// surface is a finely divided sphere (latitude rings, poles closed by fans)
// of about 10^5 and 10^6 triangles whose corners come from one vertex array
// in ring order, as a file gives them, and the same triangles once more in
// a shuffled order, where the surface grows as many pieces that meet and
// merge late; the model is made as the object-file reader makes it (a hash
// table of one bucket per vertex).  Prints triangles per second for both
// builders in both orders, the model's time over the plain weld's, the
// growth of the time per triangle from the small to the large surface, and
// the shuffled order's time over the file order's.  The best of a few runs
// is reported, after a first run that is not counted: freed memory is kept
// in the process, so that the runs compare the builders and not the cost
// of the system's first touch of fresh pages (very high on some virtual
// machines, and paid eight times over by the model's larger records).
// The smaller sphere is built once more with a radius of -1e20 (so that
// its rings come in ascending z, the order of the hash chains), where the
// vertex hash takes its terms from the coordinates' bits, and its time is
// printed against the sphere of radius 100.  Last, a closed fan of 2*10^4,
// 4*10^4 and 8*10^4 triangles round one vertex, in file order and
// shuffled; shuffled, the lookups of edges at the centre meet a vertex of
// up to 1.6*10^5 uses in pieces that join late.  The fan is also built
// with its even triangles first and then its odd ones from the last down,
// where every odd triangle joins a piece of one triangle to the piece that
// holds nearly all of the centre's uses.  Prints the fan's time per
// triangle in the three orders, the shuffled and the alternating over the
// file order (and the shuffled over the file order of the plain weld), and
// the growth of the time per triangle from the smallest fan to the
// largest.  No arguments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "Wlz.h"

namespace {

struct Surface
{
  std::vector<WlzDVertex3> v;
  std::vector<int> t; // three vertex numbers per triangle
};

// rings latitude rings of 2 * rings points each, and the two poles, on a
// sphere of the given radius.
Surface MakeSphere(int rings, double radius = 100.0)
{
  Surface s;
  const int seg = 2 * rings;
  const double pi = 3.14159265358979323846;
  s.v.push_back(WlzDVertex3{0.0, 0.0, radius});
  for(int r = 1; r <= rings; ++r)
  {
    double th = pi * r / (rings + 1);
    for(int j = 0; j < seg; ++j)
    {
      double ph = 2.0 * pi * j / seg;
      s.v.push_back(WlzDVertex3{radius * std::sin(th) * std::cos(ph),
                                radius * std::sin(th) * std::sin(ph),
                                radius * std::cos(th)});
    }
  }
  s.v.push_back(WlzDVertex3{0.0, 0.0, -radius});
  const int south = (int)s.v.size() - 1;
  auto at = [&](int r, int j) { return 1 + (r - 1) * seg + j % seg; };
  for(int j = 0; j < seg; ++j)
  {
    s.t.insert(s.t.end(), {0, at(1, j), at(1, j + 1)});
  }
  for(int r = 1; r < rings; ++r)
  {
    for(int j = 0; j < seg; ++j)
    {
      s.t.insert(s.t.end(), {at(r, j), at(r + 1, j), at(r + 1, j + 1)});
      s.t.insert(s.t.end(), {at(r, j), at(r + 1, j + 1), at(r, j + 1)});
    }
  }
  for(int j = 0; j < seg; ++j)
  {
    s.t.insert(s.t.end(), {south, at(rings, j + 1), at(rings, j)});
  }
  return s;
}

// n triangles round the origin, each from the centre to two neighbours of
// a ring of n points of radius 100, the last closing the ring.
Surface MakeFan(int n)
{
  Surface s;
  const double pi = 3.14159265358979323846;
  s.v.push_back(WlzDVertex3{0.0, 0.0, 0.0});
  for(int j = 0; j < n; ++j)
  {
    double ph = 2.0 * pi * j / n;
    s.v.push_back(WlzDVertex3{100.0 * std::cos(ph), 100.0 * std::sin(ph),
                              0.0});
  }
  for(int j = 0; j < n; ++j)
  {
    s.t.insert(s.t.end(), {0, 1 + j, 1 + (j + 1) % n});
  }
  return s;
}

// The even triangles first, then the odd ones from the last down.
Surface Alternating(const Surface &s)
{
  Surface o;
  o.v = s.v;
  const long nT = (long)(s.t.size() / 3);
  auto add = [&](long i) {
    o.t.insert(o.t.end(), {s.t[3 * i], s.t[3 * i + 1], s.t[3 * i + 2]});
  };
  for(long i = 0; i < nT; i += 2)
  {
    add(i);
  }
  for(long i = (nT % 2 == 0) ? nT - 1 : nT - 2; i > 0; i -= 2)
  {
    add(i);
  }
  return o;
}

// The same triangles in an order fixed by seed, each with its corners as
// they were.
Surface Shuffled(const Surface &s, unsigned seed)
{
  Surface o;
  o.v = s.v;
  const size_t nT = s.t.size() / 3;
  std::vector<size_t> order(nT);
  for(size_t i = 0; i < nT; ++i)
  {
    order[i] = i;
  }
  std::mt19937_64 rng(seed);
  for(size_t i = nT; i > 1; --i)
  {
    std::swap(order[i - 1], order[rng() % i]);
  }
  o.t.reserve(s.t.size());
  for(size_t i: order)
  {
    o.t.insert(o.t.end(), {s.t[3 * i], s.t[3 * i + 1], s.t[3 * i + 2]});
  }
  return o;
}

struct PosKey
{
  double x, y, z;
  bool operator==(const PosKey &o) const
  {
    return x == o.x && y == o.y && z == o.z;
  }
};

struct PosHash
{
  size_t operator()(const PosKey &k) const
  {
    uint64_t b[3];
    std::memcpy(b, &k, sizeof(b));
    uint64_t h = b[0] * 0x9E3779B97F4A7C15ull;
    h ^= b[1] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= b[2] + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return (size_t)h;
  }
};

// The plain weld: vertex numbers by position, edges by their two vertex
// numbers, and the indexed triangles.  Gives the number of edges.
size_t PlainWeld(const Surface &s)
{
  const size_t nT = s.t.size() / 3;
  std::unordered_map<PosKey, int, PosHash> vtx;
  std::unordered_map<uint64_t, int> edges;
  std::vector<int> tri;
  vtx.reserve(s.v.size());
  edges.reserve(nT * 3 / 2);
  tri.reserve(nT * 3);
  for(size_t i = 0; i < nT; ++i)
  {
    int id[3];
    for(int c = 0; c < 3; ++c)
    {
      WlzDVertex3 p = s.v[s.t[3 * i + c]];
      auto it = vtx.emplace(PosKey{p.vtX, p.vtY, p.vtZ}, (int)vtx.size());
      id[c] = it.first->second;
      tri.push_back(id[c]);
    }
    for(int c = 0; c < 3; ++c)
    {
      uint32_t a = (uint32_t)id[c], b = (uint32_t)id[(c + 1) % 3];
      uint64_t key = (a < b) ? ((uint64_t)a << 32 | b) : ((uint64_t)b << 32 | a);
      ++edges[key];
    }
  }
  return edges.size() + (tri.size() == 0);
}

// Builds the model; gives its live edge count, or 0 on an error.
size_t BuildModel(const Surface &s)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  int hash = (int)s.v.size() < 1024 ? 1024 : (int)s.v.size();
  WlzGMModel *m = WlzGMModelNew(WLZ_GMMOD_3D, 0, hash, &err);
  if(m == NULL)
  {
    return 0;
  }
  const size_t nT = s.t.size() / 3;
  for(size_t i = 0; i < nT && err == WLZ_ERR_NONE; ++i)
  {
    WlzDVertex3 p[3] = {s.v[s.t[3 * i]], s.v[s.t[3 * i + 1]],
                        s.v[s.t[3 * i + 2]]};
    err = WlzGMModelConstructSimplex3D(m, p);
  }
  size_t edges = (err == WLZ_ERR_NONE &&
                  m->faceRes.liveCount == (int)nT &&
                  m->vertexRes.liveCount == (int)s.v.size() &&
                  m->shellRes.liveCount == 1) ? (size_t)m->edgeRes.liveCount
                                              : 0;
  (void)WlzGMModelFree(m);
  return edges;
}

struct Result
{
  size_t triangles;
  double model, plain; // best seconds
  bool ok;
};

Result Run(const Surface &s, int reps)
{
  Result r{s.t.size() / 3, 1e30, 1e30, true};
  r.ok = BuildModel(s) == PlainWeld(s);
  for(int i = 0; i < reps; ++i)
  {
    double t0 = now();
    size_t eModel = BuildModel(s);
    double t1 = now();
    size_t ePlain = PlainWeld(s);
    double t2 = now();
    r.ok = r.ok && eModel != 0 && eModel == ePlain;
    r.model = std::min(r.model, t1 - t0);
    r.plain = std::min(r.plain, t2 - t1);
  }
  return r;
}

double PerTriangle(double seconds, const Result &r)
{
  return seconds / r.triangles;
}

} // namespace

int main()
{
  (void)mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  (void)mallopt(M_MMAP_THRESHOLD, 1 << 30);
  // 4 r^2 triangles: r = 158 gives about 10^5, r = 500 about 10^6.
  Surface s5 = MakeSphere(158), s6 = MakeSphere(500);
  Result small = Run(s5, 5);
  Result smallShuf = Run(Shuffled(s5, 1), 5);
  Result large = Run(s6, 3);
  Result largeShuf = Run(Shuffled(s6, 1), 3);
  Result far = Run(MakeSphere(158, -1e20), 3);
  const int fanN[3] = {20000, 40000, 80000};
  Result fan[3], fanShuf[3], fanAlt[3];
  for(int i = 0; i < 3; ++i)
  {
    Surface f = MakeFan(fanN[i]);
    fan[i] = Run(f, 3);
    fanShuf[i] = Run(Shuffled(f, 1), 3);
    fanAlt[i] = Run(Alternating(f), 3);
  }
  std::printf("%9s  %-9s %12s %12s %12s\n", "triangles", "order",
              "model tri/s", "plain tri/s", "model/plain");
  const struct
  {
    const Result *r;
    const char *order;
  } rows[] = {{&small, "file"},
              {&smallShuf, "shuffled"},
              {&large, "file"},
              {&largeShuf, "shuffled"}};
  for(const auto &row: rows)
  {
    const Result *r = row.r;
    std::printf("%9zu  %-9s %12.3g %12.3g %12.2f%s\n", r->triangles,
                row.order, r->triangles / r->model, r->triangles / r->plain,
                r->model / r->plain, r->ok ? "" : "  (MISMATCH)");
  }
  std::printf("time per triangle, 10^6 over 10^5: file order model %.2f, "
              "plain %.2f; shuffled model %.2f, plain %.2f\n",
              PerTriangle(large.model, large) / PerTriangle(small.model, small),
              PerTriangle(large.plain, large) / PerTriangle(small.plain, small),
              PerTriangle(largeShuf.model, largeShuf) /
                  PerTriangle(smallShuf.model, smallShuf),
              PerTriangle(largeShuf.plain, largeShuf) /
                  PerTriangle(smallShuf.plain, smallShuf));
  std::printf("model time, shuffled over file order: 10^5 %.2f, 10^6 %.2f\n",
              smallShuf.model / small.model, largeShuf.model / large.model);
  std::printf("%9zu triangles at radius -1e20: model %.3g tri/s, time over "
              "radius 100 %.2f%s\n",
              far.triangles, far.triangles / far.model,
              far.model / small.model, far.ok ? "" : "  (MISMATCH)");
  std::printf("fan round one vertex, time per triangle:\n");
  std::printf("%9s  %9s %11s %14s %14s %9s %20s\n", "triangles",
              "file us", "shuffled us", "alternating us", "shuffled/file",
              "alt/file", "plain shuffled/file");
  bool fanOk = true;
  for(int i = 0; i < 3; ++i)
  {
    const bool ok = fan[i].ok && fanShuf[i].ok && fanAlt[i].ok;
    fanOk = fanOk && ok;
    std::printf("%9zu  %9.3g %11.3g %14.3g %14.2f %9.2f %20.2f%s\n",
                fan[i].triangles, 1e6 * PerTriangle(fan[i].model, fan[i]),
                1e6 * PerTriangle(fanShuf[i].model, fanShuf[i]),
                1e6 * PerTriangle(fanAlt[i].model, fanAlt[i]),
                fanShuf[i].model / fan[i].model,
                fanAlt[i].model / fan[i].model,
                fanShuf[i].plain / fan[i].plain, ok ? "" : "  (MISMATCH)");
  }
  std::printf("fan time per triangle, 8*10^4 over 2*10^4: file order %.2f, "
              "shuffled %.2f, alternating %.2f\n",
              PerTriangle(fan[2].model, fan[2]) /
                  PerTriangle(fan[0].model, fan[0]),
              PerTriangle(fanShuf[2].model, fanShuf[2]) /
                  PerTriangle(fanShuf[0].model, fanShuf[0]),
              PerTriangle(fanAlt[2].model, fanAlt[2]) /
                  PerTriangle(fanAlt[0].model, fanAlt[0]));
  return (small.ok && smallShuf.ok && large.ok && largeShuf.ok && far.ok &&
          fanOk) ? 0 : 1;
}
