#include "Quillbay/model/put_back.h"

#include <algorithm>
#include <chrono>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/theme/sound_fx.h"
#include "Quillbay/desktop/reveal.h"
#include "core/disk/history_store.h"
#include "core/platform/system_error.h"
#include "core/protection/demo_data.h"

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
  const Date end =
      report.date + std::chrono::duration_cast<Date::duration>(Seconds(report.duration + 1));
  if (record.date < report.date || record.date > end) return std::nullopt;
  CleanReport amended = report;
  amended.estimated = std::max<std::int64_t>(report.estimated - record.bytes, 0);
  amended.movedToTrash = std::max<std::int64_t>(report.movedToTrash - record.bytes, 0);
  amended.verified = report.verified - record.bytes;
  return amended;
}

void PutBack::dropFromReports(const TrashLog::Record& record) {
  auto& clean = model_.clean();
  auto reports = clean.reports();
  for (auto& report : reports) {
    auto amended = reportWithoutPutBack(report, record);
    if (!amended) continue;
    if (clean.lastReport() && clean.lastReport()->date == report.date) clean.setLastReport(*amended);
    if (auto* store = model_.store()) store->replaceCleanupReport(*amended);
    report = std::move(*amended);
    clean.setReports(std::move(reports));
    return;
  }
}

PutBack::PutBack(AppModel& model)
    : reveal([](const std::filesystem::path& path) {
        revealInFileManager(QString::fromStdString(path.string()));
      }),
      model_(model) {}

void PutBack::putBack(const TrashLog::Record& record) {
  auto& group = model_.duplicates();
  if (AppModel::isDemo()) {
    group.setRestorable(without(group.restorable(), record.id));
    model_.logDemo("Put back " + record.label);
    return;
  }
  // A second press on a row that already went back would only report it gone.
  if (!putBackIds_.insert(record.id).second) return;
  ActivityLog* log = model_.log();
  try {
    TrashLog::shared()->putBack(record);
    dropFromReports(record);
    if (log) log->add(ActivityEntry::Kind::info, "Put back " + record.label);
    if (model_.sound()) model_.sound()->play(ISoundFX::Tick{});
    group.setRestorable(without(group.restorable(), record.id));
  } catch (const std::exception& error) {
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
    model_.flash(IslandActivity::alert("Couldn't put back " + record.label, detail), 6);
    if (refused && refused->which() == TrashLog::PutBackError::Case::notTheSameItem && reveal) {
      reveal(record.inTrash);
    }
  }
  refreshRestorable();
  model_.refreshDisk();
}

void PutBack::refreshRestorable() {
  Async::run(
      &model_, [] { return TrashLog::shared()->restorable(); },
      [this](std::vector<TrashLog::Record> records) {
        // A read that began before a put-back must not bring its row back.
        std::erase_if(records, [this](const TrashLog::Record& entry) {
          return putBackIds_.contains(entry.id);
        });
        model_.duplicates().setRestorable(std::move(records));
      });
}

void PutBack::historyShown() {
  if (AppModel::isDemo()) {
    model_.duplicates().setRestorable(DemoData::trashEntries());
    return;
  }
  refreshRestorable();
}

}  // namespace quillbay
