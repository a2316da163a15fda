/*
 * Checks the wording and decisions behind the protection page through plain function calls, with
 * no window or model involved. Findings are built in memory and passed to the rules that pick the
 * page state, split the list, and phrase the headline, subtitle and Trash alert. The returned text
 * is compared exactly, so a change of wording, even of a dash or a middle dot, has to be made here
 * as well. The tests share only a small finding builder, so their order does not matter.
 */
#include "Quillbay/views/protection/protection_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillbay {
namespace {

// Uses the id as the title too, so the text expected from trashConfirmation can be written
// straight from the argument. Kind has a default because the splitting and state tests turn on
// risk, or on the list being non-empty.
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
  // Zero and one are the special cases. 2 and 11 share the plural, and 11 would catch a rule that
  // looked only at the last digit.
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
    // The vectors are held by reference, so they must be declared outside the table and outlive
    // it.
    const std::vector<SecurityFinding>& security;
    const std::vector<ProtectionScanner::PostureCheck>& posture;
    Phase phase;
    ProtectionPageState state;
  };
  // Content wins over the phase: one finding gives report even while running. With both lists
  // empty, running gives checking, and a finished check falls back to intro just as idle does.
  const Case cases[] = {
      {none, noPosture, Phase::idle(), ProtectionPageState::intro},
      {none, noPosture, done, ProtectionPageState::intro},
      {none, noPosture, running, ProtectionPageState::checking},
      {one, noPosture, running, ProtectionPageState::report},
      {one, noPosture, Phase::idle(), ProtectionPageState::report},
      {none, posture, done, ProtectionPageState::report},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protectionPageState(c.security, c.posture, c.phase), c.state);
  }
}

TEST(ProtectionPage, FlaggedAndEverythingElsePartitionInOrder) {
  // Risks are interleaved, so sorting or regrouping would show: h, t, m, l, i must become h, m and
  // t, l, i, with low counted among the rest.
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
  // The clock is an argument, so a fixed moment makes the age exact: a check done at now minus 5
  // minutes reads the same whenever the test runs.
  const Date now = Date{} + std::chrono::hours(24 * 365 * 20);
  EXPECT_EQ(protectionSubtitle(Phase::done(now - std::chrono::minutes(5)), now).toStdString(),
            "Checked 5 minutes ago · read-only, nothing changed");
  for (const Phase& phase : {Phase::idle(), Phase::running(std::nullopt, "x")}) {
    EXPECT_EQ(protectionSubtitle(phase, now).toStdString(),
              "Read-only — nothing changes unless you choose");
  }
}

TEST(ProtectionPage, FixedTextsNameTheComputer) {
  EXPECT_EQ(protectionCheckingText().toStdString(), "Checking what starts with your computer…");
  EXPECT_EQ(protectionIntroTitle().toStdString(), "A calm security check-up");
  EXPECT_EQ(protectionIntroMessage().toStdString(),
            "Looks at what launches with your computer, browser extensions, configuration "
            "profiles and apps no identified developer signed — where computer adware actually "
            "hides. "
            "Read-only until you choose.");
  EXPECT_EQ(defencesTitle().toStdString(), "Your computer's defences");
}

TEST(TrashConfirmation, StartupItemsGetTheLaunchSentence) {
  using Kind = SecurityFinding::Kind;
  for (const Kind kind :
       {Kind::startup, Kind::profile, Kind::extensionItem, Kind::app, Kind::posture}) {
    const TrashConfirmation alert = trashConfirmation(finding("Helper Agent", Risk::high, kind));
    EXPECT_EQ(alert.title.toStdString(), "Move \u201CHelper Agent\u201D to the Trash?");
    EXPECT_EQ(alert.message.toStdString(),
              kind == Kind::startup ? "It stops launching with your computer. You can put it "
                                      "back from the Trash and restart."
                                    : "You can put it back from the Trash.");
    EXPECT_EQ(alert.confirmButton.toStdString(), "Move to Trash");
  }
}

}  // namespace
}  // namespace quillbay
