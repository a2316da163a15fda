#include "core/providers/conda_provider.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/platform/folder_listing.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/dry_run_readers.h"
#include "core/providers/provider_cache.h"

namespace quillbay {

namespace {

constexpr int kFingerprintDepth = 2;

// Tried in this order; "~/" stands for the home folder.
constexpr std::string_view kCandidates[] = {
    "~/opt/anaconda3",
    "~/opt/miniconda3",
    "~/anaconda3",
    "~/miniconda3",
    "~/miniforge3",
    "~/mambaforge",
    "~/micromamba",
    "/opt/anaconda3",
    "/opt/miniconda3",
    "/opt/homebrew/Caskroom/miniforge/base",
    "/opt/homebrew/anaconda3",
    "/opt/conda",
    "/opt/miniforge3",
    "/opt/mambaforge",
};

// Installers name the home's folder after themselves and a version ("miniforge3",
// "miniconda3-py311", "anaconda3-2024.02"): folders of these beginnings are looked at too.
constexpr std::string_view kHomeFolderBeginnings[] = {"miniforge", "mambaforge", "miniconda",
                                                      "anaconda", "micromamba"};

// The base installation the conda on the search path reports; nothing without one.
std::optional<std::string> condaOnPathBase() {
  if (!Shell::resolve("conda")) return std::nullopt;
  const Shell::Output base = Shell::run("conda", {"info", "--base"}, 30);
  if (!base.succeeded()) return std::nullopt;
  std::string root = platform::trimmed(base.out);
  while (root.size() > 1 && root.ends_with('/')) root.pop_back();
  if (!root.starts_with('/') || root == "/" || root.find('\n') != std::string::npos)
    return std::nullopt;
  return root;
}

}  // namespace

CondaProvider::CondaProvider(const platform::Clock& clock) : clock_(&clock) {}

std::vector<std::string> CondaProvider::locateConda(std::string_view home) {
  std::vector<std::string> roots;
  const auto consider = [&roots](std::string root) {
    // resolve() of an absolute path answers exactly when it is an executable file.
    if (std::find(roots.begin(), roots.end(), root) == roots.end() &&
        Shell::resolve(root + "/bin/conda"))
      roots.push_back(std::move(root));
  };
  for (std::string_view candidate : kCandidates) {
    consider(candidate.starts_with("~/") ? std::string(home) + std::string(candidate.substr(1))
                                         : std::string(candidate));
  }
  for (const std::string& name : platform::listNames(std::string(home))) {
    for (std::string_view beginning : kHomeFolderBeginnings) {
      if (name.starts_with(beginning)) consider(std::string(home) + "/" + name);
    }
  }
  if (std::optional<std::string> base = condaOnPathBase()) consider(std::move(*base));
  return roots;
}

std::vector<std::string> CondaProvider::fingerprintFolders(const std::string& root) {
  std::vector<std::string> folders = {root + "/pkgs", root + "/conda-meta"};
  for (const std::string& name : platform::listNames(root + "/envs"))
    folders.push_back(root + "/envs/" + name + "/conda-meta");
  return folders;
}

std::vector<FindingItem> CondaProvider::dryRunItems(const std::string& root,
                                                    const ScanContext& context) {
  return DryRunReaders::condaItems(root, context.home);
}

Finding CondaProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  std::vector<std::string> roots = locateConda(context.home);
  if (roots.empty()) return Finding(recipe, {}, {}, std::nullopt, std::string(kNoInstallation));
  std::vector<FindingItem> items;
  for (const std::string& root : roots) {
    const std::vector<std::string> folders = fingerprintFolders(root);
    const std::string key = cacheKey(root);
    std::string fingerprint = ProviderCache::fingerprint(folders, kFingerprintDepth);
    std::optional<std::vector<FindingItem>> found =
        ProviderCache::load(key, fingerprint, clock_->now());
    if (!found) {
      found = dryRunItems(root, context);
      // Taken again so that what the dry run itself touched does not void its own entry.
      fingerprint = ProviderCache::fingerprint(folders, kFingerprintDepth);
      ProviderCache::save(key, fingerprint, *found, clock_->now());
    }
    items.insert(items.end(), found->begin(), found->end());
  }
  return Finding(recipe, std::move(items));
}

std::map<std::string, std::string> CondaProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  std::vector<std::string> roots;
  bool located = false;
  for (const FindingItem& item : items) {
    if (!item.token) continue;
    // Only a conda that discovery finds now is run, never a path that came from a cache
    // file or a saved plan alone.
    if (!located) {
      roots = locateConda(context.home);
      located = true;
    }
    if (std::find(roots.begin(), roots.end(), *item.token) == roots.end()) {
      failures[item.id] = std::string(kNotAnInstallation);
      continue;
    }
    const std::string& root = *item.token;
    if (progress) progress("conda clean in " + item.label);
    Shell::Output output = Shell::run(root + "/bin/conda", {"clean", "--all", "-y"}, kCleanTimeout);
    ProviderCache::invalidate(cacheKey(root));
    if (output.status != 0) failures[item.id] = output.err;
  }
  return failures;
}

}  // namespace quillbay
