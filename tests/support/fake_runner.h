// A fake command runner for tests: records every call and replays scripted outputs matched
// by executable and arguments. Unscripted calls get the default output, which unless set is
// what the real runner says of a missing tool (127, "<executable>: not found").
// Thread-safe; install it with platform::ScopedSeam<CommandRunner>.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/shell.h"

namespace quillbay::test {

class FakeRunner : public CommandRunner {
 public:
  struct Call {
    std::string executable;
    std::vector<std::string> args;
    double timeout = 0;
    bool operator==(const Call&) const = default;
  };

  // Replays `output` for every call with exactly this executable (as passed) and arguments.
  void script(const std::string& executable, const std::vector<std::string>& args,
              Shell::Output output);
  // Output for calls nobody scripted.
  void setDefault(Shell::Output output);

  // Every call so far, in call order.
  std::vector<Call> calls() const;
  // How many calls had this executable (and, when given, these arguments).
  size_t callCount(const std::string& executable,
                   const std::optional<std::vector<std::string>>& args = std::nullopt) const;

  Shell::Output run(const std::string& executable, const std::vector<std::string>& args,
                    double timeout) override;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::vector<std::string>>, Shell::Output>
      scripted_;                          // guarded by mutex_
  std::optional<Shell::Output> default_;  // guarded by mutex_
  std::vector<Call> calls_;               // guarded by mutex_
};

}  // namespace quillbay::test
