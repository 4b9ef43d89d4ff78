// Writes and reads a 512 x 512 x 512 unsigned-byte object with rectangular
// planes through the object file, beside a plain fwrite and fread of the
// same number of bytes, in the same run and to the same temporary folder.
// Prints the best of a few rounds of each and the ratios; the goal for the
// read is within 1.5x of the plain read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "WlzFile.h"

namespace {

const int kSide = 512;
const int kRounds = 3;

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string TempPath(const char *tag)
{
  const char *dir = getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_objfile_" + tag + "_XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if(fd < 0)
  {
    perror("mkstemp");
    exit(1);
  }
  close(fd);
  return std::string(buf.data());
}

}  // namespace

int main()
{
#ifdef __GLIBC__
  // Freed memory stays with the process, so that every round after the
  // first reads into memory that is already mapped, for the object file and
  // the plain read alike; otherwise the page faults of fresh memory, which
  // both pay equally in a new process, would decide the ratio.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  const size_t n = static_cast<size_t>(kSide) * kSide * kSide;
  std::vector<unsigned char> voxels(n);
  for(size_t i = 0; i < n; ++i) voxels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);

  unsigned char *line = voxels.data();
  unsigned char **plane = &line;
  WlzIVertex3 size = {kSide, kSide, kSide};
  WlzIVertex3 origin = {0, 0, 0};
  WlzErrorNum err;
  WlzObject *obj = WlzFromUByteArray3D(size, &plane, origin, &err);
  if(obj == nullptr || err != WLZ_ERR_NONE)
  {
    fprintf(stderr, "bench_objfile: cannot make the object (%d)\n", err);
    return 1;
  }

  std::string wlzPath = TempPath("wlz"), rawPath = TempPath("raw");
  double wlzWrite = 1e30, rawWrite = 1e30, wlzRead = 1e30, rawRead = 1e30;
  int status = 0;
  for(int round = 0; round < kRounds && status == 0; ++round)
  {
    double t = Now();
    FILE *fp = fopen(wlzPath.c_str(), "wb");
    if(!fp || WlzWriteObj(fp, obj) != WLZ_ERR_NONE || fclose(fp) != 0) status = 1;
    wlzWrite = std::min(wlzWrite, Now() - t);

    t = Now();
    fp = fopen(rawPath.c_str(), "wb");
    if(!fp || fwrite(voxels.data(), 1, n, fp) != n || fclose(fp) != 0) status = 1;
    rawWrite = std::min(rawWrite, Now() - t);

    t = Now();
    fp = fopen(wlzPath.c_str(), "rb");
    WlzObject *r = fp ? WlzReadObj(fp, &err) : nullptr;
    if(fp) fclose(fp);
    wlzRead = std::min(wlzRead, Now() - t);
    if(r == nullptr || err != WLZ_ERR_NONE) status = 1;
    WlzFreeObj(r);

    // The reader must allocate what it reads into, so the plain read does
    // too.
    t = Now();
    fp = fopen(rawPath.c_str(), "rb");
    unsigned char *back = static_cast<unsigned char *>(malloc(n));
    if(!fp || !back || fread(back, 1, n, fp) != n) status = 1;
    if(fp) fclose(fp);
    free(back);
    rawRead = std::min(rawRead, Now() - t);
  }
  remove(wlzPath.c_str());
  remove(rawPath.c_str());
  WlzFreeObj(obj);
  if(status != 0)
  {
    fprintf(stderr, "bench_objfile: a read or write failed\n");
    return 1;
  }
  printf("512^3 unsigned-byte object, rectangular planes, best of %d rounds\n", kRounds);
  printf("  write: object file %.3f s, plain fwrite %.3f s, ratio %.2f\n", wlzWrite, rawWrite,
         wlzWrite / rawWrite);
  printf("  read:  object file %.3f s, plain fread  %.3f s, ratio %.2f (goal <= 1.50)\n", wlzRead,
         rawRead, wlzRead / rawRead);
  return 0;
}
