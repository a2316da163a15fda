// The apps group of the App model: the reading of the installed applications and its
// result. QML reads it as App.apps. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <vector>

#include "Quillbay/model/phase.h"
#include "Quillbay/model/record_roles.h"
#include "core/scan/installed_apps.h"

namespace quillbay {

class AppsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  // The lists the pages repeat.
  Q_PROPERTY(quillbay::RecordListModel* apps READ appsList CONSTANT)

 public:
  using QObject::QObject;
  const Phase& appsPhase() const { return appsPhase_; }
  void setAppsPhase(Phase value);
  const std::vector<InstalledApp>& apps() const { return apps_; }
  RecordListModel* appsList() { return &appsList_; }

 signals:
  void appsPhaseChanged();
  void appsChanged();

 private:
  // Written by the scan run and the operations still to come.
  friend class ScanRun;
  void setApps(std::vector<InstalledApp> value);

  Phase appsPhase_;
  std::vector<InstalledApp> apps_;
  RecordList<InstalledApp> appsList_{[this]() -> const std::vector<InstalledApp>& { return apps_; },
                                     appRoles(), this};
};

}  // namespace quillbay
