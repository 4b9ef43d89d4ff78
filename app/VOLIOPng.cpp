#include "VOLIO.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "OwnMemoryAnswer.h"
#include "VOLIOPrivate.h"
#include "VOLIOThreads.h"

namespace {

/* Name order with runs of digits taken by their value, so that a stack of
 * more than 1000 slices (Slice999.png, Slice1000.png) comes back in plane
 * order.  Names whose numbers have the same length keep plain name order. */
bool number_order_less(const QString &a, const QString &b)
{
  auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  qsizetype i = 0, j = 0;
  while(i < a.size() && j < b.size())
  {
    if(digit(a[i]) && digit(b[j]))
    {
      qsizetype ie = i, je = j;
      while(ie < a.size() && digit(a[ie]))
      {
        ++ie;
      }
      while(je < b.size() && digit(b[je]))
      {
        ++je;
      }
      qsizetype is = i, js = j;
      while(is + 1 < ie && a[is] == QLatin1Char('0'))
      {
        ++is;
      }
      while(js + 1 < je && b[js] == QLatin1Char('0'))
      {
        ++js;
      }
      if(ie - is != je - js)
      {
        return ie - is < je - js;
      }
      for(; is < ie; ++is, ++js)
      {
        if(a[is] != b[js])
        {
          return a[is] < b[js];
        }
      }
      i = ie;
      j = je;
    }
    else
    {
      if(a[i] != b[j])
      {
        return a[i] < b[j];
      }
      ++i;
      ++j;
    }
  }
  if(i < a.size() || j < b.size())
  {
    return j < b.size() && i == a.size();
  }
  return a < b;  /* equal numbers written differently, as in a01 and a1 */
}

/* The grey value of a pixel, weighted toward green as the eye is. */
inline int pixel_grey(QRgb p)
{
  return (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
}

/* A loaded image as 32-bit pixels, so rows can be read directly. */
QImage load_png_image(const QString &file)
{
  /* The image library refuses to decode images above 256 MB by default, so
   * a large slice this module wrote would come back empty; the volume's own
   * allocation is what bounds memory here. */
  static std::once_flag unlimited;
  std::call_once(unlimited, []() { QImageReader::setAllocationLimit(0); });
  QImage img;
  img.load(file, "PNG");
  if(!img.isNull() && img.format() != QImage::Format_ARGB32 &&
     img.format() != QImage::Format_RGB32)
  {
    img = img.convertToFormat(QImage::Format_ARGB32);
  }
  return img;
}

/* The pixel at (i, j), or 0 (what the image class answers) outside it. */
inline QRgb image_pixel(const QImage &img, int i, int j)
{
  if(i < 0 || j < 0 || i >= img.width() || j >= img.height())
  {
    return 0;
  }
  return reinterpret_cast<const QRgb *>(img.constScanLine(j))[i];
}

/* Qt builds its image-plugin loader on first use and ties it to the thread
 * it takes for the main one; built first inside a worker (which happens
 * when a slice cannot be written, with no application object) it crashes.
 * So it is built here, on the calling thread, before any worker starts.
 * PNG is built into the image library, so no plugin is looked for: the
 * search of the plugin folders makes many allocations, and one that fails
 * inside it leaves Qt's objects half made, which then crash. */
void prepare_image_writers()
{
  static std::once_flag once;
  std::call_once(once, []() {
    QCoreApplication::setLibraryPaths(QStringList());
    (void)QImageWriter::supportedImageFormats();
  });
}

QString slice_name(const QString &prefix, int k)
{
  QString name = prefix + QStringLiteral("Slice");
  if(k < 10)
  {
    name += QLatin1Char('0');
  }
  if(k < 100)
  {
    name += QLatin1Char('0');
  }
  QString num;
  num.setNum(k, 10);
  return name + num + QStringLiteral(".png");
}

/* The image writer's compression setting for slices: 61 is zlib level 6,
 * its default.  Measured by bench_app_png on smooth, noisy and sparse
 * volumes, every faster level writes files of sparse objects on background
 * 5% to 30% larger (and levels 4 and 5 noisy ones up to 49% larger). */
const int kSliceCompression = 61;

/* What the PNG encoder holds for one slice beside its rows: zlib's deflate
 * state at that level (about 270 KB) and the image writer's own records. */
const std::size_t kEncoderStateBytes = std::size_t(512) << 10;

/* How a slice's write ended. */
enum class SliceWrite
{
  written,
  no_memory,   /* memory ran out on the way: the message says so */
  not_written  /* the file could not be written */
};

/* Encodes the image as PNG in memory, then writes it through a temporary
 * file that takes the name only once it is complete.  Encoding into a
 * buffer fails only where memory does (the image writer answers false and
 * may print nothing, or Qt's arrays throw), except for a plane beyond the
 * writer's side limit, which it refuses as invalid. */
SliceWrite write_png(const QImage &img, const QString &path)
{
  if(img.isNull())
  {
    return SliceWrite::not_written;
  }
  const bool within = img.width() <= VolumeIO::max_slice_side && img.height() <= VolumeIO::max_slice_side;
  const SliceWrite unencoded = within ? SliceWrite::no_memory : SliceWrite::not_written;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if(!buffer.open(QIODevice::WriteOnly))
    {
      return unencoded;
    }
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(kSliceCompression);
    if(!writer.write(img))
    {
      return unencoded;
    }
  }
  VolioOutFile file(path);
  return (file.open() && file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && file.commit())
             ? SliceWrite::written
             : SliceWrite::not_written;
}
} // namespace

