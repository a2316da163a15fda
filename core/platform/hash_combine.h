// Folding one more hash value into a running seed, for the std::hash specialisations of the
// core's value types. Pure; thread-safe.
#pragma once

#include <cstddef>

namespace quillbay::platform {

// Boost's hash_combine mixing: the order of the values matters, so swapped fields hash apart.
inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace quillbay::platform
