#include "PlatformConsole.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

bool PlatformAllocConsole()
{
  return false;
}

void PlatformOpenStandardStreams()
{
  for(int fd = 0; fd <= 2; ++fd)
  {
    if(fcntl(fd, F_GETFD) != -1 || errno != EBADF)
    {
      continue;
    }
    /* The lowest free descriptor is the closed one, since those below it
     * are open by now; should it not be, it is moved there. */
    const int got = open("/dev/null", O_RDWR);
    if(got >= 0 && got != fd)
    {
      dup2(got, fd);
      close(got);
    }
  }
}

void PlatformPause()
{
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  std::fflush(stderr);
  const int fd = STDIN_FILENO;
  /* A job in the background that touched the terminal's modes or read from
   * it would be stopped by the terminal until brought to the foreground. */
  if(isatty(fd) && tcgetpgrp(fd) == getpgrp())
  {
    struct termios saved;
    if(tcgetattr(fd, &saved) == 0)
    {
      /* One key, unechoed, without waiting for a line end.  Ctrl-C is a key
       * like any other here, so no signal can leave the terminal unechoed. */
      struct termios raw = saved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if(tcsetattr(fd, TCSANOW, &raw) == 0)
      {
        unsigned char key = 0;
        ssize_t got = read(fd, &key, 1);
        (void )got;
        tcsetattr(fd, TCSANOW, &saved);
      }
    }
  }
  std::fputs("\n", stdout);
  std::fflush(stdout);
}
