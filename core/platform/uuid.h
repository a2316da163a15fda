// Random (version 4) UUIDs in their canonical upper-case text form, as names of
// temporary files and ids of trash-log records. Thread-safe.
#pragma once

#include <string>

namespace quillbay::platform {

// "8-4-4-4-12" upper-case hexadecimal digits from the kernel's random source.
std::string newUuid();

}  // namespace quillbay::platform
