/*
 * Tests the popover that explains why an item exists, in two halves. whyPopover turns an
 * attribution, an optional path, an optional holder list and the time into finished texts, symbols
 * and colours. WhyButtonState drives it: reveal opens the popover and hands out a token for the
 * lookup, and answer accepts a holder list only with the latest token. The holders it keeps are
 * what whyPopover then shows.
 */
#include "Quillbay/views/components/why_rules.h"

#include <gtest/gtest.h>

#include "Quillbay/theme/palette.h"

namespace quillbay {

namespace {

using InUse = WhyPopoverContent::InUse;

const Date kNow = parseIso8601("2026-06-10T12:00:00Z").value();

Attribution nothingKnown() {
  return {};
}

Attribution projectKnown() {
  Attribution a;
  // The trailing slash is deliberate: the popover must still name the project "quill" and not an
  // empty last component.
  a.project = "/home/u/src/quill/";
  a.confidence = Attribution::Confidence::project;
  a.evidence = {"Its transcript folder is named after ~/src/quill.",
                "Last changed while no session was running."};
  return a;
}

// Process numbers start at 100 and names carry the index, so a test can predict each holder line
// and notice a changed order.
std::vector<Holder> holders(std::size_t count) {
  std::vector<Holder> list;
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back({static_cast<std::int32_t>(100 + i), "node server" + std::to_string(i)});
  }
  return list;
}

// Converts to std::string so that whole lists can be compared with plain literals.
std::vector<std::string> strings(const std::vector<QString>& texts) {
  std::vector<std::string> out;
  for (const QString& t : texts) out.push_back(t.toStdString());
  return out;
}

TEST(WhyPopover, WithoutAPathNoDividerAndNoInUseSection) {
  const WhyPopoverContent content = whyPopover(nothingKnown(), std::nullopt, std::nullopt, kNow);
  EXPECT_EQ(content.title.toStdString(), "Why is this here?");
  EXPECT_EQ(content.verdict.toStdString(), "Not tied to one project");
  EXPECT_EQ(content.verdictSymbol.toStdString(), "questionmark.diamond");
  EXPECT_EQ(content.verdictColor, Theme::amber());
  EXPECT_EQ(content.project, std::nullopt);
  EXPECT_TRUE(content.evidence.empty());
  EXPECT_FALSE(content.showsDivider);
  EXPECT_EQ(content.inUse, InUse::none);
  EXPECT_TRUE(content.inUseText.isEmpty());
  EXPECT_TRUE(content.holderLines.empty());

  // Holders an earlier lookup left behind change nothing without a path.
  EXPECT_EQ(whyPopover(nothingKnown(), std::nullopt, holders(2), kNow), content);
}

TEST(WhyPopover, ProjectAndEvidenceInOrder) {
  const WhyPopoverContent content = whyPopover(projectKnown(), "/x", std::vector<Holder>{}, kNow);
  EXPECT_EQ(content.verdict.toStdString(), "Project known · session unknown");
  EXPECT_EQ(content.verdictSymbol.toStdString(), "folder.fill");
  EXPECT_EQ(content.verdictColor, Theme::sky());
  EXPECT_EQ(content.project, QStringLiteral("quill"));
  EXPECT_EQ(strings(content.evidence),
            (std::vector<std::string>{"Its transcript folder is named after ~/src/quill.",
                                      "Last changed while no session was running."}));

  Attribution session = projectKnown();
  session.confidence = Attribution::Confidence::session;
  // The session level needs a session record as well as the confidence value. The verdict is then
  // the attribution's own summary, compared below instead of being spelled out.
  session.session = SessionRecord{};
  session.session->tool = "claude-code";
  const WhyPopoverContent sure = whyPopover(session, std::nullopt, std::nullopt, kNow);
  EXPECT_EQ(sure.verdictSymbol.toStdString(), "checkmark.seal.fill");
  EXPECT_EQ(sure.verdictColor, Theme::mint());
  EXPECT_EQ(sure.verdict.toStdString(), session.summary(kNow));
}

TEST(WhyPopover, InUseSectionByAnswer) {
  // An unset list and an empty one mean different things: unset is a lookup still under way, empty
  // is an answer that nothing holds the item. Lines are capped at four, so five holders show
  // processes 100 to 103.
  struct Case {
    const char* behaviour;
    std::optional<std::vector<Holder>> holders;
    InUse inUse;
    const char* text;
    const char* symbol;
    std::size_t lines;
  } cases[] = {
      {"no answer yet", std::nullopt, InUse::checking, "Checking what's using it…", "", 0},
      {"nothing holds it", holders(0), InUse::unused, "Nothing is using it right now.", "moon.zzz",
       0},
      {"four holders", holders(4), InUse::held,
       "In use right now — Quillbay leaves it alone:", "bolt.fill", 4},
      {"five holders show the first four", holders(5), InUse::held,
       "In use right now — Quillbay leaves it alone:", "bolt.fill", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const WhyPopoverContent content =
        whyPopover(nothingKnown(), "/home/u/.cache/x", c.holders, kNow);
    EXPECT_TRUE(content.showsDivider);
    EXPECT_EQ(content.inUse, c.inUse);
    EXPECT_EQ(content.inUseText.toStdString(), c.text);
    EXPECT_EQ(content.inUseSymbol.toStdString(), c.symbol);
    // Must be fatal, because the loop reads holderLines up to the expected count.
    ASSERT_EQ(content.holderLines.size(), c.lines);
    for (std::size_t i = 0; i < c.lines; ++i) {
      EXPECT_EQ(content.holderLines[i].toStdString(),
                "node server" + std::to_string(i) + " (process " + std::to_string(100 + i) + ")");
    }
  }
}

TEST(WhyButtonState, ReopeningChecksAgainUntilTheNewAnswer) {
  WhyButtonState state;
  // The second argument says whether there is a path to look up. With one, reveal returns the
  // token that the answer must bring back.
  const auto first = state.reveal(projectKnown(), true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(state.open);
  EXPECT_EQ(state.shown, projectKnown());
  EXPECT_TRUE(state.answer(*first, {}));
  EXPECT_EQ(whyPopover(*state.shown, "/p", state.holders, kNow).inUseText.toStdString(),
            "Nothing is using it right now.");

  state.close();
  EXPECT_FALSE(state.open);
  // Opening again replaces the shown attribution and drops the earlier holders. Without that reset
  // the popover would present the old answer as current while the new lookup runs.
  const auto second = state.reveal(nothingKnown(), true);
  ASSERT_TRUE(second);
  EXPECT_EQ(state.shown, nothingKnown());
  EXPECT_EQ(whyPopover(*state.shown, "/p", state.holders, kNow).inUseText.toStdString(),
            "Checking what's using it…");
}

TEST(WhyButtonState, OnlyTheLatestOpeningsAnswerIsKept) {
  WhyButtonState state;
  // Two lookups overlap here: the first is still unanswered when the second opening starts. Its
  // late, empty answer is refused and must not overwrite the holder already stored.
  const auto slow = state.reveal(nothingKnown(), true);
  state.close();
  const auto fresh = state.reveal(nothingKnown(), true);
  EXPECT_TRUE(state.answer(*fresh, holders(1)));
  EXPECT_FALSE(state.answer(*slow, {}));
  EXPECT_EQ(state.holders, holders(1));

  // An answer after closing is still kept when it is the latest opening's.
  const auto late = state.reveal(nothingKnown(), true);
  state.close();
  EXPECT_TRUE(state.answer(*late, holders(2)));
  EXPECT_EQ(state.holders, holders(2));
  // Token 0 does not belong to the latest opening, so it is refused too.
  EXPECT_FALSE(state.answer(0, {}));
}

TEST(WhyButtonState, NoLookupWithoutAPath) {
  WhyButtonState state;
  // The popover still opens, but no token is handed out and the holders stay unset, so the caller
  // has no lookup to start.
  EXPECT_EQ(state.reveal(projectKnown(), false), std::nullopt);
  EXPECT_TRUE(state.open);
  EXPECT_EQ(state.holders, std::nullopt);
}

}  // namespace

}  // namespace quillbay
