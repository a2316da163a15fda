/*
 * Builds a throwaway root folder with browser policy files and checks which paths
 * configurationProfiles() reports from it. The first test mixes files that count with ones that do
 * not, and compares the whole ordered result. The second covers a root with no policy folders at
 * all.
 */
#include "core/protection/configuration_profiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {

namespace fs = std::filesystem;

TEST(ConfigurationProfiles, PolicyFilesNoPackageShips) {
  test::TempHome home;
  const fs::path root = home.folder("root");
  // Shipped by a package: not a finding.
  home.file("root/var/lib/dpkg/info/chromium-common:amd64.list",
            "/etc/chromium/policies\n/etc/chromium/policies/managed\n"
            "/etc/chromium/policies/managed/default.json\n");
  home.file("root/etc/chromium/policies/managed/default.json", "{}");
  // Dropped in by something else.
  home.file("root/etc/chromium/policies/managed/zz-extensions.json",
            R"({"ExtensionInstallForcelist": []})");
  home.file("root/etc/chromium/policies/managed/a-proxy.json", R"({"ProxyMode": "fixed_servers"})");
  // A dot file is left out of the expected list even though its name ends in .json.
  home.file("root/etc/chromium/policies/managed/.hidden.json", "{}");
  // A folder and a FIFO with .json names must be skipped too, so the name alone does not make a
  // finding.
  home.folder("root/etc/chromium/policies/managed/folder.json");
  ASSERT_EQ(::mkfifo((root / "etc/chromium/policies/managed/fifo.json").c_str(), 0600), 0);
  home.file("root/etc/opt/chrome/policies/managed/corp.json", "{}");
  home.file("root/etc/firefox/policies/policies.json", R"({"policies": {}})");
  // Recommended policies only suggest a setting.
  home.file("root/etc/opt/chrome/policies/recommended/r.json", "{}");

  // Order counts: Chrome, Chromium, then Firefox, and by name within a folder, so a-proxy.json
  // comes first although it was written after zz-extensions.json.
  const std::vector<std::string> expected = {
      (root / "etc/opt/chrome/policies/managed/corp.json").string(),
      (root / "etc/chromium/policies/managed/a-proxy.json").string(),
      (root / "etc/chromium/policies/managed/zz-extensions.json").string(),
      (root / "etc/firefox/policies/policies.json").string(),
  };
  EXPECT_EQ(configurationProfiles(root, platform::PackageDatabase(root, ::geteuid())), expected);
}

TEST(ConfigurationProfiles, NothingWithoutPolicyFolders) {
  test::TempHome home;
  const fs::path root = home.folder("root");
  EXPECT_TRUE(configurationProfiles(root, platform::PackageDatabase(root)).empty());
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
