#ifndef VEC4_H
#define VEC4_H
/*
 * Four-component single-precision vector: mesh vertices (w = 1), normals,
 * colours (alpha in w), texture coordinates and HSV colours.
 *
 * Two rules run through the whole type:
 *  - the length is taken over all four components, w included, so a point
 *    (x, y, z, 1) has length sqrt(x*x + y*y + z*z + 1);
 *  - equality and order look at x, y and z only, never at w or len.
 * len is only a cache of the last length computed on this vector; copies do
 * not carry it.
 */

class Vec4
{
public:
  float x, y, z, w;
  float len;

  Vec4() : x(0.0f), y(0.0f), z(0.0f), w(1.0f), len(0.0f) {}
  explicit Vec4(int s);
  Vec4(const Vec4 &o) : x(o.x), y(o.y), z(o.z), w(o.w), len(0.0f) {}
  Vec4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(1.0f), len(0.0f) {}
  Vec4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(1.0f), len(0.0f) {}
  Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_), len(0.0f) {}

  /* Sets x, y, z and w = 0: a direction, not a point. */
  void set(float x_, float y_, float z_);
  Vec4 &operator=(const Vec4 &o);
  Vec4 &operator=(float s);

  void length();
  float get_length();
  int update_length();
  int update_length2();
  /* Divides all four components by the length; a zero vector stays zero. */
  void normalize();
  /* (x/l, y/l, z/l, 1), or (0, 0, 0, 0) when the length l is 0. */
  Vec4 normalized() const;

  float dot(const Vec4 &b) const;
  void cross(const Vec4 &a, const Vec4 &b);
  Vec4 cross3(Vec4 b) const;
  Vec4 &cross_assign(Vec4 b);
  float cross2D(Vec4 b) const;
  /* x, y, z = (a - b) x (b - c): the counter-clockwise normal of the
   * triangle a, b, c, twice its area long. */
  void triangle_normal(const Vec4 &a, const Vec4 &b, const Vec4 &c);
  /* m is a 4 x 4 matrix stored column by column, as OpenGL stores it. */
  Vec4 operator*(const float *m) const;

  /* 1 gives y, 2 gives z, every other index x. */
  float &operator[](int i);
  float operator[](int i) const;
  void lerp(const Vec4 &a, const Vec4 &b, float t, float n);
  Vec4 perpendicular() const;

  Vec4 operator-() const;
  /* Non-const, so that they and the free functions below never compete. */
  Vec4 operator+(Vec4 b);
  Vec4 operator-(Vec4 b);
  Vec4 operator*(float s) const;
  Vec4 operator*(int s) const;
  Vec4 operator/(float s) const;
  Vec4 operator/(int s) const;
  Vec4 &operator*=(float s);
  Vec4 &operator/=(float s);
  Vec4 &operator+=(Vec4 b);
  Vec4 &operator-=(Vec4 b);

  bool operator==(Vec4 b) const;
  bool operator!=(Vec4 b) const;
};

Vec4 operator+(const Vec4 &a, const Vec4 &b);
Vec4 operator-(const Vec4 &a, const Vec4 &b);
Vec4 operator*(float s, const Vec4 &v);
Vec4 operator*(int s, const Vec4 &v);
Vec4 mul(const Vec4 &a, const Vec4 &b);
Vec4 div(const Vec4 &a, const Vec4 &b);
bool operator<(const Vec4 &a, const Vec4 &b);
bool operator>(const Vec4 &a, const Vec4 &b);

#endif /* VEC4_H */
