// Reads a 512 x 512 x 400 unsigned-byte object (about 100 MB) from a
// regular file and from a pipe, taking turns, in the same run.  The pipe is
// fed from memory by a writer thread, as a program upstream would feed it;
// its end is unknown to the reader, which then reads each record ahead in
// blocks before it makes the storage the record declares.  Prints the best
// of a few rounds of each and the ratio; the goal for the pipe is within
// 1.5x of the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "BenchSupport.h"
#include "WlzFile.h"
#include "../tests/support/WlzFileTestUtil.h"

namespace {

const int kSide = 512;
const int kPlanes = 400;
const int kRounds = 5;

// Reads one object from fp; 0 when it reads without error.
int ReadOne(FILE *fp)
{
  WlzErrorNum err = WLZ_ERR_NONE;
  wlzt::Obj obj(fp ? WlzReadObj(fp, &err) : nullptr);
  return (obj != nullptr && err == WLZ_ERR_NONE) ? 0 : 1;
}

// Seconds to read the object file at path.
double TimeFile(const std::string &path, int *status)
{
  double t = now();
  FILE *fp = fopen(path.c_str(), "rb");
  if(ReadOne(fp) != 0) *status = 1;
  if(fp) fclose(fp);
  return now() - t;
}

// Seconds to read the object from a pipe of pipeSize bytes (0: the
// system's default) that a thread fills with bytes; with plain set, the
// bytes are only read into one block, as the fastest any reader could take
// them from the pipe.
double TimePipe(const std::vector<unsigned char> &bytes, int pipeSize, bool plain, int *status)
{
  int fd[2];
  if(pipe(fd) != 0)
  {
    *status = 1;
    return 0.0;
  }
  if(pipeSize > 0 && fcntl(fd[1], F_SETPIPE_SZ, pipeSize) < 0) *status = 1;
  double t = now();
  std::thread writer([&bytes, w = fd[1]] {
    size_t off = 0;
    while(off < bytes.size())
    {
      ssize_t k = write(w, bytes.data() + off, bytes.size() - off);
      if(k <= 0) break;
      off += static_cast<size_t>(k);
    }
    close(w);
  });
  FILE *fp = fdopen(fd[0], "rb");
  if(plain)
  {
    unsigned char *back = static_cast<unsigned char *>(malloc(bytes.size()));
    if(!fp || !back || fread(back, 1, bytes.size(), fp) != bytes.size()) *status = 1;
    free(back);
  }
  else if(ReadOne(fp) != 0)
  {
    *status = 1;
  }
  // The writer must not block on a reader that stopped early.
  char sink[4096];
  while(fp && fread(sink, 1, sizeof sink, fp) > 0)
  {
  }
  if(fp) fclose(fp);
  writer.join();
  return now() - t;
}

}  // namespace

int main()
{
#ifdef __GLIBC__
  // Freed memory stays with the process, so that every round after the
  // first reads into memory that is already mapped, for both reads alike.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  std::vector<unsigned char> voxels = specimen(kSide, kSide, kPlanes);
  std::vector<unsigned char *> rows(static_cast<size_t>(kSide) * kPlanes);
  std::vector<unsigned char **> planes(kPlanes);
  for(size_t r = 0; r < rows.size(); ++r) rows[r] = voxels.data() + r * kSide;
  for(int p = 0; p < kPlanes; ++p) planes[p] = rows.data() + static_cast<size_t>(p) * kSide;
  WlzIVertex3 size = {kSide, kSide, kPlanes};
  WlzIVertex3 origin = {0, 0, 0};
  WlzErrorNum err;
  wlzt::Obj obj(WlzFromUByteArray3D(size, planes.data(), origin, &err));
  if(obj == nullptr || err != WLZ_ERR_NONE)
  {
    fprintf(stderr, "bench_objfile_pipe: cannot make the object (%d)\n", err);
    return 1;
  }
  std::string path = TempPath("bench_objfile_pipe");
  FILE *fp = fopen(path.c_str(), "wb");
  if(!fp || WlzWriteObj(fp, obj.get()) != WLZ_ERR_NONE || fclose(fp) != 0)
  {
    fprintf(stderr, "bench_objfile_pipe: cannot write the object\n");
    return 1;
  }
  obj.reset();
  std::vector<unsigned char> bytes;
  fp = fopen(path.c_str(), "rb");
  if(fp)
  {
    unsigned char buf[1 << 16];
    size_t k;
    while((k = fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + k);
    fclose(fp);
  }
  int status = bytes.empty() ? 1 : 0;
  // Pipes of the system's default size, and of 1 MiB, the most an
  // ordinary user may ask for by default; larger ones take fewer switches
  // between the writer and the reader.
  const int pipeSizes[2] = {0, 1 << 20};
  double fileBest = 1e30, pipeBest[2] = {1e30, 1e30}, plainBest[2] = {1e30, 1e30};
  // The five take turns going first, so that none always reads after
  // another has warmed the allocator.
  for(int round = 0; round < 5 * kRounds && status == 0; ++round)
  {
    for(int k = 0; k < 5 && status == 0; ++k)
    {
      int which = (round + k) % 5;
      if(which == 0)
        fileBest = std::min(fileBest, TimeFile(path, &status));
      else if(which <= 2)
        pipeBest[which - 1] = std::min(pipeBest[which - 1],
                                       TimePipe(bytes, pipeSizes[which - 1], false, &status));
      else
        plainBest[which - 3] = std::min(plainBest[which - 3],
                                        TimePipe(bytes, pipeSizes[which - 3], true, &status));
    }
  }
  remove(path.c_str());
  if(status != 0)
  {
    fprintf(stderr, "bench_objfile_pipe: a read failed\n");
    return 1;
  }
  printf("%d x %d x %d unsigned-byte object, %.1f MB, best of %d reads each\n", kSide, kSide,
         kPlanes, bytes.size() / 1e6, 5 * kRounds);
  printf("  read from a regular file %.3f s\n", fileBest);
  const char *pipeName[2] = {"default pipe", "1 MiB pipe"};
  for(int i = 0; i < 2; ++i)
    printf("  %-12s: object read %.3f s, ratio to the file %.2f (goal <= 1.50); "
           "plain fread of its bytes %.3f s, ratio %.2f\n",
           pipeName[i], pipeBest[i], pipeBest[i] / fileBest, plainBest[i],
           pipeBest[i] / plainBest[i]);
  return 0;
}
