#include "Mesh.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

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

void Mesh::set_num_vertices(int n)
{
  nv = n > 0 ? n : 0;
  reset_array(vertices, nv);
  reset_array(normals, nv);
  reset_array(colors, nv);
  reset_array(texcoords, nv);
  /* Linked corners pointed into the array just refilled: they follow into
   * the new one, or let go where their vertex is gone. */
  for(Triangle &t : faces)
  {
    for(int k = 0; k < 3; ++k)
    {
      if(t.v[k])
      {
        t.v[k] = t.idx[k] >= 0 && t.idx[k] < nv ? &vertices[static_cast<std::size_t>(t.idx[k])] : nullptr;
      }
    }
  }
}

void Mesh::set_num_faces(int n)
{
  nf = n > 0 ? n : 0;
  face_ptrs.assign(static_cast<std::size_t>(nf), nullptr);
  faces.assign(static_cast<std::size_t>(nf), Triangle());
}

void Mesh::link_faces()
{
  const int n = usable(nf, faces);
  face_ptrs.assign(static_cast<std::size_t>(nf), nullptr);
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

void Mesh::build(const std::vector<Vec4> &V, const std::vector<Vec4> &N, const std::vector<Vec4> &C,
                 const std::vector<Vec4> &T, const std::vector<std::vector<int>> &F)
{
  /* The lists may be this mesh's own arrays, which are refilled below:
   * build from copies then. */
  for(const std::vector<Vec4> *in : {&V, &N, &C, &T})
  {
    if(in == &vertices || in == &normals || in == &colors || in == &texcoords)
    {
      const std::vector<Vec4> v(V), n(N), c(C), t(T);
      build(v, n, c, t, F);
      return;
    }
  }
  set_num_vertices(static_cast<int>(V.size()));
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
  /* A normal or texture-coordinate list belongs to the vertices only when
   * it has one entry per vertex. */
  const bool take_normals = N.size() == V.size();
  const bool take_texcoords = T.size() == V.size();
  for(int i = 0; i < nv; ++i)
  {
    const std::size_t u = static_cast<std::size_t>(i);
    vertices[u].x = V[u].x;
    vertices[u].y = V[u].y;
    vertices[u].z = V[u].z;
    if(has_colors && u < C.size())
    {
      colors[u].x = C[u].x;
      colors[u].y = C[u].y;
      colors[u].z = C[u].z;
    }
    else
    {
      colors[u].x = colors[u].y = colors[u].z = 1.0f;
    }
    if(take_normals)
    {
      normals[u].x = N[u].x;
      normals[u].y = N[u].y;
      normals[u].z = N[u].z;
    }
    if(take_texcoords)
    {
      texcoords[u].x = T[u].x;
      texcoords[u].y = T[u].y;
      texcoords[u].z = T[u].z;
    }
  }
  set_num_faces(static_cast<int>(F.size()));
  for(int i = 0; i < nf; ++i)
  {
    const std::vector<int> &f = F[static_cast<std::size_t>(i)];
    Triangle &t = faces[static_cast<std::size_t>(i)];
    for(int k = 0; k < 3; ++k)
    {
      t.idx[k] = static_cast<std::size_t>(k) < f.size() ? f[static_cast<std::size_t>(k)] : -1;
    }
  }
  link_faces();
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
  reset_array(texcoords, n);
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
  set_num_vertices(other.nv);
  for(int i = 0; i < nv; ++i)
  {
    const std::size_t u = static_cast<std::size_t>(i);
    if(u < other.vertices.size())
    {
      vertices[u] = other.vertices[u];
    }
    if(u < other.normals.size())
    {
      normals[u] = other.normals[u];
    }
    if(u < other.colors.size())
    {
      colors[u] = other.colors[u];
    }
    if(u < other.texcoords.size())
    {
      texcoords[u] = other.texcoords[u];
    }
  }
  set_num_faces(other.nf);
  const int n = usable(nf, other.faces);
  for(int i = 0; i < nf; ++i)
  {
    Triangle &dst = faces[static_cast<std::size_t>(i)];
    for(int k = 0; k < 3; ++k)
    {
      /* A face the source counts but does not hold stays unlinked. */
      dst.idx[k] = i < n ? other.faces[static_cast<std::size_t>(i)].idx[k] : -1;
    }
  }
  link_faces();
  return *this;
}
