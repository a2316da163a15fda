// The view model of the sheet that connects Claude Code: the two hook commands it
// previews for the tool path it is given, the warning and whether "Add hooks" is enabled.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/sheets/connect_sheet_rules.h"

namespace quillbay {

class ConnectSheetViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString cli READ cli WRITE setCli NOTIFY changed)
  Q_PROPERTY(bool stable READ stable WRITE setStable NOTIFY changed)
  Q_PROPERTY(bool showsWarning READ showsWarning NOTIFY changed)
  Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
  // Roles "title" and "command", SessionStart first.
  Q_PROPERTY(quillbay::RecordListModel* hooks READ hookList CONSTANT)

 public:
  explicit ConnectSheetViewModel(QObject* parent = nullptr);

  QString cli() const { return cli_; }
  void setCli(const QString& cli);
  bool stable() const { return stable_; }
  void setStable(bool stable);
  bool showsWarning() const { return view_.showsWarning; }
  bool addEnabled() const { return view_.addEnabled; }
  RecordListModel* hookList() { return &hookList_; }

 signals:
  void changed();

 private:
  void refresh();

  QString cli_;
  bool stable_ = false;
  ConnectSheetView view_;
  std::vector<HookPreviewRow> hooks_;
  RecordList<HookPreviewRow> hookList_;
};

}  // namespace quillbay
