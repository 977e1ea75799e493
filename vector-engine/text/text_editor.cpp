// The text editor's model: reading an element, boundaries and lines, and
// writing point text and text on a path back.

#include "vector-engine/text/text_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/styled_runs.h"
#include "vector-engine/text/text_element_edits.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_threads.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

constexpr double kDefaultLeading = 19.2;

bool has_attr(const Node& node, const char* name) { return node.find_attr(name) != nullptr; }

bool is_tspan(const Node& node) { return node.type == NodeType::element && node.kind == ElementKind::tspan; }

// A tspan without "x" and "y" that carries only style properties.
bool is_unplaced_style_span(const Node& node) {
  return is_tspan(node) && !has_attr(node, "x") && !has_attr(node, "y") && is_style_span(node);
}

std::string first_text_decoded(const Node& span) {
  for (const Node& child : span.children) {
    if (child.type == NodeType::text) return decode_char_refs(child.text);
  }
  return {};
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Every run of blanks one space, none at either end.
std::string collapsed_blanks(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// Text gathered from the children of an element, with the styles of the
// pieces that had one.
struct StyledText {
  struct Segment {
    std::size_t begin;
    std::size_t end;
    StyleMap style;
  };
  std::string content;
  std::vector<Segment> segments;  // in byte order, styled pieces only

  void add(const std::string& text, StyleMap style) {
    if (text.empty()) return;
    if (!style.empty()) segments.push_back({content.size(), content.size() + text.size(), std::move(style)});
    content += text;
  }
  void add_span(const Node& span, double inherited) { add(first_text_decoded(span), span_style(span, inherited)); }
};

// One piece of point text in reading order.
struct PointPiece {
  bool starts_line = false;    // a placed tspan begins a line here
  const Node* node = nullptr;  // a text child or a tspan along the line
  std::string text;            // else: a blank between two pieces of a line
  const Node* line = nullptr;  // the placed tspan, where one begins a line
};

// The style keys that carry a continuing span's offset: not character
// styles, kept only so that write-back gives the span its offset again.
constexpr const char* kShiftKeys[] = {"dx", "dy"};

// The placing attributes of a line's tspan, as read, when the editor's own
// placing (its "x" and y + i × leading) would move it: it is shifted by its
// own offset or carries no "y". Empty otherwise.
std::vector<std::pair<std::string, std::string>> own_place(const Node& line) {
  std::vector<std::pair<std::string, std::string>> place;
  if (has_attr(line, "y") && !has_attr(line, "dx") && !has_attr(line, "dy")) return place;
  for (const char* name : {"x", "y", "dx", "dy"}) {
    if (const Attr* a = line.find_attr(name)) place.emplace_back(name, a->value);
  }
  return place;
}

// One number, not a list of positions for each character.
bool single_value(const Node& node, std::string_view name) {
  const Attr* a = node.find_attr(name);
  return a == nullptr || trim_blanks(a->value).find_first_of(" \t\n\r,") == std::string_view::npos;
}

bool places_line(const Node& node) { return is_tspan(node) && (has_attr(node, "x") || has_attr(node, "y")); }

// A tspan along its line: style properties, and at most an offset that
// shifts its characters.
bool is_continuing_span(const Node& node) {
  if (!is_tspan(node) || places_line(node)) return false;
  if (!has_attr(node, "dx") && !has_attr(node, "dy")) return is_style_span(node);
  if (!single_value(node, "dx") || !single_value(node, "dy")) return false;
  Node bare = node;
  std::erase_if(bare.attrs, [](const Attr& a) { return local_name(a.qname) == "dx" || local_name(a.qname) == "dy"; });
  return is_style_span(bare);
}

// The blank as SVG shows it between two words of one line.
std::string shown_blank(std::string_view blank, bool preserve) { return std::string(preserve ? blank.size() : 1, ' '); }

// Appends the children of `parent` (the text element or one placed line);
// false for a structure the editor does not write back. Blanks are kept
// only between two pieces of one line: indentation around lines is not text.
bool gather_line_children(const Node& parent, bool with_lines, bool preserve, bool top, bool& line_has_text,
                          std::vector<PointPiece>& out) {
  const std::vector<Node>& kids = parent.children;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Node& child = kids[i];
    if (child.type == NodeType::text) {
      const std::string decoded = decode_char_refs(child.text);
      if (with_lines && is_blank(decoded)) {
        const bool last = i + 1 == kids.size();
        const bool before_line = !last && places_line(kids[i + 1]);
        if (!line_has_text || last || before_line) continue;
        out.push_back({false, nullptr, shown_blank(decoded, preserve)});
        continue;
      }
      out.push_back({false, &child, {}});
      line_has_text = line_has_text || !decoded.empty();
      continue;
    }
    if (top && places_line(child)) {
      if (!single_value(child, "x") || !single_value(child, "y") || !single_value(child, "dx") ||
          !single_value(child, "dy") || has_attr(child, "rotate")) {
        return false;
      }
      out.push_back({true, nullptr, {}, &child});
      line_has_text = false;
      if (!gather_line_children(child, with_lines, preserve, false, line_has_text, out)) return false;
      continue;
    }
    if (!is_continuing_span(child)) return false;
    out.push_back({false, &child, {}});
    line_has_text = line_has_text || !first_text_decoded(child).empty();
  }
  return true;
}

bool point_text_pieces(const Node& text, std::vector<PointPiece>& out) {
  const bool with_lines = std::any_of(text.children.begin(), text.children.end(),
                                      [](const Node& c) { return places_line(c); });
  const bool preserve = text.attr("xml:space") == "preserve";
  bool line_has_text = false;
  return gather_line_children(text, with_lines, preserve, true, line_has_text, out);
}

// One map per character: the style of the piece holding its first byte.
std::vector<StyleMap> styles_by_character(const StyledText& reading, const std::vector<std::size_t>& boundaries) {
  std::vector<StyleMap> styles(boundaries.empty() ? 0 : boundaries.size() - 1);
  std::size_t seg = 0;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    while (seg < reading.segments.size() && reading.segments[seg].end <= boundaries[i]) ++seg;
    if (seg < reading.segments.size() && reading.segments[seg].begin <= boundaries[i]) {
      styles[i] = reading.segments[seg].style;
    }
  }
  return styles;
}

}  // namespace

