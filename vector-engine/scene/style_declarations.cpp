#include "vector-engine/scene/style_declarations.h"

#include <algorithm>
#include <optional>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

std::size_t declaration_end(std::string_view text, std::size_t start) {
  char quote = 0;
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

namespace {

// The text with each comment outside quotes read as one space; a comment
// left open runs to the end.
std::string without_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size()) {
        out.push_back(text[++i]);
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 1;
      out.push_back(' ');
    } else {
      if (c == '"' || c == '\'') quote = c;
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::vector<StyleDeclaration> parse_style_declarations(std::string_view source) {
  const std::string uncommented = source.find("/*") == std::string_view::npos ? std::string() : without_comments(source);
  const std::string_view text = uncommented.empty() ? source : std::string_view(uncommented);
  std::vector<StyleDeclaration> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = declaration_end(text, start);
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = trim_lower(piece.substr(0, colon));
    if (name.empty()) continue;
    out.push_back({std::move(name), trim(piece.substr(colon + 1))});
  }
  return out;
}

bool strip_important(std::string& value) {
  constexpr std::string_view kWord = "important";
  if (value.size() < kWord.size() + 1) return false;
  if (ascii_lower(std::string_view(value).substr(value.size() - kWord.size())) != kWord) return false;
  std::size_t bang = value.size() - kWord.size();
  while (bang > 0 && is_ascii_space(value[bang - 1])) --bang;
  if (bang == 0 || value[bang - 1] != '!') return false;
  value = trim(std::string_view(value).substr(0, bang - 1));
  return true;
}

std::string write_style_declarations(const std::vector<StyleDeclaration>& declarations) {
  std::string out;
  for (const StyleDeclaration& d : declarations) {
    if (!out.empty()) out += ' ';
    out += d.name;
    out += ": ";
    out += d.value;
    out += ';';
  }
  return out;
}

std::optional<std::optional<std::string>> style_without_property(const Node& node, std::string_view property) {
  const Attr* style = node.find_attr("style");
  if (style == nullptr || style->value.empty()) return std::nullopt;
  std::vector<StyleDeclaration> declarations = parse_style_declarations(style->value);
  const std::string name = trim_lower(property);
  if (std::erase_if(declarations, [&](const StyleDeclaration& d) { return d.name == name; }) == 0) return std::nullopt;
  if (declarations.empty()) return std::optional<std::string>();
  return std::optional<std::string>(write_style_declarations(declarations));
}

void remove_style_property(Transaction& tx, std::uint64_t id, std::string_view property) {
  const Node* node = tx.scene->find(id);
  if (node == nullptr) return;
  if (const auto style = style_without_property(*node, property)) tx.set_attr(id, "style", *style);
}

}  // namespace svgscene
