#include "PlatformConsole.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

bool PlatformAllocConsole()
{
  return false;
}

void PlatformPause()
{
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  std::fflush(stderr);
  const int fd = STDIN_FILENO;
  if(isatty(fd))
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
