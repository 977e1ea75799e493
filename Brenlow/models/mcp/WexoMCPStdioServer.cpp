/*
 * Answers an MCP client line by line: bytes from standard input are split into lines, each line is
 * parsed and dispatched by its method, and the reply goes out as one line of compact JSON.
 * Protocol requests and guide tools are answered in place; script tools are wrapped in JavaScript
 * or turned into a raster request and sent through the bridge, and the loop waits for that reply
 * before it reads on. Failures inside a tool call come back as tool results flagged as errors,
 * while malformed messages get JSON-RPC errors. An "initialize" must have settled the batch
 * version before a JSON array is accepted.
 */
#include "Brenlow/models/mcp/WexoMCPStdioServer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "Brenlow/models/mcp/mcp_json_out.h"
#include "Brenlow/models/mcp/mcp_json_reader.h"
#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/base64.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// The first entry is also the fallback for a client that asks for a version not listed, so the
// preferred one must stay in front.
constexpr const char* kVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};
// The one version whose messages may come as a batch; the versions after it
// dropped batches again.
constexpr const char* kBatchVersion = "2025-03-26";
// A longer batch is refused whole: its replies could cost far more than
// the line did.
constexpr std::size_t kMaxBatchMessages = 1000;
// JSON-RPC 2.0's code for valid JSON that is not a valid request; text that cannot be parsed gets
// -32700 instead.
constexpr int kInvalidRequest = -32600;
constexpr const char* kInvalidRequestText = "Invalid Request";
constexpr const char* kInstructions =
    "These tools drive the RUNNING Korvi app on this computer: they draw into the front document window and you can "
    "see the result on screen. Open the app with a document before calling a tool. Call svg_guide first when the "
    "drawing is non-trivial.";
constexpr const char* kControlOff = "external control is disabled in Korvi \u25b8 Settings \u25b8 MCP Server.";

// What a request's id may be; anything else is answered with a null id.
bool valid_id(const json& id) { return id.is_string() || id.is_number(); }

// One lookup that tells an absent member (null pointer) from one that is present with the value
// null. The pointer goes into `object` and lasts only as long as that tree stays unchanged.
const json* find_member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A failure found on this side takes the same shape as a script's own: a text holding
// {"ok":false,"error":...}, which then travels inside a tool result.
std::string error_text(const std::string& message) { return mcp_compact_json({{"ok", false}, {"error", message}}); }

// Whether a reply is one JSON object and whether its own "ok" member (the
// last, should it come twice) is false, read without building a tree: the
// text goes on as it came, and a tree of it would cost many times its size.
class ReplyVerdict {
 public:
  bool object() const { return object_; }
  bool failed() const { return failed_; }

  bool null() { return value(false); }
  // Only the literal false marks a failure. An "ok" of null, 0 or "" passes through the other
  // handlers as not failed.
  bool boolean(bool v) { return value(!v); }
  bool number_integer(json::number_integer_t) { return value(false); }
  bool number_unsigned(json::number_unsigned_t) { return value(false); }
  bool number_float(json::number_float_t, const json::string_t&) { return value(false); }
  bool string(json::string_t&) { return value(false); }
  bool binary(json::binary_t&) { return value(false); }
  // The depth is tested before it grows, so only an outermost object counts: in [{"ok":false}] the
  // array has already raised it to 1 and object() stays false. An "ok" whose value is itself an
  // object is consumed here, before the step down, so that the flag cannot leak to a value inside
  // it.
  bool start_object(std::size_t) {
    if (depth_ == 0) object_ = true;
    value(false);
    ++depth_;
    return true;
  }
  // Depth 1 at a key means the top object. In {"a":{"ok":false},"ok":true} the inner key comes at
  // depth 2 and is passed over, the outer one at depth 1 is taken, and failed() ends up false.
  bool key(json::string_t& name) {
    ok_next_ = depth_ == 1 && name == "ok";
    return true;
  }
  // Returning true tells the parser to go on; false from any handler would end the parse.
  bool end_object() { return --depth_, true; }
  bool start_array(std::size_t) {
    value(false);
    ++depth_;
    return true;
  }
  bool end_array() { return --depth_, true; }
  // Makes sax_parse return false. The flags may be set by then, as after the cut-off text
  // {"ok":false, so they mean something only once the parse has succeeded.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // One value read: when it is the top object's "ok", whether it says false.
  bool value(bool is_false) {
    // Assigned rather than accumulated, so a later "ok" replaces an earlier one. The flag is
    // cleared after every value, which ties it to the one value right after its key.
    if (ok_next_) failed_ = is_false;
    ok_next_ = false;
    return true;
  }

