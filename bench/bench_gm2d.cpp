// 2D geometric model construction: closed polygons of a contour set (rings
// of 100 edges on a grid, each edge added in ring order, so every ring is
// extended and then closed by a split) built through
// WlzGMModelConstructSimplex2D with 10^4, 10^5 and 10^6 edges in one run.
// Reports nanoseconds per edge at each size, best of three taken in turns,
// and the ratio of each size's time per edge to that of the smallest; the
// lookups are one hash and a short chain, so the ratio should stay near 1
// but for the cache misses of a table too large for the cache.  Then the
// edges of a grid of 300 x 300 points in a shuffled order, so that most
// edges meet known vertices at both ends and many pieces grow apart to be
// joined or closed: nanoseconds per edge, best of three.  The hash table
// has one bucket per vertex, as the model reader makes it.  With the
// argument "grid" only the grid is built, once, and nothing is printed,
// for counting its instructions under a profiler.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "Wlz.h"

namespace {

constexpr int kRing = 100;

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The edges of nEdges / kRing rings of radius 4 on a grid of spacing 10.
std::vector<WlzDVertex2> Rings(int nEdges)
{
  int nRings = nEdges / kRing;
  int side = (int)std::ceil(std::sqrt((double)nRings));
  std::vector<WlzDVertex2> pts;
  pts.reserve((size_t)nRings * kRing * 2);
  for(int r = 0; r < nRings; ++r)
  {
    double cx = (r % side) * 10.0, cy = (r / side) * 10.0;
    for(int k = 0; k < kRing; ++k)
    {
      double a0 = 2 * M_PI * k / kRing, a1 = 2 * M_PI * (k + 1) / kRing;
      pts.push_back(WlzDVertex2{cy + 4 * std::sin(a0), cx + 4 * std::cos(a0)});
      pts.push_back(WlzDVertex2{cy + 4 * std::sin(a1), cx + 4 * std::cos(a1)});
    }
  }
  return pts;
}

constexpr int kGrid = 300;

// The edges between neighbours of a kGrid x kGrid grid of unit spacing,
// in an order and with each edge turned by the generator's own numbers.
std::vector<WlzDVertex2> ShuffledGrid()
{
  std::vector<std::pair<WlzDVertex2, WlzDVertex2>> edges;
  for(int j = 0; j < kGrid; ++j)
    for(int i = 0; i < kGrid; ++i)
    {
      WlzDVertex2 p = {(double)j, (double)i};
      if(i + 1 < kGrid) edges.push_back({p, WlzDVertex2{(double)j, (double)(i + 1)}});
      if(j + 1 < kGrid) edges.push_back({p, WlzDVertex2{(double)(j + 1), (double)i}});
    }
  std::mt19937 rng(1);
  for(size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[rng() % i]);
  std::vector<WlzDVertex2> pts;
  pts.reserve(edges.size() * 2);
  for(auto &e: edges)
  {
    if(rng() & 1) std::swap(e.first, e.second);
    pts.push_back(e.first);
    pts.push_back(e.second);
  }
  return pts;
}

// Seconds to build one model of the edges, which meet at nVertices
// points; 0 on an error.
double Build(std::vector<WlzDVertex2> &pts, int nVertices, int *shells)
{
  double t0 = Now();
  // One bucket per vertex, as the model reader sizes the table.
  WlzGMModel *m = WlzGMModelNew(WLZ_GMMOD_2D, 0, nVertices, nullptr);
  if(m == nullptr) return 0;
  for(size_t i = 0; i + 1 < pts.size(); i += 2)
  {
    if(WlzGMModelConstructSimplex2D(m, &pts[i]) != WLZ_ERR_NONE)
    {
      (void)WlzGMModelFree(m);
      return 0;
    }
  }
  double t = Now() - t0;
  *shells = m->shellRes.liveCount;
  (void)WlzGMModelFree(m);
  return t;
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<WlzDVertex2> grid = ShuffledGrid();
  const int gridEdges = (int)(grid.size() / 2);
  int gridShells = 0;
  if(argc > 1 && std::strcmp(argv[1], "grid") == 0)
  {
    return Build(grid, kGrid * kGrid, &gridShells) > 0 ? 0 : 1;
  }
  const int sizes[] = {10000, 100000, 1000000};
  const int nSizes = 3;
  std::vector<WlzDVertex2> pts[nSizes];
  double best[nSizes] = {0, 0, 0};
  int shells[nSizes] = {0, 0, 0};
  for(int i = 0; i < nSizes; ++i) pts[i] = Rings(sizes[i]);
  // The sizes take turns, so a slow spell of the machine hits them alike.
  for(int rep = 0; rep < 3; ++rep)
  {
    for(int i = 0; i < nSizes; ++i)
    {
      double t = Build(pts[i], sizes[i], &shells[i]);
      if(t <= 0)
      {
        std::fprintf(stderr, "construction failed at %d edges\n", sizes[i]);
        return 1;
      }
      if(rep == 0 || t < best[i]) best[i] = t;
    }
  }
  double gridBest = 0;
  for(int rep = 0; rep < 3; ++rep)
  {
    double t = Build(grid, kGrid * kGrid, &gridShells);
    if(t <= 0)
    {
      std::fprintf(stderr, "construction of the grid failed\n");
      return 1;
    }
    if(rep == 0 || t < gridBest) gridBest = t;
  }
  std::printf("%10s %8s %12s %8s\n", "edges", "shells", "ns/edge", "ratio");
  double base = best[0] * 1e9 / sizes[0];
  for(int i = 0; i < nSizes; ++i)
  {
    double ns = best[i] * 1e9 / sizes[i];
    std::printf("%10d %8d %12.1f %8.2f\n", sizes[i], shells[i], ns, ns / base);
  }
  std::printf("shuffled %d x %d grid: %d edges, %d shells, %.1f ns/edge\n",
              kGrid, kGrid, gridEdges, gridShells, gridBest * 1e9 / gridEdges);
  return 0;
}
