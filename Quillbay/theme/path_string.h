// Pip's outlines are stored as short path strings: absolute M, L, C, Q and Z commands with
// numbers separated by spaces, commas or minus signs, in a 200-unit box. This parser turns
// one into a QPainterPath. It never fails: damaged numbers and short commands are dropped.
// Pure functions; thread-safe.
#pragma once

#include <QPainterPath>
#include <string_view>
#include <vector>

namespace quillbay::PipArt {

// One command letter with the numbers that followed it.
struct PathCommand {
  char letter = 0;
  std::vector<double> numbers;
  bool operator==(const PathCommand&) const = default;
};

// The commands of a path string in order; numbers before the first command are discarded
// and tokens that are not numbers are dropped.
std::vector<PathCommand> parseCommands(std::string_view text);

// The path of a string; each point (px, py) lands at (ox + 0.5u·px, oy + 0.5u·py). A string
// without a usable command gives an empty path.
QPainterPath path(std::string_view text, double ox, double oy, double u);

}  // namespace quillbay::PipArt
