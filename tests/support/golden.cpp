/*
 * Formats values for table dumps and loads the pinned text they are compared with. The file is
 * read in binary, so the comparison sees its exact bytes.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillbay::test {

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string quotedList(const std::vector<std::string>& values) {
  std::string out;
  // The values a and b give ["a", "b"]; an empty list gives [].
  for (const auto& value : values) out += (out.empty() ? "" : ", ") + quoted(value);
  return "[" + out + "]";
}

std::optional<std::string> goldenText(const std::string& relative) {
  // Three steps up from tests/support/golden.cpp lead to the source root, the fallback when the
  // variable is unset or empty.
  std::filesystem::path root =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  if (const char* source = std::getenv("QUILLBAY_SOURCE_DIR"); source && *source) root = source;
  std::ifstream file(root / relative, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace quillbay::test
