// The host objects of a run: the logger, the dialog bridge, the photo
// bridge and the file bridge. Their members block until the host answers.

#include <string>

#include "script-engine/script_context.h"

namespace svgscene {

const ScriptDialogHost& installed_dialog_host();
const ScriptPhotoHost& installed_photo_host();
const ScriptFileHost& installed_file_host();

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
  const ScriptDialogHost& host = installed_dialog_host();
  if (!host) return {};
  DialogRequest request{kind, std::move(message), std::move(default_text)};
  return host(request);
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
  const ScriptPhotoHost& host = installed_photo_host();
  if (!host) return js_string(ctx, "{\"ok\":false,\"error\":\"no host\"}");
  std::string reply = host(arg_text(ctx, count, args, 0));
  if (!valid_utf8(reply)) reply = "{\"ok\":false,\"error\":\"the host reply could not be decoded\"}";
  return js_string(ctx, reply);
}

JSValueRef file_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[], JSValueRef*) {
  const ScriptFileHost& host = installed_file_host();
  if (!host) return js_string(ctx, "{\"ok\":false,\"error\":\"no host\"}");
  std::string reply = host(arg_text(ctx, count, args, 0));
  if (!valid_utf8(reply)) reply = "{\"ok\":false,\"error\":\"the host reply could not be decoded\"}";
  return js_string(ctx, reply);
}

}  // namespace

void attach_host_objects(JSContextRef ctx, JSObjectRef global, bool dialog_host, bool photo_host, bool file_host) {
  JSObjectRef logger = JSObjectMake(ctx, nullptr, nullptr);
  js_add_function(ctx, logger, "log", logger_log);
  js_set(ctx, global, "ace_wk_logger", logger);
  if (dialog_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "alert", host_alert);
    js_add_function(ctx, host, "confirm", host_confirm);
    js_add_function(ctx, host, "prompt", host_prompt);
    js_set(ctx, global, "__Wexo_host", host);
  }
  if (photo_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "call", photo_call);
    js_set(ctx, global, "__PS_host", host);
  }
  if (file_host) {
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    js_add_function(ctx, host, "call", file_call);
    js_set(ctx, global, "__Wexo_files", host);
  }
}

}  // namespace svgscene
