#include "core/scan/glob.h"

#include <fnmatch.h>
#include <glob.h>

#include <algorithm>

#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/path_standardize.h"

namespace quillbay::Glob {

namespace {

// Index just past the "]" closing the bracket set that opens at `open`, or npos when the
// set is not closed. A "]" right after "[" or "[!" belongs to the set.
size_t skipBracket(std::string_view p, size_t open) {
  size_t i = open + 1;
  if (i < p.size() && p[i] == '!') ++i;
  if (i < p.size() && p[i] == ']') ++i;
  for (; i < p.size(); ++i) {
    if (p[i] == ']') return i + 1;
  }
  return std::string_view::npos;
}

// Brace lists as the BSD glob expands them: the first unescaped "{" with a matching "}"
// splits into its comma-separated alternatives (commas and braces inside bracket sets and
// nested lists don't count), and each result is expanded again. A "{" without a match,
// and the whole pattern "{}", are taken literally.
void appendBraceAlternatives(const std::string& pattern, std::vector<std::string>& out) {
  if (pattern == "{}") {
    out.push_back(pattern);
    return;
  }
  size_t open = std::string::npos;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == '{') {
      open = i;
      break;
    }
  }
  if (open == std::string::npos) {
    out.push_back(pattern);
    return;
  }

  // Find the matching "}" and the top-level commas between.
  std::vector<size_t> cuts = {open};
  size_t close = std::string::npos;
  int depth = 0;
  for (size_t i = open + 1; i < pattern.size() && close == std::string::npos; ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      const size_t end = skipBracket(pattern, i);
      if (end != std::string::npos) i = end - 1;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0)
        close = i;
      else
        --depth;
    } else if (c == ',' && depth == 0) {
      cuts.push_back(i);
    }
  }
  if (close == std::string::npos) {
    out.push_back(pattern);
    return;
  }
  cuts.push_back(close);

  const std::string_view head = std::string_view(pattern).substr(0, open);
  const std::string_view tail = std::string_view(pattern).substr(close + 1);
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::string_view alternative =
        std::string_view(pattern).substr(cuts[k] + 1, cuts[k + 1] - cuts[k] - 1);
    std::string next;
    next.reserve(head.size() + alternative.size() + tail.size());
    next.append(head).append(alternative).append(tail);
    appendBraceAlternatives(next, out);
  }
}

}  // namespace

std::string expandPlaceholders(std::string_view text, std::string_view home,
                               std::string_view perUserX) {
  std::string out(text);
  if (out.starts_with("~/")) out.replace(0, 1, home);
  out = platform::replacingAll(std::move(out), "{X}", perUserX);
  if (out.find("{T}") != std::string::npos) {
    out = platform::replacingAll(std::move(out), "{T}",
                                 standardizePath(platform::tempFolder().string()));
  }
  return out;
}

std::string defaultPerUserX() {
  const std::string temp = standardizePath(platform::tempFolder().string());
  if (temp.find('/') == std::string::npos) return "X";  // a relative TMPDIR without folders
  return platform::joined(platform::parentOf(temp), "X");
}

std::vector<std::string> expandBraces(std::string_view pattern) {
  std::vector<std::string> alternatives;
  appendBraceAlternatives(std::string(pattern), alternatives);
  return alternatives;
}

std::vector<std::string> expand(std::string_view pattern) {
  if (pattern.empty() || pattern.find('\0') != std::string_view::npos) return {};
  const std::vector<std::string> alternatives = expandBraces(pattern);

  std::vector<std::string> paths;
  for (const std::string& alternative : alternatives) {
    // Unsorted from glob(3) and sorted here by bytes, so the order never depends on the
    // process's collation locale.
    glob_t found{};
    const int status = glob(alternative.c_str(), GLOB_NOSORT, nullptr, &found);
    if (status == GLOB_NOMATCH) {
      globfree(&found);
      continue;
    }
    if (status != 0) {
      globfree(&found);
      return {};
    }
    const size_t first = paths.size();
    for (size_t i = 0; i < found.gl_pathc; ++i) {
      if (found.gl_pathv[i] && *found.gl_pathv[i]) paths.emplace_back(found.gl_pathv[i]);
    }
    globfree(&found);
    std::sort(paths.begin() + static_cast<std::ptrdiff_t>(first), paths.end());
  }
  return paths;
}

bool matches(std::string_view name, std::string_view pattern) {
  if (name.find('\0') != std::string_view::npos || pattern.find('\0') != std::string_view::npos)
    return false;
  return fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), 0) == 0;
}

}  // namespace quillbay::Glob
