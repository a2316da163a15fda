// A child process started directly (no runner, no shell) so that a test can look at it
// while it runs; killed and reaped when the object goes. Not thread-safe.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillbay::test {

class Child {
 public:
  // argv[0] is the program's absolute path; `input`, when given, is opened read-only as its
  // standard input, so the child holds that file open. pid() is -1 when the start failed.
  explicit Child(const std::vector<std::string>& argv, const std::filesystem::path& input = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Kills (SIGKILL) and reaps the child; nothing when it already ended.
  void stop();

 private:
  pid_t pid_ = -1;
};

// A `sleep 60` holding `file` open on its standard input, as a running program holds a file,
// returned once the file is open in it (at most 5 s later). Its pid() is -1 when it could not
// start.
std::unique_ptr<Child> holding(const std::filesystem::path& file);

}  // namespace quillbay::test
