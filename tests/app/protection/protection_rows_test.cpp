/*
 * Checks how one posture check or security finding becomes the data that a tile or row draws:
 * marks, tints, symbols, badge text and which buttons show. The tests fill a plain input struct,
 * call a conversion function and read the returned view, so no widget is created. Link buttons
 * depend on the URL being usable, while whether a link opens on this system is a separate question
 * put to opensOnThisSystem at the end.
 */
#include "Quillbay/views/protection/protection_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbay {
namespace {

// A well-formed link whose scheme this system does not open. It still earns a button in the tests
// below, which separates having a link from being able to open it.
constexpr const char* kSettingsURL = "x-apple.systempreferences:com.apple.preference.security";

TEST(PostureTile, MarkTintAndTurnOnButton) {
  struct Case {
    std::optional<bool> ok;
    std::optional<std::string> url;
    const char* mark;
    StatusTint tint;
    bool button;
  };
  // The three states of ok pick the mark and tint. The button needs ok to be false and the URL to
  // be valid: a good link gives none when ok is unset or true, and a missing, empty or malformed
  // link gives none even when ok is false.
  const Case cases[] = {
      {std::nullopt, kSettingsURL, "questionmark", StatusTint::secondary, false},
      {false, kSettingsURL, "exclamationmark", StatusTint::amber, true},
      {false, std::nullopt, "exclamationmark", StatusTint::amber, false},
      {false, "not a url", "exclamationmark", StatusTint::amber, false},
      {false, "", "exclamationmark", StatusTint::amber, false},
      {true, kSettingsURL, "checkmark", StatusTint::mint, false},
  };
  for (const Case& c : cases) {
    const PostureTileView tile = postureTile({"id", "Title", c.ok, "detail", c.url});
    EXPECT_EQ(tile.mark.toStdString(), c.mark);
    EXPECT_EQ(tile.tint, c.tint);
    EXPECT_EQ(tile.showsTurnOn, c.button) << c.url.value_or("(none)");
  }
  EXPECT_EQ(turnOnInSettingsTitle().toStdString(), "Turn on in Settings");
}

TEST(SecurityRow, TrashButtonNeedsARemovableRiskyFinding) {
  struct Case {
    Risk risk;
    bool removable;
    bool trash;
  };
  // Two conditions must both hold: removable, and a risk of low or above. Trusted and info fail on
  // risk although removable; the last two rows fail on removable alone.
  const Case cases[] = {{Risk::trusted, true, false}, {Risk::info, true, false},
                        {Risk::low, true, true},      {Risk::medium, true, true},
                        {Risk::high, true, true},     {Risk::high, false, false},
                        {Risk::low, false, false}};
  for (const Case& c : cases) {
    SecurityFinding finding;
    finding.risk = c.risk;
    finding.removable = c.removable;
    EXPECT_EQ(securityRow(finding).showsTrash, c.trash)
        << static_cast<int>(c.risk) << " " << c.removable;
  }
}

TEST(SecurityRow, FinderAndSettingsButtonsFollowPathAndURL) {
  struct Case {
    std::optional<std::string> path;
    std::optional<std::string> url;
    bool reveal;
    bool settings;
  };
  // Path and URL act independently. The space in the host makes the fourth URL invalid, so that
  // row keeps reveal but loses settings, while the web link shows settings without a path.
  const Case cases[] = {{"/x", kSettingsURL, true, true},
                        {std::nullopt, std::nullopt, false, false},
                        {std::nullopt, "https://example.com/help", false, true},
                        {"/x", "http://exa mple.com", true, false},
                        {"/x", "", true, false}};
  for (const Case& c : cases) {
    SecurityFinding finding;
    finding.path = c.path;
    finding.settingsURL = c.url;
    const SecurityRowView row = securityRow(finding);
    EXPECT_EQ(row.showsReveal, c.reveal);
    EXPECT_EQ(row.showsSettings, c.settings) << c.url.value_or("(none)");
  }
  EXPECT_EQ(showInFilesHelp().toStdString(), "Show in Files");
  EXPECT_EQ(openInSettingsHelp().toStdString(), "Open in Settings");
  EXPECT_EQ(moveToTrashHelp().toStdString(), "Move to Trash");
}

TEST(SecurityRow, HighlightAndGradientByRiskAndSymbolByKind) {
  SecurityFinding finding;
  finding.risk = Risk::high;
  EXPECT_TRUE(securityRow(finding).highlighted);
  EXPECT_EQ(securityRow(finding).gradient, Risk::high);
  finding.risk = Risk::medium;
  EXPECT_FALSE(securityRow(finding).highlighted);
  EXPECT_EQ(securityRow(finding).gradient, Risk::medium);
  // Low borrows the gradient of info, unlike medium and high, which keep their own.
  finding.risk = Risk::low;
  EXPECT_EQ(securityRow(finding).gradient, Risk::info);

  using Kind = SecurityFinding::Kind;
  const std::pair<Kind, const char*> symbols[] = {{Kind::startup, "power"},
                                                  {Kind::profile, "gearshape.2"},
                                                  {Kind::extensionItem, "puzzlepiece.extension"},
                                                  {Kind::app, "app.dashed"},
                                                  {Kind::posture, "shield"}};
  // Risk stays low throughout this loop and only kind changes, so the symbol is seen to come from
  // kind.
  for (const auto& [kind, symbol] : symbols) {
    finding.kind = kind;
    EXPECT_EQ(securityRow(finding).symbol.toStdString(), symbol);
  }
}

TEST(RiskBadge, UpperCaseTitleAndTint) {
  const std::tuple<Risk, const char*, RiskTint> cases[] = {
      {Risk::trusted, "TRUSTED", RiskTint::mint},
      {Risk::info, "INFO", RiskTint::secondary},
      {Risk::low, "LOW", RiskTint::secondary},
      {Risk::medium, "WORTH A LOOK", RiskTint::rose},
      {Risk::high, "SUSPICIOUS", RiskTint::amber}};
  for (const auto& [risk, text, tint] : cases) {
    EXPECT_EQ(riskBadgeText(risk).toStdString(), text);
    EXPECT_EQ(riskBadgeTint(risk), tint);
  }
}

TEST(SettingsLinks, SystemPreferencesLinksOpenNothingHere) {
  EXPECT_FALSE(opensOnThisSystem(QString::fromUtf8(kSettingsURL)));
  EXPECT_TRUE(opensOnThisSystem(QStringLiteral("https://example.com")));
}

}  // namespace
}  // namespace quillbay
