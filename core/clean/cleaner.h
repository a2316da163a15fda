// The cleaner: takes the user's ticked items (a list of CleanSelection), checks each one
// again against the machine as it is now, removes what passes by its recipe's method or
// hands it to the provider its context's lookup gives, waits for the free space to settle
// and returns one CleanReport; its dry run tells what a clean would do without doing it. A
// Cleaner never changes after construction: clean() and dryRun() may run on any thread,
// several at once (each keeps its own state; the removals of cleans take turns).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_report.h"
#include "core/clean/clean_selection.h"
#include "core/clean/removal.h"
#include "core/platform/clock.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class Cleaner {
 public:
  // The names that mark open applications' caches at the moment of the call
  // (OpenApps::names; OpenApps::now() for the machine itself).
  using RunningNow = std::function<std::set<std::string>()>;
  // A label and the fraction done (0 to 1), called on the cleaning thread.
  using Progress = std::function<void(const std::string& label, double fraction)>;

  // True when the clean is to stop before its next item.
  using ShouldStop = std::function<bool()>;

  // The points between the steps of a clean, in the order they come.
  enum class Step {
    started,     // the clean's lock is held, no item looked at yet
    checked,     // an item passed its re-checks; its removal (or its place in a list for
                 // the Trash) comes next
    removed,     // an item was dealt with; the next item, or the end, comes next
    beforeMove,  // an item of a list for the Trash is about to be moved
  };

  // What a clean reads and waits on besides the items: free space, sleeping, the clock.
  // The real one serves the application and the tool; tests put in their own.
  struct Environment {
    // Free bytes of the volume holding the user's home folder; nothing when unreadable.
    std::function<std::optional<std::int64_t>()> readFree;
    std::function<void(std::chrono::nanoseconds)> sleep;
    const platform::Clock* clock = nullptr;  // never null in a usable environment
    // Told each step with the item's path (empty at started), on the cleaning thread, so a
    // test can change the disk between two steps. Unset in the real environment; a dry run
    // never calls it.
    std::function<void(Step, const std::filesystem::path&)> between;

    // VolumeStatus of the home folder, a real sleep, the system clock.
    static Environment system();
  };

  Cleaner(SafetyGuard safety, ScanContext context, std::set<std::string> keep,
          RunningNow runningNow, Environment environment = Environment::system());

  const SafetyGuard& safety() const { return safety_; }
  const ScanContext& context() const { return context_; }
  const std::set<std::string>& keep() const { return keep_; }

  // Cleans the selections in order, one item at a time, and reports what happened. Each
  // selection's guards are evaluated afresh (a holding guard refuses all its items under
  // their ids); provider items go to the provider; every folder or pattern item passes the
  // safety guard and the symbolic-link test, the application-opened-since-the-scan and
  // in-use re-checks (when the recipe's options ask for them) before it is removed, and
  // removal refuses an item that is no longer the entry those checks saw. Refusals and
  // failures of folder and pattern items are keyed by path; a mount point the removal left
  // in place is refused under its own path while its item still counts as cleaned.
  // Cleans of all processes take turns on lockFile(): a second clean waits for the first
  // and then finds its items already gone. When that lock cannot be had nothing is removed
  // and every item is a failure (keyed by path, else by id) saying so. The free space
  // "before" is read once the lock is held, so a clean that waited counts none of the
  // other's. An item scanned with its entry (FindingItem::entry) is removed only while it is
  // still that entry, and a file or link inside it modified after the item's `modified`
  // second stays: either way the item is refused with kChangedSincePreview, and what went
  // of it before counts. A removal that fails part-way counts the bytes it freed. When
  // `shouldStop` says so (asked before each item) the clean ends there: the report holds
  // the items dealt with, and lines only for recipes it reached. Never throws: every problem
  // is an entry of the report. Blocks for the lock, the removals and the free-space settling
  // (0.5 s to 4 s).
  CleanReport clean(const std::vector<CleanSelection>& selections, const Progress& progress = {},
                    const ShouldStop& shouldStop = {}) const;

  // What a dry run found: the report a clean would give at this moment (lines, estimated
  // and refused as the clean would have them; verified and movedToTrash 0, no snapshots
  // asked, duration the dry run's own) and, one per selection in selection order, the items
  // the clean would remove or hand to their provider (possibly none).
  struct DryRun {
    CleanReport report;
    std::vector<CleanSelection> wouldClean;
  };

  // clean() up to its side effects: every re-check of every item runs as in clean(), and
  // where clean() would remove an item the item is noted instead. Provider items all count
  // as would-be-cleaned (the provider re-checks them only when it cleans). Takes no lock,
  // changes nothing, waits for no free space. Never throws.
  DryRun dryRun(const std::vector<CleanSelection>& selections, const Progress& progress = {}) const;

  // Removes one item by `method`, sparing the paths of keep() inside it (Removal::remove):
  // an item that is no longer `expected` (when given) is not touched. Returns what the
  // removal kept in place; throws the first std::filesystem::filesystem_error met.
  Removal::Outcome remove(const std::filesystem::path& item, RemovalMethod method,
                          std::optional<Removal::FileIdentity> expected = std::nullopt) const;

  // The file whose lock orders the cleans of every process: "clean.lock" in the data folder.
  static std::filesystem::path lockFile();

  // The free bytes of the home folder's volume once they stopped moving: up to eight
  // re-reads half a second apart, ending when two readings differ by less than 16 MiB or
  // after the eighth. `fallback` stands for a first reading that fails; a failed re-read
  // ends the wait with the last good value. Never fails.
  static std::int64_t settledFreeSpace(std::int64_t fallback);
  static std::int64_t settledFreeSpace(std::int64_t fallback, const Environment& environment);

  // Whether the startup volume holds local Time Machine snapshots ("tmutil
  // listlocalsnapshots /" mentions com.apple.TimeMachine). A tool that is missing, fails
  // or times out gives false, as it always does on this platform.
  static bool snapshotsPresent();

 private:
  enum class Mode { clean, dryRun };
  // The one road of clean() and dryRun(); they part only where an item would be removed.
  DryRun run(const std::vector<CleanSelection>& selections, const Progress& progress, Mode mode,
             const ShouldStop& shouldStop = {}) const;
  // Its steps, with the running numbers of one call.
  class Pass;

  SafetyGuard safety_;
  ScanContext context_;
  std::set<std::string> keep_;
  RunningNow runningNow_;
  Environment environment_;
};

}  // namespace quillbay
