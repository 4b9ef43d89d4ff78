// The "pause" stand-in: on a terminal it waits for one key (no line end
// needed); with standard input not a terminal it returns at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "PlatformConsole.h"

namespace {

// Reads what the child has written to the terminal within a short while.
std::string drain(int fd, int ms)
{
  std::string s;
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  while(poll(&p, 1, ms) > 0)
  {
    const ssize_t n = read(fd, buf, sizeof buf);
    if(n <= 0)
      break;
    s.append(buf, static_cast<std::size_t>(n));
    ms = 50;
  }
  return s;
}

// Waits up to a generous bound for the child; -1 when it is still running.
int wait_exit(pid_t pid, int seconds)
{
  for(int n = 0; n < seconds * 100; ++n)
  {
    int st = 0;
    if(waitpid(pid, &st, WNOHANG) == pid)
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace

TEST(Pause, OnATerminalWaitsForOneKey)
{
  // Any key ends the wait, Ctrl-C too (as a key, not a signal that would
  // leave the terminal unechoed); the terminal's modes come back afterwards.
  for(const char *key : {"k", "\x03"})
  {
    SCOPED_TRACE(key[0] == 3 ? "ctrl-c" : key);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if(pid == 0)
    {
      termios before{}, after{};
      tcgetattr(0, &before);
      PlatformPause();
      tcgetattr(0, &after);
      _exit(before.c_lflag == after.c_lflag ? 7 : 8);
    }
    const std::string prompt = drain(master, 2000);
    EXPECT_EQ(prompt, "Press any key to continue . . . ");
    int st = 0;
    EXPECT_EQ(waitpid(pid, &st, WNOHANG), 0) << "returned without a key";
    ASSERT_EQ(write(master, key, 1), 1);  // one key, no line end
    const int code = wait_exit(pid, 20);
    if(code < 0)
    {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
    EXPECT_EQ(code, 7);
    // The key is not echoed; the line is ended after it.
    EXPECT_EQ(drain(master, 200), "\r\n");
    close(master);
  }
}

TEST(Pause, WithoutATerminalReturnsAtOnce)
{
  for(const char *input : {"/dev/null", "/etc/hostname"})
  {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if(pid == 0)
    {
      if(!std::freopen(input, "r", stdin) || !std::freopen("/dev/null", "w", stdout))
        _exit(1);
      PlatformPause();
      _exit(7);
    }
    const int code = wait_exit(pid, 20);
    if(code < 0)
    {
      kill(pid, SIGKILL);
      int st;
      waitpid(pid, &st, 0);
    }
    EXPECT_EQ(code, 7) << input;
  }
}
