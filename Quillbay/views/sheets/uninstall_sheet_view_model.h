// The uninstall sheet's view model: the chosen application's header, the total of it and
// its ticked leftovers, the leftover search and ticks, the running warning, the main
// button, and "Move to Trash" handed to the model (uninstall_sheet_rules.h holds the rules). The
// move itself belongs to the model: when this object goes away first, the move still runs
// to its end and nothing here is touched. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/sheets/uninstall_sheet_rules.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

class UninstallSheetViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The sheet's enum (uninstall_sheet_rules.h), read in QML as UninstallSheetViewModel.List.
  QML_EXTENDED_NAMESPACE(quillbay::UninstallSheet)
  Q_PROPERTY(QString appPath READ appPath NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString identity READ identity NOTIFY changed)
  Q_PROPERTY(QString origin READ origin NOTIFY changed)
  Q_PROPERTY(double totalBytes READ totalBytes NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // What the leftover block shows.
  Q_PROPERTY(quillbay::UninstallSheet::Face face READ face NOTIFY changed)
  Q_PROPERTY(QString runningWarning READ runningWarning NOTIFY changed)
  // Empty for an application bundle; for a Flatpak application, that flatpak removes it.
  Q_PROPERTY(QString removalLine READ removalLine NOTIFY changed)
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
  Q_PROPERTY(bool working READ working NOTIFY changed)
  Q_PROPERTY(QString failureLine READ failureLine NOTIFY changed)
  // id, label, detail, size, picked.
  Q_PROPERTY(quillbay::RecordListModel* leftovers READ leftoversList CONSTANT)

 public:
  // The leftover search runs, found nothing, or lists what it found (leftoverBlock).
  using Face = UninstallSheet::Face;

  explicit UninstallSheetViewModel(QObject* parent = nullptr)
      : UninstallSheetViewModel(AppModel::forQml(), parent) {}
  explicit UninstallSheetViewModel(AppModel& model, QObject* parent = nullptr);

  QString appPath() const;
  QString title() const;
  QString identity() const;
  QString origin() const;
  double totalBytes() const;
  QString totalText() const { return bytesText(static_cast<std::int64_t>(totalBytes())); }
  Face face() const;
  QString runningWarning() const;
  QString removalLine() const;
  QString buttonTitle() const;
  bool buttonEnabled() const;
  bool working() const { return working_; }
  QString failureLine() const;
  RecordListModel* leftoversList() { return &leftoversList_; }
  const std::vector<LeftoverRow>& rows() const { return rows_; }
  bool loading() const { return loading_; }

  // Takes the model's chosen application and starts the leftover search: every leftover
  // found starts ticked. Called each time the sheet opens; a search still under way for an
  // earlier opening is not listened to. Whether the application runs is asked again each
  // time the sheet changes (a tick, the leftovers arriving, a move ending, the list).
  Q_INVOKABLE void start();
  // Ticks or unticks the leftover at `row`.
  Q_INVOKABLE void toggle(int row);
  // "Move to Trash": the model asks the application to quit, waits, and moves it and the
  // ticked leftovers; then the failures arrive here, and finished() when there are none.
  Q_INVOKABLE void moveToTrash();

 signals:
  void changed();
  // Everything moved: the sheet closes itself.
  void finished();

 private:
  AppsState& apps_;
  AppsWork& appsWork_;

  void rebuildRows();
  void checkRunning();

  std::optional<InstalledApp> app_;
  std::vector<FindingItem> leftovers_;
  std::set<std::string> picked_;
  bool loading_ = true;
  bool working_ = false;
  bool running_ = false;
  bool flatpak_ = false;
  bool checking_ = false;  // an answer on whether it runs is on its way
  bool askAgain_ = false;  // a change came while that answer was out
  std::map<std::string, std::string> failures_;
  // Answers from an earlier opening are dropped.
  QPointer<QObject> generation_;
  std::vector<LeftoverRow> rows_;
  RecordList<LeftoverRow> leftoversList_;
};

}  // namespace quillbay
