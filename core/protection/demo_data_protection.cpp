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
  // The 92 fits the two capacities before it: 8'010 of 8'694 is 92.1 percent.
  report.battery = HealthReport::Battery{211, 8'694, 8'010, 92, "Normal"};
  report.pressure = HealthReport::Pressure::normal;
  // The same 3.1 GB as the swap in insights() and in the reading given to ledger(); the pages
  // disagree if only one is changed.
  report.swapUsed = 3'100'000'000;
  // Three days in seconds, 3 × 86'400.
  report.uptime = 259'200;
  report.thermal = HealthReport::Thermal::nominal;
  // The loaded qwen3:8b is the model the cleanup findings keep back for being in use, so the two
  // have to name the same one.
  report.memoryHolders = {
      {"Ollama", "qwen3:8b loaded", 5'600'000'000},
      {"Claude Code", "4 sessions", 910'000'000},
      {"Cursor", "11 processes", 640'000'000},
  };
  return report;
}

// One helper fills in what the rows share, such as the age of 30 days and both launch flags,
// leaving file, program, domain and usage to each row.
std::vector<StartupImpact::Row> startupItems() {
  // An autostart entry or a systemd unit, labelled by its file name.
  auto row = [](std::string file, std::string program, std::string domain,
                std::optional<StartupImpact::Usage> usage) {
    StartupItem item;
    // Cut out as a copy before the file path is moved into the item. With no slash, rfind() gives
    // npos and adding 1 wraps to 0, which keeps the whole string.
    std::string name = file.substr(file.rfind('/') + 1);
    // Cuts at the last dot only, so "com.spotify.Client.desktop" gives "com.spotify.Client".
    item.label = name.substr(0, name.rfind('.'));
    item.plist = std::move(file);
    item.program = std::move(program);
    item.runAtLoad = true;
    item.keepAlive = true;
    item.modified = ago(30 * kDay);
    item.domain = std::move(domain);
    return StartupImpact::Row{std::move(item), usage};
  };
  std::vector<StartupImpact::Row> rows;
  rows.push_back(row(detail::homePath(".config/autostart/figma-agent.desktop"),
                     "/opt/figma-agent/figma-agent", "User agent",
                     StartupImpact::Usage{1, 96'000'000, 410}));
  rows.push_back(row("/etc/systemd/system/docker.service", "/usr/bin/dockerd", "System daemon",
                     StartupImpact::Usage{1, 9'000'000, 33}));
  // No usage is given, so this row shows an item whose cost is unknown, which differs from a cost
  // of zero.
  rows.push_back(row(detail::homePath(".config/autostart/com.spotify.Client.desktop"),
                     "/usr/bin/flatpak", "User agent", std::nullopt));
  return rows;
}

std::vector<SecurityFinding> securityFindings() {
  SecurityFinding finding;
  // The id repeats the path below; keep the two equal when changing either.
  finding.id = "/etc/xdg/autostart/example-updater.desktop";
  finding.kind = SecurityFinding::Kind::startup;
  finding.title = "example-updater";
  finding.subtitle = "System agent · runs at login";
  finding.risk = Risk::medium;
  finding.reasons = {"Its program was deleted, so this entry does nothing but remains",
                     "Safe to remove"};
  finding.path = "/etc/xdg/autostart/example-updater.desktop";
  finding.removable = true;
  return {finding};
}

std::vector<ProtectionScanner::PostureCheck> posture() {
  // Plain character pointers let the table be a compile-time constant; the strings are made only
  // when the checks are built.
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
    // The literal true makes every check pass; a failing one would need a new column in the table.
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
    bool appStore;  // from Flathub
  };
  // Ages that are not whole days are written in seconds: 8'640 is 2 hours 24 minutes and 43'200 is
  // 12 hours.
  static constexpr Line kApps[] = {
      {"Kdenlive", "org.kde.kdenlive", 6'300, 2 * kDay, true},
      {"Android Studio", "com.google.AndroidStudio", 12'400, 8'640, true},
      {"Figma", "io.github.Figma_Linux.figma_linux", 610, 1 * kDay, false},
      {"Blender", "org.blender.Blender", 1'500, 210 * kDay, false},
      {"Spotify", "com.spotify.Client", 420, 43'200, false},
      {"Unity Hub", "com.unity.UnityHub", 980, 340 * kDay, false},
  };
  std::vector<InstalledApp> apps;
  for (const Line& line : kApps) {
    InstalledApp app;
    // Built from the bundle id for every row, including those not marked as coming from Flathub,
    // as in "/home/demo/.local/share/flatpak/app/org.blender.Blender".
    app.url = detail::homePath(std::string(".local/share/flatpak/app/") + line.bundleID);
    app.name = line.name;
    app.bundleID = line.bundleID;
    app.version = "1.0";
    // Decimal megabytes, multiplied in 64 bits: 12'400 becomes 12'400'000'000, which would not fit
    // in 32.
    app.bytes = line.megabytes * 1'000'000;
    app.lastUsed = ago(line.secondsSinceUse);
    app.isAppStore = line.appStore;
    apps.push_back(std::move(app));
  }
  return apps;
}

}  // namespace quillbay::DemoData
