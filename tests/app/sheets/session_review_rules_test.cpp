/*
 * Checks the rules behind the session review: which review is shown, which rows are ticked, what
 * may be tidied, and how cards and rows look. A choice pairs a review's id with its ticked row
 * ids; it is made by selecting or focusing a review, changed by toggling rows, and read by the
 * footer rules. The rules are plain functions over hand-built reviews and a fixed time, so the
 * tests need no model. The look of a row comes from one rule, which the detail rows are then
 * compared with.
 */
#include "Quillbay/views/sheets/session_review_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"
#include "tests/app/support/scoped_locale.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using Decision = SessionReview::Row::Decision;
using Kind = SessionReview::Row::Kind;
using Ids = std::set<std::string>;

// Session times and "ago" texts are measured from this moment, not from the real clock.
const Date kNow = parseIso8601("2026-06-10T12:00:00Z").value();

// Rows weigh 1000 bytes unless a test says otherwise, so totals can be read off as counts of rows.
SessionReview::Row row(std::string id, Decision decision, std::int64_t bytes = 1000) {
  SessionReview::Row r;
  r.id = std::move(id);
  r.decision = decision;
  r.bytes = bytes;
  return r;
}

// The session starts three hours before kNow and, unless it is running, ends an hour later. A
// missing end time is what marks it as running. Tool and session id together give the review's id,
// such as claude-code:a.
SessionReview review(const std::string& sessionID, std::vector<SessionReview::Row> rows,
                     bool running = false) {
  SessionReview r;
  r.session.tool = "claude-code";
  r.session.sessionID = sessionID;
  r.session.cwd = "/home/u/src/" + sessionID;
  r.session.started = kNow - hours(3);
  if (!running) r.session.ended = kNow - hours(2);
  r.rows = std::move(rows);
  return r;
}

// Each review mixes rows to remove with one that must not be removed: a2 is kept and b2 is a
// process to quit. The tests use this to show that only a1, a3 and b1 are ticked at the start.
const std::vector<SessionReview> kReviews = {
    review("a", {row("a1", Decision::remove), row("a2", Decision::keep),
                 row("a3", Decision::remove, 500)}),
    review("b", {row("b1", Decision::remove, 7000), row("b2", Decision::quit)}),
};

// The result is an index into the list. An unknown id falls back to 0 just as no id does, but an
// empty list gives no index, so callers have to handle that case.
TEST(SessionReviewChoice, CurrentReviewFallsBackToTheFirst) {
  EXPECT_EQ(currentReview(kReviews, std::nullopt), 0u);
  EXPECT_EQ(currentReview(kReviews, "claude-code:b"), 1u);
  EXPECT_EQ(currentReview(kReviews, "claude-code:gone"), 0u);
  EXPECT_EQ(currentReview({}, "claude-code:a"), std::nullopt);
}

// Selecting builds a fresh choice from the review's rows, so ticks made in another session don't
// carry over.
TEST(SessionReviewChoice, SelectTicksTheRowsToRemoveOnly) {
  EXPECT_EQ(select(kReviews[0]), (SessionChoice{"claude-code:a", Ids{"a1", "a3"}}));
  EXPECT_EQ(select(kReviews[1]), (SessionChoice{"claude-code:b", Ids{"b1"}}));
}

