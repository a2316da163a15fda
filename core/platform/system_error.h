// Reporting a failed system call: its errno as the std::filesystem::filesystem_error the
// core throws for file operations. Thread-safe.
#pragma once

#include <cerrno>
#include <filesystem>
#include <exception>
#include <string>

namespace quillbay::platform {

// Throws filesystem_error with `what`, the path and `error` (an errno value) as its code.
[[noreturn]] void throwFileError(const std::string& what, const std::filesystem::path& path,
                                 int error = errno);

// A file error that names the thing that failed ("The Trash can't be written"), where the
// errno alone would read as if the user's own file were at fault. Still a filesystem_error,
// so every catch of one sees it.
class NamedFileError : public std::filesystem::filesystem_error {
 public:
  NamedFileError(std::string subject, const std::filesystem::path& path, int error);
  // "<subject>: <the errno's text>".
  const std::string& userText() const { return userText_; }

 private:
  std::string userText_;
};

// The text a person reads for a failed operation: a NamedFileError's userText(), else a file
// error's errno text ("Permission denied"), else what().
std::string failureText(const std::exception& error);

}  // namespace quillbay::platform
