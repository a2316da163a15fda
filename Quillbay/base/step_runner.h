// A script of steps run one after another on the main thread. Each step is handed a `done`
// callback and calls it when it has finished, at once or after waits on the Scheduler; the
// next step starts then. Waits and polls go through Scheduler::main(), so a test drives a
// whole script with a manual clock. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace quillbay {

class StepRunner : public std::enable_shared_from_this<StepRunner> {
 public:
  using Done = std::function<void()>;
  using Step = std::function<void(Done)>;

  // Runners live in shared pointers: the pending callbacks keep them alive.
  static std::shared_ptr<StepRunner> make();

  // Appends a step that calls `done` when it has finished.
  StepRunner& then(Step step);
  // Appends a step that finishes when `action` returns.
  StepRunner& act(std::function<void()> action);
  // Appends a wait of `seconds`.
  StepRunner& wait(double seconds);

  // Runs the steps in order, then `finished`. A runner runs once.
  void run(Done finished = {});

 private:
  StepRunner() = default;
  void runNext();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  Done finished_;
};

// Calls `done` after `seconds` on Scheduler::main().
void waitThen(double seconds, StepRunner::Done done);
// While `test` is true, waits `interval` and asks again; then calls `done`.
void pollWhileThen(std::function<bool()> test, double interval, StepRunner::Done done);

}  // namespace quillbay
