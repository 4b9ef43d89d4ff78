// Replays inputs through one fuzz target's LLVMFuzzerTestOneInput, built with
// the normal compiler and no libFuzzer, so that the seed corpus and every
// reproducer ever kept run as a plain test in every build.  The seeds come
// from the project's writer, in memory; each argument is a folder whose
// files (all but its README) are fed in name order.  A fault in the target
// aborts the program after the input's name was printed; a folder that
// cannot be read, or nothing to replay at all, fails it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

namespace fs = std::filesystem;

void Replay(const std::string &name, const std::vector<unsigned char> &bytes)
{
  // Unbuffered, so the name is out before a fault in the target stops us.
  fprintf(stderr, "replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
  (void)LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// The whole of file p in *bytes; false when it cannot be read.
bool ReadFile(const fs::path &p, std::vector<unsigned char> *bytes)
{
  FILE *fp = fopen(p.c_str(), "rb");
  if(fp == nullptr) return false;
  unsigned char buf[1 << 16];
  size_t n;
  while((n = fread(buf, 1, sizeof buf, fp)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  const bool ok = ferror(fp) == 0;
  fclose(fp);
  return ok;
}

// Replays the regular files of folder dir; false when it cannot be read.
bool ReplayFolder(const fs::path &dir, size_t *count)
{
  std::error_code ec;
  std::vector<fs::path> files;
  for(fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
  {
    if(it->is_regular_file(ec) && it->path().filename().string().rfind("README", 0) != 0)
      files.push_back(it->path());
  }
  if(ec)
  {
    fprintf(stderr, "replay: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  for(const fs::path &p : files)
  {
    std::vector<unsigned char> bytes;
    if(!ReadFile(p, &bytes))
    {
      fprintf(stderr, "replay: cannot read %s\n", p.c_str());
      return false;
    }
    Replay(p.string(), bytes);
    ++*count;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv)
{
  bool ok = false;
  auto seeds = FuzzSeedFiles(&ok);
  if(!ok)
  {
    fprintf(stderr, "replay: a seed object cannot be written\n");
    return 1;
  }
  size_t count = 0;
  for(auto &s : seeds)
  {
    Replay("seed " + s.first, s.second);
    ++count;
  }
  for(int i = 1; i < argc; ++i)
  {
    if(!ReplayFolder(argv[i], &count)) return 1;
  }
  if(count == 0)
  {
    fprintf(stderr, "replay: nothing to replay\n");
    return 1;
  }
  printf("replay: %zu input(s), no fault\n", count);
  return 0;
}
