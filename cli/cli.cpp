/*
 * Keeps one run's arguments for look-up and shapes the text that subcommands print. The
 * constructor settles the subcommand and the JSON switch once; flag and option look-ups go through
 * flagIndex, which walks the stored list from the front. Size rows pass through rightAligned and
 * sizeColumnText before printLine writes them, while progressLine goes straight to the standard
 * error descriptor.
 */
#include "cli/cli.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/byte_format.h"

namespace quillbay::cli {

Invocation::Invocation(std::vector<std::string> args) : args_(std::move(args)) {
  subcommand_ = args_.empty() ? "scan" : args_.front();
  json_ = hasFlag("--json");
}

bool Invocation::hasFlag(std::string_view flag) const {
  return flagIndex(flag).has_value();
}

std::optional<std::size_t> Invocation::flagIndex(std::string_view flag) const {
  auto it = std::find(args_.begin(), args_.end(), flag);
  if (it == args_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - args_.begin());
}

std::optional<std::string> Invocation::optionValue(std::string_view option) const {
  auto index = flagIndex(option);
  // The bound keeps the read inside the list: for {"clean", "--plan"} the index is 1, and 1 + 1 >=
  // 2 yields nothing.
  if (!index || *index + 1 >= args_.size()) return std::nullopt;
  return args_[*index + 1];
}

std::vector<std::string> Invocation::afterSubcommand() const {
  // Without this check begin() + 1 would step past the end of an empty list.
  if (args_.empty()) return {};
  return {args_.begin() + 1, args_.end()};
}

std::optional<std::string> firstPositional(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    // Only a double dash is skipped, so "-v" counts as positional.
    if (!arg.starts_with("--")) return arg;
  }
  return std::nullopt;
}

void printLine(std::string_view text) {
  fmt::print("{}\n", text);
}

void printJSON(const nlohmann::json& value) {
  std::string text;
  try {
    text = json::prettySorted(value);
  } catch (const nlohmann::json::exception&) {
    // Serialising finishes before printing starts, so a failure leaves no partial JSON on standard
    // output.
    return;
  }
  printLine(text);
}

std::string rightAligned(std::string_view text, std::size_t width) {
  const std::size_t characters = platform::characterCount(text);
  // Also guards the unsigned subtraction below, which would wrap for longer texts; 6 characters in
  // a width of 10 get 4 spaces.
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
  // The carriage return rewrites the same terminal line, and the trailing spaces cover up to ten
  // characters left from a longer one.
  std::string text = fmt::format("\r{} files… {}          ", fileCount, label);
  // One write so the line is never torn by another writer; a short write is left as is,
  // the next progress line overwrites it anyway.
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

ScanContext toolScanContext() {
  return ScanContext::make(platform::homeFolder().string(), std::chrono::system_clock::now());
}

std::string volumeLineText(const VolumeStatus& status) {
  return fmt::format("Volume: {} free of {} · purgeable {}\n", ByteFormat::string(status.free),
                     ByteFormat::string(status.total), ByteFormat::string(status.purgeable()));
}

}  // namespace quillbay::cli
