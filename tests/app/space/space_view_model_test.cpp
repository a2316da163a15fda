// The space view model over a started model: the map's navigation and stale paths, the tab
// and the chart that follows the shown folder.
#include "Quillbay/views/space/space_view_model.h"

#include <gtest/gtest.h>

#include "Quillbay/views/space/space_rules.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

SpaceNode node(std::string path, std::int64_t bytes, std::vector<SpaceNode> children = {}) {
  return {std::move(path), bytes, std::move(children)};
}

// Library holds 600 of 1000 bytes, which gives the 0.6 fraction, and has a child of its own, so it
// can be opened; Movies has none. The zero-byte folder shows that a row needs no size.
DeepScanResult tree() {
  DeepScanResult deep;
  deep.root = node("/h", 1000,
                   {node("/h/Library", 600,
                         {node("/h/Library/Caches", 400, {node("/h/Library/Caches/x", 400)})}),
                    node("/h/Movies", 300), node("/h/tiny", 0)});
  deep.files = 12345;
  deep.duration = 7.6;
  return deep;
}

using SpaceViewModelTest = ModelFixture;

TEST_F(SpaceViewModelTest, OpensFoldersAndAStalePathStopsAtTheDeepestThatExists) {
  auto& app = start();
  SpaceViewModel space(app);
  EXPECT_EQ(space.face(), SpaceViewModel::Face::Empty);
  // The view model was built before this result arrives, so its face has to follow the model and
  // cannot be fixed at construction.
  app.scan().setDeep(tree());
  EXPECT_EQ(space.face(), SpaceViewModel::Face::Result);
  ASSERT_EQ(space.childRows().size(), 3u);
  EXPECT_EQ(space.childRows()[0].name, "Library");
  EXPECT_TRUE(space.childRows()[0].hasChildren);
  EXPECT_DOUBLE_EQ(space.childRows()[0].fraction, 0.6);
  EXPECT_EQ(space.childRows()[2].color, sunburstColor(2));

  QStringList revealed;
  QObject::connect(&space, &SpaceViewModel::revealRequested,
                   [&](const QString& path) { revealed << path; });
  space.open("/h/Movies", false);  // no children: shown in Files, not opened
  EXPECT_EQ(revealed, QStringList{"/h/Movies"});
  EXPECT_TRUE(app.navigation().spacePath().empty());

  // Each open adds one entry to the stored path. The second argument says whether the folder has
  // children; with false the path goes to revealRequested instead, as above.
  space.open("/h/Library", true);
  space.open("/h/Library/Caches", true);
  EXPECT_EQ(space.breadcrumb(), (QStringList{"Library", "Caches"}));
  EXPECT_EQ(space.shownPath(), "/h/Library/Caches");

  // A rescan without Caches: the map shows Library, the breadcrumb keeps both.
  auto next = tree();
  next.root.children[0].children.clear();
  app.scan().setDeep(next);
  EXPECT_EQ(space.shownPath(), "/h/Library");
  EXPECT_EQ(space.breadcrumb().size(), 2);

  // Index 0 cuts the stored path to its first entry, which also drops the stale Caches; back()
  // then removes the one entry left.
  space.openBreadcrumb(0);
  EXPECT_EQ(app.navigation().spacePath(), std::vector<std::string>{"/h/Library"});
  space.back();
  EXPECT_TRUE(app.navigation().spacePath().empty());
  space.back();  // nothing at the top
  EXPECT_TRUE(app.navigation().spacePath().empty());
}

TEST_F(SpaceViewModelTest, AnUnknownStoredTabReadsMap) {
  auto& app = start();
  SpaceViewModel space(app);
  app.navigation().setSpaceTab("Treemap");
  // tab() gives the fallback's title rather than the unknown text, so it agrees with tabShown().
  EXPECT_EQ(space.tab(), "Map");
  EXPECT_EQ(space.tabShown(), SpaceViewModel::Tab::Map);
  space.setTab("Duplicates");
  EXPECT_EQ(app.navigation().spaceTab(), "Duplicates");
  EXPECT_EQ(space.tab(), "Duplicates");
  EXPECT_EQ(space.tabShown(), SpaceViewModel::Tab::Duplicates);
  space.setTab("Largest files");
  EXPECT_EQ(space.tabShown(), SpaceViewModel::Tab::Files);
}

TEST_F(SpaceViewModelTest, TheChartFollowsTheShownFolder) {
  auto& app = start();
  SpaceViewModel space(app);
  app.scan().setDeep(tree());
  SunburstItem chart;
  chart.setSize(QSizeF(300, 300));
  // Attaching fills the chart at once from the result already set; later changes of the shown
  // folder reach it without attaching again.
  space.attachChart(&chart);
  EXPECT_EQ(chart.nodePath(), "/h");
  space.open("/h/Library", true);
  EXPECT_EQ(chart.nodePath(), "/h/Library");
}

}  // namespace
}  // namespace quillbay::testing
