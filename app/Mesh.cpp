#include "Mesh.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <utility>

#include "AppLimits.h"

std::size_t mesh_count_limit = INT_MAX;

unsigned char Mesh::has_normals = 0;
unsigned char Mesh::has_colors = 0;
unsigned char Mesh::normals_match = 0;
unsigned char Mesh::face_normals = 0;
unsigned char Mesh::has_texcoords = 0;

namespace
{
/* The number of leading entries of an array that a loop over `count` may
 * touch: the arrays are public, so nv and nf are not trusted to fit. */
template <class T>
int usable(int count, const std::vector<T> &a)
{
  if(count <= 0)
  {
    return 0;
  }
  return static_cast<std::size_t>(count) < a.size() ? count : static_cast<int>(a.size());
}

void reset_array(std::vector<Vec4> &a, int n)
{
  a.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, Vec4());
}

void too_many(std::size_t vertices, std::size_t faces, const char *who)
{
  std::printf("ERROR: a mesh holds at most %zu vertices and %zu faces (vertices: %zu, faces: %zu)... [%s()]\n",
              mesh_count_limit, mesh_count_limit, vertices, faces, who);
  std::fflush(stdout);
}

void no_memory(const char *who)
{
  std::printf("ERROR: not enough memory for the mesh... [%s()]\n", who);
  std::fflush(stdout);
}
}  // namespace

Mesh::Mesh() : nv(0), nf(0) {}

Mesh::Mesh(const Mesh &other) : nv(0), nf(0) { assign(other); }

Mesh::~Mesh() {}

void Mesh::clear()
{
  vertices.clear();
  normals.clear();
  colors.clear();
  texcoords.clear();
  face_ptrs.clear();
  faces.clear();
  nv = 0;
  nf = 0;
}

void Mesh::resize_vertices(int n)
{
  /* The four arrays are made before any is replaced, so that a failure
   * leaves the mesh as it was. */
  const int count = n > 0 ? n : 0;
  std::vector<Vec4> v, nn, c, t;
  reset_array(v, count);
  reset_array(nn, count);
  reset_array(c, count);
  reset_array(t, count);
  nv = count;
  vertices.swap(v);
  normals.swap(nn);
  colors.swap(c);
  texcoords.swap(t);
  /* Linked corners pointed into the array just refilled: they follow into
   * the new one, or let go where their vertex is gone. */
  for(Triangle &tr : faces)
  {
    for(int k = 0; k < 3; ++k)
    {
      if(tr.v[k])
      {
        tr.v[k] = tr.idx[k] >= 0 && tr.idx[k] < nv ? &vertices[static_cast<std::size_t>(tr.idx[k])] : nullptr;
      }
    }
  }
}

void Mesh::resize_faces(int n)
{
  const int count = n > 0 ? n : 0;
  std::vector<Triangle *> p(static_cast<std::size_t>(count), nullptr);
  std::vector<Triangle> f(static_cast<std::size_t>(count), Triangle());
  nf = count;
  face_ptrs.swap(p);
  faces.swap(f);
}

void Mesh::link()
{
  const int n = usable(nf, faces);
  face_ptrs.assign(static_cast<std::size_t>(nf > 0 ? nf : 0), nullptr);
  for(int i = 0; i < n; ++i)
  {
    Triangle &t = faces[static_cast<std::size_t>(i)];
    for(int k = 0; k < 3; ++k)
    {
      const int j = t.idx[k];
      t.v[k] = (j >= 0 && j < usable(nv, vertices)) ? &vertices[static_cast<std::size_t>(j)] : nullptr;
    }
    face_ptrs[static_cast<std::size_t>(i)] = &t;
  }
}

void Mesh::set_num_vertices(int n)
{
  if(!mesh_count_fits(static_cast<std::uint64_t>(n > 0 ? n : 0)))
  {
    too_many(static_cast<std::size_t>(n), faces.size(), "Mesh::set_num_vertices");
    return;
  }
  try
  {
    resize_vertices(n);
  }
  catch(const std::bad_alloc &)
  {
    no_memory("Mesh::set_num_vertices");
  }
}

void Mesh::set_num_faces(int n)
{
  if(!mesh_count_fits(static_cast<std::uint64_t>(n > 0 ? n : 0)))
  {
    too_many(vertices.size(), static_cast<std::size_t>(n), "Mesh::set_num_faces");
    return;
  }
  try
  {
    resize_faces(n);
  }
  catch(const std::bad_alloc &)
  {
    no_memory("Mesh::set_num_faces");
  }
}

