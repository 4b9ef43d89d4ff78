// Builds .wlz object files byte by byte from the file's record layouts, so
// the application's tests do not rest on the project's own writer: 2D and 3D
// domain objects over interval or rectangle domains, with grey values of any
// grey type and planes that may be absent.
#ifndef WLZ_TEST_WLZBYTES_H
#define WLZ_TEST_WLZBYTES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace wlzbytes {

enum Grey { INT = 1, SHORT = 2, UBYTE = 3, FLOAT = 4, DOUBLE = 5, RGBA = 7 };

struct Out
{
  std::vector<std::uint8_t> b;
  void u8(int v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void i16(int v)
  {
    const auto u = static_cast<std::uint16_t>(v);
    u8(u & 0xff);
    u8(u >> 8);
  }
  void i32(std::int32_t v)
  {
    const auto u = static_cast<std::uint32_t>(v);
    for(int s = 0; s < 32; s += 8)
      u8(static_cast<int>((u >> s) & 0xff));
  }
  // The IEEE single with its exponent raised by 2 and its halves exchanged.
  void f32v(float f)
  {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    u += 0x01000000u;
    u = (u << 16) | (u >> 16);
    i32(static_cast<std::int32_t>(u));
  }
  void f64(double d)
  {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for(int s = 0; s < 64; s += 8)
      u8(static_cast<int>((u >> s) & 0xff));
  }
};

struct Interval { int left, right; };  // relative to firstCol, inclusive

// One 2D domain: a rectangle, or intervals per line (each line's list left to
// right; a line may be empty, but not every line).
struct Plane
{
  bool present = true;
  bool rect = false;
  int firstLine = 0, lastLine = 0, firstCol = 0, lastCol = 0;
  std::vector<std::vector<Interval>> lines;  // INTVL only
  bool hasValues = true;

