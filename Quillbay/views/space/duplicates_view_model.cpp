/*
 * Mirrors the model's duplicate groups as rows for QML, each pointing to a list of its own copies,
 * and passes user actions on to the model. New groups rebuild every row; a new selection updates
 * the copy rows and leaves the group rows in place; a phase change only emits changed(). The
 * actions touch no row themselves, as their effect comes back through the model's signals. Index i
 * in groups_, in copies_ and in the model's list must mean the same group.
 */
#include "Quillbay/views/space/duplicates_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/space/duplicates_rules.h"
#include "core/platform/path_text.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

const RecordRoles<DuplicateCopyRow>& copyRoles() {
  // Built on the first call and kept until the program ends, so all the copy lists can share one
  // table.
  static const RecordRoles<DuplicateCopyRow> roles{
      fieldRole("path", &DuplicateCopyRow::path),
      fieldRole("folder", &DuplicateCopyRow::folder),
      fieldRole("caption", &DuplicateCopyRow::caption),
      fieldRole("ticked", &DuplicateCopyRow::ticked),
  };
  return roles;
}

const RecordRoles<DuplicateGroupRow>& groupRoles() {
  static const RecordRoles<DuplicateGroupRow> roles{
      fieldRole("groupId", &DuplicateGroupRow::id),
      fieldRole("name", &DuplicateGroupRow::name),
      fieldRole("caption", &DuplicateGroupRow::caption),
      fieldRole("hasClones", &DuplicateGroupRow::hasClones),
      fieldRole("reclaimable", &DuplicateGroupRow::reclaimable),
      fieldRole("firstPath", &DuplicateGroupRow::firstPath),
      fieldRole("copies", &DuplicateGroupRow::copies),
  };
  return roles;
}

}  // namespace

std::vector<DuplicateCopyRow> duplicateCopyRows(const DuplicateGroup& group,
                                                const std::set<std::string>& selection) {
  std::vector<DuplicateCopyRow> rows;
  for (std::size_t k = 0; k < group.files.size(); ++k) {
    const auto& file = group.files[k];
    // The path stays whole because the selection is keyed by it; just the folder is shortened for
    // display.
    rows.push_back({qtText(file.path), qtText(tildePathForDisplay(platform::parentOf(file.path))),
                    duplicateCopyCaption(file, k), selection.contains(file.path)});
  }
  return rows;
}

DuplicateGroupRow duplicateGroupRow(const DuplicateGroup& group) {
  // The values follow the struct's field order and stop before copies, which stays null until
  // rebuildGroups() sets it. The byte count becomes a double, the number type of QML, exact for
  // whole numbers up to 2^53. A group without files gets an empty first path, since front() needs
  // an element.
  return {qtText(group.id),
          qtText(group.displayName()),
          duplicateGroupCaption(group),
          group.hasClones(),
          static_cast<double>(group.reclaimable()),
          group.files.empty() ? QString() : qtText(group.files.front().path)};
}

// The list reads rows through a lambda that captures this, so the object must keep its address.
// Holding it by pointer in copies_ ensures that even when the vector grows.
DuplicateCopies::DuplicateCopies(QObject* parent)
    : QObject(parent),
      list([this]() -> const std::vector<DuplicateCopyRow>& { return rows; }, copyRoles(), this) {}

DuplicatesViewModel::DuplicatesViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      duplicates_(model.duplicates()),
      duplicatesWork_(model.duplicatesWork()),
      groupsList_([this]() -> const std::vector<DuplicateGroupRow>& { return groups_; },
                  groupRoles(), this) {
  auto& dups = model.duplicates();
  connect(&dups, &DuplicatesState::duplicatesChanged, this, &DuplicatesViewModel::rebuildGroups);
  connect(&dups, &DuplicatesState::dupSelectionChanged, this, &DuplicatesViewModel::retick);
  connect(&dups, &DuplicatesState::dupPhaseChanged, this, &DuplicatesViewModel::changed);
  // The signals report later changes only, so groups already in the model are loaded here.
  rebuildGroups();
}

