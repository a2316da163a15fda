// The disk ledger: the used space of the volume holding the home folder split into named
// parts (your files, apps, shared folders, system data, the system itself, memory on disk)
// that always add up to the used space; and the reading of how much of it the system
// holds. A built ledger is an immutable value; the readers block for external programs and
// folder walks and keep no state, so any thread may call them (never the UI thread).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/shell.h"
#include "core/platform/volume_status.h"
#include "core/vocabulary/cancellation.h"

namespace quillbay {

struct DiskLedger {
  enum class Kind { home, apps, shared, macOS, swap, hidden, unmeasured, reserved };

  struct Part {
    Kind kind = Kind::home;
    std::string title;
    std::int64_t bytes = 0;  // always above 0 in a built ledger
    std::string detail;

    bool operator==(const Part&) const = default;
  };

  // How much the data volume and the virtual-memory volume hold, and the number of local
  // snapshots.
  struct APFSReading {
    std::int64_t dataInUse = 0;
    std::int64_t vmInUse = 0;
    int localSnapshots = 0;
    // The file system's reserved blocks: used space to ordinary users, but no one's data.
    std::int64_t reserved = 0;

    bool operator==(const APFSReading&) const = default;

    // The reading of this machine for `volume` (the reading of the home folder's volume):
    // readTree with the home folder, "/" and the home file system's reserved blocks. Blocks
    // for folder walks; never fails.
    static APFSReading read(const VolumeStatus& volume);

    // The reading made from the file tree under `root` for a home at `home`: the active swap
    // files on the home's file system are the memory on disk; the data in use is the used
    // space less that memory and less the system tree, boot files and downloaded updates
    // that lie on the home's file system (none of them when the root is another file
    // system). No local snapshots. `reserved` bytes of the used space are the file system's
    // reserved blocks, neither data nor system. A home that cannot be examined leaves the
    // whole used space as data.
    static APFSReading readTree(const VolumeStatus& volume, const std::filesystem::path& home,
                                const std::filesystem::path& root, std::int64_t reserved = 0);

    // The reading the volume manager gives (`diskutil`, `tmutil` through the command
    // runner): the data volume's use, else the used space less the system volume's (or all
    // of it); the VM volume's use, else 0; the snapshot count. Never fails: where the tools
    // are missing, every used byte is data.
    static APFSReading readVolumeManager(const VolumeStatus& volume);
  };

  // The system's own share of the disk, measured below `root` (allocated bytes, hard links
  // once, each folder on its own file system). With `onDevice`, only folders on that file
  // system count.
  struct SystemSpace {
    std::int64_t systemTree = 0;      // usr without usr/local
    std::int64_t bootAndUpdates = 0;  // boot files and downloaded updates

    bool operator==(const SystemSpace&) const = default;

    static SystemSpace measure(const std::filesystem::path& root,
                               std::optional<dev_t> onDevice = std::nullopt);
  };

  std::int64_t total = 0;
  std::int64_t free = 0;
  std::int64_t purgeable = 0;
  std::vector<Part> parts;
  int localSnapshots = 0;

  bool operator==(const DiskLedger&) const = default;

  // Builds the ledger; `home`, `apps` and `shared` are absent when not measured. Pure
  // arithmetic, never fails; every difference is held at 0, so no part is negative and
  // parts of 0 bytes are left out.
  DiskLedger(const VolumeStatus& volume, const APFSReading& reading,
             std::optional<std::int64_t> home, std::optional<std::int64_t> apps,
             std::optional<std::int64_t> shared);

  // "/Library", "/opt", "/usr/local", "/Users/Shared".
  static const std::vector<std::string>& sharedFolders();

  // The "CapacityInUse" that `diskutil info -plist` reports for the mount point; nothing
  // when the tool fails or prints anything else (always so where the tool is missing).
  static std::optional<std::int64_t> capacityInUse(const std::string& mountPoint);
  // The same from captured `diskutil info -plist` output.
  static std::optional<std::int64_t> capacityInUse(const Shell::Output& output);

  // The local Time Machine snapshots `tmutil listlocalsnapshots /` lists (0 where the tool
  // is missing), and the same count from captured output.
  static int localSnapshotCount();
  static int localSnapshotCount(std::string_view listing);

  // Allocated bytes of those shared folders that exist and lie on the home folder's file
  // system, measured side by side; 0 when none does.
  static std::int64_t measureShared(const IsCancelled& isCancelled = {});
  // Allocated bytes of "/Applications"; 0 when it does not exist.
  static std::int64_t measureApps(const IsCancelled& isCancelled = {});
  // measureShared over the given folders and home, for tests.
  static std::int64_t measureShared(const std::vector<std::string>& folders,
                                    const std::filesystem::path& home,
                                    const IsCancelled& isCancelled = {});
};

std::string_view toString(DiskLedger::Kind value);
std::optional<DiskLedger::Kind> parseDiskLedgerKind(std::string_view text);

}  // namespace quillbay
