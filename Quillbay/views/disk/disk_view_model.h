// The whole-disk page for QML: whether the ledger and the insights are there, the three
// sections' rows and notes, the page's fixed texts, and the refresh, gathering and
// snapshot removal it hands to the model. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/record_list.h"
#include "Quillbay/views/disk/disk_page.h"

namespace quillbay {

class DiskViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quillbay::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString systemTitle READ systemTitle CONSTANT)
  Q_PROPERTY(QString vmTitle READ vmTitle CONSTANT)
  Q_PROPERTY(QString backupsTitle READ backupsTitle CONSTANT)
  Q_PROPERTY(QString alertTitle READ alertTitle CONSTANT)
  Q_PROPERTY(QString alertMessage READ alertMessage CONSTANT)
  Q_PROPERTY(bool hasLedger READ hasLedger NOTIFY changed)
  Q_PROPERTY(bool hasInsights READ hasInsights NOTIFY changed)
  Q_PROPERTY(QString vmNote READ vmNote NOTIFY changed)
  Q_PROPERTY(QString backupsNote READ backupsNote NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* systemRows READ systemList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* vmRows READ vmList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* backupRows READ backupList CONSTANT)

 public:
  explicit DiskViewModel(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  QString subtitle() const { return diskPageSubtitle(); }
  QString systemTitle() const { return diskSystemSectionTitle(); }
  QString vmTitle() const { return diskVMSectionTitle(); }
  QString backupsTitle() const { return diskBackupsSectionTitle(); }
  QString alertTitle() const { return snapshotAlertTitle(); }
  QString alertMessage() const { return snapshotAlertMessage(); }
  bool hasLedger() const;
  bool hasInsights() const;
  QString vmNote() const;
  QString backupsNote() const;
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
  void modelChanged();
  void changed();

 private:
  void rebuild();

  QPointer<AppModel> model_;
  std::vector<InsightRowView> system_, vm_, backups_;
  RecordList<InsightRowView> systemList_, vmList_, backupList_;
};

}  // namespace quillbay