TextEditor::TextEditor(Scene& scene_in, std::uint64_t id) : scene(scene_in), node_id(id) { reloadFromModel(); }

TextEditor::~TextEditor() { flush(); }

const Node* TextEditor::element() const { return scene.find(node_id); }

double TextEditor::base_font_size() const {
  const Node* text = element();
  const double size = text != nullptr ? text->num_attr("font-size", 16) : 16;
  return size > 0 ? size : 16;
}

void TextEditor::flush() {
  if (!tx) return;
  scene.commit(*tx);
  tx.reset();
}

void TextEditor::ensure_tx() {
  if (!tx) tx.emplace(scene.begin("Text", false));
}

// ---- reading ----

void TextEditor::reloadFromModel() {
  text_path_id = 0;
  editable = multiline = is_area = on_path = false;
  content.clear();
  char_styles.clear();
  saved_char_styles.clear();
  previewing = false;
  has_goal_x = false;
  thread_head_id = 0;
  thread_prefix.clear();
  own_line_places.clear();
  const Node* text = element();
  if (text == nullptr || text->type != NodeType::element || text->kind != ElementKind::text) {
    rebuild_boundaries();
    return;
  }

  const Node* path = nullptr;
  bool disqualified = false;
  for (const Node& child : text->children) {
    if (child.type == NodeType::element) {
      const std::string_view name = local_name(child.tag);
      if ((name != "textPath" && name != "textpath") || path != nullptr) disqualified = true;
      else path = &child;
    } else if (child.type == NodeType::text && !is_blank(decode_char_refs(child.text))) {
      disqualified = true;
    }
    if (disqualified) break;
  }
  if (!disqualified && path != nullptr) {
    read_path_text(*path);
  } else if (text->find_attr("data-wexo-area") != nullptr) {
    editable = is_area = true;
    if (const Attr* story = text->find_attr("data-wexo-text")) {
      content = decode_char_refs(story->value);
    } else {
      bool first = true;
      for (const Node& child : text->children) {
        // Words written straight in the element (a file not saved here)
        // are part of the story too, with SVG's blanks collapsed, or the
        // first reflow would drop them.
        if (child.type == NodeType::text) {
          const std::string words = collapsed_blanks(decode_char_refs(child.text));
          if (words.empty()) continue;
          if (!first) content += ' ';
          content += words;
          first = false;
          continue;
        }
        if (!is_tspan(child)) continue;
        const auto it = std::find_if(child.children.begin(), child.children.end(),
                                     [](const Node& n) { return n.type == NodeType::text; });
        if (it == child.children.end()) continue;
        if (!first) content += ' ';
        content += decode_char_refs(it->text);
        first = false;
      }
    }
    rebuild_boundaries();
    load_char_styles();
    // Each frame holds the story from its own first character on: the head's
    // story ends with this frame's.
    if (const std::uint64_t head = thread_head(scene, node_id); head != node_id) {
      const Node* head_node = scene.find(head);
      const std::string story = head_node != nullptr ? decode_char_refs(head_node->attr("data-wexo-text")) : "";
      if (story.size() >= content.size() && story.compare(story.size() - content.size(), content.size(), content) == 0) {
        thread_head_id = head;
        thread_prefix = story.substr(0, story.size() - content.size());
      }
    }
  } else {
    read_point_text(*text);
  }
  anchor = caret = 0;
}

