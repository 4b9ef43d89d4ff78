// What a test, or a driver that reports to one, checks of a mesh that
// marching cubes or a reader has linked, and a digest of its arrays that
// two processes can compare.
#ifndef MESH_LINKS_H
#define MESH_LINKS_H

#include <cstdint>
#include <cstring>
#include <string>

#include "Mesh.h"

// Where m is not linked (its counts against its arrays, a face pointer, a
// corner); empty when every face pointer and corner is where it belongs.
inline std::string link_fault(const Mesh &m)
{
  if(m.face_ptrs.size() != m.faces.size() || m.nf != static_cast<int>(m.faces.size()) ||
     m.nv != static_cast<int>(m.vertices.size()))
    return "sizes";
  for(std::size_t f = 0; f < m.faces.size(); ++f)
  {
    if(m.face_ptrs[f] != &m.faces[f])
      return "face pointer " + std::to_string(f);
    for(int k = 0; k < 3; ++k)
    {
      const int j = m.faces[f].idx[k];
      if(j < 0 || j >= m.nv || m.faces[f].v[k] != &m.vertices[static_cast<std::size_t>(j)])
        return "corner " + std::to_string(k) + " of face " + std::to_string(f);
    }
  }
  return "";
}

// FNV-1a over the counts, the bits of every vertex, normal and colour, and
// every face's corner indices.
inline std::uint64_t mesh_digest(const Mesh &m)
{
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void *p, std::size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for(std::size_t i = 0; i < n; ++i)
      h = (h ^ b[i]) * 1099511628211ull;
  };
  add(&m.nv, sizeof m.nv);
  add(&m.nf, sizeof m.nf);
  for(const auto *a : {&m.vertices, &m.normals, &m.colors})
    for(const Vec4 &v : *a)
    {
      const float f[4] = {v.x, v.y, v.z, v.w};
      add(f, sizeof f);
    }
  for(const Triangle &t : m.faces)
    add(t.idx, sizeof t.idx);
  return h;
}

#endif  // MESH_LINKS_H
