// The view model of the settings form's "Coding sessions" section: whether Claude Code's hooks
// are installed, connecting and disconnecting them with the outcome in one line, and how
// many sessions were recorded (session_settings_rules.h), all through the core services. A
// harness run never reads or writes Claude Code's settings file. Main thread, as the section asks.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/core_services.h"

namespace quillbay {

class SessionSettingsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool connected READ connected NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QString button READ button NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(int recorded READ recorded NOTIFY changed)
  // Whether the connect sheet shows.
  Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY confirmingChanged)
  // The tool the hooks run ("<application folder>/quillbay-cli") and whether it may move.
  Q_PROPERTY(QString cliPath READ cliPath CONSTANT)
  Q_PROPERTY(bool stable READ stable CONSTANT)

 public:
  // QML's: the switches and core services the model was started with.
  explicit SessionSettingsViewModel(QObject* parent = nullptr);
  SessionSettingsViewModel(LaunchOptions launch, CoreServices& services, QObject* parent = nullptr);

  bool connected() const { return connected_; }
  QString label() const;
  QString button() const;
  bool buttonEnabled() const;
  QString caption() const;
  QString message() const { return message_.value_or(QString()); }
  int recorded() const { return recorded_; }
  bool confirming() const { return confirming_; }
  void setConfirming(bool value);
  QString cliPath() const { return QString::fromStdString(cliPath_); }
  bool stable() const { return stable_; }

  // Points the hooks at another tool path, stable or not (tests; the harness's sheet).
  void setToolPath(std::string cliPath, bool stable);

  // Harness runs ("--snapshots <folder>") and services that keep the hooks as they are.
  bool hooksLeftAlone() const;

  // Reads the hook state and counts the recorded sessions; the message stays.
  Q_INVOKABLE void refresh();
  // The sheet's "Add hooks": installs the hooks when the tool's place is stable, reports,
  // closes the sheet and refreshes. Does nothing while the hooks are left alone.
  Q_INVOKABLE void connectClaude();
  // Removes the hooks, reports and refreshes. Does nothing while the hooks are left alone.
  Q_INVOKABLE void disconnectClaude();

 signals:
  void changed();
  void confirmingChanged();

 private:
  LaunchOptions launch_;
  CoreServices& services_;
  std::filesystem::path home_;
  std::string cliPath_;
  bool stable_ = false;
  bool connected_ = false;
  int recorded_ = 0;
  bool confirming_ = false;
  std::optional<QString> message_;
};

}  // namespace quillbay
