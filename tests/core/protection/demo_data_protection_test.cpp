// The demo's protection and applications values: health, startup items with their cost, the
// one finding, the six passing checks and the six applications, against their tables.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/protection/demo_data.h"
#include "tests/support/golden.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

TEST(DemoProtection, HealthReport) {
  // Fields not set here keep their defaults, so the comparison of the whole report also covers
  // them.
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
  // Checked apart from the equality because it is a verdict computed from the battery values, not
  // a stored one.
  EXPECT_FALSE(health.battery->needsAttention());

  // The loaded model is the one the findings keep back.
  bool kept = false;
  // Looks through the kept items of all findings, and one match is enough. It ties the "qwen3:8b
  // loaded" memory entry above to the model that cleanup holds back because it is loaded.
  for (const Finding& finding : DemoData::findings()) {
    for (const FindingItem& item : finding.kept) kept = kept || item.label == "qwen3:8b";
  }
  EXPECT_TRUE(kept);
}

TEST(DemoProtection, StartupItemsWithTheirUsage) {
  // Holds just what differs between the entries. The values they share are filled in when the
  // expected item is built.
  struct Row {
    std::string file;
    std::string label;
    std::string program;
    std::string domain;
    // Absent for the Spotify entry, which must then have no usage at all rather than a usage of
    // zeros.
    std::optional<StartupImpact::Usage> usage;
  };
  const std::vector<Row> rows = {
      {"/home/demo/.config/autostart/figma-agent.desktop", "figma-agent",
       "/opt/figma-agent/figma-agent", "User agent", StartupImpact::Usage{1, 96'000'000, 410}},
      {"/etc/systemd/system/docker.service", "docker", "/usr/bin/dockerd", "System daemon",
       StartupImpact::Usage{1, 9'000'000, 33}},
      {"/home/demo/.config/autostart/com.spotify.Client.desktop", "com.spotify.Client",
       "/usr/bin/flatpak", "User agent", std::nullopt},
  };
  const std::vector<StartupImpact::Row> items = DemoData::startupItems();
  ASSERT_EQ(items.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // All three entries share both true flags and a date 2'592'000 seconds, or 30 days, before
    // now.
    const StartupItem expected{rows[i].file,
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
  // The id is the path of the desktop file, the same value that is set as path below.
  expected.id = "/etc/xdg/autostart/example-updater.desktop";
  expected.kind = SecurityFinding::Kind::startup;
  expected.title = "example-updater";
  expected.subtitle = "System agent · runs at login";
  expected.risk = Risk::medium;
  expected.reasons = {"Its program was deleted, so this entry does nothing but remains",
                      "Safe to remove"};
  expected.path = "/etc/xdg/autostart/example-updater.desktop";
  expected.removable = true;
  // Comparing with a one-element vector also proves that there is no second finding.
  EXPECT_EQ(DemoData::securityFindings(), std::vector<SecurityFinding>{expected});
}

// One check per block: its id, then each field; texts quoted, an absent value "none".
std::string postureDump(const std::vector<ProtectionScanner::PostureCheck>& checks) {
  // The layout has to match the golden file byte for byte, so a change to a label, an indent or a
  // line break here needs the same change there.
  std::ostringstream out;
  for (const ProtectionScanner::PostureCheck& check : checks) {
    out << check.id << "\n";
    out << "  title: " << test::quoted(check.title) << "\n";
    // Three outcomes: passed, failed, or no answer. Testing the optional first keeps a missing
    // answer from being written as "false".
    out << "  ok: " << (check.ok ? (*check.ok ? "true" : "false") : "none") << "\n";
    out << "  detail: " << test::quoted(check.detail) << "\n";
    // Quoting keeps a real text "none" apart from an absent URL, which is written without quotes.
    out << "  settingsURL: " << (check.settingsURL ? test::quoted(*check.settingsURL) : "none")
        << "\n";
  }
  return out.str();
}

TEST(DemoProtection, SixPassingPostureChecks) {
  const std::optional<std::string> golden =
      test::goldenText("tests/core/protection/golden/demo_posture.txt");
  // Fatal, because the golden text is dereferenced next. An unreadable file is thus reported as
  // such and not as a difference in content.
  ASSERT_TRUE(golden) << "cannot read the golden file";
  EXPECT_EQ(postureDump(DemoData::posture()), *golden);
}

TEST(DemoProtection, SixApplicationsInTableOrder) {
  struct Row {
    std::string name;
    std::string bundleID;
    std::int64_t bytes;
    std::int64_t lastUsedAge;
    bool appStore;
  };
  // The order is the table's own: Kdenlive with 6.3 GB stands before Android Studio with 12.4 GB,
  // so neither size nor name decides it.
  const std::vector<Row> rows = {
      {"Kdenlive", "org.kde.kdenlive", 6'300'000'000, 172'800, true},
      {"Android Studio", "com.google.AndroidStudio", 12'400'000'000, 8'640, true},
      {"Figma", "io.github.Figma_Linux.figma_linux", 610'000'000, 86'400, false},
      {"Blender", "org.blender.Blender", 1'500'000'000, 18'144'000, false},
      {"Spotify", "com.spotify.Client", 420'000'000, 43'200, false},
      {"Unity Hub", "com.unity.UnityHub", 980'000'000, 29'376'000, false},
  };
  const std::vector<InstalledApp> apps = DemoData::installedApps();
  ASSERT_EQ(apps.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    InstalledApp expected;
    // Flatpak applications of the demo user's own installation.
    expected.url = "/home/demo/.local/share/flatpak/app/" + rows[i].bundleID;
    expected.name = rows[i].name;
    expected.bundleID = rows[i].bundleID;
    expected.version = "1.0";
    expected.bytes = rows[i].bytes;
    // The ages range from 8'640 seconds, or 2 hours 24 minutes, for Android Studio to 29'376'000
    // seconds, or 340 days, for Unity Hub.
    expected.lastUsed = DemoData::now() - seconds(rows[i].lastUsedAge);
    expected.isAppStore = rows[i].appStore;
    expected.isApple = false;
    EXPECT_EQ(apps[i], expected) << rows[i].name;
  }
}

}  // namespace
}  // namespace quillbay
