/*
 * Stands in for running commands: run() records the call, then answers from the exact script, the
 * default or a "not found" result, in that order. One mutex covers scripts and records, so both
 * can be used from several threads.
 */
#include "tests/support/fake_runner.h"

namespace quillbay::test {

void FakeRunner::script(const std::string& executable, const std::vector<std::string>& args,
                        Shell::Output output) {
  std::lock_guard lock(mutex_);
  // Scripting the same command again replaces its output.
  scripted_[{executable, args}] = std::move(output);
}

void FakeRunner::setDefault(Shell::Output output) {
  std::lock_guard lock(mutex_);
  default_ = std::move(output);
}

std::vector<FakeRunner::Call> FakeRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t FakeRunner::callCount(const std::string& executable,
                             const std::optional<std::vector<std::string>>& args) const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const Call& call : calls_) {
    // Absent `args` match every call of the executable, while an empty list matches only calls
    // without arguments.
    if (call.executable == executable && (!args || call.args == *args)) ++count;
  }
  return count;
}

Shell::Output FakeRunner::run(const std::string& executable, const std::vector<std::string>& args,
                              double timeout) {
  std::lock_guard lock(mutex_);
  calls_.push_back(Call{executable, args, timeout});
  // The timeout is recorded but plays no part in the match.
  if (auto it = scripted_.find({executable, args}); it != scripted_.end()) return it->second;
  if (default_) return *default_;
  return Shell::Output{127, "", executable + ": not found"};
}

}  // namespace quillbay::test
