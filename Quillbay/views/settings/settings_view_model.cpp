#include "Quillbay/views/settings/settings_view_model.h"

#include <QCoreApplication>

#include "Quillbay/desktop/login_item.h"
#include "Quillbay/views/settings/settings_rules.h"

namespace quillbay {

SettingsViewModel::SettingsViewModel(QObject* parent)
    : QObject(parent), program_(QCoreApplication::applicationFilePath()) {}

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
  const bool enabled =
      LoginItem::forUser(program_.toStdString()).status() == LoginItemStatus::enabled;
  if (enabled == loginItem_) return;
  loginItem_ = enabled;
  emit loginChanged();
}

void SettingsViewModel::setLoginItem(bool on) {
  const LoginToggleOutcome outcome =
      quillbay::setLoginItem(LoginItem::forUser(program_.toStdString()), on);
  loginItem_ = outcome.loginItem;
  loginError_ = outcome.message.value_or(QString());
  // Always announced: the toggle flipped itself and must show the stored state again.
  emit loginChanged();
}

QString SettingsViewModel::lowSpaceLabel(double gigabytes) const {
  return quillbay::lowSpaceLabel(gigabytes);
}

}  // namespace quillbay
