// Runs a program with its arguments, without a shell, so that no path or
// script text in them is ever read as shell syntax.  Shared by the tests and
// the benchmarks that hand work to a Python child.
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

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

// Debian's python3 when it can import the module, else an empty string.
inline std::string python_with(const std::string &module)
{
  const std::string py = "/usr/bin/python3";
  const std::string out = run_child({py, "-c", "import " + module + "; print('ok')"}, true);
  return out == "ok\n" ? py : std::string();
}

#endif  // CHILD_PROCESS_H
