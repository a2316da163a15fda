#include "core/platform/text_match.h"

namespace quillbay::platform {

std::optional<std::string_view> firstEnclosed(std::string_view text, std::string_view open,
                                              std::string_view close) {
  if (open.empty() || close.empty()) return std::nullopt;
  for (std::size_t at = text.find(open); at != std::string_view::npos;
       at = text.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    // The run of other characters ends at the first `c`; only there can `close` begin.
    const std::size_t end = text.find(close.front(), start);
    if (end == std::string_view::npos) return std::nullopt;  // no later place can close
    if (end > start && text.substr(end).starts_with(close)) return text.substr(start, end - start);
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
