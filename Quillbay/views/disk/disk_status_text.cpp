/*
 * Turns one volume reading and the stored free-space points into the sentence that answers the
 * shortcut. The points become samples, the samples and the fixed limits become an optional
 * forecast, and its summary ends the text. No state is kept and the two halves don't call each
 * other, so a caller passes the forecast on itself.
 */
#include "Quillbay/views/disk/disk_status_text.h"

#include <string>
#include <string_view>

#include "Quillbay/base/qt_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// Only spaces and tabs: a line end inside the sentence is left as it is.
std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text leaves here, so the search below finds a character, at the earliest the first one.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<SpaceForecast::Point> diskStatusSamples(const std::vector<FreePoint>& history) {
  std::vector<SpaceForecast::Point> samples;
  samples.reserve(history.size());
  for (const auto& point : history) samples.push_back({point.date, point.free});
  return samples;
}

std::optional<SpaceForecast> diskStatusForecast(const std::vector<FreePoint>& history, Date now) {
  return SpaceForecast::make(diskStatusSamples(history), kDiskStatusThreshold, now,
                             kDiskStatusWindowDays);
}

DiskStatusAnswer diskStatusText(const std::optional<VolumeStatus>& volume,
                                const std::optional<SpaceForecast>& forecast) {
  if (!volume) return {QStringLiteral("Unknown"), QStringLiteral("Couldn't read the disk.")};
  const std::string text = ByteFormat::string(volume->free) + " free of " +
                           ByteFormat::string(volume->total) + ". " +
                           (forecast ? forecast->summary() : std::string());
  // Without a forecast the text ends in ". ", and the trim takes off that last space: "200 GB free
  // of 500 GB."
  const QString trimmed = qtText(trimBlanks(text));
  return {trimmed, trimmed};
}

}  // namespace quillbay
