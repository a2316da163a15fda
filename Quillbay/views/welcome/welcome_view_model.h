// The first-run welcome's adapter: the access card for the folder access state read when
// the welcome appeared (and again whenever the application becomes active), and the
// welcome's two buttons, which write `welcomed` before they put the welcome away. Main
// thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Quillbay/model/app_model.h"
#include "Quillbay/views/welcome/welcome_card.h"

namespace quillbay {

class WelcomeViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quillbay::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString accessSymbol READ accessSymbol NOTIFY accessChanged)
  Q_PROPERTY(bool accessAccent READ accessAccent NOTIFY accessChanged)
  Q_PROPERTY(QString accessTitle READ accessTitle NOTIFY accessChanged)
  Q_PROPERTY(QString accessBody READ accessBody NOTIFY accessChanged)
  Q_PROPERTY(QString headline READ headline CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)

 public:
  explicit WelcomeViewModel(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  bool hasAccess() const { return hasAccess_; }
  QString accessSymbol() const { return card_.symbol; }
  bool accessAccent() const { return card_.accentTint; }
  QString accessTitle() const { return card_.title; }
  QString accessBody() const { return card_.body; }
  QString headline() const { return welcomeHeadline(); }
  QString text() const { return welcomeText(); }

  // "Start my first scan": welcomed, the welcome away, then the scan.
  Q_INVOKABLE void startFirstScan();
  // "Not now": welcomed and the welcome away; no scan.
  Q_INVOKABLE void notNow();
  // Reads the access state again (the application became active).
  void refreshAccess();

  // Writes `welcomed` = true to the application's user defaults.
  static void markWelcomed();

 signals:
  void modelChanged();
  void accessChanged();
  // "Start my first scan" asked the model for its scan.
  void scanRequested();

 private:
  void dismiss();

  QPointer<AppModel> model_;
  bool hasAccess_ = true;
  AccessCard card_;
};

}  // namespace quillbay
