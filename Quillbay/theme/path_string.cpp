/*
 * Turns compact path text into a QPainterPath in two passes. parseCommands() cuts the text into
 * letters with their numbers, and path() then reads those numbers in the group size each letter
 * needs, mapping the points into the caller's coordinates.
 */
#include "Quillbay/theme/path_string.h"

#include <charconv>
#include <optional>
#include <string>

namespace quillbay::PipArt {

namespace {

bool isCommandLetter(char c) {
  return c == 'M' || c == 'L' || c == 'C' || c == 'Q' || c == 'Z';
}

// The whole token must be a number; from_chars ignores the locale, unlike strtod.
std::optional<double> toNumber(std::string_view token) {
  // from_chars accepts no leading plus, so one is removed; "+-5" keeps its plus and is therefore
  // rejected.
  if (token.size() > 1 && token.front() == '+' && token[1] != '-') token.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<PathCommand> parseCommands(std::string_view text) {
  std::vector<PathCommand> commands;
  std::optional<PathCommand> current;
  std::vector<double> numbers;
  std::string buffer;
  auto flush = [&] {
    if (buffer.empty()) return;
    if (auto value = toNumber(buffer)) numbers.push_back(*value);
    buffer.clear();
  };
  // Also clears numbers that had no command to go to, and resets the moved-from vector for reuse.
  auto finishCommand = [&] {
    if (current) {
      current->numbers = std::move(numbers);
      commands.push_back(std::move(*current));
    }
    numbers.clear();
  };
  for (char c : text) {
    if (isCommandLetter(c)) {
      // The pending number belongs to the previous command, so it must be flushed before that
      // command is closed.
      flush();
      finishCommand();
      current = PathCommand{c, {}};
    } else if (c == '-') {
      // A minus sign ends one number and starts the next: "10-20" reads as 10 and -20.
      flush();
      buffer.push_back(c);
    } else if (c == ' ' || c == ',') {
      flush();
    } else {
      buffer.push_back(c);
    }
  }
  flush();
  finishCommand();
  return commands;
}

QPainterPath path(std::string_view text, double ox, double oy, double u) {
  auto at = [&](double px, double py) { return QPointF(ox + 0.5 * u * px, oy + 0.5 * u * py); };
  QPainterPath result;
  for (const auto& command : parseCommands(text)) {
    const auto& n = command.numbers;
    switch (command.letter) {
      case 'M':
        if (n.size() < 2) break;
        result.moveTo(at(n[0], n[1]));
        // Further pairs after the first are lines, and an odd number left over is ignored.
        for (size_t i = 2; i + 1 < n.size(); i += 2) result.lineTo(at(n[i], n[i + 1]));
        break;
      case 'L':
        for (size_t i = 0; i + 1 < n.size(); i += 2) result.lineTo(at(n[i], n[i + 1]));
        break;
      case 'C':
        // Only complete groups of six are drawn: 13 numbers give two curves. Adding to i avoids
        // the wrap that subtracting from a small unsigned size would cause.
        for (size_t i = 0; i + 5 < n.size(); i += 6) {
          result.cubicTo(at(n[i], n[i + 1]), at(n[i + 2], n[i + 3]), at(n[i + 4], n[i + 5]));
        }
        break;
      case 'Q':
        for (size_t i = 0; i + 3 < n.size(); i += 4) {
          result.quadTo(at(n[i], n[i + 1]), at(n[i + 2], n[i + 3]));
        }
        break;
      case 'Z':
        result.closeSubpath();
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace quillbay::PipArt
