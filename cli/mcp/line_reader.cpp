/*
 * Turns raw reads from a descriptor into a queue of lines. next() and waitForInput() both go
 * through readOnce(), which joins new bytes to the unfinished line in partial_ and queues what is
 * complete. Once ended_ is set nothing more is read, and next() hands out what remains.
 */
#include "cli/mcp/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace quillbay::cli::mcp {

std::optional<Line> LineReader::next() {
  while (lines_.empty() && !ended_) readOnce();
  if (lines_.empty()) return std::nullopt;
  Line line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineReader::waitForInput(std::chrono::milliseconds timeout) {
  if (ended_) return;
  pollfd entry{fd_, POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  // A hang-up also counts as ready; the read then finds the end. A signal just ends the wait
  // early.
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
    // A too long line left partial_ empty, so it is not queued a second time here.
    if (!partial_.empty()) queueLine(std::exchange(partial_, {}));
    return;
  }
  // Only the new bytes are searched: what was kept before holds no line feed.
  const std::string_view fresh(buffer, static_cast<std::size_t>(count));
  std::size_t start = 0;
  for (std::size_t end; (end = fresh.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    const std::string_view piece = fresh.substr(start, end - start);
    if (skipping_) {
      // This line feed ends the dropped line, which was queued when it passed the limit.
      skipping_ = false;
    } else if (partial_.size() + piece.size() > kMaxLineBytes) {
      partial_.clear();
      queueTooLong();
    } else {
      partial_.append(piece);
      queueLine(std::exchange(partial_, {}));
    }
  }
  if (skipping_) return;
  const std::string_view rest = fresh.substr(start);
  // Checked before the line feed arrives, so an endless line cannot grow the buffer without bound.
  if (partial_.size() + rest.size() > kMaxLineBytes) {
    partial_.clear();
    partial_.shrink_to_fit();
    queueTooLong();
    skipping_ = true;
  } else {
    partial_.append(rest);
  }
}

void LineReader::queueLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lines_.push_back({std::move(line), false});
}

void LineReader::queueTooLong() {
  lines_.push_back({{}, true});
}

}  // namespace quillbay::cli::mcp
