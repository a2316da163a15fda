// The Leftovers & caches page's view model: its face (list, progress, first run), the
// header's subtitle, the safety filter's choices, the progress bar, and the list as flat
// rows (cleanup_rules) from the model's findings and filter. Follows the scan and
// navigation groups. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/cleanup/cleanup_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class CleanupViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The page's enums (cleanup_rules.h), read in QML as CleanupViewModel.List and the like.
  QML_EXTENDED_NAMESPACE(quillbay::CleanupPage)
  Q_PROPERTY(quillbay::CleanupPage::Face face READ face NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString firstRunMessage READ firstRunMessage CONSTANT)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
  Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
  // A leftovers scan runs: Rescan is off.
  Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
  // The tidy bar shows: it follows the whole list, not the filter.
  Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY changed)
  // kind (a CleanupPage::RowKind), title, findingId, symbol, reason, gap.
  Q_PROPERTY(quillbay::RecordListModel* rows READ rowsList CONSTANT)

 public:
  using Face = CleanupPage::Face;

  explicit CleanupViewModel(QObject* parent = nullptr)
      : CleanupViewModel(AppModel::forQml(), parent) {}
  explicit CleanupViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const;
  QString subtitle() const;
  QString firstRunMessage() const;
  double progressValue() const;
  QString progressLabel() const;
  bool scanning() const;
  bool hasFindings() const;
  const std::vector<CleanupRow>& rows() const { return rows_; }
  const std::vector<CleanupFilterChoice>& filters() const { return filters_; }
  RecordListModel* rowsList() { return &rowsList_; }

  // "Scan" and "Rescan": the leftovers scan only.
  Q_INVOKABLE void scan();
  // The filter's choice at this index (in cleanupFilterChoices' order) becomes the model's.
  Q_INVOKABLE void chooseFilter(int index);

 signals:
  void changed();

 private:
  NavigationState& navigation_;
  ScanState& scan_;
  ScanRun& scanRun_;
  const ModelServices& services_;

  void refreshRows();

  std::vector<CleanupRow> rows_;
  std::vector<CleanupFilterChoice> filters_;
  RecordList<CleanupRow> rowsList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { emit changed(); }};
};

}  // namespace quillbay
