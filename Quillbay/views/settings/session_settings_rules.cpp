/*
 * Decides whether the command-line tool's path is fit for the hooks, and what the section shows.
 * The path from hookToolPath is judged by isStableToolPath, mostly as text, with the build-tree
 * test passed in as a function. The answer of sessionsConnected feeds sessionSection, and the
 * outcome functions read an empty optional as success.
 */
#include "Quillbay/views/settings/session_settings_rules.h"

#include <system_error>

#include "Quillbay/base/qt_text.h"
#include "core/platform/paths.h"
#include "core/platform/user_dirs.h"

namespace quillbay {
namespace fs = std::filesystem;

QString hookToolPath(const QString& applicationDirPath) {
  return applicationDirPath + QStringLiteral("/quillbay-cli");
}

bool isInsideBuildTree(const fs::path& path) {
  // Starts at the parent, so the path itself is not tested as a folder. A relative path ends with
  // an empty parent.
  for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    std::error_code error;
    // With the error code, a folder that cannot be examined counts as having no marker instead of
    // throwing.
    if (fs::exists(folder / "CMakeCache.txt", error)) return true;
    // The root is its own parent, so without this break the loop would never end.
    if (folder == folder.root_path()) break;
  }
  return false;
}

namespace {

// The folder itself or anything below it.
bool isUnder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  // The closing slash keeps "/usr" from matching "/usrlocal/tool".
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool isStableToolPath(const std::string& path, const std::string& home,
                      const std::function<bool(const fs::path&)>& insideBuildTree) {
  if (path.find_first_of("\"$`\\\n\r") != std::string::npos) return false;
  if (path.empty() || path.front() != '/') return false;
  // Normalizing comes before the folder tests, so "/opt/../tmp/tool" is judged as "/tmp/tool" and
  // refused.
  const fs::path normal = platform::normalized(path);
  const std::string text = normal.string();
  const std::string local = (fs::path(home) / ".local").lexically_normal().string();
  if (!isUnder(text, "/usr") && !isUnder(text, "/opt") && !isUnder(text, local)) return false;
  // This matters when the home folder itself is under /tmp: home "/tmp/u" lets
  // "/tmp/u/.local/bin/tool" through the test above.
  if (isUnder(text, "/tmp")) return false;
  const std::string downloads = platform::userDirectory("XDG_DOWNLOAD_DIR", home)
                                    .value_or((fs::path(home) / "Downloads").string());
  if (isUnder(text, downloads) || isUnder(text, (fs::path(home) / "Downloads").string())) {
    return false;
  }
  for (const fs::path& component : normal) {
    if (component.string().starts_with(".mount_")) return false;
  }
  // The build-tree test comes last, so only paths that passed the text rules are walked on disk.
  return !insideBuildTree(normal);
}

bool sessionsConnected(bool harnessRun, bool hooksChangeable,
                       const std::function<bool()>& hooksInstalled) {
  // The short circuit matters: in a harness run with changeable hooks, hooksInstalled is not even
  // called.
  return !(harnessRun && hooksChangeable) && hooksInstalled();
}

SessionSectionView sessionSection(bool connected, bool hooksLeftAlone) {
  if (connected) {
    return {true,
            QStringLiteral(
                "Claude Code is connected — it tells Quillbay when a session starts and ends."),
            QStringLiteral("Disconnect Claude Code"), !hooksLeftAlone, QString()};
  }
  return {false, QString(), QStringLiteral("Connect Claude Code…"), !hooksLeftAlone,
          QStringLiteral("Optional. Claude Code then tells Quillbay when each session starts and "
                         "ends, so session review can show which processes and temporary folders "
                         "belonged to it. Other tools are read from their own session files.")};
}

QString connectOutcome(const std::optional<std::string>& error) {
  if (error) return qtText(*error);
  return QStringLiteral("Connected. New Claude Code sessions are recorded from now on.");
}

QString disconnectOutcome(const std::optional<std::string>& error) {
  if (error) return qtText(*error);
  return QStringLiteral("Removed Quillbay's two hooks. A backup of your settings is next to them.");
}

}  // namespace quillbay
