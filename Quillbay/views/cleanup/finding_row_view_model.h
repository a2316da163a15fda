// The view model of one finding row, named by its recipe id: the header's texts and tick
// state, whether it is open (the model's shared expanded set), the three explainers, the
// caveat, the Quit buttons of its blocking applications and the listed items with their
// own ticks. Texts come from finding_row_rules. Follows the scan, clean and navigation
// groups. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/cleanup/finding_row_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

// The item lines of one finding (at most 60) with their tick state; a change of the ticks
// announces only the tick role.
class FindingItemsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the items of a finding row")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  // The roles, named as QML's delegates name them (roleNamesOf).
  enum class Role {
    key = Qt::UserRole + 1,  // the item's id
    label,
    detail,  // "" without one
    age,     // "" without a date
    size,
    path,  // "" without a location: no reveal button
    ticked,
    last,  // the last line listed: no divider after it
  };
  Q_ENUM(Role)

  FindingItemsModel(const AppModel& model, QObject* parent);
  int count() const { return static_cast<int>(items_.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setItems(std::vector<FindingItem> items);
  void ticksChanged();
  // The items' ages ("3 days ago") read against a new now.
  void agesChanged();

 signals:
  void countChanged();

 private:
  const AppModel& model_;

  std::vector<FindingItem> items_;
};

// The row's finding as the model holds it: never a copy (a finding may hold 100,000 items),
// looked up again by id whenever the model's findings were replaced.
class FindingRef {
 public:
  explicit FindingRef(const ScanState& scan) : scan_(scan) {}
  void point(std::string id) {
    id_ = std::move(id);
    version_.reset();
  }
  explicit operator bool() const { return get() != nullptr; }
  const Finding* operator->() const { return get(); }
  const Finding& operator*() const { return *get(); }

 private:
  const Finding* get() const {
    if (version_ != scan_.findingsVersion()) {
      version_ = scan_.findingsVersion();
      at_ = nullptr;
      for (const Finding& finding : scan_.findings()) {
        if (finding.id() == id_) {
          at_ = &finding;
          break;
        }
      }
    }
    return at_;
  }

  const ScanState& scan_;
  std::string id_;
  mutable std::optional<std::uint64_t> version_;
  mutable const Finding* at_ = nullptr;
};

class FindingRowViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString findingId READ findingId WRITE setFindingId NOTIFY findingIdChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  Q_PROPERTY(QString category READ category NOTIFY changed)  // raw: "ai", "developer" …
  Q_PROPERTY(QString safety READ safety NOTIFY changed)      // "safe" or "review"
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
  Q_PROPERTY(bool actionable READ actionable NOTIFY changed)
  Q_PROPERTY(bool allKept READ allKept NOTIFY changed)
  Q_PROPERTY(QString figure READ figure NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(QString caveat READ caveat NOTIFY changed)        // "" without one
  Q_PROPERTY(QString moreText READ moreText NOTIFY changed)    // "" with 60 items or fewer
  Q_PROPERTY(QString whyRecipe READ whyRecipe NOTIFY changed)  // "" outside AI & agents
  Q_PROPERTY(TickState tickState READ tickState NOTIFY tickChanged)
  Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
  // symbolName, caption, statement, accent.
  Q_PROPERTY(quillbay::RecordListModel* explainers READ explainersList CONSTANT)
  // title, bundleID.
  Q_PROPERTY(quillbay::RecordListModel* quitButtons READ quitButtonsList CONSTANT)
  Q_PROPERTY(quillbay::FindingItemsModel* items READ itemsModel CONSTANT)

 public:
  // Every item ticked, none (also without items or without the finding), or only some.
  enum TickState { NoneTicked, SomeTicked, AllTicked };
  Q_ENUM(TickState)

  explicit FindingRowViewModel(QObject* parent = nullptr)
      : FindingRowViewModel(AppModel::forQml(), parent) {}
  explicit FindingRowViewModel(AppModel& model, QObject* parent = nullptr);

  QString findingId() const { return findingId_; }
  void setFindingId(const QString& id);
  // The model holds a finding of that id.
  bool found() const { return static_cast<bool>(finding_); }
  QString title() const;
  QString symbol() const;
  QString category() const;
  QString safety() const;
  QString subtitle() const;
  bool blocked() const;
  bool actionable() const;
  bool allKept() const;
  QString figure() const;
  QString caption() const;
  QString caveat() const;
  QString moreText() const;
  QString whyRecipe() const;
  TickState tickState() const;
  bool expanded() const;
  const std::vector<Explainer>& explainers() const { return explainers_; }
  const std::vector<QuitButton>& quitButtons() const { return quitButtons_; }
  RecordListModel* explainersList() { return &explainersList_; }
  RecordListModel* quitButtonsList() { return &quitButtonsList_; }
  FindingItemsModel* itemsModel() { return &items_; }

  Q_INVOKABLE void toggleExpanded();
  // All ticked: untick all; otherwise tick all.
  Q_INVOKABLE void toggleFinding();
  Q_INVOKABLE void toggleItem(const QString& itemId);
  // Asks the user's processes of that application to quit (none in demo mode), then
  // rescans the leftovers 1.5 s later.
  Q_INVOKABLE void quitApp(const QString& bundleID);

 signals:
  void findingIdChanged();
  void changed();
  void tickChanged();
  void expandedChanged();

 private:
  NavigationState& navigation_;
  ScanState& scan_;
  CleanReview& review_;
  ScanRun& scanRun_;
  const ModelServices& services_;

  void refresh();

  QString findingId_;
  FindingRef finding_{scan_};
  std::vector<Explainer> explainers_;
  std::vector<QuitButton> quitButtons_;
  RecordList<Explainer> explainersList_;
  RecordList<QuitButton> quitButtonsList_;
  FindingItemsModel items_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { items_.agesChanged(); }};
};

}  // namespace quillbay
