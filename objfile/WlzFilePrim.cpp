/*
 * Primitive encodings of the object file and the affine-transform record.
 * Bytes are assembled by shifts, so the code does not depend on the host's
 * byte order.  Runs of values move through a small chunk buffer: one fread
 * or fwrite per chunk, never a library call per value.  Also the limits of
 * one read: where its stream ends, and the fill its ragged tables may take.
 */
#include <string.h>
#include <atomic>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include "PlatformMemory.h"
#include "WlzFilePrivate.h"
#include "WlzGreySizePrivate.h"

/* Bytes of the chunk buffer that runs of values pass through. */
#define WLZ_FILE_CHUNK 16384

static uint32_t WlzFileGetU32(const unsigned char *b)
{
  return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
         ((uint32_t)b[3] << 24);
}

static void WlzFileSetU32(unsigned char *b, uint32_t u)
{
  b[0] = (unsigned char)(u & 0xff);
  b[1] = (unsigned char)((u >> 8) & 0xff);
  b[2] = (unsigned char)((u >> 16) & 0xff);
  b[3] = (unsigned char)((u >> 24) & 0xff);
}

static uint64_t WlzFileGetU64(const unsigned char *b)
{
  return (uint64_t)WlzFileGetU32(b) | ((uint64_t)WlzFileGetU32(b + 4) << 32);
}

static void WlzFileSetU64(unsigned char *b, uint64_t u)
{
  WlzFileSetU32(b, (uint32_t)(u & 0xffffffffu));
  WlzFileSetU32(b + 4, (uint32_t)(u >> 32));
}

/* VAX F_floating: the IEEE halves exchanged and the exponent raised by 2,
 * which is +1 on the byte holding the sign and the top exponent bits.  Both
 * directions wrap modulo 256, so every bit pattern round-trips. */
static float WlzFileGetF32V(const unsigned char *b)
{
  unsigned char c[4];
  c[0] = b[2];
  c[1] = b[3];
  c[2] = b[0];
  c[3] = (unsigned char)((b[1] - 1) & 0xff);
  uint32_t u = WlzFileGetU32(c);
  float f;
  memcpy(&f, &u, sizeof(f));
  return f;
}

static void WlzFileSetF32V(unsigned char *b, float f)
{
  uint32_t u;
  unsigned char c[4];
  memcpy(&u, &f, sizeof(u));
  WlzFileSetU32(c, u);
  b[0] = c[2];
  b[1] = (unsigned char)((c[3] + 1) & 0xff);
  b[2] = c[0];
  b[3] = c[1];
}

static double WlzFileGetF64(const unsigned char *b)
{
  uint64_t u = WlzFileGetU64(b);
  double d;
  memcpy(&d, &u, sizeof(d));
  return d;
}

static void WlzFileSetF64(unsigned char *b, double d)
{
  uint64_t u;
  memcpy(&u, &d, sizeof(u));
  WlzFileSetU64(b, u);
}

size_t WlzFileGetBytes(void *buf, size_t n, FILE *fp)
{
  return fread(buf, 1, n, fp);
}

int WlzReadInt(FILE *fp)
{
  /* Bytes missing at the end of the stream stay zero; the caller's
   * end-of-file test reports them. */
  unsigned char b[4] = {0, 0, 0, 0};
  (void)WlzFileGetBytes(b, 4, fp);
  return (int)(int32_t)WlzFileGetU32(b);
}

float WlzReadFloat(FILE *fp)
{
  unsigned char b[4] = {0, 0, 0, 0};
  (void)WlzFileGetBytes(b, 4, fp);
  return WlzFileGetF32V(b);
}

double WlzReadDouble(FILE *fp)
{
  unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  (void)WlzFileGetBytes(b, 8, fp);
  return WlzFileGetF64(b);
}

int WlzWriteInt(int value, FILE *fp)
{
  unsigned char b[4];
  WlzFileSetU32(b, (uint32_t)value);
  return WlzFilePutBytes(b, 4, fp) ? 4 : 0;
}

