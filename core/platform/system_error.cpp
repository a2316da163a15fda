/*
 * Turns errno values into file exceptions, and caught exceptions back into one line of text for a
 * person.
 */
#include "core/platform/system_error.h"

#include <system_error>
#include <utility>

namespace quillbay::platform {

void throwFileError(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

// Bases are built before members, so the base reads `subject` before it is moved from, and code()
// is ready.
NamedFileError::NamedFileError(std::string subject, const std::filesystem::path& path, int error)
    : std::filesystem::filesystem_error(subject, path,
                                        std::error_code(error, std::generic_category())),
      userText_(std::move(subject) + ": " + code().message()) {}

std::string failureText(const std::exception& error) {
  // Tested first: a NamedFileError also passes the next cast, which would lose its subject.
  if (const auto* named = dynamic_cast<const NamedFileError*>(&error)) return named->userText();
  if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    if (file->code()) return file->code().message();
  }
  return error.what();
}

}  // namespace quillbay::platform
