/*
 * A scan locates brew, derives from its path the folders that reflect Homebrew's state, and uses
 * their fingerprint to decide whether a cached dry run still holds. Only on a cache miss does it
 * pay for a new dry run, which it then stores. Cleaning runs the same brew command without the
 * dry-run flag and drops the cached result, so the next scan measures again.
 */
#include "core/providers/homebrew_provider.h"

#include <utility>

#include "core/platform/path_text.h"
#include "core/platform/shell.h"
#include "core/providers/dry_run_readers.h"
#include "core/providers/provider_cache.h"

namespace quillbay {

namespace {

constexpr int kBrewFingerprintDepth = 2;

}  // namespace

HomebrewProvider::HomebrewProvider(const platform::Clock& clock) : clock_(&clock) {}

std::vector<FindingItem> HomebrewProvider::dryRunItems() {
  return DryRunReaders::homebrewItems();
}

std::int64_t HomebrewProvider::parseSize(std::string_view text) {
  return DryRunReaders::homebrewSize(text);
}

std::string HomebrewProvider::brewPrefix(std::string_view brewPath) {
  std::string folder = platform::parentOf(brewPath);
  // Only the final "/bin" goes: a "/bin" inside another folder name is part of the prefix.
  if (folder.ends_with("/bin")) folder.resize(folder.size() - 4);
  // An empty prefix stands for the root, so that appending "/Cellar" gives "/Cellar" and not
  // "//Cellar". "/bin/brew" ends up empty as well, once its "/bin" is cut.
  return folder == "/" ? "" : folder;
}

std::vector<std::string> HomebrewProvider::fingerprintFolders(std::string_view home,
                                                              std::string_view prefix) {
  const std::string h(home), p(prefix);
  return {h + "/Library/Caches/Homebrew", h + "/.cache/Homebrew", p + "/Cellar", p + "/Caskroom"};
}

Finding HomebrewProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  std::optional<std::string> brew = Shell::resolve("brew");
  if (!brew) return Finding(recipe, {}, {}, std::nullopt, std::string(kNotInstalled));
  const std::vector<std::string> folders = fingerprintFolders(context.home, brewPrefix(*brew));
  const std::string key(kCacheKey);
  std::string fingerprint = ProviderCache::fingerprint(folders, kBrewFingerprintDepth);
  // The fingerprint is taken before the lookup because an entry counts only for the folder state
  // it was saved with.
  std::optional<std::vector<FindingItem>> found =
      ProviderCache::load(key, fingerprint, clock_->now());
  if (!found) {
    found = dryRunItems();
    // Taken again so that what the dry run itself touched does not void its own entry.
    fingerprint = ProviderCache::fingerprint(folders, kBrewFingerprintDepth);
    ProviderCache::save(key, fingerprint, *found, clock_->now());
  }
  return Finding(recipe, std::move(*found));
}

std::map<std::string, std::string> HomebrewProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& /*context*/,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  if (items.empty()) return failures;
  if (progress) progress("brew cleanup");
  Shell::Output output = Shell::run("brew", {"cleanup", "-s", "--prune=all"}, kCleanTimeout);
  // This comes before the status is looked at, since a cleanup that failed midway may already have
  // deleted files and made the cached size wrong.
  ProviderCache::invalidate(kCacheKey);
  if (output.status != 0) {
    for (const FindingItem& item : items) failures[item.id] = output.err;
  }
  return failures;
}

}  // namespace quillbay
