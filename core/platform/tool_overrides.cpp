#include "core/platform/tool_overrides.h"

#include <array>
#include <cstdlib>

namespace quillbay::platform {

namespace {

struct ToolOverride {
  std::string_view recipeID;
  std::string_view variable;
  std::string_view below;  // appended to the folder the variable names
};

constexpr std::array<ToolOverride, 4> kOverrides = {{
    {"ai.browserBuilds", "PLAYWRIGHT_BROWSERS_PATH", "/*"},
    {"langCaches", "GOCACHE", ""},
    {"langCaches", "CARGO_HOME", "/registry/cache"},
    {"langCaches", "PRE_COMMIT_HOME", ""},
}};

// The folder as a pattern that matches only itself.
std::string literalPattern(std::string_view folder) {
  std::string pattern;
  for (const char c : folder) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\\') {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

}  // namespace

std::vector<std::string> overriddenPatterns(std::string_view recipeID) {
  std::vector<std::string> patterns;
  for (const ToolOverride& row : kOverrides) {
    if (row.recipeID != recipeID) continue;
    const char* value = std::getenv(std::string(row.variable).c_str());
    if (value == nullptr) continue;
    std::string folder(value);
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    // A relative value, the root and the tools' own "switched off" values name no folder.
    if (!folder.starts_with('/') || folder == "/" || folder == "off") continue;
    patterns.push_back(literalPattern(folder) + std::string(row.below));
  }
  return patterns;
}

}  // namespace quillbay::platform
