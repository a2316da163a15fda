// `mcp`: the tool server's loop. One request per line in, one reply per line out, handled one
// at a time in arrival order; standard output carries replies only, each in one write.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/mcp/line_reader.h"
#include "cli/mcp/protocol.h"
#include "core/platform/write_all.h"

namespace quillbay::cli {

namespace {

// A reply that cannot be serialised is skipped and a failed write is not reported: the
// client is gone or will see the gap.
void send(const mcp::Json& reply, const std::optional<std::string>& idText = std::nullopt) {
  std::string line;
  try {
    line = mcp::replyLine(reply, idText);
  } catch (...) {
    return;
  }
  platform::writeAll(STDOUT_FILENO, line);
}

// Agents often start the server without a session environment; xdg-open then needs the bus
// address to reach the desktop. Only the user's own socket is taken.
void findSessionBus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const std::string bus = "/run/user/" + std::to_string(getuid()) + "/bus";
  struct stat status {};
  if (lstat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == getuid())
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 0);
}

}  // namespace

int mcpCommand(const Invocation&) {
  // A client that closes its end must not kill the server halfway through a reply.
  std::signal(SIGPIPE, SIG_IGN);
  // Set before any thread starts, so no getenv can race it.
  findSessionBus();

  mcp::LineReader reader(STDIN_FILENO);
  while (auto line = reader.next()) {
    if (line->tooLong) {
      send(mcp::lineTooLongReply());
      continue;
    }
    mcp::Message message = mcp::readMessage(line->text);
    if (message.reply) send(*message.reply, message.idText);
    if (!message.request) continue;

    bool cancelled = false;
    // Between receipt reads, watch the input: a cancel of this request or the end of input
    // ends the wait; other lines stay queued, in order, for after this request.
    const mcp::Pause pause = [&](std::chrono::milliseconds span) {
      using Clock = std::chrono::steady_clock;
      const auto until = Clock::now() + span;
      while (true) {
        auto& queued = reader.queued();
        for (auto at = queued.begin(); at != queued.end(); ++at) {
          if (auto id = mcp::cancelledRequest(at->text); id && *id == message.request->id) {
            queued.erase(at);
            cancelled = true;
            return true;
          }
        }
        if (reader.ended()) return true;
        const auto now = Clock::now();
        if (now >= until) return false;
        reader.waitForInput(std::chrono::ceil<std::chrono::milliseconds>(until - now));
      }
    };
    mcp::Json reply = mcp::answer(*message.request, pause);
    // The client gave up on a cancelled request and expects no reply to it.
    if (!cancelled) send(reply, message.idText);
  }
  return 0;
}

}  // namespace quillbay::cli
