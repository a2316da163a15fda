// How git is run on a user's repository: one argument list for every run, so no caller can
// forget the options that keep a repository's own settings from running programs. Pure;
// thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// The argument list of every git run on a repository: options that stop git from running
// the programs the repository's own configuration names, overrides that switch off the
// clean filters `filterDrivers`, then "-C", `folder` and `command`. The options are
// inherited by the git processes git starts itself (the status inside `worktree remove`,
// submodules). Never fails.
std::vector<std::string> gitArguments(std::string_view folder,
                                      const std::vector<std::string>& command,
                                      const std::vector<std::string>& filterDrivers = {});

}  // namespace quillbay
