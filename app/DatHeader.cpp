#include "DatHeader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "OpenFile.h"

namespace {

/* Voxels are read in blocks of about this many bytes: a plane of a typical
 * volume at a time, while a huge plane does not need a buffer of its size. */
const std::size_t block_bytes = std::size_t(1) << 20;

/* Reads one line into buf, at most size - 1 characters of it; the rest of
 * an over-long line is dropped, so that it is not taken for a line of its
 * own.  A last line without a line end counts.  False at the end. */
bool read_line(FILE *fp, char *buf, std::size_t size)
{
  std::size_t n = 0;
  int c = std::getc(fp);
  if(c == EOF)
  {
    return false;
  }
  for(; c != EOF && c != '\n'; c = std::getc(fp))
  {
    if(n + 1 < size)
    {
      buf[n++] = static_cast<char>(c);
    }
  }
  buf[n] = '\0';
  return true;
}

/* Matches the lead text (a blank in it stands for any white space, as in
 * the formatted-input functions), then reads up to n numbers as %i does:
 * decimal, octal after a leading 0, hexadecimal after 0x.  Stores those
 * matched and stops at the first that is not a number.  A number beyond
 * the 32-bit range is held at its end, so that it stays too large rather
 * than wrapping round to a small one. */
void scan_numbers(const char *s, const char *lead, int *const out[], int n)
{
  for(const char *l = lead; *l != '\0'; ++l)
  {
    if(std::isspace(static_cast<unsigned char>(*l)))
    {
      while(std::isspace(static_cast<unsigned char>(*s)))
      {
        ++s;
      }
    }
    else if(*s++ != *l)
    {
      return;
    }
  }
  for(int f = 0; f < n; ++f)
  {
    char *end = nullptr;
    const long long v = std::strtoll(s, &end, 0);
    if(end == s)
    {
      return;
    }
    *out[f] = static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
    s = end;
  }
}

struct Rgba
{
  unsigned char r, g, b, a;
};

/* A float of 0.0 to 1.0 as a byte: f x 255 + 0.5 cut toward zero to a
 * 32-bit integer, its low 8 bits.  Outside the integer range (and NaN) the
 * integer is -2^31, whose low 8 bits are 0. */
inline unsigned char unit_to_byte(float f)
{
  const double v = static_cast<double>(f * 255.0f) + 0.5;
  if(!(v > -2147483649.0 && v < 2147483648.0))
  {
    return 0;
  }
  return static_cast<unsigned char>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xffu);
}

struct OneChannel
{
  Rgba operator()(const unsigned char *src, std::size_t i) const
  {
    const unsigned char v = src[i];
    return Rgba{v, v, v, v};
  }
};

struct FourChannels
{
  Rgba operator()(const unsigned char *src, std::size_t i) const
  {
    const unsigned char *p = src + 4 * i;
    return Rgba{p[0], p[1], p[2], p[3]};
  }
};

struct UnitFloat
{
  Rgba operator()(const unsigned char *src, std::size_t i) const
  {
    float f;
    std::memcpy(&f, src + 4 * i, sizeof f);
    const unsigned char v = unit_to_byte(f);
    return Rgba{v, v, v, v};
  }
};

/* One four-byte store per voxel where the byte order allows it. */
inline void put_word(unsigned char *dst, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint32_t w = r | (g << 8) | (b << 16) | (a << 24);
  std::memcpy(dst, &w, sizeof w);
#else
  dst[0] = static_cast<unsigned char>(r);
  dst[1] = static_cast<unsigned char>(g);
  dst[2] = static_cast<unsigned char>(b);
  dst[3] = static_cast<unsigned char>(a);
#endif
}

/* The common case of one channel into modes 1 and 4, sixteen voxels a
 * step where the processor allows: every byte v becomes the word v, v, v, v
 * (mode 4) or v, 0, 0, v (mode 1). */
