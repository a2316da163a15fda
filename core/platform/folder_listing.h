// Listing one folder's entry names. Thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::platform {

// The names in the folder in the order the file system lists them, hidden ones included
// ("." and ".." left out). Nothing when the folder cannot be listed (missing, a plain file,
// unreadable) or the listing fails part-way; `error` (when given) then holds the errno.
std::optional<std::vector<std::string>> tryListNames(const std::filesystem::path& folder,
                                                     int* error = nullptr);

// As tryListNames, with an empty list for a folder that cannot be listed.
std::vector<std::string> listNames(const std::filesystem::path& folder);

// As listNames, sorted by bytes, so that what is found does not depend on the file system's
// order.
std::vector<std::string> sortedListNames(const std::filesystem::path& folder);

}  // namespace quillbay::platform