void VolumeIO::save_PNGstack(QString folder)
{
  std::printf("\r\r");
  std::printf("\n   Saving PNG stack:");
  std::printf("\n   Saving PNG stack:");
  if(vol == nullptr || vol->data == nullptr)
  {
    return;
  }
  const int x = vol->x, y = vol->y, z = vol->z;
  const std::size_t count = vol->voxel_count();
  /* Nothing to draw, or a buffer that does not hold one byte per voxel. */
  if(count == 0 || count == SIZE_MAX || vol->data_size < count)
  {
    return;
  }
  const QString prefix = folder + QStringLiteral("/");
  const std::size_t plane = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
  /* The workers' image buffers (four bytes a pixel) together take no more
   * than the volume itself or 1 GB, whichever is more, so that huge planes
   * do not run out of memory where one worker would not. */
  const std::size_t budget = std::max(count, static_cast<std::size_t>(1) << 30);
  const std::size_t fit = budget / (plane * sizeof(QRgb));
  /* Under an address-space limit, only the workers that fit are given a
   * buffer: each holds its image, the encoded slice as it grows (up to
   * twice the three bytes a pixel of an incompressible one) and the
   * encoder's own state. */
  const std::size_t per_worker = plane * sizeof(QRgb) + 2 * 3 * plane + kEncoderStateBytes;
  volio_share_one_heap();
  const int threads = volio_workers_that_fit(
      static_cast<int>(std::max<std::size_t>(
          1, std::min<std::size_t>(fit, static_cast<std::size_t>(std::min(volio_worker_count(workers), z))))),
      per_worker);
  std::vector<QString> names;
  /* Set by the task of a slice that failed for want of memory. */
  std::vector<unsigned char> no_memory;
  try
  {
    {
      OwnMemoryAnswer answered;
      names.resize(static_cast<std::size_t>(z));
      no_memory.resize(static_cast<std::size_t>(z));
    }
    for(int k = 0; k < z; ++k)
    {
      names[static_cast<std::size_t>(k)] = slice_name(prefix, k);
    }
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal("\nERROR: Memory Allocation failed...  [VOLIOsave_PNGstack()]\n");
  }
  /* Whatever under a slice's name would stop the stack at its turn stops it
   * before any slice is written, so that the stack is left as it was rather
   * than part-way rewritten. */
  for(const QString &name : names)
  {
    const VolioOutFile::Obstacle obstacle = VolioOutFile(name).obstacle();
    if(obstacle == VolioOutFile::Obstacle::folder)
    {
      std::printf("\nERROR: Folder in place of PNG slice %s...  [VOLIOsave_PNGstack()]\n", name.toLocal8Bit().constData());
      volio_fatal("");
    }
    if(obstacle == VolioOutFile::Obstacle::write_protected)
    {
      std::printf("\nERROR: Write-protected PNG slice %s...  [VOLIOsave_PNGstack()]\n", name.toLocal8Bit().constData());
      volio_fatal("");
    }
  }
  /* One image buffer per worker; the image class is reentrant, not shared. */
  std::vector<std::vector<QRgb>> buffers;
  try
  {
    {
      OwnMemoryAnswer answered;
      buffers.resize(static_cast<std::size_t>(threads));
      for(std::vector<QRgb> &b : buffers)
      {
        b.resize(plane);
      }
    }
    prepare_image_writers();
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal("\nERROR: Memory Allocation failed...  [VOLIOsave_PNGstack()]\n");
  }
  const unsigned char *data = vol->data;
  auto encode = [&](int w, int k) -> bool {
    QRgb *buf = buffers[static_cast<std::size_t>(w)].data();
    const unsigned char *src = data + static_cast<std::size_t>(z - 1 - k) * plane;
    for(std::size_t v = 0; v < plane; ++v)
    {
      buf[v] = 0xff000000u | (0x010101u * src[v]);
    }
    SliceWrite result;
    try
    {
      QImage img(reinterpret_cast<uchar *>(buf), x, y,
                 static_cast<qsizetype>(x) * 4, QImage::Format_RGB32);
      result = write_png(img, names[static_cast<std::size_t>(k)]);
    }
    catch(const std::bad_alloc &)
    {
      result = SliceWrite::no_memory;
    }
    /* Read by report after the pool has recorded the task's end. */
    no_memory[static_cast<std::size_t>(k)] = (result == SliceWrite::no_memory);
    return result == SliceWrite::written;
  };
  VolioProgress shown("\r\r      Progress = %.2f%%");
  auto report = [&](int k, bool ok) -> bool {
    if(!ok)
    {
      /* The run ends with this slice: no other thread prints from here. */
      volio_fatal_begin();
    }
    shown.show(static_cast<double>(static_cast<float>(k + 1) / static_cast<float>(z) * 100.0f));
    if(!ok && no_memory[static_cast<std::size_t>(k)])
    {
      std::printf("\nERROR: Memory Allocation failed...  [VOLIOsave_PNGstack()]\n");
    }
    else if(!ok)
    {
      std::printf("\nERROR: Writing PNG slice %s...  [VOLIOsave_PNGstack()]\n",
                  names[static_cast<std::size_t>(k)].toLocal8Bit().constData());
    }
    return ok;
  };
  if(!volio_run_ordered(z, threads, encode, report))
  {
    buffers.clear();
    volio_fatal("");
  }
  std::printf("\n");
}

