// The plan review sheet's view model: the loading line while the plan is checked, then the
// section title, the plan rows with their ticks, the rows left alone, the footer's total and
// the two endings (decline, approve). The ticks live in the model's review; toggling stores
// the whole review back. Lives as long as the sheet; main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/components/why_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/sheets/plan_review_rules.h"

namespace quillbay {

class PlanReviewViewModel : public quillbay::PageViewModel, public WhySource {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString loadingText READ loadingText NOTIFY changed)
  Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
  Q_PROPERTY(double total READ total NOTIFY changed)
  Q_PROPERTY(bool approveEnabled READ approveEnabled NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* items READ itemsList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* leftAlone READ leftAloneList CONSTANT)

 public:
  explicit PlanReviewViewModel(QObject* parent = nullptr)
      : PlanReviewViewModel(AppModel::forQml(), parent) {}
  explicit PlanReviewViewModel(AppModel& model, QObject* parent = nullptr);

  bool loading() const;
  QString loadingText() const;
  QString sectionTitle() const;
  double total() const;
  bool approveEnabled() const;
  RecordListModel* itemsList() { return &itemsList_; }
  RecordListModel* leftAloneList() { return &leftAloneList_; }
  const std::vector<PlanItemRow>& itemRows() const { return items_; }
  const std::vector<PlanLeftAloneRow>& leftAloneRows() const { return leftAlone_; }

  Q_INVOKABLE void toggle(const QString& itemId);
  // Escape and "Decline": only while a review is present.
  Q_INVOKABLE void decline();
  Q_INVOKABLE void approve();

  // A plan row's item id.
  std::optional<Attribution> whyAttribution(const QString& key) const override;

 signals:
  void changed();

 private:
  PlansState& plans_;
  const SessionsLookup& sessionsLookup_;
  PlanHandoff& planHandoff_;
  const ModelServices& services_;

  void rebuild();
  Date now() const;

  std::vector<PlanItemRow> items_;
  std::vector<PlanLeftAloneRow> leftAlone_;
  RecordList<PlanItemRow> itemsList_;
  RecordList<PlanLeftAloneRow> leftAloneList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuild(); }};
};

}  // namespace quillbay
