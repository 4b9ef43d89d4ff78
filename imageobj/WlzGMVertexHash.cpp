/*
 * The vertex hash table of geometric models: a position hashed with a
 * tolerance, the tolerant ordering of positions, lookup and sorted
 * insertion.  Insertion keeps each vertex after every neighbour that
 * compares below it, but equality within the tolerance does not carry
 * over (z 0 equals z 0.6e-6, which equals z 1.2e-6, which is above z 0),
 * so a chain need not be ordered as a whole: a vertex may stand after one
 * that compares above it.  A lookup therefore walks the whole chain and
 * takes the first vertex that compares equal.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>
#include "Wlz.h"

static const double WlzGMVertexTol = 1.0e-6;

/* Whether v truncates to a 64-bit integer (NaN does not). */
static inline int WlzGeomIn64(double v)
{
  return v >= -9223372036854775808.0 && v < 9223372036854775808.0;
}

/* The low 32 bits of v truncated to a 64-bit integer.  A value outside the
 * 64-bit range (or NaN) stands for the most negative integer, whose low 32
 * bits are 0; the range test comes first so the conversion is always
 * defined. */
static uint32_t WlzGeomHashLow32(double v)
{
  if(!WlzGeomIn64(v))
  {
    return 0u;
  }
  return (uint32_t)(uint64_t)(int64_t)v;
}

/* The term of a whole part i so large that i times P leaves the 64-bit
 * range (beyond about 1e13).  Whole doubles that large lie further apart
 * than any tolerance, so they are told apart by their bits, mixed and
 * times P; were they all given the term 0, every vertex out there would
 * share one hash chain and each lookup would walk them all.  Non-finite
 * parts, which the constructions refuse, give 0. */
static uint32_t WlzGeomHashFar(double i, double p)
{
  if(!isfinite(i))
  {
    return 0u;
  }
  uint64_t b = 0;
  memcpy(&b, &i, sizeof(b));
  b ^= b >> 31;
  b *= 0x9E3779B97F4A7C15ull;
  b ^= b >> 32;
  return (uint32_t)b * (uint32_t)p;
}

/* One coordinate's term: the whole part times P less the fraction,
 * quantised to the tolerance, times N, modulo 2^32. */
static uint32_t WlzGeomHashTerm(double c, double tol, double p, double n)
{
  double i = trunc(c);
  double f = c - i;
  double q = floor(f / tol) * tol;
  double ip = i * p;
  uint32_t whole = WlzGeomIn64(ip) ? WlzGeomHashLow32(ip) :
                                     WlzGeomHashFar(i, p);
  return whole - WlzGeomHashLow32(q * n);
}

static const double WlzGeomHashPX = 399989.0, WlzGeomHashNX = -2988345873.0;
static const double WlzGeomHashPY = 599999.0, WlzGeomHashNY = -550241659.0;
static const double WlzGeomHashPZ = 999983.0, WlzGeomHashNZ = -3769798731.0;

unsigned int WlzGeomHashVertex3D(WlzDVertex3 pos, double tol)
{
  return WlzGeomHashTerm(pos.vtX, tol, WlzGeomHashPX, WlzGeomHashNX) ^
         WlzGeomHashTerm(pos.vtY, tol, WlzGeomHashPY, WlzGeomHashNY) ^
         WlzGeomHashTerm(pos.vtZ, tol, WlzGeomHashPZ, WlzGeomHashNZ);
}

/* A zero coordinate gives a zero term, so this equals the 3D hash of the
 * point in the plane z = 0. */
unsigned int WlzGeomHashVertex2D(WlzDVertex2 pos, double tol)
{
  return WlzGeomHashTerm(pos.vtX, tol, WlzGeomHashPX, WlzGeomHashNX) ^
         WlzGeomHashTerm(pos.vtY, tol, WlzGeomHashPY, WlzGeomHashNY);
}

static inline int WlzGeomCmpCoord(double a, double b, double tol)
{
  double d = a - b;
  return (d < -tol) ? -1 : ((d > tol) ? 1 : 0);
}

int WlzGeomCmpVertex3D(WlzDVertex3 a, WlzDVertex3 b, double tol)
{
  int c = WlzGeomCmpCoord(a.vtZ, b.vtZ, tol);
  if(c == 0)
  {
    c = WlzGeomCmpCoord(a.vtY, b.vtY, tol);
    if(c == 0)
    {
      c = WlzGeomCmpCoord(a.vtX, b.vtX, tol);
    }
  }
  return c;
}

