/*
 * Splits a volume's used space into parts by letting them claim bytes in a fixed order, each from
 * what the earlier ones left, so the sum holds even where the readings disagree. An APFSReading
 * supplies the system's side, either from the file tree (read, readTree, SystemSpace::measure) or
 * from `diskutil` and `tmutil` (readVolumeManager). The constructor joins it with the home, apps
 * and shared sizes, the last two being what measureApps and measureShared return. Differences pass
 * through minus and atLeastZero, which stop overflow and negative sizes.
 */
#include "core/disk/disk_ledger.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/platform/file_status.h"
#include "core/platform/paths.h"
#include "core/platform/plist.h"
#include "core/platform/system_space.h"
#include "core/platform/text.h"
#include "core/scan/disk_usage.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

namespace fs = std::filesystem;

namespace {

constexpr double kQueryTimeout = 10;
constexpr const char* kDiskutil = "/usr/sbin/diskutil";
constexpr const char* kTmutil = "/usr/bin/tmutil";

using Kind = DiskLedger::Kind;
constexpr NameTable<Kind, 8> kLedgerKindNames{{
    {Kind::home, "home"},
    {Kind::apps, "apps"},
    {Kind::shared, "shared"},
    {Kind::macOS, "macOS"},
    {Kind::swap, "swap"},
    {Kind::hidden, "hidden"},
    {Kind::unmeasured, "unmeasured"},
    {Kind::reserved, "reserved"},
}};

// The type is spelled out because std::max needs both arguments of one type and the literal 0 is
// an int.
std::int64_t atLeastZero(std::int64_t value) {
  return std::max<std::int64_t>(value, 0);
}

// a − b held inside the 64-bit range.
std::int64_t minus(std::int64_t a, std::int64_t b) {
  // Taking away a negative number can only overflow upwards, and a positive one only downwards, so
  // the sign of b picks the limit: INT64_MAX less -1 stays INT64_MAX.
  std::int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) return b < 0 ? INT64_MAX : INT64_MIN;
  return result;
}

// With 0 snapshots the clause is left out, 1 gives "snapshot" and 2 "snapshots". The full stop is
// added last so that both forms end alike.
std::string hiddenDetail(int snapshots) {
  std::string detail = "Other users, system caches in /var and folders the system keeps private";
  if (snapshots > 0) {
    detail += fmt::format(", plus {} local Time Machine snapshot{} holding deleted files",
                          snapshots, snapshots == 1 ? "" : "s");
  }
  return detail + ".";
}

// Allocated bytes of `path` when it exists (and, with a device, lies on it); else 0.
std::int64_t allocatedOn(const fs::path& path, std::optional<dev_t> device) {
  // Only the folder itself is compared with the device, before any walk, so a folder on another
  // file system costs one status call.
  auto status = platform::linkStatus(path);
  if (!status || (device && status->st_dev != *device)) return 0;
  return DiskUsage::measure(path).allocated;
}

}  // namespace

std::string_view toString(DiskLedger::Kind value) {
  return nameOf(kLedgerKindNames, value);
}

std::optional<DiskLedger::Kind> parseDiskLedgerKind(std::string_view text) {
  return valueOf(kLedgerKindNames, text);
}

