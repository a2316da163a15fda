// The duplicates tab for QML: which state it shows, the summary and trash button texts,
// one row per shown group (at most 300) each with a list of its copies and their ticks,
// and the actions that go to the model (search, keep oldest, tick, move to the Trash).
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/record_list.h"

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

class DuplicatesViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quillbay::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  // "groups", "searching", "none" or "introduction".
  Q_PROPERTY(QString content READ content NOTIFY changed)
  Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString trashTitle READ trashTitle NOTIFY changed)
  Q_PROPERTY(bool trashEnabled READ trashEnabled NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* groups READ groupsList CONSTANT)

 public:
  explicit DuplicatesViewModel(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  QString content() const;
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
  void modelChanged();
  void changed();

 private:
  void rebuildGroups();
  void retick();

  QPointer<AppModel> model_;
  std::vector<std::unique_ptr<DuplicateCopies>> copies_;
  std::vector<DuplicateGroupRow> groups_;
  RecordList<DuplicateGroupRow> groupsList_;
};

}  // namespace quillbay
