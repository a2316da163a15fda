#include "Quillbay/views/settings/session_settings_view_model.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/settings/session_settings_rules.h"
#include "core/platform/paths.h"
#include "core/protection/demo_data.h"
#include "core/sessions/claude_hooks.h"
#include "core/sessions/session_store.h"

namespace quillbay {

namespace {

// The error's own words; a settings file that cannot be read gets the sentence of a file
// that cannot be taken apart, with the system's reason in its brackets.
template <class Action>
std::optional<std::string> attempt(const std::filesystem::path& home, Action action) {
  try {
    action();
    return std::nullopt;
  } catch (const std::filesystem::filesystem_error& error) {
    if (error.path1() == ClaudeHooks::settingsFile(home)) {
      return ClaudeHooks::HookError(error.code().message()).what();
    }
    return error.what();
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace

SessionSettingsViewModel::SessionSettingsViewModel(QObject* parent)
    : SessionSettingsViewModel(AppModel::forQml().modelServices().launch, parent) {}

SessionSettingsViewModel::SessionSettingsViewModel(LaunchOptions launch, QObject* parent)
    : QObject(parent),
      launch_(std::move(launch)),
      home_(platform::homeFolder()),
      cliPath_(hookToolPath(QCoreApplication::applicationDirPath()).toStdString()),
      stable_(isStableToolPath(cliPath_, home_.string())) {
  refresh();
}

bool SessionSettingsViewModel::isDemoRun() const {
  return launch_.demo || launch_.snapshots.has_value();
}

QString SessionSettingsViewModel::label() const {
  return sessionSection(connected_, isDemoRun()).label;
}
QString SessionSettingsViewModel::button() const {
  return sessionSection(connected_, isDemoRun()).button;
}
bool SessionSettingsViewModel::buttonEnabled() const {
  return sessionSection(connected_, isDemoRun()).buttonEnabled;
}
QString SessionSettingsViewModel::caption() const {
  return sessionSection(connected_, isDemoRun()).caption;
}

void SessionSettingsViewModel::setToolPath(std::string cliPath, bool stable) {
  cliPath_ = std::move(cliPath);
  stable_ = stable;
}

void SessionSettingsViewModel::setConfirming(bool value) {
  if (confirming_ == value) return;
  confirming_ = value;
  emit confirmingChanged();
}

void SessionSettingsViewModel::refresh() {
  const bool demoRun = isDemoRun();
  const bool demo = launch_.demo;
  connected_ = sessionsConnected(demoRun, demo, !demoRun && ClaudeHooks::isInstalled(home_));
  if (demo) {
    const auto sessions = DemoData::sessions();
    recorded_ = static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const auto& s) {
      return s.source == SessionRecord::Source::recorded;
    }));
  } else {
    recorded_ = static_cast<int>(SessionStore::all().size());
  }
  emit changed();
}

void SessionSettingsViewModel::connectClaude() {
  if (isDemoRun() || !stable_) return;
  message_ = connectOutcome(attempt(
      home_, [this] { ClaudeHooks::install(home_, cliPath_, std::chrono::system_clock::now()); }));
  setConfirming(false);
  refresh();
}

void SessionSettingsViewModel::disconnectClaude() {
  if (isDemoRun()) return;
  message_ = disconnectOutcome(
      attempt(home_, [this] { ClaudeHooks::uninstall(home_, std::chrono::system_clock::now()); }));
  refresh();
}

}  // namespace quillbay
