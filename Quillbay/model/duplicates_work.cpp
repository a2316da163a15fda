#include "Quillbay/model/duplicates_work.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/duplicate_ticks.h"
#include "Quillbay/base/scheduler.h"
#include "core/clean/trash_log.h"
#include "core/disk/duplicate_finder.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/protection/demo_data.h"
#include "core/protection/user_units.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr std::int64_t kMinDuplicateSize = 1'048'576;
constexpr double kDemoSearchPause = 1.5;

void log(AppModel& model, ActivityEntry::Kind kind, const std::string& text) {
  if (auto* activity = model.log()) activity->add(kind, text);
}

std::string plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

struct DuplicatesWork::Removal {
  CoreServices::DuplicatesRemoval result;
};

DuplicatesWork::~DuplicatesWork() = default;

void DuplicatesWork::scanDuplicates() {
  auto& state = model_.duplicates();
  if (state.dupPhase().isRunning()) return;
  state.setDupPhase(Phase::running(std::nullopt, "Comparing files byte by byte"));
  auto flag = model_.scan().stopFlag();
  if (AppModel::isDemo()) {
    model_.refreshIsland();
    // Lands like a demo scan part: whatever a stop did meanwhile, and with the landing step.
    model_.finishDemoPart(
        [this](Phase phase) { model_.duplicates().setDupPhase(std::move(phase)); },
        kDemoSearchPause, [this] {
          auto& dups = model_.duplicates();
          dups.setDuplicates(DemoData::duplicates());
          dups.setDupSelection({});
        });
    return;
  }
  const std::string home = platform::homeFolder().string();
  Async::runWithProgress<std::string>(
      &state,
      [flag, home](const std::function<void(std::string)>& report) {
        return DuplicateFinder::find(
            DuplicateFinder::defaultRoots(home), kMinDuplicateSize,
            [&report](const std::string& folder) { report(folder); },
            [flag] { return flag->isSet(); });
      },
      [this, flag](const std::string& folder) {
        auto& dups = model_.duplicates();
        if (flag->isSet() || !dups.dupPhase().isRunning()) return;
        dups.setDupPhase(Phase::running(std::nullopt, tildePathForDisplay(folder)));
      },
      [this, flag](std::vector<DuplicateGroup> groups) {
        if (flag->isSet()) return;
        auto& dups = model_.duplicates();
        std::int64_t extra = 0;
        for (const auto& group : groups) extra += group.reclaimable();
        const auto count = groups.size();
        dups.setDuplicates(std::move(groups));
        dups.setDupSelection({});
        dups.setDupPhase(Phase::done(model_.services()->now()));
        log(model_, ActivityEntry::Kind::duplicates,
            "Duplicates: " + plural(count, " group", " groups") + ", " + ByteFormat::string(extra) +
                " in extra copies");
      });
}

void DuplicatesWork::selectAllButFirst(const std::vector<DuplicateFile>& files) {
  auto& state = model_.duplicates();
  state.setDupSelection(keepOldest(files, state.dupSelection()));
}

void DuplicatesWork::toggleCopy(const std::string& path) {
  auto& state = model_.duplicates();
  state.setDupSelection(toggledCopy(path, state.dupSelection()));
}

std::int64_t DuplicatesWork::selectedDuplicateBytes() const {
  const auto& state = model_.duplicates();
  return quillbay::selectedDuplicateBytes(state.duplicates(), state.dupSelection());
}

void DuplicatesWork::trashDuplicates() {
  const auto& state = model_.duplicates();
  std::vector<DuplicateGroup> chosen;
  for (const auto& group : state.duplicates()) {
    bool ticked = std::any_of(group.files.begin(), group.files.end(), [&](const auto& file) {
      return state.dupSelection().contains(file.path);
    });
    if (ticked) chosen.push_back(group);
  }
  if (chosen.empty()) return;
  Async::run(
      &model_.duplicates(),
      [services = model_.services(), chosen, selection = state.dupSelection()] {
        return Removal{services->trashDuplicates(chosen, selection)};
      },
      [this](Removal removal) { finishDuplicates(removal); });
}