// The outcome pairs the new choice with a flag that says whether the stored focus must be cleared.
// The flag is set whenever there was a focus, even if its session is gone or there are no reviews;
// otherwise a stale focus would stay behind.
TEST(SessionReviewChoice, FocusOnAppear) {
  // An untouched choice, handed in as the current one. With no reviews it comes back unchanged.
  const SessionChoice fresh;
  struct Case {
    const char* behaviour;
    std::vector<SessionReview> reviews;
    std::optional<std::string> focus;
    FocusOutcome outcome;
  } cases[] = {
      {"the focused session", kReviews, "claude-code:b", {{"claude-code:b", Ids{"b1"}}, true}},
      {"a focus that is gone falls back to the first and is still cleared",
       kReviews,
       "claude-code:gone",
       {{"claude-code:a", Ids{"a1", "a3"}}, true}},
      {"no focus picks the first",
       kReviews,
       std::nullopt,
       {{"claude-code:a", Ids{"a1", "a3"}}, false}},
      {"no reviews leaves the choice", {}, "claude-code:a", {fresh, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(focusOnAppear(c.reviews, c.focus, fresh), c.outcome);
  }
}

// A row that isn't to be removed leaves the ticks as they were, so a click on a kept, quit or
// in-progress row has no effect.
TEST(SessionReviewTicks, OnlyRowsToRemoveToggle) {
  const Ids none;
  EXPECT_EQ(toggle(row("x", Decision::remove), none), Ids{"x"});
  EXPECT_EQ(toggle(row("x", Decision::remove), Ids{"x", "y"}), Ids{"y"});
  for (Decision d : {Decision::keep, Decision::quit, Decision::inProgress}) {
    EXPECT_EQ(toggle(row("x", d), none), none);
  }
}

// The three footer rules filter differently. tickedBytes adds up the shown review's ticked rows
// whatever their decision, so b1 and b2 give 7000 + 1000 = 8000. tidyIDs then drops b2 because it
// is a row to quit. tidyEnabled also needs the session to have ended, so the running review is
// disabled although r1 is listed.
TEST(SessionReviewFooter, TotalAndTidyCountOnlyTheShownReviewsRowsToRemove) {
  struct Case {
    const char* behaviour;
    SessionReview review;
    Ids ticked;
    std::int64_t total;
    std::vector<std::string> tidy;
    bool enabled;
  } cases[] = {
      {"two ticked rows", kReviews[0], {"a1", "a3"}, 1500, {"a1", "a3"}, true},
      {"nothing ticked", kReviews[0], {}, 0, {}, false},
      {"ticks of another session count nothing and hand over nothing",
       kReviews[0],
       {"b1"},
       0,
       {},
       false},
      {"a row not to remove is never handed over",
       kReviews[1],
       {"b1", "b2"},
       7000 + 1000,
       {"b1"},
       true},
      {"a running session hands over nothing",
       review("r", {row("r1", Decision::remove)}, true),
       {"r1"},
       1000,
       {"r1"},
       false},
      {"no rows to remove start with nothing",
       review("k", {row("k1", Decision::keep)}),
       {},
       0,
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(tickedBytes(c.review, c.ticked), c.total);
    EXPECT_EQ(tidyIDs(c.review, c.ticked), c.tidy);
    EXPECT_EQ(tidyEnabled(c.review, c.ticked), c.enabled);
  }
  // The running text wins even though this review has a row to remove.
  EXPECT_EQ(footerCaption(review("r", {row("r1", Decision::remove)}, true)).toStdString(),
            "Nothing to tidy while the session runs");
  EXPECT_EQ(footerCaption(kReviews[0]).toStdString(), "selected from this session");
}

// Rows to remove and to quit count as decisions; kept and in-progress rows don't. With one remove,
// one quit and one keep the card says 2 to decide, and with no decisions it gives the number of
// items instead, with a singular for one.
TEST(SessionCard, SummaryCountsItemsOrDecisions) {
  struct Case {
    SessionReview review;
    std::string summary;
  } cases[] = {
      {review("one", {row("1", Decision::keep)}), "1 item · nothing to decide yet"},
      {review("two", {row("1", Decision::keep), row("2", Decision::inProgress)}),
       "2 items · nothing to decide yet"},
      {review("act", {row("1", Decision::remove, 2'000'000), row("2", Decision::quit, 9),
                      row("3", Decision::keep)}),
       "2 to decide · " + ByteFormat::string(2'000'000) + " can go"},
  };
  for (const Case& c : cases) EXPECT_EQ(cardSummary(c.review).toStdString(), c.summary);
}

TEST(SessionCard, ToolLineTimeLineChipAndNote) {
  // Time zone and locale are pinned because the expected lines hold clock times and an English
  // date; elsewhere 09:05 UTC could show as another hour or in another format.
  test::ScopedEnv zone("TZ", "UTC");
  test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  SessionRecord ended = kReviews[0].session;
  ended.started = parseIso8601("2026-06-10T09:05:00Z").value();
  ended.ended = parseIso8601("2026-06-10T10:30:00Z").value();
  // A copy of the ended session without its end time, so differences between the two lines come
  // from that and the inferred source alone.
  SessionRecord running = ended;
  running.ended.reset();
  running.source = SessionRecord::Source::inferred;

  // The session ended at 10:30 and now is 12:00, so one and a half hours reads as "1 hour ago".
  EXPECT_EQ(cardToolLine(ended, kNow).toStdString(), "Claude Code · ended 1 hour ago");
  // A running session has no end to report, so the line is the tool's name alone.
  EXPECT_EQ(cardToolLine(running, kNow).toStdString(), "Claude Code");
  EXPECT_EQ(timeLine(ended, kNow).toStdString(),
            "Claude Code · Jun 10, 2026 9:05 AM – 10:30 AM · ended 1 hour ago");
  EXPECT_EQ(timeLine(running, kNow).toStdString(),
            "Claude Code · started Jun 10, 2026 9:05 AM · still running");
  EXPECT_EQ(sessionChip(running), (SessionChip{"RUNNING", "checkFirst"}));
  EXPECT_EQ(sessionChip(ended), (SessionChip{"FINISHED", "safe"}));
  // The note depends on the source of the record: only the inferred session gets one, while the
  // other returns nothing rather than an empty text.
  EXPECT_EQ(inferredNote(ended), std::nullopt);
  EXPECT_EQ(inferredNote(running),
            QStringLiteral("Read from Claude Code's own session files — Quillbay wasn't told "
                           "about this session as it ran."));
}

// The decision alone sets the mark, the chip, the opacity and whether a row can be ticked. A row
// to remove is the only tickable one and has no mark, since the others show a symbol in place of
// the tick box.
TEST(SessionRow, LookByDecisionAndKind) {
  struct Case {
    Decision decision;
    bool tickable;
    const char* mark;
    const char* chipKind;
    double opacity;
  } cases[] = {
      {Decision::remove, true, "", "canGo", 1},
      {Decision::keep, false, "lock.fill", "keep", 1},
      {Decision::quit, false, "bolt.fill", "stray", 1},
      {Decision::inProgress, false, "clock", "inProgress", 0.8},
  };
  for (const Case& c : cases) {
    const SessionRowLook look = sessionRowLook(row("r", c.decision));
    EXPECT_EQ(look.tickable, c.tickable);
    EXPECT_EQ(look.markSymbol.toStdString(), c.mark);
    EXPECT_EQ(look.chipKind.toStdString(), c.chipKind);
    EXPECT_EQ(look.opacity, c.opacity);
    // Only the sizes of rows to remove are emphasised.
    EXPECT_EQ(look.bytesPrimary, c.decision == Decision::remove);
  }

  // The tile symbol follows the row's kind and not its decision, which stays at keep throughout
  // this loop.
  const std::pair<Kind, const char*> tiles[] = {{Kind::worktree, "arrow.triangle.branch"},
                                                {Kind::browser, "macwindow"},
                                                {Kind::scratch, "scribble.variable"},
                                                {Kind::transcript, "text.bubble"},
                                                {Kind::process, "gearshape.2"},
                                                {Kind::other, "doc"}};
  for (const auto& [kind, symbol] : tiles) {
    SessionReview::Row r = row("r", Decision::keep);
    r.kind = kind;
    EXPECT_EQ(sessionRowLook(r).tileSymbol.toStdString(), symbol);
  }
}

TEST(SessionRow, SizeAndWhyButtonsFollowWhatTheRowHolds) {
  // A size of 0 gives no text at all, not "0 bytes".
  SessionReview::Row empty = row("r", Decision::keep, 0);
  EXPECT_EQ(sessionRowLook(empty).bytesText, std::nullopt);

  // A row that holds a process and no item offers just the process explanation, and still shows
  // its size.
  SessionReview::Row processOnly = row("p", Decision::quit, 4'000'000);
  processOnly.process = StrayProcess{};
  const SessionRowLook quit = sessionRowLook(processOnly);
  EXPECT_EQ(quit.bytesText, QString::fromStdString(ByteFormat::string(4'000'000)));
  EXPECT_FALSE(quit.itemWhy);
  EXPECT_TRUE(quit.processWhy);

  // Explaining an item takes both the item and a recipe: the button is missing until the recipe id
  // is set two lines further down.
  SessionReview::Row itemWithoutRecipe = row("i", Decision::remove);
  itemWithoutRecipe.item = FindingItem::make("i", std::nullopt, "i", std::nullopt, 1000);
  EXPECT_FALSE(sessionRowLook(itemWithoutRecipe).itemWhy);
  itemWithoutRecipe.recipe = "ai.scratch";
  EXPECT_TRUE(sessionRowLook(itemWithoutRecipe).itemWhy);
  EXPECT_FALSE(sessionRowLook(itemWithoutRecipe).processWhy);
}

// Unlike currentReview, the card rule has no fallback: with nothing shown or an unknown id no card
// is selected. The caller must pass the id of the review it really shows.
TEST(SessionRows, OneCardPerReviewOnlyTheShownOneSelected) {
  struct Case {
    const char* behaviour;
    std::optional<std::string> shown;
    std::vector<bool> selected;
  } cases[] = {
      {"the shown review", "claude-code:b", {false, true}},
      {"nothing shown", std::nullopt, {false, false}},
      {"a review that is gone", "claude-code:gone", {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto cards = sessionCardRows(kReviews, c.shown, kNow);
    ASSERT_EQ(cards.size(), 2u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      // Cards keep the order of the reviews, so both lists can be compared by index.
      EXPECT_EQ(cards[i].id.toStdString(), kReviews[i].id());
      EXPECT_EQ(cards[i].projectName.toStdString(), kReviews[i].session.projectName());
      EXPECT_FALSE(cards[i].running);
      EXPECT_EQ(cards[i].summary, cardSummary(kReviews[i]));
      EXPECT_EQ(cards[i].selected, c.selected[i]);
    }
  }
  EXPECT_TRUE(sessionCardRows({}, "claude-code:a", kNow).empty());
}

TEST(SessionRows, DetailRowsTakeTheirLookTheirTickAndWhatTheyHold) {
  // The item row carries a path and a recipe, the process row a kind and a command; together they
  // cover the fields that plain rows leave empty.
  SessionReview::Row item = row("i", Decision::remove);
  item.item =
      FindingItem::make("i", std::filesystem::path("/home/u/.cache/x"), "x", std::nullopt, 1000);
  item.recipe = "ai.scratch";
  SessionReview::Row process = row("p", Decision::quit, 0);
  process.process = StrayProcess{};
  // The kind supplies the name in the quit question, "Headless Chrome", while the command line
  // becomes the message below it.
  process.process->kind = StrayProcess::Kind::testBrowser;
  process.process->command = "chrome --headless";
  struct Case {
    const char* behaviour;
    SessionReview::Row row;
    Ids ticked;
    bool isTicked;
    const char* path;
    const char* quitTitle;
    const char* quitMessage;
  } cases[] = {
      {"a ticked row to remove", row("a", Decision::remove), {"a"}, true, "", "", ""},
      {"an unticked row to remove", row("a", Decision::remove), {"b"}, false, "", "", ""},
      {"an item with its path", item, {}, false, "/home/u/.cache/x", "", ""},
      {"a process to quit", process, {}, false, "", "Quit Headless Chrome?", "chrome --headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    // A review with a single row, so rows[0] is the one under test.
    const auto rows = sessionDetailRows(review("s", {c.row}), c.ticked);
    ASSERT_EQ(rows.size(), 1u);
    const SessionDetailRow& r = rows[0];
    // The expected look is taken from sessionRowLook itself, whose values are checked above. This
    // test only shows that the detail row passes them on.
    const SessionRowLook look = sessionRowLook(c.row);
    EXPECT_EQ(r.id.toStdString(), c.row.id);
    EXPECT_EQ(r.ticked, c.isTicked);
    EXPECT_EQ(r.tickable, look.tickable);
    EXPECT_EQ(r.chipKind, look.chipKind);
    // The detail row has a plain string where the look has an optional, so a missing size turns
    // into an empty text.
    EXPECT_EQ(r.bytesText, look.bytesText.value_or(QString()));
    EXPECT_EQ(r.itemWhy, look.itemWhy);
    EXPECT_EQ(r.processWhy, look.processWhy);
    EXPECT_EQ(r.path.toStdString(), c.path);
    EXPECT_EQ(r.quitTitle.toStdString(), c.quitTitle);
    EXPECT_EQ(r.quitMessage.toStdString(), c.quitMessage);
  }
}

}  // namespace
}  // namespace quillbay
