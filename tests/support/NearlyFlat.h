// Random simplices over points that lie nearly in a plane: two coordinates
// spread over +-2000, the third within a few times the vertex matching
// tolerance (1.0e-6) of 0.  Positions in one hash chain are then ordered by
// the near coordinate about as often as by the others, and the tolerant
// order is not transitive there, which is what a lookup must live with.
// Points that far apart are never within the tolerance of one another, so
// a model of these simplices has one vertex per point used, and one shell
// per connected piece.  No two simplices have the same points, since the 2D
// construction skips an edge that is already there.
#ifndef NEARLY_FLAT_H
#define NEARLY_FLAT_H

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <set>
#include <vector>

struct NearlyFlat
{
  std::vector<std::array<double, 3>> points; // two far coordinates, then the near one
  std::vector<std::vector<int>> simplices;   // distinct point numbers each
  int used = 0;                              // points that some simplex uses
  int pieces = 0;                            // connected pieces of the simplices
};

inline NearlyFlat MakeNearlyFlat(int nPoints, int nSimplices, int corners, unsigned seed)
{
  NearlyFlat f;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> far(-2000.0, 2000.0), near(-3.0e-6, 3.0e-6);
  for(int i = 0; i < nPoints; ++i)
  {
    double a = far(rng), b = far(rng);
    f.points.push_back({a, b, near(rng)});
  }
  std::vector<int> root(nPoints), uses(nPoints, 0);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int i) {
    while(root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  std::uniform_int_distribution<int> pick(0, nPoints - 1);
  std::set<std::vector<int>> seen;
  while((int)f.simplices.size() < nSimplices)
  {
    std::vector<int> s;
    while((int)s.size() < corners)
    {
      int p = pick(rng);
      bool again = false;
      for(int q: s) again = again || (q == p);
      if(!again) s.push_back(p);
    }
    std::vector<int> key = s;
    std::sort(key.begin(), key.end());
    if(!seen.insert(key).second) continue;
    for(int p: s)
    {
      ++uses[p];
      root[find(p)] = find(s[0]);
    }
    f.simplices.push_back(s);
  }
  for(int i = 0; i < nPoints; ++i)
  {
    f.used += (uses[i] > 0);
    f.pieces += (uses[i] > 0 && find(i) == i);
  }
  return f;
}

#endif
