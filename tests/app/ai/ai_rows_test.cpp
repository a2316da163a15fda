/*
 * Checks the texts and symbols of model and project rows on the AI page. Small builders make
 * findings and project groups with just the fields a row reads, and each test passes them to the
 * row functions with a fixed clock and home folder. Tables of cases pair an input with the
 * expected text, so a new rule is mostly a new table row.
 */
#include "Quillbay/views/ai/ai_rows.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::hours;

const Date kNow = parseIso8601("2026-06-10T12:00:00Z").value();

// The expected tool is the part of the detail before " · ", or the whole detail when there is no
// separator, as with "Loaded in Ollama right now". An override replaces the symbol but leaves the
// tool text alone.
TEST(ModelRow, SymbolByToolUnlessOverridden) {
  struct Case {
    std::optional<std::string> detail;
    std::optional<QString> symbolOverride;
    const char* tool;
    const char* symbol;
  } cases[] = {
      {"Ollama · 4.7 GB on disk", std::nullopt, "Ollama", "cube"},
      {"Loaded in Ollama right now", std::nullopt, "Loaded in Ollama right now", "cube"},
      {"LM Studio · GGUF", std::nullopt, "LM Studio", "square.stack.3d.down.right"},
      {"Hugging Face model · 3 files", std::nullopt, "Hugging Face model", "face.smiling"},
      {"llama.cpp", std::nullopt, "llama.cpp", "brain"},
      {std::nullopt, std::nullopt, "", "brain"},
      {"Ollama", QStringLiteral("arrow.triangle.branch"), "Ollama", "arrow.triangle.branch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail.value_or("(none)"));
    EXPECT_EQ(modelRowTool(c.detail).toStdString(), c.tool);
    EXPECT_EQ(modelRowSymbol(c.detail, c.symbolOverride).toStdString(), c.symbol);
  }
}

TEST(ModelRow, DateLineOnlyWithADate) {
  // Pins the time zone before any date is turned into words, so the day count doesn't depend on
  // the machine.
  test::ScopedEnv zone("TZ", "UTC");
  EXPECT_EQ(modelRowDateLine(QStringLiteral("Downloaded"), kNow - hours(48), kNow),
            QStringLiteral("Downloaded 2 days ago"));
  EXPECT_EQ(modelRowDateLine(QStringLiteral("Changed"), std::nullopt, kNow), std::nullopt);
}

// Has no items, because the detail line needs just the recipe id to match and the title to print.
Finding findingTitled(const std::string& id, const std::string& title) {
  Recipe r;
  r.id = id;
  r.title = title;
  return Finding(r, {});
}

ProjectGroup group(std::optional<std::string> path, std::vector<std::string> recipes,
                   std::optional<Date> lastActivity = std::nullopt, bool gone = false) {
  ProjectGroup g;
  g.path = std::move(path);
  g.recipes = std::move(recipes);
  g.lastActivity = lastActivity;
  g.folderGone = gone;
  return g;
}

// Kinds follow the order of the group's recipes, not of the findings: scratch comes first although
// transcripts leads the findings list.
TEST(ProjectRow, DetailLineJoinsTheShortPathAndTheKindsFound) {
  const std::vector<Finding> findings = {findingTitled("ai.transcripts", "Agent transcripts"),
                                         findingTitled("ai.scratch", "Agent scratch")};
  struct Case {
    const char* behaviour;
    ProjectGroup group;
    const char* detail;
    const char* symbol;
  } cases[] = {
      {"path under home and two kinds",
       group("/home/u/src/quill", {"ai.scratch", "ai.transcripts"}),
       "~/src/quill · Agent scratch · Agent transcripts", "folder"},
      {"a recipe without a finding is skipped", group("/srv/quill", {"ai.gone", "ai.transcripts"}),
       "/srv/quill · Agent transcripts", "folder"},
      {"no kinds keep the separator", group("/home/u/x", {"ai.gone"}, std::nullopt, true), "~/x · ",
       "folder.badge.questionmark"},
      {"no path shows the kinds alone", group(std::nullopt, {"ai.scratch"}), "Agent scratch",
       "square.stack.3d.up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(projectDetailLine(c.group, findings, "/home/u").toStdString(), c.detail);
    EXPECT_EQ(projectRowSymbol(c.group).toStdString(), c.symbol);
  }
}

TEST(ProjectRow, ActivityLineAndItemCount) {
  test::ScopedEnv zone("TZ", "UTC");
  EXPECT_EQ(projectActivityLine(group("/p", {}, kNow - hours(3)), kNow),
            (ActivityLine{QStringLiteral("Active 3 hours ago"), false}));
  EXPECT_EQ(projectActivityLine(group("/p", {}), kNow),
            (ActivityLine{QStringLiteral("Activity unknown"), true}));
  // Without a path there is no line at all, whereas a path without a date still says that the
  // activity is unknown.
  EXPECT_EQ(projectActivityLine(group(std::nullopt, {}), kNow), std::nullopt);

  ProjectGroup g = group("/p", {});
  g.itemIDs = {"a"};
  EXPECT_EQ(projectItemsHelp(g).toStdString(), "1 item");
  g.itemIDs = {"a", "b", "c"};
  EXPECT_EQ(projectItemsHelp(g).toStdString(), "3 items");
}

}  // namespace
}  // namespace quillbay
