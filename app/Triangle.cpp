#include "Triangle.h"

#include <cmath>
#include <utility>

void Triangle::compute_normal()
{
  if(!linked())
  {
    return;
  }
  normal.triangle_normal(*v[0], *v[1], *v[2]);
}

void Triangle::barycentric(const Vec4 &p, float &u, float &w) const
{
  u = 0.0f;
  w = 0.0f;
  if(!linked())
  {
    return;
  }
  const Vec4 &c0 = *v[0];
  const float e1x = v[1]->x - c0.x, e1y = v[1]->y - c0.y, e1z = v[1]->z - c0.z;
  const float e2x = v[2]->x - c0.x, e2y = v[2]->y - c0.y, e2z = v[2]->z - c0.z;
  const float dx = p.x - c0.x, dy = p.y - c0.y, dz = p.z - c0.z;

  float det = e1x * e2y - e2x * e1y;
  if(det != 0.0f)
  {
    u = (e2y * dx - e2x * dy) / det;
    w = (e1x * dy - e1y * dx) / det;
    return;
  }
  det = e1x * e2z - e1z * e2x;
  if(det != 0.0f)
  {
    u = (e2z * dx - e2x * dz) / det;
    w = (e1x * dz - e1z * dx) / det;
    return;
  }
  det = e1y * e2z - e1z * e2y;
  /* Degenerate in every plane (a line or a point): no coordinates to find. */
  if(det != 0.0f)
  {
    u = (e2z * dy - e2y * dz) / det;
    w = (e1y * dz - e1z * dy) / det;
  }
}

void Triangle::point_at(const float &u, const float &w, Vec4 &result) const
{
  if(!linked())
  {
    return;
  }
  const Vec4 &c0 = *v[0];
  result.x = c0.x + u * (v[1]->x - c0.x) + w * (v[2]->x - c0.x);
  result.y = c0.y + u * (v[1]->y - c0.y) + w * (v[2]->y - c0.y);
  result.z = c0.z + u * (v[1]->z - c0.z) + w * (v[2]->z - c0.z);
}

void Triangle::sort_vertices()
{
  if(!linked())
  {
    return;
  }
  /* Three elements: a stable insertion sort, largest first.  Moving whole
   * corners keeps each pointer matched with its index, and other faces that
   * share these vertices see no change. */
  for(int i = 1; i < 3; ++i)
  {
    for(int j = i; j > 0 && *v[j - 1] < *v[j]; --j)
    {
      std::swap(v[j - 1], v[j]);
      std::swap(idx[j - 1], idx[j]);
      std::swap(reserved[j - 1], reserved[j]);
    }
  }
}

void hsv_to_rgb(Vec4 hsv, Vec4 *rgb)
{
  const float h = hsv.x, s = hsv.y, v = hsv.z;
  if(s == 0.0f || h == -1.0f)
  {
    rgb->x = v;
    rgb->y = v;
    rgb->z = v;
    return;
  }
  const float x = h * 0.016666668f;
  /* Outside the six sectors (a negative hue other than -1, 360 or more, or
   * not a number) there is no colour to give: the result is left as it was.
   * Tested in float, before the conversion to int could overflow. */
  if(!(x >= 0.0f && x < 6.0f))
  {
    return;
  }
  const int i = static_cast<int>(std::floor(x));
  if(i < 0 || i > 5)
  {
    return;
  }
  const float f = x - static_cast<float>(i);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - f * s);
  const float t = v * (1.0f - (1.0f - f) * s);
  float r = 0.0f, g = 0.0f, b = 0.0f;
  switch(i)
  {
  case 0: r = v; g = t; b = p; break;
  case 1: r = q; g = v; b = p; break;
  case 2: r = p; g = v; b = t; break;
  case 3: r = p; g = q; b = v; break;
  case 4: r = t; g = p; b = v; break;
  default: r = v; g = p; b = q; break;
  }
  rgb->x = r;
  rgb->y = g;
  rgb->z = b;
}

void rgb_to_hsv(Vec4 rgb, Vec4 *hsv)
{
  const float r = rgb.x, g = rgb.y, b = rgb.z;
  float max = r;
  int from = 0;
  if(g > max)
  {
    max = g;
    from = 1;
  }
  if(b > max)
  {
    max = b;
    from = 2;
  }
  float min = r;
  if(g < min)
  {
    min = g;
  }
  if(b < min)
  {
    min = b;
  }
  hsv->z = max;
  if(max == 0.0f)
  {
    hsv->y = 0.0f;
    hsv->x = 0.0f;
    return;
  }
  const float delta = max - min;
  const float s = delta / max;
  hsv->y = s;
  if(s == 0.0f)
  {
    hsv->x = -1.0f;
    return;
  }
  float h;
  if(from == 0)
  {
    h = (g - b) / delta;
  }
  else if(from == 1)
  {
    h = 2.0f + (b - r) / delta;
  }
  else
  {
    h = 4.0f + (r - g) / delta;
  }
  h *= 60.0f;
  if(h < 0.0f)
  {
    h += 360.0f;
  }
  hsv->x = h;
}

void complementary_hue(Vec4 hsv, Vec4 *out)
{
  const float h = hsv.x;
  out->x = h < 180.0f ? h + 180.0f : h - 180.0f;
  out->y = hsv.y;
  out->z = hsv.z;
}
