// The host objects of a run: the logger, the dialog bridge, the photo
// bridge and the file bridge. Their members block until the host answers,
// and reach the hosts the run started with (run_jsx.h).

#include <functional>
#include <string>

#include "script-engine/script_context.h"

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

JSValueRef file_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[], JSValueRef*) {
  RunCtx* run = current_run();
  return host_reply(ctx, run ? &run->file_host : nullptr, arg_text(ctx, count, args, 0),
                    "this script was not run in a window that writes files");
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

void attach_host_objects(JSContextRef ctx, JSObjectRef global, const RunCtx& run) {
  JSObjectRef logger = JSObjectMake(ctx, nullptr, nullptr);
  js_add_function(ctx, logger, "log", logger_log);
  js_set(ctx, global, "ace_wk_logger", logger);
  js_add_function(ctx, global, "__Wexo_syntax_line", syntax_line);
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
    js_set(ctx, global, "__PS_host", host);
  }
  if (run.file_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "call", file_call);
    js_set(ctx, global, "__Wexo_files", host);
  }
}

}  // namespace svgscene
