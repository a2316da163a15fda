// The growth page's view model: the subtitle, the measure button, whether the introduction
// or the lists show, whether the free-space card and each list show, and the rows of the
// "Grew" and "Shrank" lists. It follows the model's baseline, lists, measurement,
// free-space timeline and volume. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/growth/growth_rules.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class GrowthViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool measuring READ measuring NOTIFY changed)
  Q_PROPERTY(QString measureTitle READ measureTitle NOTIFY changed)
  Q_PROPERTY(bool showsFreeSpaceCard READ showsFreeSpaceCard NOTIFY changed)
  Q_PROPERTY(bool showsShrank READ showsShrank NOTIFY changed)
  Q_PROPERTY(bool showsNoGrowthCard READ showsNoGrowthCard NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* grew READ grewList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* shrank READ shrankList CONSTANT)

 public:
  // The introduction (no baseline yet, or nothing to list), or the lists.
  enum Face { Introduction, Lists };
  Q_ENUM(Face)

  explicit GrowthViewModel(QObject* parent = nullptr)
      : GrowthViewModel(AppModel::forQml(), parent) {}
  explicit GrowthViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const;
  QString subtitle() const;
  bool measuring() const;
  QString measureTitle() const { return growthMeasureTitle(measuring()); }
  bool showsFreeSpaceCard() const;
  bool showsShrank() const;
  bool showsNoGrowthCard() const;
  RecordListModel* grewList() { return &grewList_; }
  RecordListModel* shrankList() { return &shrankList_; }

  // "Measure now": measures the home folder unless a measurement runs.
  Q_INVOKABLE void measure();

 signals:
  void changed();

 private:
  DiskState& disk_;
  ScanState& scan_;
  ScanRun& scanRun_;

  void rebuild();

  std::vector<GrowthListRow> grew_, shrank_;
  RecordList<GrowthListRow> grewList_, shrankList_;
};

}  // namespace quillbay
