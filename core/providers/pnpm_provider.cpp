/*
 * Asks pnpm where its store lies and measures that folder, so a scan yields at most one item.
 * Cleaning leaves the folder to pnpm: one prune runs however many items are passed, and its exit
 * status decides the outcome of them all.
 */
#include "core/providers/pnpm_provider.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/scan/disk_usage.h"
#include "core/scan/item_labels.h"

namespace quillbay {

Finding PnpmProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  if (!Shell::resolve("pnpm"))
    return Finding(recipe, {}, {}, std::nullopt, std::string(kNotInstalled));
  Shell::Output output = Shell::run("pnpm", {"store", "path"}, kStorePathTimeout);
  // The path is printed with a line break at its end; left in place, it would make the existence
  // test below fail.
  const std::string store(platform::trimmedView(output.out));
  // With an error code, exists() gives false for a path it cannot query instead of throwing, so
  // such a store is reported as no item.
  std::error_code ec;
  // A relative answer would be taken against our own working folder, which means nothing.
  if (store.empty() || !store.starts_with('/') || !std::filesystem::exists(store, ec))
    return Finding(recipe, {});
  DiskUsage::Measure measure = DiskUsage::measure(store);
  FindingItem item = FindingItem::make(store, std::filesystem::path(store), "Global store",
                                       tildePath(store, context.home), measure.allocated,
                                       measure.newestModification, "pnpm");
  return Finding(recipe, {std::move(item)});
}

std::map<std::string, std::string> PnpmProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& /*context*/,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  if (items.empty()) return failures;
  if (progress) progress("pnpm store prune");
  Shell::Output output = Shell::run("pnpm", {"store", "prune"}, kCleanTimeout);
  if (output.status != 0) {
    for (const FindingItem& item : items) failures[item.id] = output.err;
  }
  return failures;
}

}  // namespace quillbay
