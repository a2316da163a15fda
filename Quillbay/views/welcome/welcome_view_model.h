// The first-run welcome's view model: the access card for the folder access state read when
// the welcome appeared (and again whenever the application becomes active), and the
// welcome's two buttons, which write `welcomed` before they put the welcome away. Main
// thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>

#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/welcome/welcome_rules.h"

namespace quillbay {

class WelcomeViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Face face READ face NOTIFY accessChanged)
  Q_PROPERTY(QString accessSymbol READ accessSymbol NOTIFY accessChanged)
  Q_PROPERTY(QString accessTitle READ accessTitle NOTIFY accessChanged)
  Q_PROPERTY(QString accessBody READ accessBody NOTIFY accessChanged)

 public:
  // Every folder can be measured, or some private folders are skipped.
  enum Face { FullAccess, SomeSkipped };
  Q_ENUM(Face)

  explicit WelcomeViewModel(QObject* parent = nullptr)
      : WelcomeViewModel(AppModel::forQml(), parent) {}
  explicit WelcomeViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return hasAccess_ ? FullAccess : SomeSkipped; }
  bool hasAccess() const { return hasAccess_; }
  QString accessSymbol() const { return card_.symbol; }
  QString accessTitle() const { return card_.title; }
  QString accessBody() const { return card_.body; }

  // "Start my first scan": welcomed, the welcome away, then the scan.
  Q_INVOKABLE void startFirstScan();
  // "Not now": welcomed and the welcome away; no scan.
  Q_INVOKABLE void notNow();

 signals:
  void accessChanged();
  // "Start my first scan" asked the model for its scan.
  void scanRequested();

 private:
  NavigationState& navigation_;
  ScanRun& scanRun_;
  AppModel& app_;

  // Reads the access state again (the application became active).
  void refreshAccess();
  void dismiss();

  bool hasAccess_ = true;
  AccessCard card_;
};

}  // namespace quillbay
