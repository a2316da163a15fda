#include "cli/scan_report.h"

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/output.h"
#include "core/platform/json_util.h"
#include "core/platform/text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

namespace {

nlohmann::json pathOrNull(const FindingItem& item) {
  if (!item.url) return nullptr;
  return *item.url;
}

// "BLOCKED(a,b)" when guards block the finding, else the safety padded to six characters.
std::string tag(const Finding& finding) {
  if (!finding.blockedBy.empty()) {
    std::string names;
    for (const auto& guard : finding.blockedBy) {
      if (!names.empty()) names += ",";
      names += guard.displayName;
    }
    return "BLOCKED(" + names + ")";
  }
  return finding.recipe.safety == Safety::review ? "review" : "safe  ";
}

}  // namespace

nlohmann::json itemRow(const FindingItem& item) {
  return {
      {"id", item.id},
      {"label", item.label},
      {"bytes", item.bytes},
      {"path", pathOrNull(item)},
      {"detail", item.detail ? nlohmann::json(*item.detail) : nlohmann::json(nullptr)},
      {"modified",
       item.modified ? nlohmann::json(toIso8601(*item.modified)) : nlohmann::json(nullptr)},
  };
}

nlohmann::json keptRow(const FindingItem& item) {
  return {
      {"id", item.id},
      {"label", item.label},
      {"bytes", item.bytes},
      {"path", pathOrNull(item)},
      {"reason", item.detail.value_or("Kept")},
  };
}

namespace {

// A finding's row with an empty items array: writeScanJSON writes the items in its place.
nlohmann::json rowWithoutItems(const Finding& finding) {
  nlohmann::json blockedBy = nlohmann::json::array();
  for (const auto& guard : finding.blockedBy) blockedBy.push_back(guard.displayName);
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& item : finding.kept) kept.push_back(keptRow(item));

  nlohmann::json row = {
      {"id", finding.recipe.id},
      {"title", finding.recipe.title},
      {"safety", std::string(toString(finding.recipe.safety))},
      {"bytes", finding.totalBytes()},
      {"blockedBy", std::move(blockedBy)},
      {"items", nlohmann::json::array()},
      {"kept", std::move(kept)},
  };
  if (finding.unavailableReason) row["unavailable"] = *finding.unavailableReason;
  if (finding.skippedNote) row["note"] = *finding.skippedNote;
  return row;
}

// Appends text, putting pad after each of its newlines.
void appendIndented(std::string& out, std::string_view text, std::string_view pad) {
  for (const char c : text) {
    out += c;
    if (c == '\n') out += pad;
  }
}

// Bytes the JSON printer writes escaped: control characters, '"', '\\' and, as prettySorted
// does, '/'.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (std::size_t c = 0; c < 0x20; ++c) escaped[c] = true;
  escaped['"'] = escaped['\\'] = escaped['/'] = true;
  return escaped;
}();

// The letter of a two-byte escape ("\n"), or 0 for a control character written as \u00xx.
char shortEscape(unsigned char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
      return static_cast<char>(c);
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

// A string as prettySorted prints it: bytes that are not UTF-8 as "\xHH" text, the JSON
// printer's escapes (control characters as \u00xx, everything else as it is), every "/"
// as "\/". Paths are mostly slashes apart, so the text is measured first and written
// straight into its place.
void appendJSONString(std::string& out, std::string_view text) {
  std::string escaped;
  unsigned char high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);
  if (high >= 0x80 && !platform::isValidUtf8(text)) {
    escaped = platform::escapingInvalidUtf8(text);
    text = escaped;
  }
  std::size_t extra = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (kEscaped[byte]) extra += shortEscape(byte) != 0 ? 1 : 5;
  }
  const std::size_t at = out.size();
  out.resize(at + text.size() + extra + 2);
  char* to = out.data() + at;
  *to++ = '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!kEscaped[byte]) {
      *to++ = c;
      continue;
    }
    *to++ = '\\';
    if (const char letter = shortEscape(byte)) {
      *to++ = letter;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    *to++ = 'u';
    *to++ = '0';
    *to++ = '0';
    *to++ = kHex[byte >> 4];
    *to++ = kHex[byte & 0xf];
  }
  *to = '"';
}