  std::size_t depth_ = 0;
  bool object_ = false;
  bool ok_next_ = false;
  bool failed_ = false;
};

// A missing or empty build value becomes "0", so with neither present the text is "0 (0)".
std::string version_text() {
  const auto value = [](const char* key) {
    std::optional<std::string_view> text = utilities::build_info_value(key);
    return text && !text->empty() ? std::string(*text) : std::string("0");
  };
  return value("CFBundleShortVersionString") + " (" + value("CFBundleVersion") + ")";
}

// The wrapper's fixed pieces. The decoder reads UTF-8 of one to four bytes,
// so arguments outside the Basic Multilingual Plane survive; JavaScriptCore
// has no atob, so its own road is the one that runs here.
constexpr const char* kWrapperHead = R"JS((function(){
var __u8=function(b){var o='',i=0;while(i<b.length){var c=b[i++];
if(c<128){o+=String.fromCharCode(c);}
else if(c>=192&&c<224){o+=String.fromCharCode(((c&31)<<6)|(b[i++]&63));}
else if(c>=240&&c<248){var p=((c&7)<<18)|((b[i++]&63)<<12)|((b[i++]&63)<<6)|(b[i++]&63);p-=65536;o+=String.fromCharCode(55296+(p>>10),56320+(p&1023));}
else{o+=String.fromCharCode(((c&15)<<12)|((b[i++]&63)<<6)|(b[i++]&63));}}return o;};
var __b64d=function(s){
try{if(typeof atob==='function'){var t=atob(s),a=[];for(var k=0;k<t.length;k++)a.push(t.charCodeAt(k)&255);return __u8(a);}}catch(e){}
var T='ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/',bits=0,n=0,out=[];
for(var j=0;j<s.length;j++){var v=T.indexOf(s.charAt(j));if(v<0)continue;bits=((bits<<6)|v)&16777215;n+=6;if(n>=8){n-=8;out.push((bits>>n)&255);}}
return __u8(out);};
var A;try{A=JSON.parse(__b64d(')JS";
// Arguments that fail to decode return an error text before the body is reached. The body is
// placed inside the try block, where it finds its arguments in A and the page's `main`, or null,
// in M, and leaves its result in R.
constexpr const char* kWrapperMiddle = R"JS('));}catch(e){return JSON.stringify({ok:false,error:'bad args: '+e});}
var M=(typeof main!=='undefined')?main:null;
var R=null;
try{
)JS";
// A throw in the body becomes an error result, and so does a body that leaves R empty. Any result
// whose ok is not exactly false is marked ok:true, so a body need not set it; only such results
// gain the engine and, where `main` offers it, the selection count (0 if not a number). Without
// `main` the text is also written through $.writeln when that exists.
constexpr const char* kWrapperTail = R"JS(
}catch(e){R={ok:false,error:(e&&e.message)?e.message:String(e)};}
if(!R)R={ok:false,error:'tool produced no result'};
if(R.ok!==false){R.ok=true;
if(M&&typeof M.js_selection_count==='function'){try{var c=Number(M.js_selection_count());R.selection_count=isNaN(c)?0:c;}catch(e){}}
R.engine=M?'webview':'native';}
var S=JSON.stringify(R);
if(!M&&typeof $!=='undefined'&&$&&typeof $.writeln==='function'){try{$.writeln(S);}catch(e){}}
return S;})())JS";

}  // namespace

// The catalogue is held by reference and must outlive the server. Empty functions are replaced
// here, so callTool can call both without testing them.
WexoMCPStdioServer::WexoMCPStdioServer(const std::vector<WexoMCPTool>& tools, Send send,
                                       std::function<bool()> externalControl)
    : tools_(tools), send_(std::move(send)), externalControl_(std::move(externalControl)) {
  if (!send_) send_ = [](const std::string& request) { return WexoMCPBridgeClient::send(request); };
  if (!externalControl_) externalControl_ = [] { return utilities::mcpExternalControlEnabled(); };
}

