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
#include "core/platform/anchored_path.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_status.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/system_error.h"
#include "core/platform/volume_status.h"
#include "core/scan/app_support.h"
#include "core/scan/item_labels.h"
#include "core/scan/open_apps.h"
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

// The guards' names, ", " between them.
std::string displayNames(const std::vector<RunningGuard>& guards) {
  std::string text;
  for (const RunningGuard& guard : guards) {
    if (!text.empty()) text += ", ";
    text += guard.displayName;
  }
  return text;
}

// The report line of one selection while its items are cleaned.
struct LineCount {
  std::int64_t estimated = 0;
  int reached = 0;  // items dealt with (a stopped clean leaves the rest)
  int failed = 0;
};

// What the re-checks of one selection's items ask, read once per selection.
struct ItemChecks {
  std::set<std::string> running;  // applications open now; empty when not asked
  std::optional<InUseSnapshot> inUse;
};

// What became of one folder or pattern item.
struct ItemOutcome {
  enum class Kind {
    passedOver,  // no location: nothing to remove
    refused,     // a re-check said no (reason)
    failed,      // the removal failed (reason)
    gone,        // gone before the removal: counts as cleaned
    removed,     // removed now (moved to the Trash when `trashed`)
    noted,       // a dry run's stand-in for removed
    queued,      // checked, waiting to move to the Trash with the others of its selection
  };
  Kind kind = Kind::passedOver;
  std::string reason;
  bool trashed = false;
  std::vector<fs::path> keptMounts;            // removed: mount points left in place
  std::optional<Removal::FileIdentity> entry;  // queued: the entry the re-checks judged
  // What the removed entry itself held, when that is not what the scan measured: a
  // symbolic link goes as itself, never with its target's size. For an item refused or
  // failed part-way, what left the disk before that.
  std::optional<std::int64_t> bytes;

  static ItemOutcome of(Kind kind, std::string reason = {}) {
    ItemOutcome outcome;
    outcome.kind = kind;
    outcome.reason = std::move(reason);
    return outcome;
  }
};

// Items bound for the Trash whole, checked and waiting to move as one list.
struct TrashBatch {
  std::vector<platform::TrashRequest> requests;
  std::vector<const FindingItem*> items;
  std::vector<std::int64_t> bytes;  // what each item counts as once moved
};

// The newest modification the scan saw in an item, in whole seconds since 1970.
std::optional<std::int64_t> scannedNewestSecond(const FindingItem& item) {
  if (!item.modified) return std::nullopt;
  return std::chrono::floor<std::chrono::seconds>(item.modified->time_since_epoch()).count();
}

// Whether a removal failed because the item is no longer the entry that was judged.
bool replacedUnderRemoval(const std::exception& error) {
  const auto* fileError = dynamic_cast<const fs::filesystem_error*>(&error);
  return fileError && fileError->code().value() == ESTALE;
}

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

CleanReport Cleaner::clean(const std::vector<CleanSelection>& selections, const Progress& progress,
                           const ShouldStop& shouldStop) const {
  return run(selections, progress, Mode::clean, shouldStop).report;
}

Cleaner::DryRun Cleaner::dryRun(const std::vector<CleanSelection>& selections,
                                const Progress& progress) const {
  return run(selections, progress, Mode::dryRun);
}

// One run of clean() or dryRun(), step by step; lives for one call.
class Cleaner::Pass {
 public:
  Pass(const Cleaner& cleaner, const Progress& progress, Mode mode, const ShouldStop& shouldStop)
      : cleaner_(cleaner),
        progress_(progress),
        shouldStop_(shouldStop),
        dry_(mode == Mode::dryRun) {}

  DryRun run(const std::vector<CleanSelection>& selections);

 private:
  // One clean's running numbers.
  struct Tally {
    double total = 1;
    double done = 0;
    std::vector<CleanReport::Line> lines;
    std::map<std::string, std::string> failures;
    std::map<std::string, std::string> refused;
    std::int64_t movedToTrash = 0;
  };