int WlzWriteFloat(float value, FILE *fp)
{
  unsigned char b[4];
  WlzFileSetF32V(b, value);
  return WlzFilePutBytes(b, 4, fp) ? 4 : 0;
}

int WlzWriteDouble(double value, FILE *fp)
{
  unsigned char b[8];
  WlzFileSetF64(b, value);
  return WlzFilePutBytes(b, 8, fp) ? 8 : 0;
}

int WlzFileEncSize(WlzFileEnc enc)
{
  switch(enc)
  {
    case WLZ_FILE_ENC_U8:
      return 1;
    case WLZ_FILE_ENC_I16:
      return 2;
    case WLZ_FILE_ENC_I32:
    case WLZ_FILE_ENC_F32V:
      return 4;
    case WLZ_FILE_ENC_F64:
      return 8;
  }
  return 0;
}

/* Offset of the end of the stream, or -1 when it is not known. */
static int64_t WlzFileEndOf(FILE *fp, off_t pos)
{
  int fd = fileno(fp);
  if(fd >= 0)
  {
    struct stat st;
    if(fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
      return -1;
    }
    return (int64_t)st.st_size;
  }
  /* A stream without a descriptor (a memory stream): its end is found by
   * seeking, which is cheap there; the position is then restored. */
  if(fseeko(fp, 0, SEEK_END) != 0)
  {
    return -1;
  }
  off_t end = ftello(fp);
  if(fseeko(fp, pos, SEEK_SET) != 0 || end < 0)
  {
    return -1;
  }
  return (int64_t)end;
}

/* The caller's fill limit; -1 while none is set.  Reads in other threads
 * see a change from their next read on. */
static std::atomic<int64_t> wlzFileFillLimit{-1};

int64_t WlzReadFillLimit(void)
{
  /* Fill beyond physical memory could never be held, whatever an
   * overcommitting allocator promises: it is refused before it is made. */
  int64_t limit = PlatformPhysicalMemory();
  int64_t set = wlzFileFillLimit.load(std::memory_order_relaxed);
  return (set >= 0 && set < limit) ? set : limit;
}

void WlzReadSetFillLimit(int64_t bytes)
{
  wlzFileFillLimit.store((bytes < 0) ? -1 : bytes, std::memory_order_relaxed);
}

void WlzFileReadCtxInit(WlzFileReadCtx *ctx, FILE *fp)
{
  ctx->fp = fp;
  ctx->end = -1;
  ctx->gapLeft = WlzReadFillLimit();
  ctx->depth = 0;
  if(fp != NULL)
  {
    off_t pos = ftello(fp);
    ctx->end = (pos < 0 || feof(fp)) ? -1 : WlzFileEndOf(fp, pos);
  }
}

int WlzFileTakeGap(WlzFileReadCtx *ctx, int64_t bytes)
{
  if(bytes < 0 || bytes > ctx->gapLeft)
  {
    return 0;
  }
  ctx->gapLeft -= bytes;
  return 1;
}

int64_t WlzFileBytesLeft(const WlzFileReadCtx *ctx)
{
  if(feof(ctx->fp))
  {
    return 0;
  }
  if(ctx->end < 0)
  {
    return -1;
  }
  off_t pos = ftello(ctx->fp);
  if(pos < 0)
  {
    return -1;
  }
  return (ctx->end > pos) ? ctx->end - (int64_t)pos : 0;
}

WlzErrorNum WlzFileCheckCount(const WlzFileReadCtx *ctx, int64_t count,
                              int64_t size)
{
  int64_t bytes;
  if(!WlzCheckedBytes(count, size, &bytes))
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  int64_t left = WlzFileBytesLeft(ctx);
  if(left >= 0 && !WlzCheckedFits(count, size, left))
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  return WLZ_ERR_NONE;
}

int WlzFileCountFits(const WlzFileReadCtx *ctx, int64_t count, int64_t size)
{
  int64_t left = WlzFileBytesLeft(ctx);
  return count >= 0 && left >= 0 && WlzCheckedFits(count, size, left);
}

