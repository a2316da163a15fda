/*
 * Starts a program with posix_spawn and keeps its pid as the only state, where -1 means there is
 * nothing to stop. The destructor goes through stop(), so an explicit stop and the later
 * destruction are harmless together.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "core/platform/shell.h"

extern char** environ;

namespace quillbay::test {

Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& input) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  // The empty check comes first because argv[0] must exist; holding() relies on it when sleep is
  // not found.
  if (argv.empty() ||
      posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
  stop();
}

void Child::stop() {
  // A pid of -1 passed to kill would signal every process the user may signal, and 0 the whole
  // process group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::unique_ptr<Child> holding(const std::filesystem::path& file) {
  const std::optional<std::string> sleep = Shell::resolve("sleep");
  auto child = std::make_unique<Child>(
      sleep ? std::vector<std::string>{*sleep, "60"} : std::vector<std::string>{}, file);
  // Until the child runs sleep, its descriptors are still being set up.
  const std::string input = "/proc/" + std::to_string(child->pid()) + "/fd/0";
  for (int i = 0; child->pid() > 0 && i < 500; ++i) {
    std::error_code error;
    // The link holds an absolute, resolved path, so `file` must be spelled that way or the loop
    // runs its full 500 × 10 ms.
    if (std::filesystem::read_symlink(input, error) == file) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return child;
}

}  // namespace quillbay::test
