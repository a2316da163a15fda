// Where a folder sits in git, found as git itself finds it but read from the repository's
// own files (a ".git" folder, or a ".git" file naming the git folder, its "commondir" and
// "HEAD") instead of running git, so a repository's configuration can never run anything
// and a hook starts no program. Only reads the file system; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbay::GitCheckout {

// A working tree and its repository, both absolute with links resolved.
struct Place {
  std::string worktree;      // the top folder of the working tree (git rev-parse --show-toplevel)
  std::string commonFolder;  // the repository's shared git folder (--git-common-dir)
  bool operator==(const Place&) const = default;
};

// The working tree holding `folder` (made absolute against the working folder, links
// resolved), searched upwards as git does: a folder holding a ".git" file that names a git
// folder, or a ".git" folder that is one (HEAD, "objects" and "refs", the last two in the
// folder "commondir" names when there is one). Nothing when `folder` is missing, in no
// repository up to the top or to a change of file system, in a bare repository or inside a
// git folder, when the ".git" file names no git folder (git refuses those), or when the
// repository's core.bare is true. The repository's configuration is read for core.bare only;
// core.worktree and safe.directory are not looked at.
std::optional<Place> locate(std::string_view folder);

}  // namespace quillbay::GitCheckout
