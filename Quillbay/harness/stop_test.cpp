/*
 * Scripts a scan, a stop and a cleanup scan on the model and reports what it saw at each point.
 * The steps run after run() has returned, so they share one Notes object that gathers the lines
 * and the counts taken at the stop; the model must outlive them. The describe() functions turn
 * phases and pill activities into text for those lines. The file is written once, in the last
 * step.
 */
#include "Quillbay/harness/stop_test.h"

#include <ctime>
#include <memory>
#include <sstream>

#include "Quillbay/base/step_runner.h"
#include "Quillbay/model/app_model.h"
#include "core/platform/atomic_file.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::StopTest {

namespace {

// Both in seconds; at 0.3 s a poll the limit allows about 300 polls.
constexpr double kRescanLimit = 90;
constexpr double kPollStep = 0.3;

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string dateText(Date date) {
  // to_time_t takes only the system clock's own time point, hence the cast; fractions of a second
  // do not reach the text. The fixed +0000 holds because gmtime_r splits the time in UTC.
  std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(date));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return buffer;
}

std::string numberText(double value) {
  // A default stream keeps six significant digits and drops trailing zeros: 0.5 prints as "0.5",
  // 1.0 as "1".
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string flag(bool value) {
  return value ? "true" : "false";
}

}  // namespace

std::string describe(const Phase& phase) {
  switch (phase.kind) {
    case Phase::Kind::idle:
      return "idle";
    case Phase::Kind::running:
      return "running(progress: " + (phase.progress ? numberText(*phase.progress) : "nil") +
             ", label: " + quoted(phase.label) + ")";
    case Phase::Kind::done:
      return "done(" + dateText(phase.time) + ")";
  }
  return "idle";
}

std::string describe(const PillActivity& activity) {
  using Kind = PillActivity::Kind;
  switch (activity.kind) {
    case Kind::working:
      return "working(title: " + quoted(activity.title) + ", detail: " + quoted(activity.detail) +
             ", progress: " + (activity.progress ? numberText(*activity.progress) : "nil") + ")";
    case Kind::finished:
      return "finished(title: " + quoted(activity.title) +
             ", bytes: " + std::to_string(activity.bytes) +
             ", verified: " + flag(activity.verified) + ")";
    case Kind::alert:
      return "alert(title: " + quoted(activity.title) + ", detail: " + quoted(activity.detail) +
             ")";
    case Kind::hidden:
      return "hidden";
    case Kind::resting:
      return "resting";
  }
  return "hidden";
}

void run(AppModel& model, const std::filesystem::path& folder, std::function<void()> done) {
  struct Notes {
    std::vector<std::string> lines;
    std::size_t findings = 0;
    std::size_t artifacts = 0;
    bool deepNil = true;
    double elapsed = 0;
  };
  auto notes = std::make_shared<Notes>();
  auto script = StepRunner::make();
  script->wait(0.8);
  script->act([&model] { model.scanRun().startScan(); });
  script->wait(3);
  // Both busy flags and the counts are read in one step, with no return to the event loop in
  // between, so they show the state right at the stop.
  script->act([&model, notes] {
    notes->lines.push_back("before stop: busy=" + flag(model.isBusy()));
    model.scanRun().stopScan();
    notes->lines.push_back("after stop: busy=" + flag(model.isBusy()) +
                           " island=" + describe(model.pill().activity()));
    notes->findings = model.scan().findings().size();
    notes->artifacts = model.scan().artifacts().size();
    notes->deepNil = !model.scan().deep().has_value();
  });
  script->wait(12);
  // Compares against the counts kept at the stop: "findings 3->5" would mean two findings arrived
  // afterwards. deepStillNil is true only when the deep result was missing both times.
  script->act([&model, notes] {
    notes->lines.push_back(
        "12 s later: busy=" + flag(model.isBusy()) + " findings " +
        std::to_string(notes->findings) + "->" + std::to_string(model.scan().findings().size()) +
        " artifacts " + std::to_string(notes->artifacts) + "->" +
        std::to_string(model.scan().artifacts().size()) +
        " deepStillNil=" + flag(notes->deepNil && !model.scan().deep().has_value()));
    // Started after the line is built, so the counts in it still belong to the stopped scan.
    model.scanRun().scanCleanup();
  });
  script->then([&model, notes](StepRunner::Done next) {
    pollWhileThen(
        [&model, notes] {
          // Reaching the limit also ends the wait, and the report then shows the phase as still
          // running.
          if (!model.scan().scanPhase().isRunning() || notes->elapsed >= kRescanLimit) {
            return false;
          }
          // Time is counted in poll steps, not read from a clock, and the report cuts it to whole
          // seconds: four polls make 1.2, printed as "1 s".
          notes->elapsed += kPollStep;
          return true;
        },
        kPollStep, std::move(next));
  });
  script->act([&model, notes, folder] {
    notes->lines.push_back("rescan: phase=" + describe(model.scan().scanPhase()) +
                           " findings=" + std::to_string(model.scan().findings().size()) +
                           " safe=" + ByteFormat::string(model.scan().safeBytes()) + " after " +
                           std::to_string(static_cast<long long>(notes->elapsed)) + " s");
    std::string text;
    for (std::size_t index = 0; index < notes->lines.size(); ++index) {
      // Newlines go between lines only, so the text ends without one.
      if (index > 0) text += "\n";
      text += notes->lines[index];
    }
    platform::writeFileAtomically(folder / "stoptest.txt", text);
  });
  script->run(std::move(done));
}

}  // namespace quillbay::StopTest
