/*
 * Checks where a CodeSignature gets its values: from the text of a codesign report, from a
 * dpkg-style package database, or from the remote a Flatpak application was installed from. The
 * report tests need no files, while the package and Flatpak tests build a file tree in a temporary
 * home and pass in a PackageDatabase that looks there. One test asks about the machine's own shell
 * and so asserts nothing about its team.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/md5.h"
#include "core/protection/protection_scanner.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {

// Captured from `codesign -dv --verbose=2` (standard error).
constexpr std::string_view kDeveloperReport =
    "Executable=/Applications/Tool.app/Contents/MacOS/Tool\n"
    "Identifier=com.example.tool\n"
    "Format=app bundle with Mach-O universal (x86_64 arm64)\n"
    "CodeDirectory v=20500 size=1234 flags=0x10000(runtime) hashes=27+7 location=embedded\n"
    "Signature size=8987\n"
    "Authority=Developer ID Application: Example Ltd (AB12CD34EF)\n"
    "Authority=Developer ID Certification Authority\n"
    "Authority=Apple Root CA\n"
    "Timestamp=3 Mar 2024 at 10:00:00\n"
    "Info.plist entries=22\n"
    "TeamIdentifier=AB12CD34EF\n"
    "Sealed Resources version=2 rules=13 files=40\n"
    "Internal requirements count=1 size=180\n";

constexpr std::string_view kAdhocReport =
    "Executable=/usr/local/bin/helper\n"
    "Identifier=helper\n"
    "CodeDirectory v=20400 size=500 flags=0x20002(adhoc,linker-signed) hashes=12+0\n"
    "Signature=adhoc\n"
    "Info.plist=not bound\n"
    "TeamIdentifier=not set\n";

TEST(CodesignReport, ReadsTheFirstAuthorityAndTheLastTeam) {
  struct Case {
    const char* name;
    std::string text;
    // For a missing file the report is ignored: the full developer text still gives an unsigned
    // result.
    bool exists;
    CodeSignature expected;
  };
  // Authorities run from the signer up to the root, which is why the first one counts. For the
  // team a later line replaces an earlier one, so T1 followed by "not set" leaves no team. An
  // empty report for an existing file still yields signed_, with nothing else known.
  const Case cases[] = {
      {"developer",
       std::string(kDeveloperReport),
       true,
       {true, false, "Developer ID Application: Example Ltd (AB12CD34EF)", "AB12CD34EF"}},
      {"ad hoc, team not set", std::string(kAdhocReport), true, {true, true, {}, {}}},
      {"team set, then not set",
       "Authority=A\nTeamIdentifier=T1\nTeamIdentifier=not set\n",
       true,
       {true, false, "A", {}}},
      {"not signed wins over everything",
       "/bin/x: code object is not signed at all\nAuthority=A\nTeamIdentifier=T\n",
       true,
       {false, false, {}, {}}},
      {"missing file", std::string(kDeveloperReport), false, {false, false, {}, {}}},
      {"unreadable: no report", "", true, {true, false, {}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseCodesignReport(c.text, c.exists), c.expected) << c.name;
  }
}

TEST(AppleAuthority, AcceptsOnlyApplesSigners) {
  EXPECT_TRUE(isAppleAuthority("Software Signing"));
  EXPECT_TRUE(isAppleAuthority("Apple Mac OS Application Signing"));
  EXPECT_FALSE(isAppleAuthority("Apple"));
  // Starting with the letters Apple is not enough, and neither is Apple further on in the text, as
  // the next line shows.
  EXPECT_FALSE(isAppleAuthority("AppleSeed Ltd"));
  EXPECT_FALSE(isAppleAuthority("Developer ID Application: Apple Fans"));
  EXPECT_FALSE(isAppleAuthority(std::nullopt));
}

TEST(CodeSignature, APackagedProgramHasItsPackageAsTeamAndNothingElseIsVouchedFor) {
  test::TempHome home;
  const std::string program = "#!/bin/sh\n";
  using platform::md5Hex;
  home.file("root/var/lib/dpkg/info/agent-tools.list", "/usr/bin/agent\n");
  // The .list file says which package owns the path; .md5sums holds the digest of its content,
  // with the path written without the leading slash.
  home.file("root/var/lib/dpkg/info/agent-tools.md5sums", md5Hex(program) + "  usr/bin/agent\n");
  const auto packaged = home.file("root/usr/bin/agent", program);
  // Same bytes as the packaged program, but at a path the package does not list, so it must get no
  // team.
  const auto loose = home.file("root/opt/agent", program);
  ::chmod(packaged.c_str(), 0755);
  ::chmod(loose.c_str(), 0755);
  // The files made here belong to the user running the test, so that user's id is passed along
  // with the root.
  const platform::PackageDatabase packages(home.path("root"), ::geteuid());

  EXPECT_EQ(codeSignature(packaged, packages), (CodeSignature{true, false, {}, "agent-tools"}));
  EXPECT_EQ(codeSignature(loose, packages), (CodeSignature{true, false, {}, {}}));
  EXPECT_EQ(codeSignature(home.path("root/usr"), packages), (CodeSignature{true, false, {}, {}}));
  // A path that does not exist gives the default value, unlike the folder above, which counts as
  // signed without a team.
  EXPECT_EQ(codeSignature(home.path("root/gone"), packages), CodeSignature{});
}

TEST(CodeSignature, ASystemProgramIsNeverTrusted) {
  // Whatever the machine's packages say of /bin/sh, no authority is ever claimed.
  const CodeSignature shell = codeSignature("/bin/sh");
  EXPECT_TRUE(shell.signed_);
  EXPECT_FALSE(shell.adhoc);
  EXPECT_EQ(shell.authority, std::nullopt);
}

// A Flatpak application is vouched for by the remote it was installed from; a folder that
// only looks like one (outside the installations) is not.
TEST(CodeSignature, AFlatpakApplicationIsSignedByItsRemote) {
  namespace fs = std::filesystem;
  test::TempHome home;
  // Nothing is put into this database, so the team names below can only come from the Flatpak
  // side.
  const platform::PackageDatabase packages(home.root() / "dpkg");
  const fs::path user = test::installFlatpak(home.path(".local/share/flatpak"),
                                             {"org.example.Editor", "Editor", "", "fedora"});
  const fs::path system =
      test::installFlatpak(home.systemFlatpak(), {"org.example.Viewer", "Viewer", "", "flathub"});
  const fs::path lookalike =
      test::installFlatpak(home.path("elsewhere"), {"org.example.Other", "Other", "", "evil"});
  const fs::path unreadable = test::installFlatpak(home.path(".local/share/flatpak"),
                                                   {"org.example.Broken", "Broken", "", "x"});
  // Without this file the remote can no longer be read, so the application ends up with no team
  // although it lies inside an installation.
  fs::remove(unreadable / "current/active/deploy");

  EXPECT_EQ(codeSignature(user, packages), (CodeSignature{true, false, std::nullopt, "fedora"}));
  EXPECT_EQ(codeSignature(system, packages), (CodeSignature{true, false, std::nullopt, "flathub"}));
  EXPECT_EQ(codeSignature(lookalike, packages),
            (CodeSignature{true, false, std::nullopt, std::nullopt}));
  EXPECT_EQ(codeSignature(unreadable, packages),
            (CodeSignature{true, false, std::nullopt, std::nullopt}));
  EXPECT_FALSE(isAppleAuthority(codeSignature(user, packages).authority));
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
