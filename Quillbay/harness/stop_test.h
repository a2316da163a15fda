// The harness's stop test: a full scan stopped after 3 s, checked 12 s later for results
// that leaked past the stop, then the leftovers part alone; four lines into
// "stoptest.txt". Enumeration values print in one plain form: the case name, then its
// values in brackets with their labels, texts quoted, a missing value "nil", dates as
// "2026-01-01 10:00:00 +0000" (UTC): `resting`, `done(2026-01-01 10:00:00 +0000)`,
// `running(progress: nil, label: "Looking for caches")`,
// `finished(title: "Ready to clear", bytes: 1200, verified: false)`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "Quillbay/base/phase.h"
#include "Quillbay/model/pill_activity.h"

namespace quillbay {

class AppModel;

namespace StopTest {

std::string describe(const Phase& phase);
std::string describe(const PillActivity& activity);

// Runs the test on the model, writes "<folder>/stoptest.txt", then calls `done`.
void run(AppModel& model, const std::filesystem::path& folder, std::function<void()> done);

}  // namespace StopTest
}  // namespace quillbay
