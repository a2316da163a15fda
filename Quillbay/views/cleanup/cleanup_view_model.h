// The Leftovers & caches page as QML reads it: its state (list, progress, first run), the
// header's subtitle, the progress bar, and the list as flat rows (a section's caption, a
// finding, the "Not measured" caption and its lines) computed by cleanup_sections from the
// model's findings and filter. Follows the scan and navigation groups. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"

namespace quillbay {

class AppModel;

// One line of the page's list. kind: "section", "finding", "notMeasuredTitle" or
// "notMeasured".
struct CleanupRow {
  QString kind;
  QString title;
  QString findingId;
  QString symbol;
  QString reason;
  int gap = 0;  // space above the line: 26 between blocks, 10 under a caption, 8 between rows

  bool operator==(const CleanupRow&) const = default;
};

class CleanupViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "list", "progress" or "firstRun".
  Q_PROPERTY(QString pageState READ pageState NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString firstRunMessage READ firstRunMessage CONSTANT)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
  Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
  // A leftovers scan runs: Rescan is off.
  Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
  // The tidy bar shows: it follows the whole list, not the filter.
  Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY changed)
  // kind, title, findingId, symbol, reason.
  Q_PROPERTY(quillbay::RecordListModel* rows READ rowsList CONSTANT)

 public:
  // QML's: the model QML knows as App.
  explicit CleanupViewModel(QObject* parent = nullptr);
  CleanupViewModel(AppModel& model, QObject* parent = nullptr);

  QString pageState() const;
  QString subtitle() const;
  QString firstRunMessage() const;
  double progressValue() const;
  QString progressLabel() const;
  bool scanning() const;
  bool hasFindings() const;
  const std::vector<CleanupRow>& rows() const { return rows_; }
  RecordListModel* rowsList() { return &rowsList_; }

  // "Scan" and "Rescan": the leftovers scan only.
  Q_INVOKABLE void scan();

 signals:
  void changed();

 private:
  void refreshRows();

  AppModel& model_;
  std::vector<CleanupRow> rows_;
  RecordList<CleanupRow> rowsList_;
};

}  // namespace quillbay