// Purgeable is what the system could free beyond the space free now: 120 available for important
// use with 100 free gives 20, and an available figure below free gives 0.
DiskLedger::DiskLedger(const VolumeStatus& volume, const APFSReading& reading,
                       std::optional<std::int64_t> home, std::optional<std::int64_t> apps,
                       std::optional<std::int64_t> shared)
    : total(volume.total),
      free(volume.free),
      purgeable(atLeastZero(minus(volume.availableForImportant, volume.free))),
      localSnapshots(reading.localSnapshots) {
  // The order of claims is reserved, swap, data, then the system as the remainder. With total
  // 1000, free 400, reserved 50, swap 20 and data 450, used is 600 and the system gets 80. Were
  // data read as 700, it would be cut to 530 and the system left with 0.
  const std::int64_t used = atLeastZero(minus(volume.total, volume.free));
  const std::int64_t reserved = std::min(used, atLeastZero(reading.reserved));
  const std::int64_t swap = std::min(used - reserved, atLeastZero(reading.vmInUse));
  const std::int64_t data = std::min(used - reserved - swap, atLeastZero(reading.dataInUse));
  const std::int64_t system = atLeastZero(used - reserved - data - swap);

  // Holds the parts in display order, empty ones included; the loop at the end drops those.
  std::vector<Part> built;
  // Without a home size the data stays in one piece, and apps and shared are not looked at even
  // when given.
  if (!home) {
    built.push_back({Kind::unmeasured, "Not measured yet", data,
                     "Run a scan to split this into your files, apps and system data."});
  } else {
    // Home takes its share first and cannot exceed the data. With data 450, home 300, apps 60 and
    // shared 40, the rest runs 150, 90, 50, and the final 50 becomes the hidden part.
    const std::int64_t yours = std::min(data, *home);
    const std::int64_t rest = data - yours;
    built.push_back({Kind::home, "Your files", yours,
                     "Everything in your home folder — documents, projects, app data, caches."});
    // An absent size claims nothing and adds no part, so its bytes stay in the remainder.
    const std::int64_t appsShare = apps ? std::min(rest, *apps) : 0;
    const std::int64_t restAfterApps = rest - appsShare;
    if (apps) built.push_back({Kind::apps, "Apps", appsShare, "Installed applications."});
    const std::int64_t sharedShare = shared ? std::min(restAfterApps, *shared) : 0;
    if (shared) {
      built.push_back({Kind::shared, "Shared", sharedShare,
                       "/opt and /usr/local (Homebrew among them) — tools and data every user "
                       "shares."});
    }
    // The "still being measured" wording needs both sizes absent. Once one is known the remainder
    // is called system data, and it then still includes the bytes of the other.
    if (!apps && !shared) {
      built.push_back({Kind::hidden, "Outside your home", atLeastZero(rest),
                       "Apps, shared folders and system data — still being measured."});
    } else {
      built.push_back({Kind::hidden, "System data", atLeastZero(restAfterApps - sharedShare),
                       hiddenDetail(reading.localSnapshots)});
    }
  }
  built.push_back({Kind::macOS, "System", system,
                   "The system itself, boot files and update downloads. Read-only — nothing to "
                   "clean here."});
  built.push_back({Kind::swap, "Memory on disk", swap,
                   "Swap files. The system moves memory here when RAM runs short; they keep "
                   "their size on disk."});
  built.push_back({Kind::reserved, "Reserved for the system", reserved,
                   "Blocks the file system keeps back so the system can still write when the "
                   "disk is full. Only the system can use them."});
  // Dropping parts of 0 bytes leaves the sum unchanged. The parts are moved out, so built is not
  // to be read afterwards.
  for (Part& part : built) {
    if (part.bytes > 0) parts.push_back(std::move(part));
  }
}

// Built on the first call, which the language makes thread-safe, and kept until the program ends,
// so callers may hold the reference.
const std::vector<std::string>& DiskLedger::sharedFolders() {
  static const std::vector<std::string> folders{"/Library", "/opt", "/usr/local", "/Users/Shared"};
  return folders;
}

std::optional<std::int64_t> DiskLedger::capacityInUse(const std::string& mountPoint) {
  return capacityInUse(Shell::run(kDiskutil, {"info", "-plist", mountPoint}, kQueryTimeout));
}

// Kept apart from running the tool so that captured output can be read. A failing status, text
// that does not parse, a top level that is no dictionary, a missing key and a value that is no
// number all give nothing.
std::optional<std::int64_t> DiskLedger::capacityInUse(const Shell::Output& output) {
  if (output.status != 0) return std::nullopt;
  auto plist = platform::parsePlist(output.out);
  if (!plist || !plist->dict()) return std::nullopt;
  const platform::PlistValue* value = plist->find("CapacityInUse");
  if (!value) return std::nullopt;
  if (auto integer = value->integer()) return *integer;
  // A real number is a number too; its integer part counts.
  if (auto real = value->real()) {
    // Converting a double outside the 64-bit range is undefined. 9.2e18 lies just below 2^63,
    // about 9.223e18, and NaN fails both comparisons.
    if (*real >= -9.2e18 && *real <= 9.2e18) return static_cast<std::int64_t>(*real);
  }
  return std::nullopt;
}

int DiskLedger::localSnapshotCount() {
  return localSnapshotCount(Shell::run(kTmutil, {"listlocalsnapshots", "/"}, kQueryTimeout).out);
}

// Looks for the text anywhere in a line, so indentation does not matter and a snapshot without a
// readable date counts too. Update snapshots and the heading do not.
int DiskLedger::localSnapshotCount(std::string_view listing) {
  int count = 0;
  for (std::string_view line : platform::splitDroppingEmpty(listing, '\n')) {
    if (line.find("com.apple.TimeMachine") != std::string_view::npos) ++count;
  }
  return count;
}

// One home path serves both the device comparison and the reserved blocks, so the two speak of the
// same file system.
DiskLedger::APFSReading DiskLedger::APFSReading::read(const VolumeStatus& volume) {
  const fs::path home = platform::homeFolder();
  return readTree(volume, home, "/", VolumeStatus::reservedBytes(home));
}

