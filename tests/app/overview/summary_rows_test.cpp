/*
 * Checks how the overview's summary rows are built from plain inputs: which rows appear and in
 * what order, and what caption, size, action and loading state each gets. The caption helpers are
 * tested alone first, then summaryRows() is given whole sets of inputs that combine them. Small
 * builders make sessions and build folders with known sizes, so the expected sums can be worked
 * out by hand. Times are measured from one fixed moment, which is passed in and never read from
 * the clock.
 */
#include "Quillbay/views/overview/summary_rows.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Quillbay/theme/palette.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::hours;
using Decision = SessionReview::Row::Decision;

// Ages such as "2 days ago" are counted back from this moment, so the expected texts hold on
// whatever day the tests run.
const Date kSummaryNow = parseIso8601("2026-06-10T12:00:00Z").value();
const std::string kHome = "/home/u";

// Makes one row per decision, each of bytesEach bytes, so a test controls both the number of
// decisions and their total size. The repository path serves as session ID and as prefix of the
// row IDs, so reviews in one test need different paths.
SessionReview review(const std::string& repo, bool running, std::vector<Decision> decisions,
                     std::int64_t bytesEach = 1000) {
  SessionReview r;
  r.session.tool = "claude-code";
  r.session.sessionID = repo;
  r.session.cwd = repo + "/src";
  r.session.repo = repo;
  // A session without an end time counts as still running; a finished one ended an hour before the
  // fixed moment.
  if (!running) r.session.ended = kSummaryNow - hours(1);
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    SessionReview::Row row;
    row.id = repo + std::to_string(i);
    row.decision = decisions[i];
    row.bytes = bytesEach;
    r.rows.push_back(row);
  }
  return r;
}

// Each artifact has the same path and project; only the size differs. Tests that use two of them
// therefore count entries, not distinct folders.
Artifact artifact(std::int64_t bytes) {
  Artifact a;
  a.path = kHome + "/src/app/target";
  a.project = kHome + "/src/app";
  a.bytes = bytes;
  return a;
}

