// The geometric model record: construction defaults, pools, release and
// shell boxes.
#include <gtest/gtest.h>

#include "Wlz.h"

namespace {

// The ten pools in a fixed order, matching the item sizes listed in the test below; i must be in 0
// to 9.
WlzGMResource *Pools(WlzGMModel *m, int i)
{
  WlzGMResource *const all[] = {&m->vertexRes, &m->vertexTRes, &m->vertexGRes,
                                &m->diskTRes, &m->edgeRes, &m->edgeTRes,
                                &m->faceRes, &m->loopTRes, &m->shellRes,
                                &m->shellGRes};
  return all[i];
}

TEST(GMModelNew, DefaultsPoolsAndHashTable)
{
  // Block and hash sizes of zero or less fall back to defaults: 1024 for the block, and for the
  // hash a size that depends on the model type, as the first two rows show. Positive sizes are
  // kept as given, even 1.
  struct
  {
    WlzGMModelType type;
    int blockSize, hashSize;
    unsigned int wantBlk;
    int wantHash;
    unsigned int vertexGSz, shellGSz;
  } const cases[] = {
      {WLZ_GMMOD_2D, 0, 0, 1024, 16384, sizeof(WlzGMVertexG2D),
       sizeof(WlzGMShellG2D)},
      {WLZ_GMMOD_3N, -5, -1, 1024, 1048576, sizeof(WlzGMVertexG3N),
       sizeof(WlzGMShellG3D)},
      {WLZ_GMMOD_2I, 10, 7, 10, 7, sizeof(WlzGMVertexG2I),
       sizeof(WlzGMShellG2I)},
      {WLZ_GMMOD_3I, 1, 1, 1, 1, sizeof(WlzGMVertexG3I),
       sizeof(WlzGMShellG3I)},
      {WLZ_GMMOD_3D, 3, 5, 3, 5, sizeof(WlzGMVertexG3D),
       sizeof(WlzGMShellG3D)},
      // N models keep double shell boxes.
      {WLZ_GMMOD_2N, 4, 4, 4, 4, sizeof(WlzGMVertexG2N),
       sizeof(WlzGMShellG2D)},
  };
  for(const auto &c: cases)
  {
    SCOPED_TRACE(c.type);
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzGMModel *m = WlzGMModelNew(c.type, c.blockSize, c.hashSize, &err);
    ASSERT_EQ(err, WLZ_ERR_NONE);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->linkcount, 0);
    EXPECT_EQ(m->child, nullptr);
    EXPECT_EQ(m->callbacks, nullptr);
    EXPECT_EQ(m->vertexHashSize, c.wantHash);
    ASSERT_NE(m->vertexHash, nullptr);
    // Every bucket of the new hash table starts empty.
    for(int b = 0; b < c.wantHash; ++b)
    {
      ASSERT_EQ(m->vertexHash[b], nullptr) << "bucket " << b;
    }
    const unsigned int itemSz[] = {
        sizeof(WlzGMVertex), sizeof(WlzGMVertexT), c.vertexGSz,
        sizeof(WlzGMDiskT), sizeof(WlzGMEdge), sizeof(WlzGMEdgeT),
        sizeof(WlzGMFace), sizeof(WlzGMLoopT), sizeof(WlzGMShell),
        c.shellGSz};
    for(int i = 0; i < 10; ++i)
    {
      WlzGMResource *r = Pools(m, i);
      EXPECT_EQ(r->liveCount, 0);
      EXPECT_EQ(r->nextIdx, 0);
      ASSERT_NE(r->vector, nullptr) << "pool " << i;
      EXPECT_EQ(r->vector->blkSz, c.wantBlk) << "pool " << i;
      EXPECT_EQ(r->vector->itemSz, itemSz[i]) << "pool " << i;
      EXPECT_EQ(r->vector->blkUse, 1u) << "pool " << i;
      // One block of zero-filled slots, all addressable.
      unsigned char *last = (unsigned char *)AlcVectorItemAt(r->vector,
                                                             c.wantBlk - 1);
      ASSERT_NE(last, nullptr);
      for(unsigned int k = 0; k < itemSz[i]; ++k) EXPECT_EQ(last[k], 0);
      EXPECT_EQ(AlcVectorItemAt(r->vector, c.wantBlk), nullptr);
    }
    EXPECT_EQ(WlzGMModelFree(m), WLZ_ERR_NONE);
  }
}

