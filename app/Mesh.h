#ifndef MESH_H
#define MESH_H
/*
 * Triangle mesh: four per-vertex arrays (positions, normals, colours,
 * texture coordinates), the faces and an array of pointers to the faces.
 *
 * After build() and assignment the mesh is linked: the per-vertex arrays
 * hold nv entries, face_ptrs[i] points at faces[i], and corner k of a face
 * points at vertices[idx[k]].  The pointers borrow this mesh's own arrays,
 * so whoever fills the arrays directly links them once the arrays have
 * their final sizes.  A face with a corner outside the vertex array is left
 * unlinked (null corner) and skipped by every operation that follows
 * corners.
 *
 * Five flags are shared by every mesh of the process: 0 at start, set to 1
 * by the operations that establish them and never reset.
 */
#include <vector>

#include "Triangle.h"
#include "Vec4.h"

/* Post-processing codes for Mesh::process; 0 ends a list. */
enum
{
  MESH_CENTRE = 2,
  MESH_VERTEX_NORMALS = 3,
  MESH_FACE_NORMALS = 4,
  MESH_TEXCOORDS = 5
};

class Mesh
{
public:
  int nv;
  int nf;
  std::vector<Vec4> vertices;
  std::vector<Vec4> normals;
  std::vector<Vec4> colors;
  std::vector<Vec4> texcoords;
  std::vector<Triangle *> face_ptrs;
  std::vector<Triangle> faces;

  static unsigned char has_normals;
  static unsigned char has_colors;
  static unsigned char normals_match;
  static unsigned char face_normals;
  static unsigned char has_texcoords;

  Mesh();
  Mesh(const Mesh &other);
  ~Mesh();
  Mesh &operator=(const Mesh &other) { return assign(other); }
  Mesh &assign(const Mesh &other);

  void clear();
  /* Linked corners follow into the refilled vertex array (null past nv).
   * Like build and assignment, these refuse a count beyond what the mesh
   * may hold (mesh_count_limit, INT_MAX) and memory that cannot be had with
   * a message, and leave the mesh as it was. */
  void set_num_vertices(int n);
  void set_num_faces(int n);
  /* Binds every face's corners to vertices[idx[k]] (null where the index
   * lies outside the first nv vertices) and refills face_ptrs, entry i
   * pointing at faces[i].  For whoever has filled the arrays directly and
   * set nv and nf.  False, with a message and face_ptrs empty (the corners
   * still bound), when face_ptrs cannot be had. */
  bool link_faces();

  /* Fills and links the mesh.  Colours come from C where it has an entry
   * (once any build has been given colours), else white; normals and
   * texture coordinates are taken only from a list with one entry per
   * vertex.  A face index outside V leaves that corner unlinked.  False,
   * with a message and the mesh left as it was, for more vertices or
   * faces than a mesh may hold or memory that cannot be had. */
  bool build(const std::vector<Vec4> &V, const std::vector<Vec4> &N, const std::vector<Vec4> &C,
             const std::vector<Vec4> &T, const std::vector<std::vector<int>> &F);
  /* The first argument is not read; then codes, ended by 0. */
  void process(int unused, ...);
  void centre();
  /* Scales into [-s, s], mirrored through the origin. */
  void scale(float s);
  void compute_normals();
  /* Planar coordinates from x and y, running from 0 to 2. */
  void compute_texcoords();

  /* Immediate-mode drawing into the current OpenGL context. */
  void draw(int mode, int unused);
  void draw_normals();
  void draw_normal(int i, int k);

  /* Mesh files.  The readers end the process when the file cannot be
   * opened; otherwise they return false, leaving the mesh as it was, when
   * the file is malformed, cannot be read to its end, or a face names a
   * vertex it does not hold; and, with a message, when it holds more
   * vertices or faces than a mesh may or needs memory that cannot be had.  The writers return false when the mesh is
   * empty or the file cannot be written. */
  bool load_OBJ(const char *path);
  bool load_MSH(const char *path);
  bool save_MSH(const char *path);
  bool save_nodes(const char *path);
  bool save_OBJ(const char *path);

private:
  /* The unguarded forms of set_num_vertices, set_num_faces and link_faces:
   * they throw std::bad_alloc, leaving the arrays they had not replaced. */
  void resize_vertices(int n);
  void resize_faces(int n);
  void link();
  /* Swaps every array and count with m's. */
  void take(Mesh &m);

  /* The corner's vertex index when it lies in every per-vertex array the
   * caller reads, else -1. */
  int corner_index(const Triangle &t, int k) const;
  bool drawable(const Triangle &t) const;
};

#endif /* MESH_H */