void VolumeIO::load_PNG(QString folder, int mode)
{
  QDir dir;
  dir.setSorting(QDir::Name);
  dir.setNameFilters(QStringList() << QStringLiteral("*.png"));
  /* The files are the folder's entries, whether or not its name ends in
   * "/"; when the folder cannot be entered the working folder is listed and
   * the name is only a prefix. */
  const bool entered = dir.cd(folder);
  const QString prefix = (entered && !folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
                             ? folder + QStringLiteral("/") : folder;
  vol->name = folder;
  QStringList entries = dir.entryList();
  std::stable_sort(entries.begin(), entries.end(), number_order_less);
  const int c = static_cast<int>(entries.size());
  if(c == 0)
  {
    volio_fatal("ERROR: Loading PNG volume...  [VOLIOload_PNG()]\n");
  }
  {
    const QImage first = load_png_image(prefix + entries.at(0));
    vol->res_x = vol->x = first.width();
    vol->res_y = vol->y = first.height();
    vol->res_z = vol->z = c;
  }
  fit_texture_size();
  const std::size_t n = vol->voxel_count();
  const std::size_t bytes = (n <= SIZE_MAX / 4) ? n * 4 : SIZE_MAX;
  /* A merge keeps the buffer only when it holds the new working size. */
  if(vol->data == nullptr || mode == 1 || mode == 4 || vol->data_size < bytes)
  {
    if(!vol->allocate_bytes(bytes))
    {
      volio_fatal("Memory Allocation failed, load_PNG()\n");
    }
    std::memset(vol->data, 0, bytes);
  }
  std::printf("Loading PNG volume... \n");
  const int x = vol->x, y = vol->y;
  /* Fewer planes than files only when the texture limit cut z. */
  const int planes = std::min(c, vol->z);
  VolioProgress shown("\r\r Progress = %.2f");
  for(int k = 0; k < c; ++k)
  {
    shown.show(static_cast<double>(static_cast<float>(k + 1) / static_cast<float>(c) * 100.0f));
    const QImage img = load_png_image(prefix + entries.at(c - 1 - k));
    if(k >= planes)
    {
      continue;
    }
    for(int j = 0; j < y; ++j)
    {
      unsigned char *row = vol->data +
          ((static_cast<std::size_t>(k) * static_cast<std::size_t>(y) + static_cast<std::size_t>(j)) *
           static_cast<std::size_t>(x)) * 4;
      for(int i = 0; i < x; ++i)
      {
        const QRgb p = image_pixel(img, i, j);
        const unsigned char g = static_cast<unsigned char>(pixel_grey(p));
        unsigned char *v = row + static_cast<std::size_t>(i) * 4;
        switch(mode)
        {
          case 1:
            v[0] = g;
            v[3] = g;
            break;
          case 2:
            v[1] = g;
            v[3] = std::max(v[3], g);
            break;
          case 3:
            v[2] = g;
            v[3] = std::max(v[3], g);
            break;
          case 4:
            v[0] = static_cast<unsigned char>(qRed(p));
            v[1] = static_cast<unsigned char>(qGreen(p));
            v[2] = static_cast<unsigned char>(qBlue(p));
            v[3] = g;
            break;
          case 5:
            v[0] = v[1] = v[2] = v[3] = g;
            break;
          default:
            break;
        }
      }
    }
  }
  std::printf("\n");
}

void VolumeIO::load_singlePNG(QString name, int)
{
  std::printf("Loading PNG Image\n");
  const QImage img = load_png_image(name);
  vol->res_x = vol->x = img.width();
  vol->res_y = vol->y = img.height();
  vol->res_z = vol->z = 1;
  const std::size_t n = vol->voxel_count();
  if(!vol->allocate_bytes((n <= SIZE_MAX / 4) ? n * 4 : SIZE_MAX))
  {
    volio_fatal("Memory Allocation failed, load_singlePNG()\n");
  }
  for(int j = 0; j < vol->y; ++j)
  {
    for(int i = 0; i < vol->x; ++i)
    {
      const unsigned char g = static_cast<unsigned char>(pixel_grey(image_pixel(img, i, j)));
      unsigned char *v = vol->data +
          (static_cast<std::size_t>(j) * static_cast<std::size_t>(vol->x) + static_cast<std::size_t>(i)) * 4;
      v[0] = v[1] = v[2] = v[3] = g;
    }
  }
}

void VolumeIO::save_singlePNG(QString name, int)
{
  std::printf("Saving PNG Image\n");
  if(VolioOutFile(name).write_protected())
  {
    std::printf("ERROR: Write-protected PNG image %s...  [VOLIOsave_singlePNG()]\n", volio_local_path(name).constData());
    volio_fatal("");
  }
  QImage img(std::max(0, vol->res_x), std::max(0, vol->res_y), QImage::Format_ARGB32);
  for(int j = 0; j < img.height(); ++j)
  {
    QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(j));
    for(int i = 0; i < img.width(); ++i)
    {
      /* Indexed with the working dimensions; a voxel past the buffer is 0. */
      const std::size_t at =
          (static_cast<std::size_t>(j) * static_cast<std::size_t>(std::max(0, vol->x)) +
           static_cast<std::size_t>(i)) * 4;
      const int g = (vol->data != nullptr && i < vol->x && at < vol->data_size) ? vol->data[at] : 0;
      row[i] = qRgba(g, g, g, 255);
    }
  }
  /* A lost image is not kept quiet, as a lost slice is not. */
  const SliceWrite result = write_png(img, name);
  if(result == SliceWrite::no_memory)
  {
    volio_fatal("ERROR: Memory Allocation failed...  [VOLIOsave_singlePNG()]\n");
  }
  if(result != SliceWrite::written)
  {
    std::printf("ERROR: Writing PNG image %s...  [VOLIOsave_singlePNG()]\n", volio_local_path(name).constData());
    volio_fatal("");
  }
}

