// The Project builds page's adapter: the searched folders stored whole and the scans that
// follow their edits (through a fake picker), "Select stale", the sort and the page's state.
#include "Quillbay/views/projects/projects_view_model.h"

#include "core/platform/defaults.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

class ProjectsViewModelTest : public ModelFixture {
 protected:
  void SetUp() override { start(); }
  // The picker is static and shared by all the view models, so it is cleared here or it would
  // reach the next test.
  void TearDown() override { ProjectsViewModel::setFolderPicker({}); }
  // Reads the saved defaults directly, so a list that changed only in the model's settings would
  // be noticed.
  std::vector<std::string> storedRoots() {
    return platform::DefaultsStore::standard().stringArray("projectRoots");
  }
  void pick(std::optional<std::vector<std::string>> chosen) {
    // The answer is captured by value because the picker runs later, after this call has returned.
    ProjectsViewModel::setFolderPicker([chosen] { return chosen; });
  }
};

TEST_F(ProjectsViewModelTest, AddedFoldersAreStoredWholeInThePickersOrder) {
  ProjectsViewModel vm(*model, nullptr);
  model->settings().setProjectRoots({"/p/a"});
  // "/p/a" is already listed and is skipped; "/p/b" and "/p/c" follow it in the order picked.
  pick(std::vector<std::string>{"/p/b", "/p/a", "/p/c"});
  vm.addFolder();
  EXPECT_EQ(model->settings().projectRoots(), (std::vector<std::string>{"/p/a", "/p/b", "/p/c"}));
  EXPECT_EQ(storedRoots(), (std::vector<std::string>{"/p/a", "/p/b", "/p/c"}));
  ASSERT_EQ(vm.rootRows().size(), 3u);
  EXPECT_EQ(vm.rootRows()[1].path, QStringLiteral("/p/b"));
}

TEST_F(ProjectsViewModelTest, ADuplicateFolderStillRescansAndACancelDoesNothing) {
  ProjectsViewModel vm(*model, nullptr);
  model->settings().setProjectRoots({"/p/a"});
  // No value means the picker was cancelled. This half must come first: the second one leaves a
  // scan running, which would spoil the check that none has started.
  pick(std::nullopt);
  vm.addFolder();
  EXPECT_FALSE(model->scan().artifactPhase().isRunning());
  pick(std::vector<std::string>{"/p/a"});
  vm.addFolder();
  EXPECT_TRUE(model->scan().artifactPhase().isRunning()) << "a project scan follows";
  EXPECT_EQ(storedRoots(), (std::vector<std::string>{"/p/a"}));
}

TEST_F(ProjectsViewModelTest, RemovingAFolderStoresTheRestWithoutAScan) {
  ProjectsViewModel vm(*model, nullptr);
  model->settings().setProjectRoots({"/p/a", "/p/b", "/p/a"});
  vm.removeRoot(QStringLiteral("/p/a"));
  // Both "/p/a" entries go with one removal.
  EXPECT_EQ(storedRoots(), (std::vector<std::string>{"/p/b"}));
  EXPECT_FALSE(model->scan().artifactPhase().isRunning());
}

TEST_F(ProjectsViewModelTest, StatesFollowTheRootsAndTheScan) {
  ProjectsViewModel vm(*model, nullptr);
  // A folder under "Library/Mobile Documents" counts as out of reach, so the wall shows. The view
  // model was built before these changes, so each state must come from the current settings.
  model->settings().setProjectRoots({(home.home() / "Library/Mobile Documents/src").string()});
  EXPECT_EQ(vm.face(), ProjectsViewModel::Face::PrivacyWall);
  EXPECT_EQ(vm.emptyTitle(), QStringLiteral("Your projects are behind a privacy wall"));
  model->settings().setProjectRoots({});
  // With no folders listed nothing is blocked, so this is the plain empty page and not the wall.
  EXPECT_EQ(vm.face(), ProjectsViewModel::Face::Empty);
  model->settings().setProjectRoots({(home.home() / "code").string()});
  EXPECT_EQ(vm.face(), ProjectsViewModel::Face::Empty);
  EXPECT_EQ(vm.emptyAction(), QStringLiteral("Scan projects"));
  // The empty page's action starts a scan, and with no artifacts yet the page shows it running.
  vm.emptyActionTriggered();
  EXPECT_EQ(vm.face(), ProjectsViewModel::Face::Scanning);
}

TEST_F(ModelFixture, SelectStaleReplacesTheTicksAndSortsByTouch) {
  // The switch must be set before the start, so this test uses the plain fixture and not the class
  // above, which starts the model in SetUp.
  launchWith({"--demo"});
  start();
  model->scan().setArtifacts(DemoData::artifacts());
  ProjectsViewModel vm(*model, nullptr);
  ASSERT_FALSE(model->scan().artifacts().empty()) << "the demo's build folders";
  auto before = model->clean().artifactSelection();
  // Flipping one row moves the selection away from its starting value, so that selectStale has
  // something to replace.
  vm.toggle(vm.artifactRows().front().path);
  EXPECT_NE(model->clean().artifactSelection(), before);
  vm.selectStale();
  auto now = services.now();
  EXPECT_EQ(model->clean().artifactSelection(), staleSelection(model->scan().artifacts(), now));
  // The sort is chosen by its visible label, so the text must match the one label gives for
  // ProjectsSort::stale.
  vm.setSort(QStringLiteral("Least recently touched"));
  EXPECT_EQ(vm.sort(), QStringLiteral("Least recently touched"));
  auto order = sortedArtifacts(model->scan().artifacts(), ProjectsSort::stale);
  ASSERT_EQ(order.size(), vm.artifactRows().size());
  // The order holds indexes into the model's artifacts, which stay in their own order while the
  // rows are sorted.
  EXPECT_EQ(vm.artifactRows().front().path,
            QString::fromStdString(model->scan().artifacts()[order.front()].path));
}

}  // namespace
}  // namespace quillbay::testing
