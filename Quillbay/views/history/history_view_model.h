// The "What happened" page's view model: whether only the empty state shows, the subtitle,
// the Trash block (header total over every record, the newest rows with their put-back),
// the newest activity rows and one card per clean report (history_rules.h). Follows the
// model's reports, activity log and restorable list. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <memory>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/history/history_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

// One report card; its lines are a list of their own.
struct ReportCardRow {
  QString date;
  double estimated = 0;
  QString freeSpace;
  QString summary;  // "" without one
  std::shared_ptr<RecordList<ReportLineRow>> lines;

  bool operator==(const ReportCardRow& other) const {
    return date == other.date && estimated == other.estimated && freeSpace == other.freeSpace &&
           summary == other.summary;
  }
};

class HistoryViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool showTrash READ showTrash NOTIFY changed)
  Q_PROPERTY(QString trashHeader READ trashHeader NOTIFY changed)
  Q_PROPERTY(bool showActivity READ showActivity NOTIFY changed)
  // id, label, folder, size, date.
  Q_PROPERTY(quillbay::RecordListModel* trashRows READ trashList CONSTANT)
  // id, symbol, warning, text, date.
  Q_PROPERTY(quillbay::RecordListModel* activityRows READ activityList CONSTANT)
  // date, estimated, freeSpace, summary, lines (title, skipped, size).
  Q_PROPERTY(quillbay::RecordListModel* reports READ reportsList CONSTANT)

 public:
  // Only the empty state while there are no reports, no log entries and nothing to put
  // back; else the page's blocks.
  enum Face { Empty, Entries };
  Q_ENUM(Face)

  explicit HistoryViewModel(QObject* parent = nullptr)
      : HistoryViewModel(AppModel::forQml(), parent) {}
  explicit HistoryViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return empty_ ? Empty : Entries; }
  bool empty() const { return empty_; }
  QString subtitle() const { return subtitle_; }
  bool showTrash() const { return !trash_.empty(); }
  QString trashHeader() const { return trashHeader_; }
  bool showActivity() const { return !activity_.empty(); }
  RecordListModel* trashList() { return &trashList_; }
  RecordListModel* activityList() { return &activityList_; }
  RecordListModel* reportsList() { return &reportsList_; }
  const std::vector<TrashRow>& trash() const { return trash_; }
  const std::vector<ActivityRow>& activity() const { return activity_; }
  const std::vector<ReportCardRow>& reports() const { return reports_; }

  // The page appeared: the restorable list is read again (the demo entries in demo mode).
  Q_INVOKABLE void appeared();
  // "Put back" on the Trash row with this record id.
  Q_INVOKABLE void putBack(const QString& id);

 signals:
  void changed();

 private:
  CleanState& clean_;
  DuplicatesState& duplicates_;
  PutBack& putBack_;
  const ModelServices& services_;

  void rebuildTrash();
  void rebuildActivity();
  void rebuildReports();
  void rebuildPage();

  bool empty_ = true;
  QString subtitle_;
  QString trashHeader_;
  std::vector<TrashRow> trash_;
  std::vector<ActivityRow> activity_;
  std::vector<ReportCardRow> reports_;
  RecordList<TrashRow> trashList_;
  RecordList<ActivityRow> activityList_;
  RecordList<ReportCardRow> reportsList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuildTrash(); }};
};

}  // namespace quillbay
