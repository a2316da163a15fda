// CondaProvider: what conda's own clean-up ("conda clean --all") would free in each conda
// installation found in the usual folders or through the conda on the search path, read from
// its dry run and kept in the provider
// cache; cleaning runs that installation's own conda. A stateless value apart from the clock
// it reads; scan and clean may run on several threads at once and block while conda runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/clock.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class CondaProvider final : public CleanupProvider {
 public:
  static constexpr std::string_view kNoInstallation = "No conda installation found.";
  // Given to an item whose installation discovery no longer finds at clean time.
  static constexpr std::string_view kNotAnInstallation =
      "No longer a conda installation — left alone";
  static constexpr double kCleanTimeout = 900;

  // `clock` gives the current time for the provider cache; it must outlive the provider.
  explicit CondaProvider(const platform::Clock& clock = platform::systemClock());

  // One item per installation with something to reclaim, largest first, from the cache
  // while the installation's folders are unchanged and the entry is under a day old, else
  // from a fresh dry run (whose answer is then cached). Unavailable with kNoInstallation
  // when no installation is found. Never fails otherwise.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // For each item with a token, in order: when the token is an installation that
  // locateConda finds now, reports "conda clean in <label>", runs its "bin/conda" with
  // "clean" "--all" "-y" and deletes its cache entry; a failed run fails the item with the
  // tool's standard error as printed. A token that is no installation now fails with
  // kNotAnInstallation and runs nothing. Items without a token count as cleaned.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The conda installations whose "bin/conda" is an executable file, each once: the usual
  // folders in order ("~/" taken as `home`; /opt/conda among them), then the home's
  // folders named like an installer ("miniforge3-…", "miniconda…", in listing order), then
  // the base that `conda info --base` reports when conda is on the search path. Empty when
  // there is none.
  static std::vector<std::string> locateConda(std::string_view home);

  // The folders whose listings fingerprint an installation: "pkgs", "conda-meta" and the
  // "conda-meta" of every entry of "envs" (none when "envs" cannot be listed).
  static std::vector<std::string> fingerprintFolders(const std::string& root);

  // The provider cache key of an installation: "conda" followed by its path.
  static std::string cacheKey(const std::string& root) { return "conda" + root; }

  // The dry-run reader's item for the installation at `root` (nothing or one item); only
  // context.home is read, to show the path with "~".
  static std::vector<FindingItem> dryRunItems(const std::string& root, const ScanContext& context);

 private:
  const platform::Clock* clock_;
};

}  // namespace quillbay
