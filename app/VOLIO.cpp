#include "VOLIO.h"

#include <GL/gl.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlatformConsole.h"
#include "VOLIOPrivate.h"
#include "WlzFile.h"

namespace {

/* Runs task(worker, t) for every t in [0, n) on up to `threads` workers and
 * calls done(t, ok) on the calling thread for t in increasing order, each as
 * soon as task t has finished.  So whatever done prints comes out exactly as
 * in a sequential run.  When done returns false no further task is started;
 * the call returns once every running task has finished. */
template <class Task, class Done>
bool run_ordered(int n, int threads, Task task, Done done)
{
  if(n <= 0)
  {
    return true;
  }
  threads = std::max(1, std::min(threads, n));
  auto sequential = [&]() -> bool {
    for(int t = 0; t < n; ++t)
    {
      if(!done(t, task(0, t)))
      {
        return false;
      }
    }
    return true;
  };
  if(threads == 1)
  {
    return sequential();
  }
  std::vector<unsigned char> status(static_cast<std::size_t>(n), 0);
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<int> next(0);
  std::atomic<bool> stop(false);
  auto worker = [&](int w) {
    for(;;)
    {
      if(stop.load())
      {
        return;
      }
      const int t = next.fetch_add(1);
      if(t >= n)
      {
        return;
      }
      const bool ok = task(w, t);
      {
        std::lock_guard<std::mutex> g(lock);
        status[static_cast<std::size_t>(t)] = ok ? 1 : 2;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for(int w = 0; w < threads; ++w)
  {
    /* The system may refuse a thread: fewer threads only means fewer hands,
     * and with none at all the work is done here. */
    try
    {
      pool.emplace_back(worker, w);
    }
    catch(const std::system_error &)
    {
      break;
    }
  }
  if(pool.empty())
  {
    return sequential();
  }
  bool all = true;
  for(int t = 0; t < n; ++t)
  {
    unsigned char st;
    {
      std::unique_lock<std::mutex> g(lock);
      changed.wait(g, [&]() { return status[static_cast<std::size_t>(t)] != 0; });
      st = status[static_cast<std::size_t>(t)];
    }
    if(!done(t, st == 1))
    {
      stop.store(true);
      all = false;
      break;
    }
  }
  for(std::thread &th : pool)
  {
    th.join();
  }
  return all;
}

int worker_count(int requested)
{
  if(requested > 0)
  {
    return requested;
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw ? static_cast<int>(hw) : 1;
}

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
 * So it is built here, on the calling thread, before any worker starts. */
void prepare_image_writers()
{
  static std::once_flag once;
  std::call_once(once, []() { (void)QImageWriter::supportedImageFormats(); });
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

/* Encodes the image as PNG in memory, then writes it through a temporary
 * file that takes the name only once it is complete. */
bool write_png(const QImage &img, const QString &path)
{
  if(img.isNull())
  {
    return false;
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if(!buffer.open(QIODevice::WriteOnly))
    {
      return false;
    }
    QImageWriter writer(&buffer, "PNG");
    if(!writer.write(img))
    {
      return false;
    }
  }
  VolioOutFile file(path);
  return file.open() && file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && file.commit();
}

/* Opens a regular file for binary reading, or answers NULL.  The open does
 * not wait, so a FIFO (also behind a link) cannot hang the run; it, a folder,
 * a device or any other entry that is not a regular file holds no object and
 * counts as a file that cannot be opened. */
FILE *open_regular(const QByteArray &path)
{
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if(fd < 0)
  {
    return nullptr;
  }
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  FILE *fp = nullptr;
  if(fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags != -1 &&
     fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1)
  {
    fp = fdopen(fd, "rb");
  }
  if(fp == nullptr)
  {
    ::close(fd);
  }
  return fp;
}

/* A grey value as the volume stores it: through a 32-bit float, truncated
 * toward zero to a 32-bit integer (anything outside that range, and NaN,
 * gives the integer -2147483648), of which the low 8 bits are kept. */
inline std::int32_t float_to_int(float f)
{
  if(f >= -2147483648.0f && f < 2147483648.0f)
  {
    return static_cast<std::int32_t>(f);
  }
  return INT32_MIN;
}

inline unsigned char float_to_byte(float f)
{
  return static_cast<unsigned char>(static_cast<std::uint32_t>(float_to_int(f)) & 0xffu);
}

inline float double_to_float(double d)
{
  /* Beyond float's range the value is out of the integer range anyway. */
  if(!(d >= -3.4e38 && d <= 3.4e38))
  {
    return (d < 0.0) ? -3.4e38f : 3.4e38f;
  }
  return static_cast<float>(d);
}

/* The grey type can be converted to a byte. */
inline bool grey_type_known(WlzGreyType t)
{
  return t == WLZ_GREY_INT || t == WLZ_GREY_SHORT || t == WLZ_GREY_UBYTE ||
         t == WLZ_GREY_FLOAT || t == WLZ_GREY_DOUBLE;
}

inline unsigned char sample_byte(const WlzGreyValueWSp *ws)
{
  const WlzGreyV &v = ws->greyValues[0];
  switch(ws->greyType)
  {
    case WLZ_GREY_INT:
      return float_to_byte(static_cast<float>(v.inv));
    case WLZ_GREY_SHORT:
      return float_to_byte(static_cast<float>(v.shv));
    case WLZ_GREY_UBYTE:
      return v.ubv;
    case WLZ_GREY_FLOAT:
      return float_to_byte(v.flv);
    case WLZ_GREY_DOUBLE:
      return float_to_byte(double_to_float(v.dbv));
    default:
      return 0;
  }
}

} // namespace

void volio_fatal(const char *message)
{
  std::fputs(message, stdout);
  std::fflush(stdout);
  PlatformPause();
  std::exit(1);
}

void VolioProgress::show(double value)
{
  char text[sizeof last_];
  std::snprintf(text, sizeof text, format_, value);
  std::fputs(text, stdout);
  if(!shown_ || std::strcmp(text, last_) != 0)
  {
    std::fflush(stdout);
    std::memcpy(last_, text, sizeof last_);
    shown_ = true;
  }
}

namespace {

/* The percentage that progress shows last, per thread; the first and the
 * last step of an operation are always flushed. */
thread_local int shown_percent = INT32_MIN;

void show_percent(int percent, bool edge)
{
  std::printf("\r\r %d.0%%", percent);
  if(edge || percent != shown_percent)
  {
    std::fflush(stdout);
    shown_percent = percent;
  }
}

} // namespace

void progress(float i, float n)
{
  if(n == 0.0f)
  {
    return;
  }
  const float c = i + 1.0f;
  if(float_to_int(c * 100.0f) % 100 == 0)
  {
    show_percent(static_cast<int>(float_to_int((c / n) * 100.0f + 0.5f)), c <= 1.0f || c >= n);
  }
  else if(c == n)
  {
    std::printf("\n");
  }
}

void progress(int i, int n)
{
  if(n == 0)
  {
    return;
  }
  /* Every whole step is a multiple of 100 once scaled, so each one prints;
   * the percentage is formed in float as in the other variant. */
  const long long c = static_cast<long long>(i) + 1;
  show_percent(static_cast<int>(float_to_int((static_cast<float>(c) / static_cast<float>(n)) * 100.0f + 0.5f)),
               c <= 1 || c >= n);
}

VolumeIO::VolumeIO() : scale(1.0f), vol(nullptr), workers(0)
{
}

VolumeIO::~VolumeIO()
{
}

float VolumeIO::memory_size(float count, const char *type, const char *unit)
{
  struct Named { const char *name; int bytes; };
  static const Named types[] = {
    {"char", 1}, {"unsigned char", 1}, {"signed char", 1},
    {"short", 2}, {"unsigned short", 2},
    {"int", 4}, {"unsigned int", 4}, {"long", 4}, {"unsigned long", 4},
    {"float", 4}, {"double", 8}, {"long double", 8}};
  int size = 0;
  for(const Named &t : types)
  {
    if(type != nullptr && std::strcmp(type, t.name) == 0)
    {
      size = t.bytes;
      break;
    }
  }
  if(size == 0)
  {
    std::cout << "ERROR: no correct type supplied... [memory_size()]" << std::endl;
    return -1.0f;
  }
  const float bytes = count * static_cast<float>(size);
  const char *u = (unit != nullptr) ? unit : "";
  if(std::strcmp(u, "bits") == 0)
  {
    return bytes * 8.0f;
  }
  if(std::strcmp(u, "bytes") == 0)
  {
    return bytes;
  }
  if(std::strcmp(u, "Kb") == 0)
  {
    return bytes * 0.0009765625f;
  }
  if(std::strcmp(u, "MB") == 0)
  {
    return bytes / 1048576.0f;
  }
  if(std::strcmp(u, "GB") == 0)
  {
    return bytes / 1073741824.0f;
  }
  if(std::strcmp(u, "TB") == 0)
  {
    return static_cast<float>(static_cast<double>(bytes) / 1099511627776.0);
  }
  std::cout << "ERROR: no correct units supplied... [memory_size()]" << std::endl;
  return -1.0f;
}

int VolumeIO::max_texture_size()
{
  /* Without a current context the query leaves the value as it is. */
  GLint limit = 0;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
  return static_cast<int>(limit);
}

static int fit_dimension(int v, int limit)
{
  for(int step = 32; step <= 512; step *= 2)
  {
    if(v <= step)
    {
      return step;
    }
  }
  /* Above 512 only a known limit caps the size; with no context to ask the
   * dimension stays, rather than collapsing to nothing. */
  if(limit > 0 && v > limit)
  {
    return limit;
  }
  return v;
}

void VolumeIO::fit_texture_size(int limit)
{
  if(vol == nullptr)
  {
    return;
  }
  vol->x = fit_dimension(vol->x, limit);
  vol->y = fit_dimension(vol->y, limit);
  vol->z = fit_dimension(vol->z, limit);
}

void VolumeIO::fit_texture_size()
{
  fit_texture_size(max_texture_size());
}

int VolumeIO::floor_pow2(int n)
{
  if(n <= 0)
  {
    return 0;
  }
  int shifts = -1;
  while(n != 0)
  {
    n >>= 1;
    ++shifts;
  }
  return 1 << shifts;
}

void VolumeIO::save_OBJ(QString name)
{
  std::printf("Saving OBJ surface... \n");
  if(name.length() < 4 || name.at(name.length() - 4) != QLatin1Char('.'))
  {
    name.append(QStringLiteral(".obj"));
  }
  std::printf("\n");
}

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
  const int threads = static_cast<int>(std::max<std::size_t>(
      1, std::min<std::size_t>(fit, static_cast<std::size_t>(std::min(worker_count(workers), z)))));
  /* One image buffer per worker; the image class is reentrant, not shared. */
  std::vector<std::vector<QRgb>> buffers(static_cast<std::size_t>(threads));
  try
  {
    for(std::vector<QRgb> &b : buffers)
    {
      b.resize(plane);
    }
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal("\nERROR: Memory Allocation failed...  [VOLIOsave_PNGstack()]\n");
  }
  std::vector<QString> names(static_cast<std::size_t>(z));
  for(int k = 0; k < z; ++k)
  {
    names[static_cast<std::size_t>(k)] = slice_name(prefix, k);
  }
  const unsigned char *data = vol->data;
  auto encode = [&](int w, int k) -> bool {
    QRgb *buf = buffers[static_cast<std::size_t>(w)].data();
    const unsigned char *src = data + static_cast<std::size_t>(z - 1 - k) * plane;
    for(std::size_t v = 0; v < plane; ++v)
    {
      buf[v] = 0xff000000u | (0x010101u * src[v]);
    }
    QImage img(reinterpret_cast<uchar *>(buf), x, y,
               static_cast<qsizetype>(x) * 4, QImage::Format_RGB32);
    return write_png(img, names[static_cast<std::size_t>(k)]);
  };
  VolioProgress shown("\r\r      Progress = %.2f%%");
  auto report = [&](int k, bool ok) -> bool {
    shown.show(static_cast<double>(static_cast<float>(k + 1) / static_cast<float>(z) * 100.0f));
    if(!ok)
    {
      std::printf("\nERROR: Writing PNG slice %s...  [VOLIOsave_PNGstack()]\n",
                  names[static_cast<std::size_t>(k)].toLocal8Bit().constData());
    }
    return ok;
  };
  prepare_image_writers();
  if(!run_ordered(z, threads, encode, report))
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
  if(!write_png(img, name))
  {
    std::printf("ERROR: Writing PNG image %s...  [VOLIOsave_singlePNG()]\n", volio_local_path(name).constData());
    volio_fatal("");
  }
}

void VolumeIO::load_WLZ(QString name, int)
{
  std::printf("\n   Loading WLZ volume:");
  vol->name = name;
  const QByteArray path = volio_local_path(name);
  FILE *fp = open_regular(path);
  if(fp == nullptr)
  {
    volio_fatal("ERROR: Loading WLZ volume...  [VOLIOload_WLZ()]\n");
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzReadObj(fp, &err);
  if(err != WLZ_ERR_NONE)
  {
    std::printf("WLZ ERROR!!  [VOLIOload_WLZ()]\n");
  }
  std::fclose(fp);
  if(obj == nullptr)
  {
    std::printf("ERROR: No WLZ object read from %s  [VOLIOload_WLZ()]\n", path.constData());
    volio_fatal("");
  }

  WlzErrorNum boxErr = WLZ_ERR_NONE;
  const WlzIBox3 box = WlzBoundingBox3I(obj, &boxErr);
  const long long dx = static_cast<long long>(box.xMax) - box.xMin + 1;
  const long long dy = static_cast<long long>(box.yMax) - box.yMin + 1;
  const long long dz = static_cast<long long>(box.zMax) - box.zMin + 1;
  if(boxErr != WLZ_ERR_NONE || dx < 1 || dy < 1 || dz < 1 ||
     dx > INT32_MAX || dy > INT32_MAX || dz > INT32_MAX)
  {
    WlzFreeObj(obj);
    std::printf("ERROR: WLZ object without a valid bounding box in %s  [VOLIOload_WLZ()]\n",
                path.constData());
    volio_fatal("");
  }
  const int x = static_cast<int>(dx), y = static_cast<int>(dy), z = static_cast<int>(dz);
  /* Planes wider or higher than the PNG writer takes can never be written
   * as slices: refused before a byte is allocated or sampled. */
  if(x > max_slice_side || y > max_slice_side)
  {
    WlzFreeObj(obj);
    std::printf("ERROR: Volume of x: %d, y: %d, z: %d too large for PNG slices of at most %d pixels a side "
                "in %s  [VOLIOload_WLZ()]\n", x, y, z, max_slice_side, path.constData());
    volio_fatal("");
  }
  vol->res_x = vol->x = x;
  vol->res_y = vol->y = y;
  vol->res_z = vol->z = z;
  const float mb = memory_size(static_cast<float>(dx) * static_cast<float>(dy) * static_cast<float>(dz),
                               "unsigned char", "MB");
  std::printf(" (memory: %.1fMB, x: %d, y: %d, z: %d)\n", static_cast<double>(mb), x, y, z);
  if(!vol->allocate())
  {
    WlzFreeObj(obj);
    std::printf("ERROR: Volume of x: %d, y: %d, z: %d too large for memory in %s  [VOLIOload_WLZ()]\n",
                x, y, z, path.constData());
    volio_fatal("");
  }

  /* One workspace per worker: a lookup writes its answer into its workspace,
   * and only reads the object. */
  const int blockWidth = 32;
  /* Counted so that a box of nearly 2^31 columns does not overflow. */
  const int blocks = static_cast<int>((static_cast<long long>(x) + blockWidth - 1) / blockWidth);
  auto block_end = [&](int b) -> int {
    const int i0 = b * blockWidth;
    return (x - i0 < blockWidth) ? x : i0 + blockWidth;
  };
  const int threads = std::max(1, std::min(worker_count(workers), blocks));
  std::vector<WlzGreyValueWSp *> ws(static_cast<std::size_t>(threads), nullptr);
  for(WlzGreyValueWSp *&w : ws)
  {
    WlzErrorNum wsErr = WLZ_ERR_NONE;
    w = WlzGreyValueMakeWSp(obj, &wsErr);
    if(w == nullptr || wsErr != WLZ_ERR_NONE || !grey_type_known(w->greyType))
    {
      const bool noValues = (w == nullptr || wsErr != WLZ_ERR_NONE);
      for(WlzGreyValueWSp *f : ws)
      {
        WlzGreyValueFreeWSp(f);
      }
      WlzFreeObj(obj);
      vol->release();
      if(noValues)
      {
        std::printf("ERROR: WLZ object without grey values in %s  [VOLIOload_WLZ()]\n", path.constData());
      }
      else
      {
        std::printf("ERROR: WLZ grey type not supported in %s  [VOLIOload_WLZ()]\n", path.constData());
      }
      volio_fatal("");
    }
  }

  /* Columns go in blocks; inside a block the plane is outermost, so the
   * workspace stays on its plane and rows of the volume are written in runs.
   * Each column's progress line is printed, in order, once it is done. */
  unsigned char *data = vol->data;
  const std::size_t sx = static_cast<std::size_t>(x), sy = static_cast<std::size_t>(y);
  const int xMin = box.xMin, yMin = box.yMin, zMin = box.zMin;
  auto sample = [&](int w, int b) -> bool {
    WlzGreyValueWSp *g = ws[static_cast<std::size_t>(w)];
    const int i0 = b * blockWidth;
    const int i1 = block_end(b);
    for(int k = 0; k < z; ++k)
    {
      for(int j = 0; j < y; ++j)
      {
        unsigned char *row = data + (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
        for(int i = i0; i < i1; ++i)
        {
          WlzGreyValueGet(g, static_cast<double>(k) + zMin, static_cast<double>(j) + yMin,
                          static_cast<double>(i) + xMin);
          row[i] = sample_byte(g);
        }
      }
    }
    return true;
  };
  VolioProgress shown("\r\r      Progress = %.2f%%");
  auto report = [&](int b, bool) -> bool {
    const int i1 = block_end(b);
    for(int i = b * blockWidth; i < i1; ++i)
    {
      shown.show(static_cast<double>(static_cast<float>(i + 1) / static_cast<float>(x) * 100.0f));
    }
    return true;
  };
  run_ordered(blocks, threads, sample, report);
  std::printf("\n");
  for(WlzGreyValueWSp *w : ws)
  {
    WlzGreyValueFreeWSp(w);
  }
  WlzFreeObj(obj);
}

void VolumeIO::save_WLZ(QString)
{
  std::printf("Saving WLZ volume...\n");
  const int x = vol->x, y = vol->y, z = vol->z;
  const std::size_t n = vol->voxel_count();
  std::vector<unsigned char> bytes;
  std::vector<unsigned char *> lines;
  std::vector<unsigned char **> planes;
  try
  {
    bytes.resize(n ? n : 1, 0);
    lines.resize(static_cast<std::size_t>(std::max(1, z)) * static_cast<std::size_t>(std::max(1, y)));
    planes.resize(static_cast<std::size_t>(std::max(1, z)));
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal("ERROR: Memory Allocation failed...  [VOLIOsave_WLZ()]\n");
  }
  /* Alpha of every voxel; a buffer of fewer than four bytes per voxel gives
   * 0 for the voxels it does not hold. */
  if(vol->data != nullptr)
  {
    const std::size_t held = vol->data_size / 4;
    const std::size_t m = std::min(n, held);
    for(std::size_t v = 0; v < m; ++v)
    {
      bytes[v] = vol->data[v * 4 + 3];
    }
  }
  for(std::size_t k = 0; k < planes.size(); ++k)
  {
    planes[k] = lines.data() + k * static_cast<std::size_t>(std::max(1, y));
    for(std::size_t j = 0; j < static_cast<std::size_t>(std::max(1, y)); ++j)
    {
      planes[k][j] = bytes.data() + (k * static_cast<std::size_t>(std::max(1, y)) + j) *
                                        static_cast<std::size_t>(std::max(1, x));
    }
  }
  WlzIVertex3 size;
  size.vtX = x;
  size.vtY = y;
  size.vtZ = z;
  WlzIVertex3 origin;
  origin.vtX = x / 2;
  origin.vtY = y / 2;
  origin.vtZ = z / 2;
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzFromUByteArray3D(size, planes.data(), origin, &err);
  if(err != WLZ_ERR_NONE)
  {
    std::printf("WLZ ERROR!!  [VOLIOsave_WLZ()]\n");
  }
  /* Written whole or not at all: a failure at any byte, at the flush or at
   * the close is as fatal as a file that cannot be made. */
  VolioOutFile file(QStringLiteral("test.wlz"));
  FILE *fp = file.open() ? file.stream() : nullptr;
  /* Without an object the writer does what it does for a missing one, and
   * its answer for that is not a failed write. */
  bool written = fp != nullptr;
  if(written)
  {
    const WlzErrorNum werr = WlzWriteObj(fp, obj);
    written = (obj == nullptr || werr == WLZ_ERR_NONE) && file.commit();
  }
  WlzFreeObj(obj);
  if(!written)
  {
    volio_fatal("ERROR: Writting WLZ volume...  [VOLIOsave_WLZ()]\n");
  }
}
