// Writes the fuzzer's seed corpus with the project's own writer: one file
// per seed object, into the folder given as the only argument.
#include <cstdio>
#include <string>

#include "WlzFileTestUtil.h"

int main(int argc, char **argv)
{
  if(argc != 2)
  {
    fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  auto seeds = wlzt::SeedObjects();
  int status = 0;
  for(auto &s : seeds)
  {
    std::string path = std::string(argv[1]) + "/" + s.first + ".wlz";
    FILE *fp = fopen(path.c_str(), "wb");
    bool ok = fp != nullptr && WlzWriteObj(fp, s.second.get()) == WLZ_ERR_NONE;
    if(fp != nullptr && fclose(fp) != 0)
    {
      ok = false;
    }
    if(!ok)
    {
      fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      status = 1;
    }
  }
  return status;
}
