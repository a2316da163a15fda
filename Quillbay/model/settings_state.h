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
  Q_PROPERTY(
      bool islandResting READ islandResting WRITE setIslandResting NOTIFY islandRestingChanged)
  Q_PROPERTY(bool menuBarShowsFree READ menuBarShowsFree WRITE setMenuBarShowsFree NOTIFY
                 menuBarShowsFreeChanged)
  Q_PROPERTY(
      bool islandEnabled READ islandEnabled WRITE setIslandEnabled NOTIFY islandEnabledChanged)
  Q_PROPERTY(double lowSpaceAlertGB READ lowSpaceAlertGB WRITE setLowSpaceAlertGB NOTIFY
                 lowSpaceAlertGBChanged)
  Q_PROPERTY(QStringList projectRoots READ projectRootsList WRITE setProjectRootsList NOTIFY
                 projectRootsChanged)

 public:
  // Writing islandResting puts a resting or hidden pill to its new rest state.
  explicit SettingsState(PillState& pill, QObject* parent = nullptr);

  bool islandResting() const { return islandResting_; }
  void setIslandResting(bool value);
  bool menuBarShowsFree() const { return menuBarShowsFree_; }
  void setMenuBarShowsFree(bool value);
  bool islandEnabled() const { return islandEnabled_; }
  void setIslandEnabled(bool value);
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
  void islandRestingChanged();
  void menuBarShowsFreeChanged();
  void islandEnabledChanged();
  void lowSpaceAlertGBChanged();
  void projectRootsChanged();

 private:
  PillState& pill_;
  bool islandResting_ = true;
  bool menuBarShowsFree_ = false;
  bool islandEnabled_ = true;
  double lowSpaceAlertGB_ = 30;
  std::vector<std::string> projectRoots_;
};

}  // namespace quillbay
