// The text operations that finish a converted page before it becomes a
// vector document.
#include <cmath>
#include <map>
#include <regex>

#include "Brenlow/models/engine/WexoPDFVectorImporter.h"
#include "SkiaBridge/pdf-import/imported_pdf_svg.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/base64.h"
#include "platform/numbers.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

// Compares against fixed characters, so the result does not depend on the locale, and the bytes of
// multi-byte UTF-8 characters simply give false.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The vertical tab is tested separately because is_space leaves it out, while the white-space
// class in the font rule's expression lets it into the base64 capture.
std::string without_space(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!is_space(c) && c != '\v') out.push_back(c);
  return out;
}

// Every `name = "…"` or `name = '…'` at the start or after one white-space
// character becomes one space.
std::string remove_attribute(const std::string& attributes, std::string_view name) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = 0;
  // The search finds bare substrings, so each hit is checked on both sides: in stroke-width="2"
  // the name width follows a hyphen and is passed over. Each branch moves `at` forward, so the
  // loop ends.
  while ((at = attributes.find(name, at)) != std::string::npos) {
    const bool at_start = at == 0;
    const bool after_space = at > 0 && is_space(attributes[at - 1]);
    std::size_t p = at + name.size();
    if (!at_start && !after_space) {
      at = p;
      continue;
    }
    while (p < attributes.size() && is_space(attributes[p])) ++p;
    if (p >= attributes.size() || attributes[p] != '=') {
      at = at + name.size();
      continue;
    }
    ++p;
    while (p < attributes.size() && is_space(attributes[p])) ++p;
    if (p >= attributes.size() || (attributes[p] != '"' && attributes[p] != '\'')) {
      at = at + name.size();
      continue;
    }
    // The value ends at the same kind of quote that opened it, so an apostrophe inside a
    // double-quoted value does not cut it short.
    const std::size_t close = attributes.find(attributes[p], p + 1);
    if (close == std::string::npos) {
      at = at + name.size();
      continue;
    }
    // The white space before the name is cut too, and the space pushed below replaces it. For the
    // text ` width="5" x="1"`, at is 1, start is 0 and close is 9, so copying resumes at 10, just
    // before the space ahead of x.
    const std::size_t start = after_space ? at - 1 : at;
    out.append(attributes, copied, start - copied);
    out.push_back(' ');
    copied = close + 1;
    at = close + 1;
  }
  out.append(attributes, copied, std::string::npos);
  return out;
}

}  // namespace

std::string WexoPDFVectorImporter::formatLength(double value) { return skiabridge::pdf_svg_length(value); }

std::string WexoPDFVectorImporter::normalizeRoot(std::string_view svg, std::string_view colour_mode, double width,
                                                 double height) {
  const std::size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return std::string(svg);
  const std::size_t close = svg.find('>', open + 4);
  if (close == std::string_view::npos) return std::string(svg);
  std::string attributes(svg.substr(open + 4, close - open - 4));
  // In a self-closing root the slash is the last character before the bracket. It is taken off so
  // that the new attributes land before it, and put back at the end.
  const bool self_closing = !attributes.empty() && attributes.back() == '/';
  if (self_closing) attributes.pop_back();
  // Names written again below must go first, since an attribute given twice makes the XML
  // malformed. preserveAspectRatio and version are removed without a replacement.
  for (std::string_view name : {"width", "height", "viewBox", "preserveAspectRatio", "version", "data-wexo-color-mode"})
    attributes = remove_attribute(attributes, name);
  const std::string w = formatLength(width), h = formatLength(height);
  std::string added = " width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" data-wexo-color-mode=\"" + std::string(colour_mode) + "\"";
  if (attributes.find("xmlns:se=") == std::string::npos)
    added += " xmlns:se=\"" + std::string(svgscene::kEditorNamespaceUri) + "\"";
  if (attributes.find("xmlns:xlink=") == std::string::npos) added += " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // This test cannot be fooled by the prefixed declarations, because there a colon follows xmlns
  // instead of the equals sign.
  if (attributes.find("xmlns=") == std::string::npos) added += " xmlns=\"http://www.w3.org/2000/svg\"";
  std::string out;
  out.reserve(svg.size() + added.size());
  out.append(svg.substr(0, open + 4));
  out += attributes;
  out += added;
  if (self_closing) out.push_back('/');
  out.append(svg.substr(close));
  return out;
}

std::pair<std::int64_t, std::int64_t> WexoPDFVectorImporter::registerEmbeddedFonts(std::string& svg,
                                                                                  std::set<std::string>& registered) {
  // Cairo draws text as outlines and writes no rules; the scan is cheap on
  // text without "@font-face".
  if (svg.find("@font-face") == std::string::npos) return {0, 0};
  // Compiled once and kept. Group 1 is the family, group 2 the media type and group 3 the base64
  // data; a rule matches only when font-family stands before src.
  static const std::regex rule(
      R"(@font-face\s*\{[^}]*?font-family:\s*["']([^"']+)["'][^}]*?src:\s*url\(\s*data:([^;,)]*);base64,\s*([A-Za-z0-9+/=\s]+?)\s*\)[^}]*?\})");
  std::int64_t found = 0;
  const std::int64_t adopted = 0;
  // The iterator and its matches point into svg, so the string must not change while this loop
  // runs.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rule); it != std::sregex_iterator(); ++it) {
    ++found;
    const std::string family = (*it)[1].str();
    std::string face;
    // Data that decodes to nothing counts as a failure too. The rule is already in the found count
    // by then.
    if (!platform::base64_decode_strict(without_space((*it)[3].str()), &face) || face.empty()) {
      utilities::QiroLogger::shared().warning("PDF vector import: embedded face " + loggable_page_text(family) +
                                              " could not be decoded — its text keeps a system fallback");
      continue;
    }
    // The text engine takes no faces from memory; the text keeps the
    // family the rule names, with fontconfig's fallback.
    utilities::QiroLogger::shared().warning("PDF vector import: embedded face " + loggable_page_text(family) +
                                            " is not adopted — its text keeps a system fallback");
  }
  (void)registered;
  return {found, adopted};
}

}  // namespace brenlow
