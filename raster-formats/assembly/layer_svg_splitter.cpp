/*
 * Cuts an SVG text into standalone SVG documents, one per top-level group or one per drawn
 * element, by scanning the text without building a tree. document_frame finds the root tag, the
 * content range and the definition blocks; top_level_children lists the elements of a range as
 * offsets; piece_document wraps each one in the root tag and definitions again. A group's display
 * and opacity are removed from its tag and returned as values, so they are not also baked into the
 * rendering. The helpers pass views into the caller's text, which must stay alive during the call,
 * while the returned pieces own their strings.
 */
#include "raster-formats/assembly/layer_svg_splitter.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

#include "platform/numbers.h"
#include "platform/utf8.h"

namespace phototiff {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// One element as the range [start, end) of the scanned text, from the opening bracket of its first
// tag to just past its closing tag. The name has no namespace prefix.
struct Child {
  std::string name;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The characters that end a tag name. The slash is among them so that a self-closing tag without a
// space still yields its bare name.
bool is_delimiter(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// Returns the offset of the tag's opening bracket, or npos. The character after the name must be a
// delimiter, or a search for "style" would stop at a longer name that begins with it; a name that
// ends the text also counts.
std::size_t find_open_tag(std::string_view s, std::size_t from, std::string_view name) {
  const std::size_t needle = name.size() + 1;
  for (std::size_t p = s.find('<', from); p != npos && p + needle <= s.size(); p = s.find('<', p + 1)) {
    if (s.compare(p + 1, name.size(), name) != 0) continue;
    if (p + needle == s.size() || is_delimiter(s[p + needle])) return p;
  }
  return npos;
}

// Just past the tag's closing ">" (quotes may hold ">"), or the end.
std::size_t tag_end(std::string_view s, std::size_t pos) {
  // Remembers which quote opened the value, so an apostrophe inside double quotes does not end it.
  char quote = 0;
  for (std::size_t i = pos; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return s.size();
}

std::string tag_name(std::string_view s, std::size_t pos) {
  if (pos + 1 >= s.size()) return {};
  std::size_t end = pos + 1;
  while (end < s.size() && !is_delimiter(s[end])) ++end;
  std::string_view name = s.substr(pos + 1, end - pos - 1);
  // Keeps what follows the last colon, so a tag written svg:g is treated as g by the callers that
  // compare names.
  if (const std::size_t colon = name.rfind(':'); colon != npos) name = name.substr(colon + 1);
  return platform::valid_utf8(name);
}

// Finds the end of a construct and returns the offset just past it, where a scan can resume; npos
// if the terminator is absent.
std::size_t index_after(std::string_view s, std::string_view what, std::size_t from) {
  const std::size_t at = s.find(what, from);
  return at == npos ? npos : at + what.size();
}

// Walks from tag to tag, counting depth. At depth 0 a self-closing tag is a complete child and
// another opening tag starts one; deeper tags only move the count. A group holding one nested
// group goes 1, 2, 1 and is stored when its own closing tag arrives at depth 1. Closing names are
// not compared, and an element still open at the end of the range is not returned.
std::vector<Child> top_level_children(std::string_view s, std::size_t from, std::size_t to) {
  std::vector<Child> children;
  int depth = 0;
  bool open = false;
  Child current;
  std::size_t pos = from;
  while (pos < to) {
    if (s[pos] != '<') {
      ++pos;
      continue;
    }
    const std::string_view rest = s.substr(pos);
    // Comments, CDATA and instructions are skipped whole because they may contain brackets that
    // look like tags. Comments and CDATA must be tested before the general declaration case below:
    // they share its first two characters and would otherwise end at the first closing bracket
    // inside them.
    if (rest.starts_with("<!--")) {
      const std::size_t next = index_after(s, "-->", pos + 4);
      if (next == npos) return children;
      pos = next;
    } else if (rest.starts_with("<![CDATA[")) {
      const std::size_t next = index_after(s, "]]>", pos + 9);
      pos = next == npos ? to : next;
    } else if (rest.starts_with("<?")) {
      const std::size_t next = index_after(s, "?>", pos + 2);
      pos = next == npos ? to : next;
    } else if (rest.starts_with("<!")) {
      const std::size_t next = index_after(s, ">", pos + 2);
      pos = next == npos ? to : next;
    } else if (rest.starts_with("</") && pos + 1 < to) {
      const std::size_t end = tag_end(s, pos);
      if (depth == 1 && open) {
        current.end = end;
        children.push_back(std::move(current));
        current = Child{};
        open = false;
        depth = 0;
      } else {
        --depth;
      }
      pos = end;
    } else {
      const std::size_t end = tag_end(s, pos);
      // Both characters are checked because tag_end returns the end of the text for a tag that
      // never closes, and the last character is then no closing bracket.
      const bool self_closing = end >= 2 && s[end - 1] == '>' && s[end - 2] == '/';
      if (depth == 0) {
        if (self_closing) {
          children.push_back(Child{tag_name(s, pos), pos, end});
        } else {
          current = Child{tag_name(s, pos), pos, 0};
          open = true;
          depth = 1;
        }
      } else if (!self_closing) {
        ++depth;
      }
      pos = end;
    }
  }
  return children;
}

// Collects the blocks at any depth between from and to, so that definitions nested in one layer
// are available to the others.
std::vector<std::string> collect_defs_and_styles(std::string_view s, std::size_t from, std::size_t to) {
  std::vector<std::pair<std::size_t, std::string_view>> records;
  for (std::string_view name : {std::string_view("defs"), std::string_view("style")}) {
    std::size_t pos = from;
    while (true) {
      const std::size_t start = find_open_tag(s, pos, name);
      if (start == npos || start >= to) break;
      const std::size_t open_end = tag_end(s, start);
      std::size_t end = open_end;
      // A self-closing block is just its tag. Otherwise the block runs through the first closing
      // tag of that name, or stops after the opening tag if there is none.
      if (!(open_end >= 2 && s[open_end - 1] == '>' && s[open_end - 2] == '/')) {
        const std::string closing = "</" + std::string(name);
        const std::size_t close = s.find(closing, open_end);
        if (close != npos) end = tag_end(s, close + closing.size());
      }
      records.emplace_back(start, s.substr(start, end - start));
      pos = std::max(end, start + 1);
    }
  }
  // Each name had its own pass, so all defs come before all styles until this sort restores
  // document order, which decides between style rules of equal weight.
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const auto& r : records) texts.emplace_back(r.second);
  return texts;
}

// Returns a view into tag with entities still encoded; double quotes are tried before single ones.
// The leading space in the search text keeps "opacity" from matching the end of "fill-opacity".
std::optional<std::string_view> attribute_value(std::string_view tag, std::string_view name) {
  for (char quote : {'"', '\''}) {
    const std::string needle = " " + std::string(name) + "=" + quote;
    const std::size_t at = tag.find(needle);
    if (at == npos) continue;
    const std::size_t from = at + needle.size();
    const std::size_t end = tag.find(quote, from);
    if (end == npos) continue;
    return tag.substr(from, end - from);
  }
  return std::nullopt;
}

// Removes the attribute in both quoting styles, then writes it once at the end of the tag. An
// empty value means removal only, which is how display and opacity are taken off.
std::string set_attribute(std::string tag, std::string_view name, std::string_view value) {
  for (char quote : {'"', '\''}) {
    const std::string needle = " " + std::string(name) + "=" + quote;
    while (true) {
      const std::size_t at = tag.find(needle);
      if (at == npos) break;
      const std::size_t close = tag.find(quote, at + needle.size());
      if (close == npos) break;
      // The erased range runs from the leading space through the closing quote, so neighbouring
      // attributes keep their own separating space.
      tag.erase(at, close + 1 - at);
    }
  }
  if (value.empty()) return tag;
  std::size_t insert = tag.rfind('>');
  if (insert == npos) return tag;
  // In a self-closing tag the attribute has to go before the slash.
  if (insert > 0 && tag[insert - 1] == '/') --insert;
  // `value` is source text, maybe from a value in single quotes: a double
  // quote in it would end the double-quoted value written here.
  std::string text(value);
  for (std::size_t at = text.find('"'); at != npos; at = text.find('"', at)) text.replace(at, 1, "&quot;");
  tag.insert(insert, " " + std::string(name) + "=\"" + text + "\"");
  return tag;
}

std::string_view opening_tag(std::string_view group) {
  const std::size_t gt = group.find('>');
  return gt == npos ? group : group.substr(0, gt + 1);
}

// Lets a style written with spaces around its colons be matched against fixed text.
std::string without_spaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Resumes behind the inserted text, so a replacement is never itself replaced within the same
  // pass.
  for (std::size_t at = text.find(from); at != npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// What all pieces of one document share. root_tag is a view into the source text, and the content
// offsets count from that text's start.
struct Frame {
  std::string_view root_tag;
  std::size_t content_start = 0;
  std::size_t content_end = 0;
  std::string defs;  // every definition block, joined with line breaks
};

std::optional<Frame> document_frame(std::string_view s) {
  const std::size_t root = find_open_tag(s, 0, "svg");
  if (root == npos) return std::nullopt;
  const std::size_t tag_stop = tag_end(s, root);
  // The last closing tag is used so that nested svg elements do not cut the content short. It must
  // lie behind the root tag; a self-closing root has none and gives no frame.
  const std::size_t close = s.rfind("</svg");
  if (close == npos || close < tag_stop) return std::nullopt;
  Frame frame;
  frame.root_tag = s.substr(root, tag_stop - root);
  frame.content_start = tag_stop;
  frame.content_end = close;
  const std::vector<std::string> blocks = collect_defs_and_styles(s, tag_stop, close);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) frame.defs += '\n';
    frame.defs += blocks[i];
  }
  return frame;
}

// Repeats the root tag whole, so namespaces, size and view box carry over and each piece keeps its
// position on the canvas. The extra 10 covers the nine fixed characters: two line breaks and the
// seven of the last line.
std::string piece_document(const Frame& frame, std::string_view body) {
  std::string out;
  out.reserve(frame.root_tag.size() + frame.defs.size() + body.size() + 10);
  out += platform::valid_utf8(frame.root_tag);
  out += '\n';
  out += platform::valid_utf8(frame.defs);
  out += '\n';
  out += platform::valid_utf8(body);
  out += "\n</svg>";
  return out;
}

}  // namespace

// Changes only the opening tag; what follows is appended untouched, so child elements keep their
// own display and opacity. It also accepts a bare opening tag, as splitByObject passes, and
// returns text without a closing bracket as it is.
std::string WexoLayerSVGSplitter::stripDisplayAndOpacity(std::string_view group) {
  const std::size_t gt = group.find('>');
  if (gt == npos) return std::string(group);
  std::string tag(group.substr(0, gt + 1));
  tag = set_attribute(std::move(tag), "display", "");
  tag = set_attribute(std::move(tag), "opacity", "");
  if (const std::optional<std::string_view> style = attribute_value(tag, "style")) {
    std::string kept;
    std::size_t from = 0;
    // An owned copy, so the parts cut from it do not depend on tag, which is rebuilt below.
    const std::string value(*style);
    // The last declaration may lack a semicolon: semi is then the length, and from becomes one
    // more than that, which ends the loop.
    while (from <= value.size()) {
      std::size_t semi = value.find(';', from);
      if (semi == npos) semi = value.size();
      const std::string_view part = std::string_view(value).substr(from, semi - from);
      from = semi + 1;
      if (part.empty()) continue;
      std::string_view property;
      // Takes the first non-empty stretch before a colon as the property name. "opacity: 0.5"
      // gives opacity and is dropped; "fill-opacity:0.5" gives fill-opacity and is kept.
      for (std::size_t p = 0; p < part.size();) {
        std::size_t colon = part.find(':', p);
        if (colon == npos) colon = part.size();
        if (colon > p) {
          property = trimmed(part.substr(p, colon - p));
          break;
        }
        p = colon + 1;
      }
      if (property == "display" || property == "opacity") continue;
      if (!kept.empty()) kept += ';';
      kept += part;
    }
    // If no declaration is left, kept is empty and the style attribute disappears altogether.
    tag = set_attribute(std::move(tag), "style", kept);
  }
  return tag + std::string(group.substr(gt + 1));
}

// Either the display attribute or the style can hide the group. An attribute with another value
// does not settle it, and the style is still consulted. Only the group's own tag counts, not its
// children.
bool WexoLayerSVGSplitter::isHiddenLayer(std::string_view group) {
  const std::string_view tag = opening_tag(group);
  if (const std::optional<std::string_view> display = attribute_value(tag, "display"); display && *display == "none")
    return true;
  if (const std::optional<std::string_view> style = attribute_value(tag, "style"))
    return without_spaces(*style).find("display:none") != npos;
  return false;
}

// The attribute is tried first, then the style; if neither holds a number the group is opaque.
// Values are clamped to 0 to 1, so 1.4 becomes 1.
double WexoLayerSVGSplitter::layerOpacity(std::string_view group) {
  const std::string_view tag = opening_tag(group);
  double value = 0;
  // The comparison of value with itself fails only for NaN, which clamp would pass through
  // unchanged.
  if (const std::optional<std::string_view> opacity = attribute_value(tag, "opacity");
      opacity && platform::parse_double(*opacity, &value) && value == value)
    return std::clamp(value, 0.0, 1.0);
  if (const std::optional<std::string_view> style = attribute_value(tag, "style")) {
    const std::string packed = without_spaces(*style);
    const std::size_t at = packed.find("opacity:");
    if (at != npos) {
      // Skips the eight characters of the search text, then takes digits and dots up to the first
      // other character: "opacity:0.5;fill:red" yields 0.5.
      const std::size_t from = at + 8;
      std::size_t end = from;
      while (end < packed.size() && (std::isdigit(static_cast<unsigned char>(packed[end])) || packed[end] == '.'))
        ++end;
      if (platform::parse_double(std::string_view(packed).substr(from, end - from), &value) && value == value)
        return std::clamp(value, 0.0, 1.0);
    }
  }
  return 1;
}

// Reads the text between the first title tag and the next closing tag. Searching without the
// opening bracket also finds a title with a namespace prefix. An empty title counts as none, so
// the caller falls back to a numbered name.
std::optional<std::string> WexoLayerSVGSplitter::layerTitle(std::string_view group) {
  const std::size_t open = group.find("title>");
  if (open == npos) return std::nullopt;
  const std::size_t from = open + 6;
  const std::size_t close = group.find("</", from);
  if (close == npos) return std::nullopt;
  std::string name = platform::valid_utf8(group.substr(from, close - from));
  replace_all(name, "&lt;", "<");
  replace_all(name, "&gt;", ">");
  replace_all(name, "&quot;", "\"");
  replace_all(name, "&apos;", "'");
  // The ampersand entity goes last. Decoded earlier, an escaped ampersand followed by "lt;" would
  // form a new entity and be decoded a second time.
  replace_all(name, "&amp;", "&");
  if (name.empty()) return std::nullopt;
  return name;
}

// Makes one piece per top-level group, in document order, which in SVG is bottom to top. Other
// top-level elements yield none. Nullopt means either no usable root or no groups.
std::optional<std::vector<WexoLayerSVGSplitter::LayerPiece>> WexoLayerSVGSplitter::splitByLayer(std::string_view svg) {
  const std::optional<Frame> frame = document_frame(svg);
  if (!frame) return std::nullopt;
  std::vector<LayerPiece> pieces;
  for (const Child& child : top_level_children(svg, frame->content_start, frame->content_end)) {
    if (child.name != "g") continue;
    const std::string_view text = svg.substr(child.start, child.end - child.start);
    LayerPiece piece;
    const std::optional<std::string> title = layerTitle(text);
    // The number counts the groups so far, titled or not: an untitled group after two titled ones
    // is Layer 3.
    piece.name = title ? *title : "Layer " + std::to_string(pieces.size() + 1);
    piece.visible = !isHiddenLayer(text);
    piece.opacity = layerOpacity(text);
    piece.renderSVG = piece_document(*frame, stripDisplayAndOpacity(text));
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) return std::nullopt;
  return pieces;
}

// Opens top-level groups by one level: each element inside becomes a piece wrapped in its group's
// tag, and an element outside any group becomes a piece by itself.
std::optional<std::vector<WexoLayerSVGSplitter::ObjectPiece>> WexoLayerSVGSplitter::splitByObject(
    std::string_view svg) {
  const std::optional<Frame> frame = document_frame(svg);
  if (!frame) return std::nullopt;
  // Descriptive elements draw nothing, so they give no object.
  const auto skipped = [](const std::string& name) { return name == "title" || name == "desc" || name == "metadata"; };
  std::vector<ObjectPiece> pieces;
  // The element is passed separately from the body because a grouped body begins with the wrapper,
  // and the name would then come from the group's id.
  const auto add = [&](std::string_view element, std::string body, bool visible, double opacity) {
    ObjectPiece piece;
    piece.visible = visible;
    piece.opacity = opacity;
    const std::optional<std::string_view> id = attribute_value(opening_tag(element), "id");
    piece.name = id && !id->empty() ? platform::valid_utf8(*id) : "Object " + std::to_string(pieces.size() + 1);
    piece.renderSVG = piece_document(*frame, body);
    pieces.push_back(std::move(piece));
  };
  for (const Child& child : top_level_children(svg, frame->content_start, frame->content_end)) {
    // These blocks are already part of each piece through the frame.
    if (child.name == "defs" || child.name == "style") continue;
    const std::string_view text = svg.substr(child.start, child.end - child.start);
    if (child.name == "g") {
      const std::size_t open_end = tag_end(svg, child.start);
      const std::string_view open_tag = svg.substr(child.start, open_end - child.start);
      // The wrapper keeps the group's transform and inherited styling, so the element renders as
      // it did inside the group.
      const std::string wrapper = stripDisplayAndOpacity(open_tag);
      const bool visible = !isHiddenLayer(open_tag);
      const double opacity = layerOpacity(open_tag);
      // The range includes the group's own closing tag, which comes last and only lowers the depth
      // to -1 once the inner elements are collected. A self-closing group gives an empty range and
      // no pieces.
      for (const Child& inner : top_level_children(svg, open_end, child.end)) {
        if (skipped(inner.name)) continue;
        const std::string_view inner_text = svg.substr(inner.start, inner.end - inner.start);
        add(inner_text, wrapper + "\n" + std::string(inner_text) + "\n</g>", visible, opacity);
      }
    } else if (!skipped(child.name)) {
      // Nothing was stripped from this element, so its own display and opacity act when it is
      // rendered; the neutral values keep them from being applied twice.
      add(text, std::string(text), true, 1);
    }
  }
  if (pieces.empty()) return std::nullopt;
  return pieces;
}

}  // namespace phototiff