void DuplicatesWork::finishDuplicates(const Removal& removal) {
  if (removal.result.simulated) return model_.logDemo(*removal.result.simulated);
  const auto& outcome = removal.result.outcome;
  for (const auto& note : outcome.notes) log(model_, ActivityEntry::Kind::warning, note);
  auto& state = model_.duplicates();
  const std::set<std::string> moved(outcome.moved.begin(), outcome.moved.end());
  std::vector<DuplicateGroup> groups;
  for (auto group : state.duplicates()) {
    std::erase_if(group.files, [&](const auto& file) { return moved.contains(file.path); });
    if (group.files.size() >= 2) groups.push_back(std::move(group));
  }
  state.setDuplicates(std::move(groups));
  auto selection = state.dupSelection();
  for (const auto& path : moved) selection.erase(path);
  if (!outcome.notes.empty()) selection.clear();
  state.setDupSelection(std::move(selection));
  model_.refreshDisk();

  if (!moved.empty()) {
    log(model_, ActivityEntry::Kind::trash,
        "Moved " + plural(moved.size(), " duplicate copy", " duplicate copies") + " (" +
            ByteFormat::string(outcome.freed) + ") to the Trash");
  }
  // Each failed move gets its line in History, which the alert points to.
  for (const auto& path : outcome.failed) {
    const auto reason = outcome.reasons.find(path);
    log(model_, ActivityEntry::Kind::warning,
        "Couldn't move " + std::string(platform::lastComponent(path)) + " to the Trash: " +
            (reason == outcome.reasons.end() ? std::string("unknown reason") : reason->second));
  }
  const std::size_t failed = outcome.failed.size();
  if (!outcome.notes.empty() || failed > 0) {
    const std::size_t alone = failed + outcome.notes.size();
    std::string detail;
    if (!outcome.notes.empty()) {
      detail = outcome.notes.front();
    } else {
      const auto reason = outcome.reasons.find(outcome.failed.front());
      detail = (reason == outcome.reasons.end() ? std::string("The move failed")
                                                : reason->second) +
               " \u2014 see History";
    }
    model_.flash(IslandActivity::alert(plural(alone, " item", " items") + " left alone", detail),
                 7);
  } else if (!moved.empty()) {
    model_.flash(IslandActivity::finished("In the Trash", outcome.freed, false), 5);
  }
}

void DuplicatesWork::trashLargeFile(const LargeFile& file) {
  auto dropFromList = [this, path = file.path] {
    auto deep = model_.scan().deep();
    if (!deep) return;
    std::erase_if(deep->largeFiles, [&](const LargeFile& entry) { return entry.path == path; });
    model_.scan().setDeep(std::move(deep));
  };
  const std::string name(platform::lastComponent(file.path));
  Async::run(
      &model_.scan(), [services = model_.services(), file] { return services->trashLargeFile(file); },
      [this, file, name, dropFromList](const CoreServices::FileRemoval& removal) {
        if (removal.simulated) {
          dropFromList();
          return model_.logDemo(*removal.simulated);
        }
        if (removal.outcome.refused) return;
        const auto& failure = removal.outcome.failure;
        if (failure) {
          log(model_, ActivityEntry::Kind::warning,
              "Couldn't move " + name + " to the Trash: " + *failure);
          model_.flash(IslandActivity::alert("Couldn't move " + name, *failure), 6);
          return;
        }
        dropFromList();
        model_.refreshDisk();
        log(model_, ActivityEntry::Kind::trash,
            "Moved " + name + " (" + ByteFormat::string(file.bytes) + ") to the Trash");
        model_.flash(IslandActivity::finished("In the Trash", file.bytes, false), 4);
      });
}

std::optional<std::string> DuplicatesWork::userUnitToStop(const std::string& path) {
  return UserUnits::serviceToStop(path).unit;
}

void DuplicatesWork::trashSecurityItem(const SecurityFinding& finding) {
  auto dropFinding = [this, id = finding.id] {
    auto security = model_.protection().security();
    std::erase_if(security, [&](const SecurityFinding& entry) { return entry.id == id; });
    model_.protection().setSecurity(std::move(security));
  };
  std::string notStopped;
  if (finding.path && finding.kind == SecurityFinding::Kind::startup &&
      UserUnits::serviceToStop(*finding.path).notAUnitName) {
    // systemctl would read such a name as a pattern: the file moves, nothing is stopped.
    notStopped = "; nothing was stopped: its name is not a service name";
  }
  Async::run(
      &model_.protection(),
      [services = model_.services(), finding] { return services->trashSecurityItem(finding); },
      [this, title = finding.title, dropFinding,
       notStopped](const CoreServices::FileRemoval& removal) {
        if (removal.simulated) {
          dropFinding();
          return model_.logDemo(*removal.simulated);
        }
        if (removal.outcome.refused) return;
        const auto& failure = removal.outcome.failure;
        if (failure) {
          log(model_, ActivityEntry::Kind::warning,
              "Couldn't move \u201c" + title + "\u201d to the Trash: " + *failure);
          model_.flash(IslandActivity::alert("Couldn't move " + title, *failure), 6);
          return;
        }
        dropFinding();
        log(model_, ActivityEntry::Kind::trash,
            "Moved \u201c" + title + "\u201d to the Trash" + notStopped);
      });
}

}  // namespace quillbay
