#ifndef TRIANGLE_H
#define TRIANGLE_H
/*
 * A mesh face: three corners, each held both as the index of a vertex in the
 * owning mesh's vertex array and as a pointer to that vertex, and a face
 * normal.  The triangle owns nothing; its pointers borrow the mesh's array
 * and are valid only while that array is neither resized nor released.
 * A corner whose pointer is null is not linked; the operations that follow
 * corner pointers leave such a face alone.
 *
 * Beside it, the colour conversions between RGB and HSV colours held in
 * x, y, z of a Vec4 (hue in degrees, -1 for an undefined hue).
 */
#include "Vec4.h"

class Triangle
{
public:
  Vec4 *v[3];
  Vec4 normal;
  int idx[3];
  int reserved[3][2];

  /* Inline, so that arrays of new faces are filled at memory speed. */
  Triangle() : v{nullptr, nullptr, nullptr}, normal(0.0f, 0.0f, 0.0f, 0.0f), idx{0, 0, 0}, reserved{} {}

  bool linked() const { return v[0] && v[1] && v[2]; }

  /* normal's x, y, z = (corner 0 - corner 1) x (corner 1 - corner 2): the
   * counter-clockwise normal, twice the face's area long; w unchanged. */
  void compute_normal();
  /* u, v with p = c0 + u (c1 - c0) + v (c2 - c0), solved in the first of the
   * xy, xz, yz planes in which the face is not degenerate; (0, 0) when it is
   * degenerate in all three or not linked. */
  void barycentric(const Vec4 &p, float &u, float &v) const;
  /* x, y, z of result = c0 + u (c1 - c0) + v (c2 - c0); its w unchanged. */
  void point_at(const float &u, const float &v, Vec4 &result) const;
  /* Reorders the face's own corners (pointer and index together) so that
   * corner 0 holds the largest vertex and corner 2 the smallest in the
   * vector order; the shared vertex array is left alone. */
  void sort_vertices();
};

void hsv_to_rgb(Vec4 hsv, Vec4 *rgb);
void rgb_to_hsv(Vec4 rgb, Vec4 *hsv);
void complementary_hue(Vec4 hsv, Vec4 *out);

#endif /* TRIANGLE_H */