  std::optional<platform::FileLock> takeLock(std::string& error) const;
  void refuseAll(const std::vector<CleanSelection>& selections, const std::string& lockError);
  void cleanSelection(const CleanSelection& selection);
  bool refusedByGuards(const CleanSelection& selection);
  void handToProvider(const CleanSelection& selection, ProviderID provider,
                      std::vector<FindingItem>& taken);
  void cleanItems(const CleanSelection& selection, std::vector<FindingItem>& taken);
  ItemChecks checksFor(const Recipe& recipe) const;
  std::optional<std::string> refusal(const fs::path& url, const ItemChecks& checks) const;
  ItemOutcome cleanItem(const FindingItem& item, const Recipe& recipe, const ItemChecks& checks,
                        bool joinsTrash) const;
  void count(const FindingItem& item, const ItemOutcome& outcome, LineCount& line,
             TrashBatch& batch, std::vector<FindingItem>& taken);
  void moveToTrash(const TrashBatch& batch, const Recipe& recipe, LineCount& line);
  void finish(Date start, std::chrono::steady_clock::time_point startTick,
              std::optional<std::int64_t> before);

  void report(const std::string& label, double fraction) const {
    if (progress_) progress_(label, fraction);
  }
  void between(Step step, const fs::path& item = {}) const {
    if (!dry_ && cleaner_.environment_.between) cleaner_.environment_.between(step, item);
  }
  // Whether the clean stops here; once it has, it stays stopped.
  bool stopping() {
    if (!stopped_ && !dry_ && shouldStop_ && shouldStop_()) stopped_ = true;
    return stopped_;
  }
  // Reports an item as the next one done.
  void announce(const FindingItem& item) {
    report(item.label, tally_.done / tally_.total);
    tally_.done += 1;
  }

  const Cleaner& cleaner_;
  const Progress& progress_;
  const ShouldStop& shouldStop_;
  const bool dry_;
  bool stopped_ = false;
  Tally tally_;
  DryRun result_;
  // Each folder holding items is resolved once per clean (the moves themselves follow no link).
  mutable SafetyGuard::ResolvedFolders resolvedFolders_;
};

Cleaner::DryRun Cleaner::run(const std::vector<CleanSelection>& selections,
                             const Progress& progress, Mode mode,
                             const ShouldStop& shouldStop) const {
  return Pass(*this, progress, mode, shouldStop).run(selections);
}

Cleaner::DryRun Cleaner::Pass::run(const std::vector<CleanSelection>& selections) {
  const platform::Clock& clock = *cleaner_.environment_.clock;
  const Date start = clock.now();
  const auto startTick = clock.monotonicNow();
  std::optional<std::int64_t> before;

  std::size_t itemCount = 0;
  for (const CleanSelection& selection : selections) itemCount += selection.items.size();
  if (itemCount > 0) tally_.total = static_cast<double>(itemCount);

  {
    // Held from the first re-check to the last removal, so a clean that overlaps another
    // sees what the first one left, not what both scans saw.
    std::optional<platform::FileLock> lock;
    std::string lockError;
    if (!dry_) lock = takeLock(lockError);
    // Read once the lock is held: space a clean we waited for freed is not ours. A dry run
    // changes nothing, so there is no free space to compare.
    if (lock) before = cleaner_.environment_.readFree();
    if (dry_ || lock) {
      between(Step::started);
      for (const CleanSelection& selection : selections) cleanSelection(selection);
    } else {
      refuseAll(selections, lockError);
    }
  }
  finish(start, startTick, before);
  return std::move(result_);
}

std::optional<platform::FileLock> Cleaner::Pass::takeLock(std::string& error) const {
  std::error_code ignored;  // a folder that cannot be made fails the lock just below
  fs::create_directories(lockFile().parent_path(), ignored);
  return platform::FileLock::acquire(lockFile(), &error);
}

void Cleaner::Pass::refuseAll(const std::vector<CleanSelection>& selections,
                              const std::string& lockError) {
  const std::string reason = "Couldn't make sure no other clean runs at the same time (" +
                             lockError + ") — nothing was removed";
  for (const CleanSelection& selection : selections) {
    if (selection.items.empty()) continue;
    for (const FindingItem& item : selection.items)
      tally_.failures[item.url ? *item.url : item.id] = reason;
    const int count = static_cast<int>(selection.items.size());
    tally_.lines.push_back({selection.recipe.title, 0, 0, count});
  }
}

