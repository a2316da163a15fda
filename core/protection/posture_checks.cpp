/*
 * Answers five questions about the system's protection, each with yes, no or "could not tell", and
 * words the answers for display. The file probes read below a root they are given, while the
 * update setting comes from running apt-config. An empty optional means that a probe could not
 * tell, and that third state is kept apart from "off" up to the final text. posture() runs the
 * probes, builds the checks in a fixed order and then adds a reason to those that are not on,
 * taken from two arrays in that same order.
 */
#include "core/protection/posture_checks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <set>

#include "core/platform/atomic_file.h"
#include "core/platform/file_head.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/paths.h"
#include "core/platform/relative_time.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUpdatesKey = "APT::Periodic::Unattended-Upgrade";
// LVM on LUKS on a partition is three levels; this only stops a looping fake tree.
constexpr int kMaxDeviceDepth = 16;

// Seconds and nanoseconds are added before the cast, so the fraction of a second survives as far
// as Date can hold it.
Date modificationDate(const struct stat& status) {
  return Date{
      std::chrono::duration_cast<Date::duration>(std::chrono::seconds{status.st_mtim.tv_sec} +
                                                 std::chrono::nanoseconds{status.st_mtim.tv_nsec})};
}

// --- Disk encryption -------------------------------------------------------------------

