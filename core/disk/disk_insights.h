// Hidden-space insights: the space a walk of the home folder does not show on its own (the
// system, boot files and downloaded updates, local snapshots, disk images of container and
// virtual-machine tools, device backups, swap, the sleep image, Messages attachments),
// gathered in one blocking pass into a plain value. Nothing on disk is changed. Every
// function keeps its state to itself and may run on any thread (never the UI thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

struct DiskInsights {
  struct LocalSnapshot {
    enum class Kind { timeMachine, osUpdate, other };

    std::string name;  // as listed, without surrounding white space
    Kind kind = Kind::other;
    std::optional<Date> date;  // only for Time Machine snapshots with a readable date

    LocalSnapshot() = default;
    // Classifies a name: "com.apple.TimeMachine." and a "yyyy-MM-dd-HHmmss" local time
    // (ASCII digits) is a dated Time Machine snapshot; the prefix alone an undated one;
    // "com.apple.os.update…" an update snapshot; anything else other.
    explicit LocalSnapshot(std::string name);

    bool operator==(const LocalSnapshot&) const = default;
  };

  struct VMDisk {
    std::string tool;
    std::string path;
    std::int64_t allocated = 0;  // bytes of disk blocks
    std::int64_t apparent = 0;   // logical size, never below allocated
    std::string howToShrink;

    bool operator==(const VMDisk&) const = default;
  };

  struct DeviceBackup {
    std::string path;
    std::string deviceName;
    std::optional<Date> lastBackup;
    std::int64_t bytes = 0;

    bool operator==(const DeviceBackup&) const = default;
  };

  // One row of the disk-image table: the tool, its glob pattern (home folder included) and
  // the advice on shrinking its image.
  struct VMDiskRow {
    std::string tool;
    std::string pattern;
    std::string howToShrink;

    bool operator==(const VMDiskRow&) const = default;
  };

  std::int64_t systemVolume = 0;
  std::int64_t bootAndUpdates = 0;
  std::vector<LocalSnapshot> snapshots;
  std::vector<VMDisk> vmDisks;
  std::vector<DeviceBackup> backups;
  bool backupsReadable = true;
  std::int64_t swapUsed = 0;
  std::int64_t sleepImage = 0;
  std::optional<std::int64_t> messagesAttachments;

  bool operator==(const DiskInsights&) const = default;

  bool hasOSUpdateSnapshot() const;
  std::vector<LocalSnapshot> timeMachineSnapshots() const;

  // Images smaller than this many allocated bytes (64 MiB) are not listed.
  static constexpr std::int64_t kSmallestImage = 67'108'864;

  // Everything at once for the home folder (no trailing slash); the system's folders and
  // kernel tables are read below `systemRoot`. Never fails: each source that cannot be read
  // contributes its neutral value.
  static DiskInsights gather(const std::string& home,
                             const std::filesystem::path& systemRoot = "/");

  // The 17 characters after "com.apple.TimeMachine." when they read yyyy-MM-dd-HHmmss in
  // ASCII digits ("2025-03-01-101530"); nothing for any other name.
  static std::optional<std::string> timeMachineDateText(std::string_view name);

  // The snapshots of a `tmutil listlocalsnapshots` listing: trimmed lines that begin with
  // "com.apple.", in order.
  static std::vector<LocalSnapshot> localSnapshots(std::string_view listing);

  // The disk-image table for the home folder, in its fixed order: the Mac's tools and
  // Docker Desktop's Linux place, the Linux tools below the home (VirtualBox, libvirt's user
  // session, GNOME Boxes, Vagrant), then Multipass below `systemRoot`. The home's and the
  // root's own pattern characters are escaped.
  static std::vector<VMDiskRow> vmDiskTable(const std::string& home,
                                            const std::filesystem::path& systemRoot = "/");

  // Every image of the table at least kSmallestImage allocated, each path once, outside
  // the folders walks must not enter; largest allocated first, ties in table order.
  static std::vector<VMDisk> findVMDisks(const std::string& home,
                                         const std::filesystem::path& systemRoot = "/");

  // (readable, backups) of the MobileSync backup folder: readable is false only when the
  // folder exists but cannot be listed. Backups largest first, ties in listing order.
  static std::pair<bool, std::vector<DeviceBackup>> deviceBackups(const std::string& home);

  // The backup in folder `name` of `root`; nothing when its allocated size is 0 or less.
  static std::optional<DeviceBackup> deviceBackup(const std::string& name, const std::string& root);

  // (allocated, apparent) of an image file, or of a bundle folder walked on its own file
  // system; nothing when the path cannot be examined.
  static std::optional<std::pair<std::int64_t, std::int64_t>> measureImage(const std::string& path);

  // Allocated bytes of the Messages attachments folder; nothing without Full Disk Access
  // or when the folder is not readable.
  static std::optional<std::int64_t> measureMessagesAttachments(const std::string& home);
};

std::string_view toString(DiskInsights::LocalSnapshot::Kind value);
std::optional<DiskInsights::LocalSnapshot::Kind> parseLocalSnapshotKind(std::string_view text);

}  // namespace quillbay
