/*
 * Removes the Time Machine snapshots that the last disk insights listed, and reports what came of
 * it. The main thread checks the conditions and reads the free space, the pool removes and
 * measures, and the main thread then logs, flashes the pill and refreshes the disk figures. That
 * last step reloads the insights, so the next removal starts from a new list.
 */
#include "Quillbay/model/snapshot_work.h"

#include "Quillbay/model/nothing_changed.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "core/clean/cleaner.h"
#include "core/vocabulary/byte_format.h"
#include "core/platform/shell.h"

namespace quillbay {

namespace {

constexpr int kToolTimeout = 120;

// Gives "1 snapshot", "0 snapshots" and "3 snapshots"; it suits only words whose plural just adds
// an s.
std::string counted(int count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

SnapshotWork::SnapshotWork(DiskState& disk, Pill& pill, DiskMonitor& monitor,
                           const ModelServices& services)
    : run([](const SnapshotRemover::Arguments& arguments) {
        return Shell::run("/usr/bin/tmutil", arguments, kToolTimeout);
      }),
      escalate([](const std::vector<SnapshotRemover::Arguments>&) {
        return SnapshotRemover::Escalation{false, std::nullopt};
      }),
      settledFreeSpace([](std::int64_t fallback) { return Cleaner::settledFreeSpace(fallback); }),
      disk_(disk),
      pill_(pill),
      monitor_(monitor),
      services_(services) {}

void SnapshotWork::refreshInsights() {
  if (!services_.started()) return;
  auto* services = services_.core;
  Async::run(
      &disk_, [services] { return services->diskInsights(); },
      [this](DiskInsights insights) { disk_.setInsights(std::move(insights)); });
}

void SnapshotWork::removeSnapshots() {
  // One removal at a time: the flag is set before the job starts and cleared when its result
  // lands, so a second call in between does nothing.
  if (removing_ || !services_.started()) return;
  const auto& insights = disk_.insights();
  if (!insights) return;
  auto snapshots = insights->timeMachineSnapshots();
  if (snapshots.empty()) return;
  removing_ = true;
  auto* services = services_.core;
  auto volume = services->readVolume();
  std::int64_t before = volume ? volume->free : 0;
  // The three functions are copied into the job, so replacing them on this object doesn't affect a
  // removal already under way.
  Async::run(
      &disk_,
      [services, snapshots, before, run = run, escalate = escalate, settle = settledFreeSpace] {
        auto removal = services->removeSnapshots(snapshots, run, escalate);
        // Only a removal that happened waits for the free space to settle.
        std::int64_t change = removal.nothingChanged ? 0 : settle(before) - before;
        return std::make_pair(std::move(removal), change);
      },
      [this](std::pair<CoreServices::SnapshotsRemoval, std::int64_t> result) {
        removing_ = false;
        // Ends here without the refreshes in finish, since the disk is as it was.
        if (result.first.nothingChanged) {
          return tellNothingChanged(services_.log, pill_, *result.first.nothingChanged);
        }
        finish(result.first.outcome, result.second);
      });
}

void SnapshotWork::finish(const SnapshotRemover::Outcome& outcome, std::int64_t change) {
  auto* log = services_.log;
  // Both this branch and the one for failures can run, as some snapshots may go while others stay.
  if (outcome.removed > 0) {
    if (log) {
      log->add(ActivityEntry::Kind::clean,
               "Removed " + counted(outcome.removed, "Time Machine snapshot") +
                   " \u2014 free space changed by " + ByteFormat::signedString(change));
    }
    pill_.flash(
        PillActivity::finished("Snapshots removed", std::max<std::int64_t>(change, 0), true), 6);
  }
  if (outcome.failed > 0 && log) {
    log->add(ActivityEntry::Kind::warning, counted(outcome.failed, "snapshot") + " stayed: " +
                                               outcome.message.value_or("the system refused"));
  }
  // These run even if every snapshot stayed.
  monitor_.refreshDisk();
  monitor_.refreshLedger();
  refreshInsights();
}

}  // namespace quillbay
