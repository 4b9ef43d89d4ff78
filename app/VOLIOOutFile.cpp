#include "VOLIOPrivate.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray volio_local_path(const QString &name)
{
  return QFile::encodeName(name);
}

namespace {

/* The temporary files on disk.  Held only around system calls and list
 * links, never around work that can block, so that a fatal error always
 * gets it. */
std::timed_mutex unfinished_lock;
VolioOutFile *unfinished = nullptr;
bool closing = false;

} // namespace

VolioOutFile::VolioOutFile(const QString &path)
  : final_(volio_local_path(path)), fd_(-1), fp_(nullptr), failed_(false),
    prev_(nullptr), next_(nullptr), listed_(false)
{
}

void VolioOutFile::enlist()
{
  prev_ = nullptr;
  next_ = unfinished;
  if(next_ != nullptr)
  {
    next_->prev_ = this;
  }
  unfinished = this;
  listed_ = true;
}

void VolioOutFile::delist()
{
  if(!listed_)
  {
    return;
  }
  if(prev_ != nullptr)
  {
    prev_->next_ = next_;
  }
  else
  {
    unfinished = next_;
  }
  if(next_ != nullptr)
  {
    next_->prev_ = prev_;
  }
  prev_ = next_ = nullptr;
  listed_ = false;
}

void volio_remove_unfinished_files()
{
  /* A thread stuck in a system call on its file must not keep the process
   * from ending. */
  const bool held = unfinished_lock.try_lock_for(std::chrono::seconds(2));
  closing = true;
  for(VolioOutFile *f = unfinished; held && f != nullptr; f = f->next_)
  {
    ::unlink(f->temp_.constData());
  }
  if(held)
  {
    unfinished_lock.unlock();
  }
}

VolioOutFile::~VolioOutFile()
{
  cancel();
}

bool VolioOutFile::open()
{
  static std::atomic<unsigned> serial(0);
  if(obstacle() != Obstacle::none)
  {
    return false;
  }
  /* Beside the final name, so the rename stays within one file system; a
   * dot in front keeps it out of listings such as a stack's "*.png". */
  const int slash = final_.lastIndexOf('/');
  const QByteArray folder = final_.left(slash + 1);
  const QByteArray base = final_.mid(slash + 1);
  for(int attempt = 0; attempt < 100; ++attempt)
  {
    QByteArray name = folder + '.' + base + ".part" + QByteArray::number(static_cast<qlonglong>(getpid())) + '.' +
                      QByteArray::number(serial.fetch_add(1));
    /* Made and listed in one step, so that no temporary file is ever on
     * disk unlisted. */
    std::lock_guard<std::timed_mutex> g(unfinished_lock);
    if(closing)
    {
      return false;
    }
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if(fd_ >= 0)
    {
      temp_.swap(name);
      enlist();
      return true;
    }
    if(errno != EEXIST)
    {
      break;
    }
  }
  return false;
}

VolioOutFile::Obstacle VolioOutFile::obstacle() const
{
  /* Judged on the entry itself, as the rename sees it: a link is replaced
   * whatever it points at, a folder never is. */
  struct stat st;
  if(lstat(final_.constData(), &st) == 0 && S_ISDIR(st.st_mode))
  {
    return Obstacle::folder;
  }
  return write_protected() ? Obstacle::write_protected : Obstacle::none;
}

namespace {

/* The entry under a name, not followed: its type, owner and whether it is
 * append-only, immutable or the root of a mount.  statx tells the last;
 * where it is missing, lstat tells the rest. */
struct Entry
{
  mode_t mode;
  uid_t uid;
  bool pinned;
};

bool entry_at(const char *path, Entry *e)
{
  struct statx sx;
  if(statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_UID, &sx) == 0)
  {
    const std::uint64_t pin = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
    *e = Entry{static_cast<mode_t>(sx.stx_mode), static_cast<uid_t>(sx.stx_uid),
               (sx.stx_attributes & sx.stx_attributes_mask & pin) != 0};
    return true;
  }
  if(errno != ENOSYS)
  {
    return false;
  }
  struct stat st;
  if(lstat(path, &st) != 0)
  {
    return false;
  }
  *e = Entry{st.st_mode, st.st_uid, false};
  return true;
}

} // namespace

bool VolioOutFile::write_protected() const
{
  Entry e;
  if(!entry_at(final_.constData(), &e))
  {
    return false;
  }
  /* No one, root included, may replace an append-only or immutable entry
   * or one that something is mounted on. */
  if(e.pinned)
  {
    return true;
  }
  /* In a folder with the sticky bit only the entry's owner, the folder's
   * owner and root may replace it. */
  const uid_t me = geteuid();
  if(me != 0 && e.uid != me)
  {
    const int slash = final_.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : final_.left(slash + 1);
    struct stat dir;
    if(stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != me)
    {
      return true;
    }
  }
  if(!S_ISREG(e.mode))
  {
    return false;
  }
  /* A file gone since it was looked at is no longer there to protect. */
  return access(final_.constData(), W_OK) != 0 && errno != ENOENT;
}

FILE *VolioOutFile::stream()
{
  if(fp_ == nullptr && fd_ >= 0)
  {
    fp_ = fdopen(fd_, "wb");
  }
  return fp_;
}

bool VolioOutFile::write(const void *bytes, std::size_t n)
{
  const char *p = static_cast<const char *>(bytes);
  while(n > 0 && fd_ >= 0 && !failed_)
  {
    const ssize_t got = ::write(fd_, p, n);
    if(got < 0 && errno == EINTR)
    {
      continue;
    }
    if(got <= 0)
    {
      failed_ = true;
      break;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return fd_ >= 0 && !failed_;
}

bool VolioOutFile::commit()
{
  if(fd_ < 0)
  {
    return false;
  }
  bool ok = !failed_;
  if(fp_ != nullptr)
  {
    /* fclose flushes; a write that failed earlier leaves the stream's error
     * flag set, which a successful flush does not clear. */
    ok = (std::fflush(fp_) == 0) && !std::ferror(fp_) && ok;
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
  }
  else
  {
    ok = (::close(fd_) == 0) && ok;
  }
  fd_ = -1;
  {
    std::lock_guard<std::timed_mutex> g(unfinished_lock);
    if(ok && !closing && std::rename(temp_.constData(), final_.constData()) == 0)
    {
      delist();
      temp_.clear();
      return true;
    }
  }
  cancel();
  return false;
}

void VolioOutFile::cancel()
{
  if(fp_ != nullptr)
  {
    std::fclose(fp_);
    fp_ = nullptr;
    fd_ = -1;
  }
  if(fd_ >= 0)
  {
    ::close(fd_);
    fd_ = -1;
  }
  if(listed_)
  {
    std::lock_guard<std::timed_mutex> g(unfinished_lock);
    ::unlink(temp_.constData());
    delist();
  }
  temp_.clear();
}
