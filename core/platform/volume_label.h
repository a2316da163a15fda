// The name the user knows the home folder's volume by, shown where the spec names the
// system disk: the file system's label (as udev lists it under /dev/disk/by-label), else the
// last component of the mount point holding the home folder, else "Home". Plain functions;
// the tables are read afresh on every call. Thread-safe.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillbay::platform {

// The label of the volume holding `home` (absolute, without symbolic links). `root` is
// where /proc and /dev are looked for, "/" but for tests. Never empty: an unreadable mount
// table or a mount point of "/" without a label gives "Home".
std::string homeVolumeLabel(const std::filesystem::path& home,
                            const std::filesystem::path& root = "/");

// A /dev/disk/by-label name with udev's escapes undone ("\x20" is a space). Pure.
std::string unescapeUdevName(std::string_view name);

}  // namespace quillbay::platform
