/*
 * Holds the section's state and carries its actions to the core services. Construction fixes the
 * home folder, tool path and its stability, then refresh() reads the connection and the session
 * count. Label, button and caption are worked out from connected_ at each read. Connecting and
 * disconnecting run through attempt(), store one outcome line and end in refresh(), whose
 * changed() announces the new message too.
 */
#include "Quillbay/views/settings/session_settings_view_model.h"

#include <QCoreApplication>
#include <exception>
#include <filesystem>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/settings/session_settings_rules.h"
#include "core/platform/paths.h"
#include "core/sessions/claude_hooks.h"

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
    // Only a failure on the settings file itself is reworded; errors about other paths keep their
    // own text. This handler must stand before the std::exception one, which would otherwise catch
    // these errors too.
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
    : SessionSettingsViewModel(AppModel::forQml().modelServices().launch,
                               AppModel::forQml().modelServices().core
                                   ? *AppModel::forQml().modelServices().core
                                   : CoreServices::real(),
                               parent) {}

// The services are held by reference and must outlive this object. stable_ is computed from
// cliPath_ and home_, so both must stay declared before it in the class.
SessionSettingsViewModel::SessionSettingsViewModel(LaunchOptions launch, CoreServices& services,
                                                   QObject* parent)
    : QObject(parent),
      launch_(std::move(launch)),
      services_(services),
      home_(platform::homeFolder()),
      cliPath_(hookToolPath(QCoreApplication::applicationDirPath()).toStdString()),
      stable_(isStableToolPath(cliPath_, home_.string())) {
  refresh();
}

bool SessionSettingsViewModel::hooksLeftAlone() const {
  return launch_.snapshots.has_value() || !services_.sessionHooksChangeable();
}

QString SessionSettingsViewModel::label() const {
  return sessionSection(connected_, hooksLeftAlone()).label;
}
QString SessionSettingsViewModel::button() const {
  return sessionSection(connected_, hooksLeftAlone()).button;
}
bool SessionSettingsViewModel::buttonEnabled() const {
  return sessionSection(connected_, hooksLeftAlone()).buttonEnabled;
}
QString SessionSettingsViewModel::caption() const {
  return sessionSection(connected_, hooksLeftAlone()).caption;
}

// Emits nothing, since both properties are CONSTANT to QML; call it before the page reads them.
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
  // In a harness run with unchangeable hooks the services are still asked, so the section can read
  // as connected while its button is disabled.
  connected_ = sessionsConnected(launch_.snapshots.has_value(), services_.sessionHooksChangeable(),
                                 [this] { return services_.sessionHooksInstalled(home_); });
  recorded_ = services_.recordedSessionCount();
  emit changed();
}

void SessionSettingsViewModel::connectClaude() {
  if (hooksLeftAlone() || !stable_) return;
  // The message is set before refresh() emits changed(). The sheet closes after a failure as well,
  // leaving the error in the message line.
  message_ =
      connectOutcome(attempt(home_, [this] { services_.connectSessionHooks(home_, cliPath_); }));
  setConfirming(false);
  refresh();
}

void SessionSettingsViewModel::disconnectClaude() {
  // Stability is not required here, because removing the hooks does not use the tool path.
  if (hooksLeftAlone()) return;
  message_ = disconnectOutcome(attempt(home_, [this] { services_.disconnectSessionHooks(home_); }));
  refresh();
}

}  // namespace quillbay
