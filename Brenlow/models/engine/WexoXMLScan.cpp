/*
 * Cuts elements, attributes and titles out of SVG text by plain character search. Tag listing,
 * counting and block extraction share one finder for the next start tag and resume behind whatever
 * they consumed, so a pass only moves forward. The text inside a tag goes to the attribute reader,
 * which decodes entities in each value. An unclosed tag ends a scan, and the results gathered so
 * far are kept. The reader of text-edit replies at the end is independent of the scanner.
 */
#include "Brenlow/models/engine/WexoXMLScan.h"

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A start tag of `name` found at or after `from`: where its text starts
// (after the name) and where its ">" is.
struct TagAt {
  std::size_t text_begin = 0;
  std::size_t close = std::string_view::npos;  // the ">"; npos: the scan ends
  bool found = false;
};

// The name must be followed by whitespace, ">" or "/", so a search for "g" passes over "<glyph".
// An empty name finds nothing.
TagAt next_start_tag(std::string_view name, std::string_view text, std::size_t from) {
  TagAt tag;
  if (name.empty()) return tag;
  std::size_t at = from;
  while (true) {
    at = text.find('<', at);
    if (at == std::string_view::npos) return tag;
    // at + 1 is at most the text's size, so compare cannot throw even when "<" is the last
    // character.
    if (text.compare(at + 1, name.size(), name) != 0) {
      ++at;
      continue;
    }
    std::size_t after = at + 1 + name.size();
    // The text stops right after the name, so nothing shows that the name is complete, and it does
    // not count as a tag.
    if (after >= text.size()) return tag;
    char c = text[after];
    if (!(is_space(c) || c == '>' || c == '/')) {
      at = after;
      continue;
    }
    tag.found = true;
    tag.text_begin = after;
    // The first ">" ends the tag, quoted or not.
    tag.close = text.find('>', after);
    return tag;
  }
}

}  // namespace

// Collects name="value" pairs and steps over everything else. In a="1" b=2 c='3' the result holds
// a and c; b is left out because its value has no quotes.
std::map<std::string, std::string> WexoXMLScan::attributes(std::string_view t) {
  std::map<std::string, std::string> attrs;
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n) {
    char c = t[i];
    bool name_start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    if (!name_start) {
      ++i;
      continue;
    }
    std::size_t name_begin = i;
    while (i < n && t[i] != '=' && !is_space(t[i]) && t[i] != '/' && t[i] != '>') ++i;
    if (i >= n) break;
    std::string_view name = t.substr(name_begin, i - name_begin);
    while (i < n && is_space(t[i])) ++i;
    // A name without "=" is dropped. At least its first character has been consumed, so the outer
    // loop still advances.
    if (i >= n || t[i] != '=') continue;
    ++i;
    while (i < n && is_space(t[i])) ++i;
    if (i >= n) break;
    if (t[i] != '"' && t[i] != '\'') continue;
    char quote = t[i++];
    std::size_t end = t.find(quote, i);
    // Without a closing quote the value runs to the end of the text. That happens when a ">"
    // inside the quotes ended the tag early: d="a>b" arrives as d="a and gives "a".
    std::string_view value = end == std::string_view::npos ? t.substr(i) : t.substr(i, end - i);
    i = end == std::string_view::npos ? n : end + 1;
    if (!name.empty()) attrs[std::string(name)] = decodeEntities(value);
  }
  return attrs;
}

std::vector<std::map<std::string, std::string>> WexoXMLScan::startTags(std::string_view name, std::string_view text) {
  std::vector<std::map<std::string, std::string>> tags;
  std::size_t at = 0;
  while (true) {
    TagAt tag = next_start_tag(name, text, at);
    if (!tag.found || tag.close == std::string_view::npos) break;
    tags.push_back(attributes(text.substr(tag.text_begin, tag.close - tag.text_begin)));
    at = tag.close + 1;
  }
  return tags;
}

// Runs the same loop as startTags, so the count equals the size of its result for the same input,
// without building the maps.
std::size_t WexoXMLScan::countTags(std::string_view name, std::string_view text) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    TagAt tag = next_start_tag(name, text, at);
    if (!tag.found || tag.close == std::string_view::npos) break;
    ++count;
    at = tag.close + 1;
  }
  return count;
}

