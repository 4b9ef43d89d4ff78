// The slices' PNG compression setting: encodes slices of three kinds of
// 512 x 512 volume (smooth, noisy, and sparse objects on background) at the
// image writer's default and at every zlib level, and prints the time and
// size per setting, each beside the default's.  The setting to use is the
// fastest whose files are at most 5% larger than the default's on every kind.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const int kSide = 512, kSlices = 6;

// Plane k of a volume of the given kind, as opaque grey pixels.
QImage slice(int kind, int k)
{
  QImage img(kSide, kSide, QImage::Format_RGB32);
  std::uint32_t seed = 977u * static_cast<std::uint32_t>(k + 1) + static_cast<std::uint32_t>(kind);
  for(int j = 0; j < kSide; ++j)
  {
    QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(j));
    for(int i = 0; i < kSide; ++i)
    {
      seed = seed * 1664525u + 1013904223u;
      const double dx = (i - kSide / 2.0) / kSide, dy = (j - kSide / 2.0) / kSide;
      const double r = std::sqrt(dx * dx + dy * dy);
      double v;
      if(kind == 0)  // smooth: shading with a little grain
        v = 120 + 90 * std::cos(r * 9 + k * 0.05) + 20 * std::sin(i * 0.05) + (seed >> 30);
      else if(kind == 1)  // noisy: the same under strong noise
        v = 120 + 60 * std::cos(r * 9 + k * 0.05) + static_cast<double>(seed >> 26) - 32;
      else  // sparse: a few bright blobs on a flat background
      {
        v = 0;
        for(int b = 0; b < 5; ++b)
        {
          const double cx = 0.2 + 0.15 * b, cy = 0.3 + 0.1 * ((b * 3) % 5);
          const double d = std::hypot(i / double(kSide) - cx, j / double(kSide) - cy);
          if(d < 0.04 + 0.005 * b)
            v = 150 + 80 * (1 - d / 0.06) + (seed >> 29);
        }
      }
      const int g = static_cast<int>(std::max(0.0, std::min(255.0, v)));
      row[i] = qRgb(g, g, g);
    }
  }
  return img;
}

// The image writer's compression setting that gives zlib level `level`.
int compression_for_level(int level)
{
  return (level * 91 + 8) / 9;
}

struct Cost { double seconds; long long bytes; };

Cost encode(const std::vector<QImage> &slices, int compression)
{
  Cost best{1e30, 0};
  for(int rep = 0; rep < 2; ++rep)
  {
    long long bytes = 0;
    const double t0 = now();
    for(const QImage &img : slices)
    {
      QByteArray out;
      QBuffer buffer(&out);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, "PNG");
      writer.setCompression(compression);
      writer.write(img);
      bytes += out.size();
    }
    best.seconds = std::min(best.seconds, now() - t0);
    best.bytes = bytes;
  }
  return best;
}

}  // namespace

int main()
{
  const char *kinds[] = {"smooth", "noisy", "sparse"};
  std::vector<std::vector<QImage>> volumes(3);
  for(int kind = 0; kind < 3; ++kind)
    for(int k = 0; k < kSlices; ++k)
      volumes[static_cast<std::size_t>(kind)].push_back(slice(kind, k));

  std::printf("bench_app_png: %d slices of %d x %d per kind; time and size relative to the default setting\n",
              kSlices, kSide, kSide);
  std::printf("%-10s", "setting");
  for(const char *k : kinds)
    std::printf(" | %-6s  time     size    ", k);
  std::printf(" | total time\n");
  // Setting -1 is the writer's default; then zlib levels 0 to 9.
  std::vector<std::vector<Cost>> costs;
  for(int level = -1; level <= 9; ++level)
  {
    std::vector<Cost> row;
    for(int kind = 0; kind < 3; ++kind)
      row.push_back(encode(volumes[static_cast<std::size_t>(kind)], level < 0 ? -1 : compression_for_level(level)));
    costs.push_back(row);
  }
  int chosen = -1;
  double chosenTime = 0;
  for(int s = 0; s < static_cast<int>(costs.size()); ++s)
  {
    const std::vector<Cost> &row = costs[static_cast<std::size_t>(s)];
    char name[32];
    std::snprintf(name, sizeof name, s == 0 ? "default" : "level %d", s - 1);
    std::printf("%-10s", name);
    double total = 0, totalDefault = 0;
    bool small = true;
    for(int kind = 0; kind < 3; ++kind)
    {
      const Cost &c = row[static_cast<std::size_t>(kind)], &d = costs[0][static_cast<std::size_t>(kind)];
      std::printf(" | %6.3fs x%4.2f %7.1fKB x%4.2f", c.seconds, c.seconds / d.seconds, c.bytes / 1024.0,
                  static_cast<double>(c.bytes) / static_cast<double>(d.bytes));
      total += c.seconds;
      totalDefault += d.seconds;
      small = small && c.bytes <= d.bytes * 1.05;
    }
    std::printf(" | %6.3fs x%4.2f%s\n", total, total / totalDefault, small ? "" : "  (over 5% larger)");
    if(small && (chosen < 0 || total < chosenTime))
    {
      chosen = s;
      chosenTime = total;
    }
  }
  if(chosen <= 0)
    std::printf("fastest within 5%% of the default's size on every kind: the default\n");
  else
    std::printf("fastest within 5%% of the default's size on every kind: level %d (setCompression(%d))\n",
                chosen - 1, compression_for_level(chosen - 1));
  return 0;
}