bool Mesh::link_faces()
{
  try
  {
    link();
    return true;
  }
  catch(const std::bad_alloc &)
  {
    /* assign leaves the old pointers, into arrays that may be gone: none
     * is better than those.  The corners are bound all the same, which
     * needs no memory. */
    face_ptrs.clear();
    const int n = usable(nf, faces);
    for(int i = 0; i < n; ++i)
    {
      Triangle &t = faces[static_cast<std::size_t>(i)];
      for(int k = 0; k < 3; ++k)
      {
        const int j = t.idx[k];
        t.v[k] = (j >= 0 && j < usable(nv, vertices)) ? &vertices[static_cast<std::size_t>(j)] : nullptr;
      }
    }
    no_memory("Mesh::link_faces");
    return false;
  }
}

void Mesh::take(Mesh &m)
{
  /* Swapping moves the buffers, so the corners and face pointers that
   * point into m's arrays now point into ours. */
  std::swap(nv, m.nv);
  std::swap(nf, m.nf);
  vertices.swap(m.vertices);
  normals.swap(m.normals);
  colors.swap(m.colors);
  texcoords.swap(m.texcoords);
  face_ptrs.swap(m.face_ptrs);
  faces.swap(m.faces);
}

bool Mesh::build(const std::vector<Vec4> &V, const std::vector<Vec4> &N, const std::vector<Vec4> &C,
                 const std::vector<Vec4> &T, const std::vector<std::vector<int>> &F)
{
  if(!mesh_count_fits(V.size()) || !mesh_count_fits(F.size()))
  {
    too_many(V.size(), F.size(), "Mesh::build");
    return false;
  }
  /* Made in a mesh of its own and taken over once whole: a failure leaves
   * this mesh as it was, and the lists may be this mesh's own arrays. */
  const bool colours = has_colors || !C.empty();
  /* A normal or texture-coordinate list belongs to the vertices only when
   * it has one entry per vertex. */
  const bool take_normals = N.size() == V.size();
  const bool take_texcoords = T.size() == V.size();
  Mesh m;
  try
  {
    m.resize_vertices(static_cast<int>(V.size()));
    for(int i = 0; i < m.nv; ++i)
    {
      const std::size_t u = static_cast<std::size_t>(i);
      m.vertices[u].x = V[u].x;
      m.vertices[u].y = V[u].y;
      m.vertices[u].z = V[u].z;
      if(colours && u < C.size())
      {
        m.colors[u].x = C[u].x;
        m.colors[u].y = C[u].y;
        m.colors[u].z = C[u].z;
      }
      else
      {
        m.colors[u].x = m.colors[u].y = m.colors[u].z = 1.0f;
      }
      if(take_normals)
      {
        m.normals[u].x = N[u].x;
        m.normals[u].y = N[u].y;
        m.normals[u].z = N[u].z;
      }
      if(take_texcoords)
      {
        m.texcoords[u].x = T[u].x;
        m.texcoords[u].y = T[u].y;
        m.texcoords[u].z = T[u].z;
      }
    }
    m.resize_faces(static_cast<int>(F.size()));
    for(int i = 0; i < m.nf; ++i)
    {
      const std::vector<int> &f = F[static_cast<std::size_t>(i)];
      Triangle &t = m.faces[static_cast<std::size_t>(i)];
      for(int k = 0; k < 3; ++k)
      {
        t.idx[k] = static_cast<std::size_t>(k) < f.size() ? f[static_cast<std::size_t>(k)] : -1;
      }
    }
    m.link();
  }
  catch(const std::bad_alloc &)
  {
    no_memory("Mesh::build");
    return false;
  }
  if(!N.empty())
  {
    has_normals = 1;
  }
  if(N.size() == V.size())
  {
    normals_match = 1;
  }
  if(!C.empty())
  {
    has_colors = 1;
  }
  if(!T.empty())
  {
    has_texcoords = 1;
  }
  take(m);
  return true;
}

