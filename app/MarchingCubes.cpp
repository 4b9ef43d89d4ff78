#include "MarchingCubes.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "AppLimits.h"
#include "MappedArena.h"
#include "ParallelPlanes.h"
#include "VOLIO.h"
#include "VOLIOThreads.h"
#include "WlzCheckedPrivate.h"

namespace
{
const Vec4 kColour(0.5f, 0.5f, 0.7f, 1.0f);

std::uint32_t key_bits(float f)
{
  /* Adding +0 turns -0 into +0, so that equal coordinates give equal keys. */
  const float g = f + 0.0f;
  std::uint32_t u;
  std::memcpy(&u, &g, sizeof u);
  return u;
}

std::size_t hash3(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
  std::uint64_t h = x * 0x9E3779B97F4A7C15ull;
  h ^= y * 0xC2B2AE3D27D4EB4Full;
  h ^= z * 0x165667B19E3779F9ull;
  h ^= h >> 31;
  return static_cast<std::size_t>(h);
}

/* For each edge, its corner with the smaller offset along the edge, the
 * other corner and the axis it runs along.  A cut point is measured from the
 * lower corner, whichever way the edge is numbered. */
struct EdgeAxis
{
  int lower, upper, axis;
};

const EdgeAxis *edge_axes()
{
  static const struct Table
  {
    EdgeAxis e[12];
    Table()
    {
      for(int i = 0; i < 12; ++i)
      {
        const int c1 = MarchingCubes::edge_corners[i][0], c2 = MarchingCubes::edge_corners[i][1];
        int axis = 0;
        while(axis < 2 && MarchingCubes::edge_directions[i][axis] == 0.0f)
        {
          ++axis;
        }
        const bool forward = MarchingCubes::edge_directions[i][axis] > 0.0f;
        e[i] = {forward ? c1 : c2, forward ? c2 : c1, axis};
      }
    }
  } table;
  return table.e;
}

/* Gives a container's room back to where it came from. */
template <class C>
void release(C &c)
{
  C(c.get_allocator()).swap(c);
}

/* What one grid plane of cubes yields: its vertices in the order they first
 * appear, welded among themselves, and its faces over those local indices;
 * then where they go in the mesh. */
struct PlaneCuts
{
  std::pmr::vector<Vec4> points;
  std::pmr::vector<Vec4> normals;
  std::pmr::vector<int> faces;
  std::pmr::vector<int> lower;  /* local indices of the points on the plane's lower grid plane */
  VertexWeld upper;             /* local indices of the points on its upper grid plane */
  std::pmr::vector<int> global; /* mesh index of each local vertex */
  std::pmr::vector<unsigned char> fresh; /* 1 where the vertex is new to the mesh */
  std::size_t first_face = 0;

  explicit PlaneCuts(std::pmr::memory_resource *m)
    : points(m), normals(m), faces(m), lower(m), upper(16, m), global(m), fresh(m)
  {
  }
};

/* A worker's scratch, kept from plane to plane.  A plane's cuts are
 * gathered here, in arrays that keep their room, and copied out at their
 * final sizes: the workers share one memory, and arrays grown point by
 * point on every plane would have them queue for it. */
struct PlaneScratch
{
  VertexWeld weld;
  std::pmr::vector<Vec4> points, normals;
  std::pmr::vector<int> faces, lower, upper;
  std::pmr::vector<unsigned char> grid; /* voxels under the grid planes of a slab */
  std::pmr::vector<unsigned char> side; /* per grid point: bit 0 lower, bit 1 upper at or below the threshold */
  std::pmr::vector<unsigned char> row_any, row_all; /* the sides of a row, or-ed and and-ed */

