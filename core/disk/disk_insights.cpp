/*
 * Collects readings from `tmutil`, glob matches, property lists and folder walks into one plain
 * value. gather drives the pass: it calls the readers one after another, and none depends on
 * another's result, so a source that yields nothing leaves its field neutral. Disk images take the
 * longest path, from table rows through vmDiskTable's escaped patterns to findVMDisks, which
 * expands them and sizes the matches with measureImage. The parsing of snapshot names and the
 * building of the table touch no disk, so they work on captured text. The constant tables are the
 * only shared state.
 */
#include "core/disk/disk_insights.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <tuple>

#include "core/disk/disk_ledger.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/plist.h"
#include "core/platform/shell.h"
#include "core/platform/system_space.h"
#include "core/platform/text.h"
#include "core/scan/access.h"
#include "core/scan/disk_usage.h"
#include "core/scan/glob.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

namespace fs = std::filesystem;
using Kind = DiskInsights::LocalSnapshot::Kind;

namespace {

constexpr std::string_view kTimeMachinePrefix = "com.apple.TimeMachine.";
constexpr std::size_t kDateLength = 17;  // yyyy-MM-dd-HHmmss
constexpr double kListingTimeout = 10;
// Read in both directions, by toString and by parseLocalSnapshotKind. A new Kind needs its own row
// here and the count raised with it.
constexpr NameTable<Kind, 3> kKindNames{{
    {Kind::timeMachine, "timeMachine"},
    {Kind::osUpdate, "osUpdate"},
    {Kind::other, "other"},
}};

// A plain range test depends on no locale and takes negative char values, which std::isdigit must
// not be given.
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Expects digits only; the caller's text has passed timeMachineDateText. "15" goes 0, 1, 15, and
// an empty view gives 0. The longest piece passed is a four-digit year, so the int cannot
// overflow.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A well-formed date text read as local time; nothing for a date the calendar lacks.
std::optional<Date> localDate(std::string_view text) {
  // The offsets count on the fixed layout with hyphens at 4, 7 and 10. "2025-03-01-101530" gives
  // year 125 (counted from 1900), month 2 (counted from 0), day 1, then 10, 15 and 30.
  std::tm fields{};
  fields.tm_year = number(text.substr(0, 4)) - 1900;
  fields.tm_mon = number(text.substr(5, 2)) - 1;
  fields.tm_mday = number(text.substr(8, 2));
  fields.tm_hour = number(text.substr(11, 2));
  fields.tm_min = number(text.substr(13, 2));
  fields.tm_sec = number(text.substr(15, 2));
  // Minus one lets mktime work out whether summer time held on that date. With 0, a summer date
  // would come back with its hour moved and fail the comparison below.
  fields.tm_isdst = -1;
  // mktime rewrites its argument, so it gets a copy and the fields as read stay available for the
  // comparison.
  std::tm normalised = fields;
  const std::time_t seconds = std::mktime(&normalised);
  // mktime moves out-of-range fields (month 13, 30 February) on; such texts do not parse.
  if (normalised.tm_year != fields.tm_year || normalised.tm_mon != fields.tm_mon ||
      normalised.tm_mday != fields.tm_mday || normalised.tm_hour != fields.tm_hour ||
      normalised.tm_min != fields.tm_min || normalised.tm_sec != fields.tm_sec)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

// Glob characters of the home written literally, so that only the table's own patterns
// match anything.
std::string escapedForGlob(std::string_view text) {
  // A home of "/Users/a[b]" becomes "/Users/a\[b\]". The backslash is in the set too, so that one
  // in a folder name is not read as an escape for the character after it.
  std::string escaped;
  for (char c : text) {
    if (std::string_view("*?[]{}\\").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The views point at string literals, which lets the tables be constants; vmDiskTable copies them
// into owned strings. A pattern begins with a slash because it is joined to its root with nothing
// between.
struct TableRow {
  std::string_view tool;
  std::string_view pattern;
  std::string_view howToShrink;
};

// Shared by the two Docker Desktop rows, the Mac one and the Linux one.
constexpr std::string_view kDockerAdvice =
    "In Tidy, “Docker leftovers” prunes unused images and compacts this file. Never delete it in "
    "Files.";
constexpr std::string_view kOrbStackAdvice =
    "Remove unused images/machines in OrbStack; it returns space automatically.";

// These patterns hang below the home folder, "/Library/…" included. Row order shows in the result,
// since it settles ties in size and which row claims a path matched twice. The array's count must
// equal the rows: with too few, a blank row would remain, whose pattern is the home folder itself.
constexpr std::array<TableRow, 11> kTable = {{
    {"Docker Desktop", "/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
     kDockerAdvice},
    {"OrbStack", "/Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/data.img",
     kOrbStackAdvice},
    {"OrbStack", "/.orbstack/data/data.img", kOrbStackAdvice},
    {"Colima", "/.colima/_lima/*/diffdisk",
     "`colima prune` or delete the profile with `colima delete`."},
    {"Lima", "/.lima/*/diffdisk",
     "`limactl prune`, or `limactl delete <name>` for machines you no longer use."},
    {"Podman", "/.local/share/containers/podman/machine/*/*.raw",
     "`podman system prune`, or `podman machine rm` for old machines."},
    {"UTM", "/Library/Containers/com.utmapp.UTM/Data/Documents/*.utm",
     "Delete unused virtual machines from UTM itself."},
    {"Parallels", "/Parallels/*.pvm",
     "Use Parallels' “Reclaim disk space”, or remove the VM in Parallels."},
    {"VMware Fusion", "/Virtual Machines.localized/*.vmwarevm",
     "Use VMware's “Clean up virtual machine”."},
    {"Claude (desktop)", "/Library/Application Support/Claude/vm_bundles/*",
     "Managed by the Claude app; it recreates this if removed."},
    // Docker Desktop keeps its disk image here on Linux.
    {"Docker Desktop", "/.docker/desktop/vms/0/data/Docker.raw", kDockerAdvice},
}};

constexpr std::string_view kBoxesAdvice = "Delete virtual machines you no longer use in Boxes.";

// The Linux virtual-machine tools that keep their disks below the home folder. Vagrant's
// boxes are files of a provider folder, or that folder itself where the box names an
// architecture.
constexpr std::array<TableRow, 5> kLinuxHomeTable = {{
    {"VirtualBox", "/VirtualBox VMs/*/*.{vdi,vmdk,vhd,qcow,qed}",
     "Remove machines you no longer use in VirtualBox (Remove › Delete all files)."},
    {"libvirt", "/.local/share/libvirt/images/*",
     "Delete unused machines with their storage in Virtual Machine Manager, or `virsh "
     "vol-delete`."},
    {"GNOME Boxes", "/.local/share/gnome-boxes/images/*", kBoxesAdvice},
    {"GNOME Boxes", "/.var/app/org.gnome.Boxes/data/gnome-boxes/images/*", kBoxesAdvice},
    {"Vagrant", "/.vagrant.d/boxes/*/*/*/*",
     "`vagrant box prune` removes old box versions, `vagrant box remove <name>` a box."},
}};

// Multipass's snap service keeps its instances below the system root.
constexpr TableRow kMultipass = {
    "Multipass", "/var/snap/multipass/common/data/multipassd/vault/instances/*/*.img",
    "`multipass delete --purge <name>` for instances you no longer use."};

}  // namespace

std::string_view toString(Kind value) {
  return nameOf(kKindNames, value);
}

std::optional<Kind> parseLocalSnapshotKind(std::string_view text) {
  return valueOf(kKindNames, text);
}

// Checks the shape only, so month 13 passes here and is turned away later by localDate. Whatever
// follows the date is cut off: "com.apple.TimeMachine.2025-03-01-101530.local" gives
// "2025-03-01-101530".
std::optional<std::string> DiskInsights::timeMachineDateText(std::string_view name) {
  if (!name.starts_with(kTimeMachinePrefix)) return std::nullopt;
  // Only ASCII digits and hyphens: any other character, other scripts' digits included,
  // ends the match, so the first 17 characters are then the first 17 bytes.
  const std::string_view text = name.substr(kTimeMachinePrefix.size()).substr(0, kDateLength);
  // A name that is the bare prefix leaves an empty text and ends here, as does a date cut short.
  if (text.size() != kDateLength) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Three hyphen places and fourteen digit places. This test is what lets number and the fixed
    // offsets in localDate go without checks of their own.
    const bool hyphen = i == 4 || i == 7 || i == 10;
    if (hyphen ? text[i] != '-' : !isAsciiDigit(text[i])) return std::nullopt;
  }
  // Built in place because a string is made from a view only by an explicit constructor, so
  // returning the view itself would not compile.
  return std::optional<std::string>(std::in_place, text);
}

// The parameter has been moved from once the body runs, so the body looks at the member instead.
DiskInsights::LocalSnapshot::LocalSnapshot(std::string snapshotName)
    : name(std::move(snapshotName)) {
  if (name.starts_with(kTimeMachinePrefix)) {
    // Set before the date is tried: a name with an unreadable or impossible date still counts as a
    // Time Machine snapshot, only without a date.
    kind = Kind::timeMachine;
    if (auto text = timeMachineDateText(name)) date = localDate(*text);
  } else if (name.starts_with("com.apple.os.update")) {
    kind = Kind::osUpdate;
  }
}

bool DiskInsights::hasOSUpdateSnapshot() const {
  return std::any_of(snapshots.begin(), snapshots.end(),
                     [](const LocalSnapshot& s) { return s.kind == Kind::osUpdate; });
}

// Returns copies in listing order, so the result stays valid after this object is gone.
std::vector<DiskInsights::LocalSnapshot> DiskInsights::timeMachineSnapshots() const {
  std::vector<LocalSnapshot> result;
  for (const LocalSnapshot& snapshot : snapshots) {
    if (snapshot.kind == Kind::timeMachine) result.push_back(snapshot);
  }
  return result;
}

// The prefix test also drops the heading that `tmutil` prints above the names. An empty listing
// gives an empty result. The lines are views into the listing, but a snapshot owns its name, so
// the listing may be a temporary, as it is in gather.
std::vector<DiskInsights::LocalSnapshot> DiskInsights::localSnapshots(std::string_view listing) {
  std::vector<LocalSnapshot> result;
  for (std::string_view line : platform::splitDroppingEmpty(listing, '\n')) {
    std::string_view name = platform::trimmedView(line, " \t");
    if (name.starts_with("com.apple.")) result.emplace_back(std::string(name));
  }
  return result;
}

std::vector<DiskInsights::VMDiskRow> DiskInsights::vmDiskTable(const std::string& home,
                                                               const fs::path& systemRoot) {
  const std::string base = escapedForGlob(home);
  std::vector<VMDiskRow> rows;
  const auto add = [&rows](const std::string& root, const TableRow& row) {
    rows.push_back(
        {std::string(row.tool), root + std::string(row.pattern), std::string(row.howToShrink)});
  };
  for (const TableRow& row : kTable) add(base, row);
  for (const TableRow& row : kLinuxHomeTable) add(base, row);
  // Trailing slashes go because the pattern brings its own: "/" becomes an empty text and the
  // result starts "/var/snap", while "/mnt/x/" gives "/mnt/x/var/snap".
  std::string system = escapedForGlob(systemRoot.string());
  while (system.ends_with('/')) system.pop_back();
  add(system, kMultipass);
  return rows;
}

std::vector<DiskInsights::VMDisk> DiskInsights::findVMDisks(const std::string& home,
                                                            const fs::path& systemRoot) {
  // Paths already taken up, including those that turn out too small or cannot be examined, so that
  // a second matching pattern does not measure them again.
  std::vector<std::string> seen;
  std::vector<VMDisk> result;
  for (const VMDiskRow& row : vmDiskTable(home, systemRoot)) {
    for (const std::string& match : Glob::expand(row.pattern)) {
      if (std::find(seen.begin(), seen.end(), match) != seen.end()) continue;
      // Asked before measuring, because measureImage would walk into a matching folder.
      if (Access::isSkipped(match, home)) continue;
      seen.push_back(match);
      auto measured = measureImage(match);
      // The test is on blocks in use, not on the logical size: a sparse image of 60 GB that holds
      // 10 MB is left out. Exactly kSmallestImage is kept.
      if (!measured || measured->first < kSmallestImage) continue;
      // Blocks can add up to more than the logical size, as when a file ends partway through its
      // last block. The larger figure is stored, which keeps apparent from falling below
      // allocated.
      result.push_back({row.tool, match, measured->first,
                        std::max(measured->second, measured->first), row.howToShrink});
    }
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const VMDisk& a, const VMDisk& b) { return a.allocated > b.allocated; });
  return result;
}

// Some images are single files and others, such as ".utm" and ".pvm" bundles, are folders. A
// folder's own status says nothing of its contents, so it is walked; for a file the one status
// holds both figures.
std::optional<std::pair<std::int64_t, std::int64_t>> DiskInsights::measureImage(
    const std::string& path) {
  auto status = platform::linkStatus(path);
  if (!status) return std::nullopt;
  if (S_ISDIR(status->st_mode)) {
    const DiskUsage::Measure measure = DiskUsage::measure(path);
    return std::pair{measure.allocated, measure.logical};
  }
  return std::pair{platform::allocatedBytes(*status), std::int64_t{status->st_size}};
}

std::pair<bool, std::vector<DiskInsights::DeviceBackup>> DiskInsights::deviceBackups(
    const std::string& home) {
  const std::string root = home + "/Library/Application Support/MobileSync/Backup";
  // Looked at before listing, because a failed listing alone could not tell a missing folder,
  // which simply means no backups, from one that may not be read.
  if (!platform::linkStatus(root)) return {true, {}};
  auto names = platform::tryListNames(root);
  if (!names) return {false, {}};
  std::vector<DeviceBackup> backups;
  for (const std::string& name : *names) {
    // Dot names such as ".DS_Store" are not backups.
    if (name.starts_with('.')) continue;
    if (auto backup = deviceBackup(name, root)) backups.push_back(std::move(*backup));
  }
  std::stable_sort(backups.begin(), backups.end(),
                   [](const DeviceBackup& a, const DeviceBackup& b) { return a.bytes > b.bytes; });
  return {true, std::move(backups)};
}

std::optional<DiskInsights::DeviceBackup> DiskInsights::deviceBackup(const std::string& name,
                                                                     const std::string& root) {
  const std::string folder = root + "/" + name;
  // A missing or broken Info.plist becomes an empty value, so the backup is still reported by its
  // size, with the general name and no date.
  const platform::PlistValue info =
      platform::readPlist(folder + "/Info.plist").value_or(platform::PlistValue());
  const std::int64_t allocated = DiskUsage::measure(folder).allocated;
  if (allocated <= 0) return std::nullopt;
  DeviceBackup backup;
  backup.path = folder;
  // "Device Name" wins, then "Display Name", then the fixed text.
  backup.deviceName = info.stringAt("Device Name")
                          .value_or(info.stringAt("Display Name").value_or("iPhone or iPad"));
  if (const platform::PlistValue* date = info.find("Last Backup Date")) {
    backup.lastBackup = date->date();
  }
  backup.bytes = allocated;
  return backup;
}

// The empty result keeps "could not look" apart from a folder that was measured and holds 0 bytes.
std::optional<std::int64_t> DiskInsights::measureMessagesAttachments(const std::string& home) {
  const std::string folder = home + "/Library/Messages/Attachments";
  // Raw access(): whether we may read it is the question, not what it is.
  if (!Access::hasFullDiskAccess() || ::access(folder.c_str(), R_OK) != 0) return std::nullopt;
  return DiskUsage::measure(folder).allocated;
}

DiskInsights DiskInsights::gather(const std::string& home, const fs::path& systemRoot) {
  DiskInsights insights;
  // This query asks about "/" whatever systemRoot is; systemRoot steers the folder and swap
  // readings below.
  insights.snapshots = localSnapshots(
      Shell::run("/usr/bin/tmutil", {"listlocalsnapshots", "/"}, kListingTimeout).out);
  // No device is given, so system folders count on whichever file system they lie. The ledger's
  // readTree passes the home's device instead, since it splits a single volume.
  const DiskLedger::SystemSpace system = DiskLedger::SystemSpace::measure(systemRoot);
  insights.systemVolume = system.systemTree;
  insights.bootAndUpdates = system.bootAndUpdates;
  std::tie(insights.backupsReadable, insights.backups) = deviceBackups(home);
  // The path is relative on purpose: joining an absolute one would replace systemRoot. Without the
  // file, sleepImage stays 0.
  if (auto image = platform::fileStatus(systemRoot / "private/var/vm/sleepimage")) {
    insights.sleepImage = platform::allocatedBytes(*image);
  }
  insights.vmDisks = findVMDisks(home, systemRoot);
  insights.swapUsed = platform::swapInUse(systemRoot);
  insights.messagesAttachments = measureMessagesAttachments(home);
  return insights;
}

}  // namespace quillbay
