// The largest-files tab's rules: which files are listed, which may go to the Trash from the
// list and the texts of a row. Pure functions of plain values; any thread.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"

namespace quillbay {

// `files` in their order, without the app-managed ones while `hideAppManaged` is on.
std::vector<LargeFile> shownLargeFiles(const std::vector<LargeFile>& files, bool hideAppManaged);

// Only a file that is not app-managed gets the trash button (and the "Trash" menu item).
bool largeFileTrashable(const LargeFile& file);

// The file's folder with the home folder written "~".
QString largeFileFolder(const LargeFile& file, const std::string& home);

// The size at the row's end.
QString largeFileSize(const LargeFile& file);

}  // namespace quillbay
