// The fuzz targets' seed corpus as file bytes, written by the project's own
// writer: one named file per seed object.  make_seeds writes them to a folder
// for libFuzzer; the replay driver feeds them straight from memory.
#ifndef FUZZ_SEEDS_H
#define FUZZ_SEEDS_H
#include <string>
#include <utility>
#include <vector>

#include "WlzFileTestUtil.h"

// The seed files by name ("<seed>.wlz"); false in *ok when one cannot be
// written, which is then left out.
inline std::vector<std::pair<std::string, wlzt::Bytes>> FuzzSeedFiles(bool *ok)
{
  std::vector<std::pair<std::string, wlzt::Bytes>> files;
  auto seeds = wlzt::SeedObjects();
  *ok = true;
  for(auto &s : seeds)
  {
    WlzErrorNum err = WLZ_ERR_NONE;
    wlzt::Bytes bytes = wlzt::WriteBytes(s.second.get(), &err);
    if(err != WLZ_ERR_NONE)
    {
      *ok = false;
      continue;
    }
    files.push_back({s.first + ".wlz", std::move(bytes)});
  }
  return files;
}

#endif  // FUZZ_SEEDS_H