void Mesh::process(int unused, ...)
{
  (void)unused;
  std::va_list ap;
  va_start(ap, unused);
  for(int code = va_arg(ap, int); code != 0; code = va_arg(ap, int))
  {
    switch(code)
    {
    case MESH_CENTRE:
      std::printf("MESH_CENTRE\n");
      centre();
      break;
    case MESH_VERTEX_NORMALS:
      std::printf("MESH_VERTEX_NORMALS\n");
      normals_match = 1;
      compute_normals();
      break;
    case MESH_FACE_NORMALS:
      std::printf("MESH_FACE_NORMALS\n");
      face_normals = 1;
      compute_normals();
      break;
    case MESH_TEXCOORDS:
      std::printf("MESH_TEXCOORDS\n");
      compute_texcoords();
      break;
    default:
      break;
    }
  }
  va_end(ap);
}

void Mesh::centre()
{
  const int n = usable(nv, vertices);
  if(n == 0)
  {
    return;
  }
  Vec4 lo = vertices[0], hi = vertices[0];
  for(int i = 1; i < n; ++i)
  {
    const Vec4 &p = vertices[static_cast<std::size_t>(i)];
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
    hi.z = std::fmax(hi.z, p.z);
  }
  const float cx = (lo.x + hi.x) * 0.5f, cy = (lo.y + hi.y) * 0.5f, cz = (lo.z + hi.z) * 0.5f;
  for(int i = 0; i < n; ++i)
  {
    Vec4 &p = vertices[static_cast<std::size_t>(i)];
    p.x -= cx;
    p.y -= cy;
    p.z -= cz;
  }
}

void Mesh::scale(float s)
{
  const int n = usable(nv, vertices);
  float m = 0.0f;
  for(int i = 0; i < n; ++i)
  {
    const Vec4 &p = vertices[static_cast<std::size_t>(i)];
    m = std::fmax(m, std::fabs(p.x));
    m = std::fmax(m, std::fabs(p.y));
    m = std::fmax(m, std::fabs(p.z));
  }
  /* All coordinates 0 (or no vertices): there is no extent to scale, and
   * the coordinates are already where any factor would put them. */
  if(m == 0.0f)
  {
    return;
  }
  const float f = -(s / m);
  for(int i = 0; i < n; ++i)
  {
    Vec4 &p = vertices[static_cast<std::size_t>(i)];
    p.x *= f;
    p.y *= f;
    p.z *= f;
  }
}

int Mesh::corner_index(const Triangle &t, int k) const
{
  const int j = t.idx[k];
  if(!t.v[k] || j < 0 || j >= usable(nv, vertices) || static_cast<std::size_t>(j) >= normals.size())
  {
    return -1;
  }
  return j;
}

bool Mesh::drawable(const Triangle &t) const
{
  for(int k = 0; k < 3; ++k)
  {
    const int j = corner_index(t, k);
    if(j < 0 || static_cast<std::size_t>(j) >= colors.size())
    {
      return false;
    }
  }
  return true;
}

void Mesh::compute_normals()
{
  normals_match = 1;
  const int n = usable(nf, face_ptrs);
  for(int i = 0; i < n; ++i)
  {
    Triangle *t = face_ptrs[static_cast<std::size_t>(i)];
    if(!t || corner_index(*t, 0) < 0 || corner_index(*t, 1) < 0 || corner_index(*t, 2) < 0)
    {
      continue;
    }
    t->compute_normal();
    for(int k = 0; k < 3; ++k)
    {
      Vec4 &vn = normals[static_cast<std::size_t>(t->idx[k])];
      vn += t->normal;
      vn.normalize();
    }
  }
}

void Mesh::compute_texcoords()
{
  const int n = usable(nv, vertices);
  try
  {
    reset_array(texcoords, n);
  }
  catch(const std::bad_alloc &)
  {
    no_memory("Mesh::compute_texcoords");
    return;
  }
  if(n == 0)
  {
    return;
  }
  float xmin = vertices[0].x, xmax = xmin, ymin = vertices[0].y, ymax = ymin;
  for(int i = 1; i < n; ++i)
  {
    const Vec4 &p = vertices[static_cast<std::size_t>(i)];
    xmin = std::fmin(xmin, p.x);
    xmax = std::fmax(xmax, p.x);
    ymin = std::fmin(ymin, p.y);
    ymax = std::fmax(ymax, p.y);
  }
  /* Vertices that all share one x (or one y) give no extent along it; that
   * coordinate stays 0. */
  const float dx = xmax - xmin, dy = ymax - ymin;
  for(int i = 0; i < n; ++i)
  {
    const Vec4 &p = vertices[static_cast<std::size_t>(i)];
    Vec4 &tc = texcoords[static_cast<std::size_t>(i)];
    tc.x = dx != 0.0f ? 2.0f * (p.x - xmin) / dx : 0.0f;
    tc.y = dy != 0.0f ? 2.0f * (p.y - ymin) / dy : 0.0f;
  }
}

