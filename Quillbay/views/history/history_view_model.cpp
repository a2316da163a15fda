#include "Quillbay/views/history/history_view_model.h"

#include <chrono>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/history/history_rows.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {
namespace {

template <class Row>
RecordRoles<Row> textRoles(std::initializer_list<std::pair<const char*, QString Row::*>> fields) {
  RecordRoles<Row> roles;
  for (const auto& [name, member] : fields) {
    roles.emplace_back(name, [member](const Row& row) { return QVariant(row.*member); });
  }
  return roles;
}

const RecordRoles<TrashRow>& trashRoles() {
  static const auto roles = textRoles<TrashRow>({{"recordId", &TrashRow::id},
                                                 {"label", &TrashRow::label},
                                                 {"folder", &TrashRow::folder},
                                                 {"size", &TrashRow::size},
                                                 {"date", &TrashRow::date}});
  return roles;
}

const RecordRoles<ActivityRow>& activityRoles() {
  static const auto roles = [] {
    auto list = textRoles<ActivityRow>({{"entryId", &ActivityRow::id},
                                        {"symbol", &ActivityRow::symbol},
                                        {"text", &ActivityRow::text},
                                        {"date", &ActivityRow::date}});
    list.emplace_back("warning", [](const ActivityRow& row) { return QVariant(row.warning); });
    return list;
  }();
  return roles;
}

const RecordRoles<ReportLineRow>& lineRoles() {
  static const auto roles = textRoles<ReportLineRow>({{"title", &ReportLineRow::title},
                                                      {"skipped", &ReportLineRow::skipped},
                                                      {"size", &ReportLineRow::size}});
  return roles;
}

const RecordRoles<ReportCardRow>& cardRoles() {
  static const auto roles = [] {
    auto list = textRoles<ReportCardRow>({{"date", &ReportCardRow::date},
                                          {"freeSpace", &ReportCardRow::freeSpace},
                                          {"summary", &ReportCardRow::summary}});
    list.emplace_back("estimated",
                      [](const ReportCardRow& row) { return QVariant(row.estimated); });
    list.emplace_back("lines", [](const ReportCardRow& row) {
      return QVariant::fromValue(static_cast<QObject*>(row.lines.get()));
    });
    return list;
  }();
  return roles;
}

Date nowOf(AppModel* model) {
  return model && model->services() ? model->services()->now() : std::chrono::system_clock::now();
}

}  // namespace

HistoryViewModel::HistoryViewModel(QObject* parent)
    : QObject(parent),
      trashList_([this]() -> const std::vector<TrashRow>& { return trash_; }, trashRoles(), this),
      activityList_([this]() -> const std::vector<ActivityRow>& { return activity_; },
                    activityRoles(), this),
      reportsList_([this]() -> const std::vector<ReportCardRow>& { return reports_; }, cardRoles(),
                   this) {}

void HistoryViewModel::setModel(AppModel* model) {
  if (model_ == model) return;
  if (model_) {
    disconnect(&model_->duplicates(), nullptr, this, nullptr);
    disconnect(&model_->clean(), nullptr, this, nullptr);
    if (model_->log()) disconnect(model_->log(), nullptr, this, nullptr);
  }
  model_ = model;
  if (model_) {
    connect(&model_->duplicates(), &DuplicatesState::restorableChanged, this,
            &HistoryViewModel::rebuildTrash);
    connect(&model_->clean(), &CleanState::reportsChanged, this, &HistoryViewModel::rebuildReports);
    if (model_->log()) {
      connect(model_->log(), &ActivityLog::entriesChanged, this,
              &HistoryViewModel::rebuildActivity);
    }
  }
  rebuildTrash();
  rebuildActivity();
  rebuildReports();
  emit modelChanged();
}

void HistoryViewModel::appeared() {
  if (model_ && model_->started()) model_->putBackWork().historyShown();
}

void HistoryViewModel::putBack(const QString& id) {
  if (!model_) return;
  for (const TrashLog::Record& record : model_->duplicates().restorable()) {
    if (QString::fromStdString(record.id) == id) {
      model_->putBack(record);
      return;
    }
  }
}

void HistoryViewModel::rebuildTrash() {
  std::vector<TrashRow> rows;
  std::vector<TrashLog::Record> records;
  if (model_) records = model_->duplicates().restorable();
  const Date now = nowOf(model_);
  for (std::size_t i = 0; i < trashRowCount(records.size()); ++i) {
    TrashRowTexts texts = trashRowTexts(records[i], now);
    rows.push_back(
        {QString::fromStdString(records[i].id), texts.label, texts.folder, texts.size, texts.date});
  }
  trashHeader_ = trashHeaderText(records);
  assignListByRow(trashList_, trash_, std::move(rows));
  rebuildPage();
}

void HistoryViewModel::rebuildActivity() {
  std::vector<ActivityRow> rows;
  if (model_ && model_->log()) {
    const auto& entries = model_->log()->entries();
    for (std::size_t i = 0; i < activityRowCount(entries.size()); ++i) {
      const ActivityEntry& entry = entries[i];
      rows.push_back({QString::fromStdString(entry.id), activitySymbol(entry.kind),
                      activityIsWarning(entry.kind), QString::fromStdString(entry.text),
                      historyDateText(entry.date)});
    }
  }
  assignList(activityList_, activity_, std::move(rows));
  rebuildPage();
}

void HistoryViewModel::rebuildReports() {
  std::vector<ReportCardRow> cards;
  if (model_) {
    for (const CleanReport& report : model_->clean().reports()) {
      auto lines = std::make_shared<std::vector<ReportLineRow>>();
      for (const CleanReport::Line& line : report.lines) {
        lines->push_back({QString::fromStdString(line.title),
                          reportLineSkipped(line).value_or(QString()), bytesText(line.estimated)});
      }
      auto list = std::make_shared<RecordList<ReportLineRow>>(
          [lines]() -> const std::vector<ReportLineRow>& { return *lines; }, lineRoles());
      cards.push_back({historyDateText(report.date), static_cast<double>(report.estimated),
                       reportFreeSpaceText(report),
                       QString::fromStdString(report.summary().value_or(std::string())),
                       std::move(list)});
    }
  }
  // Lines live in their own lists: a new set of cards always replaces the old one.
  assignListAlways(reportsList_, reports_, std::move(cards));
  rebuildPage();
}

void HistoryViewModel::rebuildPage() {
  std::size_t entries = model_ && model_->log() ? model_->log()->entries().size() : 0;
  std::size_t reports = model_ ? model_->clean().reports().size() : 0;
  std::size_t restorable = model_ ? model_->duplicates().restorable().size() : 0;
  empty_ = historyIsEmpty(reports, entries, restorable);
  subtitle_ = model_ ? historySubtitle(model_->clean().reports()) : historySubtitle({});
  emit changed();
}

}  // namespace quillbay
