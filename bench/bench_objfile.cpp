// Writes and reads a 512 x 512 x 512 unsigned-byte object with rectangular
// planes through the object file, beside a plain fwrite and fread of the
// same bytes, in the same run and to the same temporary folder.  Prints the
// best of a few rounds of each and the ratios; the goal for the read is
// within 1.5x of a plain read of the same bytes.  Then reads two such
// objects with ragged planes, with and without gaps in their lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "WlzFile.h"
#include "../tests/support/WlzFileTestUtil.h"

namespace {

const int kSide = 512;
const int kRounds = 4;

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

// Flushes a file's pages to the disk, so that later reads are not timed
// against its writeback.
long FileSize(const std::string &path)
{
  struct stat st;
  return (stat(path.c_str(), &st) == 0) ? static_cast<long>(st.st_size) : -1;
}

void SyncFile(const std::string &path)
{
  int fd = open(path.c_str(), O_RDONLY);
  if(fd >= 0)
  {
    (void)fsync(fd);
    close(fd);
  }
}

// Best times of reading the object file at path and of a plain fread of its
// bytes, taking turns; 0 on success.
int TimeReads(const std::string &path, int rounds, double *objBest, double *plainBest)
{
  long size = FileSize(path);
  if(size <= 0) return 1;
  *objBest = *plainBest = 1e30;
  for(int round = 0; round < 2 * rounds; ++round)
  {
    double t = Now();
    FILE *fp = fopen(path.c_str(), "rb");
    if(round % 2 == 0)
    {
      WlzErrorNum err;
      wlzt::Obj r(fp ? WlzReadObj(fp, &err) : nullptr);
      if(fp) fclose(fp);
      *objBest = std::min(*objBest, Now() - t);
      if(r == nullptr || err != WLZ_ERR_NONE) return 1;
    }
    else
    {
      size_t want = static_cast<size_t>(size);
      unsigned char *back = static_cast<unsigned char *>(malloc(want));
      bool ok = fp && back && fread(back, 1, want, fp) == want;
      if(fp) fclose(fp);
      free(back);
      *plainBest = std::min(*plainBest, Now() - t);
      if(!ok) return 1;
    }
  }
  return 0;
}

// A 512^3 unsigned-byte object whose planes are interval domains with a
// ragged table: one interval per line, or two with a gap of 12 columns.
WlzObject *MakeRagged(bool gaps)
{
  std::vector<wlzt::Intervals> lines(kSide);
  for(auto &l : lines)
  {
    if(gaps)
      l = {{0, kSide / 2 - 7}, {kSide / 2 + 6, kSide - 1}};
    else
      l = {{0, kSide - 1}};
  }
  std::vector<WlzObject *> planes(kSide);
  for(auto &p : planes)
    p = wlzt::MakeIntvl2D(WLZ_GREY_UBYTE, 0, 0, kSide - 1, lines,
                           [](int l, int k) { return static_cast<double>((l * 31 + k * 7) & 0xff); });
  return wlzt::Obj3D(0, planes, wlzt::Pixel(WLZ_GREY_UBYTE, 0));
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
  wlzt::Obj obj(WlzFromUByteArray3D(size, &plane, origin, &err));
  if(obj == nullptr || err != WLZ_ERR_NONE)
  {
    fprintf(stderr, "bench_objfile: cannot make the object (%d)\n", err);
    return 1;
  }

  std::string wlzPath = TempPath("wlz"), rawPath = TempPath("raw");
  double wlzWrite = 1e30, rawWrite = 1e30, wlzRead = 1e30, rawRead = 1e30,
         sameRead = 1e30;
  int status = 0;
  // Writes first, then reads: a read timed while the kernel still writes
  // back the other file's dirty pages would pay for that write.  The files
  // are synced between the two phases, untimed.
  for(int round = 0; round < kRounds && status == 0; ++round)
  {
    double t = Now();
    FILE *fp = fopen(wlzPath.c_str(), "wb");
    if(!fp || WlzWriteObj(fp, obj.get()) != WLZ_ERR_NONE || fclose(fp) != 0) status = 1;
    wlzWrite = std::min(wlzWrite, Now() - t);

    t = Now();
    fp = fopen(rawPath.c_str(), "wb");
    if(!fp || fwrite(voxels.data(), 1, n, fp) != n || fclose(fp) != 0) status = 1;
    rawWrite = std::min(rawWrite, Now() - t);
  }
  SyncFile(wlzPath);
  SyncFile(rawPath);
  // Three reads take turns going first: the object file, a plain fread of
  // the whole object file, and a plain fread of the raw file.  The plain read
  // of the object file's own bytes is the fair measure of the reader: the
  // page cache holds a file in pieces that follow the writes that made it
  // (the object file's plane-sized writes against the raw file's one large
  // write), and reading the same cached bytes takes out that difference.
  long wlzSize = FileSize(wlzPath);
  if(wlzSize <= 0) status = 1;
  for(int round = 0; round < 3 * kRounds && status == 0; ++round)
  {
    for(int k = 0; k < 3 && status == 0; ++k)
    {
      int which = (round + k) % 3;
      if(which == 0)
      {
        double t = Now();
        FILE *fp = fopen(wlzPath.c_str(), "rb");
        wlzt::Obj r(fp ? WlzReadObj(fp, &err) : nullptr);
        if(fp) fclose(fp);
        wlzRead = std::min(wlzRead, Now() - t);
        if(r == nullptr || err != WLZ_ERR_NONE) status = 1;
      }
      else
      {
        // The reader must allocate what it reads into, so the plain read
        // does too.
        const std::string &path = (which == 1) ? wlzPath : rawPath;
        size_t want = (which == 1) ? static_cast<size_t>(wlzSize) : n;
        double t = Now();
        FILE *fp = fopen(path.c_str(), "rb");
        unsigned char *back = static_cast<unsigned char *>(malloc(want));
        if(!fp || !back || fread(back, 1, want, fp) != want) status = 1;
        if(fp) fclose(fp);
        free(back);
        double &best = (which == 1) ? sameRead : rawRead;
        best = std::min(best, Now() - t);
      }
    }
  }
  remove(rawPath.c_str());
  obj.reset();

  // Ragged planes: the object read beside a plain read of its own bytes.
  double ragRead[2], ragPlain[2];
  for(int g = 0; g < 2 && status == 0; ++g)
  {
    wlzt::Obj rag(MakeRagged(g == 1));
    FILE *fp = fopen(wlzPath.c_str(), "wb");
    if(!rag || !fp || WlzWriteObj(fp, rag.get()) != WLZ_ERR_NONE || fclose(fp) != 0) status = 1;
    SyncFile(wlzPath);
    if(status == 0) status = TimeReads(wlzPath, kRounds, &ragRead[g], &ragPlain[g]);
  }
  remove(wlzPath.c_str());
  if(status != 0)
  {
    fprintf(stderr, "bench_objfile: a read or write failed\n");
    return 1;
  }
  printf("512^3 unsigned-byte object, rectangular planes, best of %d writes and %d reads;\n"
         "reads into memory the process has already touched\n",
         kRounds, 3 * kRounds);
  printf("  write: object file %.3f s, plain fwrite %.3f s, ratio %.2f\n", wlzWrite, rawWrite,
         wlzWrite / rawWrite);
  printf("  read:  object file %.3f s, plain fread of its bytes %.3f s, ratio %.2f (goal <= 1.50)\n",
         wlzRead, sameRead, wlzRead / sameRead);
  printf("         plain fread of the raw file %.3f s, ratio %.2f\n", rawRead, wlzRead / rawRead);
  const char *ragName[2] = {"one interval per line", "two intervals per line"};
  for(int g = 0; g < 2; ++g)
    printf("  read, ragged planes, %s: object file %.3f s, plain fread of its bytes %.3f s, "
           "ratio %.2f\n",
           ragName[g], ragRead[g], ragPlain[g], ragRead[g] / ragPlain[g]);
  return 0;
}
