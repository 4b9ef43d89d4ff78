#ifndef MARCHINGCUBES_H
#define MARCHINGCUBES_H
/*
 * Iso-surface extraction by table-driven marching cubes.  A grid of
 * n x n x n cubes covers the unit cube; its corners sample the volume (one
 * byte per voxel, no interpolation, the grid's y running along the volume's
 * z); every cut edge gets one vertex, welded by exact position so that the
 * cubes sharing the edge share the vertex, with a normal from central
 * differences.  Mesh coordinates are grid coordinates in [0, 1].
 *
 * Every cut point is computed from the lower grid point of its grid edge,
 * so that all cubes around an edge make the same bits for it.
 */
#include <cstdint>
#include <vector>

#include "MappedArena.h"
#include "Mesh.h"
#include "Vec4.h"
#include "Volume.h"

/* Vertex indices keyed by exact position (x, y, z bits; -0 counts as +0).
 * The index is kept as an integer, so that it stays exact beyond the
 * 2^24 vertices up to which a float carries it. */
class VertexWeld
{
public:
  /* Room for about capacity / 2 vertices before the table grows; the table
   * is had from `memory`. */
  explicit VertexWeld(std::size_t capacity = 1024,
                      std::pmr::memory_resource *memory = heap_memory());

  /* The index stored for p, or -1. */
  int find(const Vec4 &p) const;
  /* The index stored for p; when there is none, stores `index` (0 or
   * more) for it and returns -1. */
  int find_or_add(const Vec4 &p, int index);
  void clear();
  /* Room for `more` further entries, so that adding them allocates
   * nothing. */
  void reserve(std::size_t more);
  std::size_t size() const { return count_; }

private:
  struct Slot
  {
    std::uint32_t x, y, z;
    int index; /* -1 for an empty slot */
  };
  std::size_t locate(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;
  void grow();

  std::pmr::vector<Slot> slots_;
  std::size_t count_;
};

class MarchingCubes
{
public:
  Volume *vol;        /* sampled, not owned; set by the user */
  Mesh mesh;          /* the extracted surface */
  VertexWeld welded;  /* vertices of the current run by position; empty between runs */
  int n;              /* grid cubes per axis */
  float step;         /* edge length of one cube, 1 / n */
  float threshold;    /* iso value: a corner at or below it is inside */
  /* Threads used by run; 0 means one per core.  The mesh and the console
   * transcript do not depend on it. */
  int workers;

  static const float corner_offsets[8][3];
  static const int edge_corners[12][2];
  static const float edge_directions[12][3];
  static const int edge_flags[256];
  static const int triangle_table[256][16];

  MarchingCubes();

  /* Appends the surface of vol at threshold to mesh (without welding to what
   * an earlier run left there) and links the mesh.  A grid whose tables
   * would not fit in the machine's memory with one worker is refused before
   * any is made; one that fits with fewer workers than asked for is marched
   * on as many as fit.  A march on several workers that runs out of memory
   * is made again on half as many, down to one, so that it adds what a
   * one-worker march adds, and prints the same.  A march that runs out of memory, or would take the
   * mesh past the counts it may hold (mesh_count_limit), adds nothing.  Each
   * refusal says so on the console. */
  void run(float resolution, float threshold);
  /* The cube whose corner 0 lies at (x, y, z), scale long, sampled at its
   * corners.  At a point of the grid of that scale (x, y, z exactly whole
   * multiples of scale) its cut points are those run makes there.  Appends
   * to mesh, welding through `welded`, and does not link the mesh; a cube
   * that would take the mesh past its limit, or needs memory that cannot be
   * had, is not added, with a message. */
  void march_cube(float x, float y, float z, float scale);
  /* The voxel under grid point (a, b, c) as a float; 0 when vol holds no
   * one-byte buffer of its working size. */
  float sample(float a, float b, float c) const;
  /* Central differences at (x, y, z), h = step, toward lower values; out's
   * w is left alone. */
  void gradient(Vec4 &out, float x, float y, float z) const;
  float edge_offset(float a, float b, float threshold) const;
  /* n, step and threshold to 0; the mesh and welded are left. */
  void reset();
  void draw(int unused);

private:
  int axis_index(float a, int dim) const;
  bool readable() const;
  Vec4 cut_point(int gi, int gj, int gk, int e, const float v[8], float scale) const;
  template <class Cut, class Weld, class Face>
  void cube(const float v[8], Cut cut, Weld weld, Face face) const;
};

#endif /* MARCHINGCUBES_H */
