// Small helpers every presenter shares: byte counts as the pages show them, and sums that
// stop at the 64-bit limits instead of wrapping. Pure functions, safe from any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "Quillbay/base/qt_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

inline QString bytesText(std::int64_t bytes) {
  return QString::fromStdString(ByteFormat::string(bytes));
}

inline std::int64_t addSaturated(std::int64_t total, std::int64_t bytes) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(total, bytes, &sum)) {
    return bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

}  // namespace quillbay