// What appendIndented(out, prettySorted(itemRow(item)), pad) appends, written straight
// from the item: a scan lists thousands, and a tree built and printed per row took most of
// the report's time.
void appendItemRow(std::string& out, const FindingItem& item, std::string_view pad) {
  auto key = [&](std::string_view name) {
    out += pad;
    out += "  \"";
    out += name;
    out += "\": ";
  };
  out += "{\n";
  key("bytes");
  out += std::to_string(item.bytes);
  out += ",\n";
  key("detail");
  if (item.detail) {
    appendJSONString(out, *item.detail);
  } else {
    out += "null";
  }
  out += ",\n";
  key("id");
  const std::size_t idAt = out.size();
  appendJSONString(out, item.id);
  const std::size_t idEnd = out.size();
  out += ",\n";
  key("label");
  appendJSONString(out, item.label);
  out += ",\n";
  key("modified");
  if (item.modified) {
    appendJSONString(out, toIso8601(*item.modified));
  } else {
    out += "null";
  }
  out += ",\n";
  key("path");
  if (item.url && *item.url == item.id) {
    // An item's id is mostly its path: its text is written once and copied.
    out.append(out, idAt, idEnd - idAt);
  } else if (item.url) {
    appendJSONString(out, *item.url);
  } else {
    out += "null";
  }
  out += '\n';
  out += pad;
  out += '}';
}

}  // namespace

void writeScanJSON(const std::vector<Finding>& findings, std::int64_t freeBytes,
                   const std::function<void(std::string_view)>& write) {
  // The printer's layout (two spaces per level) written by hand around each row, its items
  // spliced in where the printed row has its empty items array. Printed JSON holds no raw
  // newline inside a string, so indenting after every newline is safe, and that array at
  // its own line is found without a false match.
  constexpr std::string_view kEmptyItems = "\n  \"items\": []";
  bool first = true;
  std::string text;
  for (const auto& finding : findings) {
    if (finding.items.empty() && !finding.unavailableReason && finding.kept.empty()) continue;
    const std::string row = json::prettySorted(rowWithoutItems(finding));
    const std::size_t at = finding.items.empty() ? std::string::npos : row.find(kEmptyItems);
    text.assign(first ? "{\n  \"findings\": [\n    " : ",\n    ");
    first = false;
    if (at == std::string::npos) {
      appendIndented(text, row, "    ");
      write(text);
      continue;
    }
    appendIndented(text, std::string_view(row).substr(0, at), "    ");
    text += "\n      \"items\": [\n        ";
    write(text);
    // Items are printed a run of kRun at a time, the runs of a batch side by side, and
    // written in order, so the text held at once stays a batch's worth (some 400 KB).
    constexpr std::size_t kRun = 128;
    constexpr std::size_t kBatch = 8 * kRun;
    std::vector<std::string> runs;
    for (std::size_t from = 0; from < finding.items.size(); from += kBatch) {
      const std::size_t end = std::min(from + kBatch, finding.items.size());
      runs.assign((end - from + kRun - 1) / kRun, std::string());
      tbb::parallel_for(std::size_t{0}, runs.size(), [&](std::size_t r) {
        const std::size_t runEnd = std::min(from + (r + 1) * kRun, end);
        for (std::size_t i = from + r * kRun; i < runEnd; ++i) {
          if (i != 0) runs[r] += ",\n        ";
          appendItemRow(runs[r], finding.items[i], "        ");
        }
      });
      for (const std::string& run : runs) write(run);
    }
    text.assign("\n      ]");
    appendIndented(text, std::string_view(row).substr(at + kEmptyItems.size()), "    ");
    write(text);
  }
  const std::string free = json::prettySorted(nlohmann::json(freeBytes));
  write((first ? "{\n  \"findings\": [],\n  \"free\": " : "\n  ],\n  \"free\": ") + free + "\n}\n");
}

std::vector<std::string> scanTextLines(std::vector<Finding> findings, double seconds) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.totalBytes() > b.totalBytes();
  });

  std::vector<std::string> lines;
  std::int64_t safeReady = 0;
  for (const auto& finding : findings) {
    if (!finding.isShownHere()) continue;
    if (finding.recipe.safety == Safety::safe && finding.isActionable()) {
      safeReady += finding.totalBytes();
    }
    if (finding.unavailableReason) {
      lines.push_back(
          fmt::format("      —     {}: {}", finding.recipe.title, *finding.unavailableReason));
      continue;
    }
    std::string text =
        fmt::format("{} {} [{} items]", tag(finding), finding.recipe.title, finding.items.size());
    if (finding.skippedNote) text += " — " + *finding.skippedNote;
    lines.push_back(sizeColumnText(finding.totalBytes(), text));
    std::size_t shown = std::min<std::size_t>(finding.items.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& item = finding.items[i];
      lines.push_back(fmt::format("              · {}  {}  {}", ByteFormat::string(item.bytes),
                                  item.label, item.detail.value_or("")));
    }
  }
  lines.emplace_back();
  lines.push_back(fmt::format("Safe & ready: {}   (scan took {:.1f} s)",
                              ByteFormat::string(safeReady), seconds));
  return lines;
}

}  // namespace quillbay::cli