DuplicatesViewModel::Face DuplicatesViewModel::face() const {
  return duplicatesContent(duplicates_.duplicates(), duplicates_.dupPhase());
}

QString DuplicatesViewModel::phaseLabel() const {
  return qtText(duplicates_.dupPhase().label);
}

QString DuplicatesViewModel::summary() const {
  return duplicatesSummary(duplicates_.duplicates());
}

QString DuplicatesViewModel::trashTitle() const {
  return trashDuplicatesTitle(duplicatesWork_.selectedDuplicateBytes());
}

bool DuplicatesViewModel::trashEnabled() const {
  return trashDuplicatesEnabled(duplicates_.dupSelection());
}

const std::vector<DuplicateCopyRow>& DuplicatesViewModel::copyRows(std::size_t group) const {
  // at() throws std::out_of_range for a group without a row, such as index 300 when the model
  // holds more groups than are shown.
  return copies_.at(group)->rows;
}

void DuplicatesViewModel::findDuplicates() {
  duplicatesWork_.scanDuplicates();
}

void DuplicatesViewModel::keepOldest(int group) {
  if (group < 0) return;
  const auto& groups = duplicates_.duplicates();
  // The bound is the model's full list, not the shown rows; an index outside it does nothing.
  if (static_cast<std::size_t>(group) >= groups.size()) return;
  duplicatesWork_.selectAllButFirst(groups[static_cast<std::size_t>(group)].files);
}

void DuplicatesViewModel::keepOldestOfEveryGroup() {
  // The groups are copied so that the loop stays valid even if a selection call alters the model's
  // list. Groups beyond the shown 300 are included.
  const auto groups = duplicates_.duplicates();
  for (const auto& group : groups) duplicatesWork_.selectAllButFirst(group.files);
}

void DuplicatesViewModel::toggle(const QString& path) {
  duplicatesWork_.toggleCopy(path.toStdString());
}

void DuplicatesViewModel::moveToTrash() {
  duplicatesWork_.trashDuplicates();
}

void DuplicatesViewModel::rebuildGroups() {
  // groups_ may change only between beginReplace() and endReplace(), as the list reads that vector
  // directly.
  groupsList_.beginReplace();
  groups_.clear();
  // The old lists go once the views have let go of them.
  auto old = std::move(copies_);
  copies_.clear();
  const auto& all = duplicates_.duplicates();
  const auto& selection = duplicates_.dupSelection();
  const std::size_t shown = shownDuplicateGroupCount(all.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& group = all[i];
    // The object has both a parent and a unique_ptr. On destruction copies_ goes before the
    // QObject base, and each deleted child leaves its parent's list, so none is deleted twice.
    auto copies = std::make_unique<DuplicateCopies>(this);
    // The rows can be assigned without announcing them, because no view has been given this list
    // yet.
    copies->rows = duplicateCopyRows(group, selection);
    DuplicateGroupRow row = duplicateGroupRow(group);
    row.copies = &copies->list;
    groups_.push_back(std::move(row));
    copies_.push_back(std::move(copies));
  }
  groupsList_.endReplace();
  // release() leaves deleteLater() as the sole deletion, which waits for the event loop. Deleting
  // at once could pull a list from under a delegate still bound to it.
  for (auto& copies : old) copies.release()->deleteLater();
  emit changed();
}

void DuplicatesViewModel::retick() {
  const auto& all = duplicates_.duplicates();
  const auto& selection = duplicates_.dupSelection();
  // Both bounds are needed: copies_ ends at the shown groups, while the model's list may have
  // become shorter since the last rebuild.
  for (std::size_t i = 0; i < copies_.size() && i < all.size(); ++i) {
    assignList(copies_[i]->list, copies_[i]->rows, duplicateCopyRows(all[i], selection));
  }
  // The trash button's title and enabled state depend on the selection, so QML must read them
  // again.
  emit changed();
}

}  // namespace quillbay
