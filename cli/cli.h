// The spine shared by every quillbay-cli subcommand: the run's arguments and their
// look-ups (Invocation), and the output helpers. Reports, usage lines and messages go to
// standard output one line at a time; only progressLine writes to standard error.
// An Invocation is an immutable value; the output helpers are for the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/scan_context.h"
#include "core/scan/volume_status.h"

namespace quillbay::cli {

// The arguments of one run, without the program path. Every look-up compares whole
// arguments case-sensitively; the subcommand word is part of the searched list.
class Invocation {
 public:
  explicit Invocation(std::vector<std::string> args);

  const std::vector<std::string>& args() const { return args_; }
  // The first argument; "scan" when there are none.
  const std::string& subcommand() const { return subcommand_; }
  // True when any argument is "--json"; fixed for the whole run.
  bool json() const { return json_; }

  // True when any argument equals `flag` exactly.
  bool hasFlag(std::string_view flag) const;
  // Position of the first argument equal to `flag`; nothing when none is.
  std::optional<std::size_t> flagIndex(std::string_view flag) const;
  // The argument right after the first `option`; nothing when the option is absent or is
  // the last argument (a later second occurrence is not looked at).
  std::optional<std::string> optionValue(std::string_view option) const;
  // The arguments after the subcommand (empty when there are none).
  std::vector<std::string> afterSubcommand() const;

 private:
  std::vector<std::string> args_;
  std::string subcommand_;
  bool json_ = false;
};

// The first argument that does not begin with "--"; nothing when all do.
std::optional<std::string> firstPositional(const std::vector<std::string>& args);

// Writes `text` and a newline to standard output.
void printLine(std::string_view text);

// Pretty-printed, sorted-key JSON with "/" written as "\/", then a newline, on standard
// output. Nothing is printed when the value cannot be serialised.
void printJSON(const nlohmann::json& value);

// `text` preceded by spaces up to `width` characters (Unicode code points, so a no-break
// space counts once); longer texts come back unchanged.
std::string rightAligned(std::string_view text, std::size_t width);

// "%10@  %@": the formatted byte count right-aligned in ten characters, two spaces, text.
std::string sizeColumnText(std::int64_t bytes, std::string_view text);
// Prints sizeColumnText as one line.
void sizeColumn(std::int64_t bytes, std::string_view text);

// The error's own description, as it reads inside a message.
std::string errorText(const std::exception& error);

// "\r<count> files… <label>" and ten spaces, written to standard error in one write.
void progressLine(std::int64_t fileCount, std::string_view label);

// The tool's scan context: the user's home folder and the current time, every other input
// at its default (temporary folder, running applications, access probe, in-use test).
ScanContext toolScanContext();

// "Volume: <free> free of <total> · purgeable <purgeable>" and a newline (printing it adds
// the empty line that follows).
std::string volumeLineText(const VolumeStatus& status);

}  // namespace quillbay::cli
