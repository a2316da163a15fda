// The apps group of the App model: the reading of the installed applications and its
// result. QML reads it as App.apps. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <optional>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/scan/installed_apps.h"

namespace quillbay {

class AppsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  // Whether the uninstall sheet shows, for chosen().
  Q_PROPERTY(bool showUninstallSheet READ showUninstallSheet NOTIFY chosenChanged)

 public:
  using QObject::QObject;
  const Phase& appsPhase() const { return appsPhase_; }
  void setAppsPhase(Phase value);
  const std::vector<InstalledApp>& apps() const { return apps_; }
  // The application whose uninstall sheet is open; setting one opens the sheet.
  const std::optional<InstalledApp>& chosen() const { return chosen_; }
  void setChosen(std::optional<InstalledApp> value);
  bool showUninstallSheet() const { return chosen_.has_value(); }

 signals:
  void appsPhaseChanged();
  void appsChanged();
  void chosenChanged();

 public:
  // Written by the scan run and the apps reading.
  void setApps(std::vector<InstalledApp> value);

 private:
  Phase appsPhase_;
  std::vector<InstalledApp> apps_;
  std::optional<InstalledApp> chosen_;
};

}  // namespace quillbay
