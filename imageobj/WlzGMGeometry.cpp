/*
 * Geometric model geometry: vertex positions set and read in every model
 * flavour, and the bounding boxes of shells (set, grown, merged, volume).
 * Integer geometry rounds half away from zero when a position or box is
 * set and truncates when a box is grown by a point; both saturate at the
 * 32-bit range (NaN gives 0), so no conversion is undefined.
 */
#include "Wlz.h"
#include "WlzGMElementPrivate.h"

// The range test stands for the six vertex kinds that the switches below name. Any in-range type a
// switch does not name falls to its default and is handled as G3N.
static WlzErrorNum WlzGMVertexGCheck(WlzGMVertex *vertex)
{
  if(vertex == NULL || vertex->geometry.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  int t = vertex->geometry.core->type;
  return (t >= WLZ_GMELM_VERTEX_G2I && t <= WLZ_GMELM_VERTEX_G3N) ?
         WLZ_ERR_NONE : WLZ_ERR_DOMAIN_TYPE;
}

/* Writes a position (and a normal when n is given) into the vertex's own
 * geometry kind: 2D kinds take x and y and drop z, a normal only reaches the
 * N kinds and the others keep theirs. */
static WlzErrorNum WlzGMVertexSet(WlzGMVertex *vertex, WlzDVertex3 p,
                                  const WlzDVertex3 *n)
{
  // On a NULL vertex or geometry the result is WLZ_ERR_DOMAIN_NULL, and on a non-vertex kind it is
  // WLZ_ERR_DOMAIN_TYPE; in both cases nothing is written.
  WlzErrorNum err = WlzGMVertexGCheck(vertex);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMVertexGU g = vertex->geometry;
  switch(g.core->type)
  {
    case WLZ_GMELM_VERTEX_G2I:
      // Integer kinds round each coordinate half away from zero, so 2.5 is stored as 3 and -2.5 as
      // -3.
      g.vg2I->position.vtY = WlzGMRoundToInt(p.vtY);
      g.vg2I->position.vtX = WlzGMRoundToInt(p.vtX);
      break;
    case WLZ_GMELM_VERTEX_G2D:
      g.vg2D->position.vtY = p.vtY;
      g.vg2D->position.vtX = p.vtX;
      break;
    case WLZ_GMELM_VERTEX_G2N:
      g.vg2N->position.vtY = p.vtY;
      g.vg2N->position.vtX = p.vtX;
      if(n)
      {
        g.vg2N->normal.vtY = n->vtY;
        g.vg2N->normal.vtX = n->vtX;
      }
      break;
    case WLZ_GMELM_VERTEX_G3I:
      g.vg3I->position.vtX = WlzGMRoundToInt(p.vtX);
      g.vg3I->position.vtY = WlzGMRoundToInt(p.vtY);
      g.vg3I->position.vtZ = WlzGMRoundToInt(p.vtZ);
      break;
    case WLZ_GMELM_VERTEX_G3D:
      // The 3D double kinds take the whole point, z included, in one struct copy.
      g.vg3D->position = p;
      break;
    default: /* WLZ_GMELM_VERTEX_G3N */
      g.vg3N->position = p;
      if(n)
      {
        g.vg3N->normal = *n;
      }
      break;
  }
  return WLZ_ERR_NONE;
}

static inline WlzDVertex3 WlzGMD2To3(WlzDVertex2 v)
{
  WlzDVertex3 r = {v.vtX, v.vtY, 0.0};
  return r;
}

// The z of 0 added here is dropped by the 2D kinds. A 3D vertex set this way ends up at (x, y, 0).
WlzErrorNum WlzGMVertexSetG2D(WlzGMVertex *vertex, WlzDVertex2 pos)
{
  return WlzGMVertexSet(vertex, WlzGMD2To3(pos), NULL);
}

// A G3N vertex set through this call gets a normal with z 0. Kinds without a normal store only the
// position.
WlzErrorNum WlzGMVertexSetG2N(WlzGMVertex *vertex, WlzDVertex2 pos,
                              WlzDVertex2 normal)
{
  WlzDVertex3 n = WlzGMD2To3(normal);
  return WlzGMVertexSet(vertex, WlzGMD2To3(pos), &n);
}

WlzErrorNum WlzGMVertexSetG3D(WlzGMVertex *vertex, WlzDVertex3 pos)
{
  return WlzGMVertexSet(vertex, pos, NULL);
}

WlzErrorNum WlzGMVertexSetG3N(WlzGMVertex *vertex, WlzDVertex3 pos,
                              WlzDVertex3 normal)
{
  // The normal is passed by the address of this call's own parameter, which lives until
  // WlzGMVertexSet returns.
  return WlzGMVertexSet(vertex, pos, &normal);
}

// Reads any vertex kind as a 3D double point. 2D kinds give z 0, and integer coordinates are
// converted to double.
WlzErrorNum WlzGMVertexGetG3D(WlzGMVertex *vertex, WlzDVertex3 *dst)
{
  // A NULL vertex reports WLZ_ERR_DOMAIN_NULL even when dst is also NULL, because this check comes
  // before the dst check.
  if(vertex == NULL || vertex->geometry.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  if(dst == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzErrorNum err = WlzGMVertexGCheck(vertex);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMVertexGU g = vertex->geometry;
  switch(g.core->type)
  {
    case WLZ_GMELM_VERTEX_G2I:
      dst->vtX = g.vg2I->position.vtX;
      dst->vtY = g.vg2I->position.vtY;
      dst->vtZ = 0.0;
      break;
    case WLZ_GMELM_VERTEX_G2D:
      *dst = WlzGMD2To3(g.vg2D->position);
      break;
    case WLZ_GMELM_VERTEX_G2N:
      *dst = WlzGMD2To3(g.vg2N->position);
      break;
    case WLZ_GMELM_VERTEX_G3I:
      dst->vtX = g.vg3I->position.vtX;
      dst->vtY = g.vg3I->position.vtY;
      dst->vtZ = g.vg3I->position.vtZ;
      break;
    case WLZ_GMELM_VERTEX_G3D:
      *dst = g.vg3D->position;
      break;
    default: /* WLZ_GMELM_VERTEX_G3N */
      *dst = g.vg3N->position;
      break;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMVertexGetG2D(WlzGMVertex *vertex, WlzDVertex2 *dst)
{
  WlzDVertex3 p;
  // Passing NULL on when dst is NULL makes WlzGMVertexGetG3D fail, so p is only read and dst only
  // written on success. The z coordinate is dropped.
  WlzErrorNum err = WlzGMVertexGetG3D(vertex, dst ? &p : NULL);
  if(err == WLZ_ERR_NONE)
  {
    dst->vtX = p.vtX;
    dst->vtY = p.vtY;
  }
  return err;
}

/* ---- Shell boxes ---- */

static WlzErrorNum WlzGMShellGCheck(WlzGMShell *shell)
{
  if(shell == NULL || shell->geometry.core == NULL)
  {
    return WLZ_ERR_DOMAIN_NULL;
  }
  int t = shell->geometry.core->type;
  // Shell geometry kinds run from G2I to G3D; the switches below send any unnamed in-range type to
  // their G3D default.
  return (t >= WLZ_GMELM_SHELL_G2I && t <= WLZ_GMELM_SHELL_G3D) ?
         WLZ_ERR_NONE : WLZ_ERR_DOMAIN_TYPE;
}

// Integer kinds round each bound independently. A box of [1.4, 3.6] becomes [1, 4], while [1.6,
// 3.4] becomes [2, 3]. 2D kinds ignore zMin and zMax.
WlzErrorNum WlzGMShellSetGBB3D(WlzGMShell *shell, WlzDBox3 box)
{
  WlzErrorNum err = WlzGMShellGCheck(shell);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMShellGU g = shell->geometry;
  switch(g.core->type)
  {
    case WLZ_GMELM_SHELL_G2I:
      g.sg2I->bBox.xMin = WlzGMRoundToInt(box.xMin);
      g.sg2I->bBox.yMin = WlzGMRoundToInt(box.yMin);
      g.sg2I->bBox.xMax = WlzGMRoundToInt(box.xMax);
      g.sg2I->bBox.yMax = WlzGMRoundToInt(box.yMax);
      break;
    case WLZ_GMELM_SHELL_G2D:
      g.sg2D->bBox.xMin = box.xMin;
      g.sg2D->bBox.yMin = box.yMin;
      g.sg2D->bBox.xMax = box.xMax;
      g.sg2D->bBox.yMax = box.yMax;
      break;
    case WLZ_GMELM_SHELL_G3I:
      g.sg3I->bBox.xMin = WlzGMRoundToInt(box.xMin);
      g.sg3I->bBox.yMin = WlzGMRoundToInt(box.yMin);
      g.sg3I->bBox.zMin = WlzGMRoundToInt(box.zMin);
      g.sg3I->bBox.xMax = WlzGMRoundToInt(box.xMax);
      g.sg3I->bBox.yMax = WlzGMRoundToInt(box.yMax);
      g.sg3I->bBox.zMax = WlzGMRoundToInt(box.zMax);
      break;
    default: /* WLZ_GMELM_SHELL_G3D */
      g.sg3D->bBox = box;
      break;
  }
  return WLZ_ERR_NONE;
}

/* A 2D box sets a 3D shell box in the plane z = 0. */
WlzErrorNum WlzGMShellSetGBB2D(WlzGMShell *shell, WlzDBox2 box)
{
  // The z range is set to [0, 0] so that 3D kinds get a flat box.
  WlzDBox3 b = {box.xMin, box.yMin, 0.0, box.xMax, box.yMax, 0.0};
  return WlzGMShellSetGBB3D(shell, b);
}

/* The box of n points: each coordinate above the maximum so far becomes
 * the maximum, else one below the minimum the minimum. */
static WlzDBox3 WlzGMPointsBox(int n, const WlzDVertex3 *p3,
                               const WlzDVertex2 *p2)
{
  // b is first written when i is 0. Both callers return early when n < 1, so b is never returned
  // unset.
  WlzDBox3 b;
  for(int i = 0; i < n; ++i)
  {
    WlzDVertex3 p = p3 ? p3[i] : WlzGMD2To3(p2[i]);
    if(i == 0)
    {
      b.xMin = b.xMax = p.vtX;
      b.yMin = b.yMax = p.vtY;
      b.zMin = b.zMax = p.vtZ;
      continue;
    }
    double *const mins[] = {&b.xMin, &b.yMin, &b.zMin};
    double *const maxs[] = {&b.xMax, &b.yMax, &b.zMax};
    const double c[] = {p.vtX, p.vtY, p.vtZ};
    for(int k = 0; k < 3; ++k)
    {
      // The else is sound because min <= max holds throughout. For x values 2, 5, 1: the box
      // starts at [2, 2], 5 raises the maximum to 5, and 1 lowers the minimum to 1.
      if(c[k] > *maxs[k])
      {
        *maxs[k] = c[k];
      }
      else if(c[k] < *mins[k])
      {
        *mins[k] = c[k];
      }
    }
  }
  return b;
}

WlzErrorNum WlzGMShellSetG3D(WlzGMShell *shell, int n, WlzDVertex3 *pos)
{
  // With no points, or pos NULL, the shell's box is left as it was and success is reported.
  if(n < 1 || pos == NULL)
  {
    return WLZ_ERR_NONE;
  }
  return WlzGMShellSetGBB3D(shell, WlzGMPointsBox(n, pos, NULL));
}

WlzErrorNum WlzGMShellSetG2D(WlzGMShell *shell, int n, WlzDVertex2 *pos)
{
  if(n < 1 || pos == NULL)
  {
    return WLZ_ERR_NONE;
  }
  WlzDBox3 b = WlzGMPointsBox(n, NULL, pos);
  // Points built from 2D input all have z 0, so only the x and y range is kept.
  WlzDBox2 b2 = {b.xMin, b.yMin, b.xMax, b.yMax};
  return WlzGMShellSetGBB2D(shell, b2);
}

// Widens [*mn, *mx] just enough to hold v. For example, [0, 10] grown by -3 becomes [-3, 10], and
// then by 12 becomes [-3, 12]. The else relies on *mn <= *mx.
template <typename T>
static inline void WlzGMGrow(T *mn, T *mx, T v)
{
  if(v < *mn)
  {
    *mn = v;
  }
  else if(v > *mx)
  {
    *mx = v;
  }
}

/* Grows a shell box by a point; a 3D box keeps its z range when the point
 * is 2D (hasZ 0), a 2D box ignores z. */
static WlzErrorNum WlzGMShellUpdate(WlzGMShell *shell, WlzDVertex3 p, int hasZ)
{
  WlzErrorNum err = WlzGMShellGCheck(shell);
  if(err != WLZ_ERR_NONE)
  {
    return err;
  }
  WlzGMShellGU g = shell->geometry;
  switch(g.core->type)
  {
    case WLZ_GMELM_SHELL_G2I:
      // Integer kinds truncate toward zero, so a point at x 10.9 grows xMax only to 10, and one at
      // -2.7 lowers xMin only to -2.
      WlzGMGrow(&g.sg2I->bBox.xMin, &g.sg2I->bBox.xMax,
                WlzGMTruncToInt(p.vtX));
      WlzGMGrow(&g.sg2I->bBox.yMin, &g.sg2I->bBox.yMax,
                WlzGMTruncToInt(p.vtY));
      break;
    case WLZ_GMELM_SHELL_G2D:
      WlzGMGrow(&g.sg2D->bBox.xMin, &g.sg2D->bBox.xMax, p.vtX);
      WlzGMGrow(&g.sg2D->bBox.yMin, &g.sg2D->bBox.yMax, p.vtY);
      break;
    case WLZ_GMELM_SHELL_G3I:
      WlzGMGrow(&g.sg3I->bBox.xMin, &g.sg3I->bBox.xMax,
                WlzGMTruncToInt(p.vtX));
      WlzGMGrow(&g.sg3I->bBox.yMin, &g.sg3I->bBox.yMax,
                WlzGMTruncToInt(p.vtY));
      // When hasZ is 0 the z range is left as it is, so a 3D box absorbs a 2D point without being
      // pulled towards z 0.
      if(hasZ)
      {
        WlzGMGrow(&g.sg3I->bBox.zMin, &g.sg3I->bBox.zMax,
                  WlzGMTruncToInt(p.vtZ));
      }
      break;
    default: /* WLZ_GMELM_SHELL_G3D */
      WlzGMGrow(&g.sg3D->bBox.xMin, &g.sg3D->bBox.xMax, p.vtX);
      WlzGMGrow(&g.sg3D->bBox.yMin, &g.sg3D->bBox.yMax, p.vtY);
      if(hasZ)
      {
        WlzGMGrow(&g.sg3D->bBox.zMin, &g.sg3D->bBox.zMax, p.vtZ);
      }
      break;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzGMShellUpdateG3D(WlzGMShell *shell, WlzDVertex3 pos)
{
  return WlzGMShellUpdate(shell, pos, 1);
}

WlzErrorNum WlzGMShellUpdateG2D(WlzGMShell *shell, WlzDVertex2 pos)
{
  return WlzGMShellUpdate(shell, WlzGMD2To3(pos), 0);
}

template <typename B>
static inline void WlzGMMerge2(B *k, const B &o)
{
  k->xMin = WLZ_MIN(k->xMin, o.xMin);
  k->yMin = WLZ_MIN(k->yMin, o.yMin);
  k->xMax = WLZ_MAX(k->xMax, o.xMax);
  k->yMax = WLZ_MAX(k->yMax, o.yMax);
}

template <typename B>
static inline void WlzGMMerge3(B *k, const B &o)
{
  WlzGMMerge2(k, o);
  k->zMin = WLZ_MIN(k->zMin, o.zMin);
  k->zMax = WLZ_MAX(k->zMax, o.zMax);
}

/* Both shells belong to one model, so other's geometry is of keeper's
 * kind. */
void WlzGMShellMergeG(WlzGMShell *keeper, WlzGMShell *other)
{
  // Only keeper's type is read. other's box is accessed through the same union member, so the two
  // must be of one kind. Types outside the four leave keeper unchanged.
  WlzGMShellGU k = keeper->geometry;
  WlzGMShellGU o = other->geometry;
  if(k.core == NULL || o.core == NULL)
  {
    return;
  }
  switch(k.core->type)
  {
    case WLZ_GMELM_SHELL_G2I:
      // The union keeps the smaller minimum and the larger maximum on each axis.
      WlzGMMerge2(&k.sg2I->bBox, o.sg2I->bBox);
      break;
    case WLZ_GMELM_SHELL_G2D:
      WlzGMMerge2(&k.sg2D->bBox, o.sg2D->bBox);
      break;
    case WLZ_GMELM_SHELL_G3I:
      WlzGMMerge3(&k.sg3I->bBox, o.sg3I->bBox);
      break;
    case WLZ_GMELM_SHELL_G3D:
      WlzGMMerge3(&k.sg3D->bBox, o.sg3D->bBox);
      break;
    default:
      break;
  }
}

WlzErrorNum WlzGMShellGetGBBVolume(WlzGMShell *shell, double *dst)
{
  if(dst == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  WlzDBox3 b;
  // dst is written only when the box could be read.
  WlzErrorNum err = WlzGMShellGetGBB3D(shell, &b);
  if(err == WLZ_ERR_NONE)
  {
    *dst = (b.zMax - b.zMin) * (b.yMax - b.yMin) * (b.xMax - b.xMin);
  }
  return err;
}