void Cleaner::Pass::cleanSelection(const CleanSelection& selection) {
  // What the clean takes of this selection: only a dry run keeps the list.
  std::vector<FindingItem> taken;
  if (!selection.items.empty() && !stopping() && !refusedByGuards(selection)) {
    if (const auto provider = selection.recipe.providerID())
      handToProvider(selection, *provider, taken);
    else
      cleanItems(selection, taken);
  }
  if (dry_) result_.wouldClean.push_back({selection.recipe, std::move(taken)});
}

bool Cleaner::Pass::refusedByGuards(const CleanSelection& selection) {
  const Recipe& recipe = selection.recipe;
  // Guards are judged on a context of this moment, so applications opened since the scan
  // count. Without guards there is nothing to judge and the context is not made.
  if (recipe.guards.empty()) return false;
  const ScanContext& context = cleaner_.context_;
  ScanContext now = ScanContext::make(context.home, cleaner_.environment_.clock->now());
  std::vector<RunningGuard> holding = Scanner::blockingGuards(recipe.guards, now);
  if (holding.empty()) return false;
  const std::string reason = displayNames(holding) + " is open";
  for (const FindingItem& item : selection.items) tally_.refused[item.id] = reason;
  const int count = static_cast<int>(selection.items.size());
  tally_.lines.push_back({recipe.title, 0, 0, count});
  return true;
}

void Cleaner::Pass::handToProvider(const CleanSelection& selection, ProviderID providerID,
                                   std::vector<FindingItem>& taken) {
  const Recipe& recipe = selection.recipe;
  const std::vector<FindingItem>& items = selection.items;
  const ScanContext& context = cleaner_.context_;
  const double fraction = tally_.done / tally_.total;
  report(recipe.title, fraction);
  std::map<std::string, std::string> failed;
  if (dry_) {
    // The provider re-checks what it removes only when it cleans, so a dry run cannot ask
    // it: every item counts as one it would clean.
    for (const FindingItem& item : items) taken.push_back(item);
  } else if (std::unique_ptr<CleanupProvider> provider =
                 context.providers ? context.providers(providerID) : nullptr) {
    failed =
        provider->clean(items, context, [&](const std::string& step) { report(step, fraction); });
  } else {
    for (const FindingItem& item : items) failed[item.id] = std::string(kNoProviderConnected);
  }
  std::int64_t estimated = 0;
  for (const FindingItem& item : items) {
    if (!failed.contains(item.id)) estimated += item.bytes;
  }
  if (!dry_ && recipe.method == RemovalMethod::trash) tally_.movedToTrash += estimated;
  // An id the provider names twice, or that an earlier selection failed, keeps the first
  // reason.
  for (auto& [id, reason] : failed) tally_.failures.emplace(id, reason);
  const int count = static_cast<int>(items.size());
  const int failedCount = static_cast<int>(failed.size());
  tally_.lines.push_back({recipe.title, estimated, count - failedCount, failedCount});
  tally_.done += count;
  between(Step::removed);
}

void Cleaner::Pass::cleanItems(const CleanSelection& selection, std::vector<FindingItem>& taken) {
  const Recipe& recipe = selection.recipe;
  const ItemChecks checks = checksFor(recipe);
  LineCount line;
  TrashBatch batch;
  for (const FindingItem& item : selection.items) {
    if (stopping()) break;
    // An item that may join the list for the Trash is announced when the list moves; if it
    // does not join, once its outcome is known (refused, gone, or removed on its own).
    const bool mayJoin = recipe.method == RemovalMethod::trash && item.url &&
                         !Removal::keepsInside(*item.url, cleaner_.keep_);
    if (!mayJoin) announce(item);
    const ItemOutcome outcome = cleanItem(item, recipe, checks, mayJoin);
    if (mayJoin && outcome.kind != ItemOutcome::Kind::queued) announce(item);
    count(item, outcome, line, batch, taken);
    if (outcome.kind != ItemOutcome::Kind::queued)
      between(Step::removed, item.url.value_or(fs::path()));
  }
  // A stopped clean leaves the list for the Trash where it is: those items were not reached.
  if (!stopped_) moveToTrash(batch, recipe, line);
  if (line.reached == 0 && stopped_) return;
  tally_.lines.push_back({recipe.title, line.estimated, line.reached - line.failed, line.failed});
}

