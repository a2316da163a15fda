// The tool folders of a Linux home, for the core's and the CLI's location tests: each tool's
// cache or data where it keeps it on Linux (LINUX-LOCATIONS), every file holding the same
// payload. Not thread-safe: it writes into one temporary home.
#pragma once

#include <string>

#include "tests/support/temp_home.h"

namespace quillbay::test {

// Writes the folders into `home`, each file holding `payload`; the lima download is dated
// 10 days ago and ~/Downloads/old.deb 40 days ago. A Hugging Face hub holds one small model;
// the JetBrains IDE keeps its local history beside its caches.
void makeLinuxToolFolders(TempHome& home, const std::string& payload);

}  // namespace quillbay::test