void put_grey(unsigned char *dst, const unsigned char *src, std::size_t n, int mode)
{
  const std::uint32_t keep = (mode == 1) ? 0xff0000ffu : 0xffffffffu;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
  for(; i + 16 <= n; i += 16)
  {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
    const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
    __m128i *out = reinterpret_cast<__m128i *>(dst + 4 * i);
    _mm_storeu_si128(out, _mm_and_si128(_mm_unpacklo_epi16(lo, lo), mask));
    _mm_storeu_si128(out + 1, _mm_and_si128(_mm_unpackhi_epi16(lo, lo), mask));
    _mm_storeu_si128(out + 2, _mm_and_si128(_mm_unpacklo_epi16(hi, hi), mask));
    _mm_storeu_si128(out + 3, _mm_and_si128(_mm_unpackhi_epi16(hi, hi), mask));
  }
#endif
  for(; i < n; ++i)
  {
    const std::uint32_t w = (static_cast<std::uint32_t>(src[i]) * 0x01010101u) & keep;
    std::memcpy(dst + 4 * i, &w, sizeof w);
  }
}

/* Writes n voxels decoded from src into dst (four bytes each) by mode. */
template <class Decode>
void put_voxels(unsigned char *dst, const unsigned char *src, std::size_t n, int mode, Decode decode)
{
  switch(mode)
  {
    case 1:
      for(std::size_t i = 0; i < n; ++i)
      {
        const std::uint32_t a = decode(src, i).a;
        put_word(dst + 4 * i, a, 0, 0, a);
      }
      break;
    case 2:
    case 3:
      for(std::size_t i = 0; i < n; ++i, dst += 4)
      {
        const unsigned char a = decode(src, i).a;
        dst[mode - 1] = a;
        dst[3] = std::max(dst[3], a);
      }
      break;
    case 4:
      for(std::size_t i = 0; i < n; ++i)
      {
        const Rgba v = decode(src, i);
        put_word(dst + 4 * i, v.r, v.g, v.b, v.a);
      }
      break;
    default:
      break;
  }
}

/* Where the voxels first .. first + n - 1 of a plane of x by y (in file
 * order) land in a plane of X by Y, centred by the offsets: calls
 * run(at, from, count) for every piece of a row that falls inside, with
 * at the voxel index in the working plane and from the voxel's place
 * counted from first. */
template <class Run>
void each_run(std::size_t first, std::size_t n, int x, long long X, long long Y,
              long long coff, long long roff, Run run)
{
  const std::size_t sx = static_cast<std::size_t>(x);
  const std::size_t end = first + n;
  for(std::size_t f = first; f < end;)
  {
    const std::size_t col = f % sx;
    const std::size_t len = std::min(sx - col, end - f);
    const long long row = static_cast<long long>(f / sx) + roff;
    if(row >= 0 && row < Y)
    {
      const long long lo = std::max(static_cast<long long>(col), -coff);
      const long long hi = std::min(static_cast<long long>(col + len), X - coff);
      if(lo < hi)
      {
        run(static_cast<std::size_t>(row * X + lo + coff),
            f - first + static_cast<std::size_t>(lo - static_cast<long long>(col)),
            static_cast<std::size_t>(hi - lo));
      }
    }
    f += len;
  }
}

} // namespace

DatHeader::DatHeader() : x(0), y(0), z(0), channels(0)
{
}

DatHeader::~DatHeader()
{
}

int DatHeader::voxel_bytes(int channels)
{
  switch(channels)
  {
    case 1:
      return 1;
    case 4:
    case 6:
      return 4;
    default:
      return 0;
  }
}

long long DatHeader::centre(long long working, long long loaded)
{
  return (working - loaded) / 2;
}

