// Removable drives: the folders under which a drive's contents appear ("/Volumes/<name>",
// "/media/<user>/<name>", "/run/media/<user>/<name>", "/mnt/<name>") and whether the drive is
// mounted now, so that a folder on an unplugged drive is never taken for one that is gone.
// Plain functions; the mount table is read afresh on every call. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// True when the absolute, standardized `path` lies at or below one of the drive roots
// "/Volumes", "/media", "/run/media" or "/mnt". Pure; false for anything else.
bool isOnRemovableVolume(std::string_view path);

// The folder the drive holding `path` mounts on: "/Volumes/X", "/mnt/X", "/media/<user>/X"
// or "/run/media/<user>/X" for a path at or below it. Nothing when the path lies below no
// drive root, or stops short of a drive's folder ("/Volumes", "/media/ann"). Pure.
std::optional<std::string> volumeFolder(std::string_view path);

// True when `path` is on a removable drive that is not mounted now: it lies at or below a
// drive root and either names no drive's folder or that folder is not a mount point (a
// plain folder of that name on the system disk counts as unmounted too). False for paths
// below no drive root. An unreadable mount table counts as nothing mounted.
bool isOnUnmountedVolume(std::string_view path);

// True when `folder` (absolute, as written) is the mount point of a mounted file system of
// this process's mount table (/proc/self/mountinfo). False when it is not, or when the
// table cannot be read.
bool isMountPoint(std::string_view folder);

// The mount points named in the text of a mountinfo table, in line order, with its octal
// escapes ("\040" for a space) undone. Lines with fewer than five fields are passed over.
std::vector<std::string> mountPoints(std::string_view mountinfo);

// A field of a kernel table (mountinfo, /proc/swaps) with its octal escapes undone: "\040"
// becomes a space, "\134" a backslash. Pure.
std::string unescapeKernelField(std::string_view field);

}  // namespace quillbay::platform
