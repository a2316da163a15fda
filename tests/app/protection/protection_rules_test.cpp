/*
 * Checks the rules that turn protection data into what the screen shows, from the page as a whole
 * down to its rows and cards. The tests build plain structs, call free functions and compare the
 * returned text, flags and order, with no model, timer or widget. The later groups cover the
 * health card, where readings become tiles with an amber warning flag, and the startup card, where
 * usage is summed, phrased and cut to a short list. Boundary values sit on both sides of the
 * limits, so moving a limit or changing a rounding rule makes a case fail.
 */
#include "Quillbay/views/protection/protection_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

// Title repeats the id, which lets the Trash alert test pass the name it expects to read back.
// Callers that care only about risk leave kind at its default.
SecurityFinding finding(std::string id, Risk risk,
                        SecurityFinding::Kind kind = SecurityFinding::Kind::startup) {
  SecurityFinding f;
  f.id = id;
  f.title = id;
  f.risk = risk;
  f.kind = kind;
  return f;
}

TEST(ProtectionHeadline, CountsFlaggedFindingsWithThePluralOnlyAboveOne) {
  struct Case {
    int flagged;
    const char* title;
    bool happy;
  };
  // The explanation switches on zero alone, while the title has three forms: none, singular and
  // plural.
  for (const Case& c :
       {Case{0, "Nothing suspicious found.", true}, Case{1, "1 thing worth a look.", false},
        Case{2, "2 things worth a look.", false}, Case{11, "11 things worth a look.", false}}) {
    const ProtectionHeadline headline = protectionHeadline(c.flagged);
    EXPECT_EQ(headline.title.toStdString(), c.title);
    EXPECT_EQ(headline.happyFox, c.happy);
    EXPECT_EQ(headline.explanation.toStdString(),
              c.flagged == 0 ? "Startup items are signed by developers you'd expect, and no "
                               "extension or profile stands out."
                             : "None of these are confirmed threats — each is explained below so "
                               "you can decide.");
  }
}

TEST(ProtectionPageState, IntroCheckingOrReport) {
  const std::vector<SecurityFinding> none;
  const std::vector<SecurityFinding> one{finding("a", Risk::low)};
  const std::vector<ProtectionScanner::PostureCheck> noPosture;
  const std::vector<ProtectionScanner::PostureCheck> posture{{"sip", "Lockdown", true, "d", {}}};
  const Phase running = Phase::running(std::nullopt, "Checking startup items, extensions and apps");
  const Phase done = Phase::done(Date{});
  struct Case {
    // Held by reference to avoid copying the lists for each row; the vectors above must therefore
    // outlive the table.
    const std::vector<SecurityFinding>& security;
    const std::vector<ProtectionScanner::PostureCheck>& posture;
    Phase phase;
    ProtectionPage::Face state;
  };
  // Read as an order of precedence: a finding or a posture check gives Report whatever the phase;
  // otherwise running gives Checking; otherwise Intro. A finished check with nothing in either
  // list is thus still Intro.
  const Case cases[] = {
      {none, noPosture, Phase::idle(), ProtectionPage::Face::Intro},
      {none, noPosture, done, ProtectionPage::Face::Intro},
      {none, noPosture, running, ProtectionPage::Face::Checking},
      {one, noPosture, running, ProtectionPage::Face::Report},
      {one, noPosture, Phase::idle(), ProtectionPage::Face::Report},
      {none, posture, done, ProtectionPage::Face::Report},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protectionPageState(c.security, c.posture, c.phase), c.state);
  }
}

TEST(ProtectionPage, FlaggedAndEverythingElsePartitionInOrder) {
  // Only high and medium count as flagged. The two results together hold all five inputs once,
  // each in input order, so no finding is lost or shown twice.
  const std::vector<SecurityFinding> security{finding("h", Risk::high), finding("t", Risk::trusted),
                                              finding("m", Risk::medium), finding("l", Risk::low),
                                              finding("i", Risk::info)};
  std::vector<std::string> flagged, rest;
  for (const auto& f : flaggedFindings(security)) flagged.push_back(f.id);
  for (const auto& f : everythingElse(security)) rest.push_back(f.id);
  EXPECT_EQ(flagged, (std::vector<std::string>{"h", "m"}));
  EXPECT_EQ(rest, (std::vector<std::string>{"t", "l", "i"}));
  EXPECT_EQ(everythingElseTitle(0).toStdString(), "Everything else · 0");
  EXPECT_EQ(everythingElseTitle(3).toStdString(), "Everything else · 3");
}

