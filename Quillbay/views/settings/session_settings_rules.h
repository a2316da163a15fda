// The rules of the "Coding sessions" settings section: which state and buttons it shows, the
// outcome lines of connecting and disconnecting, where Claude Code's hooks find the
// command-line tool, and whether that place is stable enough to point them at: a tool that may
// move or vanish (a download, a build tree, an AppImage mount) would leave hooks that fail in
// every session. Pure except for the build-tree test, which looks at the disk; any thread.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillbay {

// "<application folder>/quillbay-cli".
QString hookToolPath(const QString& applicationDirPath);

// True when a folder above the path holds "CMakeCache.txt": the tool lies in a build tree.
bool isInsideBuildTree(const std::filesystem::path& path);

// True when the path lies under /usr, /opt or <home>/.local (taken lexically, ".." resolved)
// and not under /tmp, the Downloads folder (xdg-user-dirs' or <home>/Downloads), an AppImage
// mount (a ".mount_…" folder) or a build tree. A path holding '"', '$', '`', '\' or a line
// break is never stable: the hook command quotes the path inside a shell line.
bool isStableToolPath(
    const std::string& path, const std::string& home,
    const std::function<bool(const std::filesystem::path&)>& insideBuildTree = isInsideBuildTree);

// Whether the section reads as connected: the services' answer (`hooksInstalled`), not asked in
// a harness run on services whose hooks can change (the user's own settings file, never read
// there).
bool sessionsConnected(bool harnessRun, bool hooksChangeable,
                       const std::function<bool()>& hooksInstalled);

struct SessionSectionView {
  bool connected = false;
  QString label;              // connected: the link label; otherwise empty
  QString button;             // "Disconnect Claude Code" or "Connect Claude Code…"
  bool buttonEnabled = true;  // never while the hooks are left alone
  QString caption;            // not connected: the optional-feature sentence; otherwise empty

  bool operator==(const SessionSectionView&) const = default;
};
// `hooksLeftAlone`: connecting and disconnecting are not offered.
SessionSectionView sessionSection(bool connected, bool hooksLeftAlone);

// The line after connecting or disconnecting: the success sentence, or the error's own words.
QString connectOutcome(const std::optional<std::string>& error);
QString disconnectOutcome(const std::optional<std::string>& error);

}  // namespace quillbay
