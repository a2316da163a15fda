#include "Quillbay/model/put_back.h"

#include <algorithm>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/async.h"
#include "Quillbay/model/sound_fx.h"
#include "Quillbay/shell/reveal.h"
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
