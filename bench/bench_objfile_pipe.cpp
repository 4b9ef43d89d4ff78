// Reads a 512 x 512 x 400 unsigned-byte object (about 100 MB) from a
// regular file and from a pipe, taking turns, in the same run.  The pipe is
// fed by a writer thread, as a program upstream would feed it: from memory
// through pipes of the default size and of 1 MiB, and from the file by
// splice, as `cat` does where it can.  The reader cannot know where a pipe
// ends, and reads each record ahead in blocks before it makes the storage
// the record declares.  Prints the best of a few rounds of each, the ratio
// to the file (goal: within 1.5x) and the ratio to a plain fread of the
// same bytes from the same kind of pipe, the least any reader can take.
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
// system's default) that a thread fills with bytes, or, when path is given,
// moves into it from that file without copying (as a `cat` that splices
// does); with plain set, the bytes are only read into one block, as the
// fastest any reader could take them from the pipe.
double TimePipe(const std::vector<unsigned char> &bytes, const char *path, int pipeSize,
                bool plain, int *status)
{
  int fd[2];
  if(pipe(fd) != 0)
  {
    *status = 1;
    return 0.0;
  }
  if(pipeSize > 0 && fcntl(fd[1], F_SETPIPE_SZ, pipeSize) < 0) *status = 1;
  double t = now();
  std::thread writer([&bytes, path, w = fd[1]] {
    size_t off = 0;
    int in = path ? open(path, O_RDONLY) : -1;
    while(off < bytes.size())
    {
      ssize_t k = (in >= 0) ? splice(in, nullptr, w, nullptr, bytes.size() - off, SPLICE_F_MOVE)
                            : write(w, bytes.data() + off, bytes.size() - off);
      if(k <= 0) break;
      off += static_cast<size_t>(k);
    }
    if(in >= 0) close(in);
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
  // Then a 1 MiB pipe fed from the file by splice.
  const int kFeeds = 3;
  const int pipeSizes[kFeeds] = {0, 1 << 20, 1 << 20};
  const char *feedPath[kFeeds] = {nullptr, nullptr, path.c_str()};
  double fileBest = 1e30, pipeBest[kFeeds], plainBest[kFeeds];
  for(int i = 0; i < kFeeds; ++i) pipeBest[i] = plainBest[i] = 1e30;
  // All take turns going first, so that none always reads after another
  // has warmed the allocator.
  const int kKinds = 1 + 2 * kFeeds;
  for(int round = 0; round < kKinds * kRounds && status == 0; ++round)
  {
    for(int k = 0; k < kKinds && status == 0; ++k)
    {
      int which = (round + k) % kKinds;
      int f = (which - 1) / 2;
      if(which == 0)
        fileBest = std::min(fileBest, TimeFile(path, &status));
      else if(which % 2 == 1)
        pipeBest[f] = std::min(pipeBest[f],
                               TimePipe(bytes, feedPath[f], pipeSizes[f], false, &status));
      else
        plainBest[f] = std::min(plainBest[f],
                                TimePipe(bytes, feedPath[f], pipeSizes[f], true, &status));
    }
  }
  remove(path.c_str());
  if(status != 0)
  {
    fprintf(stderr, "bench_objfile_pipe: a read failed\n");
    return 1;
  }
  printf("%d x %d x %d unsigned-byte object, %.1f MB, best of %d reads each\n", kSide, kSide,
         kPlanes, bytes.size() / 1e6, kKinds * kRounds);
  printf("  read from a regular file %.3f s\n", fileBest);
  const char *pipeName[kFeeds] = {"default pipe", "1 MiB pipe", "1 MiB pipe, spliced"};
  for(int i = 0; i < kFeeds; ++i)
    printf("  %-19s: object read %.3f s, ratio to the file %.2f (goal <= 1.50); "
           "plain fread of its bytes %.3f s, ratio %.2f\n",
           pipeName[i], pipeBest[i], pipeBest[i] / fileBest, plainBest[i],
           pipeBest[i] / plainBest[i]);
  return 0;
}