  bool inside(int line, int col) const
  {
    if(!present || line < firstLine || line > lastLine || col < firstCol || col > lastCol)
      return false;
    if(rect)
      return true;
    for(const Interval &iv : lines[static_cast<std::size_t>(line - firstLine)])
      if(col - firstCol >= iv.left && col - firstCol <= iv.right)
        return true;
    return false;
  }
};

// Grey values: value(plane, line, col) for every pixel of the domain.
struct Values
{
  Grey type = UBYTE;
  double background = 0;
  std::function<double(int, int, int)> value;
};

inline void background(Out &o, const Values &v)
{
  switch(v.type)
  {
    case FLOAT: o.f32v(static_cast<float>(v.background)); break;
    case DOUBLE: o.f64(v.background); break;
    case SHORT: o.i32(static_cast<std::int16_t>(v.background)); break;
    case UBYTE: o.i32(static_cast<std::uint8_t>(v.background)); break;
    default: o.i32(static_cast<std::int32_t>(static_cast<std::int64_t>(v.background))); break;
  }
}

inline void one_value(Out &o, Grey t, double d)
{
  switch(t)
  {
    case INT: o.i32(static_cast<std::int32_t>(static_cast<std::int64_t>(d))); break;
    case SHORT: o.i16(static_cast<int>(d)); break;
    case UBYTE: o.u8(static_cast<int>(d)); break;
    case FLOAT: o.f32v(static_cast<float>(d)); break;
    case DOUBLE: o.f64(d); break;
    case RGBA: o.i32(static_cast<std::int32_t>(static_cast<std::int64_t>(d))); break;
  }
}

inline void interval_domain(Out &o, const Plane &p)
{
  if(!p.present)
  {
    o.u8(0);
    return;
  }
  o.u8(p.rect ? 2 : 1);
  o.i32(p.firstLine);
  o.i32(p.lastLine);
  o.i32(p.firstCol);
  o.i32(p.lastCol);
  if(p.rect)
    return;
  for(const auto &l : p.lines)
    o.i32(static_cast<std::int32_t>(l.size()));
  for(const auto &l : p.lines)
    for(const Interval &iv : l)
    {
      o.i32(iv.left);
      o.i32(iv.right);
    }
}

// The grey-value record of one plane (packing: INT 1, SHORT 2, else the type).
inline void grey_values(Out &o, const Plane &p, const Values &v, int plane)
{
  if(!p.present || !p.hasValues)
  {
    o.u8(0);
    return;
  }
  o.u8(v.type);
  o.u8(v.type == INT ? 1 : v.type == SHORT ? 2 : v.type);
  background(o, v);
  for(int line = p.firstLine; line <= p.lastLine; ++line)
  {
    if(p.rect)
    {
      for(int col = p.firstCol; col <= p.lastCol; ++col)
        one_value(o, v.type, v.value(plane, line, col));
      continue;
    }
    for(const Interval &iv : p.lines[static_cast<std::size_t>(line - p.firstLine)])
      for(int col = p.firstCol + iv.left; col <= p.firstCol + iv.right; ++col)
        one_value(o, v.type, v.value(plane, line, col));
  }
}

struct Object3D
{
  int firstPlane = 0;
  int firstLine = 0, lastLine = 0, firstCol = 0, lastCol = 0;  // plane domain bounds
  std::vector<Plane> planes;
  Values values;
  bool hasValues = true;
};

inline std::vector<std::uint8_t> object3D(const Object3D &obj)
{
  Out o;
  o.u8(2);  // WLZ_3D_DOMAINOBJ
  o.u8(1);  // WLZ_PLANEDOMAIN_DOMAIN
  o.i32(obj.firstPlane);
  o.i32(obj.firstPlane + static_cast<int>(obj.planes.size()) - 1);
  o.i32(obj.firstLine);
  o.i32(obj.lastLine);
  o.i32(obj.firstCol);
  o.i32(obj.lastCol);
  for(int n = 0; n < 3; ++n)
    o.f32v(1.0f);
  for(std::size_t n = 0; n < obj.planes.size(); ++n)
    o.f32v(0.0f);
  for(const Plane &p : obj.planes)
    interval_domain(o, p);
  if(!obj.hasValues)
  {
    o.u8(0);
  }
  else
  {
    o.u8(1);  // WLZ_VOXELVALUETABLE_GREY
    o.i32(static_cast<std::int32_t>(static_cast<std::int64_t>(obj.values.background)));
    for(std::size_t n = 0; n < obj.planes.size(); ++n)
      grey_values(o, obj.planes[n], obj.values, obj.firstPlane + static_cast<int>(n));
  }
  o.u8(0);  // no property list
  return o.b;
}

inline std::vector<std::uint8_t> object2D(const Plane &p, const Values &v)
{
  Out o;
  o.u8(1);  // WLZ_2D_DOMAINOBJ
  interval_domain(o, p);
  grey_values(o, p, v, 0);
  o.u8(0);
  return o.b;
}

// A transformed object: a 2D affine transform (row by row, 4 x 4, the 2D
// family using the upper-left 3 x 3) over a complete inner object record.
inline std::vector<std::uint8_t> transformed(const std::vector<std::uint8_t> &inner, const double (&m)[4][4])
{
  Out o;
  o.u8(3);  // WLZ_TRANS_OBJ
  o.u8(1);  // WLZ_TRANSFORM_2D_AFFINE
  for(const auto &row : m)
    for(double d : row)
      o.f64(d);
  o.b.insert(o.b.end(), inner.begin(), inner.end());
  o.u8(0);
  return o.b;
}

// A full-box 3D unsigned-byte object of x * y * z voxels at the origin given.
inline std::vector<std::uint8_t> box3D(int x, int y, int z, int x0, int y0, int z0,
                                      std::function<double(int, int, int)> value)
{
  Object3D obj;
  obj.firstPlane = z0;
  obj.firstLine = y0;
  obj.lastLine = y0 + y - 1;
  obj.firstCol = x0;
  obj.lastCol = x0 + x - 1;
  Plane p;
  p.rect = true;
  p.firstLine = obj.firstLine;
  p.lastLine = obj.lastLine;
  p.firstCol = obj.firstCol;
  p.lastCol = obj.lastCol;
  obj.planes.assign(static_cast<std::size_t>(z), p);
  obj.values.type = UBYTE;
  obj.values.value = std::move(value);
  return object3D(obj);
}

inline bool write_file(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
  FILE *fp = std::fopen(path.c_str(), "wb");
  if(fp == nullptr)
    return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return (std::fclose(fp) == 0) && ok;
}

}  // namespace wlzbytes

#endif
