// The JSON-RPC side of the tool server: what one input line is (a request, a message that
// needs no answer, or malformed input with its error reply) and the reply to a request,
// found through one table from method name to handler. Keeps no state between requests.
// Thread-safe except that answer() runs tools, which block (see tools.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/mcp/tools.h"

namespace quillbay::cli::mcp {

// The JSON-RPC error codes of the replies this server gives.
enum class ErrorCode {
  parseError = -32700,
  invalidRequest = -32600,
  methodNotFound = -32601,
  internalError = -32603,
};

struct Request {
  Json id;  // a string, number or null, echoed unchanged
  std::string method;
  Json params;  // always an object: anything else reads as {}
};

// One input line read: a request to answer, an error reply to send at once, or neither
// (blank lines, notifications and responses get no reply). `idText` is the id's own text when
// the parser would give it back changed (a number with a fraction or an exponent, or an
// integer beyond 64 bits, read as a double); replyLine writes the replies' "id" with it.
struct Message {
  std::optional<Request> request;
  std::optional<Json> reply;
  std::optional<std::string> idText{};
};

// Reads one line: text that is not JSON gets parseError "Parse error" and JSON that is not an
// object invalidRequest "Invalid Request", both with a null id; an object with an "id" but no
// string "method" (and no "result" or "error", which would make it a response) gets
// invalidRequest with that id. An id that is no string, number or null is never echoed: the
// line gets invalidRequest with a null id.
Message readMessage(std::string_view line);

// The reply as one line (compact, keys sorted, ending in "\n"), its "id" written as `idText`
// when given. Throws the JSON writer's error for a reply that cannot be written.
std::string replyLine(const Json& reply, const std::optional<std::string>& idText);

// The reply to a line too long to be read: invalidRequest "Invalid Request" with a null id.
Json lineTooLongReply();

// The reply to a request: the method's result, or methodNotFound "Method not found: <method>".
// A handler that throws is answered with internalError "Internal error"; tools never throw.
Json answer(const Request& request, const Pause& pause);

// The "requestId" of a notifications/cancelled line; nothing for any other line.
std::optional<Json> cancelledRequest(std::string_view line);

// The protocol versions this server speaks, newest first.
inline constexpr std::string_view kProtocolVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};

}  // namespace quillbay::cli::mcp
