/*
 * Keeps the access flag and the card made from it in step, and runs the welcome's two buttons
 * through one shared dismissal that also stores the welcomed setting.
 */
#include "Quillbay/views/welcome/welcome_view_model.h"

#include <QGuiApplication>

#include "core/platform/defaults.h"
#include "core/scan/access.h"

namespace quillbay {

// card_ is built from hasAccess_, which works because hasAccess_ is declared before it.
WelcomeViewModel::WelcomeViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      scanRun_(model.scanRun()),
      app_(model),
      hasAccess_(Access::hasFullDiskAccess()),
      card_(accessCard(hasAccess_)) {
  // Without a QGuiApplication the cast gives null, and the access state stays as read here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive) refreshAccess();
    });
  }
}

void WelcomeViewModel::dismiss() {
  platform::DefaultsStore::standard().set("welcomed", true);
  app_.dismissWelcome();
}

void WelcomeViewModel::startFirstScan() {
  // Once the welcome is away (it fades for a moment), a second press starts nothing.
  if (!navigation_.showWelcome()) return;
  dismiss();
  scanRun_.startScan();
  emit scanRequested();
}

void WelcomeViewModel::notNow() {
  if (!navigation_.showWelcome()) return;
  dismiss();
}

void WelcomeViewModel::refreshAccess() {
  const bool access = Access::hasFullDiskAccess();
  if (access == hasAccess_) return;
  hasAccess_ = access;
  // The card must be replaced before the signal, since bindings read it again on accessChanged.
  card_ = accessCard(hasAccess_);
  emit accessChanged();
}

}  // namespace quillbay
