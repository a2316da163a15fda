/*
 * Checks the order sortFindings gives to hand-made findings, then runs scan() over a temporary
 * home with a system folder beside it. App findings come from the list passed in, while startup
 * items, extensions and policy files are found on disk, and scan() returns them all as one list of
 * SecurityFinding. A test leaves the sources it is not about empty, so it can expect an exact
 * number of findings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/protection/protection_scanner.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {
namespace fs = std::filesystem;

// The kind and the remaining fields are the same for all findings made here, so a sort can tell
// them apart only by risk, title and their place in the input.
SecurityFinding finding(std::string id, Risk risk, std::string title) {
  return SecurityFinding{std::move(id),
                         SecurityFinding::Kind::app,
                         std::move(title),
                         "",
                         risk,
                         {},
                         std::nullopt,
                         false,
                         std::nullopt};
}

std::vector<std::string> ids(const std::vector<SecurityFinding>& findings) {
  std::vector<std::string> result;
  for (const SecurityFinding& f : findings) result.push_back(f.id);
  return result;
}

// Makes nothing on disk, so each test decides whether the app's path exists. The name is moved
// first and then read back from result.name to build the bundle ID, because the parameter must not
// be read after the move.
InstalledApp app(const fs::path& url, std::string name, bool isApple = false,
                 bool isAppStore = false) {
  InstalledApp result;
  result.url = url;
  result.name = std::move(name);
  result.bundleID = "com.example." + result.name;
  result.isApple = isApple;
  result.isAppStore = isAppStore;
  return result;
}

TEST(SortFindings, HigherRiskFirstThenTitlesDescendingStable) {
  // The ids trace the sort. "high" leads by risk despite its title "A", the medium ones follow
  // with titles c, c, b, a, and "c" stays before "c2" because equal titles keep their input order.
  // The title written as e plus a combining accent is compared in composed form; compared code
  // point by code point as written, its plain "e" would put it after "f".
  std::vector<SecurityFinding> findings{
      finding("b", Risk::medium, "b"),
      finding("a", Risk::medium, "a"),
      finding("low", Risk::low, "zz"),
      finding("c", Risk::medium, "c"),
      finding("high", Risk::high, "A"),
      finding("c2", Risk::medium, "c"),
      finding("decomposed", Risk::info, "e\u0301"),
      finding("f", Risk::info, "f"),
  };
  sortFindings(findings);
  // The composed "é" (U+00E9) sorts after "f", so it comes first.
  EXPECT_EQ(ids(findings),
            (std::vector<std::string>{"high", "c", "c2", "b", "a", "low", "decomposed", "f"}));
}

TEST(ProtectionScan, NothingToFindGivesNothing) {
  test::TempHome home;
  // The system folder is never created here, so scan() also has to cope with a root that does not
  // exist.
  EXPECT_TRUE(scan(home.home().string(), {}, home.root() / "system").empty());
}

TEST(ProtectionScan, StartupFindingsShowTheProgramBelowHomeWithATilde) {
  test::TempHome home;
  const std::string homeText = home.home().string();
  const fs::path program = home.file("bin/agent", "x");
  const fs::path neighbour = home.root() / "homer/bin/agent";  // shares home's text prefix
  fs::create_directories(neighbour.parent_path());
  std::ofstream(neighbour) << "x";
  // The unit's file name without its extension becomes the title, "agent". The property list
  // further down has no Label, and its title keeps the full file name.
  const fs::path unit = home.file(".config/systemd/user/agent.service",
                                  "[Service]\nExecStart=" + program.string() + "\n");
  home.file(".config/systemd/user/near.service",
            "[Service]\nExecStart=" + neighbour.string() + "\n");
  home.file(".config/systemd/user/empty.service", "[Service]\n");
  home.file(
      "Library/LaunchAgents/com.example.gone.plist",
      "<plist><dict><key>Program</key><string>" + homeText + "/gone/agent</string></dict></plist>");

  // Keyed by title so that the checks do not depend on order. Two findings with one title would
  // collapse into one entry, which the count of four below would reveal.
  std::map<std::string, SecurityFinding> byTitle;
  for (SecurityFinding& f : scan(homeText, {}, home.root() / "system")) byTitle[f.title] = f;
  ASSERT_EQ(byTitle.size(), 4u);

  const SecurityFinding& agent = byTitle.at("agent");
  EXPECT_EQ(agent.id, unit.string());
  EXPECT_EQ(agent.kind, SecurityFinding::Kind::startup);
  EXPECT_EQ(agent.subtitle, "User agent · ~/bin/agent");
  EXPECT_EQ(agent.path, unit.string());
  EXPECT_TRUE(agent.removable);
  EXPECT_EQ(agent.settingsURL, std::nullopt);  // no settings place to open here
  // The home prefix may be shortened only at a folder boundary. Replacing the bare text would turn
  // this path into "~r/bin/agent".
  EXPECT_EQ(byTitle.at("near").subtitle, "User agent · " + neighbour.string());
  EXPECT_EQ(byTitle.at("empty").subtitle, "User agent · no program");
  EXPECT_EQ(byTitle.at("empty").reasons, std::vector<std::string>{"Has no program to run"});

  // The program this item names was never created. It is still shown with the tilde, and its risk
  // is low.
  const SecurityFinding& gone = byTitle.at("com.example.gone.plist");
  EXPECT_EQ(gone.subtitle, "User agent · ~/gone/agent");
  EXPECT_EQ(gone.risk, Risk::low);
}

TEST(ProtectionScan, AppsCanBeUnwantedAndUnsignedApartFromAppleAndTheStore) {
  test::TempHome home;
  const fs::path present = home.folder("Applications/Builder.app");
  const fs::path missing = home.path("Applications/MacKeeper 5.app");
  // Just the first app gives findings, and it gives two: it is known as unwanted, and it counts as
  // unsigned. Builder has a folder on disk and is not reported. Store and Notes have none either,
  // but their App Store and Apple flags exempt them.
  const std::vector<InstalledApp> apps{
      app(missing, "mackeeper 5"),
      app(present, "Builder"),
      app(home.path("Applications/Store.app"), "Store", false, true),
      app(home.path("Applications/Notes.app"), "Notes", true, false),
  };
  const std::vector<SecurityFinding> findings =
      scan(home.home().string(), apps, home.root() / "system");

  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, missing.string());
  EXPECT_EQ(findings[0].risk, Risk::high);
  EXPECT_EQ(findings[0].subtitle, "Potentially unwanted app");
  EXPECT_EQ(findings[0].reasons,
            std::vector<std::string>{"Known for scare-tactic warnings and aggressive upselling"});
  // Both findings are about the same path, so the prefix keeps their ids distinct.
  EXPECT_EQ(findings[1].id, "sig:" + missing.string());
  EXPECT_EQ(findings[1].risk, Risk::medium);
  EXPECT_EQ(findings[1].subtitle, "Unsigned app");
  EXPECT_EQ(
      findings[1].reasons,
      (std::vector<std::string>{"Not signed by an identified developer, so nothing vouches for it",
                                "Fine if you built it yourself or trust where it came from"}));
  EXPECT_EQ(findings[1].path, missing.string());
  EXPECT_TRUE(findings[1].removable);
}

}  // namespace
}  // namespace quillbay::ProtectionScanner

namespace quillbay::ProtectionScanner {
namespace {

TEST(ProtectionScan, ExtensionsAndPolicyFilesBecomeFindings) {
  test::TempHome home;
  // The finding is tied to the version folder, not to the extension's folder above it: both id and
  // path point here.
  const fs::path version =
      home.folder(".config/google-chrome/Default/Extensions/abcdefghijklmnopabcdefghijklmnop/1.2");
  home.file(
      ".config/google-chrome/Default/Extensions/abcdefghijklmnopabcdefghijklmnop/1.2/"
      "manifest.json",
      R"({"name": "Coupons", "permissions": ["<all_urls>", "cookies", "history"]})");
  const fs::path root = home.root() / "system";
  const fs::path policy = root / "etc/opt/chrome/policies/managed/corp.json";
  fs::create_directories(policy.parent_path());
  // An empty object is enough, since the presence of a policy file is what gets reported and not
  // its contents.
  std::ofstream(policy) << "{}";

  const std::vector<SecurityFinding> findings = scan(home.home().string(), {}, root);
  ASSERT_EQ(findings.size(), 2u);
  // The positions are fixed by the sort: the extension is high and the policy file medium.
  const SecurityFinding& extension = findings[0];
  EXPECT_EQ(extension.id, version.string());
  EXPECT_EQ(extension.kind, SecurityFinding::Kind::extensionItem);
  EXPECT_EQ(extension.title, "Coupons");
  EXPECT_EQ(extension.subtitle, "Chrome extension");
  EXPECT_EQ(extension.risk, Risk::high);
  // Access to all sites gets a reason of its own, while cookies and history are joined into one
  // sentence.
  EXPECT_EQ(extension.reasons,
            (std::vector<std::string>{"Can read and change every website you visit",
                                      "Can access your cookies, your browsing history",
                                      "Not installed from a web store"}));
  EXPECT_EQ(extension.path, version.string());
  EXPECT_FALSE(extension.removable);

  const SecurityFinding& profile = findings[1];
  EXPECT_EQ(profile.id, "profile:" + policy.string());
  EXPECT_EQ(profile.kind, SecurityFinding::Kind::profile);
  EXPECT_EQ(profile.title, policy.string());
  EXPECT_EQ(profile.subtitle, "Configuration profile");
  EXPECT_EQ(profile.risk, Risk::medium);
  // The location appears in the id and the title only, and path stays empty.
  EXPECT_EQ(profile.path, std::nullopt);
  EXPECT_EQ(profile.settingsURL, std::nullopt);  // no settings place to open here
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
