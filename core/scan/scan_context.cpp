#include "core/scan/scan_context.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/platform/linux_locations.h"
#include "core/platform/paths.h"
#include "core/platform/running_apps.h"
#include "core/scan/access.h"
#include "core/scan/glob.h"

namespace quillbay {

namespace {
// Long enough for every recipe of one scan to share a capture, short enough that a clean
// started right after the scan sees processes opened since.
constexpr double kInUseMaxAgeSeconds = 3.0;

// The recipes' "~/.Trash" is the home freedesktop Trash, whose items sit in "files".
constexpr std::string_view kMacTrash = "~/.Trash";

// The home Trash's "files" folder for `home`: below $XDG_DATA_HOME when that is absolute,
// else below the context's home (not the process's), as the data folder would be there.
std::string homeTrashFiles(const std::string& home) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    return platform::normalized(std::filesystem::path(dataHome) / "Trash" / "files").string();
  }
  return (home == "/" ? std::string() : home) + "/.local/share/Trash/files";
}
// A process table and when it was read (monotonic time).
struct ReadTable {
  std::chrono::steady_clock::time_point at;
  std::vector<platform::ProcessRow> rows;
};

// The process table kept in `memo`, read on the first call; read afresh without a memo.
std::shared_ptr<const ReadTable> tableIn(ScanMemo* memo, const platform::Clock& clock) {
  auto read = [&clock] {
    const auto at = clock.monotonicNow();
    return ReadTable{at, platform::processReader().processes()};
  };
  if (!memo) return std::make_shared<const ReadTable>(read());
  return memo->get<ReadTable>("process table", read);
}

}  // namespace

ScanContext ScanContext::make(std::string home, Date now, std::optional<std::string> perUserX,
                              std::optional<std::set<std::string>> runningBundleIDs) {
  ScanContext context;
  context.home = std::move(home);
  context.perUserX = perUserX ? std::move(*perUserX) : Glob::defaultPerUserX();
  context.runningBundleIDs =
      runningBundleIDs
          ? std::move(*runningBundleIDs)
          : platform::runningBundleIDs(*context.processTable(), platform::processReader());
  context.now = now;
  context.fullDiskAccess = Access::hasFullDiskAccess();
  context.inUse = inUseFrom(context.memo, platform::systemClock());
  return context;
}

ScanContext ScanContext::makeDeferred(std::string home, Date now) {
  // An empty set given is kept as it is: make() reads no process table.
  ScanContext context = make(std::move(home), now, std::nullopt, std::set<std::string>{});
  context.runningAppsDeferred = true;
  return context;
}

std::set<std::string> ScanContext::runningApps() const {
  if (!runningAppsDeferred) return runningBundleIDs;
  auto read = [this] {
    return platform::runningBundleIDs(*processTable(), platform::processReader());
  };
  if (!memo) return read();
  return *memo->get<std::set<std::string>>("running applications", read);
}

std::set<std::string> ScanContext::currentRunningBundleIDs() {
  return platform::runningBundleIDs();
}

std::shared_ptr<const std::vector<platform::ProcessRow>> ScanContext::processTable() const {
  std::shared_ptr<const ReadTable> table = tableIn(memo.get(), platform::systemClock());
  return {table, &table->rows};
}

std::function<InUseSnapshot()> ScanContext::inUseFrom(std::shared_ptr<ScanMemo> memo,
                                                      const platform::Clock& clock) {
  return [memo = std::move(memo), &clock] {
    return InUseSnapshot::current(kInUseMaxAgeSeconds, clock, [&memo, &clock] {
      // The table the context read, while it is as recent as a snapshot may be old; a long
      // clean's later checks see the processes started since.
      const std::shared_ptr<const ReadTable> table = tableIn(memo.get(), clock);
      const std::chrono::duration<double> age = clock.monotonicNow() - table->at;
      if (age.count() < kInUseMaxAgeSeconds) return InUseSnapshot::capture(table->rows);
      return InUseSnapshot::capture();
    });
  };
}

InUseSnapshot ScanContext::defaultInUse() {
  return InUseSnapshot::current(kInUseMaxAgeSeconds);
}

std::string ScanContext::expand(std::string_view recipeString) const {
  // The Linux twins' cache and config folders first: what they stand for never starts
  // with "~/", so the home rules below leave it alone.
  // Claude Code's and Codex's folders may be moved by their own variables.
  const std::string text =
      platform::expandXdgFolders(platform::expandAgentFolders(recipeString), home);
  const std::string_view rest = text;
  if (rest.starts_with(kMacTrash) &&
      (rest.size() == kMacTrash.size() || rest[kMacTrash.size()] == '/')) {
    // What follows the Trash is expanded as usual; it no longer starts with "~/".
    return homeTrashFiles(home) +
           Glob::expandPlaceholders(rest.substr(kMacTrash.size()), home, perUserX);
  }
  return Glob::expandPlaceholders(rest, home, perUserX);
}

}  // namespace quillbay
