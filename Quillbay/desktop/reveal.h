// Shows a file in the file manager with the file selected: org.freedesktop.FileManager1's
// ShowItems over the session bus, else the folder that holds it opened with xdg-open (an
// argument list, no shell). The item itself is never opened; when neither way works the
// caller hears why. Main thread.
#pragma once

#include <QString>
#include <functional>

namespace quillbay {

// Asks the file manager to show `path`, an absolute path; a relative or empty path does
// nothing. Returns at once: the bus answers later, and only a failed call (no file manager
// owns the name, or it refused) falls back to opening the parent folder. When that fails too
// (no such folder, xdg-open missing or failing) `failed` gets the text to show.
void revealInFileManager(const QString& path,
                         std::function<void(const QString& message)> failed = {});

// What the user reads when neither the file manager nor xdg-open showed `folder`.
QString revealFailureText(const QString& folder);

// The folder the fallback opens: the parent of an absolute `path` ("/" for a top-level
// name); "" for an empty or relative path.
QString revealFallbackFolder(const QString& path);

}  // namespace quillbay
