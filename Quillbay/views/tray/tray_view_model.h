// The tray panel's view model ("TrayViewModel"): the tray's rules over the model's groups
// (the header's sizes and fox, the status rows, the recent activity and the tidy button) and
// the panel's actions. Recomputes on every change of what the panel shows. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/tray/tray_rules.h"

namespace quillbay {

class TrayViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY changed)
  Q_PROPERTY(double totalBytes READ totalBytes NOTIFY changed)
  Q_PROPERTY(double freeBytes READ freeBytes NOTIFY changed)
  Q_PROPERTY(double importantBytes READ importantBytes NOTIFY changed)
  Q_PROPERTY(QString totalLine READ totalLine NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool foxEyesClosed READ foxEyesClosed NOTIFY changed)
  Q_PROPERTY(bool foxHappy READ foxHappy NOTIFY changed)
  // text, symbol, amber
  Q_PROPERTY(quillbay::RecordListModel* rows READ rows CONSTANT)
  Q_PROPERTY(int activityCount READ activityCount NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* entries READ entries NOTIFY changed)
  Q_PROPERTY(QString tidyTitle READ tidyTitle NOTIFY changed)
  // Whether the panel is on screen: then its relative times refresh every minute.
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

 public:
  explicit TrayViewModel(QObject* parent = nullptr) : TrayViewModel(AppModel::forQml(), parent) {}
  explicit TrayViewModel(AppModel& model, QObject* parent = nullptr);

  bool hasVolume() const { return state_.volume.has_value(); }
  double totalBytes() const;
  double freeBytes() const;
  double importantBytes() const;
  QString totalLine() const { return panelTotalLine(state_.volume); }
  bool busy() const { return state_.busy; }
  bool foxEyesClosed() const { return panelFoxEyesClosed(state_); }
  bool foxHappy() const;
  RecordListModel* rows() { return &rowList_; }
  // The first five log lines; 0 hides the activity box.
  int activityCount() const;
  RecordListModel* entries() const;
  QString tidyTitle() const { return panelTidyTitle(state_.hasFindings); }
  bool shown() const { return minutes_.active(); }
  void setShown(bool shown);

  Q_INVOKABLE void tidy();
  Q_INVOKABLE void openMainWindow();
  // Shows the settings window ("Quillbay Settings").
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void quit();
  Q_INVOKABLE QString entrySymbol(int kind) const;
  Q_INVOKABLE bool entryIsWarning(int kind) const;
  Q_INVOKABLE QString entryTime(const QDateTime& date) const;

 signals:
  void changed();
  void shownChanged();
  // Something of the panel asked it to close (an action ran).
  void done();

 private:
  DiskState& disk_;
  ScanState& scan_;
  CleanState& clean_;
  ProtectionState& protection_;
  CleanReview& review_;
  const ModelServices& services_;
  AppModel& app_;

  void refresh();

  StatusPanelState state_;
  std::vector<StatusRow> rows_;
  RecordList<StatusRow> rowList_;
  MinuteRefresh minutes_{[this] { refresh(); }};
};

}  // namespace quillbay
