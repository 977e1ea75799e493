// The host objects of a run: the logger, the dialog bridge, the photo
// bridge and the file bridge. Their members block until the host answers,
// and reach the hosts the run started with (run_jsx.h).

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>

#include "script-engine/script_context.h"
#include "vector-engine/render/outside_artwork.h"

namespace svgscene {

namespace {

// A value that is no string at all (undefined, null) counts as "".
std::string arg_text(JSContextRef ctx, std::size_t count, const JSValueRef args[], std::size_t index) {
  if (index >= count || JSValueIsUndefined(ctx, args[index]) || JSValueIsNull(ctx, args[index])) return {};
  return js_text(ctx, args[index]);
}

JSValueRef logger_log(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                      JSValueRef*) {
  RunCtx* run = current_run();
  if (!run || !run->log || count == 0 || JSValueIsUndefined(ctx, args[0])) return JSValueMakeUndefined(ctx);
  run->log(js_text(ctx, args[0]));
  return JSValueMakeUndefined(ctx);
}

DialogResponse ask(std::int32_t kind, std::string message, std::string default_text) {
  RunCtx* run = current_run();
  if (!run || !run->dialog_host) return {};
  DialogRequest request{kind, std::move(message), std::move(default_text)};
  return run->dialog_host(request);
}

// A bridge exists only while its host does; a member kept past its run
// (none can be) would get this refusal rather than a call.
JSValueRef host_reply(JSContextRef ctx, const std::function<std::string(const std::string&)>* host,
                      const std::string& request, const char* refusal) {
  if (!host || !*host) return js_string(ctx, std::string("{\"ok\":false,\"error\":\"") + refusal + "\"}");
  std::string reply = (*host)(request);
  if (!valid_utf8(reply)) reply = "{\"ok\":false,\"error\":\"the host reply could not be decoded\"}";
  return js_string(ctx, reply);
}

JSValueRef host_alert(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                      JSValueRef*) {
  ask(0, arg_text(ctx, count, args, 0), {});
  return JSValueMakeUndefined(ctx);
}

JSValueRef host_confirm(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                        JSValueRef*) {
  return JSValueMakeBoolean(ctx, ask(1, arg_text(ctx, count, args, 0), {}).accepted);
}

JSValueRef host_prompt(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                       JSValueRef*) {
  DialogResponse response = ask(2, arg_text(ctx, count, args, 0), arg_text(ctx, count, args, 1));
  if (!response.has_text) return JSValueMakeNull(ctx);
  return js_string(ctx, valid_utf8(response.text) ? response.text : std::string());
}

JSValueRef photo_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                      JSValueRef*) {
  RunCtx* run = current_run();
  return host_reply(ctx, run ? &run->photo_host : nullptr, arg_text(ctx, count, args, 0),
                    "this script was not run on a raster document");
}

// The raster model tells where the run's first step began, or -1 once a
// document was opened or closed and no step is to be taken back.
JSValueRef photo_began(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                       JSValueRef*) {
  RunCtx* run = current_run();
  const double cursor = count > 0 ? js_number(ctx, args[0]) : -1;
  if (run) run->host_start_cursor = std::isfinite(cursor) && cursor >= 0 && cursor < 1e15 ? std::int64_t(cursor) : -1;
  return JSValueMakeUndefined(ctx);
}

// The document text a file request carries is drawn, or written, only as
// far as the run may read: what the user did not place reads nothing when
// the file is made, nor when the file is read again.
std::string confined_file_request(const RunCtx& run, std::string request) {
  nlohmann::json parsed = nlohmann::json::parse(request, nullptr, false);
  if (!parsed.is_object()) return request;
  auto svg = parsed.find("svg");
  if (svg == parsed.end() || !svg->is_string()) return request;
  *svg = renderer::confine_artwork(svg->get_ref<const std::string&>(), run_scope(run));
  return parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A request for after the run, kept until the run has succeeded; only to
// the hosts the run has, and only while it lasts.
constexpr std::size_t kMaxAfterRunRequests = 64;
JSValueRef after_run_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                          JSValueRef*) {
  RunCtx* run = current_run();
  if (!run || run->after_run.size() >= kMaxAfterRunRequests) return JSValueMakeBoolean(ctx, false);
  const bool photo = arg_text(ctx, count, args, 0) == "photo";
  if (!(photo ? run->photo_host : run->file_host)) return JSValueMakeBoolean(ctx, false);
  run->after_run.push_back({photo, arg_text(ctx, count, args, 1)});
  return JSValueMakeBoolean(ctx, true);
}

JSValueRef file_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[], JSValueRef*) {
  RunCtx* run = current_run();
  std::string request = arg_text(ctx, count, args, 0);
  if (run && run->file_host) request = confined_file_request(*run, std::move(request));
  return host_reply(ctx, run ? &run->file_host : nullptr, request, "this script was not run in a window that writes files");
}

// The line of the first syntax error in a script's text, 0 when it reads.
// The engine places an error that eval raised while reading at the call of
// eval, not in the text, so the runner asks here.
JSValueRef syntax_line(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                       JSValueRef*) {
  if (count == 0 || !JSValueIsString(ctx, args[0])) return JSValueMakeNumber(ctx, 0);
  JSStringRef text = JSValueToStringCopy(ctx, args[0], nullptr);
  JSValueRef error = nullptr;
  const bool reads = text && JSCheckScriptSyntax(ctx, text, nullptr, 1, &error);
  if (text) JSStringRelease(text);
  JSObjectRef record = !reads && error ? JSValueToObject(ctx, error, nullptr) : nullptr;
  JSValueRef line = record ? js_get(ctx, record, "line") : nullptr;
  return JSValueMakeNumber(ctx, line && JSValueIsNumber(ctx, line) ? js_number(ctx, line) : 0);
}

}  // namespace

void send_after_run(RunCtx& run) {
  for (const RunCtx::AfterRun& ask : run.after_run) {
    const ScriptPhotoHost& host = ask.photo ? run.photo_host : run.file_host;
    if (host) host(ask.request);
  }
  run.after_run.clear();
}

bool take_back_host_steps(RunCtx& run) {
  if (!run.photo_host || run.host_start_cursor < 0) return false;
  const nlohmann::json request = {{"tool", "bq_history"}, {"args", {{"action", "goto"}, {"index", run.host_start_cursor}}}};
  const nlohmann::json reply = nlohmann::json::parse(run.photo_host(request.dump()), nullptr, false);
  run.host_start_cursor = -1;
  return reply.is_object() && !(reply.contains("ok") && reply["ok"].is_boolean() && !reply["ok"].get<bool>());
}

void attach_host_objects(JSContextRef ctx, JSObjectRef global, const RunCtx& run) {
  JSObjectRef logger = JSObjectMake(ctx, nullptr, nullptr);
  js_add_function(ctx, logger, "log", logger_log);
  js_set(ctx, global, "ace_wk_logger", logger);
  js_add_function(ctx, global, "__Wexo_syntax_line", syntax_line);
  js_add_function(ctx, global, "__Wexo_after_run", after_run_call);
  if (run.dialog_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "alert", host_alert);
    js_add_function(ctx, host, "confirm", host_confirm);
    js_add_function(ctx, host, "prompt", host_prompt);
    js_set(ctx, global, "__Wexo_host", host);
  }
  if (run.photo_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "call", photo_call);
    js_add_function(ctx, host, "began", photo_began);
    js_set(ctx, global, "__PS_host", host);
  }
  if (run.file_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "call", file_call);
    js_set(ctx, global, "__Wexo_files", host);
  }
}

}  // namespace svgscene
