// What the QML tests cannot reach through QML: model states that only operations set (a
// running scan, findings with a ticked safe item), on the tests' own never-started model.
// Exposed to the tests as the context property "TestHooks". Main thread only.
#pragma once

#include <QObject>
#include <QTemporaryDir>

#include "Quillbay/model/app_model.h"
#include "tests/app/support/finding_builders.h"

class TestHooks : public QObject {
  Q_OBJECT
 public:
  explicit TestHooks(quillbay::AppModel& model) : model_(model) {
    // Writes of the user defaults (the welcome's `welcomed`) land in a folder of our own.
    if (config_.isValid()) qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
  }

  // The leftovers scan running (busy, Stop offered) or idle again.
  Q_INVOKABLE void setScanRunning(bool running) {
    model_.scan().setScanPhase(running ? quillbay::Phase::running(0.4, "Looking for caches")
                                       : quillbay::Phase::idle());
  }
  // One safe finding with its item ticked: the overview offers "Tidy the safe ones".
  Q_INVOKABLE void giveTickedSafeFinding() {
    using namespace quillbay::test;
    model_.scan().setFindings({findingOf(recipeOf("cache"), {2'000'000'000})});
    if (!model_.clean().tickedIds().count("/cache/0")) model_.review().toggleItem("/cache/0");
  }
  // An agent leftover of the AI category with two items, nothing ticked.
  Q_INVOKABLE void giveAgentLeftover() {
    using namespace quillbay::test;
    model_.scan().setFindings(
        {findingOf(recipeOf("agent.scratch", quillbay::RecipeCategory::ai), {3'000'000, 1'000'000})});
  }
  // Three installed applications: VLC, Figma and Visual Studio Code.
  Q_INVOKABLE void giveApps() {
    std::vector<quillbay::InstalledApp> apps;
    for (const char* name : {"VLC", "Figma", "Visual Studio Code"}) {
      quillbay::InstalledApp app;
      app.url = std::string("/opt/") + name + ".app";
      app.name = name;
      app.bundleID = std::string("org.example.") + name;
      app.bytes = 100'000'000;
      apps.push_back(std::move(app));
    }
    model_.apps().setApps(std::move(apps));
  }
  // A protection report: one defence off with a settings link, one removable startup item
  // worth a look with a path and a settings link, and one startup row.
  Q_INVOKABLE void giveProtectionReport() {
    quillbay::ProtectionScanner::PostureCheck check;
    check.id = "firewall";
    check.title = "Firewall";
    check.ok = false;
    check.detail = "Blocks incoming connections.";
    check.settingsURL = "https://example.org/firewall";
    model_.protection().setPosture({check});
    quillbay::SecurityFinding finding;
    finding.id = "agent";
    finding.title = "Agent";
    finding.subtitle = "User agent";
    finding.risk = quillbay::Risk::medium;
    finding.path = "/home/me/.config/autostart/agent.desktop";
    finding.removable = true;
    finding.settingsURL = "https://example.org/agent";
    model_.protection().setSecurity({finding});
    quillbay::StartupImpact::Row row;
    row.item.plist = "/etc/xdg/autostart/agent.desktop";
    row.item.label = "agent";
    row.item.program = "/usr/bin/agent";
    row.item.domain = "System agent";
    model_.protection().setStartupRows({row});
  }
  // Stored clean reports worth `bytes` in all (none for 0).
  Q_INVOKABLE void setClearedBytes(double bytes) {
    std::vector<quillbay::CleanReport> reports;
    if (bytes > 0) {
      reports.emplace_back();
      reports.back().estimated = static_cast<std::int64_t>(bytes);
    }
    model_.clean().setReports(std::move(reports));
  }
  // No findings, nothing ticked, no phase running.
  Q_INVOKABLE void reset() {
    for (const char* item : {"/cache/0", "/agent.scratch/0", "/agent.scratch/1"}) {
      if (model_.clean().tickedIds().count(item)) model_.review().toggleItem(item);
    }
    model_.scan().setFindings({});
    setScanRunning(false);
    model_.clean().setPendingSelections({});
    model_.protection().setPosture({});
    model_.protection().setSecurity({});
    model_.protection().setStartupRows({});
  }

 private:
  quillbay::AppModel& model_;
  QTemporaryDir config_;
};