void TextEditor::read_path_text(const Node& path) {
  editable = on_path = true;
  text_path_id = path.id;
  const double inherited = base_font_size();
  StyledText reading;
  bool flattened = false;
  for (const Node& child : path.children) {
    if (is_unplaced_style_span(child)) {
      reading.add_span(child, inherited);
    } else if (child.type == NodeType::text) {
      reading.add(decode_char_refs(child.text), {});
    } else {
      flattened = true;
      break;
    }
  }
  if (flattened) {
    reading = {};
    gather_story(path, reading.content);
  }
  content = std::move(reading.content);
  rebuild_boundaries();
  if (!reading.segments.empty()) char_styles = styles_by_character(reading, boundaries);
}

void TextEditor::read_point_text(const Node& text) {
  // Lines are the text chunks of SVG's layout: a tspan with "x" or "y"
  // starts one where it says (its "dy" shifts it); a tspan without either
  // goes on along the line it is in.
  std::vector<PointPiece> pieces;
  if (!point_text_pieces(text, pieces)) {
    rebuild_boundaries();
    return;
  }
  const bool any_line = std::any_of(pieces.begin(), pieces.end(), [](const PointPiece& p) { return p.starts_line; });
  std::size_t spans = 0;
  std::size_t texts = 0;
  for (const PointPiece& piece : pieces) {
    if (piece.node == nullptr) continue;
    if (is_tspan(*piece.node)) ++spans;
    else ++texts;
  }
  // Two bare texts side by side are not one the editor writes.
  if (!any_line && spans == 0 && texts > 1) {
    rebuild_boundaries();
    return;
  }

  const double inherited = base_font_size();
  StyledText reading;
  bool begun = false;
  std::size_t line = 0;
  for (const PointPiece& piece : pieces) {
    if (piece.starts_line) {
      if (begun) {
        reading.add("\n", {});
        ++line;
      }
      begun = true;
      std::vector<std::pair<std::string, std::string>> place = own_place(*piece.line);
      if (!place.empty()) {
        own_line_places.resize(line + 1);
        own_line_places[line] = std::move(place);
      }
      continue;
    }
    begun = true;
    if (piece.node == nullptr) {
      reading.add(piece.text, {});
    } else if (is_tspan(*piece.node)) {
      StyleMap style = span_style(*piece.node, inherited);
      for (const char* key : kShiftKeys) {
        if (const Attr* a = piece.node->find_attr(key); a != nullptr && !trim_blanks(a->value).empty()) {
          style[key] = std::string(trim_blanks(a->value));
        }
      }
      reading.add(first_text_decoded(*piece.node), std::move(style));
    } else {
      reading.add(decode_char_refs(piece.node->text), {});
    }
  }
  editable = true;
  content = std::move(reading.content);
  rebuild_boundaries();
  if (!reading.segments.empty()) char_styles = styles_by_character(reading, boundaries);
}

// ---- boundaries and lines ----

