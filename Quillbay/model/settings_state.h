// The settings group of the App model: the fields saved in the user defaults. Every
// whole-value write stores the field by the observed rule and then saves its key, equal or
// not. QML reads it as App.settings. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace quillbay {

class PillState;

class SettingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(bool pillResting READ pillResting WRITE setPillResting NOTIFY pillRestingChanged)
  Q_PROPERTY(
      bool trayShowsFree READ trayShowsFree WRITE setTrayShowsFree NOTIFY trayShowsFreeChanged)
  Q_PROPERTY(bool pillEnabled READ pillEnabled WRITE setPillEnabled NOTIFY pillEnabledChanged)
  Q_PROPERTY(double lowSpaceAlertGB READ lowSpaceAlertGB WRITE setLowSpaceAlertGB NOTIFY
                 lowSpaceAlertGBChanged)
  Q_PROPERTY(QStringList projectRoots READ projectRootsList WRITE setProjectRootsList NOTIFY
                 projectRootsChanged)

 public:
  // Writing pillResting puts a resting or hidden pill to its new rest state.
  explicit SettingsState(PillState& pill, QObject* parent = nullptr);

  bool pillResting() const { return pillResting_; }
  void setPillResting(bool value);
  bool trayShowsFree() const { return trayShowsFree_; }
  void setTrayShowsFree(bool value);
  bool pillEnabled() const { return pillEnabled_; }
  void setPillEnabled(bool value);
  double lowSpaceAlertGB() const { return lowSpaceAlertGB_; }
  void setLowSpaceAlertGB(double value);
  const std::vector<std::string>& projectRoots() const { return projectRoots_; }
  void setProjectRoots(std::vector<std::string> roots);
  // The low-space threshold in bytes: lowSpaceAlertGB × 10⁹, fraction dropped; a setting
  // that is not finite or does not fit 64 bits as bytes counts as 30.
  std::int64_t thresholdBytes() const;

  // Loads every field from the user defaults (a value of another type counts as absent)
  // without saving or notifying; the model's start-up calls it.
  void load();

  QStringList projectRootsList() const;
  void setProjectRootsList(const QStringList& roots);

 signals:
  void pillRestingChanged();
  void trayShowsFreeChanged();
  void pillEnabledChanged();
  void lowSpaceAlertGBChanged();
  void projectRootsChanged();

 private:
  PillState& pill_;
  bool pillResting_ = true;
  bool trayShowsFree_ = false;
  bool pillEnabled_ = true;
  double lowSpaceAlertGB_ = 30;
  std::vector<std::string> projectRoots_;
};

}  // namespace quillbay
