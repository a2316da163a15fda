// Paths taken as text: the last component, the parent and a joined child of a path written
// as bytes, without asking the file system or normalising "." and "..". Pure functions;
// thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace quillbay::platform {

// The path without slashes at its end; "/" (and "//") stay "/", "" stays "".
std::string_view withoutTrailingSlashes(std::string_view path);

// The last component, trailing slashes ignored: "/a/b/" gives "b", "b" gives "b", "/" gives
// "/", "" gives "". A view into `path`.
std::string_view lastComponent(std::string_view path);

// The path without its last component: "/a/b/" gives "/a", "/a" gives "/", "/" gives "/";
// a single relative name ("a") has no parent and gives "".
std::string parentOf(std::string_view path);

// True when `path` lies below `folder` (not `folder` itself), both written alike, without a
// trailing separator: "/a/b" is inside "/a", "/ab" and "/a" are not. `separator` is "/" for
// paths; sorted keys that stand "\0" for it pass that.
bool isInside(std::string_view path, std::string_view folder, char separator = '/');

// `path` is `folder` or lies below it (as isInside).
bool isAtOrInside(std::string_view path, std::string_view folder);

// `folder` + "/" + `name`, without doubling a "/" the folder already ends with; an empty
// folder gives "/" + name.
std::string joined(std::string_view folder, std::string_view name);

// The text with the "/private" forms of the temporary and variable folders written short:
// every "/private/var/" becomes "/var/", then every "/private/tmp/" "/tmp/", then every
// "/private/tmp" "/tmp". Paths agents or lsof report compare with paths on disk in this form.
std::string withoutPrivatePrefixes(std::string text);

}  // namespace quillbay::platform
