// Writes the fuzzer's seed corpus with the project's own writer: one file
// per seed object, into the folder given as the only argument.
#include <cstdio>
#include <string>

#include "FuzzSeeds.h"

int main(int argc, char **argv)
{
  if(argc != 2)
  {
    fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  bool ok = false;
  auto files = FuzzSeedFiles(&ok);
  int status = ok ? 0 : 1;
  if(!ok) fprintf(stderr, "make_seeds: a seed object cannot be written\n");
  for(auto &f : files)
  {
    std::string path = std::string(argv[1]) + "/" + f.first;
    FILE *fp = fopen(path.c_str(), "wb");
    bool written = fp != nullptr &&
                   fwrite(f.second.data(), 1, f.second.size(), fp) == f.second.size();
    if(fp != nullptr && fclose(fp) != 0) written = false;
    if(!written)
    {
      fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      status = 1;
    }
  }
  return status;
}