  explicit PlaneScratch(std::pmr::memory_resource *m)
    : weld(1024, m), points(m), normals(m), faces(m), lower(m), upper(m), grid(m), side(m), row_any(m), row_all(m)
  {
  }
};

/* The planes of a slab, marched together, for a grid of n cubes a side on
 * `threads` workers: up to 16, fewer where that leaves too few slabs to
 * share out or would gather more than about 4 MB. */
int slab_planes(int n, int threads)
{
  const std::size_t points = static_cast<std::size_t>(n) + 1;
  return static_cast<int>(std::max<std::size_t>(
    1, std::min<std::size_t>({16, static_cast<std::size_t>(n) / (4 * static_cast<std::size_t>(threads)),
                              (std::size_t(1) << 22) / (points * points)})));
}

/* The bytes a march of a grid of n cubes a side on `threads` workers holds
 * before any surface comes out, INT64_MAX for more than 64 bits can count:
 * in *shared three tables of n + 1 entries and a record per plane; in
 * *worker, on each worker, the voxels under a slab's grid planes and the
 * sides of one grid plane, each (n + 1)^2 bytes. */
void grid_bytes(int n, int threads, std::int64_t *shared, std::int64_t *worker)
{
  const std::int64_t points = static_cast<std::int64_t>(n) + 1;
  std::int64_t area, tables, records, slab_bytes, rows, sum;
  *shared = (WlzCheckedBytes(points, 3 * sizeof(std::size_t), &tables) &&
             WlzCheckedBytes(n, sizeof(PlaneCuts), &records) && WlzCheckedAdd(tables, records, &sum))
              ? sum : INT64_MAX;
  *worker = (WlzCheckedMul(points, points, &area) && WlzCheckedMul(slab_planes(n, threads) + 2, area, &slab_bytes) &&
             WlzCheckedMul(points, 2, &rows) && WlzCheckedAdd(slab_bytes, rows, &sum))
              ? sum : INT64_MAX;
}

/* What a mesh of `vertices` and `faces` holds in its vertex, normal,
 * colour, face and face-pointer arrays, SIZE_MAX for more than a size can
 * count. */
std::size_t mesh_bytes(std::size_t vertices, std::size_t faces)
{
  const std::size_t per_vertex = 3 * sizeof(Vec4), per_face = sizeof(Triangle) + sizeof(Triangle *);
  if(vertices > SIZE_MAX / 2 / per_vertex || faces > SIZE_MAX / 2 / per_face)
  {
    return SIZE_MAX;
  }
  return vertices * per_vertex + faces * per_face;
}

/* Room beyond the mesh's below which what the C library keeps for a
 * march's threads is handed back: far more than it keeps. */
const std::size_t kShortRoom = std::size_t(16) << 20;

/* Whether the room the address-space limit leaves falls short of a mesh of
 * `vertices` and `faces` with kShortRoom to spare. */
bool room_is_short(std::size_t vertices, std::size_t faces)
{
  const std::size_t need = mesh_bytes(vertices, faces);
  return need > SIZE_MAX - kShortRoom || volio_address_space_left() < need + kShortRoom;
}

/* The least a grid of n cubes a side needs, with one worker; INT64_MAX for
 * more than 64 bits can count. */
std::int64_t grid_least_bytes(int n)
{
  std::int64_t shared, worker, total;
  grid_bytes(n, 1, &shared, &worker);
  return WlzCheckedAdd(shared, worker, &total) ? total : INT64_MAX;
}

/* How many of `threads` workers a march of a grid of n cubes a side can
 * have within the machine's physical memory: 0 when not even one fits, so
 * that an absurd grid is turned away before anything is allocated rather
 * than failing as it is filled.  One of several workers holds no more than
 * a lone one (its slab is no thicker), so the lone worker's bytes bound
 * every worker's: whether a grid is refused depends on the grid and the
 * machine alone, and more workers than fit only make the march use fewer. */
int grid_workers(int n, int threads)
{
  std::int64_t shared, worker;
  grid_bytes(n, 1, &shared, &worker);
  const std::uint64_t memory = static_cast<std::uint64_t>(physical_memory());
  const std::int64_t least = grid_least_bytes(n);
  if(least == INT64_MAX || static_cast<std::uint64_t>(least) > memory)
  {
    return 0;
  }
  const std::uint64_t fit = (memory - static_cast<std::uint64_t>(shared)) / static_cast<std::uint64_t>(worker);
  const int held = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(threads), fit));
  /* Under an address-space limit, as many as have room for their slabs;
   * one, on the calling thread, whatever the limit leaves. */
  return held > 1 ? volio_workers_that_fit(held, static_cast<std::size_t>(worker)) : held;
}
}  // namespace

VertexWeld::VertexWeld(std::size_t capacity, std::pmr::memory_resource *memory) : slots_(memory), count_(0)
{
  std::size_t c = 16;
  while(c < capacity)
  {
    c *= 2;
  }
  slots_.assign(c, Slot{0, 0, 0, -1});
}

std::size_t VertexWeld::locate(std::uint32_t x, std::uint32_t y, std::uint32_t z) const
{
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = hash3(x, y, z) & mask;
  for(;;)
  {
    const Slot &e = slots_[s];
    if(e.index < 0 || (e.x == x && e.y == y && e.z == z))
    {
      return s;
    }
    s = (s + 1) & mask;
  }
}

int VertexWeld::find(const Vec4 &p) const
{
  return slots_[locate(key_bits(p.x), key_bits(p.y), key_bits(p.z))].index;
}

