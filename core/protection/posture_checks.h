// Posture checks: whether the machine's own defences are on. Each reading comes from the
// system's files below a root folder ("/" normally, a fake tree in tests): kernel lockdown,
// disk encryption under the home folder, the firewall's settings, the age of ClamAV's
// database; the update setting comes from `apt-config dump` through the command runner.
// Nothing is changed and nothing fails: what cannot be read is unknown. Thread-safe.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/protection/protection_types.h"

namespace quillbay::ProtectionScanner {

// The five checks, always in the order sip (kernel lockdown), filevault (disk encryption),
// firewall, xprotect (malware signatures), updates, for this machine, the user's home folder and
// the current time. Blocking: reads files and waits for `apt-config` (at most 10 s). Never fails.
// A check that cannot tell ends its detail with "Couldn't tell: " and the file or tool it
// looked for.
std::vector<PostureCheck> posture();

// The same with the system's files taken below `systemRoot`, the disk check made for the file
// system holding `home`, and ages measured against `now`.
std::vector<PostureCheck> posture(const std::filesystem::path& systemRoot,
                                  const std::filesystem::path& home, Date now);

// " · updated " followed by how long ago `date` was, seen from `now` ("2 days ago").
std::string updatedPhrase(Date date, Date now);

// --- The readings behind the checks ----------------------------------------------------

// Kernel lockdown (sys/kernel/security/lockdown): on for the modes "integrity" and
// "confidentiality", off for "none"; unknown when the file is missing or names no mode.
std::optional<bool> kernelLockdownOn(const std::filesystem::path& systemRoot);

// Whether a dm-crypt mapping lies at or below the block device of the file system holding
// `folder` (following each device's slaves down through LVM and the like). Off when that
// device was found without one; unknown when no block device is behind the file system
// (tmpfs, network or container file systems) or it cannot be found below `systemRoot`.
// Integrity-only targets (dm-verity, dm-integrity) do not count as encryption.
std::optional<bool> diskEncryptedBelow(const std::filesystem::path& systemRoot,
                                       const std::filesystem::path& folder);

// ufw enabled, else firewalld enabled at boot: on. Off when either is installed and neither
// is enabled; unknown when neither is there.
std::optional<bool> firewallOn(const std::filesystem::path& systemRoot);

// ClamAV's daily signature database (var/lib/clamav/daily.cld or daily.cvd, the newer of
// the two): its version from the file's header ("?" when unreadable) and its modification
// time (absent when there is no database).
struct VirusDatabase {
  std::string version = "?";
  std::optional<Date> modified;

  bool operator==(const VirusDatabase&) const = default;
};
VirusDatabase virusDatabase(const std::filesystem::path& systemRoot);

// Definitions younger than this count as current.
inline constexpr std::chrono::seconds kFreshDefinitions{3'888'000};

// Whether apt installs updates unattended: the APT::Periodic::Unattended-Upgrade setting of
// an `apt-config dump` text. On for a positive number of days or "always", off for 0;
// unknown when the setting is missing or holds anything else.
std::optional<bool> unattendedUpgradesSetting(std::string_view aptConfigDump);

// Runs `apt-config dump` (10 s) and reads the setting above; unknown when it cannot run.
std::optional<bool> unattendedUpgradesOn();

}  // namespace quillbay::ProtectionScanner
