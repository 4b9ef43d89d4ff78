#include "VOLIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "OpenFile.h"
#include "OwnMemoryAnswer.h"
#include "VOLIOPrivate.h"
#include "VOLIOThreads.h"
#include "WlzFile.h"

namespace {

const char *const kLoadMemoryMessage = "\nERROR: Memory Allocation failed...  [VOLIOload_WLZ()]\n";

/* A grey value as the volume stores it: through a 32-bit float and a 32-bit
 * integer, of which the low 8 bits are kept. */
inline unsigned char float_to_byte(float f)
{
  return static_cast<unsigned char>(static_cast<std::uint32_t>(volio_float_to_int(f)) & 0xffu);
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

namespace {

/* The byte a voxel outside every domain takes: the workspace's background. */
unsigned char background_byte(const WlzGreyValueWSp *ws)
{
  WlzGreyValueWSp bg = *ws;
  bg.greyValues[0] = ws->background;
  return sample_byte(&bg);
}

/* n values of the workspace's grey type from p, each as sample_byte takes
 * it, into out. */
void convert_run(unsigned char *out, WlzGreyP p, WlzGreyType t, std::size_t n)
{
  switch(t)
  {
    case WLZ_GREY_INT:
      for(std::size_t c = 0; c < n; ++c)
        out[c] = float_to_byte(static_cast<float>(p.inp[c]));
      break;
    case WLZ_GREY_SHORT:
      for(std::size_t c = 0; c < n; ++c)
        out[c] = float_to_byte(static_cast<float>(p.shp[c]));
      break;
    case WLZ_GREY_UBYTE:
      std::memcpy(out, p.ubp, n);
      break;
    case WLZ_GREY_FLOAT:
      for(std::size_t c = 0; c < n; ++c)
        out[c] = float_to_byte(p.flp[c]);
      break;
    case WLZ_GREY_DOUBLE:
      for(std::size_t c = 0; c < n; ++c)
        out[c] = float_to_byte(double_to_float(p.dbp[c]));
      break;
    default:
      break;
  }
}

/* Step one of the load: the object the file holds.  A file that cannot be
 * opened or holds no object is fatal; a read error is reported and the
 * object that came back is used. */
WlzObject *read_object(const QByteArray &path)
{
  FILE *fp = open_readable_file(path.constData(), "rb");
  if(fp == nullptr)
  {
    volio_fatal((errno == ENOMEM) ? kLoadMemoryMessage : "ERROR: Loading WLZ volume...  [VOLIOload_WLZ()]\n");
  }
  WlzErrorNum err = WLZ_ERR_NONE;
  WlzObject *obj = WlzReadObj(fp, &err);
  std::fclose(fp);
  /* Memory that ran out part-way leaves an object that lacks what the file
   * holds, unlike damage in the file, whose partial object is all there is
   * to convert. */
  if(err == WLZ_ERR_MEM_ALLOC)
  {
    WlzFreeObj(obj);
    volio_fatal(kLoadMemoryMessage);
  }
  if(err != WLZ_ERR_NONE)
  {
    std::printf("WLZ ERROR!!  [VOLIOload_WLZ()]\n");
  }
  if(obj == nullptr)
  {
    std::printf("ERROR: No WLZ object read from %s  [VOLIOload_WLZ()]\n", path.constData());
    volio_fatal("");
  }
  return obj;
}

/* Step two of the load: the box gives the volume's dimensions and memory
 * line, and the buffer is allocated.  A box that is no box, too large for
 * slices or too large for memory is fatal. */
WlzIBox3 size_volume(VolumeIO &io, WlzObject *obj, const QByteArray &path)
{
  Volume *vol = io.vol;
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
  if(x > VolumeIO::max_slice_side || y > VolumeIO::max_slice_side)
  {
    WlzFreeObj(obj);
    std::printf("ERROR: Volume of x: %d, y: %d, z: %d too large for PNG slices of at most %d pixels a side "
                "in %s  [VOLIOload_WLZ()]\n", x, y, z, VolumeIO::max_slice_side, path.constData());
    volio_fatal("");
  }
  vol->res_x = vol->x = x;
  vol->res_y = vol->y = y;
  vol->res_z = vol->z = z;
  const float mb = io.memory_size(static_cast<float>(dx) * static_cast<float>(dy) * static_cast<float>(dz),
                               "unsigned char", "MB");
  std::printf(" (memory: %.1fMB, x: %d, y: %d, z: %d)\n", static_cast<double>(mb), x, y, z);
  if(!vol->allocate())
  {
    WlzFreeObj(obj);
    std::printf("ERROR: Volume of x: %d, y: %d, z: %d too large for memory in %s  [VOLIOload_WLZ()]\n",
                x, y, z, path.constData());
    volio_fatal("");
  }
  return box;
}

/* Step three: every voxel of the box.  An object seen through no transform
 * is taken plane by plane, run by run along its domain's intervals, the
 * values of a run read in one sweep from its table; a transformed object is
 * looked up voxel by voxel.  Either way each voxel gets exactly what a
 * lookup through the workspace answers, and the column progress lines come
 * out in order. */
class Sampler
{
public:
  Sampler(Volume &vol, WlzObject *obj, const WlzIBox3 &box, int workers, const QByteArray &path)
    : vol_(vol), obj_(obj), box_(box), workers_(volio_worker_count(workers)), path_(path)
  {
  }
  ~Sampler()
  {
    for(WlzGreyValueWSp *w : ws_)
    {
      WlzGreyValueFreeWSp(w);
    }
  }
  void run();

private:
  void make_workspaces(int n);
  void touch_pages(unsigned char fill);
  bool sample_plane(WlzGreyValueWSp *g, int k);
  void sample_run(WlzGreyValueWSp *g, int plane, int line, int c0, int c1);
  bool sample_columns(WlzGreyValueWSp *g, int i0, int i1);

  Volume &vol_;
  WlzObject *obj_;
  WlzIBox3 box_;
  int workers_;
  QByteArray path_;
  std::vector<WlzGreyValueWSp *> ws_;
};

/* One workspace per worker: a lookup writes its answer into its workspace
 * and only reads the object.  An object without readable grey values, or
 * of a grey type no byte is made from, is fatal. */
void Sampler::make_workspaces(int n)
{
  while(static_cast<int>(ws_.size()) < n)
  {
    WlzErrorNum wsErr = WLZ_ERR_NONE;
    WlzGreyValueWSp *w = WlzGreyValueMakeWSp(obj_, &wsErr);
    if(w == nullptr || wsErr != WLZ_ERR_NONE || !grey_type_known(w->greyType))
    {
      if(wsErr == WLZ_ERR_MEM_ALLOC)
      {
        volio_fatal(kLoadMemoryMessage);
      }
      const bool noValues = (w == nullptr || wsErr != WLZ_ERR_NONE);
      WlzGreyValueFreeWSp(w);
      for(WlzGreyValueWSp *f : ws_)
      {
        WlzGreyValueFreeWSp(f);
      }
      ws_.clear();
      WlzFreeObj(obj_);
      vol_.release();
      if(noValues)
      {
        std::printf("ERROR: WLZ object without grey values in %s  [VOLIOload_WLZ()]\n", path_.constData());
      }
      else
      {
        std::printf("ERROR: WLZ grey type not supported in %s  [VOLIOload_WLZ()]\n", path_.constData());
      }
      volio_fatal("");
    }
    ws_.push_back(w);
  }
}

/* A fresh buffer is only address space: its pages are faulted in on first
 * touch, one at a time.  Touched here by all workers at once, plane by
 * plane, with the background, which every voxel outside the domains keeps. */
void Sampler::touch_pages(unsigned char fill)
{
  const int z = vol_.z;
  const std::size_t plane = static_cast<std::size_t>(vol_.x) * static_cast<std::size_t>(vol_.y);
  unsigned char *data = vol_.data;
  volio_run_ordered(z, std::min(workers_, z),
                    [&](int, int k) {
                      std::memset(data + static_cast<std::size_t>(k) * plane, fill, plane);
                      return true;
                    },
                    [](int, bool) { return true; });
}

void Sampler::sample_run(WlzGreyValueWSp *g, int plane, int line, int c0, int c1)
{
  unsigned char *row = vol_.data + ((static_cast<std::size_t>(plane - box_.zMin) * static_cast<std::size_t>(vol_.y) +
                                     static_cast<std::size_t>(line - box_.yMin)) *
                                    static_cast<std::size_t>(vol_.x));
  const bool is3D = (g->objType == WLZ_3D_DOMAINOBJ);
  auto lookup = [&](int c) {
    if(is3D)
    {
      WlzGreyValueGet3D(g, plane, line, c);
    }
    else
    {
      WlzGreyValueGet2D(g, line, c);
    }
  };
  lookup(c0);
  /* Ragged and rectangular tables hold a run's values side by side (the
   * workspace checked that they cover every run of the domain). */
  if(!g->bgFlag && (g->tableKind == WLZ_GREY_TAB_RAGR || g->tableKind == WLZ_GREY_TAB_RECT))
  {
    convert_run(row + (c0 - box_.xMin), g->valuePtrs[0], g->greyType, static_cast<std::size_t>(c1 - c0) + 1);
    return;
  }
  row[c0 - box_.xMin] = sample_byte(g);
  for(int c = c0 + 1; c <= c1; ++c)
  {
    lookup(c);
    row[c - box_.xMin] = sample_byte(g);
  }
}

/* Plane k of the volume: the runs of its domain inside the box. */
bool Sampler::sample_plane(WlzGreyValueWSp *g, int k)
{
  const int plane = k + box_.zMin;
  const WlzIntervalDomain *dom = nullptr;
  if(g->objType == WLZ_3D_DOMAINOBJ)
  {
    /* Only a plane with a domain and a table is read; the workspace checked
     * those, and answers the background everywhere else. */
    const WlzPlaneDomain *pd = g->domain.p;
    const WlzVoxelValues *vv = g->values.vox;
    if(plane < pd->firstPlane || plane > pd->lastPlane || plane < vv->firstPlane || plane > vv->lastPlane)
    {
      return true;
    }
    const WlzValues tab = vv->planeValues[static_cast<std::int64_t>(plane) - vv->firstPlane];
    if(tab.core == nullptr || tab.core->type == WLZ_EMPTY_OBJ)
    {
      return true;
    }
    dom = pd->domains[static_cast<std::int64_t>(plane) - pd->firstPlane].i;
  }
  else
  {
    dom = g->domain.i;  /* a 2D object has one plane, whatever its number */
  }
  if(dom == nullptr)
  {
    return true;
  }
  const int l0 = std::max(dom->firstLine, box_.yMin), l1 = std::min(dom->lastLine, box_.yMax);
  const std::int64_t lo = std::max(dom->firstCol, box_.xMin), hi = std::min(dom->lastCol, box_.xMax);
  for(int l = l0; l <= l1; ++l)
  {
    if(dom->type == WLZ_INTERVALDOMAIN_RECT)
    {
      if(lo <= hi)
      {
        sample_run(g, plane, l, static_cast<int>(lo), static_cast<int>(hi));
      }
      continue;
    }
    if(dom->type != WLZ_INTERVALDOMAIN_INTVL)
    {
      return true;
    }
    const WlzIntervalLine *ln = dom->intervalLines + (static_cast<std::int64_t>(l) - dom->firstLine);
    for(int n = 0; n < ln->nIntervals; ++n)
    {
      const std::int64_t a = std::max(lo, static_cast<std::int64_t>(dom->firstCol) + ln->intervals[n].left);
      const std::int64_t b = std::min(hi, static_cast<std::int64_t>(dom->firstCol) + ln->intervals[n].right);
      if(a <= b)
      {
        sample_run(g, plane, l, static_cast<int>(a), static_cast<int>(b));
      }
    }
  }
  return true;
}

/* Columns i0 .. i1 - 1, voxel by voxel; the plane outermost, so the
 * workspace stays on its plane and rows of the volume are written in runs. */
bool Sampler::sample_columns(WlzGreyValueWSp *g, int i0, int i1)
{
  const std::size_t sx = static_cast<std::size_t>(vol_.x), sy = static_cast<std::size_t>(vol_.y);
  for(int k = 0; k < vol_.z; ++k)
  {
    for(int j = 0; j < vol_.y; ++j)
    {
      unsigned char *row = vol_.data + (static_cast<std::size_t>(k) * sy + static_cast<std::size_t>(j)) * sx;
      for(int i = i0; i < i1; ++i)
      {
        WlzGreyValueGet(g, static_cast<double>(k) + box_.zMin, static_cast<double>(j) + box_.yMin,
                        static_cast<double>(i) + box_.xMin);
        row[i] = sample_byte(g);
      }
    }
  }
  return true;
}

void Sampler::run()
{
  const int x = vol_.x, z = vol_.z;
  make_workspaces(1);
  const bool runs = (ws_[0]->transform == nullptr) &&
                    (ws_[0]->objType == WLZ_3D_DOMAINOBJ || ws_[0]->objType == WLZ_2D_DOMAINOBJ);
  const int blockWidth = 32;
  /* Counted so that a box of nearly 2^31 columns does not overflow. */
  const int blocks = static_cast<int>((static_cast<long long>(x) + blockWidth - 1) / blockWidth);
  const int tasks = runs ? z : blocks;
  volio_share_one_heap();
  /* A workspace only for each worker that the address space has room for. */
  const int threads = volio_workers_that_fit(std::max(1, std::min(workers_, tasks)), 0);
  make_workspaces(threads);
  touch_pages(runs ? background_byte(ws_[0]) : 0);

  VolioProgress shown("\r\r      Progress = %.2f%%");
  int printed = 0;
  auto report_to = [&](int columns) {
    for(; printed < columns; ++printed)
    {
      shown.show(static_cast<double>(static_cast<float>(printed + 1) / static_cast<float>(x) * 100.0f));
    }
  };
  /* A task fails only when memory runs out in it; its planes or columns
   * would be lost, so that ends the run. */
  bool sampled = true;
  if(runs)
  {
    /* The column lines follow the planes done, in proportion. */
    sampled = volio_run_ordered(
        z, threads, [&](int w, int k) { return sample_plane(ws_[static_cast<std::size_t>(w)], k); },
        [&](int k, bool ok) {
          if(!ok)
          {
            volio_fatal_begin();
            std::fputs(kLoadMemoryMessage, stdout);
            return false;
          }
          report_to(static_cast<int>(static_cast<long long>(k + 1) * x / z));
          return true;
        });
  }
  else
  {
    sampled = volio_run_ordered(
        blocks, threads,
        [&](int w, int b) {
          const int i0 = b * blockWidth;
          return sample_columns(ws_[static_cast<std::size_t>(w)], i0, (x - i0 < blockWidth) ? x : i0 + blockWidth);
        },
        [&](int b, bool ok) {
          if(!ok)
          {
            volio_fatal_begin();
            std::fputs(kLoadMemoryMessage, stdout);
            return false;
          }
          report_to((x - b * blockWidth < blockWidth) ? x : (b + 1) * blockWidth);
          return true;
        });
  }
  if(!sampled)
  {
    volio_fatal("");
  }
  report_to(x);
}

} // namespace

void VolumeIO::load_WLZ(QString name, int)
{
  std::printf("\n   Loading WLZ volume:");
  vol->name = name;
  const QByteArray path = volio_local_path(name);
  WlzObject *obj = read_object(path);
  const WlzIBox3 box = size_volume(*this, obj, path);
  {
    Sampler sampler(*vol, obj, box, workers, path);
    sampler.run();
  }
  std::printf("\n");
  WlzFreeObj(obj);
}

void VolumeIO::save_WLZ(QString)
{
  std::printf("Saving WLZ volume...\n");
  /* Written whole or not at all: a failure at any byte, at the flush or at
   * the close is as fatal as a file that cannot be made.  A protected file
   * is refused before the object is built. */
  VolioOutFile file(QStringLiteral("test.wlz"));
  if(file.write_protected())
  {
    volio_fatal("ERROR: Write-protected WLZ volume test.wlz...  [VOLIOsave_WLZ()]\n");
  }
  const int x = vol->x, y = vol->y, z = vol->z;
  const std::size_t n = vol->voxel_count();
  std::vector<unsigned char> bytes;
  std::vector<unsigned char *> lines;
  std::vector<unsigned char **> planes;
  try
  {
    OwnMemoryAnswer answered;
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
  FILE *fp = file.open() ? file.stream() : nullptr;
  /* Without an object the writer does what it does for a missing one, and
   * its answer for that is not a failed write. */
  bool written = fp != nullptr;
  if(written)
  {
    const WlzErrorNum werr = WlzWriteObj(fp, obj);
    written = (obj == nullptr || werr == WLZ_ERR_NONE) && file.commit();
  }
  file.cancel();  /* the process ends without unwinding */
  WlzFreeObj(obj);
  if(!written)
  {
    volio_fatal("ERROR: Writting WLZ volume...  [VOLIOsave_WLZ()]\n");
  }
}

