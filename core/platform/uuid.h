// Random (version 4) UUIDs in their canonical upper-case text form, as names of
// temporary files and ids of trash-log records. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// "8-4-4-4-12" upper-case hexadecimal digits from the kernel's random source.
std::string newUuid();

// The UUID text in upper case, or nothing when it is not 8-4-4-4-12 hexadecimal digits
// (either case).
std::optional<std::string> canonicalUuid(std::string_view text);

}  // namespace quillbay::platform
