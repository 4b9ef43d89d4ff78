/* Mesh file readers and writers: OBJ (read and written), the line-tagged
 * text format (read and written) and the node/triangle list (written). */
#include "Mesh.h"
#include "AppLimits.h"
#include "VOLIO.h"
#include "PlatformConsole.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

namespace
{
/* Lines are read 79 characters at a time; a longer line comes in pieces,
 * each interpreted on its own. */
const int kLineBuffer = 80;

struct MeshLists
{
  std::vector<Vec4> vertices, normals, colors, texcoords;
  /* Indices as read, counted from 0, checked against the vertex count only
   * once the whole file is in: a face may come before its vertices. */
  std::vector<long long> corners;

  /* The mesh counts in int: a file with more vertices or faces than it may
   * hold is refused when the first one too many is met, not once it has
   * all been read. */
  bool room_for_vertex() const { return mesh_count_fits(static_cast<std::uint64_t>(vertices.size()) + 1); }
  bool room_for_face() const { return mesh_count_fits(static_cast<std::uint64_t>(corners.size() / 3) + 1); }
};

/* How a reader ends when the file is not refused for its content. */
enum Read
{
  READ_OK,
  READ_MALFORMED,
  READ_TOO_MANY,
  READ_NO_MEMORY,
  READ_BUILD_REFUSED /* build has said why */
};

/* The message of a refused file; the mesh keeps what it holds. */
bool refused(Read r, const char *path, const char *who)
{
  if(r == READ_TOO_MANY)
  {
    std::printf("ERROR: %s holds more than %zu vertices or faces... [%s()]\n", path, mesh_count_limit, who);
  }
  else if(r == READ_NO_MEMORY)
  {
    std::printf("ERROR: not enough memory for the mesh of %s... [%s()]\n", path, who);
  }
  std::fflush(stdout);
  return false;
}

[[noreturn]] void open_failed(const char *message, const char *path)
{
  std::fprintf(stderr, "%s%s\n", message, path);
  std::fflush(stderr);
  PlatformPause();
  std::exit(1);
}

FILE *open_for_reading(const char *message, const char *path)
{
  FILE *f = path ? std::fopen(path, "r") : nullptr;
  if(!f)
  {
    open_failed(message, path ? path : "");
  }
  std::printf("Opening: %s\n", path);
  return f;
}

/* Reads the next piece of a line; false at the end of the file, on a read
 * error, and for a last piece that ran into the end of the file, which is
 * not interpreted. */
bool next_line(FILE *f, char (&line)[kLineBuffer])
{
  if(!std::fgets(line, kLineBuffer, f))
  {
    return false;
  }
  return !std::feof(f) && !std::ferror(f);
}

/* Hands the lists to build() once every face index names a vertex of the
 * file; otherwise the mesh is left as it was. */
Read build_checked(Mesh &mesh, MeshLists &l)
{
  const long long nv = static_cast<long long>(l.vertices.size());
  std::vector<std::vector<int>> faces;
  faces.reserve(l.corners.size() / 3);
  for(std::size_t i = 0; i + 2 < l.corners.size(); i += 3)
  {
    std::vector<int> f(3);
    for(int k = 0; k < 3; ++k)
    {
      const long long j = l.corners[i + static_cast<std::size_t>(k)];
      if(j < 0 || j >= nv)
      {
        return READ_MALFORMED;
      }
      f[static_cast<std::size_t>(k)] = static_cast<int>(j);
    }
    faces.push_back(f);
  }
  /* build refuses only what the reading has refused already, or memory. */
  return mesh.build(l.vertices, l.normals, l.colors, l.texcoords, faces) ? READ_OK : READ_BUILD_REFUSED;
}

bool create_failed(const char *path)
{
  std::fprintf(stderr, "ERROR: Creating File: %s\n", path ? path : "");
  std::fflush(stderr);
  return false;
}

/* Closes a text-format or node file: " done..." only once every byte is
 * out. */
bool finish_saving(std::ofstream &out, const char *path)
{
  out.close();
  if(!out)
  {
    std::printf("\n");
    return create_failed(path);
  }
  std::printf(" done...\n");
  return true;
}

template <class T>
Vec4 entry_or_default(const std::vector<T> &a, int i)
{
  return static_cast<std::size_t>(i) < a.size() ? a[static_cast<std::size_t>(i)] : Vec4();
}

const int kNoIndex[3] = {-1, -1, -1};

const int *face_indices(const Mesh &m, int i)
{
  return static_cast<std::size_t>(i) < m.faces.size() ? m.faces[static_cast<std::size_t>(i)].idx : kNoIndex;
}
long long one_based(int i) { return static_cast<long long>(i) + 1; }
}  // namespace

