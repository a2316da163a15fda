#include "core/scan/scanner.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "core/scan/claim.h"

namespace quillbay {

Scanner::Scanner(ScanContext context, std::vector<Recipe> recipes)
    : context_(std::move(context)), recipes_(std::move(recipes)) {}

std::vector<Finding> Scanner::scan(const Progress& progress, const IsCancelled& isCancelled) const {
  const double total = static_cast<double>(recipes_.size());
  std::mutex counterMutex;
  std::int64_t finished = 0;  // guarded by counterMutex
  // Each task fills only its own slot, so the slots need no lock and stay in recipe order.
  std::vector<std::optional<Finding>> slots(recipes_.size());

  // Recipes run as tasks on the shared pool, whose threads also measure their folders. Each
  // evaluation is isolated so that a thread waiting inside one recipe's measuring never
  // picks up another whole recipe (which could wait on an answer the first one is making).
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, recipes_.size(), 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t index = range.begin(); index != range.end(); ++index) {
          const Recipe& recipe = recipes_[index];
          tbb::this_task_arena::isolate([&] {
            try {
              slots[index] = evaluate(recipe, isCancelled);
            } catch (...) {
              // A scan never fails: a recipe whose evaluation broke yields an empty finding.
              slots[index] = Finding(recipe, {});
            }
          });
          std::int64_t k = 0;
          {
            std::lock_guard lock(counterMutex);
            k = ++finished;
          }
          if (progress) progress(recipe.title, static_cast<double>(k) / total);
        }
      },
      tbb::simple_partitioner());

  std::vector<Finding> findings;
  findings.reserve(slots.size());
  for (std::optional<Finding>& slot : slots) findings.push_back(std::move(*slot));
  return claimItems(std::move(findings));
}

}  // namespace quillbay
