#include "core/scan/scanner.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/scan/claim.h"

namespace quillbay {

Scanner::Scanner(ScanContext context, std::vector<Recipe> recipes)
    : context_(std::move(context)), recipes_(std::move(recipes)) {}

std::vector<Finding> Scanner::scan(const Progress& progress, const IsCancelled& isCancelled) const {
  const double total = static_cast<double>(recipes_.size());
  std::mutex counterMutex;
  std::int64_t finished = 0;  // guarded by counterMutex
  // Each thread fills only its own slot, so the slots need no lock and stay in recipe order.
  std::vector<std::optional<Finding>> slots(recipes_.size());

  {
    // Evaluation blocks on external programs and folder listings, so each recipe gets a
    // thread of its own rather than a pool task; measuring inside fans out on the pool.
    std::vector<std::jthread> children;
    children.reserve(recipes_.size());
    auto child = [&](std::size_t index) {
      const Recipe& recipe = recipes_[index];
      try {
        slots[index] = evaluate(recipe, isCancelled);
      } catch (...) {
        // A scan never fails: a recipe whose evaluation broke yields an empty finding.
        slots[index] = Finding(recipe, {});
      }
      std::int64_t k = 0;
      {
        std::lock_guard lock(counterMutex);
        k = ++finished;
      }
      if (progress) progress(recipe.title, static_cast<double>(k) / total);
    };
    for (std::size_t index = 0; index < recipes_.size(); ++index) {
      try {
        children.emplace_back(child, index);
      } catch (const std::system_error&) {
        child(index);  // out of threads: evaluate this one here rather than fail the scan
      }
    }
  }  // the jthreads join here

  std::vector<Finding> findings;
  findings.reserve(slots.size());
  for (std::optional<Finding>& slot : slots) findings.push_back(std::move(*slot));
  return claimItems(std::move(findings));
}

}  // namespace quillbay