std::vector<SummaryRow::Id> ids(const std::vector<SummaryRow>& rows) {
  std::vector<SummaryRow::Id> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

// Returns a reference into the given vector, which must outlive it. If the row is missing, the
// test is marked as failed and an empty row is returned, so the checks that follow fail too but do
// not crash.
const SummaryRow& rowOf(const std::vector<SummaryRow>& rows, SummaryRow::Id id) {
  for (const auto& row : rows) {
    if (row.id == id) return row;
  }
  ADD_FAILURE() << "no row " << static_cast<int>(id);
  // Static, because the returned reference must stay valid after the function ends.
  static const SummaryRow none;
  return none;
}

TEST(SessionsCaption, ProjectThenActionsThenRunningSessions) {
  // The caption names the first review's project by the last part of its path, then adds the
  // counts that are above zero. Only remove and quit are decisions to make; keep and inProgress
  // are not. In the second case quill gives 2, bay 1 and tern 2, which makes 5, and quill and tern
  // are the two still running.
  struct Case {
    const char* behaviour;
    std::vector<SessionReview> reviews;
    const char* caption;
  } cases[] = {
      {"no actions and nothing running: the project alone",
       {review("/home/u/src/quill", false, {Decision::keep, Decision::inProgress})},
       "quill"},
      {"five actions across reviews and two running",
       {review("/home/u/src/quill", true, {Decision::remove, Decision::quit, Decision::keep}),
        review("/home/u/src/bay", false, {Decision::remove}),
        review("/home/u/src/tern", true, {Decision::quit, Decision::remove})},
       "quill · 5 to decide · 2 still running"},
      {"running only",
       {review("/home/u/src/quill", true, {Decision::keep})},
       "quill · 1 still running"},
      {"no reviews", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionsCaption(c.reviews).toStdString(), c.caption) << c.behaviour;
  }
}

TEST(AiCaption, SafeSizeAlwaysThenStrays) {
  // The safe size stays even at 0 bytes, while the count of running processes appears only when
  // there is one.
  EXPECT_EQ(aiCaption(0, 1).toStdString(), ByteFormat::string(0) + " safe · 1 still running");
  EXPECT_EQ(aiCaption(0, 0).toStdString(), ByteFormat::string(0) + " safe");
  EXPECT_EQ(aiCaption(2'000'000, 3).toStdString(),
            ByteFormat::string(2'000'000) + " safe · 3 still running");
}

TEST(BuildCaption, AccessNoteOrFolderCount) {
  const std::vector<Artifact> none;
  const std::vector<Artifact> one{artifact(10)};
  // Roots in the cloud folder are skipped even with access, and roots in the containers folder
  // only without it. The note appears when no build output was found and no root could be walked;
  // a single walked root, or a single artifact, is enough to drop it.
  const std::vector<std::string> cloudRoots{kHome + "/Library/Mobile Documents/src"};
  const std::vector<std::string> mixedRoots{kHome + "/Library/Mobile Documents/src",
                                            kHome + "/src"};
  const std::vector<std::string> privateRoots{kHome + "/Library/Containers/dev"};
  const std::vector<std::string> noRoots;

  EXPECT_FALSE(projectsNeedAccess(none, noRoots, kHome)) << "no roots at all, with access";
  EXPECT_TRUE(projectsNeedAccess(none, cloudRoots, kHome)) << "every root skipped";
  EXPECT_FALSE(projectsNeedAccess(none, mixedRoots, kHome)) << "one root walked";
  EXPECT_FALSE(projectsNeedAccess(one, cloudRoots, kHome)) << "build output found";
  EXPECT_FALSE(projectsNeedAccess(none, privateRoots, kHome)) << "with access";
  {
    // The argument holds until the end of this block only, so the checks above run with access and
    // these two without. An empty list of roots changes its answer: no note with access, a note
    // without.
    test::ScopedLaunchArguments noAccess({"--no-fda"});
    EXPECT_TRUE(projectsNeedAccess(none, privateRoots, kHome)) << "without access";
    EXPECT_TRUE(projectsNeedAccess(none, noRoots, kHome)) << "no roots, without access";
  }

  EXPECT_EQ(buildCaption(true, 0).toStdString(), "Your projects folder can't be read");
  EXPECT_EQ(buildCaption(false, 0).toStdString(), "0 build folders");
  EXPECT_EQ(buildCaption(false, 1).toStdString(), "1 build folders");
  EXPECT_EQ(buildCaption(false, 12).toStdString(), "12 build folders");
}

TEST(GrowthCaption, FirstFolderSinceTheBaselineOrTrackingState) {
  // Fixes the time zone so that a text counted in days cannot depend on the machine's own zone.
  test::ScopedEnv zone("TZ", "UTC");
  // The trailing slash must not lead to an empty folder name: the caption still says "Downloads".
  // Only the first entry is named; Music is there to show that it is left out.
  const std::vector<GrowthEntry> grew{{kHome + "/Downloads/", 100, 900}, {kHome + "/Music", 0, 5}};
  const std::vector<GrowthEntry> none;
  EXPECT_EQ(growthCaption(grew, kSummaryNow - hours(48), kSummaryNow).toStdString(),
            "Downloads, since 2 days ago");
  EXPECT_EQ(growthCaption(grew, std::nullopt, kSummaryNow).toStdString(), "Downloads, since last scan");
  // With nothing grown, the baseline decides the text. Without one there was nothing to compare
  // against, so growth is only tracked from the next scan; with one, the comparison was made and
  // found nothing large enough.
  EXPECT_EQ(growthCaption(none, std::nullopt, kSummaryNow).toStdString(),
            "Tracked from your next scan on");
  EXPECT_EQ(growthCaption(none, kSummaryNow - hours(1), kSummaryNow).toStdString(),
            "Nothing grew by more than 512 MB");
}

TEST(SummaryRows, OrderAndTheThirdRowsChoice) {
  const std::vector<SessionReview> reviews{review("/home/u/src/quill", false, {Decision::remove})};
  // The third place goes to the sessions if there are any, even when there are AI bytes and strays
  // too. Otherwise the AI row takes it if either figure is above zero. With neither, the place is
  // dropped and four rows remain.
  struct Case {
    const char* behaviour;
    bool sessions;
    std::int64_t aiBytes;
    std::size_t strays;
    std::vector<SummaryRow::Id> expected;
  } cases[] = {
      {"sessions replace the AI row",
       true,
       5000,
       1,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::sessions,
        SummaryRow::Id::build, SummaryRow::Id::growth}},
      {"AI bytes",
       false,
       1,
       0,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::ai, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
      {"a stray process alone",
       false,
       0,
       1,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::ai, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
      {"neither",
       false,
       0,
       0,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
  };
  for (const auto& c : cases) {
    SummaryInputs in;
    if (c.sessions) in.sessionReviews = reviews;
    in.aiBytes = c.aiBytes;
    in.strayCount = c.strays;
    EXPECT_EQ(ids(summaryRows(in, kSummaryNow)), c.expected) << c.behaviour;
  }
}

TEST(SummaryRows, FiguresTextsLoadingAndActions) {
  test::ScopedEnv zone("TZ", "UTC");
  // The sizes count only rows with something to decide: 2 × 3000 from quill and 500 from bay give
  // 6500. Bay's kept row adds neither its 500 bytes nor a decision, so the caption says 3.
  const std::vector<SessionReview> reviews{
      review("/home/u/src/quill", true, {Decision::remove, Decision::remove}, 3000),
      review("/home/u/src/bay", false, {Decision::remove, Decision::keep}, 500)};
  const std::vector<Artifact> artifacts{artifact(4000), artifact(6000)};
  const std::vector<GrowthEntry> grew{{kHome + "/Downloads", 1000, 9000},
                                      {kHome + "/Music", 0, 90000}};
  SummaryInputs in;
  in.safeBytes = 0;
  in.reviewBytes = 7000;
  in.sessionReviews = reviews;
  in.artifacts = artifacts;
  in.home = kHome;
  in.grew = grew;
  in.growthBaseline = kSummaryNow - hours(3);
  // Two of the running flags are set and artifactRunning is left off, so the test can show that
  // the build row does not load along with the others.
  in.scanRunning = true;
  in.deepRunning = true;
  const auto rows = summaryRows(in, kSummaryNow);

  const SummaryRow& safe = rowOf(rows, SummaryRow::Id::safe);
  EXPECT_EQ(safe.title.toStdString(), "Safe to clear");
  EXPECT_EQ(safe.caption.toStdString(), "Rebuilds itself");
  EXPECT_EQ(safe.symbol.toStdString(), "sparkles");
  EXPECT_EQ(safe.colors[0], Theme::sky());
  EXPECT_EQ(safe.bytes, 0) << "rows 1 and 2 show also with 0 bytes";
  EXPECT_TRUE(safe.showsBytes);
  EXPECT_TRUE(safe.loading);
  // Compares the whole action, so the page and the filter are checked along with the kind.
  EXPECT_EQ(safe.action,
            (SummaryRowAction{SummaryRowAction::Kind::openCleanup, Safety::safe, Page::cleanup}));
  EXPECT_EQ(safe.staggerIndex, 0);

  const SummaryRow& worth = rowOf(rows, SummaryRow::Id::review);
  EXPECT_EQ(worth.title.toStdString(), "Worth a look");
  EXPECT_EQ(worth.caption.toStdString(), "Your call, explained");
  EXPECT_EQ(worth.bytes, 7000);
  EXPECT_EQ(worth.action.kind, SummaryRowAction::Kind::openCleanup);
  EXPECT_EQ(worth.action.filter, Safety::review);
  EXPECT_EQ(worth.staggerIndex, 1);

  const SummaryRow& sessions = rowOf(rows, SummaryRow::Id::sessions);
  EXPECT_EQ(sessions.title.toStdString(), "Review coding sessions");
  EXPECT_EQ(sessions.caption.toStdString(), "quill · 3 to decide · 1 still running");
  EXPECT_EQ(sessions.bytes, 6500);
  EXPECT_EQ(sessions.action.kind, SummaryRowAction::Kind::openSessionReview);
  EXPECT_EQ(sessions.staggerIndex, 2);

  const SummaryRow& build = rowOf(rows, SummaryRow::Id::build);
  EXPECT_EQ(build.title.toStdString(), "Project build output");
  EXPECT_EQ(build.caption.toStdString(), "2 build folders");
  // The sum of both artifacts, 4000 + 6000.
  EXPECT_EQ(build.bytes, 10000);
  EXPECT_TRUE(build.showsBytes);
  EXPECT_FALSE(build.loading) << "follows the project scan, not the leftovers scan";
  EXPECT_EQ(build.action.page, Page::projects);
  // The stagger index is not the position in the list. The build row comes fourth here but has
  // index 2, the same as the sessions row, and growth comes fifth with index 3.
  EXPECT_EQ(build.staggerIndex, 2);

  const SummaryRow& growth = rowOf(rows, SummaryRow::Id::growth);
  EXPECT_EQ(growth.title.toStdString(), "What grew");
  EXPECT_EQ(growth.caption.toStdString(), "Downloads, since 3 hours ago");
  // The growth is the difference between the two sizes, 9000 - 1000. Music grew far more, but it
  // comes second and is not added.
  EXPECT_EQ(growth.bytes, 8000) << "the first entry only";
  EXPECT_EQ(growth.prefix.toStdString(), "+");
  EXPECT_TRUE(growth.showsBytes);
  EXPECT_TRUE(growth.loading);
  EXPECT_EQ(growth.action.page, Page::growth);
  EXPECT_EQ(growth.staggerIndex, 3);
  for (const auto& row : rows) EXPECT_FALSE(row.badge);
}

TEST(SummaryRows, EmptyBuildAndGrowthRowsHideTheirFigures) {
  // The only root lies in cloud storage and is skipped, and there are no artifacts, so the build
  // row shows the access note. A size of 0 beside that note would look like a measured result, so
  // the figure is hidden.
  const std::vector<std::string> roots{kHome + "/Library/CloudStorage/Drive/src"};
  SummaryInputs in;
  in.projectRoots = roots;
  in.home = kHome;
  in.aiBytes = 0;
  // One stray process brings in the AI row although there are no AI bytes.
  in.strayCount = 1;
  in.artifactRunning = true;
  const auto rows = summaryRows(in, kSummaryNow);
  const SummaryRow& build = rowOf(rows, SummaryRow::Id::build);
  EXPECT_EQ(build.caption.toStdString(), "Your projects folder can't be read");
  EXPECT_FALSE(build.showsBytes);
  EXPECT_TRUE(build.loading);
  const SummaryRow& growth = rowOf(rows, SummaryRow::Id::growth);
  EXPECT_EQ(growth.caption.toStdString(), "Tracked from your next scan on");
  EXPECT_EQ(growth.bytes, 0);
  // With neither growth nor a baseline there is no figure to show, so the row keeps its caption
  // alone.
  EXPECT_FALSE(growth.showsBytes);
  const SummaryRow& ai = rowOf(rows, SummaryRow::Id::ai);
  EXPECT_EQ(ai.title.toStdString(), "AI workspace");
  EXPECT_EQ(ai.caption.toStdString(), ByteFormat::string(0) + " safe · 1 still running");
  EXPECT_EQ(ai.action.page, Page::ai);
}

TEST(FeatureTiles, ThreeTilesInOrder) {
  const auto& tiles = featureTiles();
  // Stops the test if the size is wrong, since the checks below index the tiles directly.
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].title.toStdString(), "Explains every item");
  EXPECT_EQ(tiles[0].caption.toStdString(), "What it is, why it's safe, what it costs");
  EXPECT_EQ(tiles[0].symbol.toStdString(), "checkmark.shield");
  EXPECT_EQ(tiles[1].title.toStdString(), "Verifies what you got back");
  EXPECT_EQ(tiles[1].caption.toStdString(), "Free space measured before and after");
  EXPECT_EQ(tiles[2].title.toStdString(), "Names what grew");
  EXPECT_EQ(tiles[2].caption.toStdString(), "The exact folder that ate your space");
  EXPECT_EQ(tiles[2].colors[0], Theme::amber());
}

}  // namespace
}  // namespace quillbay
