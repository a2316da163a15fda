// The settings form's view model: the login item's toggle and the line under it, the low-space
// slider's range and label and the version line. The other toggles bind App.settings and
// Sound directly. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "Quillbay/model/core_services.h"

namespace quillbay {

class SettingsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loginItem READ loginItem NOTIFY loginChanged)
  Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)
  Q_PROPERTY(double lowSpaceMinimum READ lowSpaceMinimum CONSTANT)
  Q_PROPERTY(double lowSpaceMaximum READ lowSpaceMaximum CONSTANT)
  Q_PROPERTY(double lowSpaceStep READ lowSpaceStep CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)

 public:
  // QML's: the core services the model was started with.
  explicit SettingsViewModel(QObject* parent = nullptr);
  explicit SettingsViewModel(CoreServices& services, QObject* parent = nullptr);

  // The program the autostart entry starts; this executable unless set.
  void setProgram(const QString& program) { program_ = program; }
  bool loginItem() const { return loginItem_; }
  QString loginError() const { return loginError_; }
  double lowSpaceMinimum() const;
  double lowSpaceMaximum() const;
  double lowSpaceStep() const;
  QString versionText() const;

  // Reads whether the autostart entry is enabled; the line under the toggle stays.
  Q_INVOKABLE void refreshLoginItem();
  // Writes or removes the entry, then shows what the system reports, or the services' note
  // when the entry starts nothing.
  Q_INVOKABLE void setLoginItem(bool on);
  // "Warn below <n> GB".
  Q_INVOKABLE QString lowSpaceLabel(double gigabytes) const;

 signals:
  void loginChanged();

 private:
  CoreServices& services_;
  QString program_;
  bool loginItem_ = false;
  QString loginError_;
};

}  // namespace quillbay
