/*
 * Checks how a clean selection or a build artifact becomes an action with a title, a size, an undo
 * answer and a note on when the space comes back. Recipes are shaped by withSource and artifacts
 * by nodeModules, then passed through cleanAction or cleanActions, and the resulting list feeds
 * the total and Trash helpers. The expected wording sits in constants that the rule table shares,
 * so new wording has to be entered there as well.
 */
#include "Quillbay/views/sheets/clean_actions.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/vocabulary/byte_format.h"
#include "tests/app/support/finding_builders.h"

namespace quillbay {
namespace {

using test::itemOf;
using test::recipeOf;

// These are compared character for character, dashes and › included, and QString reads the
// literals as UTF-8, so the file must keep that encoding.
const QString kTrashUndo =
    "Yes — it goes to the Trash. Put Back from Home › What happened until you empty it.";
const QString kProviderUndo = "No — the tool removes it for good, but it's all re-creatable.";
const QString kDeleteUndo = "No — removed right away. It's data apps rebuild on their own.";
const QString kGoneUndo = "No — removed right away, for good.";
const QString kTrashSpace = "When you empty the Trash.";
const QString kDockerSpace =
    "After Docker compacts its disk image, which Quillbay does right after.";
const QString kUpperSpace =
    "Right away — up to this amount (the tool decides what's really unused).";
const QString kRightAway = "Right away.";

// Works on its own copy of the recipe. With provider false the source stays as recipeOf set it;
// with true it is the docker provider even for brew, so the Docker rows differ from the others by
// recipe id.
Recipe withSource(Recipe recipe, bool provider, bool upperBound, RemovalMethod method,
                  Safety safety = Safety::safe) {
  if (provider) recipe.source = source::Provider{ProviderID::docker};
  recipe.safety = safety;
  recipe.sizeIsUpperBound = upperBound;
  recipe.method = method;
  return recipe;
}

// The undo answer is picked in order: Trash method, provider source, review safety, then plain
// folder. The space answer goes Trash, the ids docker and docker.images, upper bound, then right
// away. So docker.images with an upper bound gets the Docker text, while docker.imagesX with the
// same flags falls through to the upper-bound text.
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
      {"provider recipe to review keeps the provider answer",
       withSource(recipeOf("brew"), true, false, M::delete_, Safety::review), kProviderUndo,
       kRightAway, false},
      {"trash recipe to review keeps the Trash answer",
       withSource(recipeOf("downloads"), false, false, M::trash, Safety::review), kTrashUndo,
       kTrashSpace, true},
  };
  for (const auto& c : cases) {
    const CleanAction action = cleanAction(CleanSelection{c.recipe, {}});
    EXPECT_EQ(action.undo, c.undo) << c.behaviour;
    EXPECT_EQ(action.returns, c.returns) << c.behaviour;
    EXPECT_EQ(action.undoable, c.undoable) << c.behaviour;
  }
}

// The count joins the title from two items on: one item of 5 bytes keeps the bare title, while 5 +
// 7 gives "· 2 items" and 12 bytes. An empty selection still yields an action, with 0 bytes.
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

// The id is the artifact's full path, while the title and the change text use just the last part
// of the project path: /home/u/src/web becomes web.
TEST(CleanActions, BuildOutputActionIsNeverUndoable) {
  const CleanAction action = cleanAction(nodeModules("/home/u/src/web", 900));
  EXPECT_EQ(action,
            (CleanAction{"/home/u/src/web/node_modules", "shippingbox", "web · node_modules", 900,
                         "Removes the node_modules folder inside web. Source code is "
                         "never touched.",
                         "No — removed right away, but it's generated output.",
                         "Comes back with: npm / pnpm / yarn install", "Right away.", false}));
  EXPECT_EQ(undoMarkHelp(action.undoable), "Removed for good");
  EXPECT_EQ(undoMarkHelp(true), "Can be put back");
}

// Input order is kept, selections before artifacts, with no sorting by size. The selection without
// items stays in the list at 0 bytes.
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
  // Just bin uses the Trash method, so its 1000 + 3000 count here and the artifacts don't.
  EXPECT_EQ(cleanTrashBytes(actions), 4000);
}

TEST(CleanActions, EmptyCleanAndTrashLine) {
  const auto none = cleanActions({}, {});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(cleanTotalBytes(none), 0);
  EXPECT_EQ(cleanTrashBytes(none), 0);
  EXPECT_EQ(trashReassurance(0), std::nullopt);
  // A single byte already earns a line and reads as 1 KB, while 0 bytes gives no text at all.
  EXPECT_EQ(trashReassurance(1), QString("1 KB goes to the Trash so you can put it back."));
}

// Sums stop at the int64 maximum, because signed overflow is undefined in C++. The clamp is needed
// twice: for the two items inside recipe a, and again when recipe c is added.
TEST(CleanActions, TotalsHoldAtTheLimit) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::vector<CleanSelection> selections{
      {recipeOf("a", RecipeCategory::files, Safety::safe, RemovalMethod::trash),
       {itemOf("/a", max), itemOf("/b", max)}},
      {recipeOf("c"), {itemOf("/c", max)}}};
  const auto actions = cleanActions(selections, {});
  EXPECT_EQ(actions[0].bytes, max);
  EXPECT_EQ(cleanTotalBytes(actions), max);
  EXPECT_EQ(cleanTrashBytes(actions), max);
}

}  // namespace
}  // namespace quillbay
