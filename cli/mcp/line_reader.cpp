#include "cli/mcp/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillbay::cli::mcp {

std::optional<std::string> LineReader::next() {
  while (lines_.empty() && !ended_) readOnce();
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineReader::waitForInput(std::chrono::milliseconds timeout) {
  if (ended_) return;
  pollfd entry{fd_, POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  if (ready > 0) {
    readOnce();
  } else if (ready < 0 && errno != EINTR) {
    ended_ = true;
  }
}

void LineReader::readOnce() {
  char buffer[65536];
  ssize_t count;
  do {
    count = read(fd_, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    ended_ = true;
    if (!partial_.empty()) queueLine(std::exchange(partial_, {}));
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(count));
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    queueLine(partial_.substr(start, end - start));
  partial_.erase(0, start);
}

void LineReader::queueLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lines_.push_back(std::move(line));
}

}  // namespace quillbay::cli::mcp
