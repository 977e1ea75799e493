// Bounding boxes as scripts see them, and the text and font members of
// "__scene": the installed faces, a family's variation axes, and the styled
// runs of a text element.

#include <fontconfig/fontconfig.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "script-engine/script_context.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/text/font_values.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

using json = nlohmann::json;

// One installed face as the font list member reports it. The rest of the code measures text with a
// shared engine and feeds that into two recursive box walks, one without transforms and one in
// document coordinates. The run members read styled text out of the scene and write it back
// through the run's transaction, so they need a run in progress.
struct FontEntry {
  std::string name, family, style;
};

// One engine serves all callers and is built on first use. When it is not ready, callers get null:
// text then adds nothing to a box and a family lists no axes.
TextEngine* script_text_engine() {
  static std::unique_ptr<TextEngine> engine = std::make_unique<TextEngine>();
  return engine->ready() ? engine.get() : nullptr;
}

// Takes the first value of the property. The string belongs to the pattern, so it is copied out
// before the pattern is destroyed.
std::string fc_string(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// The list is built once per process and not changed afterwards, so the returned reference stays
// valid. Fonts installed later do not appear in it.
const std::vector<FontEntry>& font_list() {
  static std::vector<FontEntry> list;
  static std::once_flag once;
  std::call_once(once, [] {
    FcPattern* pattern = FcPatternCreate();
    // Listed patterns carry just the properties named here; reading another one below needs it
    // added to this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FontEntry entry{fc_string(set->fonts[i], FC_POSTSCRIPT_NAME), fc_string(set->fonts[i], FC_FAMILY),
                        fc_string(set->fonts[i], FC_STYLE)};
        // Faces without a PostScript name or family, and those where either begins with a dot, are
        // kept from scripts.
        if (entry.name.empty() || entry.family.empty() || entry.name[0] == '.' || entry.family[0] == '.') continue;
        if (entry.style.empty()) entry.style = "Regular";
        list.push_back(std::move(entry));
      }
      // Destroys the listed patterns with the set, which is fine by now because the entries hold
      // copies.
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Gives scripts a stable order, by family and then by name. The comparison is by bytes, so
    // capitals sort before small letters.
    std::sort(list.begin(), list.end(), [](const FontEntry& a, const FontEntry& b) {
      return a.family != b.family ? a.family < b.family : a.name < b.name;
    });
  });
  return list;
}

