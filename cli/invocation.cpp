/*
 * Keeps the argument list as given and answers look-ups by scanning it from the front. hasFlag and
 * optionValue both rest on flagIndex, so they agree on which occurrence counts.
 */
#include "cli/invocation.h"

#include <algorithm>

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
  // For "scan --x 5", "--x" is at 1 and "5" is returned, even if that word were itself a flag.
  if (!index || *index + 1 >= args_.size()) return std::nullopt;
  return args_[*index + 1];
}

std::vector<std::string> Invocation::afterSubcommand() const {
  if (args_.empty()) return {};
  return {args_.begin() + 1, args_.end()};
}

std::optional<std::string> firstPositional(const std::vector<std::string>& args) {
  // A single-dash word counts as positional, and so does an option's value.
  for (const auto& arg : args) {
    if (!arg.starts_with("--")) return arg;
  }
  return std::nullopt;
}

}  // namespace quillbay::cli
