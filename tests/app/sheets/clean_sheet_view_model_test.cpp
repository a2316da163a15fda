/*
 * Checks that the clean sheet's view model mirrors the clean state held by the model. Each test
 * calls start(), builds the sheet on *model, then changes the phase, the pending selections or the
 * last report through model->clean() and reads the sheet's getters. The sheet is never refreshed
 * by hand, so it has to pick up each change by itself.
 */
#include "Quillbay/views/sheets/clean_sheet_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/app/support/finding_builders.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

using test::itemOf;
using test::recipeOf;

using CleanSheetViewModelTest = testing::ModelFixture;

TEST_F(CleanSheetViewModelTest, TheFaceFollowsTheCleanPhase) {
  start();
  CleanSheetViewModel sheet(*model);
  // The spy counts just what is emitted after it is attached, so it has to exist before the loop
  // sets a phase.
  QSignalSpy phase(&sheet, &CleanSheetViewModel::phaseChanged);
  struct Case {
    Phase phase;
    CleanSheetViewModel::Face face;
    bool running;
    const char* percent;
    const char* label;
  };
  const Case cases[] = {
      {Phase::idle(), CleanSheetViewModel::Face::Confirmation, false, "", ""},
      {Phase::running(0.423, "Measuring what was freed"), CleanSheetViewModel::Face::Cleaning, true,
       "42%", "Measuring what was freed"},
      {Phase::running(std::nullopt, "Starting"), CleanSheetViewModel::Face::Cleaning, true, "",
       "Starting"},
      {Phase::done(services.now()), CleanSheetViewModel::Face::Result, false, "", ""},
  };
  // No event loop runs between the setter and the getters, so the sheet has to be up to date as
  // soon as setCleanPhase returns.
  for (const auto& c : cases) {
    model->clean().setCleanPhase(c.phase);
    EXPECT_EQ(sheet.face(), c.face);
    EXPECT_EQ(sheet.running(), c.running);
    EXPECT_EQ(sheet.percentText(), c.percent);
    EXPECT_EQ(sheet.label(), c.label);
    EXPECT_EQ(sheet.hasProgress(), c.phase.progress.has_value());
  }
  EXPECT_EQ(phase.count(), 3);  // idle to idle is silent
}

TEST_F(CleanSheetViewModelTest, ActionsTotalsAndTheTrashLineFollowThePendingClean) {
  start();
  CleanSheetViewModel sheet(*model);
  EXPECT_TRUE(sheet.actions().empty());
  EXPECT_EQ(sheet.totalBytes(), 0);
  // With nothing pending, the missing Trash line arrives as an empty string, while the title still
  // names a size.
  EXPECT_EQ(sheet.trashText(), "");
  EXPECT_EQ(sheet.confirmTitle(), "Tidy 0 KB?");

  model->clean().setPendingSelections({
      {recipeOf("cache"), {itemOf("/a", 3000), itemOf("/b", 2000)}},
      {recipeOf("downloads", RecipeCategory::files, Safety::review, RemovalMethod::trash),
       {itemOf("/c", 1)}},
  });
  ASSERT_EQ(sheet.actions().size(), 2u);
  EXPECT_EQ(sheet.actions()[0].title, "Title of cache \u00b7 2 items");
  EXPECT_EQ(sheet.actionsList()->count(), 2);
  // 3000 + 2000 + 1, shown as 5 KB in the title. The Trash line covers the 1 byte of downloads
  // alone.
  EXPECT_EQ(sheet.totalBytes(), 5001);
  EXPECT_EQ(sheet.trashText(), "1 KB goes to the Trash so you can put it back.");
  EXPECT_EQ(sheet.confirmTitle(), "Tidy 5 KB?");
}

TEST_F(CleanSheetViewModelTest, TheResultShowsTheReportsFiguresAndFailures) {
  start();
  CleanSheetViewModel sheet(*model);
  EXPECT_FALSE(sheet.hasReport());
  EXPECT_TRUE(sheet.figures().empty());

  CleanReport report;
  report.estimated = 3'000'000;
  report.movedToTrash = 1'000'000;
  report.verified = 1'900'000;
  report.duration = 3.46;
  report.failures = {{"/z", "busy"}};
  report.refused = {{"/a", "changed since the scan"}};
  model->clean().setLastReport(report);
  EXPECT_TRUE(sheet.hasReport());
  EXPECT_EQ(sheet.estimated(), 3'000'000);
  // Bytes were moved to the Trash, so its figure is present and Took sits at index 3.
  ASSERT_EQ(sheet.figures().size(), 4u);
  EXPECT_EQ(sheet.figures()[1].title, "In the Trash");
  EXPECT_EQ(sheet.figures()[3].value, "3.5 s");
  EXPECT_EQ(sheet.failureTitle(), "2 items couldn't be removed");
  ASSERT_EQ(sheet.failures().size(), 2u);
  // The refused /a sorts ahead of the failed /z, as both kinds share one list.
  EXPECT_EQ(sheet.failures()[0].id, "/a");

  // Dropping the report must also empty what was derived from it, or old failures would stay on
  // show.
  model->clean().setLastReport(std::nullopt);
  EXPECT_FALSE(sheet.hasReport());
  EXPECT_EQ(sheet.failureTitle(), "");
  EXPECT_EQ(sheet.failuresList()->count(), 0);
}

}  // namespace
}  // namespace quillbay
