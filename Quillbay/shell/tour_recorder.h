// The tour recorder: with "--demo" and "--tour" and a folder, the application lays a
// backdrop over the screen, puts the main window in a fixed place, hides the pointer,
// writes "window.json", waits for an outside recorder to create "rec", then drives itself
// through a fixed guided tour on the demo data, noting when each step began ("t0",
// "tour.json", "done"), puts the window and the pointer back and quits. Main thread only.
#pragma once

#include <filesystem>
#include <optional>

namespace quillbay {

class AppModel;
struct LaunchOptions;

namespace TourRecorder {

// The folder of "--tour", made absolute; nothing without "--demo" or without "--tour".
std::optional<std::filesystem::path> directory(const LaunchOptions& options);

// With a tour folder: creates it (an error is ignored) and starts the tour on the event
// loop; otherwise does nothing.
void launch(AppModel& model, const LaunchOptions& options);

}  // namespace TourRecorder
}  // namespace quillbay
