/*
 * Filters the large files for display and formats their folders and sizes, leaving the caller's
 * list untouched.
 */
#include "Quillbay/views/space/large_files_rules.h"

#include <algorithm>
#include <iterator>

#include "Quillbay/base/qt_text.h"
#include "core/platform/path_text.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

std::vector<LargeFile> shownLargeFiles(const std::vector<LargeFile>& files, bool hideAppManaged) {
  std::vector<LargeFile> shown;
  // A file is dropped only if hiding is on and it is app-managed; the others keep their order.
  std::copy_if(files.begin(), files.end(), std::back_inserter(shown),
               [&](const LargeFile& file) { return !(hideAppManaged && file.isAppManaged); });
  return shown;
}

bool largeFileTrashable(const LargeFile& file) {
  // Independent of the filter: an app-managed file stays untrashable even while shown.
  return !file.isAppManaged;
}

QString largeFileFolder(const LargeFile& file, const std::string& home) {
  return qtText(tildePath(platform::parentOf(file.path), home));
}

QString largeFileSize(const LargeFile& file) {
  return qtText(ByteFormat::string(file.bytes));
}

}  // namespace quillbay