TEST(GMModelNew, TypesOutsideTheFlavoursAreRefused)
{
  // 0, 7 and -1 lie outside the model types; each is refused with DOMAIN_TYPE, and a null err
  // pointer still gets a null model.
  for(int type: {0, 7, -1})
  {
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzGMModelNew((WlzGMModelType)type, 0, 0, &err), nullptr);
    EXPECT_EQ(err, WLZ_ERR_DOMAIN_TYPE);
  }
  EXPECT_EQ(WlzGMModelNew((WlzGMModelType)0, 0, 0, nullptr), nullptr);
}

TEST(GMModelFree, ReleasesWholeModelRegardlessOfLinkCount)
{
  EXPECT_EQ(WlzGMModelFree(nullptr), WLZ_ERR_DOMAIN_NULL);

  WlzGMModel *m = WlzGMModelNew(WLZ_GMMOD_3D, 2, 3, nullptr);
  ASSERT_NE(m, nullptr);
  // Grown pools go with the model too.
  ASSERT_NE(AlcVectorItemAtExtend(m->vertexRes.vector, 40), nullptr);
  // An unknown type makes the release fail and leave the pools in place; with the type restored, a
  // count of 5 does not stop the release.
  m->type = (WlzGMModelType)9;
  EXPECT_EQ(WlzGMModelFree(m), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_NE(m->vertexRes.vector, nullptr); // left alone
  m->type = WLZ_GMMOD_3D;
  m->linkcount = 5;
  EXPECT_EQ(WlzGMModelFree(m), WLZ_ERR_NONE); // LSan checks it all went
}

TEST(GMShellGetGBB3D, EveryGeometryAsADoubleBox)
{
  // Integer and 2D shell boxes are widened to double 3D boxes whose zMin and zMax are 0; the
  // target is filled with 9s so that any field left unwritten shows.
  WlzGMShellG2I g2i = {WLZ_GMELM_SHELL_G2I, 0, {1, 2, 5, 7}};
  WlzGMShellG2D g2d = {WLZ_GMELM_SHELL_G2D, 0, {-1.5, 2.25, 5.5, 7.75}};
  WlzGMShellG3I g3i = {WLZ_GMELM_SHELL_G3I, 0, {1, 2, 3, 4, 5, 6}};
  WlzGMShellG3D g3d = {WLZ_GMELM_SHELL_G3D, 0, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}};
  struct { void *geom; WlzDBox3 want; } const cases[] = {
      {&g2i, {1, 2, 0, 5, 7, 0}},
      {&g2d, {-1.5, 2.25, 0, 5.5, 7.75, 0}},
      {&g3i, {1, 2, 3, 4, 5, 6}},
      {&g3d, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}}};
  for(const auto &c: cases)
  {
    WlzGMShell shell = {};
    shell.type = WLZ_GMELM_SHELL;
    shell.geometry.core = (WlzGMCore *)c.geom;
    WlzDBox3 box = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(WlzGMShellGetGBB3D(&shell, &box), WLZ_ERR_NONE);
    EXPECT_EQ(box.xMin, c.want.xMin);
    EXPECT_EQ(box.yMin, c.want.yMin);
    EXPECT_EQ(box.zMin, c.want.zMin);
    EXPECT_EQ(box.xMax, c.want.xMax);
    EXPECT_EQ(box.yMax, c.want.yMax);
    EXPECT_EQ(box.zMax, c.want.zMax);
  }
}

TEST(GMShellGetGBB3D, ErrorsStoreNothing)
{
  WlzGMShell shell = {};
  WlzDBox3 box = {9, 9, 9, 9, 9, 9};
  // Each failure is checked in the order the call tests its inputs: a null shell, then a null
  // geometry, then a null destination.
  EXPECT_EQ(WlzGMShellGetGBB3D(nullptr, &box), WLZ_ERR_DOMAIN_NULL);
  // No geometry is reported before a missing destination.
  EXPECT_EQ(WlzGMShellGetGBB3D(&shell, nullptr), WLZ_ERR_DOMAIN_NULL);
  WlzGMShellG2I g = {WLZ_GMELM_SHELL_G2I, 0, {1, 2, 5, 7}};
  shell.geometry.sg2I = &g;
  EXPECT_EQ(WlzGMShellGetGBB3D(&shell, nullptr), WLZ_ERR_PARAM_NULL);
  // A geometry tagged as a vertex is refused, and the 9s show that nothing was stored.
  g.type = WLZ_GMELM_VERTEX_G2I;
  EXPECT_EQ(WlzGMShellGetGBB3D(&shell, &box), WLZ_ERR_DOMAIN_TYPE);
  EXPECT_EQ(box.xMin, 9.0);
  EXPECT_EQ(box.zMax, 9.0);
}

} // namespace
