/*
 * Drives a WelcomeViewModel against the fixture's model and checks the two ways out of the welcome
 * screen, then what it says about disk access. Both exits store the welcomed flag and hide the
 * screen, but just one of them leaves a scan running. The access tests differ in how the model was
 * launched.
 */
#include "Quillbay/views/welcome/welcome_view_model.h"

#include <gtest/gtest.h>

#include "core/platform/defaults.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

class WelcomeViewModelTest : public testing::ModelFixture {
 protected:
  void SetUp() override {
    services.setFree(400'000'000'000);
    start();
  }
};

// A missing value and a value of another type both read as false, so get<bool>() runs on a boolean
// alone.
bool welcomedStored() {
  auto stored = platform::DefaultsStore::standard().object("welcomed");
  return stored && stored->is_boolean() && stored->get<bool>();
}

TEST_F(WelcomeViewModelTest, NotNowWritesWelcomedAndStartsNothing) {
  model->navigation().setShowWelcome(true);
  WelcomeViewModel welcome(*model);
  welcome.notNow();
  EXPECT_TRUE(welcomedStored());
  EXPECT_FALSE(model->navigation().showWelcome());
  EXPECT_FALSE(model->isBusy());
  EXPECT_EQ(model->scan().scanPhase().kind, Phase::Kind::idle);
}

TEST_F(WelcomeViewModelTest, StartMyFirstScanWritesWelcomedThenScans) {
  model->navigation().setShowWelcome(true);
  WelcomeViewModel welcome(*model);
  welcome.startFirstScan();
  EXPECT_TRUE(welcomedStored());
  EXPECT_FALSE(model->navigation().showWelcome());
  EXPECT_TRUE(model->scan().scanPhase().isRunning());
  model->scanRun().stopScan();
}

TEST_F(WelcomeViewModelTest, WelcomeShowsAccessOnLinux) {
  WelcomeViewModel welcome(*model);
  EXPECT_TRUE(welcome.hasAccess());
  EXPECT_EQ(welcome.face(), WelcomeViewModel::FullAccess);
  EXPECT_EQ(welcome.accessTitle(), "Every folder can be measured");
}

TEST_F(WelcomeViewModelTest, WelcomeWithoutAccessUnderNoFda) {
  // Has to come before the view model is built, which then reads the model launched with the flag.
  launchWith({"--no-fda"});
  WelcomeViewModel welcome(*model);
  EXPECT_FALSE(welcome.hasAccess());
  EXPECT_EQ(welcome.face(), WelcomeViewModel::SomeSkipped);
  EXPECT_EQ(welcome.accessTitle(), "Some folders can't be measured");
}

}  // namespace
}  // namespace quillbay
