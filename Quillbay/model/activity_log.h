// The application's activity log: short lines of what it did (scans, cleans, moves to the
// Trash, warnings), newest first, kept in "activity.json" in the chosen folder. At most 200
// entries remain after each addition; the file is rewritten whole and atomically each time.
// Main thread only: no lock, file work is synchronous.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "core/platform/clock.h"
#include "core/platform/dates.h"

namespace quillbay {

struct ActivityEntry {
  enum class Kind { scan, clean, protect, duplicates, trash, info, warning };

  std::string id;  // canonical upper-case UUID
  Date date;
  Kind kind = Kind::info;
  std::string text;

  bool operator==(const ActivityEntry&) const = default;

  // The raw text of a kind ("scan" …) and back; parse is case-sensitive.
  static std::string_view toString(Kind kind);
  static std::optional<Kind> parseKind(std::string_view text);
};

class ActivityLog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the App model's activity log")
  // The entries as the pages repeat them: id, date, kind (its number), text.
  Q_PROPERTY(quillbay::RecordListModel* entries READ entriesList CONSTANT)

 public:
  static constexpr std::size_t maxEntries = 200;

  // Opens the log in `directory` (default: the data folder) and loads its file. Never
  // fails: a missing or unreadable file gives an empty log and is left alone; a file that
  // does not decode is moved aside as "activity.corrupt-<seconds since 1970>.json"
  // ("…-2.json", "…-3.json" … when that name is taken) and the log starts empty.
  explicit ActivityLog(std::optional<std::filesystem::path> directory = std::nullopt,
                       const platform::Clock& clock = platform::systemClock(),
                       QObject* parent = nullptr);

  // Newest first. A loaded file is taken whole, even beyond 200, until the next add.
  const std::vector<ActivityEntry>& entries() const { return entries_; }
  const std::filesystem::path& url() const { return url_; }
  RecordListModel* entriesList() { return &entriesList_; }

  // Puts a new entry (fresh id, the clock's time) in front, trims to 200 and rewrites the
  // file. Bytes of `text` that are not UTF-8 are kept as "\xFF" escapes. A failed write is not
  // reported: the entry stays in memory, the file keeps its previous content.
  void add(ActivityEntry::Kind kind, std::string text);

  // The file's form of a list: a compact JSON array of {"id","date","kind","text"} objects,
  // keys in that order. Nothing when a text cannot be encoded.
  static std::optional<std::string> encode(const std::vector<ActivityEntry>& entries);
  // The list a file holds, or nothing when any element is malformed (missing key, bad
  // UUID, a date not in whole-second UTC form, an unknown kind) or the text is not JSON.
  static std::optional<std::vector<ActivityEntry>> decode(std::string_view bytes);

 signals:
  void entriesChanged();

 private:
  void load();

  std::filesystem::path url_;
  const platform::Clock& clock_;
  std::vector<ActivityEntry> entries_;
  RecordList<ActivityEntry> entriesList_;
};

}  // namespace quillbay

template <>
struct std::hash<quillbay::ActivityEntry> {
  std::size_t operator()(const quillbay::ActivityEntry& entry) const noexcept;
};