int WlzFileSetBinary(FILE *fp)
{
#ifdef _WIN32
  return _setmode(_fileno(fp), _O_BINARY) != -1;
#else
  return fp != NULL;
#endif
}

/* The error indicator is tested too: a stream may report a partly failed
 * write as complete and only mark the failure there. */
int WlzFilePutByte(int value, FILE *fp)
{
  return fputc(value & 0xff, fp) != EOF && !ferror(fp);
}

int WlzFilePutBytes(const void *buf, size_t n, FILE *fp)
{
  return (n == 0 || fwrite(buf, 1, n, fp) == n) && !ferror(fp);
}

/* Decodes k values of encoding enc from b into element off.. of dst. */
static void WlzFileDecode(void *dst, size_t off, WlzGreyType gType,
                          WlzFileEnc enc, const unsigned char *b, size_t k)
{
  size_t i;
  switch(gType)
  {
    case WLZ_GREY_INT:
    {
      int *d = (int *)dst + off;
      if(enc == WLZ_FILE_ENC_U8)
      {
        for(i = 0; i < k; ++i) d[i] = b[i];
      }
      else if(enc == WLZ_FILE_ENC_I16)
      {
        for(i = 0; i < k; ++i)
          d[i] = (int16_t)(uint16_t)(b[2 * i] | (b[2 * i + 1] << 8));
      }
      else
      {
        for(i = 0; i < k; ++i) d[i] = (int)(int32_t)WlzFileGetU32(b + 4 * i);
      }
      break;
    }
    case WLZ_GREY_SHORT:
    {
      short *d = (short *)dst + off;
      if(enc == WLZ_FILE_ENC_U8)
      {
        for(i = 0; i < k; ++i) d[i] = b[i];
      }
      else
      {
        for(i = 0; i < k; ++i)
          d[i] = (short)(int16_t)(uint16_t)(b[2 * i] | (b[2 * i + 1] << 8));
      }
      break;
    }
    case WLZ_GREY_UBYTE:
      memcpy((unsigned char *)dst + off, b, k);
      break;
    case WLZ_GREY_FLOAT:
    {
      float *d = (float *)dst + off;
      for(i = 0; i < k; ++i) d[i] = WlzFileGetF32V(b + 4 * i);
      break;
    }
    case WLZ_GREY_DOUBLE:
    {
      double *d = (double *)dst + off;
      for(i = 0; i < k; ++i) d[i] = WlzFileGetF64(b + 8 * i);
      break;
    }
    case WLZ_GREY_RGBA:
    {
      uint32_t *d = (uint32_t *)dst + off;
      for(i = 0; i < k; ++i) d[i] = WlzFileGetU32(b + 4 * i);
      break;
    }
    default:
      break;
  }
}

/* Encodes k values from element off.. of src into b. */
static void WlzFileEncode(unsigned char *b, const void *src, size_t off,
                          WlzGreyType gType, WlzFileEnc enc, size_t k)
{
  size_t i;
  switch(gType)
  {
    case WLZ_GREY_INT:
    {
      const int *s = (const int *)src + off;
      if(enc == WLZ_FILE_ENC_U8)
      {
        for(i = 0; i < k; ++i) b[i] = (unsigned char)(s[i] & 0xff);
      }
      else if(enc == WLZ_FILE_ENC_I16)
      {
        for(i = 0; i < k; ++i)
        {
          b[2 * i] = (unsigned char)(s[i] & 0xff);
          b[2 * i + 1] = (unsigned char)((s[i] >> 8) & 0xff);
        }
      }
      else
      {
        for(i = 0; i < k; ++i) WlzFileSetU32(b + 4 * i, (uint32_t)s[i]);
      }
      break;
    }
    case WLZ_GREY_SHORT:
    {
      const short *s = (const short *)src + off;
      if(enc == WLZ_FILE_ENC_U8)
      {
        for(i = 0; i < k; ++i) b[i] = (unsigned char)(s[i] & 0xff);
      }
      else
      {
        for(i = 0; i < k; ++i)
        {
          b[2 * i] = (unsigned char)(s[i] & 0xff);
          b[2 * i + 1] = (unsigned char)((s[i] >> 8) & 0xff);
        }
      }
      break;
    }
    case WLZ_GREY_UBYTE:
      memcpy(b, (const unsigned char *)src + off, k);
      break;
    case WLZ_GREY_FLOAT:
    {
      const float *s = (const float *)src + off;
      for(i = 0; i < k; ++i) WlzFileSetF32V(b + 4 * i, s[i]);
      break;
    }
    case WLZ_GREY_DOUBLE:
    {
      const double *s = (const double *)src + off;
      for(i = 0; i < k; ++i) WlzFileSetF64(b + 8 * i, s[i]);
      break;
    }
    case WLZ_GREY_RGBA:
    {
      const uint32_t *s = (const uint32_t *)src + off;
      for(i = 0; i < k; ++i) WlzFileSetU32(b + 4 * i, s[i]);
      break;
    }
    default:
      break;
  }
}