// The leading decimal number of a value; none when it starts with none.
std::optional<double> leading_number(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // from_chars accepts no leading plus sign, so it is stepped over here.
  if (begin < end && *begin == '+') ++begin;
  double value = 0;
  // Reads independently of the locale and stops at the first character that is not part of the
  // number: "12px" gives 12, and the unit is ignored.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The finite test is needed because from_chars also accepts "inf" and "nan".
  if (ec != std::errc() || ptr == begin || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A declaration of the style text: at the start or after ";" (spaces and
// tabs between), then ":"; the first one counts.
std::string style_declaration(const std::string& style, const std::string& name) {
  std::size_t i = 0;
  // The index may equal the size after a trailing ";". Comparing at the very end is still allowed
  // and simply finds no match.
  while (i <= style.size()) {
    std::size_t j = i;
    while (j < style.size() && (style[j] == ' ' || style[j] == '\t')) ++j;
    if (style.compare(j, name.size(), name) == 0) {
      std::size_t k = j + name.size();
      while (k < style.size() && (style[k] == ' ' || style[k] == '\t')) ++k;
      // Requiring the colon keeps a longer name from matching: "font-size" is also the start of
      // "font-size-adjust".
      if (k < style.size() && style[k] == ':') {
        ++k;
        while (k < style.size() && (style[k] == ' ' || style[k] == '\t')) ++k;
        std::size_t stop = style.find(';', k);
        std::string value = style.substr(k, stop == std::string::npos ? std::string::npos : stop - k);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        return value;
      }
    }
    // Searched from the start of this declaration, so one that did not match is skipped as a
    // whole.
    const std::size_t next = style.find(';', i);
    if (next == std::string::npos) break;
    i = next + 1;
  }
  return {};
}

// An attribute that is present but empty counts as missing, which lets the style text supply the
// value.
std::string property(RunCtx& run, std::uint64_t handle, const std::string& style, const std::string& name) {
  std::optional<std::string> attr = handle_attr(run, handle, name);
  if (attr && !attr->empty()) return *attr;
  return style_declaration(style, name);
}

// Adds a box made of the text's advance and its ascent and descent, not of the ink of its glyphs.
// Properties that are missing or unusable leave the TextFont defaults in place. No transform is
// applied here.
void measure_text(RunCtx& run, std::uint64_t handle, Rect& box) {
  TextEngine* engine = script_text_engine();
  if (!engine) return;
  const std::string text = effText(run, handle);
  if (text.empty()) return;
  const std::string style = handle_attr(run, handle, "style").value_or("");
  TextFont font;
  if (std::string v = property(run, handle, style, "font-family"); !v.empty()) font.family = v;
  // Zero, negative and huge sizes are ignored rather than clamped.
  if (std::optional<double> size = leading_number(property(run, handle, style, "font-size"));
      size && *size > 0 && *size < 1e6) {
    font.size = *size;
  }
  if (std::string v = property(run, handle, style, "font-weight"); !v.empty()) {
    if (v == "bold") {
      // Other keywords, such as "bolder", do not start with a number and keep the default weight.
      // Numeric weights lose their fraction.
      font.weight = 700;
    } else if (std::optional<double> w = leading_number(v); w && *w >= 0 && *w <= 1000) {
      font.weight = std::int32_t(*w);
    }
  }
  const std::string slant = property(run, handle, style, "font-style");
  font.slant = slant == "italic" ? 1 : slant == "oblique" ? 2 : 0;
  if (std::string v = property(run, handle, style, "font-stretch"); !v.empty()) {
    parse_font_stretch(v, font.width, font.stretch);
  }
  if (std::string v = property(run, handle, style, "font-variation-settings"); !v.empty()) {
    font.variations = parse_font_variation_settings(v);
  }
  const std::string anchor = property(run, handle, style, "text-anchor");
  // Only the first number of a coordinate list counts: "10 20 30" places the text at 10.
  const double x = leading_number(handle_attr(run, handle, "x").value_or("")).value_or(0);
  const double y = leading_number(handle_attr(run, handle, "y").value_or("")).value_or(0);
  const TextMeasure m = engine->measure(text, font);
  double left = x;
  // x is the anchor point, not the left edge. With x = 100 and an advance of 40, "middle" starts
  // at 80 and "end" at 60.
  if (anchor == "middle") left -= m.advance / 2;
  if (anchor == "end") left -= m.advance;
  // Text without advance still counts if its font has height. The ascent is measured downwards
  // like y and so is negative above the baseline: y = 50, ascent -12 and descent 3 span 38 to 53.
  if (m.advance > 0 || m.descent - m.ascent > 0) {
    Rect r;
    r.x0 = left;
    r.x1 = left + m.advance;
    r.y0 = y + m.ascent;
    r.y1 = y + m.descent;
    box.unite(r);
  }
}

// Walks the text in document order and adds one {text, style, fill} entry for each non-empty text
// node. Elements other than tspan are passed over together with their text.
void gather_text_runs(RunCtx& run, const Node& node, const std::string& style, const std::string& fill,
                      std::vector<std::array<std::string, 3>>& out, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  for (const Node& child : node.children) {
    if (child.type == NodeType::text) {
      // Scene text is stored with character references, so "&amp;" reaches the script as "&".
      // scene_set_text_runs escapes on the way back.
      std::string text = decode_char_refs(child.text);
      if (!text.empty()) out.push_back({text, style, fill});
    } else if (child.type == NodeType::element && local_name(child.tag) == "tspan") {
      std::optional<std::string> s = child.attr_opt("style");
      std::optional<std::string> f = child.attr_opt("fill");
      // A tspan's own attribute replaces the outer one whole, nothing is merged: inside
      // "font-weight:bold", a tspan with "font-size:9" reports just "font-size:9".
      gather_text_runs(run, child, s ? *s : style, f ? *f : fill, out, depth + 1);
    }
  }
}

// The outline of a shape, placed or pending; empty for anything else.
PathData own_outline(const ResolvedNode& r) {
  if (r.node) return is_shape_kind(r.node->kind) ? shape_path(*r.node) : PathData{};
  // A pending node has no scene node yet, so a temporary one is built from its tag and attributes
  // to go through the same outline code as placed shapes.
  Node temp = make_element(r.pending->tag, r.pending->attributes);
  temp.kind = element_kind(r.pending->tag);
  return is_shape_kind(temp.kind) ? shape_path(temp) : PathData{};
}

}  // namespace

// Tries text, then a shape outline, and descends to the children only when neither applies.
// Transforms are left out altogether: a child's coordinates go into the box as written, which is
// how it differs from accumulate_world_box.
void accumulate_script_box(RunCtx& run, std::uint64_t handle, Rect& box, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  ResolvedNode r = resolve_handle(run, handle);
  if (!r) return;
  const std::string tag = handle_tag(run, handle);
  if (tag == "text") {
    measure_text(run, handle, box);
    return;
  }
  const PathData outline = own_outline(r);
  if (!outline.segments.empty()) {
    box.unite(path_bounds(outline));
    return;
  }
  for (std::uint64_t child : element_children(run, handle)) accumulate_script_box(run, child, box, depth + 1);
}

// The same walk as accumulate_script_box, but it carries the matrix from the current node to the
// document. Subtrees below the depth limit are left out of the box without an error.
void accumulate_world_box(RunCtx& run, std::uint64_t handle, const Mat3& to_document, Rect& box, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  ResolvedNode r = resolve_handle(run, handle);
  if (!r) return;
  // A pending node stands in no document yet: its own attributes only.
  const Mat3 own = r.node ? r.node->transform() : Mat3{};
  // The node the walk starts at gets its full matrix from the scene, as the caller's knows nothing
  // of its ancestors. Deeper nodes extend the parent's matrix by their own: below a translation by
  // 10, a child scaled by 2 takes x = 3 to 16.
  const Mat3 m = depth == 0 && r.node ? world_transform(run.scene, r.node->id) : to_document * own;
  const std::string tag = handle_tag(run, handle);
  if (tag == "text") {
    // Measured into a box of its own, because `box` already holds document coordinates and this
    // one still has to be transformed.
    Rect local;
    measure_text(run, handle, local);
    if (local.empty()) return;
    for (Point corner : {Point{local.x0, local.y0}, Point{local.x1, local.y0}, Point{local.x0, local.y1},
                         Point{local.x1, local.y1}}) {
      box.add(m.apply(corner));
    }
    return;
  }
  const PathData outline = own_outline(r);
  if (!outline.segments.empty()) {
    // The outline is transformed before it is measured, which stays tighter than transforming its
    // box: a rotated circle keeps its extent instead of gaining that of a turned square.
    box.unite(path_bounds(m.is_identity() ? outline : transform_path(outline, m)));
    return;
  }
  for (std::uint64_t child : element_children(run, handle)) accumulate_world_box(run, child, m, box, depth + 1);
}

// Answers two corners, x0, y0, x1, y1, while scene_bbox answers x, y, width, height. When nothing
// was measured both give four zeros.
JSValueRef scene_world_box(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                           JSValueRef*) {
  Rect box;
  accumulate_world_box(*current_run(), count > 0 ? js_handle(ctx, args[0]) : 0, Mat3{}, box);
  if (box.empty()) return js_number_array(ctx, {0, 0, 0, 0});
  return js_number_array(ctx, {box.x0, box.y0, box.x1, box.y1});
}

// Measures outside a script run with a throwaway context holding just the scene and its root id.
// That suffices for the box walk, which needs no transaction.
void script_bbox(Scene& scene, std::uint64_t id, double* x, double* y, double* width, double* height) {
  RunCtx run(scene);
  const Node* svg = scene.svg_root();
  run.svg_root_id = svg ? svg->id : 0;
  Rect box;
  // This context has no pending nodes, so a handle from their range is replaced by 0.
  accumulate_script_box(run, id < kPendingHandleBase ? id : 0, box);
  const bool empty = box.empty();
  *x = empty ? 0 : box.x0;
  *y = empty ? 0 : box.y0;
  *width = empty ? 0 : box.x1 - box.x0;
  *height = empty ? 0 : box.y1 - box.y0;
}

// For an id that is unknown or names anything but a text element, the box keeps its default
// values.
TextLayoutBox text_layout_box(Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  if (node == nullptr || node->type != NodeType::element || local_name(node->tag) != "text") return {};
  TextLayoutBox box;
  script_bbox(scene, id, &box.x, &box.y, &box.width, &box.height);
  return box;
}

// Coordinates are those written in the elements, without any transform. An unknown handle adds
// nothing and ends in the four zeros.
JSValueRef scene_bbox(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                      JSValueRef*) {
  Rect box;
  accumulate_script_box(*current_run(), count > 0 ? js_handle(ctx, args[0]) : 0, box);
  if (box.empty()) return js_number_array(ctx, {0, 0, 0, 0});
  return js_number_array(ctx, {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
}

JSValueRef scene_font_list(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  std::vector<JSValueRef> items;
  for (const FontEntry& entry : font_list()) {
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    js_set(ctx, object, "name", js_string(ctx, entry.name));
    js_set(ctx, object, "family", js_string(ctx, entry.family));
    js_set(ctx, object, "style", js_string(ctx, entry.style));
    items.push_back(object);
  }
  return js_array(ctx, items);
}

JSValueRef scene_font_axes(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                           JSValueRef*) {
  TextEngine* engine = script_text_engine();
  const std::string family = count > 0 ? js_text(ctx, args[0]) : std::string();
  std::vector<JSValueRef> items;
  if (engine && !family.empty()) {
    for (const VariationAxis& axis : engine->variation_axes(family, 400, 0)) {
      const std::string tag = axis_tag_string(axis.tag);
      // Axes whose tag is not four characters without a NUL are skipped, as scripts address an
      // axis by its tag.
      if (tag.size() != 4 || tag.find('\0') != std::string::npos) continue;
      JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
      js_set(ctx, object, "tag", js_string(ctx, tag));
      // The limits pass through float, so scripts see them in single precision.
      js_set(ctx, object, "min", JSValueMakeNumber(ctx, double(float(axis.min))));
      js_set(ctx, object, "def", JSValueMakeNumber(ctx, double(float(axis.def))));
      js_set(ctx, object, "max", JSValueMakeNumber(ctx, double(float(axis.max))));
      js_set(ctx, object, "hidden", JSValueMakeBoolean(ctx, axis.hidden));
      items.push_back(object);
    }
  }
  return js_array(ctx, items);
}

// Runs come back in reading order with the style and fill of the nearest tspan that sets them. An
// unknown handle gives an empty array.
JSValueRef scene_text_runs(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                           JSValueRef*) {
  RunCtx& run = *current_run();
  const std::uint64_t handle = count > 0 ? js_handle(ctx, args[0]) : 0;
  ResolvedNode r = resolve_handle(run, handle);
  std::vector<std::array<std::string, 3>> runs;
  if (r.pending) {
    // A pending node holds one plain text, so it yields at most a single run without style or
    // fill.
    if (!r.pending->text.empty()) runs.push_back({r.pending->text, "", ""});
  } else if (r.node) {
    // Starts with empty style and fill, so what the text element sets on itself is not repeated in
    // its runs.
    gather_text_runs(run, *r.node, "", "", runs, 0);
  }
  std::vector<JSValueRef> items;
  for (const auto& [text, style, fill] : runs) {
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    js_set(ctx, object, "text", js_string(ctx, text));
    js_set(ctx, object, "style", js_string(ctx, style));
    js_set(ctx, object, "fill", js_string(ctx, fill));
    items.push_back(object);
  }
  return js_array(ctx, items);
}

// Replaces the whole content of the node by the given runs; an empty array clears it.
JSValueRef scene_set_text_runs(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                               JSValueRef*) {
  RunCtx& run = *current_run();
  const json runs = json::parse(count > 1 ? js_text(ctx, args[1]) : std::string(), nullptr, false);
  // Checked before anything is removed, so malformed input leaves the existing text alone.
  if (!runs.is_array()) return JSValueMakeUndefined(ctx);
  ResolvedNode r = resolve_handle(run, count > 0 ? js_handle(ctx, args[0]) : 0);
  // A missing member or one that is not a string reads as empty, so a run whose text is a number
  // is skipped.
  auto member = [](const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (r.pending) {
    // Pending nodes store plain text, so the runs are joined and their style and fill are dropped.
    std::string text;
    for (const json& item : runs) {
      if (item.is_object()) text += member(item, "text");
    }
    r.pending->text = text;
  } else if (r.node) {
    // The id is kept because the edits below go through the transaction by id and may invalidate
    // the node pointer.
    const std::uint64_t id = r.node->id;
    // Ids are collected first, since removing while walking the child list would change it under
    // the loop.
    std::vector<std::uint64_t> children;
    for (const Node& child : r.node->children) children.push_back(child.id);
    for (std::uint64_t child : children) run.transaction->remove(child);
    // Advances only when a run is inserted. Skipped items leave no gap, so the positions stay
    // consecutive from 0.
    std::size_t position = 0;
    for (const json& item : runs) {
      if (!item.is_object()) continue;
      const std::string text = member(item, "text");
      if (text.empty()) continue;
      const std::string style = member(item, "style");
      const std::string fill = member(item, "fill");
      Node built;
      // A run with neither style nor fill becomes a bare text node; others are wrapped in a tspan
      // that carries them.
      if (!style.empty() || !fill.empty()) {
        std::vector<std::pair<std::string, std::string>> attrs;
        if (!fill.empty()) attrs.emplace_back("fill", fill);
        if (!style.empty()) attrs.emplace_back("style", style);
        // Keeps spaces at the edges of a run, which would otherwise collapse and join words across
        // runs.
        attrs.emplace_back("xml:space", "preserve");
        built = make_container_element("tspan", attrs);
        built.kind = element_kind("tspan");
        // Node text is kept in escaped form: "a < b" is stored as "a &lt; b", and gather_text_runs
        // decodes it again.
        built.children.push_back(make_text_node(escape_text(text)));
      } else {
        built = make_text_node(escape_text(text));
      }
      run.transaction->insert(id, position++, std::move(built));
    }
  }
  return JSValueMakeUndefined(ctx);
}

}  // namespace svgscene
