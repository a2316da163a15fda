// The settings form's computed texts and its login toggle's rule: the low-space slider's
// range and label, the version line, and what the form shows after switching the login
// item. Pure functions; any thread.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "Quillbay/desktop/login_item.h"

namespace quillbay {

// The slider's range and step, in gigabytes.
inline constexpr double kLowSpaceMinimumGB = 10;
inline constexpr double kLowSpaceMaximumGB = 200;
inline constexpr double kLowSpaceStepGB = 5;

// "Warn below <threshold with its fraction dropped> GB"; a threshold that is not a finite
// number reads as the default 30, as the model's alert takes it.
QString lowSpaceLabel(double gigabytes);

// "<short version> (<build>)", an em dash standing in for a part that is missing or empty.
QString versionText(const std::optional<QString>& shortVersion,
                    const std::optional<QString>& build);

// The version line of this build: the project's version from CMake and its tweak number as
// the build, when the project gives one.
QString buildVersionText();

// What the form shows after switching the login item on or off.
struct LoginToggleOutcome {
  bool loginItem = false;          // the toggle: the item is enabled
  std::optional<QString> message;  // the line under the toggle, in amber

  bool operator==(const LoginToggleOutcome&) const = default;
};

// The toggle follows `status` (read after the change). A failure gives "The system didn't allow
// it: <error>"; an item waiting for approval replaces that with the approval sentence.
LoginToggleOutcome loginToggleOutcome(const std::optional<std::string>& error,
                                      LoginItemStatus status);

// Switches the item on or off and reads its status back.
LoginToggleOutcome setLoginItem(const LoginItem& item, bool on);

}  // namespace quillbay