ItemChecks Cleaner::Pass::checksFor(const Recipe& recipe) const {
  const ContentOptions options = recipe.options().value_or(ContentOptions{});
  const ScanContext& context = cleaner_.context_;
  ItemChecks checks;
  if (options.skipRunningApps && cleaner_.runningNow_) checks.running = cleaner_.runningNow_();
  if (options.skipInUse)
    checks.inUse = context.inUse ? context.inUse() : ScanContext::defaultInUse();
  return checks;
}

// The re-checks of an item against the machine as it is now, in order: the safety guard
// (a protected place, a path reached through a symbolic link), an application opened since
// the scan, a process using it. Nothing when all pass.
std::optional<std::string> Cleaner::Pass::refusal(const fs::path& url,
                                                  const ItemChecks& checks) const {
  const std::string path = url.string();
  SafetyGuard::Verdict verdict = cleaner_.safety_.check(url, resolvedFolders_);
  if (!verdict.allowed()) return verdict.reason();
  if (OpenApps::holdsCache(path, checks.running)) {
    const std::string owner = owningBundleID(path);
    const std::string name = appName(owner).value_or(owner);
    return name + " is open now — its cache was left alone";
  }
  if (checks.inUse && checks.inUse->isInUse(path)) return std::string(kInUseNow);
  return std::nullopt;
}

ItemOutcome Cleaner::Pass::cleanItem(const FindingItem& item, const Recipe& recipe,
                                     const ItemChecks& checks, bool joinsTrash) const {
  using Kind = ItemOutcome::Kind;
  if (!item.url) return ItemOutcome::of(Kind::passedOver);
  const fs::path& url = *item.url;
  if (auto reason = refusal(url, checks)) return ItemOutcome::of(Kind::refused, *reason);

  // The entry to remove is the one the scan measured; without one, the entry the checks
  // above judged. Removal leaves alone whatever replaces it.
  struct stat status {};
  std::optional<Removal::FileIdentity> identity;
  std::optional<std::int64_t> linkBytes;
  if (platform::linkStatus(url, status)) {
    identity = platform::identityOf(status);
    if (item.entry && *item.entry != *identity)
      return ItemOutcome::of(Kind::refused, std::string(kChangedSincePreview));
    if (S_ISLNK(status.st_mode)) linkBytes = platform::allocatedBytes(status);
  } else if (errno == ENOENT) {
    return ItemOutcome::of(Kind::gone);
  }
  between(Step::checked, url);

  if (joinsTrash) {
    ItemOutcome queued = ItemOutcome::of(Kind::queued);
    queued.entry = item.entry ? item.entry : identity;
    queued.bytes = linkBytes;
    return queued;
  }
  if (dry_) {
    ItemOutcome noted = ItemOutcome::of(Kind::noted);
    noted.bytes = linkBytes;
    return noted;
  }
  // What a deletion frees is counted as it goes, so a removal stopped part-way still tells.
  Removal::Outcome done;
  // The scan's entry also holds when the look above could not read one.
  const Removal::Judged judged{item.entry ? item.entry : identity,
                               item.entry ? scannedNewestSecond(item) : std::nullopt};
  try {
    Removal::removeJudged(url, recipe.method, cleaner_.keep_, judged, done);
  } catch (const std::exception& error) {
    ItemOutcome failed = replacedUnderRemoval(error)
                             ? ItemOutcome::of(Kind::refused, std::string(kChangedSincePreview))
                             : ItemOutcome::of(Kind::failed, platform::failureText(error));
    if (done.freedBytes > 0) failed.bytes = done.freedBytes;
    return failed;
  }
  if (!done.keptChanged.empty()) {
    ItemOutcome changed = ItemOutcome::of(Kind::refused, std::string(kChangedSincePreview));
    changed.bytes = done.freedBytes;
    changed.keptMounts = std::move(done.keptMounts);
    return changed;
  }
  ItemOutcome removed = ItemOutcome::of(Kind::removed);
  removed.bytes = linkBytes;
  removed.keptMounts = std::move(done.keptMounts);
  removed.trashed = recipe.method == RemovalMethod::trash;
  return removed;
}

