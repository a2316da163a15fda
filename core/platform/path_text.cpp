/*
 * Path handling as plain text: nothing here touches the disk, follows links or resolves "..".
 * lastComponent and parentOf first drop trailing slashes, so "/a/b/" and "/a/b" give the same
 * answers.
 */
#include "core/platform/path_text.h"

#include <utility>

#include "core/platform/text.h"

namespace quillbay::platform {

// Stops at one character, so "/" and "///" both end as "/" and the empty text stays empty.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view lastComponent(std::string_view path) {
  path = withoutTrailingSlashes(path);
  if (path == "/") return path;
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string parentOf(std::string_view path) {
  path = withoutTrailingSlashes(path);
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  // A bare name such as "a" has no parent in the text, whereas "/a" has "/".
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// The separator test keeps "/a/bc" from counting as inside "/a/b"; a path equal to the folder is
// not inside it.
bool isInside(std::string_view path, std::string_view folder, char separator) {
  return path.size() > folder.size() && path[folder.size()] == separator &&
         path.starts_with(folder);
}

bool isAtOrInside(std::string_view path, std::string_view folder) {
  return path == folder || isInside(path, folder);
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string withoutPrivatePrefixes(std::string text) {
  if (text.find("/private/") == std::string::npos) return text;
  text = replacingAll(std::move(text), "/private/var/", "/var/");
  text = replacingAll(std::move(text), "/private/tmp/", "/tmp/");
  return replacingAll(std::move(text), "/private/tmp", "/tmp");
}

}  // namespace quillbay::platform
