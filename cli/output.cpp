/*
 * Shapes values into lines and sends them out over two separate routes. Text and JSON both end in
 * writeLine, but text is escaped on the way while JSON arrives already serialised. Size columns
 * are first built as plain strings, so other reports can reuse them, and are escaped only when
 * printed. Progress skips this route and writes directly to the standard error descriptor.
 */
#include "cli/output.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/platform/json_util.h"
#include "core/platform/linux_absent.h"
#include "core/platform/text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

namespace {

// Writes the text exactly as given, so escaping must be finished before the call.
void writeLine(std::string_view text) {
  fmt::print("{}\n", text);
}

}  // namespace

void printLine(std::string_view text) {
  writeLine(platform::escapingControls(text));
}

void printJSON(const nlohmann::json& value) {
  std::string text;
  try {
    // The whole text is built before any output, so a throw here leaves no half-written document.
    text = json::prettySorted(value);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  writeLine(text);
}

std::string rightAligned(std::string_view text, std::size_t width) {
  const std::size_t characters = platform::characterCount(text);
  // Returning early also protects the unsigned subtraction below: 12 characters in a width of 10
  // would wrap round to an enormous count.
  if (characters >= width) return std::string(text);
  return std::string(width - characters, ' ') + std::string(text);
}

std::string sizeColumnText(std::int64_t bytes, std::string_view text) {
  return rightAligned(ByteFormat::string(bytes), 10) + "  " + std::string(text);
}

void sizeColumn(std::int64_t bytes, std::string_view text) {
  printLine(sizeColumnText(bytes, text));
}

std::string errorText(const std::exception& error) {
  return error.what();
}

void progressLine(std::int64_t fileCount, std::string_view label) {
  // The carriage return restarts the row, and the ten trailing spaces blank what is left of a
  // slightly longer previous label.
  std::string text =
      fmt::format("\r{} files… {}          ", fileCount, platform::escapingControls(label));
  // One raw write so the line is never torn by another writer; a short write is left as is,
  // the next progress line overwrites it anyway.
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

std::string volumeLineText(const VolumeStatus& status) {
  std::string text = fmt::format("Volume: {} free of {}", ByteFormat::string(status.free),
                                 ByteFormat::string(status.total));
  if (platform::kHasPurgeableSpace) {
    text += " · purgeable " + ByteFormat::string(status.purgeable());
  }
  return text;
}

}  // namespace quillbay::cli