void DatHeader::load_DAT(const std::string &path)
{
  FILE *fp = open_readable_file(path.c_str(), "r");
  if(fp == nullptr)
  {
    std::printf("%s\n", path.c_str());
    std::printf("ERROR: OPENING FILE .DAT File! load_DAT() \n");
    return;
  }
  char line[80];
  while(read_line(fp, line, sizeof line))
  {
    if(line[0] == 'C')
    {
      int *const out[] = {&channels};
      scan_numbers(line, "Channels: ", out, 1);
    }
    else if(line[0] == 'R')
    {
      /* A channel count counts only when it follows the resolution. */
      channels = 1;
      int *const out[] = {&x, &y, &z};
      scan_numbers(line, "Resolution: ", out, 3);
    }
  }
  std::fclose(fp);
}

bool DatHeader::save_DAT(const std::string &path, int x, int y, int z)
{
  FILE *fp = std::fopen(path.c_str(), "w");
  if(fp == nullptr)
  {
    return false;
  }
  bool ok = std::fprintf(fp, "Resolution: %d %d %d\nChannels: 4\nFormat: UCHAR\n", x, y, z) > 0;
  ok = (std::fflush(fp) == 0) && ok;
  ok = (std::fclose(fp) == 0) && ok;
  return ok;
}

std::size_t DatHeader::read_slice(int k, FILE *fp, unsigned char *buffer, int mode, int Y, int X)
{
  if(x <= 0 || y <= 0)
  {
    return 0;
  }
  const std::size_t plane = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
  const int bpv = voxel_bytes(channels);
  if(bpv == 0 || fp == nullptr)
  {
    return plane;
  }
  const long long coff = centre(X, x), roff = centre(Y, y);
  unsigned char *base = (buffer != nullptr && X > 0 && Y > 0)
      ? buffer + static_cast<std::size_t>(k) * static_cast<std::size_t>(Y) * static_cast<std::size_t>(X) * 4
      : nullptr;
  const std::size_t chunk = std::min(plane, block_bytes / static_cast<std::size_t>(bpv));
  block.resize(chunk * static_cast<std::size_t>(bpv));
  std::size_t done = 0;
  while(done < plane)
  {
    const std::size_t want = std::min(chunk, plane - done);
    const std::size_t got = std::fread(block.data(), static_cast<std::size_t>(bpv), want, fp);
    if(base != nullptr && got > 0)
    {
      const unsigned char *src = block.data();
      each_run(done, got, x, X, Y, coff, roff, [&](std::size_t at, std::size_t from, std::size_t n) {
        unsigned char *dst = base + at * 4;
        const unsigned char *s = src + from * static_cast<std::size_t>(bpv);
        switch(channels)
        {
          case 1:
            if(mode == 1 || mode == 4)
            {
              put_grey(dst, s, n, mode);
            }
            else
            {
              put_voxels(dst, s, n, mode, OneChannel());
            }
            break;
          case 4:
            if(mode == 4)
            {
              std::memcpy(dst, s, n * 4);  /* already in the buffer's layout */
            }
            else
            {
              put_voxels(dst, s, n, mode, FourChannels());
            }
            break;
          default:
            put_voxels(dst, s, n, mode, UnitFloat());
            break;
        }
      });
    }
    done += got;
    if(got < want)
    {
      break;
    }
  }
  const std::size_t missing = plane - done;
  /* The modes that replace voxels leave none of the old data where the file
   * ended: those voxels are cleared.  The merging modes keep what was there. */
  if(missing > 0 && base != nullptr && (mode == 1 || mode == 4))
  {
    each_run(done, missing, x, X, Y, coff, roff, [&](std::size_t at, std::size_t, std::size_t n) {
      std::memset(base + at * 4, 0, n * 4);
    });
  }
  return missing;
}

bool DatHeader::write_slice(FILE *fp, const unsigned char *buffer, int X, int Y, int k)
{
  if(X <= 0 || Y <= 0)
  {
    return true;
  }
  /* The buffer's voxels are already in the file's order: a plane is one
   * block of bytes. */
  const std::size_t bytes = static_cast<std::size_t>(X) * static_cast<std::size_t>(Y) * 4;
  return std::fwrite(buffer + static_cast<std::size_t>(k) * bytes, 1, bytes, fp) == bytes;
}
