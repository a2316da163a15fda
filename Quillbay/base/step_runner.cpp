/*
 * Chains steps through callbacks: run() starts the first, and the callback handed to each step
 * starts the next, until the list is exhausted and the finish callback is called. Waits and polls
 * hand their continuation to the scheduler instead of blocking.
 */
#include "Quillbay/base/step_runner.h"

#include <utility>

#include "Quillbay/base/scheduler.h"

namespace quillbay {

std::shared_ptr<StepRunner> StepRunner::make() {
  return std::shared_ptr<StepRunner>(new StepRunner());
}

StepRunner& StepRunner::then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

StepRunner& StepRunner::act(std::function<void()> action) {
  return then([action = std::move(action)](Done done) {
    action();
    done();
  });
}

StepRunner& StepRunner::wait(double seconds) {
  return then([seconds](Done done) { waitThen(seconds, std::move(done)); });
}

void StepRunner::run(Done finished) {
  finished_ = std::move(finished);
  next_ = 0;
  runNext();
}

void StepRunner::runNext() {
  if (next_ >= steps_.size()) {
    // Moved out first: the callback may drop the last reference to this runner.
    auto finished = std::move(finished_);
    if (finished) finished();
    return;
  }
  // Advanced before the call, because a step that finishes at once re-enters runNext() from inside
  // it and must find the next step.
  const Step& step = steps_[next_++];
  step([self = shared_from_this()] { self->runNext(); });
}

void waitThen(double seconds, StepRunner::Done done) {
  Scheduler::main().after(seconds, std::move(done));
}

void pollWhileThen(std::function<bool()> test, double interval, StepRunner::Done done) {
  // Asked before any waiting, so a test that is already false calls done within this call.
  if (!test()) {
    done();
    return;
  }
  Scheduler::main().after(interval, [test = std::move(test), interval, done = std::move(done)] {
    pollWhileThen(test, interval, done);
  });
}

}  // namespace quillbay
