// The input half of the tool server's framing: one request per line on a file descriptor.
// Lines are split on "\n" with a trailing "\r" dropped; a last line without "\n" still
// counts. Reads through read(2) only, so waiting for more input (poll) and reading never
// disagree about what is buffered. For one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace quillbay::cli::mcp {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line, blocking until one is complete; nothing once input has ended and every
  // line was taken. A read error counts as the end of input.
  std::optional<std::string> next();

  // Waits at most `timeout` for input and reads what came, queueing its complete lines.
  // Returns at once when input has already ended.
  void waitForInput(std::chrono::milliseconds timeout);

  // The lines read but not yet taken by next(), oldest first; callers may remove entries.
  std::deque<std::string>& queued() { return lines_; }

  // True once end of input was read (queued lines may remain).
  bool ended() const { return ended_; }

 private:
  // One read(2); queues complete lines, or marks the end.
  void readOnce();
  void queueLine(std::string line);

  int fd_;
  std::string partial_;
  std::deque<std::string> lines_;
  bool ended_ = false;
};

}  // namespace quillbay::cli::mcp
