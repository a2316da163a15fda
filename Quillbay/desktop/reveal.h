// Shows a file in the file manager with the file selected: org.freedesktop.FileManager1's
// ShowItems over the session bus, else the folder that holds it through the desktop's
// opener. The item itself is never opened, and nothing is reported back. Main thread.
#pragma once

#include <QString>

namespace quillbay {

// Asks the file manager to show `path`, an absolute path; a relative or empty path does
// nothing. Returns at once: the bus answers later, and only a failed call falls back to
// opening the parent folder.
void revealInFileManager(const QString& path);

// The folder the fallback opens: the parent of an absolute `path` ("/" for a top-level
// name); "" for an empty or relative path.
QString revealFallbackFolder(const QString& path);

}  // namespace quillbay
