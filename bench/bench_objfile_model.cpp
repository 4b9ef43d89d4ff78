// Writes and reads a contour object of about a million triangles (a height
// field over a square grid) through the object file, beside building the
// same model from the triangles in memory, in the same run.  Reading
// rebuilds the model through the same construction, so the ratio of the
// read to the build shows the file layer's own share.  Prints the best of a
// few rounds of each.  An optional argument sets the grid's side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "WlzFile.h"

namespace {

const int kRounds = 3;

// The triangles of a side x side grid of quads, two per quad, all turning
// the same way, as corner positions.
std::vector<WlzDVertex3> GridTriangles(int side)
{
  std::vector<WlzDVertex3> t;
  t.reserve(static_cast<size_t>(side) * side * 6);
  auto at = [](int i, int j) {
    WlzDVertex3 v;
    v.vtX = i;
    v.vtY = j;
    v.vtZ = std::sin(i * 0.05) * std::cos(j * 0.07) * 10.0;
    return v;
  };
  for(int j = 0; j < side; ++j)
    for(int i = 0; i < side; ++i)
    {
      t.push_back(at(i, j));
      t.push_back(at(i + 1, j));
      t.push_back(at(i + 1, j + 1));
      t.push_back(at(i, j));
      t.push_back(at(i + 1, j + 1));
      t.push_back(at(i, j + 1));
    }
  return t;
}

WlzGMModel *Build(const std::vector<WlzDVertex3> &tri, size_t nVertices)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzGMModel *m = WlzGMModelNew(WLZ_GMMOD_3D, 0, static_cast<int>(std::max<size_t>(nVertices, 1024)), &err);
  for(size_t i = 0; m && err == WLZ_ERR_NONE && i < tri.size(); i += 3)
  {
    WlzDVertex3 p[3] = {tri[i], tri[i + 1], tri[i + 2]};
    err = WlzGMModelConstructSimplex3D(m, p);
  }
  if(err != WLZ_ERR_NONE)
  {
    fprintf(stderr, "build failed: %d\n", static_cast<int>(err));
    exit(1);
  }
  return m;
}

WlzObject *ContourOf(WlzGMModel *m)
{
  WlzContour *ctr = WlzContourNew(nullptr);
  ctr->model = WlzAssignGMModel(m, nullptr);
  WlzDomain dom;
  WlzValues vals;
  dom.ctr = ctr;
  vals.core = nullptr;
  return WlzObjNew(WLZ_CONTOUR, dom, vals, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char **argv)
{
  int side = (argc > 1) ? atoi(argv[1]) : 708;
  if(side < 1) side = 708;
  std::vector<WlzDVertex3> tri = GridTriangles(side);
  size_t nVertices = static_cast<size_t>(side + 1) * (side + 1);
  std::string path = TempPath("bench_objfile_model");
  double build = 1e30, write = 1e30, read = 1e30;
  long bytes = 0;
  int faces = 0;
  for(int r = 0; r < kRounds; ++r)
  {
    double t0 = now();
    WlzGMModel *m = Build(tri, nVertices);
    double t1 = now();
    build = std::min(build, t1 - t0);
    WlzObject *obj = ContourOf(m);
    FILE *fp = fopen(path.c_str(), "wb");
    double t2 = now();
    WlzErrorNum err = WlzWriteObj(fp, obj);
    double t3 = now();
    bytes = ftell(fp);
    if(fclose(fp) != 0 || err != WLZ_ERR_NONE)
    {
      fprintf(stderr, "write failed: %d\n", static_cast<int>(err));
      return 1;
    }
    write = std::min(write, t3 - t2);
    WlzFreeObj(obj);
    fp = fopen(path.c_str(), "rb");
    double t4 = now();
    WlzObject *back = WlzReadObj(fp, &err);
    double t5 = now();
    fclose(fp);
    if(back == nullptr || err != WLZ_ERR_NONE)
    {
      fprintf(stderr, "read failed: %d\n", static_cast<int>(err));
      return 1;
    }
    read = std::min(read, t5 - t4);
    faces = back->domain.ctr->model->faceRes.liveCount;
    WlzFreeObj(back);
  }
  unlink(path.c_str());
  printf("contour of %d triangles, %zu vertices, %ld bytes (best of %d)\n", faces, nVertices, bytes,
         kRounds);
  printf("  build from memory %8.3f s\n", build);
  printf("  read              %8.3f s   %.2fx the build\n", read, read / build);
  printf("  write             %8.3f s   %.2fx the build\n", write, write / build);
  return 0;
}
