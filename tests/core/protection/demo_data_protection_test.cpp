// The demo's protection and applications values: health, startup items with their cost, the
// one finding, the six passing checks and the six applications, against their tables.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/protection/demo_data.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

TEST(DemoProtection, HealthReport) {
  HealthReport expected;
  expected.battery = HealthReport::Battery{211, 8'694, 8'010, 92, "Normal"};
  expected.pressure = HealthReport::Pressure::normal;
  expected.swapUsed = 3'100'000'000;
  expected.uptime = 259'200;
  expected.thermal = HealthReport::Thermal::nominal;
  expected.memoryHolders = {
      {"Ollama", "qwen3:8b loaded", 5'600'000'000},
      {"Claude Code", "4 sessions", 910'000'000},
      {"Cursor", "11 processes", 640'000'000},
  };
  const HealthReport health = DemoData::health();
  EXPECT_EQ(health, expected);
  EXPECT_FALSE(health.battery->needsAttention());

  // The loaded model is the one the findings keep back.
  bool kept = false;
  for (const Finding& finding : DemoData::findings()) {
    for (const FindingItem& item : finding.kept) kept = kept || item.label == "qwen3:8b";
  }
  EXPECT_TRUE(kept);
}

TEST(DemoProtection, StartupItemsWithTheirUsage) {
  struct Row {
    std::string label;
    std::string program;
    std::string domain;
    std::optional<StartupImpact::Usage> usage;
  };
  const std::vector<Row> rows = {
      {"com.figma.agent", "/Applications/Figma.app/Contents/MacOS/figma_agent", "User agent",
       StartupImpact::Usage{1, 96'000'000, 410}},
      {"com.docker.vmnetd", "/Library/PrivilegedHelperTools/com.docker.vmnetd", "System daemon",
       StartupImpact::Usage{1, 9'000'000, 33}},
      {"com.spotify.webhelper", "/Applications/Spotify.app/Contents/MacOS/SpotifyWebHelper",
       "User agent", std::nullopt},
  };
  const std::vector<StartupImpact::Row> items = DemoData::startupItems();
  ASSERT_EQ(items.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StartupItem expected{"/Library/LaunchAgents/" + rows[i].label + ".plist",
                               rows[i].label,
                               rows[i].program,
                               true,
                               true,
                               DemoData::now() - seconds(2'592'000),
                               rows[i].domain};
    EXPECT_EQ(items[i].item, expected) << rows[i].label;
    EXPECT_EQ(items[i].usage, rows[i].usage) << rows[i].label;
  }
}

TEST(DemoProtection, OneRemovableStartupFinding) {
  SecurityFinding expected;
  expected.id = "/Library/LaunchAgents/com.example.updater.plist";
  expected.kind = SecurityFinding::Kind::startup;
  expected.title = "com.example.updater";
  expected.subtitle = "System agent · runs at login";
  expected.risk = Risk::medium;
  expected.reasons = {"Its program was deleted, so this entry does nothing but remains",
                      "Safe to remove"};
  expected.path = "/Library/LaunchAgents/com.example.updater.plist";
  expected.removable = true;
  EXPECT_EQ(DemoData::securityFindings(), std::vector<SecurityFinding>{expected});
}

TEST(DemoProtection, SixPassingPostureChecks) {
  const std::vector<std::vector<std::string>> rows = {
      {"sip", "System Integrity Protection",
       "Stops anything — even with your password — from modifying the system itself."},
      {"gatekeeper", "Gatekeeper", "Only opens apps from the App Store and identified developers."},
      {"filevault", "FileVault", "Encrypts your disk, so a lost computer doesn't mean lost data."},
      {"firewall", "Firewall", "Blocks unwanted incoming connections, important on public Wi-Fi."},
      {"xprotect", "XProtect definitions",
       "Apple's built-in malware signatures · updated 2 days ago"},
      {"rsr", "Automatic security responses",
       "Installs Apple's security responses and system files automatically."},
  };
  std::vector<ProtectionScanner::PostureCheck> expected;
  for (const auto& row : rows) expected.push_back({row[0], row[1], true, row[2], std::nullopt});
  EXPECT_EQ(DemoData::posture(), expected);
}

TEST(DemoProtection, SixApplicationsInTableOrder) {
  struct Row {
    std::string name;
    std::string bundleID;
    std::int64_t bytes;
    std::int64_t lastUsedAge;
    bool appStore;
    bool apple;
  };
  const std::vector<Row> rows = {
      {"Final Cut Pro", "com.apple.FinalCut", 6'300'000'000, 172'800, true, true},
      {"Xcode", "com.apple.dt.Xcode", 12'400'000'000, 8'640, true, true},
      {"Figma", "com.figma.Desktop", 610'000'000, 86'400, false, false},
      {"Blender", "org.blenderfoundation.blender", 1'500'000'000, 18'144'000, false, false},
      {"Spotify", "com.spotify.client", 420'000'000, 43'200, false, false},
      {"Unity Hub", "com.unity3d.unityhub", 980'000'000, 29'376'000, false, false},
  };
  const std::vector<InstalledApp> apps = DemoData::installedApps();
  ASSERT_EQ(apps.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    InstalledApp expected;
    expected.url = "/Applications/" + rows[i].name + ".app";
    expected.name = rows[i].name;
    expected.bundleID = rows[i].bundleID;
    expected.version = "1.0";
    expected.bytes = rows[i].bytes;
    expected.lastUsed = DemoData::now() - seconds(rows[i].lastUsedAge);
    expected.isAppStore = rows[i].appStore;
    expected.isApple = rows[i].apple;
    EXPECT_EQ(apps[i], expected) << rows[i].name;
  }
}

}  // namespace
}  // namespace quillbay
