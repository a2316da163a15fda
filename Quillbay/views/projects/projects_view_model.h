// The Project builds page's adapter: which state the page shows, the list in the chosen order
// with each folder's texts and tick, the bar's total, and the "Folders" menu's edits of the
// searched folders (stored whole, then a scan). Folders are chosen through a FolderPicker, a
// seam tests replace. Lives as long as the page; main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/projects/projects_rules.h"

namespace quillbay {

// Asks the user for folders; nothing when cancelled.
using FolderPicker = std::function<std::optional<std::vector<std::string>>()>;

struct ArtifactRowData {
  QString path;
  QString projectName;
  QString kindTitle;
  QString symbol;
  bool safe = true;
  QString pathText;
  QString keptText;
  QString sizeText;
  QString touchText;
  bool touchGreen = false;
  bool checked = false;
  QString checkLabel;
  QString rebuild;
  QString comesBack;

  bool operator==(const ArtifactRowData&) const = default;
};

struct RootRow {
  QString path;
  QString text;

  bool operator==(const RootRow&) const = default;
};

class ProjectsViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The page's enum (projects_rules.h), read in QML as ProjectsViewModel.List and the like.
  QML_EXTENDED_NAMESPACE(quillbay::ProjectsPage)
  Q_PROPERTY(quillbay::ProjectsPage::Face face READ face NOTIFY changed)
  Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
  Q_PROPERTY(QString emptyAction READ emptyAction NOTIFY changed)
  Q_PROPERTY(QString scanLabel READ scanLabel NOTIFY changed)
  Q_PROPERTY(bool scanRunning READ scanRunning NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString sort READ sort WRITE setSort NOTIFY changed)
  Q_PROPERTY(QStringList sorts READ sorts CONSTANT)
  Q_PROPERTY(double selectedBytes READ selectedBytes NOTIFY changed)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
  Q_PROPERTY(bool reviewEnabled READ reviewEnabled NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* artifacts READ artifactsList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* roots READ rootsList CONSTANT)

 public:
  // What the page shows (projectsPageState).
  using Face = ProjectsPage::Face;

  explicit ProjectsViewModel(QObject* parent = nullptr)
      : ProjectsViewModel(AppModel::forQml(), parent) {}
  explicit ProjectsViewModel(AppModel& model, QObject* parent = nullptr);

  // The picker every new page uses: a QFileDialog in directory mode, one folder per use.
  static void setFolderPicker(FolderPicker picker);

  Face face() const;
  QString emptySymbol() const { return empty().symbol; }
  QString emptyTitle() const { return empty().title; }
  QString emptyMessage() const { return empty().message; }
  QString emptyAction() const { return empty().action; }
  QString scanLabel() const;
  bool scanRunning() const;
  QString subtitle() const;
  QString sort() const { return label(sort_); }
  void setSort(const QString& text);
  QStringList sorts() const;
  double selectedBytes() const;
  QString selectedText() const;
  bool reviewEnabled() const;
  RecordListModel* artifactsList() { return &artifactsList_; }
  RecordListModel* rootsList() { return &rootsList_; }
  const std::vector<ArtifactRowData>& artifactRows() const { return artifacts_; }
  const std::vector<RootRow>& rootRows() const { return roots_; }

  Q_INVOKABLE void toggle(const QString& path);
  Q_INVOKABLE void selectStale();
  Q_INVOKABLE void rescan();
  Q_INVOKABLE void review();
  // The empty states' action: "Scan projects" scans; the privacy wall has no settings pane
  // to open here.
  Q_INVOKABLE void emptyActionTriggered();
  Q_INVOKABLE void removeRoot(const QString& path);
  Q_INVOKABLE void addFolder();

 signals:
  void changed();

 private:
  ScanState& scan_;
  CleanState& clean_;
  SettingsState& settings_;
  CleanReview& review_;
  ScanRun& scanRun_;
  const ModelServices& services_;

  void rebuild();
  void apply(const RootsEdit& edit);
  ProjectsEmptyState empty() const;
  std::string home() const;
  Date now() const;

  ProjectsSort sort_ = ProjectsSort::size;
  std::vector<ArtifactRowData> artifacts_;
  std::vector<RootRow> roots_;
  RecordList<ArtifactRowData> artifactsList_;
  RecordList<RootRow> rootsList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuild(); }};
};

}  // namespace quillbay
