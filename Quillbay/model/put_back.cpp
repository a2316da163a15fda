/*
 * Moves a trashed item back and brings the model in line with it. After the move, putBack takes
 * the item's bytes out of the matching clean report, adds them to the measured tree and drops the
 * record from the restorable list. putBackIds_ ties the two public calls together: putBack uses it
 * to ignore repeats, and refreshRestorable filters its results through it.
 */
#include "Quillbay/model/put_back.h"

#include <algorithm>
#include <chrono>

#include "Quillbay/model/nothing_changed.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/space_tree.h"
#include "Quillbay/theme/sound_fx.h"
#include "Quillbay/desktop/reveal.h"
#include "core/disk/history_store.h"
#include "core/platform/system_error.h"
#include "Quillbay/model/core_services.h"

namespace quillbay {
namespace {

std::vector<TrashLog::Record> without(std::vector<TrashLog::Record> records,
                                      const std::string& id) {
  std::erase_if(records, [&](const TrashLog::Record& entry) { return entry.id == id; });
  return records;
}

}  // namespace

std::optional<CleanReport> reportWithoutPutBack(const CleanReport& report,
                                                const TrashLog::Record& record) {
  using Seconds = std::chrono::duration<double>;
  // Both ends count. A clean dated 12:00:00 that took 4.5 s reaches to 12:00:05.5, so a record of
  // 12:00:05 matches and one of 12:00:06 does not.
  const Date end =
      report.date + std::chrono::duration_cast<Date::duration>(Seconds(report.duration + 1));
  if (record.date < report.date || record.date > end) return std::nullopt;
  CleanReport amended = report;
  amended.estimated = std::max<std::int64_t>(report.estimated - record.bytes, 0);
  amended.movedToTrash = std::max<std::int64_t>(report.movedToTrash - record.bytes, 0);
  return amended;
}

void PutBack::dropFromReports(const TrashLog::Record& record) {
  auto& clean = clean_;
  auto reports = clean.reports();
  for (auto& report : reports) {
    auto amended = reportWithoutPutBack(report, record);
    if (!amended) continue;
    // The last report is set apart from the list, so it is matched by date and needs the same
    // change.
    if (clean.lastReport() && clean.lastReport()->date == report.date) clean.setLastReport(*amended);
    if (auto* store = services_.store) store->replaceCleanupReport(*amended);
    report = std::move(*amended);
    // The list is moved away while the loop still stands in it, so the return has to follow at
    // once. It also limits the change to the first matching report.
    clean.setReports(std::move(reports));
    return;
  }
}

PutBack::PutBack(DuplicatesState& duplicates, CleanState& clean, ScanState& scan, Pill& pill,
                 DiskMonitor& monitor, const ModelServices& services)
    : reveal([](const std::filesystem::path& path) {
        revealInFileManager(QString::fromStdString(path.string()));
      }),
      duplicates_(duplicates),
      clean_(clean),
      scan_(scan),
      pill_(pill),
      monitor_(monitor),
      services_(services) {}

void PutBack::putBack(const TrashLog::Record& record) {
  if (!services_.started()) return;
  auto& group = duplicates_;
  // A second press on a row that already went back would only report it gone.
  if (!putBackIds_.insert(record.id).second) return;
  ActivityLog* log = services_.log;
  try {
    auto result = services_.core->putBack(record);
    // Nothing moved, so reports, tree and disk figures stay as they are. The id stays in
    // putBackIds_, which keeps the row from coming back.
    if (result.nothingChanged) {
      group.setRestorable(without(group.restorable(), record.id));
      tellNothingChanged(log, pill_, *result.nothingChanged);
      return;
    }
    dropFromReports(record);
    if (auto deep = scan_.deep()) {
      returnToTree(*deep, {record.original, record.bytes});
      scan_.setDeep(std::move(deep));
    }
    if (log) log->add(ActivityEntry::Kind::info, "Put back " + record.label);
    if (services_.sound) services_.sound->play(ISoundFX::Tick{});
    group.setRestorable(without(group.restorable(), record.id));
  } catch (const std::exception& error) {
    // Without this, a retry would be ignored and refreshRestorable would hide a record that is
    // still in the Trash list.
    putBackIds_.erase(record.id);
    std::string detail;
    const auto* refused = dynamic_cast<const TrashLog::PutBackError*>(&error);
    if (refused) {
      detail = refused->what();
    } else {
      detail = platform::failureText(error);
    }
    if (log) {
      log->add(ActivityEntry::Kind::warning, "Couldn't put back " + record.label + ": " + detail);
    }
    pill_.flash(PillActivity::alert("Couldn't put back " + record.label, detail), 6);
    // reveal is a public std::function that can be set empty, and calling an empty one throws.
    if (refused && refused->which() == TrashLog::PutBackError::Case::notTheSameItem && reveal) {
      reveal(record.inTrash);
    }
  }
  // Runs after a success and after a failure; only the nothing-changed case returns earlier.
  refreshRestorable();
  monitor_.refreshDisk();
  monitor_.refreshLedger();
}

void PutBack::refreshRestorable() {
  if (!services_.started()) return;
  auto* services = services_.core;
  Async::run(
      &duplicates_, [services] { return services->restorable(); },
      [this](std::vector<TrashLog::Record> records) {
        // A read that began before a put-back must not bring its row back.
        std::erase_if(records, [this](const TrashLog::Record& entry) {
          return putBackIds_.contains(entry.id);
        });
        duplicates_.setRestorable(std::move(records));
      });
}

}  // namespace quillbay
