/*
 * Caches the login item's state and the line under its toggle, and passes the slider and version
 * values through from the settings rules. Both login methods build the item anew from program_, so
 * a program set later counts from the next call. Construction doesn't read the status: the toggle
 * reads off until refreshLoginItem or setLoginItem has run.
 */
#include "Quillbay/views/settings/settings_view_model.h"

#include <QCoreApplication>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/desktop/login_item.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/settings/settings_rules.h"

namespace quillbay {

// services_ is a reference, so the chosen services must outlive this object.
SettingsViewModel::SettingsViewModel(QObject* parent)
    : SettingsViewModel(AppModel::forQml().modelServices().core
                            ? *AppModel::forQml().modelServices().core
                            : CoreServices::real(),
                        parent) {}

SettingsViewModel::SettingsViewModel(CoreServices& services, QObject* parent)
    : QObject(parent), services_(services), program_(QCoreApplication::applicationFilePath()) {}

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
      services_.loginItem(program_.toStdString()).status() == LoginItemStatus::enabled;
  // Returning here keeps repeated refreshes from signalling when nothing changed.
  if (enabled == loginItem_) return;
  loginItem_ = enabled;
  emit loginChanged();
}

void SettingsViewModel::setLoginItem(bool on) {
  // The qualified name reaches the free function, which the member of the same name hides.
  const LoginToggleOutcome outcome =
      quillbay::setLoginItem(services_.loginItem(program_.toStdString()), on);
  loginItem_ = outcome.loginItem;
  loginError_ = outcome.message.value_or(QString());
  if (loginError_.isEmpty()) {
    // The note is asked for only when the line is empty, so a failure or approval message wins.
    if (auto note = services_.loginItemNote()) loginError_ = qtText(*note);
  }
  // Always announced: the toggle flipped itself and must show the stored state again.
  emit loginChanged();
}

QString SettingsViewModel::lowSpaceLabel(double gigabytes) const {
  return quillbay::lowSpaceLabel(gigabytes);
}

}  // namespace quillbay
