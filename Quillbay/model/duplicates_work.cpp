/*
 * Runs the duplicate search and the moves to the Trash, and brings the lists, History and the pill
 * in line with the outcome. Each job copies what it needs, calls the core services through Async
 * and handles the result in a callback that writes the state groups. The search fills the groups
 * and clears the ticks; the ticks then choose what trashDuplicates() sends, and finishDuplicates()
 * prunes both. Large files and security items follow the same path, but each drops its entry from
 * its own list. The jobs do nothing until the services have started.
 */
#include "Quillbay/model/duplicates_work.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "Quillbay/model/nothing_changed.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/duplicate_ticks.h"
#include "core/clean/trash_log.h"
#include "core/disk/duplicate_finder.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/protection/user_units.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

void log(ActivityLog* activity, ActivityEntry::Kind kind, const std::string& text) {
  if (activity) activity->add(kind, text);
}

// The words bring their own leading space: 1 gives "1 group", and 0 or 2 give "0 groups" or "2
// groups".
std::string plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

struct DuplicatesWork::Removal {
  CoreServices::DuplicatesRemoval result;
};

DuplicatesWork::~DuplicatesWork() = default;

void DuplicatesWork::scanDuplicates() {
  if (!services_.started()) return;
  auto& state = duplicates_;
  if (state.dupPhase().isRunning()) return;
  // Set before the work starts, so a second call finds the phase running and returns.
  state.setDupPhase(Phase::running(std::nullopt, "Comparing files byte by byte"));
  // Taken once and shared by the search and both callbacks, so they all follow the same stop
  // request.
  auto flag = scan_.stopFlag();
  Async::runWithProgress<std::string>(
      &state,
      [services = services_.core, flag](const std::function<void(std::string)>& report) {
        return services->findDuplicates([&report](const std::string& folder) { report(folder); },
                                        [flag] { return flag->isSet(); });
      },
      [this, flag](const std::string& folder) {
        auto& dups = duplicates_;
        // A folder reported after a stop or after the end must not put the phase back to running.
        if (flag->isSet() || !dups.dupPhase().isRunning()) return;
        dups.setDupPhase(Phase::running(std::nullopt, tildePathForDisplay(folder)));
      },
      [this, flag](std::vector<DuplicateGroup> groups) {
        // A stopped search returns before touching the groups, the ticks or the phase, so earlier
        // results stay listed.
        if (flag->isSet()) return;
        auto& dups = duplicates_;
        std::int64_t extra = 0;
        for (const auto& group : groups) extra += group.reclaimable();
        // Counted before the move below empties the vector.
        const auto count = groups.size();
        dups.setDuplicates(std::move(groups));
        // The old ticks are paths from the previous list; kept, they could select copies the user
        // hasn't ticked in this one.
        dups.setDupSelection({});
        dups.setDupPhase(Phase::done(services_.core->now()));
        log(services_.log, ActivityEntry::Kind::duplicates,
            "Duplicates: " + plural(count, " group", " groups") + ", " + ByteFormat::string(extra) +
                " in extra copies");
      });
}

void DuplicatesWork::selectAllButFirst(const std::vector<DuplicateFile>& files) {
  auto& state = duplicates_;
  state.setDupSelection(keepOldest(files, state.dupSelection()));
}

void DuplicatesWork::toggleCopy(const std::string& path) {
  auto& state = duplicates_;
  state.setDupSelection(toggledCopy(path, state.dupSelection()));
}

std::int64_t DuplicatesWork::selectedDuplicateBytes() const {
  const auto& state = duplicates_;
  // The namespace is spelled out because the member function of the same name hides the free one.
  return quillbay::selectedDuplicateBytes(state.duplicates(), state.dupSelection());
}

void DuplicatesWork::trashDuplicates() {
  if (!services_.started()) return;
  const auto& state = duplicates_;
  std::vector<DuplicateGroup> chosen;
  for (const auto& group : state.duplicates()) {
    bool ticked = std::any_of(group.files.begin(), group.files.end(), [&](const auto& file) {
      return state.dupSelection().contains(file.path);
    });
    // The whole group goes along, with its unticked copies too; the selection passed beside it
    // says which ones are ticked.
    if (ticked) chosen.push_back(group);
  }
  if (chosen.empty()) return;
  Async::run(
      &duplicates_,
      [services = services_.core, chosen, selection = state.dupSelection()] {
        return Removal{services->trashDuplicates(chosen, selection)};
      },
      [this](Removal removal) { finishDuplicates(removal); });
}

