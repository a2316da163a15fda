#include "core/clean/cleaner.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "core/clean/removal.h"
#include "core/clean/trash_log.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_status.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/volume_status.h"
#include "core/scan/app_support.h"
#include "core/scan/item_labels.h"
#include "core/scan/scanner.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMeasuring = "Measuring what was freed";
constexpr std::string_view kInUseNow =
    "A running process started using it after the scan — left alone";
constexpr std::string_view kMountKept =
    "Another file system is mounted here — left it and its contents alone";
constexpr int kSettleRereads = 8;
constexpr std::chrono::nanoseconds kSettlePause{500'000'000};
// Free space that moved less than this between two readings counts as settled.
constexpr std::int64_t kSettledWithin = 16'777'216;

// The text a person reads for a failed removal: the system's wording of the error.
std::string describe(const std::exception& error) {
  if (const auto* fsError = dynamic_cast<const fs::filesystem_error*>(&error)) {
    if (fsError->code()) return fsError->code().message();
  }
  return error.what();
}

// The guards' names, ", " between them.
std::string displayNames(const std::vector<RunningGuard>& guards) {
  std::string text;
  for (const RunningGuard& guard : guards) {
    if (!text.empty()) text += ", ";
    text += guard.displayName;
  }
  return text;
}

// One clean's running numbers; lives for one call of clean().
struct Tally {
  double total = 1;
  double done = 0;
  std::vector<CleanReport::Line> lines;
  std::map<std::string, std::string> failures;
  std::map<std::string, std::string> refused;
  std::int64_t movedToTrash = 0;
};

}  // namespace

Cleaner::Environment Cleaner::Environment::system() {
  Environment environment;
  environment.readFree = []() -> std::optional<std::int64_t> {
    auto status = VolumeStatus::read(platform::homeFolder());
    if (!status) return std::nullopt;
    return status->free;
  };
  environment.sleep = [](std::chrono::nanoseconds pause) { std::this_thread::sleep_for(pause); };
  environment.clock = &platform::systemClock();
  return environment;
}

Cleaner::Cleaner(SafetyGuard safety, ScanContext context, std::set<std::string> keep,
                 RunningNow runningNow, Environment environment)
    : safety_(std::move(safety)),
      context_(std::move(context)),
      keep_(std::move(keep)),
      runningNow_(std::move(runningNow)),
      environment_(std::move(environment)) {}

Removal::Outcome Cleaner::remove(const fs::path& item, RemovalMethod method,
                                 std::optional<Removal::FileIdentity> expected) const {
  return Removal::remove(item, method, keep_, expected);
}

fs::path Cleaner::lockFile() {
  return AppSupport::directory() / "clean.lock";
}

CleanReport Cleaner::clean(const std::vector<CleanSelection>& selections,
                           const Progress& progress) const {
  return run(selections, progress, Mode::clean).report;
}

Cleaner::DryRun Cleaner::dryRun(const std::vector<CleanSelection>& selections,
                                const Progress& progress) const {
  return run(selections, progress, Mode::dryRun);
}

