#include "Quillbay/model/snapshot_work.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "core/clean/cleaner.h"
#include "core/platform/paths.h"
#include "core/vocabulary/byte_format.h"
#include "core/platform/shell.h"

namespace quillbay {

namespace {

constexpr int kToolTimeout = 120;

std::string counted(int count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

SnapshotWork::SnapshotWork(AppModel& model)
    : run([](const SnapshotRemover::Arguments& arguments) {
        return Shell::run("/usr/bin/tmutil", arguments, kToolTimeout);
      }),
      escalate([](const std::vector<SnapshotRemover::Arguments>&) {
        return SnapshotRemover::Escalation{false, std::nullopt};
      }),
      settledFreeSpace([](std::int64_t fallback) { return Cleaner::settledFreeSpace(fallback); }),
      model_(model) {}

void SnapshotWork::refreshInsights() {
  Async::run(
      &model_, [] { return DiskInsights::gather(platform::homeFolder().string()); },
      [this](DiskInsights insights) { model_.disk().setInsights(std::move(insights)); });
}

void SnapshotWork::removeSnapshots() {
  if (AppModel::isDemo()) return model_.logDemo("Removed Time Machine snapshots");
  if (removing_) return;
  const auto& insights = model_.disk().insights();
  if (!insights) return;
  auto snapshots = insights->timeMachineSnapshots();
  if (snapshots.empty()) return;
  removing_ = true;
  auto volume = model_.services()->readVolume();
  std::int64_t before = volume ? volume->free : 0;
  Async::run(
      &model_,
      [snapshots, before, run = run, escalate = escalate, settle = settledFreeSpace] {
        auto outcome = SnapshotRemover::remove(snapshots, run, escalate);
        return std::make_pair(outcome, settle(before) - before);
      },
      [this](std::pair<SnapshotRemover::Outcome, std::int64_t> result) {
        removing_ = false;
        finish(result.first, result.second);
      });
}

void SnapshotWork::finish(const SnapshotRemover::Outcome& outcome, std::int64_t change) {
  auto* log = model_.log();
  if (outcome.removed > 0) {
    if (log) {
      log->add(ActivityEntry::Kind::clean,
               "Removed " + counted(outcome.removed, "Time Machine snapshot") +
                   " \u2014 free space changed by " + ByteFormat::signedString(change));
    }
    model_.flash(
        IslandActivity::finished("Snapshots removed", std::max<std::int64_t>(change, 0), true), 6);
  }
  if (outcome.failed > 0 && log) {
    log->add(ActivityEntry::Kind::warning, counted(outcome.failed, "snapshot") + " stayed: " +
                                               outcome.message.value_or("the system refused"));
  }
  model_.refreshDisk();
  model_.refreshLedger();
  refreshInsights();
}

}  // namespace quillbay
