#ifndef DATHEADER_H
#define DATHEADER_H
/*
 * The .dat text header of a RAW volume ("Resolution: x y z", "Channels: n",
 * "Format: UCHAR") and the moving of one plane at a time between the
 * headerless .raw file and a volume buffer of four bytes per voxel.
 *
 * The .raw file holds planes of rows of columns; per voxel one byte (1
 * channel), four bytes red, green, blue, alpha (4) or one little-endian
 * 32-bit float 0.0 to 1.0 (6).
 */
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class DatHeader
{
public:
  int x, y, z;   /* columns, rows and planes; 0 until a resolution line */
  int channels;  /* values per voxel in the .raw file; 0 until read */

  DatHeader();
  ~DatHeader();

  /* Reads the header's fields from the file; a file that cannot be opened
   * prints its path and a message and leaves the fields as they are. */
  void load_DAT(const std::string &path);
  /* Writes a header of those dimensions and four channels.  Returns false
   * when any part of the file could not be written, flushed or closed. */
  bool save_DAT(const std::string &path, int x, int y, int z);

  /* Reads the file's next plane into plane k of a buffer of X columns, Y
   * rows and four bytes per voxel, centred; columns and rows of the plane
   * that fall outside the buffer are read past.  mode: 1 alpha into bytes 0
   * and 3, 2 into byte 1 and 3 into byte 2 (byte 3 keeping the larger), 4
   * all four bytes; any other mode writes nothing.  A null buffer reads the
   * plane past.  The caller keeps k inside the buffer's planes.  Returns
   * the number of the plane's voxels the file did not hold (all of them for
   * a channel count other than 1, 4 and 6, which reads nothing). */
  std::size_t read_slice(int k, FILE *fp, unsigned char *buffer, int mode, int Y, int X);
  /* Writes plane k of a buffer of X columns and Y rows, four bytes per
   * voxel.  Returns false when the write failed. */
  bool write_slice(FILE *fp, const unsigned char *buffer, int X, int Y, int k);

  /* Bytes per voxel in the .raw file for a channel count; 0 for a count
   * that cannot be read. */
  static int voxel_bytes(int channels);
  /* Where data of `loaded` voxels along an axis starts when centred in
   * `working` voxels: half the difference, cut toward zero; below 0 when
   * the data is the larger, whose ends are then cut off alike. */
  static long long centre(long long working, long long loaded);

private:
  std::vector<unsigned char> block;  /* voxels as read, a block at a time */
};

#endif /* DATHEADER_H */
