// A march of a noise volume with the worker count of MarchingCubes set:
//
//   march_with_workers SIZE WORKERS
//
// marches the volume of tests/support/NoiseVolume.h (seed 12345) at
// resolution 1 and threshold 127.5, so that its console lines come out on
// standard output, then prints "digest <hex>" of the surface.  Status 0 for
// a linked surface, 1 for a march refused for want of memory that left the
// mesh empty and linked, 2 for anything else.  A program of its own, so
// that an address-space limit set before it starts holds all that the march
// maps, as it would for a user's program run under "ulimit -v".
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "MarchingCubes.h"
#include "MeshLinks.h"
#include "NoiseVolume.h"

int main(int argc, char **argv)
{
  if(argc != 3)
  {
    std::fprintf(stderr, "usage: march_with_workers SIZE WORKERS\n");
    return 2;
  }
  try
  {
    Volume v;
    if(!fill_noise(v, std::atoi(argv[1]), 12345u, false))
      return 2;
    MarchingCubes mc;
    mc.vol = &v;
    mc.workers = std::atoi(argv[2]);
    mc.run(1.0f, 127.5f);
    std::fflush(stdout);
    const bool linked = link_fault(mc.mesh).empty();
    if(mc.mesh.nf > 0 && linked)
    {
      std::printf("digest %016" PRIx64 "\n", mesh_digest(mc.mesh));
      return 0;
    }
    return mc.mesh.nf == 0 && linked ? 1 : 2;
  }
  catch(const std::bad_alloc &)
  {
    return 2;
  }
}
