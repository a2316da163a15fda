/*
 * Keeps the settings in memory and mirrors them to the user defaults. Loading fills the fields
 * directly and falls back to a default for a missing or mistyped key. The setters store the field,
 * emit its signal if the observed helper returns true, and then save; the pill's rest setting also
 * updates the pill itself. The stored keys differ from some field names, so load and the setter
 * must use the same key.
 */
#include "Quillbay/model/settings_state.h"

#include <cmath>

#include "Quillbay/base/observed.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/registered_defaults.h"
#include "core/platform/defaults.h"
#include "core/platform/paths.h"
#include "core/sessions/artifact_scanner.h"

namespace quillbay {

namespace {

// Typed reads: a value of another type counts as absent.
std::optional<bool> storedBool(const platform::DefaultsStore& defaults, std::string_view key) {
  // A stored 0 or 1 is a number, not a boolean, and so reads as absent.
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<double> storedNumber(const platform::DefaultsStore& defaults, std::string_view key) {
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::vector<std::string>> storedTextList(const platform::DefaultsStore& defaults,
                                                       std::string_view key) {
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& element : *value) {
    // One element that is not text discards the whole list, so the caller never gets part of it.
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

}  // namespace

SettingsState::SettingsState(PillState& pill, QObject* parent) : QObject(parent), pill_(pill) {}

void SettingsState::load() {
  auto defaults = platform::DefaultsStore::standard();
  // A stored empty list counts as present and stays empty; the default roots stand in only when
  // the key is absent or unusable.
  projectRoots_ = storedTextList(defaults, "projectRoots")
                      .value_or(ArtifactScanner::defaultRoots(platform::homeFolder().string()));
  pillResting_ = storedBool(defaults, "islandResting").value_or(true);
  trayShowsFree_ = storedBool(defaults, "menuBarShowsFree").value_or(false);
  pillEnabled_ = storedBool(defaults, "islandEnabled").value_or(true);
  lowSpaceAlertGB_ = storedNumber(defaults, "lowSpaceAlertGB").value_or(30);
}

void SettingsState::setPillResting(bool value) {
  if (observed::assign(pillResting_, value)) emit pillRestingChanged();
  platform::DefaultsStore::standard().set("islandResting", pillResting_);
  auto kind = pill_.activity().kind;
  // Only a pill that is idle is switched. Any other activity stays on show, and this setter
  // doesn't touch it.
  if (kind == PillActivity::Kind::hidden || kind == PillActivity::Kind::resting) {
    // Resting needs both the setting and a pill that isn't snoozed: switching the setting on
    // during a snooze leaves the pill hidden.
    pill_.setActivity(pillResting_ && !pill_.snoozed() ? PillActivity::resting()
                                                       : PillActivity::hidden());
  }
}

void SettingsState::setTrayShowsFree(bool value) {
  if (observed::assign(trayShowsFree_, value)) emit trayShowsFreeChanged();
  platform::DefaultsStore::standard().set("menuBarShowsFree", trayShowsFree_);
}

void SettingsState::setPillEnabled(bool value) {
  if (observed::assign(pillEnabled_, value)) emit pillEnabledChanged();
  platform::DefaultsStore::standard().set("islandEnabled", pillEnabled_);
}

void SettingsState::setLowSpaceAlertGB(double value) {
  if (observed::assign(lowSpaceAlertGB_, value)) emit lowSpaceAlertGBChanged();
  // JSON has no NaN or infinity; such a value is kept in the model only.
  if (std::isfinite(lowSpaceAlertGB_)) {
    platform::DefaultsStore::standard().set("lowSpaceAlertGB", lowSpaceAlertGB_);
  }
}

void SettingsState::setProjectRoots(std::vector<std::string> roots) {
  if (observed::assign(projectRoots_, std::move(roots))) emit projectRootsChanged();
  // Saves the field, not `roots`, which the line above has moved from.
  platform::DefaultsStore::standard().set("projectRoots", projectRoots_);
}

// A setting of 0.5 gives 500,000,000 bytes. A setting of 1e10 would be 1e19 bytes, beyond the
// 64-bit range, and gives 30,000,000,000 instead.
std::int64_t SettingsState::thresholdBytes() const {
  double bytes = lowSpaceAlertGB_ * 1e9;
  // 2^63 is the first double that does not fit.
  if (!std::isfinite(bytes) || bytes >= 9223372036854775808.0 || bytes < -9223372036854775808.0) {
    return 30'000'000'000;
  }
  return static_cast<std::int64_t>(bytes);
}

QStringList SettingsState::projectRootsList() const {
  return qtTextList(projectRoots_);
}

// Goes through setProjectRoots, so a write from QML is stored, announced and saved like one from
// C++.
void SettingsState::setProjectRootsList(const QStringList& roots) {
  std::vector<std::string> list;
  for (const auto& root : roots) list.push_back(root.toStdString());
  setProjectRoots(std::move(list));
}

}  // namespace quillbay
