// The session review sheet's view model: the session cards, the chosen session's header, rows
// and footer, the sheet's own choice and ticks, and the calls out (tidy, quit). The reviews
// are built again by the model whenever the sessions, findings, strays or live processes
// change. Lives as long as the sheet; main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/components/why_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/sheets/session_review_rules.h"

namespace quillbay {

class SessionReviewViewModel : public quillbay::PageViewModel, public WhySource {
  Q_OBJECT
  QML_ELEMENT
  // The sheet's own choice: the chosen session's id (null for none) and the ticked row ids.
  Q_PROPERTY(QVariant chosen READ chosen WRITE setChosen NOTIFY changed)
  Q_PROPERTY(QStringList ticked READ ticked WRITE setTicked NOTIFY changed)
  Q_PROPERTY(bool hasReviews READ hasReviews NOTIFY changed)
  Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
  Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
  Q_PROPERTY(QString chipKind READ chipKind NOTIFY changed)
  Q_PROPERTY(QString timeLine READ timeLine NOTIFY changed)
  Q_PROPERTY(QString inferredNote READ inferredNote NOTIFY changed)
  Q_PROPERTY(double total READ total NOTIFY changed)
  Q_PROPERTY(QString footerCaption READ footerCaption NOTIFY changed)
  Q_PROPERTY(bool tidyEnabled READ tidyEnabled NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* cards READ cardsList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* rows READ rowsList CONSTANT)

 public:
  explicit SessionReviewViewModel(QObject* parent = nullptr)
      : SessionReviewViewModel(AppModel::forQml(), parent) {}
  explicit SessionReviewViewModel(AppModel& model, QObject* parent = nullptr);

  QVariant chosen() const;
  void setChosen(const QVariant& value);
  QStringList ticked() const;
  void setTicked(const QStringList& value);
  bool hasReviews() const { return !reviews_.empty(); }
  QString projectName() const;
  QString chipText() const;
  QString chipKind() const;
  QString timeLine() const;
  QString inferredNote() const;
  double total() const;
  QString footerCaption() const;
  bool tidyEnabled() const;
  RecordListModel* cardsList() { return &cardsList_; }
  RecordListModel* rowsList() { return &rowsList_; }
  const std::vector<SessionCardRow>& cardRows() const { return cards_; }
  const std::vector<SessionDetailRow>& detailRows() const { return rows_; }
  const SessionChoice& choice() const { return choice_; }

  // The sheet opened: starts afresh, picks the focused session (or the first) and clears the
  // focus.
  Q_INVOKABLE void focusOnAppear();
  Q_INVOKABLE void select(const QString& sessionId);
  Q_INVOKABLE void toggle(const QString& rowId);
  // "Review & tidy": the ticked removable rows of the shown review go to the clean sheet.
  Q_INVOKABLE void tidy();
  Q_INVOKABLE void quit(const QString& rowId);
  // "Done": closes the sheet.
  Q_INVOKABLE void done();

  // "item:<row id>" or "process:<row id>" of the shown review.
  std::optional<Attribution> whyAttribution(const QString& key) const override;

 signals:
  void changed();

 private:
  SessionsState& sessions_;
  SessionsWork& sessionsWork_;
  const SessionsLookup& sessionsLookup_;
  const ModelServices& services_;

  void reload();
  void rebuild();
  const SessionReview* current() const;
  const SessionReview::Row* row(const QString& rowId) const;
  Date now() const;

  std::vector<SessionReview> reviews_;
  SessionChoice choice_;
  std::vector<SessionCardRow> cards_;
  std::vector<SessionDetailRow> rows_;
  RecordList<SessionCardRow> cardsList_;
  RecordList<SessionDetailRow> rowsList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuild(); }};
};

}  // namespace quillbay
