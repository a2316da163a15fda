// The space page for QML: which state the page shows, its header texts and tab, the map's
// breadcrumb, the shown folder with its children rows, and the navigation the breadcrumb,
// the chart and the list ask for. It follows the model's measurement, opened path, tab
// and findings (for the clearable chips) and hands the shown folder to the chart item.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/space/space_rules.h"
#include "Quillbay/views/space/sunburst_item.h"

namespace quillbay {

// One row of the children list.
struct SpaceChildRow {
  QString path;
  QString name;
  QString size;
  double fraction = 0;
  QColor color;
  QString chip;  // empty: no chip
  bool hasChildren = false;

  bool operator==(const SpaceChildRow&) const = default;
};

class SpaceViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The page's tabs (space_rules.h), read in QML as SpaceViewModel.Files and the like.
  QML_EXTENDED_NAMESPACE(quillbay::SpacePage)
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(bool measuring READ measuring NOTIFY changed)
  Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
  // The selected tab's title; any stored text the tabs do not know reads "Map".
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
  // The same tab, for the page to pick its content by.
  Q_PROPERTY(quillbay::SpacePage::Tab tabShown READ tabShown NOTIFY changed)
  Q_PROPERTY(QStringList breadcrumb READ breadcrumb NOTIFY changed)
  Q_PROPERTY(double shownBytes READ shownBytes NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* children READ childrenList CONSTANT)

 public:
  // Empty: no measurement; Measuring: the first one runs; Result: a measurement to show.
  enum class Face { Empty, Measuring, Result };
  Q_ENUM(Face)
  using Tab = SpacePage::Tab;

  explicit SpaceViewModel(QObject* parent = nullptr) : SpaceViewModel(AppModel::forQml(), parent) {}
  explicit SpaceViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const;
  bool measuring() const;
  QString phaseLabel() const;
  QString summary() const;
  QStringList tabs() const;
  QString tab() const;
  void setTab(const QString& title);
  Tab tabShown() const;
  QStringList breadcrumb() const;
  QString shownPath() const;
  double shownBytes() const;
  RecordListModel* childrenList() { return &childrenList_; }
  const std::vector<SpaceChildRow>& childRows() const { return children_; }

  // The chart that draws the shown folder; it follows from then on.
  Q_INVOKABLE void attachChart(quillbay::SunburstItem* chart);
  Q_INVOKABLE void goHome();
  // The breadcrumb button at position k.
  Q_INVOKABLE void openBreadcrumb(int k);
  // A folder with children opens; one without is shown in Files (revealRequested).
  Q_INVOKABLE void open(const QString& path, bool hasChildren);
  // The chart's middle: up one level; nothing at the top.
  Q_INVOKABLE void back();
  // The list's keyboard action on row `index`: opens it when it has children.
  Q_INVOKABLE void activateChild(int index);
  Q_INVOKABLE void rescan();

 signals:
  void changed();
  void revealRequested(const QString& path);

 private:
  NavigationState& navigation_;
  ScanState& scan_;
  CleanReview& review_;
  ScanRun& scanRun_;

  void refresh();
  void updateChart();

  QPointer<SunburstItem> chart_;
  std::vector<SpaceChildRow> children_;
  RecordList<SpaceChildRow> childrenList_;
};

}  // namespace quillbay
