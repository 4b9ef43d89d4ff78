#ifndef CAPTURED_STDOUT_H
#define CAPTURED_STDOUT_H
// What a call prints on standard output, printf and streams alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::string captured(const std::function<void()> &f)
{
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

#endif // CAPTURED_STDOUT_H