void Mesh::draw(int mode, int unused)
{
  (void)unused;
  if(nv <= 0)
  {
    return;
  }
  const int n = usable(nf, faces);
  glBegin(static_cast<GLenum>(mode));
  for(int i = 0; i < n; ++i)
  {
    const Triangle &t = faces[static_cast<std::size_t>(i)];
    /* A face is drawn whole or not at all, so that the faces after it keep
     * their corners together. */
    if(!drawable(t))
    {
      continue;
    }
    for(int k = 0; k < 3; ++k)
    {
      const std::size_t j = static_cast<std::size_t>(t.idx[k]);
      const Vec4 &nn = normals[j];
      const Vec4 &c = colors[j];
      const GLfloat rgba[4] = {c.x, c.y, c.z, c.w};
      const GLfloat xyz[3] = {t.v[k]->x, t.v[k]->y, t.v[k]->z};
      glNormal3f(nn.x, nn.y, nn.z);
      glColor4fv(rgba);
      glVertex3fv(xyz);
    }
  }
  glEnd();
}

void Mesh::draw_normals()
{
  const int n = usable(nf, face_ptrs);
  for(int i = 0; i < n; ++i)
  {
    glColor3f(1.0f, 0.0f, 0.0f);
    draw_normal(i, 0);
    draw_normal(i, 1);
    draw_normal(i, 2);
  }
}

void Mesh::draw_normal(int i, int k)
{
  if(i < 0 || i >= usable(nf, face_ptrs) || k < 0 || k > 2)
  {
    return;
  }
  const Triangle *t = face_ptrs[static_cast<std::size_t>(i)];
  if(!t)
  {
    return;
  }
  const int j = corner_index(*t, k);
  if(j < 0)
  {
    return;
  }
  Vec4 &nn = normals[static_cast<std::size_t>(j)];
  nn.normalize();
  const Vec4 &p = *t->v[k];
  const GLfloat from[3] = {p.x, p.y, p.z};
  glBegin(GL_LINES);
  glVertex3fv(from);
  glVertex3f(p.x + 0.125f * nn.x, p.y + 0.125f * nn.y, p.z + 0.125f * nn.z);
  glEnd();
}

Mesh &Mesh::assign(const Mesh &other)
{
  if(this == &other)
  {
    return *this;
  }
  if(!mesh_count_fits(static_cast<std::uint64_t>(other.nv > 0 ? other.nv : 0)) ||
     !mesh_count_fits(static_cast<std::uint64_t>(other.nf > 0 ? other.nf : 0)))
  {
    too_many(static_cast<std::size_t>(other.nv), static_cast<std::size_t>(other.nf), "Mesh::assign");
    return *this;
  }
  /* Copied into a mesh of its own and taken over once whole, so that a
   * failure leaves this mesh as it was. */
  Mesh m;
  try
  {
    m.resize_vertices(other.nv);
    for(int i = 0; i < m.nv; ++i)
    {
      const std::size_t u = static_cast<std::size_t>(i);
      if(u < other.vertices.size())
      {
        m.vertices[u] = other.vertices[u];
      }
      if(u < other.normals.size())
      {
        m.normals[u] = other.normals[u];
      }
      if(u < other.colors.size())
      {
        m.colors[u] = other.colors[u];
      }
      if(u < other.texcoords.size())
      {
        m.texcoords[u] = other.texcoords[u];
      }
    }
    m.resize_faces(other.nf);
    const int n = usable(m.nf, other.faces);
    for(int i = 0; i < m.nf; ++i)
    {
      Triangle &dst = m.faces[static_cast<std::size_t>(i)];
      for(int k = 0; k < 3; ++k)
      {
        /* A face the source counts but does not hold stays unlinked. */
        dst.idx[k] = i < n ? other.faces[static_cast<std::size_t>(i)].idx[k] : -1;
      }
    }
    m.link();
  }
  catch(const std::bad_alloc &)
  {
    no_memory("Mesh::assign");
    return *this;
  }
  take(m);
  return *this;
}
