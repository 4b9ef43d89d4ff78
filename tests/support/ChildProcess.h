// Runs a program with its arguments, without a shell, so that no path or
// script text in them is ever read as shell syntax.  Shared by the tests and
// the benchmarks that hand work to a Python child.
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs args[0] (an absolute path) with args and returns what it printed on
// standard output, or an empty string when it could not run or did not exit
// with status 0.  Standard error goes where ours goes, or to /dev/null.
inline std::string run_child(const std::vector<std::string> &args, bool quietErrors = false)
{
  int fd[2];
  if(args.empty() || pipe(fd) != 0)
    return "";
  const pid_t pid = fork();
  if(pid < 0)
  {
    close(fd[0]);
    close(fd[1]);
    return "";
  }
  if(pid == 0)
  {
    dup2(fd[1], 1);
    close(fd[0]);
    close(fd[1]);
    if(quietErrors)
    {
      std::FILE *null = std::fopen("/dev/null", "w");
      if(null != nullptr)
        dup2(fileno(null), 2);
    }
    std::vector<char *> argv;
    for(const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fd[1]);
  std::string out;
  char buf[4096];
  ssize_t got;
  while((got = read(fd[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(got));
  close(fd[0]);
  int status = 0;
  while(waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? out : "";
}

// How a child run by run_timed ended.
struct TimedRun
{
  int status = -1;    // exit status, when it exited
  int signal = 0;     // the signal that ended it, when one did
  bool hung = false;  // still running at the deadline, then killed
  std::string out;    // standard output and standard error together
};

// Forks and runs `child` in the child, with standard input /dev/null and
// standard output and error into a pipe that is read here; `child` must
// exec or _exit, and call only what is safe after a fork of a threaded
// program.  A child that has not ended after `seconds` is killed.
inline TimedRun run_timed(const std::function<void()> &child, int seconds)
{
  TimedRun r;
  int out[2];
  if(pipe2(out, O_CLOEXEC) != 0)
    return r;
  std::fflush(nullptr);  // nothing of ours is printed again by the child
  const pid_t pid = fork();
  if(pid == 0)
  {
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if(null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0)
      _exit(126);
    child();
    _exit(127);
  }
  close(out[1]);
  if(pid < 0)
  {
    close(out[0]);
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto left_ms = [&]() {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  pollfd p{out[0], POLLIN, 0};
  char buf[4096];
  while(poll(&p, 1, left_ms()) > 0)
  {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if(n <= 0)
      break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int st = 0;
  while(waitpid(pid, &st, WNOHANG) == 0)
  {
    if(left_ms() == 0)
    {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      r.hung = true;
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if(WIFEXITED(st))
    r.status = WEXITSTATUS(st);
  else if(WIFSIGNALED(st))
    r.signal = WTERMSIG(st);
  return r;
}

// Debian's python3 when it can import the module, else an empty string.
inline std::string python_with(const std::string &module)
{
  const std::string py = "/usr/bin/python3";
  const std::string out = run_child({py, "-c", "import " + module + "; print('ok')"}, true);
  return out == "ok\n" ? py : std::string();
}

#endif  // CHILD_PROCESS_H
