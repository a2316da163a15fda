// The state of one long operation of the model (a scan part, a clean, the duplicate
// search): idle, running with an optional fraction and a label, or done at a time.
// A plain value.
#pragma once

#include <optional>
#include <string>

#include "core/platform/dates.h"

namespace quillbay {

struct Phase {
  enum class Kind { idle, running, done };

  Kind kind = Kind::idle;
  std::optional<double> progress;  // running only; none: no known fraction
  std::string label;               // running only
  Date time{};                     // done only

  static Phase idle() { return {}; }
  static Phase running(std::optional<double> progress, std::string label) {
    return {Kind::running, progress, std::move(label), {}};
  }
  static Phase done(Date time) { return {Kind::done, std::nullopt, {}, time}; }

  bool isRunning() const { return kind == Kind::running; }

  // Same case and equal payloads; a progress that is not a number equals nothing.
  bool operator==(const Phase& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
      case Kind::idle:
        return true;
      case Kind::running:
        return label == other.label && progress == other.progress;
      case Kind::done:
        return time == other.time;
    }
    return false;
  }
};

}  // namespace quillbay
