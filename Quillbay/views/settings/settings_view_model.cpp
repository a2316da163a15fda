#include "Quillbay/views/settings/settings_view_model.h"

#include <QCoreApplication>

#include "Quillbay/desktop/login_item.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/views/settings/settings_rules.h"

namespace quillbay {

namespace {

// This launch's login item: a demo run's lives in the demo's folder, where it starts nothing.
LoginItem launchLoginItem(const LaunchOptions& launch, const QString& program) {
  if (auto folder = DataFolder::settingsFolder(launch)) {
    return LoginItem::inConfigFolder(*folder, program.toStdString());
  }
  return LoginItem::forUser(program.toStdString());
}

}  // namespace

SettingsViewModel::SettingsViewModel(QObject* parent)
    : SettingsViewModel(AppModel::forQml().modelServices().launch, parent) {}

SettingsViewModel::SettingsViewModel(LaunchOptions launch, QObject* parent)
    : QObject(parent),
      launch_(std::move(launch)),
      program_(QCoreApplication::applicationFilePath()) {}

double SettingsViewModel::lowSpaceMinimum() const {
  return kLowSpaceMinimumGB;
}
double SettingsViewModel::lowSpaceMaximum() const {
  return kLowSpaceMaximumGB;
}
double SettingsViewModel::lowSpaceStep() const {
  return kLowSpaceStepGB;
}
QString SettingsViewModel::versionText() const {
  return buildVersionText();
}

void SettingsViewModel::refreshLoginItem() {
  const bool enabled = launchLoginItem(launch_, program_).status() == LoginItemStatus::enabled;
  if (enabled == loginItem_) return;
  loginItem_ = enabled;
  emit loginChanged();
}

void SettingsViewModel::setLoginItem(bool on) {
  const LoginToggleOutcome outcome = quillbay::setLoginItem(launchLoginItem(launch_, program_), on);
  loginItem_ = outcome.loginItem;
  loginError_ = outcome.message.value_or(QString());
  if (loginError_.isEmpty() && DataFolder::settingsFolder(launch_)) {
    loginError_ = QStringLiteral(
        "Demo mode \u2014 the login item is only acted out (nothing on disk changed)");
  }
  // Always announced: the toggle flipped itself and must show the stored state again.
  emit loginChanged();
}

QString SettingsViewModel::lowSpaceLabel(double gigabytes) const {
  return quillbay::lowSpaceLabel(gigabytes);
}

}  // namespace quillbay
