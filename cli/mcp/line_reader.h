// The input half of the tool server's framing: one request per line on a file descriptor.
// Lines are split on "\n" with a trailing "\r" dropped; a last line without "\n" still
// counts. A line longer than kMaxLineBytes is not kept: it is queued as too long, with no
// text, and its bytes up to the next "\n" are dropped as they come. Reads through read(2)
// only, so waiting for more input (poll) and reading never disagree about what is
// buffered. For one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace quillbay::cli::mcp {

struct Line {
  std::string text;
  bool tooLong = false;
};

class LineReader {
 public:
  // The longest line kept, without its line feed.
  static constexpr std::size_t kMaxLineBytes = std::size_t{4} << 20;

  explicit LineReader(int fd) : fd_(fd) {}

  // The next line, blocking until one is complete; nothing once input has ended and every
  // line was taken. A read error counts as the end of input.
  std::optional<Line> next();

  // Waits at most `timeout` for input and reads what came, queueing its complete lines.
  // Returns at once when input has already ended.
  void waitForInput(std::chrono::milliseconds timeout);

  // The lines read but not yet taken by next(), oldest first; callers may remove entries.
  std::deque<Line>& queued() { return lines_; }

  // True once end of input was read (queued lines may remain).
  bool ended() const { return ended_; }

 private:
  // One read(2); queues complete lines, or marks the end.
  void readOnce();
  void queueLine(std::string line);
  void queueTooLong();

  int fd_;
  std::string partial_;  // the start of a line, never with a "\n"
  // True while the rest of a too long line is being dropped.
  bool skipping_ = false;
  std::deque<Line> lines_;
  bool ended_ = false;
};

}  // namespace quillbay::cli::mcp