int VertexWeld::find_or_add(const Vec4 &p, int index)
{
  const std::uint32_t x = key_bits(p.x), y = key_bits(p.y), z = key_bits(p.z);
  Slot &e = slots_[locate(x, y, z)];
  if(e.index >= 0 || index < 0)
  {
    return e.index; /* a negative index would read as an empty slot: not stored */
  }
  e = Slot{x, y, z, index};
  if(++count_ * 2 > slots_.size())
  {
    grow();
  }
  return -1;
}

void VertexWeld::grow()
{
  std::pmr::vector<Slot> old(slots_.size() * 2, Slot{0, 0, 0, -1}, slots_.get_allocator());
  old.swap(slots_);
  for(const Slot &e : old)
  {
    if(e.index >= 0)
    {
      slots_[locate(e.x, e.y, e.z)] = e;
    }
  }
}

void VertexWeld::reserve(std::size_t more)
{
  /* Grown as find_or_add would: the table is kept at most half full. */
  while((count_ + more) * 2 > slots_.size())
  {
    grow();
  }
}

void VertexWeld::clear()
{
  if(count_ > 0)
  {
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0, 0, -1});
    count_ = 0;
  }
}

MarchingCubes::MarchingCubes() : vol(nullptr), n(0), step(0.0f), threshold(0.0f), workers(0) {}

bool MarchingCubes::readable() const
{
  return vol && vol->data && vol->x >= 1 && vol->y >= 1 && vol->z >= 1 && vol->voxel_count() <= vol->data_size;
}

int MarchingCubes::axis_index(float a, int dim) const
{
  if(n <= 0)
  {
    return 0;
  }
  const float f = static_cast<float>(n - 1) * a / static_cast<float>(n) * static_cast<float>(dim - 1);
  if(!(f >= 1.0f))
  {
    return 0; /* below 1, negative or not a number */
  }
  /* (n - 1) / n keeps points up to 1 + 1/n inside; anything beyond is held
   * at the last voxel rather than read past the buffer. */
  if(f >= static_cast<float>(dim - 1))
  {
    return dim - 1;
  }
  return static_cast<int>(f);
}

float MarchingCubes::sample(float a, float b, float c) const
{
  if(!readable())
  {
    return 0.0f;
  }
  /* The grid's y runs along the volume's z, its z along the volume's y. */
  const std::size_t ix = static_cast<std::size_t>(axis_index(a, vol->x));
  const std::size_t iy = static_cast<std::size_t>(axis_index(c, vol->y));
  const std::size_t iz = static_cast<std::size_t>(axis_index(b, vol->z));
  const std::size_t sx = static_cast<std::size_t>(vol->x), sy = static_cast<std::size_t>(vol->y);
  return static_cast<float>(vol->data[(sy * iz + iy) * sx + ix]);
}

void MarchingCubes::gradient(Vec4 &out, float x, float y, float z) const
{
  const float h = step;
  out.x = sample(x - h, y, z) - sample(x + h, y, z);
  out.y = sample(x, y - h, z) - sample(x, y + h, z);
  out.z = sample(x, y, z - h) - sample(x, y, z + h);
}

float MarchingCubes::edge_offset(float a, float b, float t) const
{
  const float d = b - a;
  return d == 0.0f ? 0.5f : (t - a) / d;
}

void MarchingCubes::reset()
{
  n = 0;
  step = 0.0f;
  threshold = 0.0f;
}

void MarchingCubes::draw(int unused)
{
  (void)unused;
  mesh.draw(GL_TRIANGLES, 0);
}

Vec4 MarchingCubes::cut_point(int gi, int gj, int gk, int e, const float v[8], float scale) const
{
  /* Measured from the edge's lower grid point g: (g + t) * scale along the
   * edge, g * scale across it.  Every cube around the edge computes the same
   * bits, and t = 0 or 1 lands exactly on a grid point's bits. */
  const EdgeAxis &ea = edge_axes()[e];
  const float *o = corner_offsets[ea.lower];
  const int g[3] = {gi + static_cast<int>(o[0]), gj + static_cast<int>(o[1]), gk + static_cast<int>(o[2])};
  float c[3];
  for(int a = 0; a < 3; ++a)
  {
    c[a] = static_cast<float>(g[a]) * scale;
  }
  const float t = edge_offset(v[ea.lower], v[ea.upper], threshold);
  c[ea.axis] = (static_cast<float>(g[ea.axis]) + t) * scale;
  return Vec4(c[0], c[1], c[2], 1.0f);
}

/* One cube: cut(e) gives the cut point on edge e, weld(p) the index of the
 * vertex at p, making it when it is new; face(a, b, c) takes each triple whose indices are pairwise different.  An
 * edge is welded once per cube, at its first use, which gives the order in
 * which a look-up per use would meet the vertices. */
