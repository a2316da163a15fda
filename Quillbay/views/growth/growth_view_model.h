// The growth page for QML: the subtitle, the measure button, whether the introduction,
// the free-space card and each list show, and the rows of the "Grew" and "Shrank" lists.
// It follows the model's baseline, lists, measurement, free-space timeline and volume.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/record_list.h"
#include "Quillbay/views/growth/growth_page.h"

namespace quillbay {

struct GrowthListRow {
  GrowthRowView view;
  QString fullPath;

  bool operator==(const GrowthListRow&) const = default;
};

class GrowthViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quillbay::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool measuring READ measuring NOTIFY changed)
  Q_PROPERTY(QString measureTitle READ measureTitle NOTIFY changed)
  Q_PROPERTY(bool showsIntroduction READ showsIntroduction NOTIFY changed)
  Q_PROPERTY(bool showsFreeSpaceCard READ showsFreeSpaceCard NOTIFY changed)
  Q_PROPERTY(bool showsShrank READ showsShrank NOTIFY changed)
  Q_PROPERTY(bool showsNoGrowthCard READ showsNoGrowthCard NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* grew READ grewList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* shrank READ shrankList CONSTANT)

 public:
  explicit GrowthViewModel(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  QString subtitle() const;
  bool measuring() const;
  QString measureTitle() const { return growthMeasureTitle(measuring()); }
  bool showsIntroduction() const;
  bool showsFreeSpaceCard() const;
  bool showsShrank() const;
  bool showsNoGrowthCard() const;
  RecordListModel* grewList() { return &grewList_; }
  RecordListModel* shrankList() { return &shrankList_; }

  Q_INVOKABLE void measure();

 signals:
  void modelChanged();
  void changed();

 private:
  void rebuild();

  QPointer<AppModel> model_;
  std::vector<GrowthListRow> grew_, shrank_;
  RecordList<GrowthListRow> grewList_, shrankList_;
};

}  // namespace quillbay
