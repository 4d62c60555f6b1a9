// Shared fixture of the form-layer tests: a request body on cgiIn, the boundary and declared
// length in the globals, temporary uploads under a device root of the test program's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace form_test {

constexpr char kBoundary[] = "XyZ123";

// The device root's "/tmp", where uploads are stored while a request runs.
std::string upload_folder();

// Names of the upload files "cgic*" currently in upload_folder().
std::vector<std::string> temporary_uploads();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// One part of a multipart body: its header lines (without line ends) and its body.
struct Part {
    std::vector<std::string> headers;
    std::string body;
};

// A field part "form-data; name=..." and a file part with a client file name.
Part field(const std::string& name, const std::string& value);
Part upload(const std::string& name, const std::string& file_name, const std::string& content,
            const std::string& content_type = "application/octet-stream");

// A complete body: each part behind its boundary, closed by the final boundary.
std::string multipart_body(const std::vector<Part>& parts, const std::string& boundary = kBoundary);

// Puts `body` on cgiIn with cgiContentLength its size (or `declared_length` when >= 0) and
// cgiMultipartBoundary `boundary`; releases entries and the stream when the test ends.
class FormTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void set_body(const std::string& body, int declared_length = -1,
                  const std::string& boundary = kBoundary);
    int parse(const std::string& body, int declared_length = -1,
              const std::string& boundary = kBoundary);

    // Everything written to cgiOut so far.
    std::string output();

    // Bytes of cgiIn not read by the parser.
    std::string unread_input();

  private:
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    std::string boundary_;
};

}  // namespace form_test
