/*
 * Checks the rules behind the clean sheet from both ends: what a planned clean promises before it
 * runs, and what its phase and report show during and after it. The first half feeds hand-made
 * phases and CleanReports to the face, percent, figure, mood and failure functions. The second
 * half turns recipes and artifacts into CleanActions and adds up their bytes. Nothing is removed
 * from disk, as the tests work on plain values. The one piece of shared state is the display home,
 * which the CleanResultFailures fixture sets and clears around its tests.
 */
#include "Quillbay/views/sheets/clean_sheet_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/finding_builders.h"

namespace quillbay {

namespace {

// Expected sizes come from ByteFormat, so the figure tests check which number is shown and leave
// its spelling open.
QString bytes(std::int64_t value) {
  return QString::fromStdString(ByteFormat::string(value));
}

// Keeps the titles alone, so a test can fix the order and number of the figures apart from their
// values.
std::vector<QString> titles(const std::vector<ResultFigure>& figures) {
  std::vector<QString> out;
  for (const auto& figure : figures) out.push_back(figure.title);
  return out;
}

// The kind of phase decides the face: a default Date is enough for the result, and the running
// phase needs no particular label.
TEST(CleanResult, FaceFollowsThePhase) {
  EXPECT_EQ(cleanSheetFace(Phase::idle()), CleanSheet::Face::Confirmation);
  EXPECT_EQ(cleanSheetFace(Phase::running(0.5, "Demo — pretending to clean")),
            CleanSheet::Face::Cleaning);
  EXPECT_EQ(cleanSheetFace(Phase::done(Date{})), CleanSheet::Face::Result);
}

// The percent is cut, not rounded: 0.423 gives 42% and 0.999 gives 99%, so a clean still under way
// doesn't claim to be complete. An unknown progress gives empty text, while a known 0.0 gives 0%.
TEST(CleanResult, PercentIsTruncated) {
  struct Case {
    std::optional<double> progress;
    QString text;
  } cases[] = {{std::nullopt, ""}, {0.423, "42%"}, {0.999, "99%"}, {1.0, "100%"}, {0.0, "0%"}};
  for (const auto& c : cases) EXPECT_EQ(cleanPercentText(c.progress), c.text);
}

// The Trash figure appears once something was moved there, so the list has three or four entries
// and code that reads it by index must allow for that. Bytes in the Trash are taken off Removed,
// so they aren't counted twice: 5,000,000 splits into 3,000,000 removed and 2,000,000 in the
// Trash.
TEST(CleanResult, ThreeFiguresOrFourWithTheTrash) {
  CleanReport plain;
  plain.estimated = 5'000'000;
  plain.verified = 0;
  plain.duration = 3.46;
  EXPECT_EQ(resultFigures(plain), (std::vector<ResultFigure>{{"Removed", bytes(5'000'000)},
                                                             {"Free space changed", "+0 KB"},
                                                             {"Took", "3.5 s"}}));

  CleanReport trashed = plain;
  trashed.movedToTrash = 2'000'000;
  trashed.verified = -3'000'000;
  const auto figures = resultFigures(trashed);
  EXPECT_EQ(titles(figures),
            (std::vector<QString>{"Removed", "In the Trash", "Free space changed", "Took"}));
  EXPECT_EQ(figures[0].value, bytes(3'000'000));
  EXPECT_EQ(figures[1].value, bytes(2'000'000));
  // The sign is added by hand in front of the formatted absolute value, here a true minus sign.
  // The plain report above shows that zero counts as a gain, "+0 KB".
  EXPECT_EQ(figures[2].value, QString("−") + bytes(3'000'000));

  // The Trash took more than the estimate: "Removed" never goes negative.
  CleanReport over = plain;
  // The subtraction gives −4,000,000 here, which is clamped to 0 before formatting.
  over.movedToTrash = 9'000'000;
  EXPECT_EQ(resultFigures(over)[0].value, "0 KB");
}

TEST(CleanResult, TookHasOneRoundedDecimal) {
  struct Case {
    double seconds;
    QString text;
  } cases[] = {{3.46, "3.5 s"}, {0, "0.0 s"}, {12.04, "12.0 s"}, {0.05001, "0.1 s"}};
  for (const auto& c : cases) EXPECT_EQ(tookText(c.seconds), c.text);
}

// Nothing cleared and something left behind is no happy ending; anything cleared is.
TEST(CleanResult, TheFoxIsHappyOnlyWhenSomethingCameBackOrNothingFailed) {
  struct Case {
    const char* behaviour;
    std::int64_t estimated;
    bool failure;
    bool refusal;
    QString mood;
  } cases[] = {
      {"cleared without trouble", 5'000, false, false, "happy"},
      {"cleared with a failure", 5'000, true, false, "happy"},
      {"nothing to clean", 0, false, false, "happy"},
      {"nothing cleared, a failure", 0, true, false, "idle"},
      {"nothing cleared, a refusal", 0, false, true, "idle"},
  };
  // A failure and a refusal weigh the same: either one turns the mood to idle, but just when the
  // estimate is 0. An empty report has nothing left behind and stays happy.
  for (const auto& c : cases) {
    CleanReport report;
    report.estimated = c.estimated;
    if (c.failure) report.failures["/home/u/a"] = "The Trash can't be written: Permission denied";
    if (c.refusal) report.refused["/home/u/b"] = "In use";
    EXPECT_EQ(resultFoxMood(report), c.mood) << c.behaviour;
  }
}

// Sets /home/u as the display home so that paths below it start with ~, whatever account runs the
// tests. TearDown resets it, as the setting isn't tied to the fixture object.
class CleanResultFailures : public ::testing::Test {
 protected:
  void SetUp() override { setDisplayHome("/home/u"); }
  void TearDown() override { setDisplayHome(std::nullopt); }
};

// The two maps are merged by path, and a path found in both keeps the failure's reason: /home/u/a
// says Busy, not In use. The id stays the full path, and the ~ form is used in the text alone.
TEST_F(CleanResultFailures, FailuresWinAndLinesAreSortedById) {
  CleanReport report;
  report.failures = {{"/home/u/b", "Permission denied"}, {"/home/u/a", "Busy"}};
  report.refused = {{"/home/u/a", "In use"}, {"/opt/c", "Outside your home folder"}};
  EXPECT_EQ(failureLines(report),
            (std::vector<FailureLine>{{"/home/u/a", "~/a — Busy"},
                                      {"/home/u/b", "~/b — Permission denied"},
                                      {"/opt/c", "/opt/c — Outside your home folder"}}));
}

// Failures and refusals are counted together, 2 + 1 = 3, and the wording turns singular at 1. With
// neither, the title is nullopt and the list is empty.
TEST_F(CleanResultFailures, TitleCountsFailuresAndRefusals) {
  CleanReport none;
  EXPECT_EQ(failureTitle(none), std::nullopt);
  EXPECT_TRUE(failureLines(none).empty());

  CleanReport one;
  one.refused = {{"/home/u/x", "In use"}};
  EXPECT_EQ(failureTitle(one), QString("1 item couldn't be removed"));

  CleanReport three;
  three.failures = {{"/home/u/z", "Busy"}, {"/home/u/a", "Busy"}};
  three.refused = {{"/home/u/m", "In use"}};
  EXPECT_EQ(failureTitle(three), QString("3 items couldn't be removed"));
  const auto lines = failureLines(three);
  // Ends the test on a wrong size, since the indexing below would otherwise read past the end of
  // the vector.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].id, "/home/u/a");
  EXPECT_EQ(lines[1].id, "/home/u/m");
  EXPECT_EQ(lines[2].id, "/home/u/z");
}

}  // namespace

namespace {

using test::itemOf;
using test::recipeOf;

// Expected texts for the rule table below, matched in full. The literals hold non-ASCII dashes and
// a ›, which QString decodes as UTF-8.
const QString kTrashUndo =
    "Yes — it goes to the Trash. Put Back from Home › What happened until you empty it.";
const QString kProviderUndo = "No — the tool removes it for good, but it's all re-creatable.";
const QString kDeleteUndo = "No — removed right away. It's data apps rebuild on their own.";
const QString kGoneUndo = "No — removed right away, for good.";
const QString kTrashSpace = "When you empty the Trash.";
const QString kDockerSpace =
    "Right away on Docker Engine; on Docker Desktop once its disk image is compacted, which "
    "Quillbay does right after.";
const QString kUpperSpace =
    "Right away — up to this amount (the tool decides what's really unused).";
const QString kRightAway = "Right away.";

// Sets the flags the undo and space rules look at on a copy of the recipe. The provider is docker
// in each provider row, brew included, so a Docker space text can't come from the provider id and
// has to come from the recipe id.
Recipe withSource(Recipe recipe, bool provider, bool upperBound, RemovalMethod method,
                  Safety safety = Safety::safe) {
  if (provider) recipe.source = source::Provider{ProviderID::docker};
  recipe.safety = safety;
  recipe.sizeIsUpperBound = upperBound;
  recipe.method = method;
  return recipe;
}

// For undo, the Trash method comes first, then review safety, then a provider source, and a plain
// folder last; a provider recipe under review is therefore gone for good, not re-creatable. For
// space, the Trash again comes first, then the exact ids docker and docker.images, then the upper
// bound, then right away. Undoable is true in the Trash rows and false in the others.
TEST(CleanActions, UndoAndSpaceRulesTrashWinsThenDockerThenUpperBound) {
  using M = RemovalMethod;
  struct Case {
    const char* behaviour;
    Recipe recipe;
    QString undo;
    QString returns;
    bool undoable;
  } cases[] = {
      {"trash beats provider, docker id and upper bound",
       withSource(recipeOf("docker"), true, true, M::trash), kTrashUndo, kTrashSpace, true},
      {"trash folder recipe", withSource(recipeOf("trash"), false, false, M::trash), kTrashUndo,
       kTrashSpace, true},
      {"docker", withSource(recipeOf("docker"), true, false, M::delete_), kProviderUndo,
       kDockerSpace, false},
      {"docker.images beats the upper bound",
       withSource(recipeOf("docker.images"), true, true, M::delete_), kProviderUndo, kDockerSpace,
       false},
      {"only the exact ids are Docker's",
       withSource(recipeOf("docker.imagesX"), true, true, M::delete_), kProviderUndo, kUpperSpace,
       false},
      {"upper-bound provider", withSource(recipeOf("brew"), true, true, M::delete_), kProviderUndo,
       kUpperSpace, false},
      {"folder recipe", withSource(recipeOf("xcode.derived"), false, false, M::delete_),
       kDeleteUndo, kRightAway, false},
      // Nothing rebuilds a folder recipe the user is asked to review (agent transcripts).
      {"folder recipe to review",
       withSource(recipeOf("claude.transcripts"), false, false, M::delete_, Safety::review),
       kGoneUndo, kRightAway, false},
      // Transcripts and model downloads a tool removes are not re-created either.
      {"provider recipe to review is gone for good",
       withSource(recipeOf("ai.orphanSessions"), true, false, M::delete_, Safety::review),
       kGoneUndo, kRightAway, false},
      {"trash recipe to review keeps the Trash answer",
       withSource(recipeOf("downloads"), false, false, M::trash, Safety::review), kTrashUndo,
       kTrashSpace, true},
  };
  for (const auto& c : cases) {
    // An empty item list is enough, since the answers under test come from the recipe.
    const CleanAction action = cleanAction(CleanSelection{c.recipe, {}});
    EXPECT_EQ(action.undo, c.undo) << c.behaviour;
    EXPECT_EQ(action.returns, c.returns) << c.behaviour;
    EXPECT_EQ(action.undoable, c.undoable) << c.behaviour;
  }
}

// The symbol, change and cost texts come from the recipe and stay the same however many items are
// picked. Title and bytes follow the items: two of 5 and 7 bytes give "· 2 items" and 12.
TEST(CleanActions, SelectionTitleCountsTwoOrMoreItems) {
  const Recipe recipe = recipeOf("npm");
  struct Case {
    std::vector<FindingItem> items;
    QString title;
    std::int64_t bytes;
  } cases[] = {
      {{}, "Title of npm", 0},
      {{itemOf("/a", 5)}, "Title of npm", 5},
      {{itemOf("/a", 5), itemOf("/b", 7)}, "Title of npm · 2 items", 12},
  };
  for (const auto& c : cases) {
    const CleanAction action = cleanAction(CleanSelection{recipe, c.items});
    EXPECT_EQ(action.title, c.title);
    EXPECT_EQ(action.bytes, c.bytes);
    EXPECT_EQ(action.id, "npm");
    EXPECT_EQ(action.symbol, "symbol.npm");
    EXPECT_EQ(action.change, "What npm is");
    EXPECT_EQ(action.cost, "What npm costs");
  }
}

// Derives the path from the project, so /p/a becomes /p/a/node_modules, the value the tests expect
// as the action's id.
Artifact nodeModules(std::string project, std::int64_t bytes) {
  Artifact artifact;
  artifact.kind.title = "node_modules";
  artifact.kind.symbol = "shippingbox";
  artifact.kind.rebuild = "npm / pnpm / yarn install";
  artifact.project = project;
  artifact.path = project + "/node_modules";
  artifact.bytes = bytes;
  return artifact;
}

TEST(CleanActions, BuildOutputActionIsNeverUndoable) {
  const CleanAction action = cleanAction(nodeModules("/home/u/src/web", 900));
  // CleanAction is filled by position here, and many of its members are strings, so reordering
  // them could still compile and put texts in the wrong place.
  EXPECT_EQ(action,
            (CleanAction{"/home/u/src/web/node_modules", "shippingbox", "web · node_modules", 900,
                         "Removes the node_modules folder inside web. Source code is "
                         "never touched.",
                         "No — removed right away, but it's generated output.",
                         "Comes back with: npm / pnpm / yarn install", "Right away.", false}));
  EXPECT_EQ(undoMarkHelp(action.undoable), "Removed for good");
  EXPECT_EQ(undoMarkHelp(true), "Can be put back");
}

// Ids come out as the selections in list order, followed by the artifacts. Sizes of 10, 4000, 0,
// 50,000 and 20 show that nothing is sorted or dropped.
TEST(CleanActions, SelectionsThenArtifactsInListOrderWithTotals) {
  const std::vector<CleanSelection> selections{
      {recipeOf("small"), {itemOf("/s", 10)}},
      {recipeOf("bin", RecipeCategory::files, Safety::safe, RemovalMethod::trash),
       {itemOf("/t1", 1000), itemOf("/t2", 3000)}},
      {recipeOf("empty"), {}},
  };
  const std::vector<Artifact> artifacts{nodeModules("/p/a", 50'000), nodeModules("/p/b", 20)};
  const auto actions = cleanActions(selections, artifacts);
  std::vector<QString> ids;
  for (const auto& action : actions) ids.push_back(action.id);
  EXPECT_EQ(ids, (std::vector<QString>{"small", "bin", "empty", "/p/a/node_modules",
                                       "/p/b/node_modules"}));
  EXPECT_EQ(cleanTotalBytes(actions), 10 + 4000 + 50'000 + 20);
  EXPECT_EQ(cleanTrashBytes(actions), 4000);
}

// An empty plan adds up to 0 and isn't an error. The reassurance is nullopt at 0 bytes, so callers
// must handle its absence; 1 byte is shown as 1 KB.
TEST(CleanActions, EmptyCleanAndTrashLine) {
  const auto none = cleanActions({}, {});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(cleanTotalBytes(none), 0);
  EXPECT_EQ(cleanTrashBytes(none), 0);
  EXPECT_EQ(trashReassurance(0), std::nullopt);
  EXPECT_EQ(trashReassurance(1), QString("1 KB goes to the Trash so you can put it back."));
}

// Additions saturate at the int64 maximum instead of overflowing. The items of a reach it first,
// then c is added to a total that is already full.
TEST(CleanActions, TotalsHoldAtTheLimit) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::vector<CleanSelection> selections{
      {recipeOf("a", RecipeCategory::files, Safety::safe, RemovalMethod::trash),
       {itemOf("/a", max), itemOf("/b", max)}},
      {recipeOf("c"), {itemOf("/c", max)}}};
  const auto actions = cleanActions(selections, {});
  EXPECT_EQ(actions[0].bytes, max);
  EXPECT_EQ(cleanTotalBytes(actions), max);
  // Recipe c doesn't use the Trash, so this sum holds a alone, already clamped.
  EXPECT_EQ(cleanTrashBytes(actions), max);
}

}  // namespace

}  // namespace quillbay
