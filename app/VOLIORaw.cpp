#include "VOLIO.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

#include "DatHeader.h"
#include "OpenFile.h"
#include "VOLIOPrivate.h"
#include "WlzCheckedPrivate.h"

namespace {

/* The .raw file of a pair: the header's name with its last three
 * characters replaced by "raw". */
QString raw_name(QString name)
{
  name.truncate(std::max<qsizetype>(0, name.length() - 3));
  return name + QStringLiteral("raw");
}

void raw_progress(VolioProgress &shown, long long step, long long total)
{
  shown.show(static_cast<double>(static_cast<float>(step) / static_cast<float>(total) * 100.0f));
}

/* x * y * z voxels of four bytes, in checked 64-bit arithmetic; false for a
 * dimension below 1 or a size that overflows. */
bool volume_bytes(int x, int y, int z, std::int64_t *bytes)
{
  std::int64_t xy, xyz;
  return x > 0 && y > 0 && z > 0 && WlzCheckedMul(x, y, &xy) && WlzCheckedMul(xy, z, &xyz) &&
         WlzCheckedBytes(xyz, 4, bytes);
}

/* The first and one past the last working index that data of `loaded`
 * voxels, centred, fills along an axis of `working` voxels. */
std::pair<long long, long long> filled(long long working, long long loaded)
{
  const long long off = DatHeader::centre(working, loaded);
  return {std::clamp(off, 0LL, working), std::clamp(off + loaded, 0LL, working)};
}

/* Clears the voxels of a buffer of X x Y x Z that lie outside the box which
 * data of x x y x z fills when centred: those a load that replaces voxels
 * does not write. */
void clear_margins(unsigned char *data, int X, int Y, int Z, int x, int y, int z)
{
  const std::size_t row = static_cast<std::size_t>(X) * 4;
  const std::size_t plane = row * static_cast<std::size_t>(Y);
  const auto cols = filled(X, x), rows = filled(Y, y), planes = filled(Z, z);
  for(long long k = 0; k < Z; ++k)
  {
    unsigned char *p = data + static_cast<std::size_t>(k) * plane;
    if(k < planes.first || k >= planes.second || rows.first >= rows.second || cols.first >= cols.second)
    {
      std::memset(p, 0, plane);
      continue;
    }
    std::memset(p, 0, static_cast<std::size_t>(rows.first) * row);
    std::memset(p + static_cast<std::size_t>(rows.second) * row, 0,
                static_cast<std::size_t>(Y - rows.second) * row);
    if(cols.first == 0 && cols.second == X)
    {
      continue;
    }
    for(long long j = rows.first; j < rows.second; ++j)
    {
      unsigned char *r = p + static_cast<std::size_t>(j) * row;
      std::memset(r, 0, static_cast<std::size_t>(cols.first) * 4);
      std::memset(r + static_cast<std::size_t>(cols.second) * 4, 0,
                  static_cast<std::size_t>(X - cols.second) * 4);
    }
  }
}

/* Asks for large pages over a new buffer before it is first written: a
 * volume of hundreds of megabytes then takes a few hundred page faults
 * instead of some hundred thousand, which dominate its load otherwise. */
void prefer_large_pages(unsigned char *data, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
  const std::uintptr_t huge = std::uintptr_t(1) << 21;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
  if(end > begin)
  {
    /* Only advice: where it is not taken the buffer works the same. */
    (void)madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)size;
#endif
}

} // namespace