Cleaner::DryRun Cleaner::run(const std::vector<CleanSelection>& selections,
                             const Progress& progress, Mode mode) const {
  const bool dry = mode == Mode::dryRun;
  const platform::Clock& clock = *environment_.clock;
  const Date start = clock.now();
  const auto startTick = clock.monotonicNow();
  // A dry run changes nothing, so there is no free space to compare.
  std::optional<std::int64_t> before;
  if (!dry) before = environment_.readFree();

  auto report = [&](const std::string& label, double fraction) {
    if (progress) progress(label, fraction);
  };

  Tally tally;
  std::size_t itemCount = 0;
  for (const CleanSelection& selection : selections) itemCount += selection.items.size();
  if (itemCount > 0) tally.total = static_cast<double>(itemCount);
  DryRun result;

  // Held from the first re-check to the last removal, so a clean that overlaps another
  // sees what the first one left, not what both scans saw.
  std::optional<platform::FileLock> lock;
  std::string lockError;
  if (!dry) {
    std::error_code ignored;  // a folder that cannot be made fails the lock just below
    fs::create_directories(lockFile().parent_path(), ignored);
    lock = platform::FileLock::acquire(lockFile(), &lockError);
  }
  const bool lockedOut = !dry && !lock;
  if (lockedOut) {
    const std::string reason = "Couldn't make sure no other clean runs at the same time (" +
                               lockError + ") — nothing was removed";
    for (const CleanSelection& selection : selections) {
      if (selection.items.empty()) continue;
      for (const FindingItem& item : selection.items)
        tally.failures[item.url ? item.url->string() : item.id] = reason;
      const int count = static_cast<int>(selection.items.size());
      tally.lines.push_back({selection.recipe.title, 0, 0, count});
    }
  }

  for (const CleanSelection& selection : selections) {
    if (lockedOut) break;
    const Recipe& recipe = selection.recipe;
    const std::vector<FindingItem>& items = selection.items;
    // What the clean takes of this selection: only a dry run keeps the list.
    std::vector<FindingItem> taken;
    auto take = [&](const FindingItem& item) {
      if (dry) taken.push_back(item);
    };
    auto finishSelection = [&] {
      if (dry) result.wouldClean.push_back({recipe, std::move(taken)});
    };
    if (items.empty()) {
      finishSelection();
      continue;
    }
    const int count = static_cast<int>(items.size());

    // Guards are judged on a context of this moment, so applications opened since the
    // scan count. Without guards there is nothing to judge and the context is not made.
    if (!recipe.guards.empty()) {
      ScanContext now = ScanContext::make(context_.home, clock.now());
      std::vector<RunningGuard> holding = Scanner::blockingGuards(recipe.guards, now);
      if (!holding.empty()) {
        const std::string reason = displayNames(holding) + " is open";
        for (const FindingItem& item : items) tally.refused[item.id] = reason;
        tally.lines.push_back({recipe.title, 0, 0, count});
        finishSelection();
        continue;
      }
    }

    if (const auto providerID = recipe.providerID()) {
      const double fraction = tally.done / tally.total;
      report(recipe.title, fraction);
      std::map<std::string, std::string> failed;
      if (dry) {
        // The provider re-checks what it removes only when it cleans, so a dry run cannot
        // ask it: every item counts as one it would clean.
        for (const FindingItem& item : items) take(item);
      } else if (std::unique_ptr<CleanupProvider> provider =
                     context_.providers ? context_.providers(*providerID) : nullptr) {
        failed = provider->clean(items, context_,
                                 [&](const std::string& step) { report(step, fraction); });
      } else {
        for (const FindingItem& item : items) failed[item.id] = std::string(kNoProviderConnected);
      }
      std::int64_t estimated = 0;
      for (const FindingItem& item : items) {
        if (!failed.contains(item.id)) estimated += item.bytes;
      }
      if (!dry && recipe.method == RemovalMethod::trash) tally.movedToTrash += estimated;
      // An id the provider names twice, or that an earlier selection failed, keeps the
      // first reason.
      for (auto& [id, reason] : failed) tally.failures.emplace(id, reason);
      const int failedCount = static_cast<int>(failed.size());
      tally.lines.push_back({recipe.title, estimated, count - failedCount, failedCount});
      tally.done += count;
      finishSelection();
      continue;
    }

    const ContentOptions options = recipe.options().value_or(ContentOptions{});
    const std::set<std::string> running =
        options.skipRunningApps && runningNow_ ? runningNow_() : std::set<std::string>{};
    std::optional<InUseSnapshot> snapshot;
    if (options.skipInUse)
      snapshot = context_.inUse ? context_.inUse() : ScanContext::defaultInUse();

    std::int64_t estimated = 0;
    int failedCount = 0;
    // Items bound for the Trash whole, checked and waiting to move as one list.
    std::vector<platform::TrashRequest> toTrash;
    std::vector<const FindingItem*> toTrashItems;
    auto announce = [&](const FindingItem& item) {
      report(item.label, tally.done / tally.total);
      tally.done += 1;
    };
    for (const FindingItem& item : items) {
      // An item that may join the list for the Trash is announced when it moves; if it
      // does not join, when its iteration ends (refused, gone, or removed on its own).
      const bool mayJoin = recipe.method == RemovalMethod::trash && item.url &&
                           !Removal::keepsInside(*item.url, keep_);
      struct Announced {
        std::function<void()> now;
        bool joined = false;
        ~Announced() {
          if (!joined) now();
        }
      } announced{[&] { announce(item); }};
      if (!mayJoin) {
        announced.joined = true;
        announce(item);
      }
      if (!item.url) continue;
      const fs::path& url = *item.url;
      const std::string path = url.string();

      SafetyGuard::Verdict verdict = safety_.check(url);
      if (!verdict.allowed()) {
        tally.refused[path] = verdict.reason();
        ++failedCount;
        continue;
      }

      if (!running.empty()) {
        const std::string owner = owningBundleID(path);
        if (running.contains(std::string(platform::lastComponent(url.native()))) ||
            running.contains(owner)) {
          const std::string name = appName(owner).value_or(owner);
          tally.refused[path] = name + " is open now — its cache was left alone";
          ++failedCount;
          continue;
        }
      }

      if (snapshot && snapshot->isInUse(path)) {
        tally.refused[path] = std::string(kInUseNow);
        ++failedCount;
        continue;
      }

      // The entry the checks above judged; removal leaves alone whatever replaces it.
      struct stat status {};
      std::optional<Removal::FileIdentity> identity;
      if (platform::linkStatus(path, status)) {
        identity = Removal::FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                         static_cast<std::uint64_t>(status.st_ino)};
      } else if (errno == ENOENT) {
        estimated += item.bytes;
        continue;
      }

      if (dry) {
        take(item);
        estimated += item.bytes;
        // Announced where the clean would announce it: when the list moves.
        if (mayJoin) {
          announced.joined = true;
          toTrashItems.push_back(&item);
        }
        continue;
      }
      if (mayJoin) {
        announced.joined = true;
        toTrash.push_back({url, identity});
        toTrashItems.push_back(&item);
        continue;
      }
      Removal::Outcome outcome;
      try {
        outcome = remove(url, recipe.method, identity);
      } catch (const std::exception& error) {
        tally.failures[path] = describe(error);
        ++failedCount;
        continue;
      }
      estimated += item.bytes;
      if (recipe.method == RemovalMethod::trash) tally.movedToTrash += item.bytes;
      for (const fs::path& mount : outcome.keptMounts)
        tally.refused[mount.string()] = std::string(kMountKept);
    }
    // One list for the Trash: its journal is flushed once and its Trash opened once. The move
    // still reaches each item without links and checks it is the entry judged above.
    if (dry)
      for (const FindingItem* item : toTrashItems) announce(*item);
    std::vector<platform::TrashMoveResult> moved;
    std::vector<bool> told(toTrash.size());
    if (!toTrash.empty()) {
      moved = TrashLog::shared()->moveEachToTrash(toTrash, {}, [&](size_t i) {
        told[i] = true;
        announce(*toTrashItems[i]);
      });
    }
    for (size_t i = 0; i < moved.size(); ++i) {
      const FindingItem& item = *toTrashItems[i];
      if (!told[i]) announce(item);
      if (moved[i].error) {
        // The single-item road decides, as for any other item; its error is the one reported.
        try {
          remove(toTrash[i].item, recipe.method, toTrash[i].expected);
        } catch (const std::exception& error) {
          tally.failures[toTrash[i].item.string()] = describe(error);
          ++failedCount;
          continue;
        }
      }
      estimated += item.bytes;
      tally.movedToTrash += item.bytes;
    }
    tally.lines.push_back({recipe.title, estimated, count - failedCount, failedCount});
    finishSelection();
  }
  lock.reset();

  CleanReport& out = result.report;
  out.date = start;
  out.lines = std::move(tally.lines);
  for (const CleanReport::Line& line : out.lines) out.estimated += line.estimated;
  out.movedToTrash = tally.movedToTrash;
  out.failures = std::move(tally.failures);
  out.refused = std::move(tally.refused);
  if (!dry) {
    // Moves of this clean wait in the trash log's journal; fold them in now.
    TrashLog::shared()->settle();
    report(std::string(kMeasuring), 1.0);
    const std::int64_t after = settledFreeSpace(before.value_or(0), environment_);
    // With no reading before the clean there is nothing to compare with: the change is
    // unknown, and 0 says so better than the whole free space would.
    out.verified = before ? after - *before : 0;
  }
  out.duration = std::chrono::duration<double>(clock.monotonicNow() - startTick).count();
  out.snapshotsPresent = !dry && snapshotsPresent();
  return result;
}

std::int64_t Cleaner::settledFreeSpace(std::int64_t fallback) {
  return settledFreeSpace(fallback, Environment::system());
}

std::int64_t Cleaner::settledFreeSpace(std::int64_t fallback, const Environment& environment) {
  std::int64_t previous = environment.readFree().value_or(fallback);
  for (int reread = 1;; ++reread) {
    environment.sleep(kSettlePause);
    const std::optional<std::int64_t> reading = environment.readFree();
    if (!reading) return previous;
    const std::int64_t current = *reading;
    const std::int64_t moved = current > previous ? current - previous : previous - current;
    if (moved < kSettledWithin || reread == kSettleRereads) return current;
    previous = current;
  }
}

bool Cleaner::snapshotsPresent() {
  Shell::Output output = Shell::run("/usr/bin/tmutil", {"listlocalsnapshots", "/"}, 10);
  return output.out.find("com.apple.TimeMachine") != std::string::npos;
}

}  // namespace quillbay
