// The arguments of one quillbay-cli run and their look-ups: the subcommand word, flags,
// option values and positional arguments, and the "~" a path argument may start with.
// An Invocation is an immutable value: safe to read from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace quillbay::cli
