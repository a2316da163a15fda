// A child process started directly (no runner, no shell) so that a test can look at it
// while it runs; killed and reaped when the object goes. Not thread-safe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillbay::test {

class Child {
 public:
  // argv[0] is the program's absolute path. pid() is -1 when the start failed.
  explicit Child(const std::vector<std::string>& argv);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Kills (SIGKILL) and reaps the child; nothing when it already ended.
  void stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace quillbay::test
