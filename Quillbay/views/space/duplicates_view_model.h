// The duplicates tab for QML: which state it shows, the summary and trash button texts,
// one row per shown group (at most 300) each with a list of its copies and their ticks,
// and the actions that go to the model (search, keep oldest, tick, move to the Trash).
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/page_view_model.h"
#include "core/disk/duplicate_group.h"
#include "Quillbay/views/space/duplicates_rules.h"

namespace quillbay {

struct DuplicateCopyRow {
  QString path;
  QString folder;
  QString caption;
  bool ticked = false;

  bool operator==(const DuplicateCopyRow&) const = default;
};

// The copies of one group as a list of their own, so a tick changes only its group.
class DuplicateCopies : public QObject {
 public:
  explicit DuplicateCopies(QObject* parent);
  std::vector<DuplicateCopyRow> rows;
  RecordList<DuplicateCopyRow> list;
};

struct DuplicateGroupRow {
  QString id;
  QString name;
  QString caption;
  bool hasClones = false;
  double reclaimable = 0;
  QString firstPath;
  QObject* copies = nullptr;  // the group's RecordListModel

  bool operator==(const DuplicateGroupRow&) const = default;
};

// The rows of one group's copies, oldest first, ticked where `selection` holds the path.
std::vector<DuplicateCopyRow> duplicateCopyRows(const DuplicateGroup& group,
                                                const std::set<std::string>& selection);
// The row of one group, without its list of copies.
DuplicateGroupRow duplicateGroupRow(const DuplicateGroup& group);

class DuplicatesViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The tab's enum (duplicates_rules.h), read in QML as DuplicatesViewModel.Groups and the like.
  QML_EXTENDED_NAMESPACE(quillbay::DuplicatesTab)
  Q_PROPERTY(quillbay::DuplicatesTab::Face face READ face NOTIFY changed)
  Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString trashTitle READ trashTitle NOTIFY changed)
  Q_PROPERTY(bool trashEnabled READ trashEnabled NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* groups READ groupsList CONSTANT)

 public:
  // What the tab shows (duplicatesContent).
  using Face = DuplicatesTab::Face;

  explicit DuplicatesViewModel(QObject* parent = nullptr)
      : DuplicatesViewModel(AppModel::forQml(), parent) {}
  explicit DuplicatesViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const;
  QString phaseLabel() const;
  QString summary() const;
  QString trashTitle() const;
  bool trashEnabled() const;
  RecordListModel* groupsList() { return &groupsList_; }
  const std::vector<DuplicateGroupRow>& groupRows() const { return groups_; }
  const std::vector<DuplicateCopyRow>& copyRows(std::size_t group) const;

  Q_INVOKABLE void findDuplicates();
  Q_INVOKABLE void keepOldest(int group);
  Q_INVOKABLE void keepOldestOfEveryGroup();
  Q_INVOKABLE void toggle(const QString& path);
  Q_INVOKABLE void moveToTrash();

 signals:
  void changed();

 private:
  DuplicatesState& duplicates_;
  DuplicatesWork& duplicatesWork_;

  void rebuildGroups();
  void retick();

  std::vector<std::unique_ptr<DuplicateCopies>> copies_;
  std::vector<DuplicateGroupRow> groups_;
  RecordList<DuplicateGroupRow> groupsList_;
};

}  // namespace quillbay
