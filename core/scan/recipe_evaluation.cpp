// Scanner::evaluate and its helpers: how one recipe becomes its finding.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/proc.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/platform/tool_overrides.h"
#include "core/scan/access.h"
#include "core/scan/glob.h"
#include "core/scan/item_labels.h"
#include "core/scan/open_apps.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scanner.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

namespace {

constexpr std::string_view kPrivateToOtherApps =
    "Can't be read — the system keeps other apps' data private.";

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool matchesAny(std::string_view name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return Glob::matches(name, pattern); });
}

// Every entry of one folder, "." and ".." aside, as folder + "/" + name. A folder that
// cannot be listed gives nothing.
void appendEntries(const std::string& folder, std::vector<std::string>& candidates) {
  for (const std::string& name : platform::listNames(folder)) {
    if (name != ".DS_Store") candidates.push_back(platform::joined(folder, name));
  }
}

// What the context's provider for `id` finds; providers do not see isCancelled, their tools
// run to the end.
Finding providerFinding(const Recipe& recipe, ProviderID id, const ScanContext& context) {
  const std::unique_ptr<CleanupProvider> provider =
      context.providers ? context.providers(id) : nullptr;
  if (!provider) return Finding(recipe, {}, {}, std::nullopt, std::string(kNoProviderConnected));
  return provider->scan(recipe, context);
}

