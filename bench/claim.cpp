// Times the claim pass over a scan-sized input: 50,000 items spread over 41 findings whose
// paths repeat and nest across findings the way overlapping recipes do (a whole cache
// folder in one recipe, folders inside it in others, the same folder found twice).
// Usage: bench_claim [items] [rounds]
#include "core/scan/claim.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace {

using quillbay::Finding;
using quillbay::FindingItem;

std::vector<Finding> makeInput(std::size_t itemCount, std::size_t recipeCount) {
  std::mt19937_64 random(41);
  const std::string home = "/home/bench";
  const std::vector<std::string> roots = {
      home + "/Library/Caches", home + "/.cache", home + "/Library/Application Support",
      home + "/Library/Developer/Xcode/DerivedData", "/tmp/scratch"};
  // Every path generated so far, so later items can repeat one or go inside one.
  std::vector<std::string> seen;
  seen.reserve(itemCount);

  std::vector<Finding> findings;
  for (std::size_t r = 0; r < recipeCount; ++r) {
    quillbay::Recipe recipe;
    recipe.id = "recipe." + std::to_string(r);
    findings.emplace_back(recipe, std::vector<FindingItem>{});
  }

  for (std::size_t n = 0; n < itemCount; ++n) {
    Finding& finding = findings[n % recipeCount];
    const std::int64_t bytes = 1 + static_cast<std::int64_t>(random() % 50'000'000);
    const auto roll = random() % 100;
    if (roll < 2) {  // a tool's object without a path
      finding.items.push_back(FindingItem::make("obj" + std::to_string(n), std::nullopt, "object",
                                                std::nullopt, bytes, std::nullopt, "tok"));
      continue;
    }
    std::string path;
    if (roll < 12 && !seen.empty()) {  // the same folder another recipe found
      path = seen[random() % seen.size()];
    } else if (roll < 45 && !seen.empty()) {  // something inside a folder already found
      path = seen[random() % seen.size()] + "/sub" + std::to_string(random() % 40);
    } else {
      path = roots[random() % roots.size()] + "/com.vendor" + std::to_string(random() % 3000) +
             ".app" + std::to_string(n);
    }
    seen.push_back(path);
    finding.items.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), "label", path, bytes));
  }
  for (Finding& finding : findings) quillbay::sortByBytesDescending(finding.items);
  return findings;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t itemCount = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50'000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::vector<Finding> input = makeInput(itemCount, 41);

  std::vector<double> millis;
  std::size_t itemsOut = 0, reduced = 0;
  for (int round = 0; round < std::max(rounds, 1); ++round) {
    std::vector<Finding> copy = input;  // copying is not part of the pass
    const auto start = std::chrono::steady_clock::now();
    std::vector<Finding> claimed = quillbay::claimItems(std::move(copy));
    const auto stop = std::chrono::steady_clock::now();
    millis.push_back(std::chrono::duration<double, std::milli>(stop - start).count());

    itemsOut = reduced = 0;
    for (std::size_t f = 0; f < claimed.size(); ++f) {
      itemsOut += claimed[f].items.size();
      std::int64_t before = input[f].totalBytes(), after = claimed[f].totalBytes();
      if (after < before) ++reduced;
    }
  }
  std::sort(millis.begin(), millis.end());
  std::printf("claim pass: %zu items in 41 findings -> %zu items kept, %zu findings reduced\n",
              itemCount, itemsOut, reduced);
  std::printf("time over %zu rounds: min %.1f ms, median %.1f ms, max %.1f ms\n", millis.size(),
              millis.front(), millis[millis.size() / 2], millis.back());
  return 0;
}
