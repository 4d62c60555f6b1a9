// Shared pieces of the core tests: the process's device root and stand-in, and a capture of
// the CGI output stream.
#pragma once

#include <cstdio>
#include <string>

#include "tests/harness/cgi_harness.h"

// The device root (NVR_ROOT of this process) and the stand-in serving it, set up before the
// first test runs.
nvr::test::DeviceRoot& test_root();
nvr::test::StandinProcess& test_standin();

// Points cgiOut at a temporary file while it lives; text() is everything written so far.
class CapturedOutput {
  public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string text() const;

  private:
    std::FILE* file_;
    std::FILE* previous_;
};

// Sets a CGI text global for the duration of a test.
class ScopedCgiText {
  public:
    ScopedCgiText(char** global, std::string value);
    ~ScopedCgiText();
    ScopedCgiText(const ScopedCgiText&) = delete;
    ScopedCgiText& operator=(const ScopedCgiText&) = delete;

  private:
    char** global_;
    char* previous_;
    std::string value_;
};