double secondsSinceEpoch(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// What was passed over because an application was open or a process used it.
std::optional<std::string> skippedNote(std::int64_t runningCount, std::int64_t inUseCount) {
  std::string text;
  if (runningCount >= 1) text = std::to_string(runningCount) + " skipped because the app is open";
  if (inUseCount >= 1) {
    if (!text.empty()) text += " · ";
    text += std::to_string(inUseCount) + " left alone because a running process is using " +
            (inUseCount == 1 ? "it" : "them");
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The application id of the Flatpak data folder "~/.var/app/<id>" that holds `candidate`
// (or is it); nothing for a path anywhere else.
std::optional<std::string_view> flatpakDataID(std::string_view candidate, std::string_view home) {
  const std::string prefix = std::string(home == "/" ? "" : home) + "/.var/app/";
  if (!candidate.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = candidate.substr(prefix.size());
  const std::string_view id = rest.substr(0, rest.find('/'));
  if (id.empty()) return std::nullopt;
  return id;
}

}  // namespace

std::vector<std::string> Scanner::expandedPatterns(const Recipe& recipe,
                                                  const source::Globs& globs) const {
  std::vector<std::string> patterns;
  for (const std::string& pattern : globs.patterns) patterns.push_back(context_.expand(pattern));
  // The folders the tools' environment variables move them to, read now so the catalogue
  // stays the same everywhere; one that is also a default place is looked at once.
  for (const std::string& moved : platform::overriddenPatterns(recipe.id)) {
    if (std::find(patterns.begin(), patterns.end(), moved) == patterns.end())
      patterns.push_back(moved);
  }
  return patterns;
}

Finding Scanner::evaluate(const Recipe& recipe, const IsCancelled& isCancelled) const {
  // Guards run first for every recipe, also those the access gate refuses next.
  std::vector<RunningGuard> blocked = blockingGuards(recipe.guards, context_);
  if (!context_.fullDiskAccess && needsFullDiskAccess(recipe)) {
    return Finding(recipe, {}, {}, std::nullopt, std::string(kPrivateToOtherApps));
  }
  return std::visit(Overloaded{
                        [&](const source::Contents& contents) {
                          std::vector<std::string> candidates;
                          for (const std::string& folder : contents.folders) {
                            appendEntries(context_.expand(folder), candidates);
                          }
                          return contentFinding(recipe, std::move(candidates), contents.options,
                                                std::move(blocked), isCancelled);
                        },
                        [&](const source::Globs& globs) {
                          std::vector<std::string> candidates;
                          for (const std::string& pattern : expandedPatterns(recipe, globs)) {
                            std::vector<std::string> found = Glob::expand(pattern);
                            candidates.insert(candidates.end(),
                                              std::make_move_iterator(found.begin()),
                                              std::make_move_iterator(found.end()));
                          }
                          return contentFinding(recipe, std::move(candidates), globs.options,
                                                std::move(blocked), isCancelled);
                        },
                        [&](const source::Provider& provider) {
                          Finding finding = providerFinding(recipe, provider.id, context_);
                          finding.items = namespaceIDs(std::move(finding.items), recipe.id);
                          finding.blockedBy = std::move(blocked);
                          return finding;
                        },
                    },
                    recipe.source);
}

Finding Scanner::contentFinding(const Recipe& recipe, std::vector<std::string> candidates,
                                const ContentOptions& options, std::vector<RunningGuard> blockedBy,
                                const IsCancelled& isCancelled) const {
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  const AppLocator locate = context_.applications ? ApplicationIndex::locator(context_.applications)
                                                  : AppLocator(locateApplication);
  // Name filters come before measuring so that nothing held back is ever walked. What the
  // safety guard would refuse of the path or its owner is never offered.
  const SafetyGuard guard(context_.home);
  std::int64_t runningCount = 0;
  std::optional<std::set<std::string>> openApps;
  std::vector<std::string> selected;
  for (std::string& candidate : candidates) {
    // The data of a Flatpak application no installation knows is orphaned app data, offered
    // whole by that recipe; none of it shows here too.
    if (const auto id = flatpakDataID(candidate, context_.home); id && !locate(std::string(*id)))
      continue;
    const std::string_view name = platform::lastComponent(candidate);
    if (matchesAny(name, options.keep)) continue;
    if (!options.only.empty() && !matchesAny(name, options.only)) continue;
    const std::string owner = owningBundleID(candidate);
    if (std::any_of(options.exclude.begin(), options.exclude.end(), [&](const std::string& p) {
          return Glob::matches(name, p) || Glob::matches(owner, p);
        })) {
      continue;
    }
    if (!guard.verdictAndOwner(candidate).allowed()) continue;
    if (options.skipRunningApps) {
      // Read once per finding, and only when a candidate gets this far.
      if (!openApps)
        openApps = OpenApps::names(context_.runningApps(), *context_.processTable());
      if (OpenApps::holdsCache(candidate, *openApps)) {
        ++runningCount;
        continue;
      }
    }
    selected.push_back(std::move(candidate));
  }
  // What was passed over is let go before the long walk, not held through it.
  std::vector<std::string>().swap(candidates);

  const std::vector<DiskUsage::Measure> measures = DiskUsage::measureEach(selected, isCancelled);
  // A tree that holds no file at all (an empty folder, nested empty folders, a folder we
  // may not read) frees nothing worth listing, though ext4 gives every folder a block. Its
  // item is made only where it still counts among the newest of its folder: the rest would
  // be dropped with the empty items below, and a scan holds fewer items at once.
  const auto listed = [&](std::size_t i) {
    return options.keepNewest > 0 || (measures[i].files > 0 && measures[i].allocated > 0);
  };
  std::size_t count = 0;
  for (std::size_t i = 0; i < selected.size(); ++i) count += listed(i) ? 1 : 0;
  std::vector<FindingItem> items;
  items.reserve(count);
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (!listed(i)) continue;
    items.push_back(makeItem(std::move(selected[i]), measures[i], context_.home, locate));
    if (measures[i].files == 0) items.back().bytes = 0;
  }

  if (options.olderThanDays) {
    // Compared as seconds so that no count of days can overflow the clock's range.
    const double cutoff =
        secondsSinceEpoch(context_.now) - static_cast<double>(*options.olderThanDays) * 86400.0;
    std::erase_if(items, [&](const FindingItem& item) {
      return item.modified && !(secondsSinceEpoch(*item.modified) < cutoff);
    });
  }

  if (options.keepNewest > 0) {
    std::vector<FindingItem> older;
    for (auto& [folder, group] : groupByFolder(items)) {
      // An absent date sorts as the most distant past, and equal dates keep path order.
      std::stable_sort(group.begin(), group.end(), [](const FindingItem& a, const FindingItem& b) {
        return a.modified > b.modified;
      });
      const auto held = std::min<std::size_t>(group.size(), options.keepNewest);
      older.insert(older.end(), std::make_move_iterator(group.begin() + held),
                   std::make_move_iterator(group.end()));
    }
    items = std::move(older);
  }

  std::erase_if(items, [](const FindingItem& item) { return item.bytes <= 0; });

  std::int64_t inUseCount = 0;
  if (options.skipInUse && !items.empty()) {
    const InUseSnapshot snapshot = context_.inUse ? context_.inUse() : ScanContext::defaultInUse();
    inUseCount =
        std::erase_if(items, [&](const FindingItem& item) { return snapshot.isInUse(*item.url); });
  }

  return Finding(recipe, std::move(items), std::move(blockedBy),
                 skippedNote(runningCount, inUseCount));
}

std::vector<RunningGuard> Scanner::blockingGuards(const std::vector<RunningGuard>& guards,
                                                  const ScanContext& context) {
  std::vector<RunningGuard> blocking;
  // The context's one read of the process table serves every name the guards ask about.
  std::shared_ptr<const std::vector<platform::ProcessRow>> processes;
  auto isRunning = [&](const std::string& name) {
    if (!processes) processes = context.processTable();
    return Shell::isRunning(name, *processes);
  };
  std::optional<std::set<std::string>> runningApps;
  for (const RunningGuard& guard : guards) {
    bool holds = false;
    if (guard.kind == RunningGuard::Kind::process) {
      holds = isRunning(guard.value);
    } else {
      // Linux programs have no bundle identifier: the application's executable names
      // stand for it.
      const std::vector<std::string>& names = platform::linuxExecutableNames(guard.value);
      if (!runningApps) runningApps = context.runningApps();
      holds = runningApps->contains(guard.value) ||
              std::any_of(names.begin(), names.end(), isRunning);
    }
    if (holds) blocking.push_back(guard);
  }
  return blocking;
}

bool Scanner::needsFullDiskAccess(const Recipe& recipe) {
  const std::vector<std::string>* strings = std::visit(
      Overloaded{
          [](const source::Contents& contents) { return &contents.folders; },
          [](const source::Globs& globs) { return &globs.patterns; },
          [](const source::Provider&) -> const std::vector<std::string>* { return nullptr; },
      },
      recipe.source);
  if (strings == nullptr) return false;
  if (Access::noPrompts()) {
    for (const std::string& text : *strings) {
      if (text.starts_with("~/Downloads") || text.starts_with("~/Desktop") ||
          text.starts_with("~/Documents")) {
        return true;
      }
    }
  }
  return std::any_of(strings->begin(), strings->end(), [](const std::string& text) {
    return text.find("/Library/Containers/") != std::string::npos ||
           text.find("/Library/Group Containers/") != std::string::npos;
  });
}

FindingItem Scanner::makeItem(std::string url, const DiskUsage::Measure& measure,
                              std::string_view home, const AppLocator& locate) {
  std::optional<Date> modified = measure.newestModification;
  if (!modified) modified = modificationDate(url);
  std::string label = itemLabel(url, locate);
  std::string detail = tildePath(url, home);
  // The entry the scan saw: a removal later leaves alone anything put in its place. The
  // measure's walk has read it already; only a measure made some other way lacks it.
  std::optional<platform::FileIdentity> entry = measure.entry;
  if (!entry) {
    if (const auto status = platform::linkStatus(url)) entry = platform::identityOf(*status);
  }
  FindingItem item = FindingItem::make(std::nullopt, std::move(url), std::move(label),
                                       std::move(detail), measure.allocated, modified);
  item.entry = entry;
  return item;
}

std::optional<Date> Scanner::modificationDate(const std::filesystem::path& url) {
  struct stat status {};
  if (!platform::linkStatus(url, status)) return std::nullopt;
  const auto sinceEpoch = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return Date(std::chrono::duration_cast<Date::duration>(sinceEpoch));
}

std::map<std::string, std::vector<FindingItem>> Scanner::groupByFolder(
    const std::vector<FindingItem>& items) {
  std::map<std::string, std::vector<FindingItem>> groups;
  for (const FindingItem& item : items) {
    if (!item.url) continue;
    groups[item.urlPath().parent_path().string()].push_back(item);
  }
  return groups;
}

std::vector<FindingItem> Scanner::namespaceIDs(std::vector<FindingItem> items,
                                               std::string_view recipeID) {
  const std::string prefix = std::string(recipeID) + ":";
  for (FindingItem& item : items) {
    if (!item.url && !item.id.starts_with(prefix)) item.id = prefix + item.id;
  }
  return items;
}

}  // namespace quillbay