// Adds an item's outcome to its line and the report (refusals and failures under its path).
void Cleaner::Pass::count(const FindingItem& item, const ItemOutcome& outcome, LineCount& line,
                          TrashBatch& batch, std::vector<FindingItem>& taken) {
  using Kind = ItemOutcome::Kind;
  switch (outcome.kind) {
    case Kind::passedOver:
      ++line.reached;
      return;
    case Kind::refused:
    case Kind::failed:
      (outcome.kind == Kind::refused ? tally_.refused : tally_.failures)[*item.url] =
          outcome.reason;
      ++line.reached;
      ++line.failed;
      // Part of it may have gone before the removal stopped: that much was cleared.
      line.estimated += outcome.bytes.value_or(0);
      for (const fs::path& mount : outcome.keptMounts)
        tally_.refused[mount.string()] = std::string(kMountKept);
      return;
    case Kind::gone:
      ++line.reached;
      line.estimated += item.bytes;
      return;
    case Kind::removed:
    case Kind::noted:
      ++line.reached;
      if (dry_) taken.push_back(item);
      line.estimated += outcome.bytes.value_or(item.bytes);
      if (outcome.trashed) tally_.movedToTrash += outcome.bytes.value_or(item.bytes);
      for (const fs::path& mount : outcome.keptMounts)
        tally_.refused[mount.string()] = std::string(kMountKept);
      return;
    case Kind::queued:
      if (dry_) taken.push_back(item);
      batch.requests.push_back({*item.url, outcome.entry});
      batch.items.push_back(&item);
      batch.bytes.push_back(outcome.bytes.value_or(item.bytes));
      return;
  }
}

// One list for the Trash: its journal is flushed once and its Trash opened once. The move still
// reaches each item without links and checks it is the entry judged before. A dry run only
// counts the list, announcing each item where the clean would.
void Cleaner::Pass::moveToTrash(const TrashBatch& batch, const Recipe& recipe, LineCount& line) {
  if (batch.items.empty()) return;
  if (dry_) {
    for (size_t i = 0; i < batch.items.size(); ++i) {
      announce(*batch.items[i]);
      line.estimated += batch.bytes[i];
      ++line.reached;
    }
    return;
  }
  std::vector<bool> told(batch.items.size());
  const std::vector<platform::TrashMoveResult> moved =
      TrashLog::shared()->moveEachToTrash(batch.requests, {}, [&](size_t i) {
        told[i] = true;
        announce(*batch.items[i]);
        if (i > 0) between(Step::removed, batch.requests[i - 1].item);
        between(Step::beforeMove, batch.requests[i].item);
      });
  between(Step::removed, batch.requests.back().item);
  for (size_t i = 0; i < moved.size(); ++i) {
    const FindingItem& item = *batch.items[i];
    const platform::TrashRequest& request = batch.requests[i];
    if (!told[i]) announce(item);
    ++line.reached;
    if (moved[i].error) {
      // The single-item road decides, as for any other item; its error is the one reported.
      try {
        cleaner_.remove(request.item, recipe.method, request.expected);
      } catch (const std::exception& error) {
        if (replacedUnderRemoval(error))
          tally_.refused[request.item.string()] = std::string(kChangedSincePreview);
        else
          tally_.failures[request.item.string()] = platform::failureText(error);
        ++line.failed;
        continue;
      }
    }
    line.estimated += batch.bytes[i];
    tally_.movedToTrash += batch.bytes[i];
  }
}

void Cleaner::Pass::finish(Date start, std::chrono::steady_clock::time_point startTick,
                           std::optional<std::int64_t> before) {
  const platform::Clock& clock = *cleaner_.environment_.clock;
  CleanReport& out = result_.report;
  out.date = start;
  out.lines = std::move(tally_.lines);
  for (const CleanReport::Line& line : out.lines) out.estimated += line.estimated;
  out.movedToTrash = tally_.movedToTrash;
  out.failures = std::move(tally_.failures);
  out.refused = std::move(tally_.refused);
  if (!dry_) {
    // Moves of this clean wait in the trash log's journal; fold them in now.
    TrashLog::shared()->settle();
    report(std::string(kMeasuring), 1.0);
    const std::int64_t after = settledFreeSpace(before.value_or(0), cleaner_.environment_);
    // With no reading before the clean there is nothing to compare with: the change is
    // unknown, and 0 says so better than the whole free space would.
    out.verified = before ? after - *before : 0;
  }
  out.duration = std::chrono::duration<double>(clock.monotonicNow() - startTick).count();
  out.snapshotsPresent = !dry_ && snapshotsPresent();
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
