/*
 * Turns an RGBA pixel buffer into SVG text by running two JavaScript files in JavaScriptCore. Size
 * checks and file reads come first, so bad input is refused before a context is made. The scripts
 * are then evaluated in order, the image and options are placed in globals, and one fixed call
 * returns the result. Error text is prefixed "load: " or "run: " by the phase that failed. The
 * last function adapts this to a scene image by wrapping it as a callback.
 */
#include "script-engine/image_trace_js.h"

#include <JavaScriptCore/JavaScript.h>

#include <string_view>
#include <vector>

#include "platform/base64.h"
#include "script-engine/run_limits.h"
#include "vector-engine/commands/hq_tracer.h"
#include "vector-engine/commands/image_decoding.h"

namespace svgscene {

namespace {

// Converts as JavaScript's String() does, so an Error object yields its name and message. A
// conversion that throws gives an empty string.
std::string trace_string_of(JSContextRef ctx, JSValueRef value) {
  JSStringRef text = JSValueToStringCopy(ctx, value, nullptr);
  if (text == nullptr) return {};
  std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
  const std::size_t written = JSStringGetUTF8CString(text, out.data(), out.size());
  JSStringRelease(text);
  // The written count includes the closing NUL: "abc" reports 4 and is cut to 3 characters. A
  // count of 0 means nothing was converted.
  out.resize(written > 0 ? written - 1 : 0);
  return out;
}

JSValueRef trace_evaluate(JSContextRef ctx, std::string_view source, JSValueRef* exception) {
  // A view need not end in NUL, which the C call requires, hence the copy.
  JSStringRef script = JSStringCreateWithUTF8CString(std::string(source).c_str());
  JSValueRef value = JSEvaluateScript(ctx, script, nullptr, nullptr, 1, exception);
  JSStringRelease(script);
  return value;
}

void trace_set_global(JSContextRef ctx, const char* name, JSValueRef value) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), key, value, kJSPropertyAttributeNone, nullptr);
  JSStringRelease(key);
}

// The returned value is not protected from the collector, so callers store it in a global at once.
JSValueRef trace_string_value(JSContextRef ctx, const std::string& text) {
  JSStringRef s = JSStringCreateWithUTF8CString(text.c_str());
  JSValueRef v = JSValueMakeString(ctx, s);
  JSStringRelease(s);
  return v;
}

}  // namespace

TraceResult trace_with_js(const std::uint8_t* rgba, std::int64_t width, std::int64_t height,
                          const TraceOptions& options, const std::string& tracer_script,
                          const std::string& driver_script) {
  TraceResult result;
  if (rgba == nullptr || width <= 0 || height <= 0) {
    result.error = "empty RGBA";
    return result;
  }
  // The sides are tested before the product, so the multiplication only runs on bounded numbers
  // and cannot overflow.
  if (width > kMaxTraceSide || height > kMaxTraceSide || width * height > kMaxTracePixels) {
    result.error = "image too large";
    return result;
  }
  const std::string tracer = load_file_bytes(tracer_script);
  if (tracer.empty()) {
    result.error = "cannot read " + tracer_script;
    return result;
  }
  const std::string driver = load_file_bytes(driver_script);
  if (driver.empty()) {
    result.error = "cannot read " + driver_script;
    return result;
  }
  JSContextGroupRef group = RunLimits::shared_group();
  {
    RunLimits limits(group, kScriptTraceSeconds, 0);
    JSGlobalContextRef ctx = JSGlobalContextCreateInGroup(group, nullptr);
    limits.prepare(ctx);
    std::string message;
    const auto sink = [&](JSValueRef exception) {
      // Loading goes on after a script throws, so only the first message is kept: later errors are
      // often just its consequences.
      if (exception != nullptr && message.empty()) message = trace_string_of(ctx, exception);
    };
    JSValueRef exception = nullptr;
    for (std::string_view source : {std::string_view("var self=this;"), std::string_view(tracer),
                                    std::string_view(driver)}) {
      exception = nullptr;
      trace_evaluate(ctx, source, &exception);
      sink(exception);
    }
    // A stop by the limits is reported ahead of any exception text gathered on the way.
    if (limits.stopped()) {
      result.error = "load: " + limits.sentence();
    } else if (!message.empty()) {
      result.error = "load: " + message;
    } else {
      // Four bytes per pixel, with no row padding: 10 by 5 pixels read 200 bytes from the caller's
      // buffer.
      const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
      const std::string_view pixels(reinterpret_cast<const char*>(rgba), bytes);
      trace_set_global(ctx, "__b64", trace_string_value(ctx, platform::base64_encode(pixels)));
      trace_set_global(ctx, "__w", JSValueMakeNumber(ctx, static_cast<double>(width)));
      trace_set_global(ctx, "__h", JSValueMakeNumber(ctx, static_cast<double>(height)));
      trace_set_global(ctx, "__spec", trace_string_value(ctx, trace_options_json(options)));
      exception = nullptr;
      JSValueRef value =
          trace_evaluate(ctx, "Wexo_TRACE.run(ImageTracer, __w, __h, __b64, JSON.parse(__spec))", &exception);
      sink(exception);
      if (limits.stopped()) {
        result.error = "run: " + limits.sentence();
      } else if (!message.empty()) {
        result.error = "run: " + message;
      } else if (value == nullptr || JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value)) {
        result.error = "tracer returned nothing";
      } else {
        result.svg = trace_string_of(ctx, value);
        result.ok = true;
      }
    }
    // Reached on success and failure alike, and needs the context still alive, so it precedes the
    // release.
    limits.settle(ctx);
    JSGlobalContextRelease(ctx);
  }
  return result;
}

ImageTraceResult trace_selected_image(Scene& scene, std::uint64_t image_id, const TraceOptions& options,
                                      const std::string& tracer_script, const std::string& driver_script,
                                      const std::string& folder) {
  PixelTracer script;
  if (!tracer_script.empty() && !driver_script.empty()) {
    // Captures the paths by reference, so the callback must not outlive this call.
    script = [&](const std::uint8_t* rgba, std::int64_t w, std::int64_t h, const TraceOptions& o) {
      return trace_with_js(rgba, w, h, o, tracer_script, driver_script);
    };
  }
  // The callback in fourth place selects the other overload, so this is no recursion. It is empty
  // when either path is.
  return trace_selected_image(scene, image_id, options, script, folder);
}

}  // namespace svgscene
