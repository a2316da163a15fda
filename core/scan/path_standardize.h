// Path strings in the platform's standard form: the one place that standardizes a path
// (lexically) and resolves the symbolic links in a path string. The safety guard, the
// pattern expansion and the cleaners all compare paths in these forms.
// Thread-safe: plain functions; they read the environment (HOME) and the file system only.
#pragma once

#include <string>
#include <string_view>

namespace quillbay {

// The standardized form of `path`:
// - a leading "~" or "~/" becomes the platform's home folder ("~user" stays as written);
// - redundant "/" and "." components are removed, and so is a trailing "/" (not of "/");
// - in an absolute path each ".." removes the component before it; a ".." that would go
//   above the root has nothing to remove and stays ("/../x" stays "/../x"), so callers can
//   still see that the path tried to escape;
// - in a relative path ".." components are left in place.
// ".." is resolved lexically only: "link/.." is taken as the folder holding "link".
// There is no "/private" prefix to drop on this platform. The empty string stays empty.
std::string standardizePath(std::string_view path);

// `path` with every symbolic link in it resolved, as far as the path exists: the longest
// existing leading part is resolved on disk and the rest is appended and standardized, so
// a missing item (or a dangling link at the end) is still answered with its resolved
// folder. A relative path is only standardized. Never fails; unreadable parts count as
// missing.
std::string resolvingSymlinksInPath(std::string_view path);

}  // namespace quillbay
