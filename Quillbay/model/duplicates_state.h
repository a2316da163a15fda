// The duplicates and put-back group of the App model: the duplicate search and its ticks,
// and the moves to the Trash that can still be put back. QML reads it as App.duplicates.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/clean/trash_log.h"
#include "core/disk/duplicate_group.h"

namespace quillbay {

class DuplicatesState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")

 public:
  using QObject::QObject;
  const Phase& dupPhase() const { return dupPhase_; }
  void setDupPhase(Phase value);
  const std::vector<DuplicateGroup>& duplicates() const { return duplicates_; }
  const std::set<std::string>& dupSelection() const { return dupSelection_; }
  const std::vector<TrashLog::Record>& restorable() const { return restorable_; }

 signals:
  void dupPhaseChanged();
  void duplicatesChanged();
  void dupSelectionChanged();
  void restorableChanged();

 public:
  // Written by the duplicate search and removal and the put back.
  void setDuplicates(std::vector<DuplicateGroup> value);
  void setDupSelection(std::set<std::string> value);
  void setRestorable(std::vector<TrashLog::Record> value);

 private:
  Phase dupPhase_;
  std::vector<DuplicateGroup> duplicates_;
  std::set<std::string> dupSelection_;
  std::vector<TrashLog::Record> restorable_;
};

}  // namespace quillbay
