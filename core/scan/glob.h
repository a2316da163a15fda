// Recipe path patterns: replacing the placeholders "~/", "{X}" and "{T}", finding the
// existing paths that a shell pattern with brace lists matches, and the shell-style name
// test of the recipe options keep, only and exclude.
// Thread-safe: plain functions; expansion reads the file system and the environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay::Glob {

// A recipe string with its placeholders replaced, in this order: a leading "~/" gets its
// "~" replaced by `home`; every "{X}" becomes `perUserX`; every "{T}" becomes the
// platform's temporary folder (asked anew on each call), standardized without a trailing
// "/". A "~" anywhere else is an ordinary character. Never fails.
std::string expandPlaceholders(std::string_view text, std::string_view home,
                               std::string_view perUserX);

// The default per-user "X" folder: the standardized temporary folder's parent joined with
// "X" ("/tmp" gives "/X").
std::string defaultPerUserX();

// The pattern's brace lists spelled out: one pattern per alternative, in order, nested
// lists and later lists expanded in turn ("a{b,c}{d,e}" gives abd, abe, acd, ace). Commas
// and braces inside bracket sets or after a backslash do not count; a "{" without its "}"
// is literal. A pattern without brace lists gives itself. Pure text work.
std::vector<std::string> expandBraces(std::string_view pattern);

// The existing paths that `pattern` matches, written as the pattern spells them (no "/" is
// added to folders). `*`, `?` and `[...]` match within one component and not a leading
// ".", a backslash escapes the next character, and a brace list {a,b} stands for each
// alternative in turn: the result holds each alternative's matches in byte order, one
// alternative after another, repeats kept. Symbolic links match by their own name (also
// dangling ones) and are looked through when the pattern goes on below them. Unreadable
// folders are passed over. Empty when nothing matches, on any error of the search, and
// for a pattern containing a NUL byte; none of these is reported.
std::vector<std::string> expand(std::string_view pattern);

// Whether `name` matches the shell pattern: `*`, `?`, `[...]` and backslash escapes, with
// nothing special about "/" or a leading ".", case sensitive. False for a name or pattern
// containing a NUL byte.
bool matches(std::string_view name, std::string_view pattern);

}  // namespace quillbay::Glob