TEST(ProtectionPage, SubtitleAfterACheckAndOtherwise) {
  // Passing now in keeps the test off the real clock; the difference of 5 minutes is what the text
  // reports.
  const Date now = Date{} + std::chrono::hours(24 * 365 * 20);
  EXPECT_EQ(protectionSubtitle(Phase::done(now - std::chrono::minutes(5)), now).toStdString(),
            "Checked 5 minutes ago · read-only, nothing changed");
  // Idle and running share one subtitle, since neither phase carries a completion time to measure
  // from.
  for (const Phase& phase : {Phase::idle(), Phase::running(std::nullopt, "x")}) {
    EXPECT_EQ(protectionSubtitle(phase, now).toStdString(),
              "Read-only — nothing changes unless you choose");
  }
}

TEST(TrashConfirmation, StartupItemsGetTheLaunchSentence) {
  using Kind = SecurityFinding::Kind;
  for (const Kind kind :
       {Kind::startup, Kind::profile, Kind::extensionItem, Kind::app, Kind::posture}) {
    // The same high risk is used for all five kinds, so the launch sentence can only depend on
    // kind being startup.
    const TrashConfirmation alert = trashConfirmation(finding("Helper Agent", Risk::high, kind));
    EXPECT_EQ(alert.title.toStdString(), "Move \u201CHelper Agent\u201D to the Trash?");
    EXPECT_EQ(alert.message.toStdString(),
              kind == Kind::startup ? "It stops launching with your computer. You can put it "
                                      "back from the Trash and restart."
                                    : "You can put it back from the Trash.");
  }
}

}  // namespace

namespace {

// Valid as a URL but not openable here, so it can show that a button follows the form of the link
// and not what the system can do with it.
constexpr const char* kSettingsURL = "x-apple.systempreferences:com.apple.preference.security";

TEST(PostureTile, MarkTintAndTurnOnButton) {
  struct Case {
    std::optional<bool> ok;
    std::optional<std::string> url;
    const char* mark;
    StatusTint tint;
    bool button;
  };
  // An unset ok is a third state, not a failure: it gets a question mark, a secondary tint and no
  // button despite its good link. With ok false, only the first of the four URLs is usable, so
  // only that row offers the button.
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
}

TEST(SecurityRow, TrashButtonNeedsARemovableRiskyFinding) {
  struct Case {
    Risk risk;
    bool removable;
    bool trash;
  };
  // The pair of high rows differs only in removable, and so does the pair of low rows, which shows
  // that the flag can veto the button at either risk.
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
  // The last two rows have a URL that is present but unusable, so testing only for presence would
  // wrongly show settings there.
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
}

TEST(SecurityRow, HighlightAndGradientByRiskAndSymbolByKind) {
  SecurityFinding finding;
  finding.risk = Risk::high;
  EXPECT_TRUE(securityRow(finding).highlighted);
  EXPECT_EQ(securityRow(finding).gradient, Risk::high);
  finding.risk = Risk::medium;
  EXPECT_FALSE(securityRow(finding).highlighted);
  EXPECT_EQ(securityRow(finding).gradient, Risk::medium);
  // Low maps to the info gradient, so the value read back differs from the risk that was set.
  finding.risk = Risk::low;
  EXPECT_EQ(securityRow(finding).gradient, Risk::info);

  using Kind = SecurityFinding::Kind;
  const std::pair<Kind, const char*> symbols[] = {{Kind::startup, "power"},
                                                  {Kind::profile, "gearshape.2"},
                                                  {Kind::extensionItem, "puzzlepiece.extension"},
                                                  {Kind::app, "app.dashed"},
                                                  {Kind::posture, "shield"}};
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
  // QString::fromUtf8 is needed because the constant is a plain char pointer, while
  // opensOnThisSystem is called with a QString.
  EXPECT_FALSE(opensOnThisSystem(QString::fromUtf8(kSettingsURL)));
  EXPECT_TRUE(opensOnThisSystem(QStringLiteral("https://example.com")));
}

}  // namespace

