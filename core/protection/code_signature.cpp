// Code signatures: the package database's reading on this platform, and the parser of a
// `codesign` report.
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/file_status.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/protection/protection_scanner.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;

CodeSignature codeSignature(const fs::path& path) {
  // One database per process: its file lists are read once, on the first question.
  static const platform::PackageDatabase packages;
  return codeSignature(path, packages);
}

CodeSignature codeSignature(const fs::path& path, const platform::PackageDatabase& packages) {
  if (!platform::fileStatus(path)) return CodeSignature{};
  // Flatpak verifies what it installs against its remote's key: the remote vouches for it.
  if (platform::flatpakInstallationOf(path, platform::homeFolder())) {
    const std::string origin =
        platform::flatpakAppDetails(path, path.lexically_normal().filename().string()).origin;
    return CodeSignature{.signed_ = true,
                         .adhoc = false,
                         .authority = {},
                         .teamID = origin.empty() ? std::nullopt : std::optional(origin)};
  }
  if (auto package = packages.verifiedOwner(path)) {
    return CodeSignature{.signed_ = true, .adhoc = false, .authority = {}, .teamID = package};
  }
  // What cannot be vouched for reads like a program whose signature cannot be read.
  return CodeSignature{.signed_ = true, .adhoc = false, .authority = {}, .teamID = {}};
}

CodeSignature parseCodesignReport(std::string_view text, bool fileExists) {
  if (text.find("not signed at all") != std::string_view::npos || !fileExists) {
    return CodeSignature{};
  }
  CodeSignature signature{.signed_ = true,
                          .adhoc = text.find("Signature=adhoc") != std::string_view::npos,
                          .authority = {},
                          .teamID = {}};
  constexpr std::string_view kAuthority = "Authority=";
  constexpr std::string_view kTeam = "TeamIdentifier=";
  for (std::string_view line : platform::splitDroppingEmpty(text, '\n')) {
    if (line.starts_with(kAuthority) && !signature.authority) {
      signature.authority = std::string(line.substr(kAuthority.size()));
    } else if (line.starts_with(kTeam)) {
      const std::string_view team = line.substr(kTeam.size());
      signature.teamID =
          team == "not set" ? std::nullopt : std::optional<std::string>(std::string(team));
    }
  }
  return signature;
}

bool isAppleAuthority(const std::optional<std::string>& authority) {
  return authority && (*authority == "Software Signing" || authority->starts_with("Apple "));
}

}  // namespace quillbay::ProtectionScanner