template <class Cut, class Weld, class Face>
void MarchingCubes::cube(const float v[8], Cut cut, Weld weld, Face face) const
{
  int config = 0;
  for(int c = 0; c < 8; ++c)
  {
    config |= (v[c] <= threshold) ? (1 << c) : 0;
  }
  if(edge_flags[config] == 0)
  {
    return;
  }
  int index[12];
  std::fill(index, index + 12, -1);
  const int *row = triangle_table[config];
  for(int t = 0; t < 15 && row[t] >= 0; t += 3)
  {
    int id[3];
    for(int k = 0; k < 3; ++k)
    {
      const int e = row[t + k];
      if(index[e] < 0)
      {
        index[e] = weld(cut(e));
      }
      id[k] = index[e];
    }
    /* Corner values equal to the threshold weld several edges into one
     * vertex; such a triangle has no area. */
    if(id[0] != id[1] && id[1] != id[2] && id[0] != id[2])
    {
      face(id[0], id[1], id[2]);
    }
  }
}

namespace
{
/* The grid index nearest x / scale; false when there is none. */
bool grid_index(float x, float scale, int &g)
{
  const double q = std::nearbyint(static_cast<double>(x) / static_cast<double>(scale));
  if(!(std::fabs(q) < 1073741824.0))
  {
    return false;
  }
  g = static_cast<int>(q);
  return true;
}

/* Whether x is exactly the point g * scale of the grid of that scale. */
bool on_grid(float x, float scale, int &g)
{
  return grid_index(x, scale, g) && static_cast<float>(g) * scale == x;
}

void append_face(Mesh &m, int a, int b, int c)
{
  Triangle t;
  t.idx[0] = a;
  t.idx[1] = b;
  t.idx[2] = c;
  m.faces.push_back(t);
}

/* Room for `more` entries without a reallocation, growing as push_back
 * would. */
template <class T>
void make_room(std::vector<T> &a, std::size_t more)
{
  if(a.capacity() - a.size() < more)
  {
    a.reserve(std::max(a.size() + more, 2 * a.capacity()));
  }
}

void too_many(const char *who)
{
  std::printf("ERROR: a mesh holds at most %zu vertices and %zu faces... [%s()]\n", mesh_count_limit,
              mesh_count_limit, who);
  std::fflush(stdout);
}

void no_memory(const char *who)
{
  std::printf("ERROR: not enough memory for the surface... [%s()]\n", who);
  std::fflush(stdout);
}
}  // namespace

void MarchingCubes::march_cube(float x, float y, float z, float scale)
{
  float v[8];
  int gi = 0, gj = 0, gk = 0;
  const bool grid = on_grid(x, scale, gi) && on_grid(y, scale, gj) && on_grid(z, scale, gk);
  const float at[3] = {x, y, z};
  for(int c = 0; c < 8; ++c)
  {
    const float *o = corner_offsets[c];
    if(grid)
    {
      /* A cube of the grid samples and cuts as run does, so that its cut
       * points weld with those of its neighbours bit for bit. */
      v[c] = sample(static_cast<float>(gi + static_cast<int>(o[0])) * scale,
                    static_cast<float>(gj + static_cast<int>(o[1])) * scale,
                    static_cast<float>(gk + static_cast<int>(o[2])) * scale);
    }
    else
    {
      /* Anywhere else the cube lies where it was asked for: its corners at
       * (x, y, z) plus their offsets times scale. */
      v[c] = sample(x + o[0] * scale, y + o[1] * scale, z + o[2] * scale);
    }
  }
  auto cut = [&](int e) {
    if(grid)
    {
      return cut_point(gi, gj, gk, e, v, scale);
    }
    /* Measured along the edge from its first corner. */
    const int c1 = edge_corners[e][0], c2 = edge_corners[e][1];
    const float t = edge_offset(v[c1], v[c2], threshold);
    float p[3];
    for(int a = 0; a < 3; ++a)
    {
      p[a] = (corner_offsets[c1][a] + t * edge_directions[e][a]) * scale + at[a];
    }
    return Vec4(p[0], p[1], p[2], 1.0f);
  };

  /* A cube adds at most 12 vertices and 5 faces.  Near the limit of the
   * mesh it is first counted without adding anything, and added whole or
   * not at all. */
  const std::uint64_t have_v = mesh.vertices.size(), have_f = mesh.faces.size();
  if(!mesh_count_fits(have_v + 12) || !mesh_count_fits(have_f + 5))
  {
    Vec4 fresh[12];
    int new_v = 0, new_f = 0;
    /* New vertices get negative stand-ins, apart from every index there is. */
    auto probe = [&](const Vec4 &p) -> int {
      const int found = welded.find(p);
      if(found >= 0)
      {
        return found;
      }
      for(int i = 0; i < new_v; ++i)
      {
        if(key_bits(fresh[i].x) == key_bits(p.x) && key_bits(fresh[i].y) == key_bits(p.y) &&
           key_bits(fresh[i].z) == key_bits(p.z))
        {
          return -2 - i;
        }
      }
      fresh[new_v] = p;
      return -2 - new_v++;
    };
    cube(v, cut, probe, [&](int, int, int) { ++new_f; });
    if(!mesh_count_fits(have_v + static_cast<std::uint64_t>(new_v)) ||
       !mesh_count_fits(have_f + static_cast<std::uint64_t>(new_f)))
    {
      too_many("MarchingCubes::march_cube");
      return;
    }
  }
  /* The room is had first, so that running out of memory adds nothing. */
  try
  {
    make_room(mesh.vertices, 12);
    make_room(mesh.normals, 12);
    make_room(mesh.colors, 12);
    make_room(mesh.faces, 5);
    welded.reserve(12);
  }
  catch(const std::bad_alloc &)
  {
    no_memory("MarchingCubes::march_cube");
    return;
  }
  cube(
    v, cut,
    [&](const Vec4 &p) -> int {
      const int index = static_cast<int>(mesh.vertices.size());
      const int found = welded.find_or_add(p, index);
      if(found >= 0)
      {
        return found;
      }
      Vec4 normal(0.0f, 0.0f, 0.0f, 1.0f);
      gradient(normal, p.x, p.y, p.z);
      mesh.vertices.push_back(Vec4(p.x, p.y, p.z, static_cast<float>(index)));
      mesh.normals.push_back(normal);
      mesh.colors.push_back(kColour);
      return index;
    },
    [&](int a, int b, int c) { append_face(mesh, a, b, c); });
}