namespace {

// Percent is the ready-made reading, stored in applePercent; when it is absent the percentage has
// to be worked out from the two capacities. The fixed 312 cycles feed the detail text expected
// below.
HealthReport::Battery battery(std::int64_t design, std::int64_t max,
                              std::optional<std::int64_t> percent = std::nullopt,
                              std::optional<std::string> condition = std::nullopt) {
  HealthReport::Battery b;
  b.cycles = 312;
  b.designCapacity = design;
  b.maxCapacity = max;
  b.applePercent = percent;
  b.condition = condition;
  return b;
}

TEST(HealthCard, BatteryPercentage) {
  // The reading wins over the capacities: 4000 of 5000 would be 80, yet 87 is returned. Without it
  // the ratio is used.
  EXPECT_EQ(batteryPercent(battery(5000, 4000, 87)), 87);
  EXPECT_EQ(batteryPercent(battery(5000, 4000)), 80);
  // A design capacity of zero cannot be divided by, so the result is 100 instead of a ratio.
  EXPECT_EQ(batteryPercent(battery(0, 4000)), 100);
  EXPECT_EQ(batteryPercent(battery(1000, 805)), 81);  // 80.5 rounds away from zero
}

TEST(HealthCard, BatteryTileAmberAndDetail) {
  struct Case {
    HealthReport::Battery battery;
    const char* value;
    bool amber;
    const char* detail;
  };
  // Either a low percentage or the service condition is enough for amber: 4500 of 5000 is 90% and
  // still amber when service is recommended, and 3950 of 5000 is 79% and amber with no condition.
  // The last row shows the value following the reading of 87. A missing condition leaves the
  // separator with nothing after it.
  const Case cases[] = {
      {battery(5000, 4500, std::nullopt, "Normal"), "90%", false, "312 cycles · Normal"},
      {battery(5000, 4500, std::nullopt, "Service Recommended"), "90%", true,
       "312 cycles · Service Recommended"},
      {battery(5000, 3950), "79%", true, "312 cycles · "},
      {battery(5000, 4000, 87), "87%", false, "312 cycles · "},
  };
  for (const Case& c : cases) {
    HealthReport report;
    report.battery = c.battery;
    // The battery tile comes first when there is a battery, so front() is enough to reach it; the
    // other tiles move along by one place.
    const HealthTile tile = healthTiles(report).front();
    EXPECT_EQ(tile.title.toStdString(), "Battery");
    EXPECT_EQ(tile.symbol.toStdString(), "battery.75percent");
    EXPECT_EQ(tile.value.toStdString(), c.value);
    EXPECT_EQ(tile.amber, c.amber) << c.detail;
    EXPECT_EQ(tile.detail.toStdString(), c.detail);
  }
}

TEST(HealthCard, UptimeText) {
  // Both units are cut down, not rounded: 59 minutes is 0 h, 23.9 hours is 23 h and 1.5 days is 1
  // day. Days take over at 86400 seconds, so 86399 still reads in hours.
  const std::pair<double, const char*> cases[] = {
      {59 * 60, "0 h"}, {23.9 * 3600, "23 h"}, {1.5 * 86400, "1 day"}, {2.0 * 86400, "2 days"},
      {0, "0 h"},       {86399, "23 h"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(uptimeText(seconds).toStdString(), text) << seconds;
  }
}

TEST(HealthCard, UptimeAmberOnlyWhenBothLimitsAreExceeded) {
  const double fifteenDays = 15 * 86400;
  // The second argument is the swap in use. A long uptime alone does not warn; it must coincide
  // with heavy swap.
  EXPECT_TRUE(uptimeIsAmber(fifteenDays, 7'000'000'000));
  EXPECT_FALSE(uptimeIsAmber(fifteenDays, 5'000'000'000));
  EXPECT_FALSE(uptimeIsAmber(fifteenDays, 6'000'000'000));
  // 1,209,600 seconds is exactly 14 days. Both limits are strict: standing on 14 days or on
  // 6,000,000,000 bytes is not amber, and one second and one byte more is.
  EXPECT_FALSE(uptimeIsAmber(1'209'600, 7'000'000'000));
  EXPECT_TRUE(uptimeIsAmber(1'209'601, 6'000'000'001));
}

TEST(HealthCard, TilesWithoutBatteryAndTheirValues) {
  // Battery is left unset, so the list has three tiles and memory moves to index 0.
  HealthReport report;
  report.pressure = HealthReport::Pressure::warning;
  report.swapUsed = 7'000'000'000;
  report.uptime = 15 * 86400;
  report.thermal = HealthReport::Thermal::serious;
  const std::vector<HealthTile> tiles = healthTiles(report);
  // ASSERT stops the test here if the count is wrong, because the lines below index into the
  // vector.
  ASSERT_EQ(tiles.size(), 3u);
  // Comparing whole tiles covers title, symbol, value, amber and detail at once. The size goes
  // through ByteFormat so that this test follows its formatting instead of fixing it a second
  // time.
  EXPECT_EQ(tiles[0], (HealthTile{"Memory", "memorychip", "Tight", true,
                                  QString::fromStdString(ByteFormat::string(7'000'000'000)) +
                                      " swapped to disk"}));
  EXPECT_EQ(tiles[1], (HealthTile{"Up for", "power", "15 days", true, "since the last restart"}));
  EXPECT_EQ(tiles[2],
            (HealthTile{"Heat", "thermometer.medium", "Hot", true, "the system's own reading"}));

  // The same report is reused with one field changed per pass; amber begins at warning.
  const std::tuple<HealthReport::Pressure, const char*, bool> pressures[] = {
      {HealthReport::Pressure::normal, "Calm", false},
      {HealthReport::Pressure::warning, "Tight", true},
      {HealthReport::Pressure::critical, "Strained", true}};
  for (const auto& [pressure, text, amber] : pressures) {
    report.pressure = pressure;
    EXPECT_EQ(healthTiles(report)[0].value.toStdString(), text);
    EXPECT_EQ(healthTiles(report)[0].amber, amber);
  }
  // Fair reads as warm without a warning, and amber starts at serious. The cast makes a value
  // outside the four named ones, which must fall back to a dash with no amber.
  const std::tuple<HealthReport::Thermal, const char*, bool> heats[] = {
      {HealthReport::Thermal::nominal, "Cool", false},
      {HealthReport::Thermal::fair, "Warm", false},
      {HealthReport::Thermal::serious, "Hot", true},
      {HealthReport::Thermal::critical, "Very hot", true},
      {static_cast<HealthReport::Thermal>(9), "—", false}};
  for (const auto& [thermal, text, amber] : heats) {
    report.thermal = thermal;
    EXPECT_EQ(healthTiles(report)[2].value.toStdString(), text);
    EXPECT_EQ(healthTiles(report)[2].amber, amber);
  }
}

TEST(HealthCard, ShowsAtMostFourMemoryHolders) {
  HealthReport report;
  // Five holders named "0" to "4" go in. The last one shown is "3", so the first four are kept in
  // their order and the fifth is dropped.
  for (int i = 0; i < 5; ++i) report.memoryHolders.push_back({std::to_string(i), "", i});
  const std::vector<MemoryHolder> shown = shownMemoryHolders(report);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown.back().name, "3");
  // With fewer holders than the limit, the list is returned at its own length and not padded.
  report.memoryHolders.resize(2);
  EXPECT_EQ(shownMemoryHolders(report).size(), 2u);
}

TEST(StartupCard, CpuText) {
  // Seconds and minutes are cut down, so 59.9 is 59 s and 3599 is 59 min. From 3600 on, hours
  // carry one decimal: 5400 / 3600 gives 1.5 h.
  const std::pair<double, const char*> cases[] = {{59.9, "59 s"},   {60, "1 min"},
                                                  {3599, "59 min"}, {3600, "1.0 h"},
                                                  {5400, "1.5 h"},  {0, "0 s"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(cpuText(seconds).toStdString(), text) << seconds;
  }
}

// An absent usage stands for an item that is not running, so it is passed as an optional and not
// as zeros.
StartupImpact::Row row(std::string label, std::optional<StartupImpact::Usage> usage) {
  StartupImpact::Row r;
  r.item.label = std::move(label);
  r.item.domain = "User agent";
  r.usage = usage;
  return r;
}

TEST(StartupCard, SummaryAndRowTextsCountOnlyRunningRows) {
  // Row b has no usage and adds to neither figure: the summary counts 2 and sums 300,000,000 +
  // 200,000,000 = 500,000,000 bytes.
  const std::vector<StartupImpact::Row> rows{row("a", StartupImpact::Usage{1, 300'000'000, 90}),
                                             row("b", std::nullopt),
                                             row("c", StartupImpact::Usage{2, 200'000'000, 5})};
  const QString memory = QString::fromStdString(ByteFormat::string(500'000'000));
  EXPECT_EQ(startupSummary(rows), "2 running · " + memory + " memory");
  // An empty list still yields a full sentence with zero in both places.
  EXPECT_EQ(startupSummary({}).toStdString(), "0 running · " + ByteFormat::string(0) + " memory");
  // The 90 seconds of CPU time read as 1 min because cpuText drops the remainder.
  EXPECT_EQ(startupUsageText(rows[0]),
            QString::fromStdString(ByteFormat::string(300'000'000)) + " · 1 min CPU");
  EXPECT_EQ(startupUsageText(rows[1]).toStdString(), "Not running");
  EXPECT_EQ(startupDetail(rows[0]).toStdString(), "User agent · a");
}

TEST(StartupCard, SixRowsAtATimeUnlessShowingAll) {
  struct Case {
    int rows;
    bool showAll;
    int visible;
    bool button;
    const char* title;
  };
  // Six rows fit without a button; the seventh brings it in. The button depends on the row count
  // alone, so it stays after expanding and offers the way back with "Show fewer". With 12 rows the
  // title names the full total, not the six hidden.
  const Case cases[] = {{6, false, 6, false, ""},
                        {7, false, 6, true, "Show all 7"},
                        {7, true, 7, true, "Show fewer"},
                        {12, false, 6, true, "Show all 12"},
                        {0, false, 0, false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(visibleStartupRowCount(c.rows, c.showAll), c.visible) << c.rows;
    EXPECT_EQ(showsShowAllButton(c.rows), c.button) << c.rows;
    // The title is compared only where the button shows; the empty strings in the table are
    // placeholders.
    if (c.button) {
      EXPECT_EQ(showAllTitle(c.rows, c.showAll).toStdString(), c.title);
    }
  }
}

}  // namespace

}  // namespace quillbay
