#ifndef VOLUME_H
#define VOLUME_H
/*
 * The application's voxel volume.  The buffer holds either one byte per voxel
 * (after load_WLZ and allocate) or four bytes per voxel, red, green, blue,
 * alpha (after the PNG loaders and assignment).  Voxel order: column fastest,
 * then row, then plane, with the working dimensions x, y, z.
 */
#include <QString>
#include <cstddef>

class Volume
{
public:
  QString name;           /* what was loaded: a .wlz file, a folder, ... */
  int type;               /* -1 none, 0 PNG stack, 1 RAW volume, 2 WLZ object */
  int res_x, res_y, res_z; /* dimensions of the data as loaded */
  int x, y, z;            /* working dimensions: those of the buffer */
  unsigned char *data;    /* voxel buffer, owned */
  std::size_t data_size;  /* bytes held by data, so no reader runs past it;
                           kept by allocate, to be set with any buffer put
                           in data by hand */

  Volume();
  ~Volume();
  Volume(const Volume &) = delete;
  Volume &operator=(const Volume &other);

  void reset();
  /* A new one-byte buffer of x * y * z bytes, not cleared.  Returns false
   * (and holds no buffer) when the size overflows or cannot be allocated. */
  bool allocate();
  /* A new buffer of exactly n bytes, not cleared; false on failure. */
  bool allocate_bytes(std::size_t n);
  void release();
  int index(int i, int j, int k) const { return (y * k + j) * x + i; }
  /* x * y * z in 64 bits; 0 when a dimension is below 1. */
  std::size_t voxel_count() const;
};

#endif /* VOLUME_H */
