// The largest-files tab for QML: the files shown (app-managed ones hidden while the switch
// is on, which it is for every new list), each with its folder, age, size and whether it
// may go to the Trash from here, and the move itself. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

struct LargeFileRow {
  QString path;
  QString name;
  QString folder;
  QString age;
  QString size;
  bool trashable = false;

  bool operator==(const LargeFileRow&) const = default;
};

class LargeFilesViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      bool hideAppManaged READ hideAppManaged WRITE setHideAppManaged NOTIFY hideAppManagedChanged)
  Q_PROPERTY(quillbay::RecordListModel* files READ filesList CONSTANT)

 public:
  explicit LargeFilesViewModel(QObject* parent = nullptr)
      : LargeFilesViewModel(AppModel::forQml(), parent) {}
  explicit LargeFilesViewModel(AppModel& model, QObject* parent = nullptr);

  bool hideAppManaged() const { return hideAppManaged_; }
  void setHideAppManaged(bool value);
  RecordListModel* filesList() { return &filesList_; }
  const std::vector<LargeFileRow>& rows() const { return rows_; }

  // Moves the listed file at `path` to the Trash; a file the list would not offer stays.
  Q_INVOKABLE void moveToTrash(const QString& path);
  // The same for the row at `index` (the Delete key).
  Q_INVOKABLE void moveToTrashAt(int index);

 signals:
  void hideAppManagedChanged();

 private:
  ScanState& scan_;
  DuplicatesWork& duplicatesWork_;
  const ModelServices& services_;

  void refresh();

  bool hideAppManaged_ = true;
  std::vector<LargeFileRow> rows_;
  RecordList<LargeFileRow> filesList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { refresh(); }};
};

}  // namespace quillbay
