// The screenshot harness: with "--snapshots" and a folder it drives the application
// through a fixed script of states and has each photographed. Main thread only.
#pragma once

#include <filesystem>
#include <optional>

namespace quillbay {

class AppModel;

class SnapshotRunner {
 public:
  // The folder after the first "--snapshots", made absolute; nothing when the switch is
  // absent or last.
  static std::optional<std::filesystem::path> directory();
  // Starts the script when directory() gives a folder; does nothing otherwise.
  static void start(AppModel& model);
};

}  // namespace quillbay
