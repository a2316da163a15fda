/*
 * Connects the clean state to QML in two ways. Phase properties are read straight from the state
 * on each call, so its signal is simply passed on; the cards, figures and failures are kept as
 * vectors that the refresh methods rebuild when the pending lists or the last report change. The
 * list models read those vectors, and the confirmation's totals are summed from the stored cards.
 * Starting a clean only calls the runner, and the sheet changes face when the phase does.
 */
#include "Quillbay/views/sheets/clean_sheet_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {
namespace {

// Built once on first use and kept for the program's life, so the returned reference stays valid.
// The strings are the names QML delegates read, so renaming one breaks them; "size" gives
// formatted text, not the raw byte count.
const RecordRoles<CleanAction>& actionRoles() {
  static const RecordRoles<CleanAction> roles = {
      fieldRole("key", &CleanAction::id),
      fieldRole("symbol", &CleanAction::symbol),
      fieldRole("title", &CleanAction::title),
      {"size", [](const CleanAction& a) { return QVariant(bytesText(a.bytes)); }},
      fieldRole("change", &CleanAction::change),
      fieldRole("undo", &CleanAction::undo),
      fieldRole("cost", &CleanAction::cost),
      fieldRole("returns", &CleanAction::returns),
      fieldRole("undoable", &CleanAction::undoable),
      {"undoHelp", [](const CleanAction& a) { return QVariant(undoMarkHelp(a.undoable)); }},
  };
  return roles;
}

const RecordRoles<ResultFigure>& figureRoles() {
  static const RecordRoles<ResultFigure> roles = {
      fieldRole("title", &ResultFigure::title),
      fieldRole("value", &ResultFigure::value),
  };
  return roles;
}

const RecordRoles<FailureLine>& failureRoles() {
  static const RecordRoles<FailureLine> roles = {
      {"key", [](const FailureLine& f) { return QVariant(qtText(f.id)); }},
      fieldRole("line", &FailureLine::text),
  };
  return roles;
}

}  // namespace

// Holds references into the model, which must outlive this object. The lambdas hand out the member
// vectors, which the header declares before the lists so that they are built first and destroyed
// last.
CleanSheetViewModel::CleanSheetViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      clean_(model.clean()),
      cleanRun_(model.cleanRun()),
      actionsList_([this]() -> const std::vector<CleanAction>& { return actions_; }, actionRoles(),
                   this),
      figuresList_([this]() -> const std::vector<ResultFigure>& { return figures_; }, figureRoles(),
                   this),
      failuresList_([this]() -> const std::vector<FailureLine>& { return failures_; },
                    failureRoles(), this) {
  CleanState& clean = model.clean();
  // Signal to signal: nothing is stored for the phase, so there is nothing to refresh first.
  connect(&clean, &CleanState::cleanPhaseChanged, this, &CleanSheetViewModel::phaseChanged);
  connect(&clean, &CleanState::pendingSelectionsChanged, this,
          &CleanSheetViewModel::refreshActions);
  connect(&clean, &CleanState::pendingArtifactsChanged, this, &CleanSheetViewModel::refreshActions);
  connect(&clean, &CleanState::lastReportChanged, this, &CleanSheetViewModel::refreshReport);
  // The connections catch only later changes, so lists and a report that already exist are loaded
  // here.
  refreshActions();
  refreshReport();
}

CleanSheetViewModel::Face CleanSheetViewModel::face() const {
  return cleanSheetFace(clean_.cleanPhase());
}

bool CleanSheetViewModel::running() const {
  return clean_.cleanPhase().isRunning();
}

double CleanSheetViewModel::totalBytes() const {
  // A double holds whole numbers exactly only up to 2^53; the title formats the 64-bit total
  // instead.
  return static_cast<double>(cleanTotalBytes(actions_));
}

QString CleanSheetViewModel::confirmTitle() const {
  return QStringLiteral("Tidy ") + bytesText(cleanTotalBytes(actions_)) + QStringLiteral("?");
}

QString CleanSheetViewModel::trashText() const {
  return trashReassurance(cleanTrashBytes(actions_)).value_or(QString());
}

bool CleanSheetViewModel::hasProgress() const {
  return clean_.cleanPhase().progress.has_value();
}

double CleanSheetViewModel::progress() const {
  // Missing progress also reads 0, so hasProgress is what tells it from a clean that has just
  // begun.
  return clean_.cleanPhase().progress.value_or(0);
}

QString CleanSheetViewModel::percentText() const {
  return cleanPercentText(clean_.cleanPhase().progress);
}

QString CleanSheetViewModel::label() const {
  return qtText(clean_.cleanPhase().label);
}

bool CleanSheetViewModel::hasReport() const {
  return clean_.lastReport().has_value();
}

double CleanSheetViewModel::estimated() const {
  const auto& report = clean_.lastReport();
  return report ? static_cast<double>(report->estimated) : 0;
}

QString CleanSheetViewModel::foxMood() const {
  const auto& report = clean_.lastReport();
  // Without a report this gives the same mood as a clean without trouble.
  return report ? resultFoxMood(*report) : QStringLiteral("happy");
}

QString CleanSheetViewModel::summary() const {
  const auto& report = clean_.lastReport();
  return report ? qtText(report->summary().value_or("")) : QString();
}

QString CleanSheetViewModel::failureTitle() const {
  const auto& report = clean_.lastReport();
  // Qualified because this member hides the free function of the same name.
  return report ? quillbay::failureTitle(*report).value_or(QString()) : QString();
}

void CleanSheetViewModel::clean() {
  cleanRun_.clean();
}

void CleanSheetViewModel::refreshActions() {
  // The cards are replaced before the signal, since totalBytes, confirmTitle and trashText are
  // computed from actions_ when QML reads them again.
  assignList(actionsList_, actions_,
             pendingCleanActions(clean_.pendingSelections(), clean_.pendingArtifacts()));
  emit actionsChanged();
}

void CleanSheetViewModel::refreshReport() {
  const auto& report = clean_.lastReport();
  // Without a report both lists become empty, so rows of an earlier clean don't linger.
  assignList(figuresList_, figures_, report ? resultFigures(*report) : std::vector<ResultFigure>{});
  assignList(failuresList_, failures_, report ? failureLines(*report) : std::vector<FailureLine>{});
  emit reportChanged();
}

}  // namespace quillbay
