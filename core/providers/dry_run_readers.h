// The dry-run readers of the conda and Homebrew providers: each asks its package manager how
// much its own clean-up would free, without changing anything, and turns the answer into at
// most one item. Used by the providers on a provider-cache miss. Thread-safe: no state; the
// runners block while the tool runs (up to 180 s).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::DryRunReaders {

// Seconds a dry run may take before the runner ends it.
inline constexpr double kDryRunTimeout = 180;

// Runs root + "/bin/conda" with "clean" "--all" "--dry-run" "--json" and reads its standard
// output with condaItemsFromOutput. An empty list when the tool is missing, fails, times out
// or prints anything unexpected; the exit status is not looked at.
std::vector<FindingItem> condaItems(const std::string& root, std::string_view home);

// One item for the installation at `root` whose bytes are the summed "total_size" numbers of
// "tarballs", "packages", "index_cache", "tempfiles" and "logfiles" in the JSON object `output`
// (fractions truncated); id and token root, label root's last component, detail root with
// `home` shown as "~". Empty when the output is not a JSON object or the sum is not above 0.
std::vector<FindingItem> condaItemsFromOutput(std::string_view output, const std::string& root,
                                              std::string_view home);

// Runs "brew" with "cleanup" "-s" "--prune=all" "--dry-run" and reads its standard output
// with homebrewItemsFromOutput. An empty list on any failure; the exit status is not looked at.
std::vector<FindingItem> homebrewItems();

// The one "brew" item ("Old versions & downloads", detail "brew cleanup") whose bytes are the
// size after the first "approximately <number><unit>" in `output`. Empty when there is no
// such phrase or the size is not above 0.
std::vector<FindingItem> homebrewItemsFromOutput(std::string_view output);

// A Homebrew size text in bytes, in powers of 1024: spaces removed, the first of "TB", "GB",
// "MB", "KB", "B" that ends the text picks the factor, the text before it is read as a
// decimal number (0 when it is not one), and the product is truncated toward zero. 0 when no
// unit ends the text, or when the product does not fit in 64 bits.
std::int64_t homebrewSize(std::string_view text);

}  // namespace quillbay::DryRunReaders