void TextEditor::rebuild_boundaries() {
  boundaries.clear();
  boundaries.reserve(content.size() + 1);
  for (std::size_t p = 0; p < content.size(); p += utf8_char_length(content, p)) boundaries.push_back(p);
  boundaries.push_back(content.size());
  anchor = std::min(anchor, count());
  caret = std::min(caret, count());
  rebuild_lines();
}

void TextEditor::rebuild_lines() {
  line_starts.assign(1, 0);
  for (std::size_t i = 0; i < count(); ++i) {
    if (boundaries[i + 1] - boundaries[i] == 1 && content[boundaries[i]] == '\n') line_starts.push_back(i + 1);
  }
  multiline = line_starts.size() > 1;
}

TextEditor::LineSpan TextEditor::line_range(std::size_t line) const {
  if (line_starts.empty()) return {};
  line = std::min(line, line_starts.size() - 1);
  const std::size_t start = line_starts[line];
  const std::size_t end = line + 1 < line_starts.size() ? line_starts[line + 1] - 1 : count();
  return {start, end >= start ? end - start : 0};
}

std::size_t TextEditor::focus_line(std::size_t pos) const {
  pos = std::min(pos, count());
  if (line_starts.empty() || pos < line_starts.front()) return 0;
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), pos);
  return static_cast<std::size_t>(after - line_starts.begin()) - 1;
}

std::size_t TextEditor::caret_x(std::size_t pos) const {
  if (line_starts.empty()) return pos;
  const std::size_t start = line_starts[focus_line(pos)];
  return pos < start ? 0 : pos - start;
}

std::size_t TextEditor::byte_offset(std::size_t i) const {
  return i < boundaries.size() ? boundaries[i] : content.size();
}

std::size_t TextEditor::index_at_byte(std::size_t b) const {
  if (boundaries.empty()) return 0;
  const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), b);
  const std::size_t i = after == boundaries.begin() ? 0 : static_cast<std::size_t>(after - boundaries.begin()) - 1;
  return std::min(i, count());
}

std::size_t TextEditor::char_at_byte(std::size_t b) const {
  const std::size_t i = index_at_byte(b);
  return count() > 0 ? std::min(i, count() - 1) : 0;
}

std::size_t TextEditor::utf16_offset(std::size_t i) const { return utf16_units(content, 0, byte_offset(i)); }