void WlzFileDecodeValues(void *dst, WlzGreyType gType, WlzFileEnc enc,
                         const unsigned char *src, size_t n)
{
  WlzFileDecode(dst, 0, gType, enc, src, n);
}

WlzErrorNum WlzFileReadValues(FILE *fp, void *dst, WlzGreyType gType,
                              WlzFileEnc enc, size_t n)
{
  if(n == 0)
  {
    return WLZ_ERR_NONE;
  }
  if(gType == WLZ_GREY_UBYTE)
  {
    /* The common case of the batch converter: straight into the table. */
    size_t got = fread(dst, 1, n, fp);
    if(got < n)
    {
      memset((unsigned char *)dst + got, 0, n - got);
      return WLZ_ERR_READ_INCOMPLETE;
    }
    return WLZ_ERR_NONE;
  }
  unsigned char buf[WLZ_FILE_CHUNK];
  size_t esz = (size_t)WlzFileEncSize(enc);
  size_t per = WLZ_FILE_CHUNK / esz;
  size_t off = 0;
  while(off < n)
  {
    size_t k = (n - off < per) ? n - off : per;
    size_t want = k * esz;
    size_t got = fread(buf, 1, want, fp);
    if(got < want)
    {
      memset(buf + got, 0, want - got);
      WlzFileDecode(dst, off, gType, enc, buf, k);
      if(off + k < n)
      {
        /* Values beyond the end of the stream read as zero too. */
        memset(buf, 0, WLZ_FILE_CHUNK);
        for(off += k; off < n; off += k)
        {
          k = (n - off < per) ? n - off : per;
          WlzFileDecode(dst, off, gType, enc, buf, k);
        }
      }
      return WLZ_ERR_READ_INCOMPLETE;
    }
    WlzFileDecode(dst, off, gType, enc, buf, k);
    off += k;
  }
  return WLZ_ERR_NONE;
}

/* First block read ahead for a stage; each further one doubles what is
 * held, so that a long record costs few copies and a short stream that
 * declared a long one costs at most one block. */
#define WLZ_FILE_STAGE_BLOCK ((size_t)256 * 1024)