DiskLedger::APFSReading DiskLedger::APFSReading::readTree(const VolumeStatus& volume,
                                                          const fs::path& home,
                                                          const fs::path& root,
                                                          std::int64_t reserved) {
  APFSReading reading;
  // Capped at the used space, so the subtraction below cannot go negative: 600 used with 700
  // reserved gives 600 reserved and 0 left over.
  reading.reserved = std::min(atLeastZero(minus(volume.total, volume.free)), atLeastZero(reserved));
  const std::int64_t used = atLeastZero(minus(volume.total, volume.free)) - reading.reserved;
  auto homeStatus = platform::fileStatus(home);
  if (!homeStatus) {
    reading.dataInUse = used;
    return reading;
  }
  const dev_t device = homeStatus->st_dev;
  // A swap file on another file system takes nothing from this volume and is passed over, as is
  // one whose status cannot be read.
  for (const fs::path& file : platform::swapFiles(root)) {
    auto status = platform::fileStatus(file);
    if (status && status->st_dev == device)
      reading.vmInUse += platform::allocatedBytes(*status);
  }
  // The device is passed on because taking off system folders that lie elsewhere would remove
  // bytes this volume does not hold.
  const SystemSpace system = SystemSpace::measure(root, device);
  // With 550 used after the reserve, 20 of swap, a system tree of 70 and boot files of 10, data is
  // 450. The constructor later finds those 80 system bytes again as its remainder.
  reading.dataInUse = atLeastZero(
      minus(minus(minus(used, reading.vmInUse), system.systemTree), system.bootAndUpdates));
  return reading;
}

// This route leaves reserved at 0, so the ledger built from it has no reserved part.
DiskLedger::APFSReading DiskLedger::APFSReading::readVolumeManager(const VolumeStatus& volume) {
  APFSReading reading;
  if (auto data = capacityInUse("/System/Volumes/Data")) {
    reading.dataInUse = *data;
  } else {
    // Fallback when the data volume gives no figure: 600 used with 15 on "/" leaves 585. If "/"
    // gives none either, the 600 count as data.
    const std::int64_t used = atLeastZero(minus(volume.total, volume.free));
    reading.dataInUse = atLeastZero(minus(used, capacityInUse("/").value_or(0)));
  }
  reading.vmInUse = capacityInUse("/System/Volumes/VM").value_or(0);
  reading.localSnapshots = localSnapshotCount();
  return reading;
}

DiskLedger::SystemSpace DiskLedger::SystemSpace::measure(const fs::path& root,
                                                         std::optional<dev_t> onDevice) {
  SystemSpace space;
  const fs::path tree = platform::systemTreeFolder(root);
  if (auto status = platform::linkStatus(tree);
      status && (!onDevice || status->st_dev == *onDevice)) {
    // The walk of the tree stays on its file system; the local folder is taken off only
    // when the walk counted it.
    const std::int64_t local = allocatedOn(platform::systemTreeLocalFolder(root), status->st_dev);
    // A tree of 30 with a local folder of 12 gives 18. If the local folder is mounted apart,
    // allocatedOn returned 0 and the 30 stands.
    space.systemTree = atLeastZero(minus(DiskUsage::measure(tree).allocated, local));
  }
  // These folders are checked one by one, because they may lie on other file systems than the
  // tree.
  for (const fs::path& folder : platform::bootAndUpdateFolders(root)) {
    space.bootAndUpdates += allocatedOn(folder, onDevice);
  }
  return space;
}

std::int64_t DiskLedger::measureShared(const IsCancelled& isCancelled) {
  return measureShared(sharedFolders(), platform::homeFolder(), isCancelled);
}

std::int64_t DiskLedger::measureShared(const std::vector<std::string>& folders,
                                       const fs::path& home, const IsCancelled& isCancelled) {
  // If the home cannot be examined there is no device to compare with, so no folder is kept and
  // the total is 0.
  auto homeStatus = platform::fileStatus(home);
  std::vector<fs::path> kept;
  for (const std::string& folder : folders) {
    // A folder mounted apart takes none of the home volume's space.
    auto status = platform::fileStatus(folder);
    if (status && homeStatus && status->st_dev == homeStatus->st_dev) kept.push_back(folder);
  }
  std::int64_t total = 0;
  // The kept folders go to measureAll in a single call, not one after another.
  for (const DiskUsage::Measure& measure : DiskUsage::measureAll(kept, isCancelled)) {
    total += measure.allocated;
  }
  return total;
}

// Unlike measureShared, this does not compare file systems. The one-folder list goes through
// measureAll so that isCancelled is passed on.
std::int64_t DiskLedger::measureApps(const IsCancelled& isCancelled) {
  std::int64_t total = 0;
  for (const DiskUsage::Measure& measure : DiskUsage::measureAll({"/Applications"}, isCancelled)) {
    total += measure.allocated;
  }
  return total;
}

}  // namespace quillbay