std::size_t TextEditor::paragraph_of(std::size_t i) const {
  if (!boundaries.empty()) i = std::min(i, boundaries.size() - 1);
  const std::size_t end = byte_offset(i);
  return static_cast<std::size_t>(std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

void TextEditor::metrics_forward(const std::vector<std::size_t>& table) {
  if (table.empty() || table.front() != 0 || table.back() != content.size()) return;
  for (std::size_t k = 1; k < table.size(); ++k) {
    if (table[k] <= table[k - 1]) return;
  }
  if (!char_styles.empty()) {
    // Styles belong to the old characters: each new character keeps the
    // style of the old one that starts it.
    std::vector<StyleMap> regrouped(table.size() - 1);
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
      const std::size_t old = char_at_byte(table[i]);
      if (old < char_styles.size()) regrouped[i] = char_styles[old];
    }
    char_styles = std::move(regrouped);
    clear_styles_when_plain();
  }
  boundaries = table;
  anchor = std::min(anchor, count());
  caret = std::min(caret, count());
  rebuild_lines();
}

double TextEditor::line_leading() const {
  const Node* text = element();
  if (text == nullptr) return kDefaultLeading;
  double size = 0;
  if (!parse_leading_number(text->attr("font-size"), &size)) size = 0;
  const double base = size != 0 ? std::round(1.2 * size * 100.0) / 100.0 : kDefaultLeading;
  const std::string leading = text->attr("data-wexo-leading");
  if (leading.empty() || leading == "auto") return base;
  double value = 0;
  if (!parse_leading_number(leading, &value) || value == 0) return base;
  return value;
}

// ---- writing ----

void TextEditor::append_runs(Node& line, std::size_t first, std::size_t end) const {
  StyledRunState run;
  run.line = &line;
  run.base_size = base_font_size();
  std::size_t run_first = first;
  // A continuing span's offset goes on the first run of its characters
  // only: a style change inside the span must not shift it twice.
  const auto flush = [&] {
    if (!run.open) return;
    const bool shifted = std::any_of(std::begin(kShiftKeys), std::end(kShiftKeys),
                                     [&](const char* key) { return run.style.contains(key); });
    const std::size_t before = line.children.size();
    flush_styled_run(run);
    if (!shifted || line.children.size() != before + 1) return;
    const StyleMap* previous = run_first > 0 ? &style_ref(run_first - 1) : nullptr;
    for (const char* key : kShiftKeys) {
      const auto it = run.style.find(key);
      if (it == run.style.end()) continue;
      const auto same = previous != nullptr ? previous->find(key) : StyleMap::const_iterator{};
      if (previous != nullptr && same != previous->end() && same->second == it->second) continue;
      line.children.back().attrs.push_back(make_attr(key, it->second));
    }
  };
  for (std::size_t i = first; i < end && i < count(); ++i) {
    const StyleMap& style = style_ref(i);
    std::string signature = style_signature(style);
    if (run.open && signature != run.signature) flush();
    if (!run.open) {
      run.open = true;
      run.signature = std::move(signature);
      run.style = style;
      run_first = i;
    }
    run.text.append(content, boundaries[i], boundaries[i + 1] - boundaries[i]);
  }
  flush();
}

std::size_t TextEditor::insert_runs(std::uint64_t parent_id, std::size_t index, std::size_t first, std::size_t end) {
  Node holder;
  append_runs(holder, first, end);
  for (Node& child : holder.children) tx->insert(parent_id, index++, std::move(child));
  bind_prefix_for_swatches();
  return index;
}

void TextEditor::bind_prefix_for_swatches() {
  const bool swatches = std::any_of(char_styles.begin(), char_styles.end(), [](const StyleMap& style) {
    auto it = style.find("fsw");
    return it != style.end() && !it->second.empty();
  });
  if (swatches) tx->bind_editor_prefix();
}

void TextEditor::write_back() {
  if (!tx || !tx->open) return;
  const Node* text = element();
  if (text == nullptr) return;
  if (is_area) {
    write_area_layout();
    return;
  }
  if (on_path) {
    if (scene.find(text_path_id) == nullptr) return;
    remove_children(scene, *tx, text_path_id);
    if (has_runs()) insert_runs(text_path_id, 0, 0, count());
    else if (!content.empty()) tx->insert(text_path_id, 0, make_text_node(xml_escape(content)));
    return;
  }

  const bool had_char_styles = has_attr(*text, "data-wexo-charstyles");
  const bool had_story = has_attr(*text, "data-wexo-text");
  const double x = text->num_attr("x", 0);
  const double y = text->num_attr("y", 0);
  remove_children(scene, *tx, node_id);
  if (had_char_styles) tx->set_attr(node_id, "data-wexo-charstyles", std::nullopt);
  if (!multiline) {
    if (had_story) tx->set_attr(node_id, "data-wexo-text", std::nullopt);
    if (has_runs()) insert_runs(node_id, 0, 0, count());
    else if (!content.empty()) tx->insert(node_id, 0, make_text_node(xml_escape(content)));
    return;
  }

  tx->set_attr(node_id, "data-wexo-text", xml_escape(content));
  const double leading = line_leading();
  const bool styled = has_runs();
  std::size_t begin = 0;
  for (std::size_t i = 0;; ++i) {
    std::size_t end = content.find('\n', begin);
    if (end == std::string::npos) end = content.size();
    // A line the file placed by its own offset keeps that place, so the
    // other lines stand where they stood after an edit of one.
    std::vector<std::pair<std::string, std::string>> place;
    if (i < own_line_places.size()) place = own_line_places[i];
    if (place.empty()) place = {{"x", format_2dp(x)}, {"y", format_2dp(y + static_cast<double>(i) * leading)}};
    place.emplace_back("xml:space", "preserve");
    Node line = make_container_element("tspan", place);
    if (styled) append_runs(line, index_at_byte(begin), index_at_byte(end));
    else if (end > begin) line.children.push_back(make_text_node(xml_escape(content.substr(begin, end - begin))));
    tx->insert(node_id, i, std::move(line));
    if (end >= content.size()) break;
    begin = end + 1;
  }
  if (styled) bind_prefix_for_swatches();
}

}  // namespace svgscene
