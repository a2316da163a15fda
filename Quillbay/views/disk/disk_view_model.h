// The whole-disk page's view model: whether the ledger is there, whether the page still
// reads the disk or shows the insights, the three sections' rows and notes, and the
// refresh, gathering and snapshot removal it hands to the model. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/disk/disk_rules.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class DiskViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(bool hasLedger READ hasLedger NOTIFY changed)
  Q_PROPERTY(QString vmNote READ vmNote NOTIFY changed)
  Q_PROPERTY(QString backupsNote READ backupsNote NOTIFY changed)
  Q_PROPERTY(bool showsBackups READ showsBackups CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* systemRows READ systemList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* vmRows READ vmList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* backupRows READ backupList CONSTANT)

 public:
  // "Reading the disk…" until the insights are gathered, then the three sections.
  enum Face { Reading, Insights };
  Q_ENUM(Face)

  explicit DiskViewModel(QObject* parent = nullptr) : DiskViewModel(AppModel::forQml(), parent) {}
  explicit DiskViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return hasInsights() ? Insights : Reading; }
  bool hasLedger() const;
  bool hasInsights() const;
  QString vmNote() const;
  QString backupsNote() const;
  bool showsBackups() const;
  RecordListModel* systemList() { return &systemList_; }
  RecordListModel* vmList() { return &vmList_; }
  RecordListModel* backupList() { return &backupList_; }
  const std::vector<InsightRowView>& systemRows() const { return system_; }

  // Rebuilds the ledger and gathers the insights again (demo mode: the demo insights).
  Q_INVOKABLE void refresh();
  // The gathering alone, when the placeholder shows.
  Q_INVOKABLE void loadInsights();
  // The confirmation's Remove.
  Q_INVOKABLE void removeSnapshots();

 signals:
  void changed();

 private:
  DiskState& disk_;
  SnapshotWork& snapshotWork_;
  DiskMonitor& diskMonitor_;

  void rebuild();

  std::vector<InsightRowView> system_, vm_, backups_;
  RecordList<InsightRowView> systemList_, vmList_, backupList_;
};

}  // namespace quillbay
