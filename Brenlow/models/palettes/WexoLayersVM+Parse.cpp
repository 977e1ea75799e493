// The Layers palette's reading of the document text: one row per element
// with an id, each with a standalone SVG thumbnail. The engine's own reader
// builds the tree, so element markup is written back exactly as the document
// holds it and layers are named as the engine names them.

#include <algorithm>
#include <cctype>
#include <set>

#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "platform/numbers.h"
#include "platform/utf8.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace brenlow {

namespace {

using svgscene::Attr;
using svgscene::Node;

// The base of the namespaces the repair declares for undeclared prefixes.
constexpr std::string_view kRepairNamespaceBase = "http://korvi.org/ns/";
// A group with this id is skipped twice: parseLayers does not list it as a layer, and parse_object
// gives it no row when it is nested.
constexpr std::string_view kGuidesLayerId = "wexo_guides_layer";

std::string local_name(const Node& node) { return std::string(svgscene::local_name(node.tag)); }

// Namespace declarations are no attributes of the element.
bool is_declaration(const Attr& a) { return a.qname == "xmlns" || a.qname.starts_with("xmlns:"); }

// The attribute with exactly this name, without a prefix.
const Attr* plain_attribute(const Node& node, std::string_view name) {
  for (const Attr& a : node.attrs) {
    if (a.qname == name) return &a;
  }
  return nullptr;
}

// A missing attribute and an empty one both read as an empty string here; callers that must tell
// them apart ask has_attribute first.
std::string attribute(const Node& node, std::string_view name) {
  const Attr* a = plain_attribute(node, name);
  return a ? a->value : std::string();
}

bool has_attribute(const Node& node, std::string_view name) { return plain_attribute(node, name) != nullptr; }

// The pointers lead into `node.children`, so they hold only while the tree lives and its child
// lists stay unchanged.
std::vector<const Node*> element_children(const Node& node) {
  std::vector<const Node*> out;
  for (const Node& child : node.children) {
    if (child.type == svgscene::NodeType::element) out.push_back(&child);
  }
  return out;
}

std::string trimmed(std::string_view text, bool lower = true) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string out(text);
  if (lower) {
    // The cast matters: std::tolower is undefined for a negative char, which bytes of non-ASCII
    // text can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::vector<std::string> split_nonempty(const std::string& text, char at) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The bound is inclusive because the last step sets `start` to size + 1, which ends the loop.
  // Empty pieces are dropped, so "a;;b;" gives "a" and "b".
  while (start <= text.size()) {
    std::size_t end = text.find(at, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The declaration's name and value, when it splits into exactly two
// non-empty parts at its first colon.
std::optional<std::pair<std::string, std::string>> declaration(const std::string& piece) {
  const std::size_t colon = piece.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string name = piece.substr(0, colon), value = piece.substr(colon + 1);
  // Emptiness is tested before trimming. Later colons belong to the value: "a:b:c" gives "a" and
  // "b:c".
  if (name.empty() || value.empty()) return std::nullopt;
  return std::make_pair(trimmed(name, false), trimmed(value, false));
}

// The display and visibility attributes are checked first, then the style declarations; one match
// is enough. Only the element's own state counts, while parse_object hands the state of enclosing
// groups down separately.
bool element_is_hidden(const Node& node) {
  if (trimmed(attribute(node, "display")) == "none") return true;
  const std::string visibility = trimmed(attribute(node, "visibility"));
  if (visibility == "hidden" || visibility == "collapse") return true;
  // Lowercased as a whole here because declaration() trims its parts without changing their case.
  const std::string style = trimmed(attribute(node, "style"));
  if (style.empty()) return false;
  for (const std::string& piece : split_nonempty(style, ';')) {
    const auto decl = declaration(piece);
    if (!decl) continue;
    if (decl->first == "display" && decl->second == "none") return true;
    if (decl->first == "visibility" && (decl->second == "hidden" || decl->second == "collapse")) return true;
  }
  return false;
}

bool element_is_locked(const Node& node) {
  for (const Attr& a : node.attrs) {
    // A declaration such as xmlns:locked must not pass for a lock attribute through its local
    // name.
    if (is_declaration(a)) continue;
    const std::string name = trimmed(svgscene::local_name(a.qname));
    const std::string value = trimmed(a.value);
    if (name == "locked" && (value == "1" || value == "true")) return true;
    // These two names count only without a prefix and only with "true", whereas `locked` is
    // accepted under any prefix and also as "1".
    if (a.qname.find(':') == std::string::npos && (name == "data-wexo-locked" || name == "data-locked") &&
        value == "true") {
      return true;
    }
  }
  return false;
}

// A copy drawn as if shown: its own display and visibility dropped.
std::string visible_markup(const Node& node) {
  // The edits go to a copy because the parsed tree is const and is written out again for the
  // layer's thumbnail, where the element stays hidden.
  Node copy = node;
  const auto drop = [&copy](std::string_view name) {
    const auto it = std::find_if(copy.attrs.begin(), copy.attrs.end(), [&](const Attr& a) { return a.qname == name; });
    if (it != copy.attrs.end()) copy.attrs.erase(it);
  };
  drop("display");
  drop("visibility");
  if (const std::string style = attribute(copy, "style"); !style.empty()) {
    std::string kept;
    // The style is rebuilt from the pieces that stay: "display:none;fill:red" becomes "fill:red".
    // A piece that declaration() rejects, such as "display:" without a value, is kept as it
    // stands.
    for (const std::string& piece : split_nonempty(style, ';')) {
      const std::size_t colon = piece.find(':');
      if (colon != std::string::npos) {
        const std::string name = trimmed(piece.substr(0, colon));
        if (declaration(piece) && (name == "display" || name == "visibility")) continue;
      }
      if (!kept.empty()) kept += ";";
      kept += piece;
    }
    drop("style");
    // The rebuilt style goes to the end of the attribute list; when nothing was kept, the element
    // is left without a style.
    if (!kept.empty()) copy.attrs.push_back(svgscene::make_attr("style", kept));
  }
  return svgscene::to_xml(copy);
}

// The first attribute in order whose local name is one of `names` and whose
// value is not empty.
std::optional<std::string> first_attribute_value(const Node& node, const std::vector<std::string>& names) {
  for (const Attr& a : node.attrs) {
    if (is_declaration(a)) continue;
    const std::string_view name = svgscene::local_name(a.qname);
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    if (!a.value.empty()) return a.value;
  }
  return std::nullopt;
}

bool name_start(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool name_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; }
// The characters that can stand directly before a tag or attribute name: "<" before an opening
// tag, "/" in a closing one, and white space before an attribute.
bool name_boundary(unsigned char c) { return c == '<' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The prefixes a text declares and those its names use ("xml" aside).
struct PrefixScan {
  // scan_prefixes only adds to these sets, so several texts can be gathered into one scan.
  std::set<std::string> declared, used;
};

// A single pass over characters, without building a tree: after each boundary character it reads a
// name and looks for a colon. In `<a:b c:d="1">` the "<" leads to the used prefix "a" and the
// space to "c".
void scan_prefixes(std::string_view text, PrefixScan* scan) {
  const std::size_t n = text.size();
  auto read_name = [&](std::size_t at) {
    std::size_t end = at;
    // When no name starts at `at`, the result equals `at`, which is how the callers recognise an
    // empty name.
    if (end < n && name_start(static_cast<unsigned char>(text[end]))) {
      ++end;
      while (end < n && name_char(static_cast<unsigned char>(text[end]))) ++end;
    }
    return end;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!name_boundary(static_cast<unsigned char>(text[i]))) continue;
    const std::size_t start = i + 1;
    const std::size_t end = read_name(start);
    if (end == start || end >= n || text[end] != ':') continue;
    const std::string_view prefix = text.substr(start, end - start);
    if (prefix == "xmlns") {
      // For a declaration the prefix is the name after the colon, so `xmlns:a="..."` records "a".
      // It counts only when white space or "=" follows the name.
      const std::size_t after = read_name(end + 1);
      if (after > end + 1 && after < n &&
          (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' || text[after] == '\r' ||
           text[after] == '=')) {
        scan->declared.emplace(text.substr(end + 1, after - end - 1));
      }
    } else if (prefix != "xml") {
      scan->used.emplace(prefix);
    }
    // Leaves `i` on the colon; the loop's own increment then moves past it.
    i = end;
  }
}

// The text with a declaration, after its first "<svg", of each prefix used
// and not declared.
std::string with_declarations(const std::string& text, const PrefixScan& scan) {
  std::string declarations;
  // The set is sorted, so the same scan gives the same declarations in the same order. With "a"
  // and "b" used and only "b" declared, a single declaration for "a" is added.
  for (const std::string& prefix : scan.used) {
    if (scan.declared.count(prefix)) continue;
    declarations += " xmlns:" + prefix + "=\"" + std::string(kRepairNamespaceBase) + prefix + "\"";
  }
  const std::size_t svg = text.find("<svg");
  if (declarations.empty() || svg == std::string::npos) return text;
  std::string out = text;
  // The offset 4 is the length of "<svg", which puts the declarations right behind the tag name
  // and before the attributes already there.
  out.insert(svg + 4, declarations);
  return out;
}

// A thumbnail document; `defs_scan` is the scan of `defs`, made once for
// every thumbnail of a parse.
std::string thumbnail_with(std::string_view content, std::string_view viewBox, std::string_view defs,
                           const PrefixScan& defs_scan) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"";
  out += svgscene::kEditorNamespaceUri;
  out += "\" viewBox=\"";
  out += viewBox;
  out += "\">";
  // The definitions travel with each thumbnail so that content referring to them by id finds its
  // target inside the same document.
  out += defs;
  out += content;
  out += "</svg>";
  // Markup cut from its document loses the declarations of its own
  // prefixes; a thumbnail must read on its own.
  PrefixScan scan = defs_scan;
  // The header written above declares these two but is not scanned itself; without this line a
  // second declaration of the same prefix could be inserted, which XML forbids.
  scan.declared.insert({"xlink", "se"});
  scan_prefixes(content, &scan);
  return with_declarations(out, scan);
}


// Filled by parseLayers before the first row is built and only read from then on. `boxes` and
// `meshes` point at the caller's maps and are dereferenced without a null check, so both must be
// set first. `viewBox` is the whole document's and serves where an object has no usable box of its
// own.
struct ParseState {
  std::string viewBox;
  std::string defs;
  PrefixScan defs_prefixes;
  std::set<std::string> frame_ids;
  std::map<std::string, std::string> frames;  // text id -> frame markup
  const std::map<std::string, std::vector<double>>* boxes = nullptr;
  const std::map<std::string, std::string>* meshes = nullptr;
};

// Appends the previews of all descendants in document order. Elements without an id are still
// descended into, since a preview may belong to something below them.
void collect_mesh(const Node& node, const ParseState& state, std::string* out) {
  for (const Node* child : element_children(node)) {
    if (has_attribute(*child, "id")) {
      if (auto it = state.meshes->find(attribute(*child, "id")); it != state.meshes->end()) *out += it->second;
    }
    collect_mesh(*child, state, out);
  }
}

std::string mesh_preview_markup(const Node& node, const ParseState& state) {
  // With no previews at all, the walk over the subtree is spared; this runs for each row and for
  // each child of a layer.
  if (state.meshes->empty()) return {};
  std::string out;
  if (auto it = state.meshes->find(attribute(node, "id")); it != state.meshes->end()) out += it->second;
  collect_mesh(node, state, &out);
  return out;
}

// Builds the row of one element and, for a plain group, the rows below it by recursion. When an
// element gives no row, nothing below it does either, because the refusal comes before the
// children are visited.
std::optional<WexoLayerObject> parse_object(const Node& node, bool parent_hidden, bool parent_locked,
                                            const ParseState& state) {
  const std::string name = local_name(node);
  if (name == "title" || name == "desc") return std::nullopt;
  const std::string id = attribute(node, "id");
  // A frame is drawn as part of its area text's thumbnail, so it gets no row of its own.
  if (id.empty() || id == kGuidesLayerId || state.frame_ids.count(id)) return std::nullopt;
  WexoLayerObject row;
  row.id = id;
  const bool hidden = element_is_hidden(node);
  const bool locked = element_is_locked(node);
  // A hidden element would give a blank thumbnail, so it is drawn as if shown; `row.visible` still
  // reports the hidden state.
  std::string content = hidden ? visible_markup(node) : svgscene::to_xml(node);
  // Tested before the tag, so a `g` carrying this attribute becomes a leaf row. The frame's markup
  // goes in front of the text's, which draws the frame beneath it. `pair_id` is set only if a
  // frame was found, with a leading "#" removed: "#f1" becomes "f1".
  if (std::string shape = attribute(node, "data-wexo-area-shape"); !shape.empty()) {
    const auto frame = state.frames.find(id);
    const std::string frame_markup = frame == state.frames.end() ? std::string() : frame->second;
    if (!frame_markup.empty()) row.pair_id = shape.front() == '#' ? shape.substr(1) : shape;
    content = frame_markup + content;
    row.label = "Area Text";
  } else if (node.tag == "g") {
    for (const Node* child : element_children(node)) {
      // The flags gather on the way down, apart from the row's own state: a plain path in a hidden
      // group has `visible` true and `parent_hidden` true.
      if (auto sub = parse_object(*child, hidden || parent_hidden, locked || parent_locked, state)) {
        row.children.push_back(std::move(*sub));
      }
    }
    // SVG paints later elements over earlier ones; reversing the list puts the topmost object
    // first.
    std::reverse(row.children.begin(), row.children.end());
    row.isGroup = true;
    row.label = first_attribute_value(node, {"data-name"});
    // Two separate calls give data-name precedence over label wherever each stands among the
    // attributes.
    if (!row.label) row.label = first_attribute_value(node, {"label"});
  }
  // Appended last, so the previews are drawn over the element's own markup.
  content += mesh_preview_markup(node, state);
  const std::string box = WexoLayersVM::paddedViewBox(id, *state.boxes).value_or(state.viewBox);
  row.thumb_svg = thumbnail_with(content, box, state.defs, state.defs_prefixes);
  row.tag = node.tag;
  row.visible = !hidden;
  row.locked = locked;
  row.parent_hidden = parent_hidden;
  row.parent_locked = parent_locked;
  return row;
}

// Every element below `node` (not `node` itself) naming the text element it
// frames, in document order.
void find_area_frames(const Node& node, ParseState* state) {
  // Runs over the whole tree before any row is built, since a frame may come after its text or sit
  // in another layer. The stored text id loses its leading "#" so that it matches the plain id
  // parse_object looks up.
  for (const Node* frame : element_children(node)) {
    if (has_attribute(*frame, "data-wexo-area-text")) {
      const std::string id = attribute(*frame, "id");
      std::string text_id = attribute(*frame, "data-wexo-area-text");
      if (!text_id.empty() && text_id.front() == '#') text_id.erase(0, 1);
      if (!id.empty() && !text_id.empty()) {
        state->frame_ids.insert(id);
        // If several frames name the same text, the last one's markup is used, but all their ids
        // stay in `frame_ids` and none becomes a row.
        state->frames[text_id] = svgscene::to_xml(*frame);
      }
    }
    find_area_frames(*frame, state);
  }
}

}  // namespace

// Shortens each stretch from "data:" to the next quote if it holds "base64,":
// `href="data:image/png;base64,AAAA"` becomes `href="data:,"`. Other data URIs stay as they are.
std::string WexoLayersVM::stripDataURIPayloads(const std::string& text) {
  const std::string_view all(text);
  std::size_t at = all.find("data:");
  if (at == std::string_view::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // The next quote of each kind after the scan point, found by memchr and
  // kept, so a payload is crossed once however many URIs the text holds.
  std::size_t double_quote = 0, single_quote = 0;
  const auto next = [&all](char quote, std::size_t* cached, std::size_t from) {
    // A cached npos is final: no such quote follows an earlier point, so none follows a later one.
    if (*cached != std::string_view::npos && *cached < from) *cached = all.find(quote, from);
    return *cached;
  };
  double_quote = all.find('"', at + 5);
  single_quote = all.find('\'', at + 5);
  while (at != std::string_view::npos) {
    // npos is the largest value, so std::min picks the quote that exists; with neither left, the
    // stretch runs to the end of the text.
    std::size_t end = std::min(next('"', &double_quote, at + 5), next('\'', &single_quote, at + 5));
    if (end == std::string_view::npos) end = all.size();
    const std::string_view stretch = all.substr(at, end - at);
    if (stretch.find("base64,") != std::string_view::npos) {
      out.append(all.substr(copied, at - copied));
      out += "data:,";
      copied = end;
    }
    at = end < all.size() ? all.find("data:", end) : std::string_view::npos;
  }
  // Each replacement sets `copied` past a "data:", so zero means nothing was replaced.
  if (copied == 0) return text;
  out.append(all.substr(copied));
  return platform::is_valid_utf8(out) ? out : platform::valid_utf8(out);
}

// Calling this on its own result changes nothing, because the inserted declarations are then found
// by the scan.
std::string WexoLayersVM::declareMissingNamespaces(const std::string& text) {
  PrefixScan scan;
  scan_prefixes(text, &scan);
  return with_declarations(text, scan);
}

// Scans `defs` on each call; parseLayers goes through thumbnail_with instead to reuse one scan.
std::string WexoLayersVM::thumbnailSVG(std::string_view content, std::string_view viewBox, std::string_view defs) {
  PrefixScan scan;
  scan_prefixes(defs, &scan);
  return thumbnail_with(content, viewBox, defs, scan);
}

std::optional<std::string> WexoLayersVM::paddedViewBox(const std::string& id,
                                                       const std::map<std::string, std::vector<double>>& bboxes) {
  const auto it = bboxes.find(id);
  if (it == bboxes.end() || it->second.size() != 4) return std::nullopt;
  const double x = it->second[0], y = it->second[1], w = it->second[2], h = it->second[3];
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  // The longer side sets one margin for both axes. A box of 10, 20, 100, 50 gets a pad of 8 and
  // yields "2.0 12.0 116.0 66.0".
  const double pad = 0.08 * std::max(w, h);
  auto text = [](double v) {
    std::string s = platform::format_shortest(v, platform::ShortestForm::Fixed);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
  };
  return text(x - pad) + " " + text(y - pad) + " " + text(w + 2 * pad) + " " + text(h + 2 * pad);
}

// Joins the ids in map order and adds the total number of code points: previews of 3 and 2 code
// points under "a" and "b" give "a,b|5". The preview texts themselves are not part of the key.
std::string WexoLayersVM::meshKey(const std::map<std::string, std::string>& meshPreviews) {
  std::string key;
  std::size_t total = 0;
  for (const auto& [id, preview] : meshPreviews) {
    if (!key.empty()) key += ",";
    key += id;
    std::size_t at = 0;
    char32_t c = 0;
    while (at < preview.size() && platform::next_code_point(preview, &at, &c)) ++total;
  }
  return key + "|" + std::to_string(total);
}

// The definitions and area frames are collected first because every thumbnail and row depends on
// them. Then each titled `g` directly below the root element becomes a layer, with its rows and
// one thumbnail of its whole content.
WexoLayersVM::WexoParsedLayers WexoLayersVM::parseLayers(const std::string& svg,
                                                        const std::map<std::string, std::vector<double>>& bboxes,
                                                        const std::map<std::string, std::string>& meshPreviews) {
  WexoParsedLayers result;
  const svgscene::Document doc = svgscene::parse_svg(svg);
  const std::vector<const Node*> top_level = element_children(doc.root);
  if (top_level.empty()) return result;
  const Node& root = *top_level.front();
  ParseState state;
  state.boxes = &bboxes;
  state.meshes = &meshPreviews;
  state.viewBox = attribute(root, "viewBox");
  if (state.viewBox.empty()) {
    const std::string w = has_attribute(root, "width") ? attribute(root, "width") : "100";
    const std::string h = has_attribute(root, "height") ? attribute(root, "height") : "100";
    // With width="200" and no height this gives "0 0 200 100".
    state.viewBox = "0 0 " + w + " " + h;
  }
  const std::vector<const Node*> top = element_children(root);
  for (const Node* child : top) {
    if (child->tag == "defs") state.defs += svgscene::to_xml(*child);
  }
  scan_prefixes(state.defs, &state.defs_prefixes);
  find_area_frames(root, &state);
  for (const Node* group : top) {
    if (group->tag != "g") continue;
    if (has_attribute(*group, "id") && attribute(*group, "id") == kGuidesLayerId) continue;
    // Named as the engine lists its layers: the stored title, decoded.
    const Node* title = svgscene::find_title(*group);
    const std::string name = title ? svgscene::decode_xml_entities(svgscene::title_text(*title)) : std::string();
    // The name is the key under which refresh() matches a parsed layer to the engine's record, so
    // an untitled group is left out.
    if (name.empty()) continue;
    std::string content, mesh;
    std::vector<WexoLayerObject> rows;
    for (const Node* child : element_children(*group)) {
      const std::string local = local_name(*child);
      if (local == "title" || local == "desc") continue;
      // The layer's thumbnail takes in every child but title and desc, also those that get no row,
      // and leaves hidden ones hidden.
      content += svgscene::to_xml(*child);
      mesh += mesh_preview_markup(*child, state);
      if (auto row = parse_object(*child, false, false, state)) rows.push_back(std::move(*row));
    }
    std::reverse(rows.begin(), rows.end());
    // A later group of the same name replaces the rows and thumbnail of the earlier one.
    result.objects[name] = std::move(rows);
    result.layer_thumbs[name] =
        content.empty() ? std::string() : thumbnail_with(content + mesh, state.viewBox, state.defs, state.defs_prefixes);
  }
  return result;
}

}  // namespace brenlow