// The device behind a file system that has no block device number of its own (btrfs
// subvolumes report an anonymous one): the mount table's source for that number.
std::optional<fs::path> deviceOfMountSource(const fs::path& root, const std::string& numbers) {
  const std::optional<std::string> table =
      platform::readFile(root / "proc/self/mountinfo", nullptr, platform::kLargeForeignFileCap);
  if (!table) return std::nullopt;
  for (std::string_view line : platform::splitDroppingEmpty(*table, '\n')) {
    const std::vector<std::string_view> fields = platform::splitDroppingEmpty(line, ' ');
    // The third field is the "major:minor" pair, compared as text with the number built in
    // blockDeviceOf().
    if (fields.size() < 3 || fields[2] != numbers) continue;
    // Optional fields end at a lone "-", followed by the type and the source.
    for (size_t i = 6; i + 2 < fields.size(); ++i) {
      // In "36 25 0:32 /@home /home rw shared:1 - btrfs /dev/dm-1 rw" the dash is field 7, so the
      // source is field 9. The number of optional fields varies, which is why the dash is searched
      // for; the loop bound keeps i + 2 inside the line.
      if (fields[i] != "-") continue;
      const std::string_view source = fields[i + 2];
      if (!source.starts_with("/dev/")) return std::nullopt;
      // /dev/mapper/name links to ../dm-N: the kernel's name is the link's target.
      std::error_code error;
      // The leading slash is cut off because joining a path with an absolute one discards the left
      // side, and the lookup would leave the given root.
      const fs::path below = root / source.substr(1);
      fs::path resolved = fs::canonical(below, error);
      // When the link cannot be resolved, the name itself is tried: "/dev/sda2" still leads to
      // "sda2".
      if (error) resolved = below;
      const fs::path device = root / "sys/class/block" / resolved.filename();
      if (fs::is_directory(device, error)) return device;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> blockDeviceOf(const fs::path& root, const fs::path& folder) {
  const std::optional<struct stat> status = platform::fileStatus(folder);
  if (!status) return std::nullopt;
  const std::string numbers =
      std::to_string(major(status->st_dev)) + ":" + std::to_string(minor(status->st_dev));
  std::error_code error;
  const fs::path byNumber = root / "sys/dev/block" / numbers;
  // A file system directly on a device, say 8:2, is found here. An anonymous number such as 0:32
  // has no folder in this place and goes on to the mount table.
  if (fs::is_directory(byNumber, error)) return byNumber;
  return deviceOfMountSource(root, numbers);
}

// A device that is not a mapping has no dm/uuid file to read and counts as not encrypting.
// "CRYPT-LUKS2-…" passes, while an LVM volume's "LVM-…" does not.
bool isEncryptingMapping(const fs::path& device) {
  const std::optional<std::string> uuid =
      platform::readFile(device / "dm/uuid", nullptr, platform::kSmallForeignFileCap);
  if (!uuid) return false;
  const std::string value = platform::trimmed(*uuid);
  // cryptsetup names every target it sets up "CRYPT-<type>-…"; these two only check data.
  return value.starts_with("CRYPT-") && !value.starts_with("CRYPT-VERITY-") &&
         !value.starts_with("CRYPT-INTEGRITY-");
}

// Walks down from a device through the ones it is built on, which the kernel lists under "slaves".
// For a home folder on an LVM volume over LUKS, the volume fails the first test and the mapping
// below it passes at depth 1. One encrypting device in any branch is enough for a yes.
bool encryptionAtOrBelow(const fs::path& root, const fs::path& device, int depth,
                         std::set<std::string>& visited) {
  if (isEncryptingMapping(device)) return true;
  // Stands after the device's own test, so a device at the limit is still examined but nothing
  // below it.
  if (depth >= kMaxDeviceDepth) return false;
  for (const std::string& name : platform::listNames(device / "slaves")) {
    // Two volumes may share a lower device; the set has it searched once and also ends a cycle of
    // names.
    if (!visited.insert(name).second) continue;
    if (encryptionAtOrBelow(root, root / "sys/class/block" / name, depth + 1, visited)) return true;
  }
  return false;
}

// --- Firewall --------------------------------------------------------------------------

// ufw's own switch: nothing when ufw is not installed, else whether ENABLED is "yes".
std::optional<bool> ufwEnabled(const fs::path& root) {
  const std::optional<std::string> config =
      platform::readFile(root / "etc/ufw/ufw.conf", nullptr, platform::kSmallForeignFileCap);
  if (!config) return std::nullopt;
  // An existing file without an ENABLED line means off, not unknown.
  bool enabled = false;
  for (std::string_view line : platform::splitDroppingEmpty(*config, '\n')) {
    const std::string_view setting = platform::trimmedView(line);
    if (!setting.starts_with("ENABLED=")) continue;
    // 8 is the length of "ENABLED=". Quotes are trimmed with the blanks and case is ignored, so
    // ENABLED="Yes" counts as on. A line starting with "#" already failed the prefix test.
    const std::string_view value = platform::trimmedView(setting.substr(8), " \t\"'");
    enabled = platform::lowercased(value) == "yes";  // the last assignment wins, as in a shell
  }
  return enabled;
}

bool isPresent(const fs::path& path) {
  return platform::linkStatus(path).has_value();
}

// --- ClamAV ----------------------------------------------------------------------------

// The header is "ClamAV-VDB:<build time>:<version>:<signatures>:…"; the build time is
// written with a dash between hours and minutes, so the colons split cleanly.
std::string databaseVersion(const fs::path& file) {
  const std::optional<std::string> head = platform::readTextHead(file, 512);
  if (!head || !head->starts_with("ClamAV-VDB:")) return "?";
  std::vector<std::string_view> fields;
  std::string_view rest = *head;
  // A field is stored once its closing colon is found, so a version cut off at the end of the head
  // is not taken for a whole one. The loop stops after three fields, the third being the version.
  for (size_t colon; fields.size() < 3 && (colon = rest.find(':')) != std::string_view::npos;) {
    fields.push_back(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (fields.size() < 3) return "?";
  const std::string_view version = fields[2];
  // Anything but digits becomes "?", the mark that posture() tests for to leave the version out.
  const bool digits =
      !version.empty() && version.find_first_not_of("0123456789") == std::string_view::npos;
  return digits ? std::string(version) : "?";
}

}  // namespace

std::optional<bool> kernelLockdownOn(const fs::path& systemRoot) {
  const std::optional<std::string> text = platform::readFile(
      systemRoot / "sys/kernel/security/lockdown", nullptr, platform::kSmallForeignFileCap);
  if (!text) return std::nullopt;
  // The active mode stands in brackets. In "none [integrity] confidentiality" they are at 5 and
  // 15, so 9 characters from 6 give "integrity".
  const size_t open = text->find('[');
  // Searching from the opening bracket ignores a closing one before it. The 0 merely gives find()
  // a valid start; the next line returns when there was no opening bracket.
  const size_t close = text->find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  const std::string mode = text->substr(open + 1, close - open - 1);
  if (mode == "none") return false;
  if (mode == "integrity" || mode == "confidentiality") return true;
  // An unfamiliar mode is reported as unknown rather than guessed to be on or off.
  return std::nullopt;
}

std::optional<bool> diskEncryptedBelow(const fs::path& systemRoot, const fs::path& folder) {
  const std::optional<fs::path> device = blockDeviceOf(systemRoot, folder);
  // No device means the question stays open; a "no" is given after a device was found and the
  // search below it met no encryption.
  if (!device) return std::nullopt;
  std::set<std::string> visited;
  return encryptionAtOrBelow(systemRoot, *device, 0, visited);
}

std::optional<bool> firewallOn(const fs::path& systemRoot) {
  const std::optional<bool> ufw = ufwEnabled(systemRoot);
  const bool firewalldEnabled =
      isPresent(systemRoot / "etc/systemd/system/multi-user.target.wants/firewalld.service");
  if (ufw.value_or(false) || firewalldEnabled) return true;
  const bool firewalldInstalled =
      isPresent(systemRoot / "usr/lib/systemd/system/firewalld.service") ||
      isPresent(systemRoot / "lib/systemd/system/firewalld.service");
  // This tests whether ufw gave an answer at all, not what the answer was: a disabled ufw holds
  // false and still counts as installed. Either firewall being on has already returned above, so
  // what remains is off or, with neither installed, unknown.
  if (ufw || firewalldInstalled) return false;
  return std::nullopt;
}

VirusDatabase virusDatabase(const fs::path& systemRoot) {
  VirusDatabase database;
  std::optional<fs::path> newest;
  for (const char* name : {"daily.cld", "daily.cvd"}) {
    const fs::path file = systemRoot / "var/lib/clamav" / name;
    const std::optional<struct stat> status = platform::fileStatus(file);
    if (!status || !S_ISREG(status->st_mode)) continue;
    const Date modified = modificationDate(*status);
    // The newer of the two files wins; with equal times the first in the list, daily.cld, is kept.
    if (database.modified && modified <= *database.modified) continue;
    database.modified = modified;
    newest = file;
  }
  // Read after the loop, so version and date come from the same file.
  if (newest) database.version = databaseVersion(*newest);
  return database;
}

// Reads lines such as APT::Periodic::Unattended-Upgrade "1"; by cutting the semicolon first and
// the quotes after it, since the semicolon stands outside them. A later line replaces an earlier
// one.
std::optional<bool> unattendedUpgradesSetting(std::string_view aptConfigDump) {
  std::optional<std::string> value;
  for (std::string_view line : platform::splitDroppingEmpty(aptConfigDump, '\n')) {
    line = platform::trimmedView(line);
    // The key must be followed by a blank, so a longer key that merely begins with it is passed
    // over. The length is compared before that character is read.
    if (!line.starts_with(kUpdatesKey) || line.size() == kUpdatesKey.size() ||
        (line[kUpdatesKey.size()] != ' ' && line[kUpdatesKey.size()] != '\t'))
      continue;
    std::string_view rest = platform::trimmedView(line.substr(kUpdatesKey.size()));
    if (rest.ends_with(';')) rest.remove_suffix(1);
    value = std::string(platform::trimmedView(rest, " \t\""));
  }
  if (!value) return std::nullopt;
  if (*value == "always") return true;
  // Nine digits reach at most 999,999,999, which fits a 32-bit long, so std::stol below cannot
  // throw. Any other text counts as unknown.
  if (value->empty() || value->size() > 9 ||
      value->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stol(*value) > 0;
}

std::optional<bool> unattendedUpgradesOn() {
  const Shell::Output output = Shell::run("apt-config", {"dump"}, 10);
  if (!output.succeeded()) return std::nullopt;
  return unattendedUpgradesSetting(output.out);
}

// Begins with its own separator, so it can follow the signature text with or without a version in
// between.
std::string updatedPhrase(Date date, Date now) {
  return " · updated " + platform::relativeTimeText(date, now);
}

std::vector<PostureCheck> posture() {
  return posture("/", platform::homeFolder(), std::chrono::system_clock::now());
}

// Root, home folder and clock are parameters, so the file checks can be repeated on a prepared
// tree with a fixed time. The home path is used as given, not joined to the root.
std::vector<PostureCheck> posture(const fs::path& systemRoot, const fs::path& home, Date now) {
  const VirusDatabase database = virusDatabase(systemRoot);
  std::optional<bool> definitionsCurrent;
  // A version that cannot be read is left out rather than shown as a question mark.
  std::string definitions = "ClamAV's malware signatures";
  if (database.version != "?") definitions += " · version " + database.version;
  // Without a database file the optional stays empty, and the check ends as "couldn't tell"
  // instead of out of date.
  if (database.modified) {
    // A date in the future counts as current.
    definitionsCurrent = now - *database.modified < kFreshDefinitions;
    definitions += updatedPhrase(*database.modified, now);
  }

  // Run here rather than through unattendedUpgradesOn(), because the reason chosen below depends
  // on whether the command itself succeeded.
  const Shell::Output apt = Shell::run("apt-config", {"dump"}, 10);
  const std::optional<bool> updates =
      apt.succeeded() ? unattendedUpgradesSetting(apt.out) : std::nullopt;

  // Each check reads the system's own switch; none has a settings place this program can
  // open, so no check carries one. One that cannot tell says what it looked for.
  std::vector<PostureCheck> checks = {
      {"sip", "Kernel lockdown", kernelLockdownOn(systemRoot),
       "Stops anything — even with your password — from modifying the running kernel.",
       std::nullopt},
      {"filevault", "Disk encryption", diskEncryptedBelow(systemRoot, home),
       "Encrypts your disk, so a lost computer doesn't mean lost data.", std::nullopt},
      {"firewall", "Firewall", firewallOn(systemRoot),
       "Blocks unwanted incoming connections, important on public Wi-Fi.", std::nullopt},
      {"xprotect", "Malware signatures", definitionsCurrent, definitions, std::nullopt},
      {"updates", "Automatic security updates", updates, "Installs security updates automatically.",
       std::nullopt},
  };
  // Entry i of this array and of the next belongs to checks[i]. A check that is added or moved
  // needs the same change in both, or it shows another's reason or reads past the end.
  const std::string unknownWhy[] = {
      "/sys/kernel/security/lockdown is missing or names no mode",
      "no disk was found behind the file system of your home folder",
      "neither ufw nor firewalld is installed",
      "ClamAV's daily database is not in /var/lib/clamav",
      apt.succeeded() ? "apt-config sets no APT::Periodic::Unattended-Upgrade"
                      : "apt-config could not be run",
  };
  // A check that is off says what it read, so the warning has a reason beside it; stale
  // signatures already say how old they are.
  const std::string offWhy[] = {
      "the kernel's lockdown mode is none",
      "no encrypted (dm-crypt) device was found behind your home folder",
      "ufw is disabled and firewalld is not enabled",
      "",
      "APT::Periodic::Unattended-Upgrade is 0",
  };
  for (size_t i = 0; i < checks.size(); ++i) {
    // An empty optional does not equal true, so unknown checks go on to the wording below.
    if (checks[i].ok == true) continue;
    const bool unknown = !checks[i].ok.has_value();
    // The empty reason silences stale signatures alone; signatures whose state is unknown still
    // get their explanation.
    if (!unknown && offWhy[i].empty()) continue;
    std::string& detail = checks[i].detail;
    // Joins the reason as a new sentence. The signature text has no full stop, so it gets one:
    // "ClamAV's malware signatures. Couldn't tell: …".
    detail += detail.ends_with('.') ? " " : ". ";
    detail += unknown ? "Couldn't tell: " + unknownWhy[i] + "." : "It is off: " + offWhy[i] + ".";
  }
  return checks;
}

}  // namespace quillbay::ProtectionScanner
