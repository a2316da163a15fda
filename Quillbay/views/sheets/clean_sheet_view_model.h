// The clean sheet as QML reads it: the face the clean phase asks for; the confirmation's
// action cards and totals (clean_sheet_rules); the cleaning face's percentage and label; the
// result's headline, figures, summary and failure list (clean_sheet_rules). Follows the clean
// group. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/sheets/clean_sheet_rules.h"

namespace quillbay {

class CleanSheetViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The sheet's enum (clean_sheet_rules.h), read in QML as CleanSheetViewModel.Result and the like.
  QML_EXTENDED_NAMESPACE(quillbay::CleanSheet)
  Q_PROPERTY(quillbay::CleanSheet::Face face READ face NOTIFY phaseChanged)
  Q_PROPERTY(bool running READ running NOTIFY phaseChanged)
  // The confirmation.
  Q_PROPERTY(double totalBytes READ totalBytes NOTIFY actionsChanged)
  // The title as one text: "Tidy 1.2 GB?".
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY actionsChanged)
  Q_PROPERTY(QString trashText READ trashText NOTIFY actionsChanged)  // "" when none
  // key, symbol, title, size, change, undo, cost, returns, undoable, undoHelp.
  Q_PROPERTY(quillbay::RecordListModel* actions READ actionsList CONSTANT)
  // The cleaning face.
  Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY phaseChanged)
  Q_PROPERTY(double progress READ progress NOTIFY phaseChanged)
  Q_PROPERTY(QString percentText READ percentText NOTIFY phaseChanged)
  Q_PROPERTY(QString label READ label NOTIFY phaseChanged)
  // The result.
  Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
  Q_PROPERTY(double estimated READ estimated NOTIFY reportChanged)
  Q_PROPERTY(QString foxMood READ foxMood NOTIFY reportChanged)
  Q_PROPERTY(QString summary READ summary NOTIFY reportChanged)            // "" without one
  Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY reportChanged)  // "" without
  // title, value.
  Q_PROPERTY(quillbay::RecordListModel* figures READ figuresList CONSTANT)
  // key, line.
  Q_PROPERTY(quillbay::RecordListModel* failures READ failuresList CONSTANT)

 public:
  // The face the clean phase asks for.
  using Face = CleanSheet::Face;

  explicit CleanSheetViewModel(QObject* parent = nullptr)
      : CleanSheetViewModel(AppModel::forQml(), parent) {}
  explicit CleanSheetViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const;
  bool running() const;
  double totalBytes() const;
  QString confirmTitle() const;
  QString trashText() const;
  bool hasProgress() const;
  double progress() const;
  QString percentText() const;
  QString label() const;
  bool hasReport() const;
  double estimated() const;
  QString foxMood() const;
  QString summary() const;
  QString failureTitle() const;
  const std::vector<CleanAction>& actions() const { return actions_; }
  const std::vector<ResultFigure>& figures() const { return figures_; }
  const std::vector<FailureLine>& failures() const { return failures_; }
  RecordListModel* actionsList() { return &actionsList_; }
  RecordListModel* figuresList() { return &figuresList_; }
  RecordListModel* failuresList() { return &failuresList_; }

  // "Tidy": starts the clean of the pending lists, nothing else.
  Q_INVOKABLE void clean();

 signals:
  void phaseChanged();
  void actionsChanged();
  void reportChanged();

 private:
  CleanState& clean_;
  CleanRun& cleanRun_;

  void refreshActions();
  void refreshReport();

  std::vector<CleanAction> actions_;
  std::vector<ResultFigure> figures_;
  std::vector<FailureLine> failures_;
  RecordList<CleanAction> actionsList_;
  RecordList<ResultFigure> figuresList_;
  RecordList<FailureLine> failuresList_;
};

}  // namespace quillbay
