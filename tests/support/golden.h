// Golden files: a table's text dump pinned in a file under tests/, read at run time from
// the source tree (QUILLBAY_SOURCE_DIR, set by the build for every test), and the dump
// helpers the tables share. Pure functions apart from the file read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbay::test {

// The text in double quotes.
std::string quoted(const std::string& text);
// "[" + the quoted values joined with ", " + "]".
std::string quotedList(const std::vector<std::string>& values);

// The contents of `relative` (e.g. "tests/core/scan/golden/catalog.txt") in the source tree;
// nothing when it cannot be read.
std::optional<std::string> goldenText(const std::string& relative);

}  // namespace quillbay::test
