/*
 * Checks the sidebar's Qt side: a list model with one row per section, and a disk meter exposed as
 * a property. Both are built from the AppModel when the view model is constructed and then follow
 * its changes through signals, so the tests set model state either before construction or under a
 * QSignalSpy. The AppModel is passed by reference and is declared first, so that it outlives the
 * view model. One test goes through a real QML engine to prove that the meter's fields can be read
 * there.
 */
#include "Quillbay/views/sidebar/sidebar_view_model.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/views/page_tints.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

SecurityFinding flagged(Risk risk) {
  SecurityFinding f;
  f.id = "startup-item";
  f.risk = risk;
  return f;
}

// Rows are reached through the "rows" property, as QML reaches them, so a missing or wrongly typed
// property fails here too.
TEST(SidebarModel, OneRowPerSectionInOrderWithItsLook) {
  AppModel model;
  SidebarViewModel viewModel(model);
  auto& rows = *viewModel.property("rows").value<SidebarModel*>();
  ASSERT_EQ(rows.rowCount(), 4);
  auto at = [&](int row, SidebarModel::Role role) {
    return rows.data(rows.index(row), static_cast<int>(role));
  };
  EXPECT_EQ(at(0, SidebarModel::Role::section), "home");
  EXPECT_EQ(at(3, SidebarModel::Role::section), "protect");
  // The title is display text and differs from the section's identifier, "protect". rowOf accepts
  // the identifier only, which is why "guard" gives -1 below.
  EXPECT_EQ(at(3, SidebarModel::Role::title), "Guard");
  EXPECT_EQ(at(3, SidebarModel::Role::symbol),
            QString::fromUtf8(sectionSymbol(SidebarSection::protect)));
  EXPECT_EQ(at(3, SidebarModel::Role::tintTop).value<QColor>(), pageTint(Page::protection)[0]);
  EXPECT_EQ(at(3, SidebarModel::Role::tintBottom).value<QColor>(), pageTint(Page::protection)[1]);
  EXPECT_EQ(at(2, SidebarModel::Role::pages).toStringList(),
            (QStringList{"space", "disk", "growth"}));
  EXPECT_EQ(rows.rowOf("protect"), 3);
  EXPECT_EQ(rows.rowOf("guard"), -1);
  // QML delegates bind to roles by these names, so renaming one breaks bindings without a C++
  // compile error.
  auto names = rows.roleNames();
  for (const char* role :
       {"section", "title", "symbol", "tintTop", "tintBottom", "badgeKind", "badgeText", "pages"}) {
    EXPECT_TRUE(names.values().contains(role)) << role;
  }
}

// The model compares the new badge with the old one before it signals, so a change that leaves the
// badge equal causes no repaint.
TEST(SidebarModel, BadgeRowsChangeOnlyWhenTheirBadgeDoes) {
  AppModel model;
  SidebarViewModel viewModel(model);
  auto& rows = *viewModel.property("rows").value<SidebarModel*>();
  // The spy is attached after construction, so it counts later changes only and not the initial
  // fill.
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  model.protection().setSecurity({flagged(Risk::high)});
  ASSERT_EQ(changed.count(), 1);
  // The first argument of dataChanged is the top left index, which names the row that changed.
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
  EXPECT_EQ(rows.data(rows.index(3), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::Count));
  EXPECT_EQ(rows.data(rows.index(3), static_cast<int>(SidebarModel::Role::badgeText)), "1");
  EXPECT_EQ(rows.data(rows.index(0), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::NoBadge));

  model.protection().setSecurity({flagged(Risk::high), flagged(Risk::low)});  // still "1"
  EXPECT_EQ(changed.count(), 1);
  // Moves a different section, so the second signal must name row 2 and leave row 3 alone.
  model.scan().setDeepPhase(Phase::running(std::nullopt, "Library"));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(rows.data(rows.index(2), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::Spinner));
}

// The view model lives as long as its sidebar: one made after the model moved on (a main
// window opened again) shows the badges and the meter as they stand.
TEST(SidebarModel, ALaterSidebarStartsFromTheModelAsItStands) {
  AppModel model;
  model.protection().setSecurity({flagged(Risk::high)});
  model.scan().setDeepPhase(Phase::running(std::nullopt, "Library"));
  // 199 of 200 units are used. The reading is set before the view model exists, so no change
  // signal can deliver it; the constructor has to read it.
  model.disk().setVolume(VolumeStatus{200, 1, 1, {}});
  SidebarViewModel viewModel(model);
  auto& rows = viewModel.rows();
  EXPECT_EQ(rows.data(rows.index(3), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::Count));
  EXPECT_EQ(rows.data(rows.index(3), static_cast<int>(SidebarModel::Role::badgeText)), "1");
  EXPECT_EQ(rows.data(rows.index(2), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::Spinner));
  EXPECT_EQ(rows.data(rows.index(0), static_cast<int>(SidebarModel::Role::badgeKind)),
            static_cast<int>(SidebarBadge::Kind::NoBadge));
  EXPECT_TRUE(viewModel.meter().visible);
}

// No reading means no state at all, which the view model turns into a meter with visible false.
// The first reading then signals exactly once.
TEST(DiskMeter, InvisibleWithoutAReading) {
  EXPECT_EQ(diskMeterState(std::nullopt), std::nullopt);
  AppModel model;
  SidebarViewModel viewModel(model);
  EXPECT_FALSE(viewModel.meter().visible);
  QSignalSpy changed(&viewModel, &SidebarViewModel::meterChanged);
  model.disk().setVolume(VolumeStatus{200, 1, 1, {}});
  EXPECT_EQ(changed.count(), 1);
  auto meter = viewModel.property("meter").value<DiskMeterState>();
  EXPECT_TRUE(meter.visible);
  // 199 / 200 is 99.5 %, which rounds up to 100 although one unit is still free.
  EXPECT_EQ(meter.percentText(), "100%");
  EXPECT_TRUE(meter.caution);
}

TEST(DiskMeter, ReachesQmlAsAValue) {
  AppModel model;
  model.disk().setVolume(VolumeStatus{200, 1, 1, {}});
  // The QML below creates SidebarViewModel without arguments, so the model has to be registered
  // before create() runs.
  AppModel::useInQml(&model);
  QQmlEngine engine;
  // The import of Quillbay is resolved when setData compiles the text, so the path must be added
  // first.
  addQmlModulePath(engine);
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml\nimport Quillbay\nQtObject {\n"
      "  property SidebarViewModel sidebar: SidebarViewModel {}\n"
      "  property bool shown: sidebar.meter.visible\n"
      "  property string percent: sidebar.meter.percentText\n"
      "  property string free: sidebar.meter.freeText\n}\n",
      QUrl());
  std::unique_ptr<QObject> object(component.create());
  // Cleared before the assertion, which returns on failure; otherwise the registration could be
  // left pointing at this test's local model.
  AppModel::useInQml(nullptr);
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_TRUE(object->property("shown").toBool());
  EXPECT_EQ(object->property("percent").toString(), "100%");
  EXPECT_EQ(object->property("free").toString(), QString::fromStdString(ByteFormat::string(1)));
}

using DemoSidebar = testing::ModelFixture;

TEST_F(DemoSidebar, TheDemosVolumeShowsTheMeter) {
  auto& model = startDemo();
  // The temporary view model lives until the end of the full expression, long enough for the meter
  // to be read.
  EXPECT_TRUE(SidebarViewModel(model).meter().visible);
}

}  // namespace
}  // namespace quillbay