namespace
{
Read read_OBJ(FILE *f, MeshLists &l)
{
  char line[kLineBuffer];
  while(next_line(f, line))
  {
    float a, b, c;
    if(line[0] == 'v' && line[1] == 'n')
    {
      if(std::sscanf(line, "vn %f %f %f", &a, &b, &c) == 3)
      {
        l.normals.push_back(Vec4(a, b, c, 1.0f));
      }
    }
    else if(line[0] == 'v' && line[1] == 't')
    {
      if(std::sscanf(line, "vt %f %f", &a, &b) == 2)
      {
        l.texcoords.push_back(Vec4(a, b, 0.0f, 1.0f));
      }
    }
    else if(line[0] == 'v')
    {
      if(std::sscanf(line, "v %f %f %f", &a, &b, &c) == 3)
      {
        if(!l.room_for_vertex())
        {
          return READ_TOO_MANY;
        }
        l.vertices.push_back(Vec4(a, b, c, 1.0f));
      }
    }
    else if(line[0] == 'f')
    {
      /* Read as long long, so that no index is cut to a different int on
       * its way to the range check. */
      long long n[9];
      const int count_v = std::sscanf(line, "f %lli %lli %lli", &n[0], &n[3], &n[6]);
      bool ok = count_v == 3;
      if(!ok)
      {
        ok = std::sscanf(line, "f %lli/%lli/%lli %lli/%lli/%lli %lli/%lli/%lli", &n[0], &n[1], &n[2], &n[3], &n[4],
                         &n[5], &n[6], &n[7], &n[8]) == 9;
      }
      if(!ok)
      {
        ok = std::sscanf(line, "f %lli//%lli %lli//%lli %lli//%lli", &n[0], &n[1], &n[3], &n[4], &n[6], &n[7]) == 6;
      }
      if(!ok)
      {
        ok = std::sscanf(line, "f %lli/%lli/ %lli/%lli/ %lli/%lli/", &n[0], &n[1], &n[3], &n[4], &n[6], &n[7]) == 6;
      }
      if(!ok)
      {
        ok = std::sscanf(line, "f %lli// %lli// %lli//", &n[0], &n[3], &n[6]) == 3;
      }
      if(ok)
      {
        if(!l.room_for_face())
        {
          return READ_TOO_MANY;
        }
        for(int k = 0; k < 9; k += 3)
        {
          /* OBJ counts from 1; 0 and negative numbers fall below 0 here
           * and are refused with the other bad indices. */
          l.corners.push_back(n[k] > LLONG_MIN ? n[k] - 1 : -1);
        }
      }
    }
  }
  return READ_OK;
}

Read read_MSH(FILE *f, MeshLists &l)
{
  char line[kLineBuffer];
  while(next_line(f, line))
  {
    float a, b, c;
    switch(line[0])
    {
    case 'v':
      if(std::sscanf(line, "v %f %f %f", &a, &b, &c) != 3)
      {
        return READ_MALFORMED;
      }
      if(!l.room_for_vertex())
      {
        return READ_TOO_MANY;
      }
      l.vertices.push_back(Vec4(a, b, c, 1.0f));
      break;
    case 'n':
      if(std::sscanf(line, "n %f %f %f", &a, &b, &c) != 3)
      {
        return READ_MALFORMED;
      }
      l.normals.push_back(Vec4(a, b, c, 1.0f));
      break;
    case 'c':
      if(std::sscanf(line, "c %f %f %f", &a, &b, &c) != 3)
      {
        return READ_MALFORMED;
      }
      l.colors.push_back(Vec4(a, b, c, 1.0f));
      break;
    case 't':
      if(std::sscanf(line, "t %f %f", &a, &b) != 2)
      {
        return READ_MALFORMED;
      }
      l.texcoords.push_back(Vec4(a, b, 0.0f, 1.0f));
      break;
    case 'f':
    {
      long long n[10];
      if(std::sscanf(line, "f %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &n[0], &n[1], &n[2], &n[3], &n[4],
                     &n[5], &n[6], &n[7], &n[8], &n[9]) < 3)
      {
        return READ_MALFORMED;
      }
      if(!l.room_for_face())
      {
        return READ_TOO_MANY;
      }
      l.corners.push_back(n[0]);
      l.corners.push_back(n[1]);
      l.corners.push_back(n[2]);
      break;
    }
    default:
      break;
    }
  }
  return READ_OK;
}

/* The common end of both readers: the file's lists, once read whole and
 * with every face naming a vertex, become the mesh; a read that failed
 * short of the end leaves the file unread and the mesh as it was. */
template <class Reader>
bool load(Mesh &mesh, const char *path, const char *open_message, const char *who, Reader reader)
{
  FILE *f = open_for_reading(open_message, path);
  Read r;
  try
  {
    MeshLists l;
    r = reader(f, l);
    if(r == READ_OK && std::ferror(f))
    {
      r = READ_MALFORMED;
    }
    if(r == READ_OK)
    {
      r = build_checked(mesh, l);
    }
  }
  catch(const std::bad_alloc &)
  {
    r = READ_NO_MEMORY;
  }
  std::fclose(f);
  return r == READ_OK || refused(r, path, who);
}
}  // namespace

