// `session start|end|list`: what the coding agents' hooks run, and the list of sessions.
// The hook forms never disturb the agent: they print nothing (a session-start hook's output
// reaches the agent) and end with status 0 whatever fails.
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_recorder.h"
#include "core/sessions/session_store.h"

namespace quillbay::cli {

namespace {

constexpr std::size_t kMaxHookInput = 1 << 20;
constexpr auto kHookInputTime = std::chrono::seconds(2);
constexpr std::size_t kListRows = 30;

// Standard input to its end, but at most 1 MiB and 2 s: a writer that never closes the pipe
// must not hold the hook (and so the agent) up. What came by then is what is read.
std::string readHookInput() {
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + kHookInputTime;
  char buffer[65536];
  while (bytes.size() < kMaxHookInput) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd in {
      STDIN_FILENO, POLLIN, 0
    };
    // Raw poll/read: a hook must give up on a writer that never closes, which streams cannot.
    const int ready = ::poll(&in, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got =
        ::read(STDIN_FILENO, buffer, std::min(sizeof buffer, kMaxHookInput - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

int recordEvent(const Invocation& invocation, const std::string& action) {
  SessionRecorder::HookInput input;
  if (!::isatty(STDIN_FILENO)) {
    const std::string bytes = readHookInput();
    if (!bytes.empty()) input = SessionRecorder::decodeHookInput(bytes).value_or(input);
  }
  if (auto session = invocation.optionValue("--session")) input.session_id = *session;
  if (auto cwd = invocation.optionValue("--cwd")) input.cwd = *cwd;
  const std::string tool = invocation.optionValue("--tool").value_or("claude-code");

  SessionRecord record;
  try {
    record = SessionRecorder::record(action, tool, input, platform::homeFolder(),
                                     std::chrono::system_clock::now());
  } catch (...) {
    return 0;
  }
  if (invocation.hasFlag("--verbose")) {
    printLine(fmt::format("session {} {} · {} processes · {} folders", action,
                          platform::escapingInvalidUtf8(record.id()), record.processes.size(),
                          record.resources.size()));
  }
  return 0;
}

// The text padded with spaces, or cut, to exactly `width` characters.
std::string paddedOrCut(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (characters == width) break;
      ++characters;
    }
    out += text[i];
  }
  out.append(width - characters, ' ');
  return out;
}

std::string listRow(const SessionRecord& record) {
  std::string row = record.source == SessionRecord::Source::recorded ? "●" : "○";
  row += " " + paddedOrCut(record.toolDisplayName(), 12);
  row += record.isRunning() ? " running  " : " ended    ";
  row += localTimeText(record.started, "%b %-d, %Y at %-I:%M %p");
  row += "  " + std::string(platform::lastComponent(record.cwd));
  if (!record.processes.empty()) row += fmt::format(" · {} processes", record.processes.size());
  if (!record.resources.empty()) row += fmt::format(" · {} temp folders", record.resources.size());
  return platform::escapingInvalidUtf8(row);
}

// The recorded sessions and those inferred from the agents' own transcripts (Claude Code's
// first), a recorded session winning its id.
std::vector<SessionRecord> allSessions() {
  return SessionInference::known(platform::homeFolder().string(), std::chrono::system_clock::now());
}

int listSessions(const Invocation& invocation) {
  const std::vector<SessionRecord> sessions = allSessions();
  if (invocation.json()) {
    nlohmann::json value;
    try {
      value = sessions;
    } catch (const std::exception&) {
      printLine("");
      return 0;
    }
    printJSON(value);
    return 0;
  }
  for (std::size_t i = 0; i < sessions.size() && i < kListRows; ++i)
    printLine(listRow(sessions[i]));
  printLine("");
  printLine("● recorded by a hook   ○ inferred from the tool's transcript");
  return 0;
}

}  // namespace

int sessionCommand(const Invocation& invocation) {
  const auto& args = invocation.args();
  const std::string action = args.size() > 1 ? args[1] : "list";
  if (action == "start" || action == "end") {
    // Whatever happens, the agent sees status 0 and no output: a closed pipe, a failed
    // store or an exception all end here.
    ::signal(SIGPIPE, SIG_IGN);
    try {
      return recordEvent(invocation, action);
    } catch (...) {
      return 0;
    }
  }
  if (action == "list") return listSessions(invocation);
  const Command* command = findCommand(invocation);
  printLine(command ? command->usage : "");
  return 2;
}

}  // namespace quillbay::cli
