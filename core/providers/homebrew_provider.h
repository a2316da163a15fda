// HomebrewProvider: Homebrew's old versions and downloads, sized by "brew cleanup"'s own dry
// run and kept in the provider cache; cleaning runs "brew cleanup". A stateless value apart
// from the clock it reads; scan and clean may run on several threads at once and block
// while brew runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/clock.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class HomebrewProvider final : public CleanupProvider {
 public:
  static constexpr std::string_view kNotInstalled = "Homebrew isn't installed.";
  static constexpr std::string_view kCacheKey = "homebrew";
  static constexpr double kCleanTimeout = 900;

  // `clock` gives the current time for the provider cache; it must outlive the provider.
  explicit HomebrewProvider(const platform::Clock& clock = platform::systemClock());

  // Nothing or the one "brew" item, from the cache while Homebrew's folders are unchanged
  // and the entry is under a day old, else from a fresh dry run (then cached). Unavailable
  // with kNotInstalled when brew is not on the search path. Never fails otherwise.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // With any items: reports "brew cleanup", runs "brew" "cleanup" "-s" "--prune=all" and
  // deletes the cache entry whatever the outcome; a failed run fails every item with the
  // tool's standard error as printed. No items: runs nothing, fails nothing.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The dry-run reader's item (nothing or one).
  static std::vector<FindingItem> dryRunItems();

  // A Homebrew size text ("1.2GB", "12 KB") in bytes, powers of 1024; 0 when it has no
  // unit or no readable number.
  static std::int64_t parseSize(std::string_view text);

  // Homebrew's prefix from the path of the brew executable: its folder without a final
  // "/bin" ("/opt/homebrew/bin/brew" gives "/opt/homebrew").
  static std::string brewPrefix(std::string_view brewPath);

  // The folders whose listings fingerprint Homebrew's state: the download caches in `home`
  // (the macOS and the Linux location) and the prefix's "Cellar" and "Caskroom".
  static std::vector<std::string> fingerprintFolders(std::string_view home,
                                                     std::string_view prefix);

 private:
  const platform::Clock* clock_;
};

}  // namespace quillbay
