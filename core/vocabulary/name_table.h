// NameTable: the one list of an enum's values and their names that both halves of its
// toString/parse pair read, so an enumerator can be missing from neither direction alone.
// Constant data and pure functions; thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace quillbay {

template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

// The name of `value` in `table`, or "" when the table does not hold it.
template <typename E, std::size_t N>
constexpr std::string_view nameOf(const NameTable<E, N>& table, E value) {
  for (const auto& [entry, name] : table) {
    if (entry == value) return name;
  }
  return {};
}

// The value named `text` exactly, or nothing.
template <typename E, std::size_t N>
constexpr std::optional<E> valueOf(const NameTable<E, N>& table, std::string_view text) {
  for (const auto& [entry, name] : table) {
    if (name == text) return entry;
  }
  return std::nullopt;
}

}  // namespace quillbay
