// Reporting a failed system call: its errno as the std::filesystem::filesystem_error the
// core throws for file operations. Thread-safe.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

namespace quillbay::platform {

// Throws filesystem_error with `what`, the path and `error` (an errno value) as its code.
[[noreturn]] void throwFileError(const std::string& what, const std::filesystem::path& path,
                                 int error = errno);

}  // namespace quillbay::platform
