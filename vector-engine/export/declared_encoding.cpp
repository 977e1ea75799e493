#include "vector-engine/export/declared_encoding.h"

#include <unicode/ucnv.h>

#include <string_view>

#include "vector-engine/export/doctype_subset.h"

namespace svgexport {
namespace {

bool same_ascii_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Where the encoding name of the XML declaration at the start of `text`
// lies; false without a declaration or without an encoding in it.
bool declared_name(std::string_view text, std::size_t* begin, std::size_t* end) {
  if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !is_xml_space(text[5])) return false;
  const std::size_t close = text.find("?>");
  if (close == std::string_view::npos) return false;
  const std::string_view decl = text.substr(0, close);
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return false;
  at += 8;
  while (at < decl.size() && is_xml_space(decl[at])) ++at;
  if (at >= decl.size() || decl[at] != '=') return false;
  ++at;
  while (at < decl.size() && is_xml_space(decl[at])) ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return false;
  const std::size_t finish = decl.find(decl[at], at + 1);
  if (finish == std::string_view::npos) return false;
  *begin = at + 1;
  *end = finish;
  return true;
}

// `text` converted from `encoding` by ICU; false when ICU does not know
// the encoding, the text holds bytes it does not map, or the result would
// pass the cap.
bool convert(const std::string& text, const char* encoding, std::string* out) {
  if (text.size() > kMaxConvertedText / 3) return false;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* from = ucnv_open(encoding, &status);
  if (U_FAILURE(status) || from == nullptr) return false;
  ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  UConverter* to = ucnv_open("UTF-8", &status);
  // A unit of any encoding becomes at most three bytes of UTF-8 (four for a
  // pair of UTF-16 units, which is two units).
  std::string converted(text.size() * 3 + 4, '\0');
  char* target = converted.data();
  const char* source = text.data();
  if (U_SUCCESS(status)) {
    ucnv_convertEx(to, from, &target, converted.data() + converted.size(), &source, text.data() + text.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
  }
  ucnv_close(to);
  ucnv_close(from);
  if (U_FAILURE(status)) return false;
  converted.resize(static_cast<std::size_t>(target - converted.data()));
  *out = std::move(converted);
  return true;
}

}  // namespace

std::string as_utf8(const std::string& text, FlattenCssResult& result) {
  const std::string_view view(text);
  std::string encoding;
  if (view.size() >= 2 && ((view[0] == '\xff' && view[1] == '\xfe') || (view[0] == '\xfe' && view[1] == '\xff'))) {
    encoding = "UTF-16";  // the byte order mark tells the order
  } else if (view.size() >= 4 && view[0] == '<' && view[1] == '\0' && view[2] != '\0') {
    encoding = "UTF-16LE";
  } else if (view.size() >= 4 && view[0] == '\0' && view[1] == '<') {
    encoding = "UTF-16BE";
  } else {
    std::size_t begin = 0, end = 0;
    if (!declared_name(view, &begin, &end)) return text;
    const std::string_view name = view.substr(begin, end - begin);
    // A declaration read byte by byte cannot be in UTF-16 or UTF-32,
    // whatever it names.
    const std::string_view family = name.substr(0, 6);
    if (same_ascii_name(name, "utf-8") || same_ascii_name(name, "utf8") || same_ascii_name(name, "us-ascii") ||
        name.empty() || same_ascii_name(family, "utf-16") || same_ascii_name(family, "utf-32") ||
        same_ascii_name(name.substr(0, 3), "ucs")) {
      return text;
    }
    encoding = std::string(name);
  }
  std::string converted;
  if (!convert(text, encoding.c_str(), &converted)) {
    result.warnings.push_back("the text could not be read as " + encoding + " and was read as UTF-8");
    return text;
  }
  // The byte order mark has no place in UTF-8 text.
  if (converted.compare(0, 3, "\xef\xbb\xbf") == 0) converted.erase(0, 3);
  std::size_t begin = 0, end = 0;
  if (declared_name(converted, &begin, &end)) converted.replace(begin, end - begin, "UTF-8");
  result.changed = true;
  return converted;
}

}  // namespace svgexport