void MarchingCubes::run(float resolution, float threshold_)
{
  std::printf("\nApplying Marching Cubes: (resolution: %.2f, threshold: %.2f)\n", static_cast<double>(resolution),
              static_cast<double>(threshold_));
  /* Formed in double and truncated: 10 columns at 0.7 give 6, where the
   * float product would round up to 7. */
  const double product = vol ? static_cast<double>(vol->x) * static_cast<double>(resolution) : 0.0;
  if(std::isnan(product))
  {
    n = 0;
  }
  else
  {
    n = static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(product))));
  }
  threshold = threshold_;
  step = n != 0 ? 1.0f / static_cast<float>(n) : 0.0f;

  /* What an earlier run left in the mesh: a march that cannot be finished
   * puts the mesh back to it. */
  const std::size_t vertices_before = mesh.vertices.size(), faces_before = mesh.faces.size();
  /* Shrinking allocates nothing: the mesh holds again what it held. */
  auto restore = [&]() {
    mesh.vertices.resize(vertices_before);
    mesh.normals.resize(vertices_before);
    mesh.colors.resize(vertices_before);
    mesh.faces.resize(faces_before);
  };
  const int planned = n > 0 ? grid_workers(n, std::max(1, std::min(planes_workers(workers), n))) : 1;
  if(n > 0 && planned == 0)
  {
    const double mb = 1024.0 * 1024.0;
    std::printf("ERROR: a grid of %d cubes a side needs more memory than this machine has (%.1f MB at the least, "
                "%.1f MB here)... [MarchingCubes::run()]\n",
                n, static_cast<double>(grid_least_bytes(n)) / mb, static_cast<double>(physical_memory()) / mb);
    std::fflush(stdout);
  }
  else if(n > 0)
  {
    bool counted_out = false;
    bool finished = false;
    /* The planes whose progress has been printed: a march made again prints
     * only what the one before it did not, so that the console shows one
     * march. */
    int shown = 0;
    /* Under an address-space limit, all that a march holds but the mesh is
     * had from arenas of its own, which give every byte back to the system
     * however the march ends: a march that fails on several workers leaves
     * nothing behind that would take room from the march on fewer.  Without
     * a limit, room left behind costs nothing, and the heap, which keeps
     * what earlier work gave back, is faster. */
    const bool own_memory = volio_address_space_limited();
    auto memory = [own_memory](MappedArena &arena) -> std::pmr::memory_resource * {
      return own_memory ? &arena : heap_memory();
    };
    auto march = [&](int threads) -> bool {
      {
        /* The planes' cuts, which last until they are copied into the mesh. */
        MappedArena kept_arena;
        std::pmr::memory_resource *const kept = memory(kept_arena);
        std::pmr::vector<PlaneCuts> cuts(kept);
        cuts.reserve(static_cast<std::size_t>(n));
        for(int gi = 0; gi < n; ++gi)
        {
          cuts.emplace_back(kept);
        }
        std::size_t next_vertex = vertices_before, next_face = faces_before;
        {
          /* The workers' scratch, whose size depends on how many there are,
           * is gone before the mesh takes its room, so that the mesh finds
           * the room it finds on one worker. */
          MappedArena scratch_arena;
          std::pmr::memory_resource *const scratch_memory = memory(scratch_arena);
          /* Corner values by grid index, as sample gives them at g * step; every
           * axis maps on its own, so one table per axis serves all planes. */
          const bool ok = readable();
          const std::size_t points = static_cast<std::size_t>(n) + 1;
          std::pmr::vector<std::size_t> col(points, scratch_memory), row(points, scratch_memory),
            plane(points, scratch_memory);
          if(ok)
          {
            const std::size_t sx = static_cast<std::size_t>(vol->x), sy = static_cast<std::size_t>(vol->y);
            for(std::size_t g = 0; g < points; ++g)
            {
              const float a = static_cast<float>(g) * step;
              col[g] = static_cast<std::size_t>(axis_index(a, vol->x));
              row[g] = static_cast<std::size_t>(axis_index(a, vol->y)) * sx;
              plane[g] = static_cast<std::size_t>(axis_index(a, vol->z)) * sx * sy;
            }
          }
          const unsigned char *data = ok ? vol->data : nullptr;
          /* Grid planes g0 to g0 + count - 1, each all gj (rows) by all gk
           * (columns), one after the other.  A grid plane runs across the
           * volume's columns, so the planes are gathered side by side: the few
           * voxels next to each other in a row that they read come in one go. */
          const std::size_t area = points * points;
          auto layers = [&](int g0, int count, std::pmr::vector<unsigned char> &out) {
            out.assign(static_cast<std::size_t>(count) * area, 0);
            if(!data)
            {
              return;
            }
            const std::size_t *c = &col[static_cast<std::size_t>(g0)];
            for(std::size_t gj = 0; gj < points; ++gj)
            {
              for(std::size_t gk = 0; gk < points; ++gk)
              {
                const unsigned char *from = data + plane[gj] + row[gk];
                unsigned char *to = &out[gj * points + gk];
                for(int l = 0; l < count; ++l)
                {
                  to[static_cast<std::size_t>(l) * area] = from[c[l]];
                }
              }
            }
          };

          std::pmr::vector<PlaneScratch> scratch(scratch_memory);
          scratch.reserve(static_cast<std::size_t>(threads));
          for(int w = 0; w < threads; ++w)
          {
            scratch.emplace_back(scratch_memory);
          }

          /* First the planes on their own, each welded within itself, in slabs
           * of consecutive planes that share their grid planes' voxels. */
          const int slab = slab_planes(n, threads);
          const int slabs = (n + slab - 1) / slab;
          auto march_plane = [&](PlaneScratch &s, int gi, const unsigned char *lo, const unsigned char *up) {
            PlaneCuts &out = cuts[static_cast<std::size_t>(gi)];
            s.weld.clear();
            s.points.clear();
            s.normals.clear();
            s.faces.clear();
            auto weld = [&](const Vec4 &p) -> int {
              const int index = static_cast<int>(s.points.size());
              const int found = s.weld.find_or_add(p, index);
              if(found >= 0)
              {
                return found;
              }
              Vec4 normal(0.0f, 0.0f, 0.0f, 1.0f);
              gradient(normal, p.x, p.y, p.z);
              s.points.push_back(p);
              s.normals.push_back(normal);
              return index;
            };
            auto face = [&](int a, int b, int c) {
              s.faces.push_back(a);
              s.faces.push_back(b);
              s.faces.push_back(c);
            };
            s.side.resize(points * points);
            s.row_any.resize(points);
            s.row_all.resize(points);
            for(std::size_t r = 0; r < points; ++r)
            {
              unsigned any = 0, all = 3;
              for(std::size_t p = r * points; p < (r + 1) * points; ++p)
              {
                const unsigned char side = static_cast<unsigned char>((static_cast<float>(lo[p]) <= threshold ? 1 : 0) |
                                                                      (static_cast<float>(up[p]) <= threshold ? 2 : 0));
                s.side[p] = side;
                any |= side;
                all &= side;
              }
              s.row_any[r] = static_cast<unsigned char>(any);
              s.row_all[r] = static_cast<unsigned char>(all);
            }
            const unsigned char *side = s.side.data();
            for(int gj = 0; gj < n; ++gj)
            {
              const std::size_t r0 = static_cast<std::size_t>(gj) * points, r1 = r0 + points;
              /* So are whole rows of cubes, mostly. */
              const std::size_t u = static_cast<std::size_t>(gj);
              if((s.row_any[u] | s.row_any[u + 1]) == 0 || (s.row_all[u] & s.row_all[u + 1]) == 3)
              {
                continue;
              }
              for(int gk = 0; gk < n; ++gk)
              {
                const std::size_t k = static_cast<std::size_t>(gk);
                /* Most cubes lie wholly on one side: they are passed over on the
                 * sides of their corners alone. */
                const unsigned a = side[r0 + k], b = side[r1 + k], c = side[r0 + k + 1], d = side[r1 + k + 1];
                const unsigned config = (a & 3u) | ((b & 2u) << 1) | ((b & 1u) << 3) | ((c & 3u) << 4) |
                                        ((d & 2u) << 5) | ((d & 1u) << 7);
                if(config == 0u || config == 255u)
                {
                  continue;
                }
                /* Corners in the table's order: (x, y, z) offsets with x across
                 * the planes, y across rows, z along a row. */
                const std::size_t at[8] = {r0 + k,     r0 + k,     r1 + k,     r1 + k,
                                           r0 + k + 1, r0 + k + 1, r1 + k + 1, r1 + k + 1};
                float v[8];
                for(int q = 0; q < 8; ++q)
                {
                  /* Corners 1, 2, 5, 6 lie on the upper grid plane. */
                  v[q] = static_cast<float>(((0x66 >> q) & 1) ? up[at[q]] : lo[at[q]]);
                }
                cube(v, [&](int e) { return cut_point(gi, gj, gk, e, v, step); }, weld, face);
              }
            }
            /* Equal positions have equal x, so a vertex can only be shared with
             * the plane before or after, on the grid plane between them. */
            const float lower = static_cast<float>(gi) * step, upper = static_cast<float>(gi + 1) * step;
            s.lower.clear();
            s.upper.clear();
            for(std::size_t l = 0; l < s.points.size(); ++l)
            {
              if(s.points[l].x == lower)
              {
                s.lower.push_back(static_cast<int>(l));
              }
              else if(s.points[l].x == upper)
              {
                s.upper.push_back(static_cast<int>(l));
              }
            }
            out.points.assign(s.points.begin(), s.points.end());
            out.normals.assign(s.normals.begin(), s.normals.end());
            out.faces.assign(s.faces.begin(), s.faces.end());
            out.lower.assign(s.lower.begin(), s.lower.end());
            /* Made at a size that holds them all, so it never grows. */
            out.upper = VertexWeld(2 * s.upper.size(), kept);
            for(const int l : s.upper)
            {
              out.upper.find_or_add(out.points[static_cast<std::size_t>(l)], l);
            }
          };
          auto make = [&](int w, int t) {
            PlaneScratch &s = scratch[static_cast<std::size_t>(w)];
            const int g0 = t * slab, count = std::min(slab, n - g0);
            layers(g0, count + 1, s.grid);
            for(int l = 0; l < count; ++l)
            {
              march_plane(s, g0 + l, &s.grid[static_cast<std::size_t>(l) * area],
                          &s.grid[static_cast<std::size_t>(l + 1) * area]);
            }
          };

          /* Then, in order, the mesh index of every vertex: the one the plane
           * before gave it, or the next free one, so that indices come out in the
           * order a march cube by cube first meets the vertices. */
          auto join = [&](int gi) {
            if(gi >= shown)
            {
              progress(static_cast<float>(gi), static_cast<float>(n));
              shown = gi + 1;
            }
            PlaneCuts &in = cuts[static_cast<std::size_t>(gi)];
            in.global.assign(in.points.size(), -1);
            in.fresh.assign(in.points.size(), 1);
            if(gi > 0)
            {
              const PlaneCuts &before = cuts[static_cast<std::size_t>(gi) - 1];
              for(const int l : in.lower)
              {
                const int b = before.upper.find(in.points[static_cast<std::size_t>(l)]);
                if(b >= 0)
                {
                  in.global[static_cast<std::size_t>(l)] = before.global[static_cast<std::size_t>(b)];
                  in.fresh[static_cast<std::size_t>(l)] = 0;
                }
              }
              /* The plane before is needed no more than its indices. */
              PlaneCuts &done = cuts[static_cast<std::size_t>(gi) - 1];
              done.upper = VertexWeld(16, kept);
              release(done.lower);
            }
            /* The mesh counts in int: the march stops before an index or a
             * count would pass what it can hold. */
            for(std::size_t l = 0; l < in.points.size(); ++l)
            {
              if(in.fresh[l])
              {
                if(!mesh_count_fits(static_cast<std::uint64_t>(next_vertex) + 1))
                {
                  return false;
                }
                in.global[l] = static_cast<int>(next_vertex++);
              }
            }
            in.first_face = next_face;
            next_face += in.faces.size() / 3;
            return mesh_count_fits(next_face);
          };
          auto take = [&](int t) -> bool {
            for(int gi = t * slab; gi < std::min(n, (t + 1) * slab); ++gi)
            {
              if(!join(gi))
              {
                counted_out = true;
                return false;
              }
            }
            return true;
          };
          const bool marched = parallel_planes(0, slabs, threads, make, take);
          /* The workers are joined.  What the C library took for them in
           * its heap (a record per thread, the exceptions that stopped
           * them) is handed back to the system where room is short, so
           * that the mesh, and a march made again, find the room they find
           * on one worker.  Where the mesh has room to spare it is kept:
           * handing it back costs page faults when it is used again. */
          if(threads > 1 && own_memory &&
             (!marched || room_is_short(next_vertex, next_face)))
          {
            volio_trim_heap();
          }
          if(!marched)
          {
            return false;
          }
        }

        /* Last, every plane writes its vertices and faces into their places. */
        mesh.vertices.resize(next_vertex);
        mesh.normals.resize(next_vertex);
        mesh.colors.resize(next_vertex);
        mesh.faces.resize(next_face);
        auto fill = [&](int, int gi) {
          PlaneCuts &in = cuts[static_cast<std::size_t>(gi)];
          for(std::size_t l = 0; l < in.points.size(); ++l)
          {
            if(!in.fresh[l])
            {
              continue;
            }
            const std::size_t g = static_cast<std::size_t>(in.global[l]);
            const Vec4 &p = in.points[l], &nn = in.normals[l];
            mesh.vertices[g] = Vec4(p.x, p.y, p.z, static_cast<float>(g));
            mesh.normals[g] = Vec4(nn.x, nn.y, nn.z, 1.0f);
            mesh.colors[g] = kColour;
          }
          for(std::size_t f = 0; f + 2 < in.faces.size(); f += 3)
          {
            Triangle &t = mesh.faces[in.first_face + f / 3];
            for(int k = 0; k < 3; ++k)
            {
              t.idx[k] = in.global[static_cast<std::size_t>(in.faces[f + static_cast<std::size_t>(k)])];
            }
          }
          /* An arena gives all of it back at once when the mesh is whole,
           * without the workers queueing to unmap each plane's arrays. */
          if(!own_memory)
          {
            release(in.points);
            release(in.normals);
            release(in.faces);
            release(in.global);
            release(in.fresh);
          }
        };
        /* Copying is quick: more threads pay only for a large mesh. */
        const std::size_t copied = next_face - faces_before + next_vertex - vertices_before;
        const int fill_threads =
          static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), 1 + copied / 65536));
        parallel_planes(0, n, fill_threads, fill, [](int) {});
      }
      /* The face pointers that linking will take are had here, once the
       * arena is gone, where a march on several workers that cannot have
       * them is made again on fewer. */
      if(threads > 1)
      {
        mesh.face_ptrs.reserve(mesh.faces.size());
      }
      return true;
    };
    /* What a worker gathers for its planes depends on the data, so the
     * plan cannot bound it: a march on several workers that runs out of
     * memory has given back all it took, to the system as well as to the
     * mesh, and is made again on half as many, down to one, which holds
     * the least.  The march on fewer then starts with the room a first
     * march has, so one that one worker finishes finishes on any number. */
    for(int threads = planned;; threads /= 2)
    {
      try
      {
        finished = march(threads);
      }
      catch(const std::bad_alloc &)
      {
      }
      if(finished)
      {
        break;
      }
      restore();
      if(counted_out || threads == 1)
      {
        break;
      }
    }
    if(!finished)
    {
      if(counted_out)
      {
        too_many("MarchingCubes::run");
      }
      else
      {
        no_memory("MarchingCubes::run");
      }
    }
  }

  /* The arrays have their final sizes only now: link once.  Every count
   * fits an int, as the march stops short of the limit. */
  mesh.nv = static_cast<int>(mesh.vertices.size());
  mesh.nf = static_cast<int>(mesh.faces.size());
  if(!mesh.link_faces() && n > 0)
  {
    /* No room for this run's face pointers: it leaves no surface. */
    restore();
    mesh.nv = static_cast<int>(vertices_before);
    mesh.nf = static_cast<int>(faces_before);
    mesh.link_faces();
  }
  welded.clear();
}