// Because nesting is not counted, "<g><g></g></g>" gives one block whose inner text is "<g>"; the
// scan goes on behind the first close tag.
std::vector<WexoXMLScan::Block> WexoXMLScan::blocks(std::string_view name, std::string_view text) {
  std::vector<Block> found;
  // The ">" is left off so that a close tag with whitespace before it, such as "</g >", still
  // matches.
  std::string close_tag = "</" + std::string(name);
  std::size_t at = 0;
  while (true) {
    TagAt tag = next_start_tag(name, text, at);
    if (!tag.found || tag.close == std::string_view::npos) break;
    std::string_view tag_text = text.substr(tag.text_begin, tag.close - tag.text_begin);
    Block block;
    block.attrs = attributes(tag_text);
    // Only a "/" directly before the ">" makes the element self-closing; its inner text stays
    // empty.
    if (!tag_text.empty() && tag_text.back() == '/') {
      found.push_back(std::move(block));
      at = tag.close + 1;
      continue;
    }
    std::size_t inner_begin = tag.close + 1;
    std::size_t close = text.find(close_tag, inner_begin);
    if (close == std::string_view::npos) break;
    block.inner = std::string(text.substr(inner_begin, close - inner_begin));
    found.push_back(std::move(block));
    std::size_t end = text.find('>', close);
    // npos + 1 would wrap to 0 and restart the scan from the top, so an unfinished close tag steps
    // on by one character instead.
    at = end == std::string_view::npos ? close + 1 : end + 1;
  }
  return found;
}

std::string WexoXMLScan::decodeEntities(std::string_view text) {
  std::string out(text);
  if (out.find('&') == std::string::npos) return out;
  auto replace_all = [&out](std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = out.find(from, at)) != std::string::npos) {
      out.replace(at, from.size(), to);
      // Moves past the replacement, so inserted characters are not examined again in the same
      // pass.
      at += to.size();
    }
  };
  replace_all("&lt;", "<");
  replace_all("&gt;", ">");
  replace_all("&quot;", "\"");
  replace_all("&apos;", "'");
  // Must come last: "&amp;lt;" then decodes once, to "&lt;". Done first, it would leave an entity
  // for the later passes and end as "<".
  replace_all("&amp;", "&");
  return out;
}

std::optional<std::string> WexoXMLScan::title(std::string_view text) {
  std::size_t open = text.find("<title");
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t start = text.find('>', open);
  if (start == std::string_view::npos) return std::nullopt;
  ++start;
  std::size_t end = text.find("</title>", start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view title = text.substr(start, end - start);
  while (!title.empty() && is_space(title.front())) title.remove_prefix(1);
  while (!title.empty() && is_space(title.back())) title.remove_suffix(1);
  // A title of whitespace only counts as missing.
  if (title.empty()) return std::nullopt;
  return decodeEntities(title);
}

WexoTextEditResult WexoTextEditResult::from_reply(std::string_view json_text) {
  WexoTextEditResult result;
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // turns into the defaults.
  nlohmann::json reply = nlohmann::json::parse(json_text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) return result;
  // Types are checked before get, which throws on a mismatch. "editing" is consulted only when
  // "handled" is no boolean.
  if (auto handled = reply.find("handled"); handled != reply.end() && handled->is_boolean()) {
    result.handled = handled->get<bool>();
  } else if (auto editing = reply.find("editing"); editing != reply.end() && editing->is_boolean()) {
    result.handled = editing->get<bool>();
  }
  if (auto text = reply.find("text"); text != reply.end() && text->is_string()) result.text = text->get<std::string>();
  if (auto selection = reply.find("has_selection"); selection != reply.end() && selection->is_boolean()) {
    result.has_selection = selection->get<bool>();
  }
  if (auto length = reply.find("length"); length != reply.end() && length->is_number_integer()) {
    result.length = length->get<long long>();
  }
  return result;
}

}  // namespace brenlow
