#include "core/scan/scanner.h"

#include <tbb/task_group.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "core/scan/claim.h"

namespace quillbay {

Scanner::Scanner(ScanContext context, std::vector<Recipe> recipes)
    : context_(std::move(context)), recipes_(std::move(recipes)) {}

namespace {

// Whether evaluating the recipe asks which applications run: its guards, a name filter that
// passes over open applications' caches, or a provider's own judgement.
bool needsRunningApps(const Recipe& recipe) {
  if (!recipe.guards.empty()) return true;
  if (const auto* contents = std::get_if<source::Contents>(&recipe.source))
    return contents->options.skipRunningApps;
  if (const auto* globs = std::get_if<source::Globs>(&recipe.source))
    return globs->options.skipRunningApps;
  return true;
}

}  // namespace

std::vector<Finding> Scanner::scan(const Progress& progress, const IsCancelled& isCancelled) const {
  const double total = static_cast<double>(recipes_.size());
  std::mutex counterMutex;
  std::int64_t finished = 0;  // guarded by counterMutex
  // Each recipe fills only its own slot, so the slots need no lock and stay in recipe order.
  std::vector<std::optional<Finding>> slots(recipes_.size());

  auto run = [&](std::size_t index) {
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

  std::vector<std::size_t> walking;
  std::vector<std::size_t> providing;
  for (std::size_t index = 0; index < recipes_.size(); ++index) {
    (std::holds_alternative<source::Provider>(recipes_[index].source) ? providing : walking)
        .push_back(index);
  }
  // Providers wait on external programs, so each gets a thread of its own. Starting a dozen
  // threads takes milliseconds, so one launcher starts them while this thread walks; its
  // children join as it returns.
  auto startProviders = [&] {
    std::vector<std::jthread> children;
    for (std::size_t index : providing) {
      try {
        children.emplace_back(run, index);
      } catch (const std::system_error&) {
        run(index);  // out of threads: evaluate this one here rather than fail the scan
      }
    }
  };
  auto launch = [&] {
    try {
      return std::jthread(startProviders);
    } catch (const std::system_error&) {
      startProviders();
      return std::jthread();
    }
  };
  {
    // Folder and pattern recipes only walk folders: they are tasks on the pool, which keeps
    // the walkers to the number of cores and spares a thread start per recipe. Those that
    // never ask which applications run start at once; a deferred context reads them on this
    // thread meanwhile, and the rest, and the providers, start once they are known, so no
    // task waits for them.
    tbb::task_group group;
    std::vector<std::size_t> later;
    for (std::size_t index : walking) {
      if (needsRunningApps(recipes_[index]))
        later.push_back(index);
      else
        group.run([&run, index] { run(index); });
    }
    if (context_.runningAppsDeferred) {
      try {
        (void)context_.runningApps();
      } catch (...) {
        // Nothing is kept of a read that failed: each recipe that asks reads them itself.
      }
    }
    std::jthread launcher = launch();
    for (std::size_t index : later) group.run([&run, index] { run(index); });
    group.wait();
  }  // the launcher joins here, after its providers
  std::vector<Finding> findings;
  findings.reserve(slots.size());
  for (std::optional<Finding>& slot : slots) findings.push_back(std::move(*slot));
  return claimItems(std::move(findings));
}

}  // namespace quillbay