int WlzGeomCmpVertex2D(WlzDVertex2 a, WlzDVertex2 b, double tol)
{
  int c = WlzGeomCmpCoord(a.vtY, b.vtY, tol);
  if(c == 0)
  {
    c = WlzGeomCmpCoord(a.vtX, b.vtX, tol);
  }
  return c;
}

int WlzGMVertexCmp3D(WlzGMVertex *vertex, WlzDVertex3 pos)
{
  WlzDVertex3 p = {0.0, 0.0, 0.0};
  (void)WlzGMVertexGetG3D(vertex, &p);
  return WlzGeomCmpVertex3D(p, pos, WlzGMVertexTol);
}

/* Walks the chain of bucket b for the vertex at pos: the first vertex of
 * the chain that compares equal, or NULL.  A vertex that compares above pos
 * does not end the walk, since an equal one may stand after it, so a
 * position without a vertex costs its whole chain.  A chain holds about
 * as many vertices as the model has per bucket: one where the table has a
 * bucket per vertex, as the model reader makes it, but some 60 for 10^6
 * vertices in the 16384 buckets that a 2D model has by default. */
template <typename V, typename Get, typename Cmp>
static WlzGMVertex *WlzGMModelMatchVertex(WlzGMModel *model, unsigned int h,
                                          V pos, Get get, Cmp cmp)
{
  for(WlzGMVertex *v = model->vertexHash[h % (unsigned int)model->vertexHashSize];
      v; v = v->next)
  {
    V p = {};
    (void)get(v, &p);
    int c = cmp(p, pos, WlzGMVertexTol);
    if(c == 0)
    {
      return v;
    }
  }
  return NULL;
}

WlzGMVertex *WlzGMModelMatchVertexG2D(WlzGMModel *model, WlzDVertex2 pos)
{
  return WlzGMModelMatchVertex(model, WlzGeomHashVertex2D(pos, WlzGMVertexTol),
                               pos, WlzGMVertexGetG2D, WlzGeomCmpVertex2D);
}

WlzGMVertex *WlzGMModelMatchVertexG3D(WlzGMModel *model, WlzDVertex3 pos)
{
  return WlzGMModelMatchVertex(model, WlzGeomHashVertex3D(pos, WlzGMVertexTol),
                               pos, WlzGMVertexGetG3D, WlzGeomCmpVertex3D);
}

/* The walks go side by side, one step of each in turn, so that the cache
 * misses of the three overlap where the model is too large for the caches
 * (as a surface fed in no particular order leaves it) instead of coming
 * one after the other.  Each walk ends at its first equal vertex or at the
 * end of its chain, as WlzGMModelMatchVertex's does. */
void WlzGMModelMatchVerticesG3D(WlzGMModel *model, int n,
                                const WlzDVertex3 *pos, WlzGMVertex **dst)
{
  WlzGMVertex *at[3] = {NULL, NULL, NULL};
  int walking = 0;
  for(int i = 0; i < n; ++i)
  {
    unsigned int h = WlzGeomHashVertex3D(pos[i], WlzGMVertexTol);
    at[i] = model->vertexHash[h % (unsigned int)model->vertexHashSize];
    dst[i] = NULL;
    walking += (at[i] != NULL);
  }
  while(walking)
  {
    for(int i = 0; i < n; ++i)
    {
      WlzGMVertex *v = at[i];
      if(v == NULL)
      {
        continue;
      }
      WlzDVertex3 p = {0.0, 0.0, 0.0};
      (void)WlzGMVertexGetG3D(v, &p);
      int c = WlzGeomCmpVertex3D(p, pos[i], WlzGMVertexTol);
      if(c == 0)
      {
        dst[i] = v;
      }
      at[i] = (c != 0) ? v->next : NULL;
      walking -= (at[i] == NULL);
    }
  }
}

/* The vertex goes before the first one that does not compare below it, so
 * a vertex equal within the tolerance to one already present goes before
 * it, and later lookups, which take the first equal vertex in the chain,
 * find the newer one. */
void WlzGMModelAddVertex(WlzGMModel *model, WlzGMVertex *vertex)
{
  WlzDVertex3 p = {0.0, 0.0, 0.0};
  (void)WlzGMVertexGetG3D(vertex, &p);
  unsigned int b = WlzGeomHashVertex3D(p, WlzGMVertexTol) %
                   (unsigned int)model->vertexHashSize;
  WlzGMVertex **link = &(model->vertexHash[b]);
  while(*link && WlzGMVertexCmp3D(*link, p) < 0)
  {
    link = &((*link)->next);
  }
  vertex->next = *link;
  *link = vertex;
}
