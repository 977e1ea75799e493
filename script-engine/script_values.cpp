/*
 * Converts text, numbers, handles, arrays, properties and functions between C++ and
 * JavaScriptCore's C API. Text bound for a script passes a strict UTF-8 decoder, and text coming
 * back is encoded again from UTF-16. Conversions signal trouble through their result, which is
 * empty text, NaN or 0, and drop the script's exception. Strings created or copied here are
 * released in the same function, except the one js_string_ref hands to its caller.
 */
#include <cmath>
#include <string>
#include <vector>

#include "script-engine/script_context.h"

namespace svgscene {

namespace {

// A member takes texts up to this many UTF-16 units; a larger one (a script
// building a gigabyte string) arrives as "" instead of being copied again.
constexpr std::size_t kMaxMemberTextUnits = std::size_t(64) << 20;

// Does no checking of its own, so the caller must pass a code point below 0x110000 that is not a
// surrogate. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8 into UTF-16; false on any malformed sequence.
bool utf8_to_utf16(std::string_view in, std::vector<JSChar>& out) {
  out.clear();
  // Each input byte yields at most one unit (four bytes make two), so the byte count is enough
  // room.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    char32_t c = 0;
    std::size_t extra = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      c = b & 0x1F;
      extra = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
      c = b & 0x0F;
      extra = 2;
    } else if (b >= 0xF0 && b < 0xF5) {
      c = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text fails before it is read.
    if (i + extra >= in.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(in[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, values above U+10FFFF and encoded surrogates.
    // Two-byte forms need no test, since a lead of C2 already gives at least 0x80.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000)) {
      return false;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      c -= 0x10000;
      out.push_back(JSChar(0xD800 + (c >> 10)));
      out.push_back(JSChar(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(JSChar(c));
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool valid_utf8(std::string_view text) {
  std::vector<JSChar> scratch;
  return utf8_to_utf16(text, scratch);
}

std::string js_string_text(JSStringRef string) {
  if (!string) return {};
  const std::size_t length = JSStringGetLength(string);
  if (length > kMaxMemberTextUnits) return {};
  const JSChar* units = JSStringGetCharactersPtr(string);
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    // The length test comes before the look at the next unit, so a high surrogate at the very end
    // counts as lone.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    append_utf8(out, c);
  }
  return out;
}

std::string js_text(JSContextRef ctx, JSValueRef value) {
  if (!value) return {};
  JSValueRef exception = nullptr;
  // A value whose conversion throws, such as an object with a throwing toString, gives no string
  // and ends as empty text.
  JSStringRef string = JSValueToStringCopy(ctx, value, &exception);
  if (!string) return {};
  std::string out = js_string_text(string);
  JSStringRelease(string);
  return out;
}

JSStringRef js_string_ref(const std::string& utf8) {
  std::vector<JSChar> units;
  // The decoder may have stored units before it met the bad byte; clearing them makes malformed
  // text arrive as an empty string, not a truncated one.
  if (!utf8_to_utf16(utf8, units)) units.clear();
  return JSStringCreateWithCharacters(units.data(), units.size());
}

JSValueRef js_string(JSContextRef ctx, const std::string& utf8) {
  JSStringRef string = js_string_ref(utf8);
  JSValueRef value = JSValueMakeString(ctx, string);
  JSStringRelease(string);
  return value;
}

double js_number(JSContextRef ctx, JSValueRef value) {
  if (!value) return std::nan("");
  JSValueRef exception = nullptr;
  const double number = JSValueToNumber(ctx, value, &exception);
  return exception ? std::nan("") : number;
}

std::uint64_t js_handle(JSContextRef ctx, JSValueRef value) {
  if (!value || JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value)) return 0;
  const double number = js_number(ctx, value);
  // The bound is 2^64, the first double too large for the cast, whose result would be undefined.
  // Fractions are cut off, so 7.9 becomes 7.
  if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0) return 0;
  return static_cast<std::uint64_t>(number);
}

JSValueRef js_number_value(JSContextRef ctx, double number) { return JSValueMakeNumber(ctx, number); }

JSObjectRef js_array(JSContextRef ctx, const std::vector<JSValueRef>& items) {
  return JSObjectMakeArray(ctx, items.size(), items.data(), nullptr);
}

JSObjectRef js_number_array(JSContextRef ctx, const std::vector<double>& numbers) {
  std::vector<JSValueRef> items;
  items.reserve(numbers.size());
  for (double n : numbers) items.push_back(JSValueMakeNumber(ctx, n));
  return js_array(ctx, items);
}

void js_set(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  JSObjectSetProperty(ctx, object, key, value, kJSPropertyAttributeNone, nullptr);
  JSStringRelease(key);
}

JSValueRef js_get(JSContextRef ctx, JSObjectRef object, const char* name) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  JSValueRef value = JSObjectGetProperty(ctx, object, key, nullptr);
  JSStringRelease(key);
  return value;
}

void js_add_function(JSContextRef ctx, JSObjectRef object, const char* name, JSObjectCallAsFunctionCallback call) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  // The name serves twice, as the function's own name and as the property key.
  JSObjectRef function = JSObjectMakeFunctionWithCallback(ctx, key, call);
  JSObjectSetProperty(ctx, object, key, function, kJSPropertyAttributeNone, nullptr);
  JSStringRelease(key);
}

JSValueRef js_arg(JSContextRef ctx, std::size_t count, const JSValueRef arguments[], std::size_t index) {
  // A missing argument reads as undefined, as it does inside a JavaScript function.
  return index < count ? arguments[index] : JSValueMakeUndefined(ctx);
}

// Replaces in a single pass, so the ampersands it writes are not escaped again. Quotes pass
// unchanged, so the result suits element text.
std::string escape_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace svgscene
