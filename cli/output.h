// What quillbay-cli writes: reports, usage lines and messages go to standard output one
// line at a time (text or pretty-printed JSON); only progressLine writes to standard
// error. The text helpers are pure; the printing ones are for the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/platform/volume_status.h"

namespace quillbay::cli {

// Writes `text` as one line, and a newline, to standard output. Every line of text output
// passes here: controls, bidirectional formatting characters and bytes that are not UTF-8
// are written as "\xHH" (platform::escapingControls), so a name can neither drive the
// terminal nor forge a line. A line break inside `text` is escaped too: print each line
// on its own.
void printLine(std::string_view text);

// Pretty-printed, sorted-key JSON with "/" written as "\/", then a newline, on standard
// output, escaped only as JSON escapes. Nothing is printed when the value cannot be serialised.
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

// "\r<count> files… <label>" and ten spaces, written to standard error in one write; the
// label escaped as printLine escapes.
void progressLine(std::int64_t fileCount, std::string_view label);

// "Volume: <free> free of <total> · purgeable <purgeable>" (the report prints an empty line
// after it).
std::string volumeLineText(const VolumeStatus& status);

}  // namespace quillbay::cli
