#ifndef VOLUMEFILTER_H
#define VOLUMEFILTER_H
/*
 * Filters that change the voxels of a Volume in place: 3D Gaussian
 * smoothing, a 3D Sobel gradient, an unsharp-style enhancement and plain
 * brightness and contrast.  The filter keeps a private copy of the voxel
 * bytes (four per voxel), a work buffer of as many bytes and a gradient
 * buffer of one signed 16-bit entry per voxel; all three are released when
 * the filter goes.
 *
 * Which layout each operation reads and writes:
 *   gaussian_smooth           copy and volume, one byte per voxel
 *   gradient                  copy and volume, four bytes per voxel
 *   enhance                   volume, copy and work, four bytes per voxel
 *   brightness(_contrast), contrast   volume, one byte per voxel
 * A volume whose buffer holds fewer bytes than an operation's layout asks
 * for (a one-byte volume under gradient or enhance) is never read or written
 * beyond its end: the copy takes the bytes the volume holds, the rest of the
 * copy is zero, and only voxels that lie wholly inside the buffer are
 * written back.
 *
 * The operations run over the planes on `workers` threads (0: one per core);
 * the voxels and the console transcript do not depend on the thread count.
 */
#include <cstddef>

#include "Volume.h"

/* The three derivative kernels of the 3D Sobel gradient, indexed [a][b][c]
 * with a the offset along z, b along y and c along x (each offset + 1).
 * Each slice across the differentiated axis holds the weights 2 3 2 / 3 6 3
 * / 2 3 2 with the sign of its side, so a ramp of 1 per voxel gives 52. */
class SobelKernel3D
{
public:
  double kx[3][3][3];
  double ky[3][3][3];
  double kz[3][3][3];

  SobelKernel3D();
  ~SobelKernel3D();
};

class VolumeFilter
{
public:
  Volume *vol;         /* the volume worked on; not owned */
  int x, y, z;         /* its working dimensions, as last taken from it */
  unsigned char *copy; /* x * y * z * 4 bytes: the volume's voxel bytes */
  short *grad;         /* x * y * z gradient entries */
  unsigned char *work; /* x * y * z * 4 bytes */
  int workers;         /* threads for the operations; 0 means one per core */

  VolumeFilter();
  ~VolumeFilter();
  VolumeFilter(const VolumeFilter &) = delete;
  VolumeFilter &operator=(const VolumeFilter &) = delete;

  /* Each allocation releases the buffer of that name first; the new one is
   * cleared to 0, so that entries no operation writes (the gradient's
   * border) hold 0.  A size that cannot be allocated leaves no buffer. */
  void alloc_copy();
  void alloc_work();
  void alloc_grad();
  void free_copy();

  /* Copies x * y * z * 4 bytes from work into copy, when both exist.  The
   * three copies never move more than the buffers were made to hold, should
   * the dimensions have been taken anew since. */
  void put_work();
  /* Copy out x * y * z * 4 bytes of work, or x * y * z gradient entries,
   * when that buffer exists. */
  void get_work(unsigned char *destination);
  void get_grad(short *destination);

  /* Takes the dimensions from the volume and copies its voxel bytes into a
   * new copy (see above for a volume of one byte per voxel). */
  void init();

  /* A sigma of 0 or below or a size below 1 is refused with a message and
   * changes nothing. */
  void gaussian_smooth(int size, double sigma);
  /* mode 0, 1, 2: derivative along x, y, z of colour byte 2; mode 4: the
   * gradient magnitude of colour byte 0.  Any other mode stores nothing and
   * leaves the volume as it was. */
  void gradient(int mode);
  /* Smooths byte 0 into work, adjusts work's brightness and contrast and
   * subtracts it from the volume; sigma and size are refused as in
   * gaussian_smooth. */
  void enhance(int brightness, int contrast, float sigma, int size);
  void brightness_contrast(int brightness, int contrast);
  void brightness(int brightness);
  void contrast(int contrast);

private:
  std::size_t copy_bytes, work_bytes, grad_count; /* what the buffers hold */

  std::size_t voxels() const;
  bool take_dimensions();
  void fill_from_volume(unsigned char *dst);
  void map_bytes(const unsigned char *lut);
};

/* The orientation of the direction (x, y) in degrees, in [0, 180): (x, y)
 * and (-x, -y) give the same value. */
double angle(double x, double y);

#endif /* VOLUMEFILTER_H */
