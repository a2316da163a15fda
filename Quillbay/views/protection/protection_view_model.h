// The protection page's adapter: reads App.protection and hands the page its face, texts,
// posture tiles, finding rows, health tiles and startup rows as its rules compute them
// (protection_rules.h). It also keeps the page's two pieces
// of view state: the finding that waits for the move-to-Trash confirmation and whether the
// startup card lists every row. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/protection/protection_rules.h"
#include "core/protection/protection_types.h"

namespace quillbay {

class ProtectionViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The page's enum (protection_rules.h), read in QML as ProtectionViewModel.Report and the like.
  QML_EXTENDED_NAMESPACE(quillbay::ProtectionPage)
  Q_PROPERTY(quillbay::ProtectionPage::Face face READ face NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool checking READ checking NOTIFY changed)
  Q_PROPERTY(QString headlineTitle READ headlineTitle NOTIFY changed)
  Q_PROPERTY(QString headlineExplanation READ headlineExplanation NOTIFY changed)
  Q_PROPERTY(bool happyFox READ happyFox NOTIFY changed)
  Q_PROPERTY(bool hasHealth READ hasHealth NOTIFY changed)
  Q_PROPERTY(QString everythingElseTitle READ everythingElseTitle NOTIFY changed)
  Q_PROPERTY(QString startupSummary READ startupSummary NOTIFY changed)

  Q_PROPERTY(quillbay::RecordListModel* posture READ postureList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* flagged READ flaggedList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* others READ othersList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* healthTiles READ healthTileList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* holders READ holderList CONSTANT)
  Q_PROPERTY(QStringList advice READ advice NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* startupRows READ startupList CONSTANT)
  Q_PROPERTY(int startupCount READ startupCount NOTIFY changed)

  // The startup card's view state and its show-all button.
  Q_PROPERTY(bool showAllStartup READ showAllStartup WRITE setShowAllStartup NOTIFY changed)
  Q_PROPERTY(bool showsShowAll READ showsShowAll NOTIFY changed)
  Q_PROPERTY(QString showAllTitle READ showAllTitle NOTIFY changed)

  // The move-to-Trash confirmation: shown while a finding waits for it.
  Q_PROPERTY(bool confirming READ confirming NOTIFY confirmChanged)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY confirmChanged)

 public:
  // What the page shows (protectionPageState).
  using Face = ProtectionPage::Face;

  explicit ProtectionViewModel(QObject* parent = nullptr)
      : ProtectionViewModel(AppModel::forQml(), parent) {}
  explicit ProtectionViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return face_; }
  QString subtitle() const { return subtitle_; }
  bool checking() const { return checking_; }
  QString headlineTitle() const { return headline_.title; }
  QString headlineExplanation() const { return headline_.explanation; }
  bool happyFox() const { return headline_.happyFox; }
  bool hasHealth() const { return hasHealth_; }
  QString everythingElseTitle() const { return everythingElseTitle_; }
  QString startupSummary() const { return startupSummary_; }
  QStringList advice() const { return advice_; }
  int startupCount() const { return static_cast<int>(startupSource_.size()); }

  bool showAllStartup() const { return showAllStartup_; }
  void setShowAllStartup(bool value);
  bool showsShowAll() const;
  QString showAllTitle() const;

  bool confirming() const { return confirm_.has_value(); }
  QString confirmTitle() const;
  QString confirmMessage() const;

  RecordListModel* postureList() { return &postureList_; }
  RecordListModel* flaggedList() { return &flaggedList_; }
  RecordListModel* othersList() { return &othersList_; }
  RecordListModel* healthTileList() { return &healthTileList_; }
  RecordListModel* holderList() { return &holderList_; }
  RecordListModel* startupList() { return &startupList_; }

  // "Check now" and "Check again": the model's protection check.
  Q_INVOKABLE void check();
  // A row's trash button: the finding of that id waits for the confirmation. An unknown id
  // changes nothing.
  Q_INVOKABLE void askToTrash(const QString& id);
  // The confirmation's cancel button, or its dismissal.
  Q_INVOKABLE void cancelTrash();
  // The confirmation's "Move to Trash": hands the waiting finding to trashAction.
  Q_INVOKABLE void confirmTrash();
  // A settings link of a tile or row; "x-apple.systempreferences:" links open nothing here.
  Q_INVOKABLE void openSettings(const QString& url);

  // What moving a finding to the Trash does: the model's protection-item removal.
  std::function<void(const SecurityFinding&)> trashAction;

 signals:
  void changed();
  void confirmChanged();

 private:
  ProtectionState& protection_;
  ScanRun& scanRun_;
  DuplicatesWork& duplicatesWork_;
  const ModelServices& services_;

  void refresh();
  void refreshStartup();

  Face face_ = Face::Intro;
  QString subtitle_;
  bool checking_ = false;
  struct {
    QString title;
    QString explanation;
    bool happyFox = true;
  } headline_;
  bool hasHealth_ = false;
  QString everythingElseTitle_;
  QString startupSummary_;
  QStringList advice_;
  bool showAllStartup_ = false;
  std::optional<SecurityFinding> confirm_;

  std::vector<PostureTileRow> posture_;
  std::vector<SecurityRowRecord> flagged_;
  std::vector<SecurityRowRecord> others_;
  std::vector<HealthTile> healthTiles_;
  std::vector<HolderRow> holders_;
  std::vector<StartupImpact::Row> startupSource_;
  std::vector<StartupRowRecord> startup_;

  RecordList<PostureTileRow> postureList_;
  RecordList<SecurityRowRecord> flaggedList_;
  RecordList<SecurityRowRecord> othersList_;
  RecordList<HealthTile> healthTileList_;
  RecordList<HolderRow> holderList_;
  RecordList<StartupRowRecord> startupList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { refresh(); }};
};

}  // namespace quillbay
