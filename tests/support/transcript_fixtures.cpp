/*
 * Produces agent transcripts as JSON lines and places them in the folder layouts of the two
 * agents. Line builders return text ending in a line feed, so whole files are made by
 * concatenating them. The transcript and rollout methods derive a location and standard contents,
 * then pass both to claudeFile or codexFile, which tests can also call with contents of their own.
 * All files go through one writer that creates parent folders and replaces an existing file.
 */
#include "tests/support/transcript_fixtures.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quillbay::test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Shared by the lines that carry a timestamp, so their text stays the same between runs. A
// rollout's `when` affects its name and folders but not the times inside it.
constexpr std::string_view kStamp = "2025-06-01T09:30:00.000Z";

// Throws when the file cannot be opened, so a test stops here instead of running against a missing
// transcript.
fs::path write(const fs::path& path, std::string_view contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

// dump() without an indent gives a single line and escapes line feeds inside strings, so one
// object always takes exactly one line. The ordered JSON type keeps the keys in the order written.
std::string lineOf(const Json& object) {
  return object.dump() + "\n";
}

// "2025-06-01T09-30-00", the stamp Codex puts in a rollout file's name.
std::string nameStamp(Date when) {
  std::string iso = toIso8601(when);  // 2025-06-01T09:30:00Z
  // Drops the trailing "Z", which the file name does not carry.
  iso.pop_back();
  for (char& c : iso)
    if (c == ':') c = '-';
  return iso;
}

std::string rolloutName(std::string_view id, Date when) {
  return "rollout-" + nameStamp(when) + "-" + std::string(id) + ".jsonl";
}

Json claudeMessageLine(std::string_view type, std::string_view cwd, std::string_view sessionId,
                       std::string_view text) {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, which
  // is how the nested message is built. The uuid joins session and type, so session "s1" gives
  // "s1-user" and "s1-assistant".
  return Json{{"parentUuid", nullptr},
              {"isSidechain", false},
              {"userType", "external"},
              {"cwd", cwd},
              {"sessionId", sessionId},
              {"version", "1.0.0"},
              {"gitBranch", "main"},
              {"type", type},
              {"message", {{"role", type}, {"content", text}}},
              {"uuid", std::string(sessionId) + "-" + std::string(type)},
              {"timestamp", kStamp}};
}

}  // namespace

std::string encodedProjectName(std::string_view cwd) {
  std::string name;
  for (const char c : cwd) {
    const auto byte = static_cast<unsigned char>(c);
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) the first byte adds the "-"
    // and the second is skipped here.
    if ((byte & 0xC0) == 0x80) continue;  // one "-" per character, not per byte
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += alphanumeric ? c : '-';
    // A lead byte of F0 or more starts a four-byte character, so an emoji gives "--" in total: one
    // from the line above and one from here.
    if (byte >= 0xF0) name += '-';  // beyond the BMP: two UTF-16 units, two "-"
  }
  return name;
}

std::string claudeSummaryLine(std::string_view summary) {
  return lineOf(Json{{"type", "summary"}, {"summary", summary}, {"leafUuid", "leaf-0001"}});
}

std::string claudeUserLine(std::string_view cwd, std::string_view sessionId,
                           std::string_view text) {
  return lineOf(claudeMessageLine("user", cwd, sessionId, text));
}

std::string claudeAssistantLine(std::string_view cwd, std::string_view sessionId,
                                std::string_view text) {
  return lineOf(claudeMessageLine("assistant", cwd, sessionId, text));
}

std::string codexSessionMetaLine(std::string_view cwd, std::string_view id) {
  return lineOf(Json{{"timestamp", kStamp},
                     {"type", "session_meta"},
                     {"payload",
                      {{"id", id},
                       {"timestamp", kStamp},
                       {"cwd", cwd},
                       {"originator", "codex_cli_rs"},
                       {"cli_version", "0.20.0"},
                       {"instructions", nullptr}}}});
}

std::string codexFlatHeadLines(std::string_view cwd, std::string_view id) {
  const std::string environment = "<environment_context>\n  <cwd>" + std::string(cwd) +
                                  "</cwd>\n  <approval_policy>on-request</approval_policy>\n"
                                  "</environment_context>";
  // Json::array keeps content a list holding one object, where plain braces could be read as an
  // object or as a deeper list. The working folder appears only inside the text of the second
  // line, not as a field of its own.
  return lineOf(Json{{"id", id}, {"timestamp", kStamp}, {"instructions", nullptr}}) +
         lineOf(Json{{"type", "message"},
                     {"role", "user"},
                     {"content", Json::array({{{"type", "input_text"}, {"text", environment}}})}});
}

fs::path TranscriptFixtures::claudeTranscript(std::string_view cwd, std::string_view sessionId) {
  return claudeFile(
      encodedProjectName(cwd), std::string(sessionId) + ".jsonl",
      claudeSummaryLine() + claudeUserLine(cwd, sessionId) + claudeAssistantLine(cwd, sessionId));
}

fs::path TranscriptFixtures::claudeFile(std::string_view folder, std::string_view relative,
                                        std::string_view contents) {
  // Joining with an absolute folder or relative would discard the part before it, so both must be
  // relative to stay below the projects folder. Subfolders in relative are created by write.
  return write(claudeProjects() / folder / relative, contents);
}

fs::path TranscriptFixtures::codexRollout(std::string_view cwd, std::string_view id, Date when) {
  const std::string stamp = nameStamp(when);  // YYYY-MM-DDTHH-MM-SS
  // Cuts the date out by fixed positions, which relies on a four-digit year: "2025-06-01T09-30-00"
  // gives "2025", "06" and "01", so the folder is 2025/06/01.
  const fs::path day = fs::path(stamp.substr(0, 4)) / stamp.substr(5, 2) / stamp.substr(8, 2);
  const std::string message =
      lineOf(Json{{"timestamp", kStamp},
                  {"type", "response_item"},
                  {"payload", {{"type", "message"}, {"role", "user"}, {"content", "hello"}}}});
  // Folder and file name come from the same `when`, so they agree on the day. The metadata line
  // must stay first, as it is the one that records cwd.
  return codexFile((day / rolloutName(id, when)).string(), codexSessionMetaLine(cwd, id) + message);
}

fs::path TranscriptFixtures::codexFlatRollout(std::string_view cwd, std::string_view id,
                                              Date when) {
  // The file holds just the two head lines and sits directly in the sessions folder, with the date
  // only in its name.
  return codexFile(rolloutName(id, when), codexFlatHeadLines(cwd, id));
}

fs::path TranscriptFixtures::codexFile(std::string_view relative, std::string_view contents) {
  return write(codexSessions() / relative, contents);
}

}  // namespace quillbay::test