WlzErrorNum WlzFileStageCount(const WlzFileReadCtx *ctx, WlzFileStage *stage,
                              int64_t count, int64_t size)
{
  stage->fp = ctx->fp;
  stage->buf = NULL;
  stage->len = stage->pos = 0;
  stage->rest = 0;
  WlzErrorNum errNum = WlzFileCheckCount(ctx, count, size);
  int64_t bytes = 0;
  size_t total = 0;
  if(errNum != WLZ_ERR_NONE && count >= 0 && WlzFileBytesLeft(ctx) >= 0 &&
     WlzCheckedBytes(count, size, &bytes))
  {
    /* The record passes the end: the stream is left at its end, as reading
     * ahead would leave a stream of unknown length, so that what follows
     * the failure sees the same stream from every kind of stream. */
    if(fseeko(ctx->fp, (off_t)ctx->end, SEEK_SET) == 0)
    {
      (void)fgetc(ctx->fp);
    }
  }
  if(errNum != WLZ_ERR_NONE || WlzFileBytesLeft(ctx) >= 0 ||
     !WlzCheckedBytes(count, size, &bytes) || bytes == 0)
  {
    if(errNum == WLZ_ERR_NONE && WlzCheckedBytes(count, size, &bytes))
    {
      stage->rest = bytes;
    }
    return errNum;
  }
  if(!WlzCheckedToSize(bytes, &total))
  {
    return WLZ_ERR_MEM_ALLOC;
  }
  unsigned char *buf = NULL;
  size_t cap = 0, got = 0;
  while(got < total && errNum == WLZ_ERR_NONE)
  {
    if(got == cap)
    {
      size_t next = (cap == 0) ? WLZ_FILE_STAGE_BLOCK
                    : (cap > SIZE_MAX / 2) ? SIZE_MAX : 2 * cap;
      next = (next < total) ? next : total;
      next = (next < (size_t)UINT32_MAX) ? next : (size_t)UINT32_MAX;
      unsigned char *grown = (next > cap)
          ? (unsigned char *)AlcMemMalloc((unsigned int)next) : NULL;
      if(grown == NULL)
      {
        errNum = WLZ_ERR_MEM_ALLOC;
        break;
      }
      if(got > 0)
      {
        memcpy(grown, buf, got);
      }
      AlcMemFree(buf);
      buf = grown;
      cap = next;
    }
    size_t want = cap - got;
    size_t r = fread(buf + got, 1, want, ctx->fp);
    got += r;
    if(r < want)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
  }
  if(errNum != WLZ_ERR_NONE)
  {
    AlcMemFree(buf);
    return errNum;
  }
  stage->buf = buf;
  stage->len = total;
  return WLZ_ERR_NONE;
}

void WlzFileStageFree(WlzFileStage *stage)
{
  AlcMemFree(stage->buf);
  stage->buf = NULL;
  stage->len = stage->pos = 0;
  if(stage->rest > 0)
  {
    (void)fseeko(stage->fp, (off_t)stage->rest, SEEK_CUR);
  }
  stage->rest = 0;
}

/* Counts bytes taken from the stream against the record's rest. */
static void WlzFileStageTaken(WlzFileStage *stage, int64_t bytes)
{
  stage->rest = (stage->rest > bytes) ? stage->rest - bytes : 0;
}

void *WlzFileStageTake(WlzFileStage *stage, size_t bytes)
{
  void *buf = NULL;
  if(stage->buf != NULL && stage->pos == 0 && stage->len == bytes)
  {
    buf = stage->buf;
    stage->buf = NULL;
    stage->len = 0;
  }
  return buf;
}

int WlzFileStageByte(WlzFileStage *stage)
{
  if(stage->buf == NULL)
  {
    WlzFileStageTaken(stage, 1);
    return fgetc(stage->fp);
  }
  int c = stage->buf[stage->pos++];
  if(stage->pos == stage->len)
  {
    WlzFileStageFree(stage);
  }
  return c;
}

WlzErrorNum WlzFileStageValues(WlzFileStage *stage, void *dst,
                               WlzGreyType gType, WlzFileEnc enc, size_t n)
{
  size_t esz = (gType == WLZ_GREY_UBYTE) ? 1 : (size_t)WlzFileEncSize(enc);
  if(stage->buf == NULL || n == 0)
  {
    int64_t bytes;
    WlzFileStageTaken(stage, WlzCheckedBytes((int64_t)n, (int64_t)esz, &bytes)
                                 ? bytes : INT64_MAX);
    return WlzFileReadValues(stage->fp, dst, gType, enc, n);
  }
  size_t left = stage->len - stage->pos;
  size_t k = (left / esz < n) ? left / esz : n;
  WlzFileDecode(dst, 0, gType, enc, stage->buf + stage->pos, k);
  stage->pos += k * esz;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  if(k < n)
  {
    /* Readers stage whole records, so the bytes read ahead never end inside
     * a value; were they to, the stream would be out of step. */
    errNum = (stage->pos < stage->len) ? WLZ_ERR_READ_INCOMPLETE : WLZ_ERR_NONE;
    stage->pos = stage->len;
    void *rest = (unsigned char *)dst + k * (size_t)WlzGreySize(gType);
    WlzErrorNum e2 = WlzFileReadValues(stage->fp, rest, gType, enc, n - k);
    errNum = (errNum != WLZ_ERR_NONE) ? errNum : e2;
  }
  if(stage->pos == stage->len)
  {
    WlzFileStageFree(stage);
  }
  return errNum;
}

