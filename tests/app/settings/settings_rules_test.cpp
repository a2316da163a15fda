/*
 * Checks the rules behind the settings form: the low-space label and its limits, the version text,
 * and what the login switch shows after an attempt. Each rule turns plain values into a text or a
 * small struct, so tables of inputs cover it without a window or a change to the system's login
 * items.
 */
#include "Quillbay/views/settings/settings_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbay {
namespace {

TEST(LowSpaceSlider, LabelDropsTheFraction) {
  // The fraction is cut off, not rounded: 199.99 gives 199, not 200.
  const std::pair<double, const char*> cases[] = {{30.0, "Warn below 30 GB"},
                                                  {42.5, "Warn below 42 GB"},
                                                  {10, "Warn below 10 GB"},
                                                  {200, "Warn below 200 GB"},
                                                  {199.99, "Warn below 199 GB"}};
  for (const auto& [gb, text] : cases) EXPECT_EQ(lowSpaceLabel(gb).toStdString(), text);
  // NaN has no whole part to show, so the label falls back to 30 GB.
  EXPECT_EQ(lowSpaceLabel(std::numeric_limits<double>::quiet_NaN()).toStdString(),
            "Warn below 30 GB");
  EXPECT_EQ(kLowSpaceMinimumGB, 10);
  EXPECT_EQ(kLowSpaceMaximumGB, 200);
  EXPECT_EQ(kLowSpaceStepGB, 5);
}

TEST(VersionText, EmDashForAMissingPart) {
  struct Case {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    const char* text;
  };
  // A part that is absent and one that is an empty string read alike: both become the dash.
  const Case cases[] = {{QStringLiteral("1.0.0"), QStringLiteral("7"), "1.0.0 (7)"},
                        {QStringLiteral("1.0.0"), std::nullopt, "1.0.0 (—)"},
                        {QStringLiteral("1.0.0"), QString(), "1.0.0 (—)"},
                        {std::nullopt, std::nullopt, "— (—)"},
                        {std::nullopt, QStringLiteral("7"), "— (7)"}};
  for (const Case& c : cases) EXPECT_EQ(versionText(c.shortVersion, c.build).toStdString(), c.text);
}

TEST(VersionText, ThisBuildCarriesTheProjectVersion) {
  // The project declares no tweak number, so the build part is the em dash.
  EXPECT_EQ(buildVersionText().toStdString(), "1.0.0 (—)");
}

TEST(LoginToggle, OutcomeOfEachStatus) {
  struct Case {
    std::optional<std::string> error;
    LoginItemStatus status;
    bool on;
    std::optional<QString> message;
  };
  // The switch follows the status, not the error: a failed attempt that leaves the item enabled
  // shows on, with the message. When approval is required the switch is off and the approval hint
  // replaces any error text, as the "refused" case shows.
  const Case cases[] = {
      {std::nullopt, LoginItemStatus::enabled, true, std::nullopt},
      {std::nullopt, LoginItemStatus::notRegistered, false, std::nullopt},
      {"Permission denied", LoginItemStatus::notRegistered, false,
       QStringLiteral("The system didn't allow it: Permission denied")},
      {"Permission denied", LoginItemStatus::enabled, true,
       QStringLiteral("The system didn't allow it: Permission denied")},
      {std::nullopt, LoginItemStatus::requiresApproval, false,
       QStringLiteral("Approve Quillbay in Settings › General › Login Items.")},
      {"refused", LoginItemStatus::requiresApproval, false,
       QStringLiteral("Approve Quillbay in Settings › General › Login Items.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loginToggleOutcome(c.error, c.status), (LoginToggleOutcome{c.on, c.message}));
  }
}

}  // namespace
}  // namespace quillbay