// The line is put together first and written straight to descriptor 2, past the stdio buffers.
void WexoMCPStdioServer::log(const std::string& text) {
  const std::string line = "[wexo-mcp] " + text + "\n";
  writeAllBytes(2, line);
}

json WexoMCPStdioServer::resultReply(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json WexoMCPStdioServer::errorReply(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

std::string WexoMCPStdioServer::resultLine(const json& id, json result) {
  return mcp_compact_json(resultReply(id, std::move(result)));
}

std::string WexoMCPStdioServer::errorLine(const json& id, int code, const std::string& message) {
  return mcp_compact_json(errorReply(id, code, message));
}

// The id is null because the line was dropped before any id could be read from it. The limit is 16
// << 20, so the text names 16777216 bytes.
std::string WexoMCPStdioServer::overlongLineReply() {
  return errorLine(nullptr, -32700,
                   "Parse error: the line is longer than " + std::to_string(kMaxLineBytes) +
                       " bytes, the most one message may have.");
}

// A listed version is echoed and any other request gets the first entry: "2024-11-05" returns
// itself, "2099-01-01" returns "2025-06-18". Each member is checked with contains() first, since
// operator[] on a const json must not be given a missing key.
json WexoMCPStdioServer::initializeResult(const json& params) {
  std::string version = kVersions[0];
  if (params.is_object() && params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
    const std::string asked = params["protocolVersion"].get<std::string>();
    for (const char* known : kVersions) {
      if (asked == known) version = asked;
    }
  }
  return {{"protocolVersion", version},
          {"capabilities", {{"tools", {{"listChanged", false}}}}},
          {"serverInfo", {{"name", "brenlowpro"}, {"title", "Korvi"}, {"version", version_text()}}},
          {"instructions", kInstructions}};
}

// Checks run from cheapest to dearest: unreadable text, then a message over the reader's limits,
// then the shape of the tree. The input must be one trimmed line, as run() passes it.
std::optional<std::string> WexoMCPStdioServer::handleLine(std::string_view line) {
  const std::optional<MCPJsonRead> read = readMCPJson(line);
  if (!read) return errorLine(nullptr, -32700, "Parse error");
  if (!read->overLimit.empty()) {
    // Refused before any tree was built; a notification still gets no reply.
    if (read->notification) return std::nullopt;
    return errorLine(read->id, kInvalidRequest,
                     std::string(kInvalidRequestText) + ": the message holds more than " + read->overLimit +
                         ", the most one message may hold.");
  }
  // Before the first "initialize" the stored version is empty, so an array is refused then too. It
  // falls through to the next check and is answered as a parse error.
  if (read->value.is_array() && protocolVersion_ == kBatchVersion) return handleBatch(read->value, read->tooDeep);
  if (!read->value.is_object()) return errorLine(nullptr, -32700, "Parse error");
  std::optional<Reply> reply = handleMessage(read->value, read->tooDeep, false);
  if (!reply) return std::nullopt;
  return std::move(*reply).line();
}

// `tree` has two meanings: without `tool` it is the finished reply, with it only the request's id.
// Both conversions consume the reply, hence the && on them.
json WexoMCPStdioServer::Reply::toTree() && {
  if (!tool) return std::move(tree);
  return resultReply(tree, toolResult(std::move(tool->first), tool->second));
}

std::string WexoMCPStdioServer::Reply::line() && {
  // Here too `tree` is the whole reply only when there is no tool answer; below it is written as
  // the id.
  if (!tool) return mcp_compact_json(tree);
  // The line of resultReply(id, toolResult(text, isError)), members in the
  // tree's order.
  WexoMCPJsonText out;
  // The envelope and a few escapes fit beside the text; more grows the line.
  out.reserve(tool->first.size() + tool->first.size() / 16 + 128);
  out.object();
  // The default nlohmann object keeps its keys sorted, which gives id, jsonrpc, result here and
  // content, isError, and text, type further in. Keep that order, so that a call reads the same
  // alone as in a batch, where toTree() builds it.
  out.member("id", tree);
  out.member("jsonrpc", "2.0");
  out.key("result");
  out.object();
  out.key("content");
  out.array();
  out.object();
  out.member("text", tool->first);
  out.member("type", "text");
  out.end();
  out.end();
  out.member("isError", tool->second);
  out.end();
  out.end();
  return out.take();
}

std::optional<std::string> WexoMCPStdioServer::handleBatch(const json& batch, bool tooDeep) {
  // An empty or oversized batch gets one error object, not an array of them, and none of its
  // messages is run.
  if (batch.empty() || batch.size() > kMaxBatchMessages) return errorLine(nullptr, kInvalidRequest, kInvalidRequestText);
  json replies = json::array();
  for (const json& message : batch) {
    // An element that is not an object gets its own error with a null id and the others still run.
    // Messages are handled in order, each tool call finishing before the next starts. `tooDeep`
    // covers the whole line, so it refuses every request in the batch.
    std::optional<Reply> reply = message.is_object() ? handleMessage(message, tooDeep, true)
                                                     : Reply(errorReply(nullptr, kInvalidRequest, kInvalidRequestText));
    if (reply) replies.push_back(std::move(*reply).toTree());
  }
  // A batch of notifications and responses only is answered with nothing.
  if (replies.empty()) return std::nullopt;
  return mcp_compact_json(replies);
}

std::optional<WexoMCPStdioServer::Reply> WexoMCPStdioServer::handleMessage(const json& message, bool tooDeep, bool inBatch) {
  const json* id = find_member(message, "id");
  // An id of 7 or "a" is echoed; true, an array or an absent id gives null, since an error reply
  // must still carry the member.
  const json replyId = id && valid_id(*id) ? *id : json(nullptr);
  const json* method = find_member(message, "method");
  // Without a method the message is either a response, which must not be answered, or malformed.
  if (!method) {
    // The client's answer to a request of ours (we send none) is absorbed.
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return errorReply(replyId, kInvalidRequest, kInvalidRequestText);
  }
  if (!method->is_string()) return errorReply(replyId, kInvalidRequest, kInvalidRequestText);
  // A message with no id, or a null one, is taken as a notification. It ends here, so a
  // "tools/call" sent that way is neither run nor answered.
  if (!id || id->is_null()) return std::nullopt;
  // A message whose reader dropped what lay too deep is never run.
  if (!valid_id(*id) || tooDeep) return errorReply(replyId, kInvalidRequest, kInvalidRequestText);
  const std::string name = method->get<std::string>();
  const json* given = find_member(message, "params");
  static const json no_params = json::object();
  // Missing params, or params that are not an object, act as an empty object, so the code below
  // needs no test of its own. The static empty object keeps the reference valid.
  const json& params = given && given->is_object() ? *given : no_params;
  if (name == "initialize") {
    // The handshake stands alone, never inside a batch.
    if (inBatch) return errorReply(*id, kInvalidRequest, kInvalidRequestText);
    json result = initializeResult(params);
    // Read out before the result is moved into the reply. What is stored is the version answered,
    // not the one asked for.
    protocolVersion_ = result["protocolVersion"].get<std::string>();
    return resultReply(*id, std::move(result));
  }
  if (name == "ping") return resultReply(*id, json::object());
  if (name == "tools/list") return resultReply(*id, {{"tools", WexoMCPTool::listEntries(tools_)}});
  if (name == "tools/call") return Reply(*id, callTool(params));
  // Resources and prompts are not among the announced capabilities, but a client that asks anyway
  // gets an empty list instead of an error.
  if (name == "resources/list") return resultReply(*id, {{"resources", json::array()}});
  if (name == "resources/templates/list") return resultReply(*id, {{"resourceTemplates", json::array()}});
  if (name == "prompts/list") return resultReply(*id, {{"prompts", json::array()}});
  return errorReply(*id, -32601, "Method not found: " + name);
}

json WexoMCPStdioServer::toolResult(std::string text, bool isError) {
  return {{"content", json::array({{{"type", "text"}, {"text", std::move(text)}}})}, {"isError", isError}};
}

// Every outcome, an unknown tool included, is a tool result: its text and whether it is an error.
// The caller never turns it into a JSON-RPC error.
std::pair<std::string, bool> WexoMCPStdioServer::callTool(const json& params) {
  const std::string name = params.contains("name") && params["name"].is_string() ? params["name"].get<std::string>() : "";
  static const json no_arguments = json::object();
  const json& arguments =
      params.contains("arguments") && params["arguments"].is_object() ? params["arguments"] : no_arguments;
  const WexoMCPTool* tool = WexoMCPTool::named(tools_, name);
  if (!tool) return {error_text("unknown tool: " + name), true};
  // Guides are answered before the external control switch is read, so they work while it is off.
  // An unknown topic falls back to the default one, and a tool without that one yields an empty
  // text that is not an error.
  if (tool->kind == WexoMCPTool::Kind::guideText) {
    const std::string topic = arguments.contains("topic") && arguments["topic"].is_string()
                                  ? arguments["topic"].get<std::string>()
                                  : tool->defaultTopic;
    auto it = tool->guides.find(topic);
    if (it == tool->guides.end()) it = tool->guides.find(tool->defaultTopic);
    return {it == tool->guides.end() ? std::string() : it->second, false};
  }
  if (!externalControl_()) return {error_text(kControlOff), true};
  // Declared outside the branches because `request` refers to it for script tools. For raw code
  // `request` refers into `params`, which must therefore stay alive until send_ returns.
  std::string wrapped;
  if (tool->kind == WexoMCPTool::Kind::rawJS) {
    if (!arguments.contains("code") || !arguments["code"].is_string() ||
        arguments["code"].get_ref<const std::string&>().empty()) {
      return {error_text("code is required"), true};
    }
  } else {
    wrapped = wrapToolScript(tool->body, arguments);
  }
  // Raw code goes as it stands in the message, not as one more copy.
  const std::string& request =
      tool->kind == WexoMCPTool::Kind::rawJS ? arguments["code"].get_ref<const std::string&>() : wrapped;
  std::variant<std::string, WexoMCPBridgeError> reply = send_(request);
  if (auto* failure = std::get_if<WexoMCPBridgeError>(&reply)) return {error_text(failure->text()), true};
  std::string& text = std::get<std::string>(reply);
  // Raw code's reply is passed on unchanged, with only its "ERROR:" prefix deciding the flag.
  // Script tools promise JSON, so theirs is checked and put into shape.
  if (tool->kind == WexoMCPTool::Kind::rawJS) {
    const bool failed = text.rfind("ERROR:", 0) == 0;
    return {std::move(text), failed};
  }
  return normalizeToolReply(std::move(text));
}

std::string WexoMCPStdioServer::wrapToolScript(const std::string& body, const json& arguments) {
  // A raster tool has no script to run: the rest of its body is the tool's name, sent as data
  // together with the arguments.
  if (body.rfind(kMCPRasterMarker, 0) == 0) {
    return rasterRequestText(utilities::trimmed(std::string_view(body).substr(6)), arguments);
  }
  // Base64 has no quotes, backslashes or line ends in its alphabet, so no argument text can end
  // the quoted JavaScript literal it is placed in.
  const std::string encoded = platform::base64_encode(mcp_compact_json(arguments));
  return std::string(kWrapperHead) + encoded + kWrapperMiddle + body + kWrapperTail;
}

std::string WexoMCPStdioServer::rasterRequestText(const std::string& tool, const json& arguments) {
  return std::string(kMCPRasterMarker) + " " + mcp_compact_json({{"tool", tool}, {"args", arguments}});
}

// Gives a script tool's result a JSON object as its text. "ERROR: no document" becomes
// {"error":"no document"} with the flag set, an object goes through untouched with its own
// verdict, and anything else, such as 42, becomes {"value":"42"}.
std::pair<std::string, bool> WexoMCPStdioServer::normalizeToolReply(std::string reply) {
  if (reply.rfind("ERROR:", 0) == 0) {
    return {mcp_compact_json({{"error", utilities::trimmed(std::string_view(reply).substr(6))}}), true};
  }
  ReplyVerdict verdict;
  // Both tests are needed: a cut-off object has already set object() when the parse fails, and a
  // bare number or an array parses without being an object.
  if (json::sax_parse(reply, &verdict) && verdict.object()) return {std::move(reply), verdict.failed()};
  return {mcp_compact_json({{"value", std::move(reply)}}), false};
}

bool WexoMCPStdioServer::clientGone(int replyFd) {
  // A pipe whose reader has gone reports an error, a socket a hang-up; a
  // file or a terminal never does. Only the reply side tells: a client may
  // close our input and still read the answer to its last call.
  pollfd entry{replyFd, 0, 0};
  // No events are asked for because poll reports these three flags regardless, and the zero
  // timeout makes it return at once. A failed poll counts as the client still being there.
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

// Appends one read to the buffer, after dropping the bytes already handed out. That moves
// everything to the front, so positions taken before the call are no longer valid. End of input
// and read errors both return false, and so does every later call.
bool WexoMCPLineReader::fill() {
  if (eof_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, std::size_t(n));
    return true;
  }
}

WexoMCPLineReader::Status WexoMCPLineReader::next(std::string* line) {
  // Marks where the search for a line feed goes on, so that bytes already searched are not
  // searched again after each read of a long line.
  std::size_t scanned = start_;
  for (;;) {
    const std::size_t feed = buffer_.find('\n', scanned);
    if (feed != std::string::npos) {
      // A line of exactly the limit still passes; the line feed is not counted. Here the whole
      // line is in the buffer, so skipping it only takes moving the start.
      if (feed - start_ > max_) {
        start_ = feed + 1;
        return Status::overlong;
      }
      line->assign(buffer_, start_, feed - start_);
      start_ = feed + 1;
      return Status::line;
    }
    // No line feed yet and already over the limit. The line is reported once, when its end or the
    // end of input has been reached, so the next call starts on a fresh line.
    if (buffer_.size() - start_ > max_) {
      // Drop what is held and skip the rest of the line as it comes.
      buffer_.clear();
      start_ = 0;
      for (;;) {
        if (!fill()) return Status::overlong;
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
          start_ = end + 1;
          return Status::overlong;
        }
        buffer_.clear();
      }
    }
    // Taken before fill(), which may shift the buffer. With "ab\ncd" held and "ab" handed out,
    // start_ is 3 and held is 2; fill() drops three bytes and appends "e\n", the search resumes at
    // 2 and the line is "cde".
    const std::size_t held = buffer_.size() - start_;
    if (!fill()) {
      // Last bytes without a line feed still count as a line; the call after that finds nothing
      // held and reports the end.
      if (held == 0 || start_ >= buffer_.size()) return Status::end;
      line->assign(buffer_, start_, std::string::npos);
      start_ = buffer_.size();
      return Status::line;
    }
    scanned = start_ + held;
  }
}

void WexoMCPStdioServer::run() {
  // Writing to a pipe whose reader has gone then fails with EPIPE, which the loop below tests for,
  // instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Only protocol replies may reach the client: anything else any code
  // prints to standard output goes to standard error.
  int reply_fd = ::dup(1);
  if (reply_fd >= 0) {
    ::dup2(2, 1);
  } else {
    // Without a spare descriptor the replies go to standard output itself, and the redirection is
    // left out, as it would send them to standard error.
    reply_fd = 1;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::vector<WexoMCPTool>& tools = WexoMCPTool::catalog();
  if (tools.empty()) {
    log("WARNING: the tool catalog (WexoMCPTools.json) is missing from the bundle; no tools will be exposed.");
  }
  log("Korvi MCP server (stdio) ready \u2014 " + std::to_string(tools.size()) + " tools.");
  // Passes the bridge a check on the reply descriptor, so that a wait for the application can
  // notice that the client has ended.
  WexoMCPStdioServer server(tools, [reply_fd](const std::string& request) {
    return WexoMCPBridgeClient::send(request, {}, [reply_fd] { return clientGone(reply_fd); });
  });
  WexoMCPLineReader reader(0, kMaxLineBytes);
  std::string line;
  for (;;) {
    const WexoMCPLineReader::Status status = reader.next(&line);
    if (status == WexoMCPLineReader::Status::end) break;
    std::optional<std::string> reply;
    if (status == WexoMCPLineReader::Status::overlong) {
      reply = overlongLineReply();
    } else {
      const std::string_view trimmed = utilities::trimmed_view(line);
      // Blank lines are skipped without a reply.
      if (trimmed.empty()) continue;
      reply = server.handleLine(trimmed);
    }
    // With its reader gone nothing more can be answered.
    if (reply) reply->push_back('\n');
    if (reply && !writeAllBytes(reply_fd, *reply) && errno == EPIPE) break;
    // Comes after the write, so the request is let go only once its reply has been handed on;
    // lines without a reply pass here too.
    WexoMCPBridgeClient::letGoOfAnsweredRequest();
  }
  // Does not unwind this function, so the server and the reader are not destroyed; static objects
  // are, and stdio is flushed.
  std::exit(0);
}

}  // namespace brenlow