WlzErrorNum WlzFileWriteValues(FILE *fp, const void *src, WlzGreyType gType,
                               WlzFileEnc enc, size_t n)
{
  if(n == 0)
  {
    return WLZ_ERR_NONE;
  }
  if(gType == WLZ_GREY_UBYTE)
  {
    return WlzFilePutBytes(src, n, fp) ? WLZ_ERR_NONE
                                       : WLZ_ERR_WRITE_INCOMPLETE;
  }
  unsigned char buf[WLZ_FILE_CHUNK];
  size_t esz = (size_t)WlzFileEncSize(enc);
  size_t per = WLZ_FILE_CHUNK / esz;
  for(size_t off = 0; off < n;)
  {
    size_t k = (n - off < per) ? n - off : per;
    WlzFileEncode(buf, src, off, gType, enc, k);
    if(!WlzFilePutBytes(buf, k * esz, fp))
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
    off += k;
  }
  return WLZ_ERR_NONE;
}

int WlzFileReadRecordType(FILE *fp, WlzErrorNum *dstErr)
{
  int c = (fp) ? fgetc(fp) : EOF;
  *dstErr = (fp == NULL)  ? WLZ_ERR_PARAM_NULL
            : (c == EOF) ? WLZ_ERR_READ_INCOMPLETE
            : (c == 0)   ? WLZ_ERR_EOO
                         : WLZ_ERR_NONE;
  return (*dstErr == WLZ_ERR_NONE) ? c : 0;
}

WlzAffineTransform *WlzReadAffineTransform(FILE *fp, WlzErrorNum *dstErr)
{
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzAffineTransform *trans = NULL;
  int c = WlzFileReadRecordType(fp, &errNum);
  if(c > 0 && (trans = WlzAffineTransformNew((WlzTransformType)c, &errNum)) !=
          NULL)
  {
    for(int i = 0; i < 4; ++i)
    {
      for(int j = 0; j < 4; ++j)
      {
        trans->mat[i][j] = WlzReadDouble(fp);
      }
    }
    if(feof(fp))
    {
      (void)WlzAffineTransformFree(trans);
      trans = NULL;
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return trans;
}

WlzErrorNum WlzFileCheckAffineTransform(const WlzAffineTransform *trans)
{
  if(trans == NULL)
  {
    return WLZ_ERR_NONE;
  }
  /* The type must fit the type byte and be one a reader accepts. */
  if(trans->type < 1 || trans->type > 8)
  {
    return WLZ_ERR_TRANSFORM_TYPE;
  }
  if(trans->mat == NULL)
  {
    return WLZ_ERR_TRANSFORM_DATA;
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzFileWriteAffineTransform(FILE *fp, WlzAffineTransform *trans)
{
  if(trans == NULL)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  WlzErrorNum errNum = WlzFileCheckAffineTransform(trans);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  if(!WlzFilePutByte(trans->type, fp))
  {
    return WLZ_ERR_WRITE_EOF;
  }
  unsigned char buf[128];
  for(int i = 0; i < 4; ++i)
  {
    for(int j = 0; j < 4; ++j)
    {
      WlzFileSetF64(buf + 8 * (4 * i + j), trans->mat[i][j]);
    }
  }
  return WlzFilePutBytes(buf, sizeof(buf), fp) ? WLZ_ERR_NONE
                                               : WLZ_ERR_WRITE_INCOMPLETE;
}
