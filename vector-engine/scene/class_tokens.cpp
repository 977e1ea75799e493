/*
 * Finds and removes whole words in white-space separated class text, comparing bytes exactly, so
 * case counts.
 */
#include "vector-engine/scene/class_tokens.h"

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

bool has_class(const Node& node, std::string_view token) {
  if (token.empty()) return false;
  const std::string text = node.attr("class");
  // Goes on after a match inside a longer word: for "sel" in "unsel sel", the match at 2 fails and
  // the one at 6 counts.
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    const bool starts = at == 0 || is_ascii_space(text[at - 1]);
    const std::size_t after = at + token.size();
    const bool ends = after == text.size() || is_ascii_space(text[after]);
    if (starts && ends) return true;
  }
  return false;
}

std::string without_class(std::string_view class_text, std::string_view token) {
  std::string out;
  std::size_t i = 0;
  while (i < class_text.size()) {
    while (i < class_text.size() && is_ascii_space(class_text[i])) ++i;
    const std::size_t start = i;
    while (i < class_text.size() && !is_ascii_space(class_text[i])) ++i;
    const std::string_view word = class_text.substr(start, i - start);
    // White space at the end of the text yields an empty word, which is dropped here.
    if (word.empty() || word == token) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace svgscene
