// The overview page's view model: reads the model's groups, runs the overview rules and
// hands QML the texts, modes, the scan controls (the page's face) and the summary rows and
// feature tiles as list models. The page's actions go back through the model's operations.
// Every group change recomputes; main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "Quillbay/views/overview/overview_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

// The summary rows in order. A row keeps its place while its kind stays, so a delegate
// lives on and sees its loading flag fall (the landing); a changed set of rows resets.
class SummaryRowList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the overview's summary rows")

 public:
  // The roles, named as QML's delegates name them (roleNamesOf).
  enum class Role {
    symbol = Qt::UserRole + 1,
    colorTop,
    colorBottom,
    title,
    caption,
    bytes,  // a double: QML's int is 32 bits
    prefix,
    loading,
    showsBytes,
    badge,  // "" for none
    staggerIndex,
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(std::vector<SummaryRow> rows);
  const std::vector<SummaryRow>& rows() const { return rows_; }

 private:
  std::vector<SummaryRow> rows_;
};

// The three feature tiles; fixed.
class FeatureTileList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the overview's feature tiles")

 public:
  // The roles, named as QML's delegates name them (roleNamesOf).
  enum class Role { symbol = Qt::UserRole + 1, colorTop, colorBottom, title, caption };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
};

class OverviewViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT

  // Input: the size the page is given.
  Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY metricsChanged)
  Q_PROPERTY(double pageHeight READ pageHeight WRITE setPageHeight NOTIFY metricsChanged)

  // Layout metrics.
  Q_PROPERTY(bool compact READ compact NOTIFY metricsChanged)
  Q_PROPERTY(double sphereSize READ sphereSize NOTIFY metricsChanged)
  Q_PROPERTY(double heroGap READ heroGap NOTIFY metricsChanged)

  // The hero.
  Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY changed)
  Q_PROPERTY(double freeBytes READ freeBytes NOTIFY changed)
  Q_PROPERTY(QString volumeLine READ volumeLine NOTIFY changed)
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(double freeFraction READ freeFraction NOTIFY changed)
  Q_PROPERTY(QString sphereMode READ sphereMode NOTIFY changed)
  Q_PROPERTY(double sphereProgress READ sphereProgress NOTIFY changed)
  Q_PROPERTY(QString foxMood READ foxMood NOTIFY changed)
  // -1 for none (FoxOrbit reads a negative progress as none).
  Q_PROPERTY(double orbitProgress READ orbitProgress NOTIFY changed)
  Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
  Q_PROPERTY(bool showsLedger READ showsLedger NOTIFY changed)
  Q_PROPERTY(bool showsAccessBanner READ showsAccessBanner CONSTANT)

  // The scan controls' shape.
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(QString orbTitle READ orbTitle NOTIFY changed)
  Q_PROPERTY(bool orbBusy READ orbBusy NOTIFY changed)
  Q_PROPERTY(bool showsStop READ showsStop NOTIFY changed)
  Q_PROPERTY(bool letMeLookProminent READ letMeLookProminent NOTIFY changed)
  Q_PROPERTY(QString tidyText READ tidyText NOTIFY changed)  // "" without safe ticks

  Q_PROPERTY(quillbay::SummaryRowList* summaryRows READ summaryRows CONSTANT)
  Q_PROPERTY(quillbay::FeatureTileList* featureTiles READ featureTiles CONSTANT)

 public:
  // The bottom row: the busy orb and Stop; the first "Scan"; or rescan, "Let me look" and
  // the tidy button.
  enum Face { Busy, FirstScan, Results };
  Q_ENUM(Face)

  explicit OverviewViewModel(QObject* parent = nullptr)
      : OverviewViewModel(AppModel::forQml(), parent) {}
  explicit OverviewViewModel(AppModel& model, QObject* parent = nullptr);

  double pageWidth() const { return width_; }
  void setPageWidth(double width);
  double pageHeight() const { return height_; }
  void setPageHeight(double height);

  bool compact() const { return metrics_.compact; }
  double sphereSize() const { return metrics_.sphereSize; }
  double heroGap() const { return metrics_.heroGap; }

  bool hasVolume() const { return state_.volume.has_value(); }
  double freeBytes() const;
  QString volumeLine() const;
  QString headline() const;
  QString subtitle() const;
  double freeFraction() const;
  QString sphereMode() const;
  double sphereProgress() const;
  QString foxMood() const;
  double orbitProgress() const;
  bool hasResults() const;
  bool showsLedger() const;
  bool showsAccessBanner() const;

  Face face() const;
  QString orbTitle() const { return controls_.orbTitle; }
  bool orbBusy() const { return controls_.orbBusy; }
  bool showsStop() const { return controls_.showsStop; }
  bool letMeLookProminent() const { return controls_.letMeLookProminent; }
  QString tidyText() const { return controls_.tidyText.value_or(QString()); }

  SummaryRowList* summaryRows() { return &rows_; }
  FeatureTileList* featureTiles() { return &tiles_; }

  // The page's actions.
  Q_INVOKABLE void startScan();
  // Only while the Stop button shows.
  Q_INVOKABLE void stopScan();
  // Only while the tidy button shows.
  Q_INVOKABLE void tidy();
  Q_INVOKABLE void letMeLook();
  // Runs the action of the summary row at `row`; an unknown row does nothing.
  Q_INVOKABLE void activateRow(int row);
  Q_INVOKABLE void openDisk();

  // Reads the model again (every group change calls it; tests may too).
  void refresh();

 signals:
  void metricsChanged();
  void changed();

 private:
  NavigationState& navigation_;
  DiskState& disk_;
  SessionsState& sessions_;
  CleanReview& review_;
  ScanRun& scanRun_;
  const ModelServices& services_;
  // The summary reads every group and the model's busy state.
  AppModel& app_;

  Date now() const;
  void watch();

  double width_ = 1180 - 248;
  double height_ = 780;
  OverviewMetrics metrics_ = overviewMetrics(width_, height_);
  OverviewState state_;
  Date now_{};
  ScanControls controls_;
  QString diskName_;
  SummaryRowList rows_;
  FeatureTileList tiles_;
  // The sessions row's reviews, built again only when findings or sessions change (the page
  // refreshes many times a second while a scan runs).
  std::vector<SessionReview> reviews_;
  bool reviewsStale_ = true;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { refresh(); }};
};

}  // namespace quillbay
