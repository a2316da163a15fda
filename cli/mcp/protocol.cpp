/*
 * Sorts each input line into a request, an immediate error reply or nothing, and produces the
 * replies. readMessage parses and validates, answer looks the method up in the table and runs its
 * handler, and replyLine turns the reply into text. An id that parsing would alter travels beside
 * the request as text and is put back by replyLine. cancelledRequest is a separate look-up, for
 * lines that are still queued while a request runs.
 */
#include "cli/mcp/protocol.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string>

#include "core/platform/json_util.h"

namespace quillbay::cli::mcp {

namespace {

constexpr const char* kInstructions =
    "Quillbay explains what coding sessions left on this computer and lets the user approve a "
    "cleanup in the Quillbay app. Use plan_cleanup (read-only), then open_plan, then "
    "get_receipt. You can't delete anything through these tools.";

using Handler = Json (*)(const Json& params, const Pause& pause);

// A nullptr passed as the id becomes JSON null, the form used when the request's id is unknown or
// not allowed.
Json errorReply(const Json& id, ErrorCode code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

// Settles the protocol version: one found in kProtocolVersions is answered with itself; a missing,
// non-string or unlisted one gets the first entry, so that list must keep its newest version in
// front.
Json initialize(const Json& params, const Pause&) {
  std::string version(kProtocolVersions[0]);
  auto asked = params.find("protocolVersion");
  if (asked != params.end() && asked->is_string() &&
      std::ranges::find(kProtocolVersions, asked->get<std::string>()) !=
          std::end(kProtocolVersions)) {
    version = asked->get<std::string>();
  }
  return Json{{"protocolVersion", version},
              {"capabilities", {{"tools", Json::object()}}},
              {"serverInfo", {{"name", "quillbay"}, {"version", "1.0.0"}}},
              {"instructions", kInstructions}};
}

Json ping(const Json&, const Pause&) {
  return Json::object();
}

Json listTools(const Json&, const Pause&) {
  return Json{{"tools", toolTable()}};
}

// A missing or non-string name becomes "", which matches no tool, so the client gets callTool's
// "Unknown tool" result and not a JSON-RPC error. Arguments that are not an object become {}, so
// handlers can rely on an object.
Json callToolMethod(const Json& params, const Pause& pause) {
  auto name = params.find("name");
  auto arguments = params.find("arguments");
  return callTool(name != params.end() && name->is_string() ? name->get<std::string>() : "",
                  arguments != params.end() && arguments->is_object() ? *arguments : Json::object(),
                  pause);
}

// Built on the first call and shared after that. A method added here is answered without further
// changes, as answer() looks nowhere else.
const std::map<std::string, Handler, std::less<>>& methods() {
  static const std::map<std::string, Handler, std::less<>> table{
      {"initialize", initialize},
      {"ping", ping},
      {"tools/list", listTools},
      {"tools/call", callToolMethod},
  };
  return table;
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The text of the top-level "id" when the parser reads it as a floating-point number: such a
// value would come back as another text ("1.2345678901234568e+29" for a 30-digit integer).
// A repeated "id" counts by its last occurrence, as in the parsed object.
class IdTokenFinder final : public Json::json_sax_t {
 public:
  std::optional<std::string> text;

  bool null() override { return otherValue(); }
  bool boolean(bool) override { return otherValue(); }
  bool number_integer(number_integer_t) override { return otherValue(); }
  bool number_unsigned(number_unsigned_t) override { return otherValue(); }
  // The token is the number as it stood in the input, before rounding to a double.
  bool number_float(number_float_t, const string_t& token) override {
    if (atId()) text = token;
    return true;
  }
  bool string(string_t&) override { return otherValue(); }
  bool binary(binary_t&) override { return otherValue(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    // Keys of nested objects are ignored, so the "id" in {"params":{"id":1.5}} is not taken for
    // the request's own.
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
    return false;
  }

 private:
  bool atId() const { return depth_ == 1 && key_ == "id"; }
  bool otherValue() {
    // A later "id" of another kind cancels the text found earlier: {"id":1.5,"id":7} ends with no
    // text.
    if (atId()) text.reset();
    return true;
  }
  bool open() {
    // Called before the depth grows, so that an object or array given as the id itself also clears
    // the text.
    otherValue();
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  // Number of open objects and arrays; 1 means directly inside the outermost one.
  int depth_ = 0;
  std::string key_;
};

// JSON-RPC allows a string, a number or null as a request's id.
bool isValidId(const Json& id) {
  return id.is_string() || id.is_number() || id.is_null();
}

// The id's own text, read again only for an id the parser turned into a double.
std::optional<std::string> idText(std::string_view line, const Json& id) {
  // Other ids survive parsing unchanged, so the second pass over the line is spared for them.
  if (!id.is_number_float()) return std::nullopt;
  IdTokenFinder finder;
  Json::sax_parse(line, &finder);
  return finder.text;
}

}  // namespace

Message readMessage(std::string_view line) {
  if (isBlank(line)) return {};
  std::optional<Json> parsed = json::parse(line);
  if (!parsed) return {std::nullopt, errorReply(nullptr, ErrorCode::parseError, "Parse error")};
  if (!parsed->is_object())
    return {std::nullopt, errorReply(nullptr, ErrorCode::invalidRequest, "Invalid Request")};
  auto method = parsed->find("method");
  auto id = parsed->find("id");
  if (method == parsed->end() || !method->is_string()) {
    // An object without a method but with a result or error is a response, and answering it could
    // start an endless exchange.
    const bool isResponse = parsed->contains("result") || parsed->contains("error");
    if (id == parsed->end() || isResponse) return {};
    if (!isValidId(*id))
      return {std::nullopt, errorReply(nullptr, ErrorCode::invalidRequest, "Invalid Request")};
    return {std::nullopt, errorReply(*id, ErrorCode::invalidRequest, "Invalid Request"),
            idText(line, *id)};
  }
  // Testing for presence, not for null, matters: "id": null is still a request and gets a reply.
  if (id == parsed->end()) return {};  // a notification: nothing to do, nothing to say
  // An id JSON-RPC does not allow is never echoed: the request is invalid, its id unknown.
  if (!isValidId(*id))
    return {std::nullopt, errorReply(nullptr, ErrorCode::invalidRequest, "Invalid Request")};
  auto params = parsed->find("params");
  return {Request{*id, method->get<std::string>(),
                  params != parsed->end() && params->is_object() ? *params : Json::object()},
          std::nullopt, idText(line, *id)};
}

std::string replyLine(const Json& reply, const std::optional<std::string>& idText) {
  if (!idText || !reply.is_object()) return json::compact(reply) + "\n";
  // The keys in the order compact() writes them, the id's value as it was sent.
  std::string line = "{";
  for (const auto& [key, value] : reply.items()) {
    // The line holds just "{" before the first key, so a comma goes before every later one.
    if (line.size() > 1) line += ',';
    // Just the top-level id is replaced; an "id" inside the result is written by compact() like
    // other values.
    line += json::compact(Json(key)) + ':' + (key == "id" ? *idText : json::compact(value));
  }
  return line + "}\n";
}

Json lineTooLongReply() {
  return errorReply(nullptr, ErrorCode::invalidRequest, "Invalid Request");
}

// The handler runs while the reply is being built inside the try, so its exception discards the
// half-made reply and still leaves the client an answer with the right id.
Json answer(const Request& request, const Pause& pause) {
  auto handler = methods().find(request.method);
  if (handler == methods().end())
    return errorReply(request.id, ErrorCode::methodNotFound, "Method not found: " + request.method);
  try {
    return Json{
        {"jsonrpc", "2.0"}, {"id", request.id}, {"result", handler->second(request.params, pause)}};
  } catch (...) {
    return errorReply(request.id, ErrorCode::internalError, "Internal error");
  }
}

std::optional<Json> cancelledRequest(std::string_view line) {
  std::optional<Json> parsed = json::parse(line);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto method = parsed->find("method");
  // A method that is not a string compares unequal too, so no type check is needed first.
  if (method == parsed->end() || *method != "notifications/cancelled") return std::nullopt;
  auto params = parsed->find("params");
  if (params == parsed->end() || !params->is_object()) return std::nullopt;
  auto id = params->find("requestId");
  if (id == params->end()) return std::nullopt;
  // Returned whatever its type; the caller compares it with the id of the running request.
  return *id;
}

}  // namespace quillbay::cli::mcp
