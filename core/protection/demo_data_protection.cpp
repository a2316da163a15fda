// The demo's protection and applications pages: the machine's health, three startup items
// with their cost, one finding worth a look, five passing posture checks and six installed
// applications.
#include <string>
#include <utility>

#include "core/protection/demo_data.h"
#include "core/protection/demo_data_values.h"

namespace quillbay::DemoData {

using detail::ago;
using detail::kDay;

HealthReport health() {
  HealthReport report;
  report.battery = HealthReport::Battery{211, 8'694, 8'010, 92, "Normal"};
  report.pressure = HealthReport::Pressure::normal;
  report.swapUsed = 3'100'000'000;
  report.uptime = 259'200;
  report.thermal = HealthReport::Thermal::nominal;
  report.memoryHolders = {
      {"Ollama", "qwen3:8b loaded", 5'600'000'000},
      {"Claude Code", "4 sessions", 910'000'000},
      {"Cursor", "11 processes", 640'000'000},
  };
  return report;
}

std::vector<StartupImpact::Row> startupItems() {
  auto row = [](std::string label, std::string program, std::string domain,
                std::optional<StartupImpact::Usage> usage) {
    StartupItem item;
    item.plist = "/Library/LaunchAgents/" + label + ".plist";
    item.label = std::move(label);
    item.program = std::move(program);
    item.runAtLoad = true;
    item.keepAlive = true;
    item.modified = ago(30 * kDay);
    item.domain = std::move(domain);
    return StartupImpact::Row{std::move(item), usage};
  };
  std::vector<StartupImpact::Row> rows;
  rows.push_back(row("com.figma.agent", "/Applications/Figma.app/Contents/MacOS/figma_agent",
                     "User agent", StartupImpact::Usage{1, 96'000'000, 410}));
  rows.push_back(row("com.docker.vmnetd", "/Library/PrivilegedHelperTools/com.docker.vmnetd",
                     "System daemon", StartupImpact::Usage{1, 9'000'000, 33}));
  rows.push_back(row("com.spotify.webhelper",
                     "/Applications/Spotify.app/Contents/MacOS/SpotifyWebHelper", "User agent",
                     std::nullopt));
  return rows;
}

std::vector<SecurityFinding> securityFindings() {
  SecurityFinding finding;
  finding.id = "/Library/LaunchAgents/com.example.updater.plist";
  finding.kind = SecurityFinding::Kind::startup;
  finding.title = "com.example.updater";
  finding.subtitle = "System agent · runs at login";
  finding.risk = Risk::medium;
  finding.reasons = {"Its program was deleted, so this entry does nothing but remains",
                     "Safe to remove"};
  finding.path = "/Library/LaunchAgents/com.example.updater.plist";
  finding.removable = true;
  return {finding};
}

std::vector<ProtectionScanner::PostureCheck> posture() {
  struct Line {
    const char* id;
    const char* title;
    const char* detail;
  };
  // "rsr" is the demo's own key for the security-responses check.
  static constexpr Line kChecks[] = {
      {"sip", "Kernel lockdown",
       "Stops anything — even with your password — from modifying the running kernel."},
      {"filevault", "Disk encryption",
       "Encrypts your disk, so a lost computer doesn't mean lost data."},
      {"firewall", "Firewall", "Blocks unwanted incoming connections, important on public Wi-Fi."},
      {"xprotect", "Malware signatures", "ClamAV's malware signatures · updated 2 days ago"},
      {"rsr", "Automatic security updates", "Installs security updates automatically."},
  };
  std::vector<ProtectionScanner::PostureCheck> checks;
  for (const Line& line : kChecks) {
    checks.push_back({line.id, line.title, true, line.detail, std::nullopt});
  }
  return checks;
}

std::vector<InstalledApp> installedApps() {
  struct Line {
    const char* name;
    const char* bundleID;
    std::int64_t megabytes;
    std::int64_t secondsSinceUse;  // days since use × 86,400
    bool appStore;
    bool apple;
  };
  static constexpr Line kApps[] = {
      {"Final Cut Pro", "com.apple.FinalCut", 6'300, 2 * kDay, true, true},
      {"Xcode", "com.apple.dt.Xcode", 12'400, 8'640, true, true},
      {"Figma", "com.figma.Desktop", 610, 1 * kDay, false, false},
      {"Blender", "org.blenderfoundation.blender", 1'500, 210 * kDay, false, false},
      {"Spotify", "com.spotify.client", 420, 43'200, false, false},
      {"Unity Hub", "com.unity3d.unityhub", 980, 340 * kDay, false, false},
  };
  std::vector<InstalledApp> apps;
  for (const Line& line : kApps) {
    InstalledApp app;
    app.url = std::string("/Applications/") + line.name + ".app";
    app.name = line.name;
    app.bundleID = line.bundleID;
    app.version = "1.0";
    app.bytes = line.megabytes * 1'000'000;
    app.lastUsed = ago(line.secondsSinceUse);
    app.isAppStore = line.appStore;
    app.isApple = line.apple;
    apps.push_back(std::move(app));
  }
  return apps;
}

}  // namespace quillbay::DemoData
