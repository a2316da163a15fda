/*
 * Keeps the rows of the largest-files list in step with the latest deep scan and passes trash
 * requests on. refresh() rebuilds the rows when the scan changes, the app-managed switch flips or
 * minutes_ fires. A trash request is looked up in the scan's own list under the same filter, so a
 * path from an outdated row does nothing.
 */
#include "Quillbay/views/space/large_files_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/space/large_files_rules.h"
#include "core/platform/paths.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

const RecordRoles<LargeFileRow>& fileRoles() {
  static const RecordRoles<LargeFileRow> roles{
      fieldRole("path", &LargeFileRow::path),     fieldRole("name", &LargeFileRow::name),
      fieldRole("folder", &LargeFileRow::folder), fieldRole("age", &LargeFileRow::age),
      fieldRole("size", &LargeFileRow::size),     fieldRole("trashable", &LargeFileRow::trashable),
  };
  return roles;
}

}  // namespace

LargeFilesViewModel::LargeFilesViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      scan_(model.scan()),
      duplicatesWork_(model.duplicatesWork()),
      services_(model.modelServices()),
      filesList_([this]() -> const std::vector<LargeFileRow>& { return rows_; }, fileRoles(),
                 this) {
  connect(&model.scan(), &ScanState::deepChanged, this, &LargeFilesViewModel::refresh);
  refresh();
  minutes_.setActive(true, false);
}

void LargeFilesViewModel::setHideAppManaged(bool value) {
  if (value == hideAppManaged_) return;
  // The new value is stored before the signal goes out, so a listener reads it; the rows follow
  // only afterwards. Setting the same value again is silent.
  hideAppManaged_ = value;
  emit hideAppManagedChanged();
  refresh();
}

void LargeFilesViewModel::moveToTrash(const QString& path) {
  if (!scan_.deep()) return;
  // A copy, because moveToTrashAt() passes a reference into rows_, which a refresh may replace.
  const std::string wanted = path.toStdString();
  // The filtered list is a copy that lives through the loop, so `file` stays valid even if
  // trashing changes the scan.
  for (const auto& file : shownLargeFiles(scan_.deep()->largeFiles, hideAppManaged_)) {
    if (file.path != wanted) continue;
    if (largeFileTrashable(file)) duplicatesWork_.trashLargeFile(file);
    return;
  }
}

void LargeFilesViewModel::moveToTrashAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
  moveToTrash(rows_[static_cast<std::size_t>(index)].path);
}

void LargeFilesViewModel::refresh() {
  std::vector<LargeFileRow> rows;
  if (scan_.deep()) {
    const std::string home = displayHome().value_or(platform::homeFolder().string());
    // Read once, so every row's age is measured against the same moment.
    const Date now = clockNow(services_.core);
    for (const auto& file : shownLargeFiles(scan_.deep()->largeFiles, hideAppManaged_)) {
      rows.push_back({qtText(file.path), qtText(file.name()), largeFileFolder(file, home),
                      relativeDate(file.modified, now), largeFileSize(file),
                      largeFileTrashable(file)});
    }
  }
  assignList(filesList_, rows_, std::move(rows));
}

}  // namespace quillbay
