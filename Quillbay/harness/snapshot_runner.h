// The screenshot harness: with "--snapshots" and a folder the application drives itself
// through a fixed script of states and has each one photographed, then quits. Pictures come
// from an outside capturer that serves request files (shot_files.h); only main-window shots
// fall back to rendering the window themselves. Main thread only.
#pragma once

#include <QSize>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QQmlEngine;
class QQuickView;
class QWindow;

namespace quillbay {

class AppModel;
struct LaunchOptions;

class SnapshotRunner {
 public:
  using Done = std::function<void()>;

  // The folder of "--snapshots", made absolute; nothing without one. Never touches the
  // disk.
  static std::optional<std::filesystem::path> directory(const LaunchOptions& options);

  // Starts the script when directory() gives a folder (creating it; an error is ignored)
  // and returns at once; the script ends by quitting the application. "--stop-test" runs
  // the stop test instead. Does nothing otherwise.
  static void start(AppModel& model, const LaunchOptions& options);

  // The shot script: home, the scan (not with "--no-scan"), the tour of every page, then
  // `finished`. "--min-size", "--filmstrip" and "--island-film" add their steps.
  static void runScript(AppModel& model, const std::filesystem::path& folder,
                        const LaunchOptions& options, Done finished);

  // The first top-level window, in the application's order, whose objectName is "main" or
  // whose title is "Quillbay", that is no panel, shows QML content and is taller than 200;
  // nullptr when there is none.
  static QWindow* mainWindow();

  // Main-window shot: asks the capturer for it and, when the request is not served within
  // the wait, renders the window into "<shot>.png" itself and removes the request. With no
  // main window even after showing it, notes "no main window" in missed.txt.
  static void capture(AppModel& model, std::string_view shot, const std::filesystem::path& folder,
                      Done done);
  // Shot of the sheet attached to the main window (its "attachedSheet" property); notes
  // "sheet never attached" when none comes within about 3 s. No fallback picture.
  static void captureSheet(std::string_view shot, const std::filesystem::path& folder, Done done);
  // Shot of any window by its number (winId): writes the request and waits for it; an
  // unserved request stays on disk.
  static void requestCapture(std::string_view shot, std::uint64_t windowNumber,
                             const std::filesystem::path& folder, Done done);
  // Appends "<shot>: <reason>" to missed.txt.
  static void noteMissed(std::string_view shot, std::string_view reason,
                         const std::filesystem::path& folder);

  // A window for a view that lives outside the main window: content `source` (a QML file
  // whose root is an Item) at (80, 80) with the given size, frameless or with a title bar,
  // shown without being activated. `fitted` sizes the window to the content's implicit
  // size instead. The caller hides and drops it after its shot. Nothing when the QML does
  // not load.
  static std::unique_ptr<QQuickView> shotWindow(QQmlEngine& engine, QSize size, bool titled,
                                                const QUrl& source, bool fitted = false);
};

}  // namespace quillbay