void VolumeIO::load_RAW(QString name, int mode)
{
  const QByteArray datPath = QFile::encodeName(name);
  DatHeader dat;
  dat.load_DAT(datPath.toStdString());
  vol->name = name;
  if(dat.x == 0 || dat.y == 0 || dat.z == 0)
  {
    return;
  }
  /* The header is outside input: everything it gives is checked before a
   * buffer is made, and a header that cannot be loaded leaves the volume as
   * it was. */
  std::int64_t dataBytes = 0;
  if(!volume_bytes(dat.x, dat.y, dat.z, &dataBytes))
  {
    std::printf("ERROR: RAW header %s gives no volume that can be held (x: %d, y: %d, z: %d)  "
                "[VOLIOload_RAW()]\n", datPath.constData(), dat.x, dat.y, dat.z);
    return;
  }
  if(DatHeader::voxel_bytes(dat.channels) == 0)
  {
    std::printf("ERROR: RAW header %s gives %d channels, not 1, 4 or 6  [VOLIOload_RAW()]\n",
                datPath.constData(), dat.channels);
    return;
  }

  const int old[6] = {vol->res_x, vol->res_y, vol->res_z, vol->x, vol->y, vol->z};
  auto restore = [&]() {
    vol->res_x = old[0];
    vol->res_y = old[1];
    vol->res_z = old[2];
    vol->x = old[3];
    vol->y = old[4];
    vol->z = old[5];
  };
  vol->res_x = vol->x = dat.x;
  vol->res_y = vol->y = dat.y;
  vol->res_z = vol->z = dat.z;
  fit_texture_size();
  const int X = vol->x, Y = vol->y, Z = vol->z;
  std::int64_t bytes = 0;
  std::size_t size = 0;
  const bool sized = volume_bytes(X, Y, Z, &bytes) && WlzCheckedToSize(bytes, &size);
  const bool replace = (vol->data == nullptr || mode == 1 || mode == 4);
  if(replace)
  {
    /* A buffer of the same size is used again, so that reloading a volume
     * does not hold two of them at once. */
    if(!sized || vol->data == nullptr || vol->data_size != size)
    {
      Volume fresh;
      if(!sized || !fresh.allocate_bytes(size))
      {
        restore();
        std::printf("ERROR: Volume of x: %d, y: %d, z: %d too large for memory in %s  [VOLIOload_RAW()]\n",
                    X, Y, Z, datPath.constData());
        return;
      }
      prefer_large_pages(fresh.data, size);
      std::swap(vol->data, fresh.data);
      std::swap(vol->data_size, fresh.data_size);
    }
    /* Modes 1 and 4 write every voxel of the data's box; the other modes
     * write at most some bytes of it. */
    if(mode == 1 || mode == 4)
    {
      clear_margins(vol->data, X, Y, Z, dat.x, dat.y, dat.z);
    }
    else
    {
      std::memset(vol->data, 0, size);
    }
  }
  else if(!sized || X != old[3] || Y != old[4] || Z != old[5] || vol->data_size < size)
  {
    /* A merge adds a channel to voxels that are already there; into a
     * buffer of other dimensions it would land in the wrong places. */
    restore();
    std::printf("ERROR: Cannot merge %s of x: %d, y: %d, z: %d into a volume of x: %d, y: %d, z: %d  "
                "[VOLIOload_RAW()]\n", datPath.constData(), X, Y, Z, old[3], old[4], old[5]);
    return;
  }

  const QByteArray rawPath = QFile::encodeName(raw_name(name));
  FILE *fp = open_readable_file(rawPath.constData(), "rb");
  if(fp == nullptr)
  {
    volio_fatal("ERROR: Loading RAW volume...  [VOLIOload_RAW()]\n");
  }
  std::printf("Loading RAW volume... \n");
  VolioProgress shown("\r\r Progress = %.2f");
  const long long planeOffset = DatHeader::centre(Z, dat.z);
  const long long step = dat.z / 100;
  long long mark = planeOffset;
  std::size_t missing = 0;
  for(long long k = planeOffset; k < planeOffset + dat.z; ++k)
  {
    if(k == mark)
    {
      raw_progress(shown, k - planeOffset + 1, dat.z);
      mark += step;
    }
    /* Planes that do not fit the working planes are read past. */
    unsigned char *buffer = (k >= 0 && k < Z) ? vol->data : nullptr;
    missing += dat.read_slice(static_cast<int>(k), fp, buffer, mode, Y, X);
  }
  std::fclose(fp);
  std::printf("\n");
  if(missing > 0)
  {
    std::printf("ERROR: %s holds %llu voxels fewer than its header gives  [VOLIOload_RAW()]\n",
                rawPath.constData(), static_cast<unsigned long long>(missing));
  }
}

void VolumeIO::save_RAW(QString name)
{
  if(name.length() < 4 || name.at(name.length() - 4) != QLatin1Char('.'))
  {
    name.append(QStringLiteral(".dat"));
  }
  const int X = vol->x, Y = vol->y, Z = vol->z;
  const QByteArray datPath = QFile::encodeName(name);
  const QByteArray rawPath = QFile::encodeName(raw_name(name));
  /* Written whole under a temporary name, which it takes only once every
   * byte, the flush and the close have succeeded.  A protected .raw is
   * refused before the header is written, so that the pair stays as it was. */
  VolioOutFile file(raw_name(name));
  if(file.write_protected())
  {
    std::printf("ERROR: Write-protected RAW volume %s...  [VOLIOsave_RAW()]\n", rawPath.constData());
    volio_fatal("");
  }
  DatHeader dat;
  if(!dat.save_DAT(datPath.toStdString(), X, Y, Z))
  {
    std::printf("ERROR: Writing RAW header %s...  [VOLIOsave_RAW()]\n", datPath.constData());
    volio_fatal("");
  }
  FILE *fp = file.open() ? file.stream() : nullptr;
  if(fp == nullptr)
  {
    file.cancel();
    volio_fatal("ERROR: Saving RAW volume...  [VOLIOsave_RAW()]\n");
  }
  std::printf("Saving RAW volume... \n");
  VolioProgress shown("\r\r Progress = %.2f");
  auto failed = [&]() {
    file.cancel();
    std::printf("\nERROR: Writing RAW volume %s...  [VOLIOsave_RAW()]\n", rawPath.constData());
    volio_fatal("");
  };
  const std::size_t plane = (X > 0 && Y > 0) ? static_cast<std::size_t>(X) * static_cast<std::size_t>(Y) * 4 : 0;
  const std::size_t held = (vol->data != nullptr) ? vol->data_size : 0;
  std::vector<unsigned char> padded;
  for(int k = 0; k < Z; ++k)
  {
    raw_progress(shown, k + 1, Z);
    const std::size_t start = static_cast<std::size_t>(k) * plane;
    bool ok;
    if(start + plane <= held)
    {
      ok = dat.write_slice(fp, vol->data, X, Y, k);
    }
    else
    {
      /* A buffer smaller than four bytes per voxel: what it holds, then
       * zeros, rather than whatever lies beyond it. */
      try
      {
        padded.assign(plane, 0);
      }
      catch(const std::bad_alloc &)
      {
        failed();
      }
      if(start < held)
      {
        std::memcpy(padded.data(), vol->data + start, held - start);
      }
      ok = dat.write_slice(fp, padded.data(), X, Y, 0);
    }
    if(!ok)
    {
      failed();
    }
  }
  if(!file.commit())
  {
    failed();
  }
  std::printf("\n");
}

void VolumeIO::reload_data()
{
  std::printf("Reloading Data...\n");
  switch(vol->type)
  {
    case 0:
      load_PNG(vol->name, 4);
      break;
    case 1:
      load_RAW(vol->name, 4);
      break;
    case 2:
      load_WLZ(vol->name, 4);
      break;
    default:
      break;
  }
}

void VolumeIO::load_volume()
{
  if(vol->name.length() > 1)
  {
    std::printf("Loading volume...\n");
    load_RAW(vol->name, 4);
  }
}
