#include "Quillbay/views/cleanup/cleanup_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/cleanup/cleanup_sections.h"
#include "core/scan/catalog.h"

namespace quillbay {
namespace {

const RecordRoles<CleanupRow>& cleanupRowRoles() {
  static const RecordRoles<CleanupRow> roles = {
      {"kind", [](const CleanupRow& row) { return QVariant(row.kind); }},
      {"title", [](const CleanupRow& row) { return QVariant(row.title); }},
      {"findingId", [](const CleanupRow& row) { return QVariant(row.findingId); }},
      {"symbol", [](const CleanupRow& row) { return QVariant(row.symbol); }},
      {"reason", [](const CleanupRow& row) { return QVariant(row.reason); }},
      {"gap", [](const CleanupRow& row) { return QVariant(row.gap); }},
  };
  return roles;
}

// Between the header, the sections and the "Not measured" block.
constexpr int kBlockGap = 26;

}  // namespace

CleanupViewModel::CleanupViewModel(QObject* parent)
    : CleanupViewModel(AppModel::forQml(), parent) {}

CleanupViewModel::CleanupViewModel(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      rowsList_([this]() -> const std::vector<CleanupRow>& { return rows_; }, cleanupRowRoles(),
                this) {
  auto refresh = [this] {
    refreshRows();
    emit changed();
  };
  connect(&model_.scan(), &ScanState::findingsChanged, this, refresh);
  connect(&model_.scan(), &ScanState::scanPhaseChanged, this, &CleanupViewModel::changed);
  connect(&model_.navigation(), &NavigationState::cleanupFilterChanged, this, refresh);
  refreshRows();
}

QString CleanupViewModel::pageState() const {
  switch (cleanupPageState(!model_.scan().findings().empty(), model_.scan().scanPhase())) {
    case CleanupPageState::list:
      return QStringLiteral("list");
    case CleanupPageState::progress:
      return QStringLiteral("progress");
    case CleanupPageState::firstRun:
      break;
  }
  return QStringLiteral("firstRun");
}

QString CleanupViewModel::subtitle() const {
  Date now = model_.services() ? model_.services()->now() : std::chrono::system_clock::now();
  return cleanupSubtitle(model_.scan().scanPhase(), now);
}

QString CleanupViewModel::firstRunMessage() const {
  return cleanupFirstRunMessage(Catalog::all().size());
}

double CleanupViewModel::progressValue() const {
  return cleanupProgressValue(model_.scan().scanPhase());
}

QString CleanupViewModel::progressLabel() const {
  return qtText(model_.scan().scanPhase().label);
}

bool CleanupViewModel::scanning() const {
  return model_.scan().scanPhase().isRunning();
}

bool CleanupViewModel::hasFindings() const {
  return !model_.scan().findings().empty();
}

void CleanupViewModel::scan() {
  model_.scanCleanup();
}

void CleanupViewModel::refreshRows() {
  const auto& findings = model_.scan().findings();
  const auto& filter = model_.navigation().cleanupFilter();
  std::vector<CleanupRow> rows;
  for (const auto& section : cleanupSections(findings, filter)) {
    rows.push_back({QStringLiteral("section"), section.title, {}, {}, {}, kBlockGap});
    for (std::size_t index : section.rows) {
      const Finding& finding = findings[index];
      bool first = rows.back().kind == QLatin1String("section");
      rows.push_back({QStringLiteral("finding"),
                      qtText(finding.recipe.title),
                      qtText(finding.id()),
                      qtText(finding.recipe.symbol),
                      {},
                      first ? 10 : 8});
    }
  }
  auto unmeasured = notMeasuredFindings(findings, filter);
  if (!unmeasured.empty()) {
    rows.push_back({QStringLiteral("notMeasuredTitle"),
                    QStringLiteral("Not measured"),
                    {},
                    {},
                    {},
                    kBlockGap});
    for (std::size_t index : unmeasured) {
      const Finding& finding = findings[index];
      rows.push_back({QStringLiteral("notMeasured"), qtText(finding.recipe.title),
                      qtText(finding.id()), qtText(finding.recipe.symbol),
                      qtText(finding.unavailableReason.value_or("")), 6});
    }
  }
  assignListByRow(rowsList_, rows_, std::move(rows));
}

}  // namespace quillbay
