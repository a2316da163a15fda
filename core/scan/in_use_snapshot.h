// InUseSnapshot: one picture of the current user's processes — the absolute paths they hold
// open (their working folders included) and their command lines — answering whether a path
// is in use. A snapshot is an immutable value, safe to share between threads. current()
// keeps one process-wide cached snapshot behind a lock held across check-and-capture, so
// concurrent callers share one capture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/proc.h"

namespace quillbay {

struct InUseSnapshot {
  std::vector<std::string> open;          // normalized, sorted by byte order; duplicates kept
  std::vector<std::string> commandLines;  // normalized, in process-table order
  bool unknown = false;                   // the picture may be incomplete

  // A snapshot from raw lists: every entry normalized, `open` then sorted; `unknown` kept.
  static InUseSnapshot make(std::vector<std::string> open, std::vector<std::string> commandLines,
                            bool unknown);

  // A fresh picture from the process reader (platform::processReader()). Blocks while the
  // process table is read. Never fails: an unreliable picture comes back with `unknown` set.
  static InUseSnapshot capture();
  // The same picture from a process table already read (platform::ProcessReader::processes()):
  // the rows of the effective user are looked into.
  static InUseSnapshot capture(const std::vector<platform::ProcessRow>& table);

  // The process-wide cached snapshot when it is younger than `maxAgeSeconds` (measured on
  // the monotonic clock), else a fresh capture that replaces it. Thread-safe; a caller that
  // arrives during a capture waits for it and then shares its result.
  static InUseSnapshot current(double maxAgeSeconds);

  // As above with the clock and the capture function given. Uses the same process-wide
  // cache; tests reset it with resetCacheForTesting() first.
  using CaptureFunction = std::function<InUseSnapshot()>;
  static InUseSnapshot current(double maxAgeSeconds, const platform::Clock& clock,
                               const CaptureFunction& captureFn);

  // Empties the process-wide cache. Tests only.
  static void resetCacheForTesting();

  // Whether the path, or something below it, is held open, or a command line contains the
  // path as a substring. Ignores `unknown`. The path is normalized first; a trailing "/" is
  // kept, so "/a/b/" matches only an equal open entry or a command line.
  bool uses(std::string_view path) const;

  // The strict test: true when `unknown` is set; else uses() of the path or, when it
  // differs, of the path with its symbolic links resolved (realpath). A path that cannot
  // be resolved is not an error: only the path as given counts then.
  bool isInUse(std::string_view path) const;

  // The shared snapshot with both lists empty and `unknown` false.
  static const InUseSnapshot& empty();

  bool operator==(const InUseSnapshot&) const = default;
};

}  // namespace quillbay
