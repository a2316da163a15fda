/*
 * Keeps the history page's rows and texts in step with the model. A model signal, or the minute
 * tick for the Trash rows, leads to one of three rebuild methods; these make new rows, hand them
 * to the matching list and end in rebuildPage, which works out the page-wide values and emits
 * changed. The constructor runs the three once, so the page starts filled.
 */
#include "Quillbay/views/history/history_view_model.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"

namespace quillbay {
namespace {

const RecordRoles<TrashRow>& trashRoles() {
  // Built on the first call, then shared by reference. The role is recordId because id has a
  // meaning of its own in QML.
  static const RecordRoles<TrashRow> roles{
      fieldRole("recordId", &TrashRow::id), fieldRole("label", &TrashRow::label),
      fieldRole("folder", &TrashRow::folder), fieldRole("size", &TrashRow::size),
      fieldRole("date", &TrashRow::date)};
  return roles;
}

const RecordRoles<ActivityRow>& activityRoles() {
  static const RecordRoles<ActivityRow> roles{
      fieldRole("entryId", &ActivityRow::id), fieldRole("symbol", &ActivityRow::symbol),
      fieldRole("text", &ActivityRow::text), fieldRole("date", &ActivityRow::date),
      fieldRole("warning", &ActivityRow::warning)};
  return roles;
}

const RecordRoles<ReportLineRow>& lineRoles() {
  static const RecordRoles<ReportLineRow> roles{fieldRole("title", &ReportLineRow::title),
                                                fieldRole("skipped", &ReportLineRow::skipped),
                                                fieldRole("size", &ReportLineRow::size)};
  return roles;
}

const RecordRoles<ReportCardRow>& cardRoles() {
  static const RecordRoles<ReportCardRow> roles{
      fieldRole("date", &ReportCardRow::date),
      fieldRole("freeSpace", &ReportCardRow::freeSpace),
      fieldRole("summary", &ReportCardRow::summary),
      fieldRole("estimated", &ReportCardRow::estimated),
      {"lines",
       [](const ReportCardRow& row) {
         // QML receives a bare pointer; the card's shared_ptr keeps the list alive, so the list
         // can go when its card is replaced.
         return QVariant::fromValue(static_cast<QObject*>(row.lines.get()));
       }},
  };
  return roles;
}

}  // namespace

// The list getters read the row vectors through this; the class declares the vectors ahead of the
// lists, so they are built first and destroyed later. minutes_ is declared last, so its destructor
// ends the ticks before the members rebuildTrash uses are gone.
HistoryViewModel::HistoryViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      clean_(model.clean()),
      duplicates_(model.duplicates()),
      putBack_(model.putBack()),
      services_(model.modelServices()),
      trashList_([this]() -> const std::vector<TrashRow>& { return trash_; }, trashRoles(), this),
      activityList_([this]() -> const std::vector<ActivityRow>& { return activity_; },
                    activityRoles(), this),
      reportsList_([this]() -> const std::vector<ReportCardRow>& { return reports_; }, cardRoles(),
                   this) {
  connect(&model.duplicates(), &DuplicatesState::restorableChanged, this,
          &HistoryViewModel::rebuildTrash);
  connect(&model.clean(), &CleanState::reportsChanged, this, &HistoryViewModel::rebuildReports);
  if (model.log()) {
    connect(model.log(), &ActivityLog::entriesChanged, this, &HistoryViewModel::rebuildActivity);
  }
  rebuildTrash();
  rebuildActivity();
  rebuildReports();
  minutes_.setActive(true, false);
}

void HistoryViewModel::appeared() {
  putBack_.refreshRestorable();
}

void HistoryViewModel::putBack(const QString& id) {
  // Searches the full restorable list, including records past the row limit; an id that is not in
  // it does nothing.
  for (const TrashLog::Record& record : duplicates_.restorable()) {
    if (QString::fromStdString(record.id) == id) {
      putBack_.putBack(record);
      return;
    }
  }
}

void HistoryViewModel::rebuildTrash() {
  const std::vector<TrashLog::Record>& records = duplicates_.restorable();
  trashHeader_ = trashHeaderText(records);
  assignListByRow(trashList_, trash_, trashRows(records, clockNow(services_.core)));
  rebuildPage();
}

void HistoryViewModel::rebuildActivity() {
  std::vector<ActivityRow> rows;
  // Without a log the rows stay empty, which makes showActivity false.
  if (services_.log) rows = activityRows(services_.log->entries());
  assignList(activityList_, activity_, std::move(rows));
  rebuildPage();
}

void HistoryViewModel::rebuildReports() {
  std::vector<ReportCardRow> cards;
  for (const CleanReport& report : clean_.reports()) {
    // The getter below holds its own share of this vector, so the lines live as long as the list
    // that reads them.
    auto lines = std::make_shared<std::vector<ReportLineRow>>(reportLineRows(report));
    auto list = std::make_shared<RecordList<ReportLineRow>>(
        [lines]() -> const std::vector<ReportLineRow>& { return *lines; }, lineRoles());
    cards.push_back({historyDateText(report.date), static_cast<double>(report.estimated),
                     reportFreeSpaceText(report),
                     QString::fromStdString(report.summary().value_or(std::string())),
                     std::move(list)});
  }
  // Lines live in their own lists: a new set of cards always replaces the old one.
  assignListAlways(reportsList_, reports_, std::move(cards));
  rebuildPage();
}

void HistoryViewModel::rebuildPage() {
  // The counts come from the model and not from the built rows, so the result does not depend on
  // which rebuild ran first. Both fields are set before changed is emitted, because bindings read
  // them on that signal.
  const std::size_t entries = services_.log ? services_.log->entries().size() : 0;
  const std::size_t reports = clean_.reports().size();
  const std::size_t restorable = duplicates_.restorable().size();
  empty_ = historyIsEmpty(reports, entries, restorable);
  subtitle_ = historySubtitle(clean_.reports());
  emit changed();
}

}  // namespace quillbay
