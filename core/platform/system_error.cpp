#include "core/platform/system_error.h"

#include <system_error>

namespace quillbay::platform {

void throwFileError(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

}  // namespace quillbay::platform
