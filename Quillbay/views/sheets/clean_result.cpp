/*
 * Turns the clean phase and the clean report into the words the sheet shows, keeping no state
 * between calls. The failure list, its title and the fox's mood all read the report's failures and
 * refused maps, but only the list merges them; the other two look at each map separately.
 */
#include "Quillbay/views/sheets/clean_result.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/vocabulary/byte_format.h"
#include "core/scan/item_labels.h"

namespace quillbay {
namespace {

// Failures first, so a refusal of the same id never replaces its failure.
std::map<std::string, std::string> mergedFailures(const CleanReport& report) {
  std::map<std::string, std::string> merged = report.failures;
  // A map's insert skips keys already there: an id that failed as "busy" and was refused as
  // "protected" stays "busy".
  merged.insert(report.refused.begin(), report.refused.end());
  return merged;
}

}  // namespace

CleanSheetFace cleanSheetFace(const Phase& cleanPhase) {
  switch (cleanPhase.kind) {
    case Phase::Kind::idle:
      return CleanSheetFace::confirmation;
    case Phase::Kind::running:
      return CleanSheetFace::cleaning;
    case Phase::Kind::done:
      return CleanSheetFace::result;
  }
  // Reached only by a kind outside the three cases.
  return CleanSheetFace::confirmation;
}

QString cleanPercentText(std::optional<double> progress) {
  // Checked before clamping, because a NaN passes through clamp and casting it to int is
  // undefined.
  if (!progress || !std::isfinite(*progress)) return {};
  const double percent = std::trunc(std::clamp(*progress, 0.0, 1.0) * 100);
  return QString::number(static_cast<int>(percent)) + QLatin1Char('%');
}

std::vector<ResultFigure> resultFigures(const CleanReport& report) {
  std::vector<ResultFigure> figures;
  figures.push_back({QStringLiteral("Removed"), bytesText(report.removed())});
  if (report.movedToTrash > 0) {
    figures.push_back({QStringLiteral("In the Trash"), bytesText(report.movedToTrash)});
  }
  figures.push_back({QStringLiteral("Free space changed"),
                     QString::fromStdString(ByteFormat::signedString(report.verified))});
  figures.push_back({QStringLiteral("Took"), tookText(report.duration)});
  return figures;
}

QString tookText(double seconds) {
  // Rounds rather than truncates, so 0.04 reads "0.0 s".
  return QString::asprintf("%.1f s", seconds);
}

std::vector<FailureLine> failureLines(const CleanReport& report) {
  std::vector<FailureLine> lines;
  // The map yields ids in byte order, so "/B" comes before "/a"; the full id is kept beside the
  // shortened text.
  for (const auto& [id, reason] : mergedFailures(report)) {
    lines.push_back({id, QString::fromStdString(tildePathForDisplay(id)) + QStringLiteral(" — ") +
                             QString::fromStdString(reason)});
  }
  return lines;
}

std::optional<QString> failureTitle(const CleanReport& report) {
  // Counted as two lists, as the report keeps them; the cleaner never puts one id in both.
  const std::size_t count = report.failures.size() + report.refused.size();
  if (count == 0) return std::nullopt;
  return QString::number(count) +
         (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
         QStringLiteral(" couldn't be removed");
}

QString resultFoxMood(const CleanReport& report) {
  const bool troubled = !report.failures.empty() || !report.refused.empty();
  // Both conditions are needed for "idle": estimated 0 with one refusal gives it, while estimated
  // 500 with the same refusal, or 0 with no trouble at all, gives "happy".
  return report.estimated <= 0 && troubled ? QStringLiteral("idle") : QStringLiteral("happy");
}

}  // namespace quillbay
