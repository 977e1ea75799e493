/*
 * Removes the DOCTYPE declaration from a document's text when it carries a bracketed subset, and
 * replaces references to the entities declared there with their values. It finds where the
 * declaration ends, gathers the quoted entity values from it, then copies the remaining text while
 * substituting. What was done is noted in the caller's result, and text without a subset comes
 * back untouched.
 */
#include "vector-engine/export/doctype_subset.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace svgexport {

std::string expand_doctype(const std::string& text, FlattenCssResult& result) {
  if (text.size() <= 8) return text;
  const std::size_t start = text.find("<!DOCTYPE");
  if (start == std::string::npos) return text;
  std::size_t i = start + 9;
  int depth = 0;
  bool subset = false;
  std::size_t end = text.size();
  // A '>' ends the declaration only at bracket depth 0, so those that close entity declarations
  // inside the brackets are passed over.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++depth;
      subset = true;
    } else if (c == ']') {
      depth = std::max(depth - 1, 0);
    } else if (c == '>' && depth == 0) {
      end = i + 1;
      break;
    }
  }
  if (!subset) return text;
  const std::string_view decl(text.data() + start, end - start);
  std::unordered_map<std::string, std::string> entities;
  for (std::size_t at = decl.find("<!ENTITY"); at != std::string_view::npos; at = decl.find("<!ENTITY", at + 1)) {
    std::size_t k = at + 8;
    while (k < decl.size() && is_xml_space(decl[k])) ++k;
    const std::size_t name_begin = k;
    while (k < decl.size() && !is_xml_space(decl[k])) ++k;
    const std::string name(decl.substr(name_begin, k - name_begin));
    while (k < decl.size() && is_xml_space(decl[k])) ++k;
    // Only a quoted value right after the name is taken. A parameter entity reads as the name "%"
    // followed by its real name, and an external one has a keyword here, so both are skipped.
    if (k >= decl.size() || (decl[k] != '"' && decl[k] != '\'')) continue;
    const char quote = decl[k];
    const std::size_t close = decl.find(quote, k + 1);
    const std::size_t value_end = close == std::string_view::npos ? decl.size() : close;
    entities[name] = std::string(decl.substr(k + 1, value_end - k - 1));
  }
  std::string out = text.substr(0, start) + text.substr(end);
  result.doctype_removed = true;
  result.changed = true;
  if (entities.empty()) return out;
  // One pass; expanded values are not scanned again, so an entity that names
  // itself or another one cannot recurse. The added text is bounded.
  std::string expanded;
  expanded.reserve(out.size());
  std::size_t added = 0;
  for (std::size_t p = 0; p < out.size(); ++p) {
    if (out[p] == '&') {
      const std::size_t semi = out.find(';', p + 1);
      // Limits a name to 39 characters, so a stray '&' does not pair with a distant ';'.
      if (semi != std::string::npos && semi - p <= 40) {
        auto it = entities.find(out.substr(p + 1, semi - p - 1));
        if (it != entities.end() && added + it->second.size() <= kMaxEntityExpansion) {
          expanded += it->second;
          added += it->second.size();
          ++result.entities_expanded;
          // The loop's own increment then steps past the ';'.
          p = semi;
          continue;
        }
        if (it != entities.end() && result.warnings.empty()) {
          result.warnings.push_back("entity expansion stopped: the expanded text grew too large");
        }
      }
    }
    expanded.push_back(out[p]);
  }
  return expanded;
}

}  // namespace svgexport