void DuplicatesWork::finishDuplicates(const Removal& removal) {
  // The groups and their ticks stay as they are here, unlike the two single-item moves below,
  // which drop their entry in this case too.
  if (removal.result.nothingChanged) {
    return tellNothingChanged(services_.log, pill_, *removal.result.nothingChanged);
  }
  const auto& outcome = removal.result.outcome;
  for (const auto& note : outcome.notes) log(services_.log, ActivityEntry::Kind::warning, note);
  auto& state = duplicates_;
  const std::set<std::string> moved(outcome.moved.begin(), outcome.moved.end());
  std::vector<DuplicateGroup> groups;
  for (auto group : state.duplicates()) {
    std::erase_if(group.files, [&](const auto& file) { return moved.contains(file.path); });
    // A lone file has no duplicate left: with two of three copies moved, the group goes; with one
    // moved, it stays with two.
    if (group.files.size() >= 2) groups.push_back(std::move(group));
  }
  state.setDuplicates(std::move(groups));
  auto selection = state.dupSelection();
  for (const auto& path : moved) selection.erase(path);
  // Copies that failed to move normally stay ticked for another try, but any note from the removal
  // clears the whole selection.
  if (!outcome.notes.empty()) selection.clear();
  state.setDupSelection(std::move(selection));
  monitor_.refreshDisk();

  if (!moved.empty()) {
    log(services_.log, ActivityEntry::Kind::trash,
        "Moved " + plural(moved.size(), " duplicate copy", " duplicate copies") + " (" +
            ByteFormat::string(outcome.freed) + ") to the Trash");
  }
  // Each failed move gets its line in History, which the alert points to.
  for (const auto& path : outcome.failed) {
    const auto reason = outcome.reasons.find(path);
    log(services_.log, ActivityEntry::Kind::warning,
        "Couldn't move " + std::string(platform::lastComponent(path)) + " to the Trash: " +
            (reason == outcome.reasons.end() ? std::string("unknown reason") : reason->second));
  }
  const std::size_t failed = outcome.failed.size();
  if (!outcome.notes.empty() || failed > 0) {
    // Notes count as items too: two failed moves and one note read "3 items left alone", with the
    // note as the detail.
    const std::size_t alone = failed + outcome.notes.size();
    std::string detail;
    if (!outcome.notes.empty()) {
      detail = outcome.notes.front();
    } else {
      // Only the first failure fits in the alert, and a path without a recorded reason gets a
      // general text.
      const auto reason = outcome.reasons.find(outcome.failed.front());
      detail = (reason == outcome.reasons.end() ? std::string("The move failed")
                                                : reason->second) +
               " \u2014 see History";
    }
    // Takes the place of the success message even when some copies were moved; those still have
    // their line in the log.
    pill_.flash(PillActivity::alert(plural(alone, " item", " items") + " left alone", detail), 7);
  } else if (!moved.empty()) {
    pill_.flash(PillActivity::finished("In the Trash", outcome.freed, false), 5);
  }
}

void DuplicatesWork::trashLargeFile(const LargeFile& file) {
  if (!services_.started()) return;
  // Edits a copy of the deep scan and sets it back, so the change goes through the setter. Without
  // a deep scan there is nothing to drop. The path is held by value because this runs after the
  // call has returned.
  auto dropFromList = [this, path = file.path] {
    auto deep = scan_.deep();
    if (!deep) return;
    std::erase_if(deep->largeFiles, [&](const LargeFile& entry) { return entry.path == path; });
    scan_.setDeep(std::move(deep));
  };
  const std::string name(platform::lastComponent(file.path));
  Async::run(
      &scan_, [services = services_.core, file] { return services->trashLargeFile(file); },
      [this, file, name, dropFromList](const CoreServices::FileRemoval& removal) {
        if (removal.nothingChanged) {
          // The entry leaves the list although nothing moved on disk, so a demo run looks like a
          // real one.
          dropFromList();
          return tellNothingChanged(services_.log, pill_, *removal.nothingChanged);
        }
        // A refused move ends silently: the file stays listed, with no log line and no alert.
        if (removal.outcome.refused) return;
        const auto& failure = removal.outcome.failure;
        if (failure) {
          log(services_.log, ActivityEntry::Kind::warning,
              "Couldn't move " + name + " to the Trash: " + *failure);
          pill_.flash(PillActivity::alert("Couldn't move " + name, *failure), 6);
          return;
        }
        // Reached only once the move has succeeded; after a failure the file stays listed.
        dropFromList();
        monitor_.refreshDisk();
        log(services_.log, ActivityEntry::Kind::trash,
            "Moved " + name + " (" + ByteFormat::string(file.bytes) + ") to the Trash");
        pill_.flash(PillActivity::finished("In the Trash", file.bytes, false), 4);
      });
}

std::optional<std::string> DuplicatesWork::userUnitToStop(const std::string& path) {
  return UserUnits::serviceToStop(path).unit;
}

void DuplicatesWork::trashSecurityItem(const SecurityFinding& finding) {
  if (!services_.started()) return;
  // Matches by id rather than by path, and reads the findings when the result arrives, so changes
  // made in the meantime are kept.
  auto dropFinding = [this, id = finding.id] {
    auto security = protection_.security();
    std::erase_if(security, [&](const SecurityFinding& entry) { return entry.id == id; });
    protection_.setSecurity(std::move(security));
  };
  Async::run(
      &protection_,
      [services = services_.core, finding] { return services->trashSecurityItem(finding); },
      [this, title = finding.title, dropFinding](const CoreServices::FileRemoval& removal) {
        if (removal.nothingChanged) {
          dropFinding();
          return tellNothingChanged(services_.log, pill_, *removal.nothingChanged);
        }
        if (removal.outcome.refused) return;
        const auto& failure = removal.outcome.failure;
        if (failure) {
          log(services_.log, ActivityEntry::Kind::warning,
              "Couldn't move \u201c" + title + "\u201d to the Trash: " + *failure);
          pill_.flash(PillActivity::alert("Couldn't move " + title, *failure), 6);
          return;
        }
        // Success shows in the list and the log only: unlike a large file, it flashes no pill and
        // doesn't refresh the disk reading.
        dropFinding();
        log(services_.log, ActivityEntry::Kind::trash,
            "Moved \u201c" + title + "\u201d to the Trash" + removal.outcome.note);
      });
}

}  // namespace quillbay
