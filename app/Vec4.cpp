/*
 * Implements Vec4's arithmetic, lengths, products, a column-major matrix transform and
 * interpolation. Some operations work on x, y and z only and leave w as it was: dot, cross, *=, /=
 * and equality. Others carry w along or reset it. Among the methods, only the length members and
 * normalize write len.
 */
#include "Vec4.h"

#include <cmath>

namespace
{
// Takes the root of all four squares, so w counts: (3, 4, 0, 0) gives 5, while (3, 4, 0, 1) gives
// sqrt(26).
float length4(const Vec4 &v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
}
}  // namespace

// All four components take s, so w is s here, not 1.
Vec4::Vec4(int s)
    : x(static_cast<float>(s)), y(static_cast<float>(s)), z(static_cast<float>(s)),
      w(static_cast<float>(s)), len(0.0f)
{
}

void Vec4::set(float x_, float y_, float z_)
{
  x = x_;
  y = y_;
  z = z_;
  w = 0.0f;
}

// Copies only the four components, so the target keeps its own len, whereas the copy constructor
// sets len to 0.
Vec4 &Vec4::operator=(const Vec4 &o)
{
  x = o.x;
  y = o.y;
  z = o.z;
  w = o.w;
  return *this;
}

Vec4 &Vec4::operator=(float s)
{
  x = y = z = w = s;
  return *this;
}

// length, get_length, update_length and update_length2 all store the same four-component length in
// len and differ only in what they return.
void Vec4::length() { len = length4(*this); }

float Vec4::get_length()
{
  len = length4(*this);
  return len;
}

int Vec4::update_length()
{
  len = length4(*this);
  return 0;
}

int Vec4::update_length2()
{
  len = length4(*this);
  return 0;
}

void Vec4::normalize()
{
  len = length4(*this);
  /* Dividing a zero vector would fill it with NaNs that then spread through
   * every sum it enters; it stays zero instead. */
  if(len == 0.0f)
  {
    return;
  }
  x /= len;
  y /= len;
  z /= len;
  w /= len;
}

Vec4 Vec4::normalized() const
{
  const float l = length4(*this);
  if(l == 0.0f)
  {
    return Vec4(0.0f, 0.0f, 0.0f, 0.0f);
  }
  // The length includes w, but the result's w is 1: (3, 4, 0, 0) gives (0.6, 0.8, 0, 1).
  return Vec4(x / l, y / l, z / l, 1.0f);
}

float Vec4::dot(const Vec4 &b) const { return x * b.x + y * b.y + z * b.z; }

// The results go into temporaries first, so a or b may be this vector itself.
void Vec4::cross(const Vec4 &a, const Vec4 &b)
{
  const float cx = a.y * b.z - a.z * b.y;
  const float cy = a.z * b.x - a.x * b.z;
  const float cz = a.x * b.y - a.y * b.x;
  x = cx;
  y = cy;
  z = cz;
}

Vec4 Vec4::cross3(Vec4 b) const
{
  return Vec4(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 1.0f);
}

Vec4 &Vec4::cross_assign(Vec4 b)
{
  // The copy gives cross a first operand that its own writes to x, y and z cannot change.
  cross(Vec4(*this), b);
  return *this;
}

float Vec4::cross2D(Vec4 b) const { return x * b.y - y * b.x; }

void Vec4::triangle_normal(const Vec4 &a, const Vec4 &b, const Vec4 &c)
{
  const Vec4 ab(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
  const Vec4 bc(b.x - c.x, b.y - c.y, b.z - c.z, 0.0f);
  cross(ab, bc);
}

Vec4 Vec4::operator*(const float *m) const
{
  // Column-major order: each output component is a matrix row, read at a stride of 4, so m[12..14]
  // add w times the translation.
  return Vec4(m[0] * x + m[4] * y + m[8] * z + m[12] * w,
              m[1] * x + m[5] * y + m[9] * z + m[13] * w,
              m[2] * x + m[6] * y + m[10] * z + m[14] * w,
              m[3] * x + m[7] * y + m[11] * z + m[15] * w);
}

// Index 3 also gives x, so w cannot be reached this way.
float &Vec4::operator[](int i)
{
  if(i == 1)
  {
    return y;
  }
  if(i == 2)
  {
    return z;
  }
  return x;
}

float Vec4::operator[](int i) const
{
  return i == 1 ? y : (i == 2 ? z : x);
}

void Vec4::lerp(const Vec4 &a, const Vec4 &b, float t, float n)
{
  // Maps t in [0, n] onto [a, b]: t = 2 and n = 4 give the midpoint. An n of 0 counts as 1.
  const float f = t / (n == 0.0f ? 1.0f : n);
  x = a.x + (b.x - a.x) * f;
  y = a.y + (b.y - a.y) * f;
  z = a.z + (b.z - a.z) * f;
  w = a.w + (b.w - a.w) * f;
}

// Turns (x, y) a quarter turn counter-clockwise, so (1, 0) becomes (0, 1).
Vec4 Vec4::perpendicular() const { return Vec4(-y, x, z, w); }

Vec4 Vec4::operator-() const { return Vec4(-x, -y, -z, w); }

Vec4 Vec4::operator+(Vec4 b) { return Vec4(x + b.x, y + b.y, z + b.z, w + b.w); }

Vec4 Vec4::operator-(Vec4 b) { return Vec4(x - b.x, y - b.y, z - b.z, w - b.w); }

Vec4 Vec4::operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }

Vec4 Vec4::operator*(int s) const { return *this * static_cast<float>(s); }

Vec4 Vec4::operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }

Vec4 Vec4::operator/(int s) const { return *this / static_cast<float>(s); }

// Unlike operator*, this scales x, y and z only and leaves w unchanged.
Vec4 &Vec4::operator*=(float s)
{
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

Vec4 &Vec4::operator/=(float s)
{
  x /= s;
  y /= s;
  z /= s;
  return *this;
}

Vec4 &Vec4::operator+=(Vec4 b)
{
  x += b.x;
  y += b.y;
  z += b.z;
  w += b.w;
  return *this;
}

Vec4 &Vec4::operator-=(Vec4 b)
{
  x -= b.x;
  y -= b.y;
  z -= b.z;
  w -= b.w;
  return *this;
}

bool Vec4::operator==(Vec4 b) const { return x == b.x && y == b.y && z == b.z; }

bool Vec4::operator!=(Vec4 b) const { return !(*this == b); }

Vec4 operator+(const Vec4 &a, const Vec4 &b) { return Vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }

Vec4 operator-(const Vec4 &a, const Vec4 &b) { return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }

Vec4 operator*(float s, const Vec4 &v) { return v * s; }

Vec4 operator*(int s, const Vec4 &v) { return v * s; }

Vec4 mul(const Vec4 &a, const Vec4 &b) { return Vec4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

Vec4 div(const Vec4 &a, const Vec4 &b) { return Vec4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w); }

// Orders lexicographically by x, then y, then z. Vectors that differ only in w are neither less
// nor greater.
bool operator<(const Vec4 &a, const Vec4 &b)
{
  if(a.x < b.x)
  {
    return true;
  }
  if(a.x > b.x)
  {
    return false;
  }
  if(a.y < b.y)
  {
    return true;
  }
  if(a.y > b.y)
  {
    return false;
  }
  return a.z < b.z;
}

bool operator>(const Vec4 &a, const Vec4 &b) { return b < a; }
