#include "OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *open_readable_file(const char *path, const char *mode)
{
  /* The open does not wait, so a FIFO (also behind a link) cannot hang the
   * caller; like a folder, a device or any other entry that is not a
   * regular file, it holds nothing to load. */
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if(fd < 0)
  {
    return nullptr;
  }
  /* The caller tells a lack of memory from an unreadable file by errno,
   * so every way to fail here sets it, and none leaves what an earlier
   * call put there. */
  struct stat st;
  FILE *fp = nullptr;
  if(fstat(fd, &st) == 0)
  {
    if(!S_ISREG(st.st_mode))
    {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    else
    {
      const int flags = fcntl(fd, F_GETFL);
      if(flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1)
      {
        fp = fdopen(fd, mode);
      }
    }
  }
  if(fp == nullptr)
  {
    const int why = errno;
    ::close(fd);
    errno = why;
  }
  return fp;
}