bool Mesh::load_OBJ(const char *path)
{
  return load(*this, path, "ERROR: Opening File: ", "Mesh::load_OBJ", read_OBJ);
}

bool Mesh::load_MSH(const char *path)
{
  return load(*this, path, "ERROR Opening File: ", "Mesh::load_MSH", read_MSH);
}

bool Mesh::save_MSH(const char *path)
{
  if(nv <= 0 || nf <= 0)
  {
    return false;
  }
  std::ofstream out(path ? path : "", std::ios::out | std::ios::trunc);
  if(!out)
  {
    return create_failed(path);
  }
  std::printf("\tMESH: Saving %s...", path);
  for(int i = 0; i < nv; ++i)
  {
    /* An array shorter than nv (texture coordinates not yet computed on an
     * extracted surface) is written as default entries. */
    const Vec4 p = entry_or_default(vertices, i);
    const Vec4 t = entry_or_default(texcoords, i);
    const Vec4 n = entry_or_default(normals, i);
    const Vec4 c = entry_or_default(colors, i);
    out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    out << "t " << t.x << ' ' << t.y << '\n';
    out << "n " << n.x << ' ' << n.y << ' ' << n.z << '\n';
    out << "c " << c.x << ' ' << c.y << ' ' << c.z << '\n';
  }
  for(int i = 0; i < nf; ++i)
  {
    const int *f = face_indices(*this, i);
    out << "f " << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
  }
  return finish_saving(out, path);
}

bool Mesh::save_nodes(const char *path)
{
  if(nv <= 0 || nf <= 0)
  {
    return false;
  }
  std::ofstream out(path ? path : "", std::ios::out | std::ios::trunc);
  if(!out)
  {
    return create_failed(path);
  }
  std::printf("%d\n%d\n\tMESH: Saving %s...", nv, nf, path);
  out << "Nodes:  " << nv << '\n';
  for(int i = 0; i < nv; ++i)
  {
    const Vec4 p = entry_or_default(vertices, i);
    out << i + 1 << ' ' << p.x << ' ' << p.y << '\n';
  }
  out << "Triangles:  " << nf << " \n";
  for(int i = 0; i < nf; ++i)
  {
    const int *f = face_indices(*this, i);
    out << one_based(f[0]) << ' ' << one_based(f[1]) << ' ' << one_based(f[2]) << '\n';
  }
  return finish_saving(out, path);
}

bool Mesh::save_OBJ(const char *path)
{
  std::printf("\nSaving Mesh Object: (filename: '%s', nv: %d, nf: %d)\n", path ? path : "", nv, nf);
  if(nv <= 0 || nf <= 0)
  {
    return false;
  }
  std::ofstream out(path ? path : "", std::ios::out | std::ios::trunc);
  if(!out)
  {
    return create_failed(path);
  }
  const long long total = static_cast<long long>(nv) + nf;
  /* The printer counts in int; a larger total is shown on a halved scale. */
  const int shift = total > INT_MAX ? 1 : 0;
  long long k = 0;
  for(int i = 0; i < nv; ++i, ++k)
  {
    progress(static_cast<int>(k >> shift), static_cast<int>(total >> shift));
    const Vec4 p = entry_or_default(vertices, i);
    out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  for(int i = 0; i < nf; ++i, ++k)
  {
    progress(static_cast<int>(k >> shift), static_cast<int>(total >> shift));
    const int *f = face_indices(*this, i);
    const long long a = one_based(f[0]), b = one_based(f[1]), c = one_based(f[2]);
    out << "f " << a << '/' << a << "/ " << b << '/' << b << "/ " << c << '/' << c << "/\n";
  }
  out.close();
  std::printf("\n");
  if(!out)
  {
    return create_failed(path);
  }
  return true;
}
