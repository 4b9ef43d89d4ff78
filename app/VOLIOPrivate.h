#ifndef VOLIO_PRIVATE_H
#define VOLIO_PRIVATE_H
/*
 * Internal to the volume input/output module: what its sources share and no
 * caller of VolumeIO needs.
 */
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "VOLIOPool.h"

/* A file written under a temporary name in the folder of its final one and
 * renamed onto the final name only once every byte, the flush and the close
 * have succeeded.  So no half-written file ever carries the final name, and
 * whatever entry held that name before (a link too) is replaced, never
 * written through; only a folder and a file the user may not write or
 * replace are kept and refused.  Not committed, the temporary file is
 * removed. */
class VolioOutFile
{
public:
  explicit VolioOutFile(const QString &path);
  ~VolioOutFile();
  VolioOutFile(const VolioOutFile &) = delete;
  VolioOutFile &operator=(const VolioOutFile &) = delete;

  /* What stands under the final name that keeps the file from taking it,
   * as far as can be seen before anything is written. */
  enum class Obstacle
  {
    none,
    folder,          /* a folder, which the rename cannot replace */
    write_protected  /* see write_protected */
  };
  Obstacle obstacle() const;
  /* Creates the temporary file; false when it cannot be made or when
   * something stands under the final name (obstacle). */
  bool open();
  /* True when the final name holds an entry that the running user may not
   * write or replace: a regular file without write permission for the
   * user, an append-only or immutable entry, one that something is mounted
   * on, or another user's entry in a
   * folder with the sticky bit that the user does not own.  The rename
   * would replace a file without write permission all the same, as the
   * folder allows that, so its protection is honoured here as a plain open
   * for writing honours it; the others the rename itself refuses.  A link
   * is not looked through: it is replaced. */
  bool write_protected() const;
  /* A stdio stream on the temporary file, for writers that take one. */
  FILE *stream();
  /* Writes all n bytes, retrying short writes; false on any failure. */
  bool write(const void *bytes, std::size_t n);
  /* Flushes, closes and renames; false when any of them failed. */
  bool commit();
  /* Closes and removes the temporary file unless committed; called before
   * a fatal error ends the process, which runs no destructor. */
  void cancel();

private:
  friend void volio_remove_unfinished_files();
  void enlist();
  void delist();

  QByteArray final_;
  QByteArray temp_;
  int fd_;
  FILE *fp_;
  bool failed_;
  /* The files with a temporary file on disk, so that a fatal error on any
   * thread can remove them all (volio_remove_unfinished_files). */
  VolioOutFile *prev_;
  VolioOutFile *next_;
  bool listed_;
};

/* Removes the temporary file of every output file not yet committed, on
 * whatever thread it is being written, and refuses every open and commit
 * from then on; for the fatal end of the process. */
void volio_remove_unfinished_files();

/* One operation's progress lines: every line is printed, but standard output
 * is flushed only when the text shown changes, so that a volume of millions
 * of columns costs at most as many flushes as there are different texts. */
class VolioProgress
{
public:
  /* format holds one double conversion, such as "%.2f%%". */
  explicit VolioProgress(const char *format) : format_(format), shown_(false) { last_[0] = '\0'; }
  void show(double value);

private:
  const char *format_;
  bool shown_;
  char last_[96];
};

/* Truncation toward zero of a 32-bit float to a 32-bit integer; anything
 * outside that range, and NaN, gives the integer -2147483648. */
inline std::int32_t volio_float_to_int(float f)
{
  if(f >= -2147483648.0f && f < 2147483648.0f)
  {
    return static_cast<std::int32_t>(f);
  }
  return INT32_MIN;
}

/* The local file-system form of a file name. */
QByteArray volio_local_path(const QString &name);

#endif /* VOLIO_PRIVATE_H */
