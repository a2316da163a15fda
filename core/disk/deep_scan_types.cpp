/*
 * Names a large file or a tree folder by the last component of its path.
 */
#include "core/disk/deep_scan_types.h"

#include "core/platform/path_text.h"

namespace quillbay {

std::string LargeFile::name() const {
  return std::string(platform::lastComponent(path));
}

std::string SpaceNode::name() const {
  return std::string(platform::lastComponent(path));
}

}  // namespace quillbay
