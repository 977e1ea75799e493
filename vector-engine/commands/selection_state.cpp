#include "vector-engine/commands/selection_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <numbers>
#include <optional>
#include <string_view>

#include "platform/worker_pool.h"
#include "vector-engine/commands/attribute_values.h"
#include "vector-engine/commands/paint_descriptions.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/text/char_styles.h"

namespace svgscene {

namespace {

// The record's values of one element, in the palettes' terms.
struct ElementState {
  const Node* node = nullptr;
  std::string tag;
  double opacity = 100;
  double blur = 0;
  std::string blend;
  bool knockout = false;
  std::string dasharray;
  std::string linecap;
  std::string linejoin;
  double miterlimit = 4;
  double stroke_width = 0;
  std::string stroke_align;
  bool closed = false;
  bool text_fill_mixed = false;
  // The local shape box, from the one reading of the shape's path.
  Rect box;
  // The raw texts the record compares between elements; empty when missing.
  std::string_view fill;
  std::string_view stroke;
  std::string_view vector_effect;
};

// Which of the record's values all the elements share, gathered by comparing
// each with one reference. Equality is the same relation the record asks
// about, so sets gathered apart (bands) and merged through their references
// give what comparing every element with the first gives. A reference is
// compared with itself too, so that a number that equals nothing (NaN) makes
// its value differ, as it does against the first. The reference is a copy,
// so that the states compared need not be kept.
struct Sameness {
  std::optional<ElementState> reference;
  bool tag = true;
  bool fill = true;
  bool stroke = true;
  bool opacity = true;
  bool blend = true;
  bool knockout = true;
  bool stroke_width = true;
  bool dasharray = true;
  bool linecap = true;
  bool linejoin = true;
  bool miterlimit = true;
  bool stroke_align = true;
  bool vector_effect = true;
  bool any_text_fill_mixed = false;
  bool all_groups = true;
  bool all_closed = true;

  void note(const ElementState& s) {
    if (!reference) reference = s;
    compare(s);
    any_text_fill_mixed = any_text_fill_mixed || s.text_fill_mixed;
    all_groups = all_groups && s.tag == "g";
    all_closed = all_closed && s.closed;
  }

  void merge(const Sameness& other) {
    if (!other.reference) return;
    if (!reference) {
      *this = other;
      return;
    }
    compare(*other.reference);
    tag = tag && other.tag;
    fill = fill && other.fill;
    stroke = stroke && other.stroke;
    opacity = opacity && other.opacity;
    blend = blend && other.blend;
    knockout = knockout && other.knockout;
    stroke_width = stroke_width && other.stroke_width;
    dasharray = dasharray && other.dasharray;
    linecap = linecap && other.linecap;
    linejoin = linejoin && other.linejoin;
    miterlimit = miterlimit && other.miterlimit;
    stroke_align = stroke_align && other.stroke_align;
    vector_effect = vector_effect && other.vector_effect;
    any_text_fill_mixed = any_text_fill_mixed || other.any_text_fill_mixed;
    all_groups = all_groups && other.all_groups;
    all_closed = all_closed && other.all_closed;
  }

 private:
  void compare(const ElementState& s) {
    const ElementState& r = *reference;
    tag = tag && s.tag == r.tag;
    fill = fill && s.fill == r.fill;
    stroke = stroke && s.stroke == r.stroke;
    opacity = opacity && s.opacity == r.opacity;
    blend = blend && s.blend == r.blend;
    knockout = knockout && s.knockout == r.knockout;
    stroke_width = stroke_width && s.stroke_width == r.stroke_width;
    dasharray = dasharray && s.dasharray == r.dasharray;
    linecap = linecap && s.linecap == r.linecap;
    linejoin = linejoin && s.linejoin == r.linejoin;
    miterlimit = miterlimit && s.miterlimit == r.miterlimit;
    stroke_align = stroke_align && s.stroke_align == r.stroke_align;
    vector_effect = vector_effect && s.vector_effect == r.vector_effect;
  }
};

std::string record_text_or(std::string_view value, const char* fallback) {
  return value.empty() ? std::string(fallback) : std::string(value);
}

// As Node::num_attr of the attribute's text.
double record_number_or(std::string_view value, double fallback) {
  double number = 0;
  return !value.empty() && parse_leading_number(value, &number) ? number : fallback;
}

// The attributes the record reads, found in one walk of the element's
// attributes instead of a search each: the report visits every selected
// element. Each is the first entry with that local name, as Node::find_attr
// gives it; a missing one reads as empty, as Node::attr gives it.
struct RecordAttrs {
  enum Slot {
    filter,
    wexo_blend,
    style,
    mix_blend,
    opacity,
    wexo_knockout,
    knockout,
    wexo_align,
    dasharray,
    linecap,
    linejoin,
    miterlimit,
    stroke_width,
    fill,
    stroke,
    vector_effect,
    count
  };
  std::string_view text[count];

  explicit RecordAttrs(const Node& node) {
    static constexpr std::string_view kNames[count] = {
        "filter",         "data-wexo-blend",  "style",           "mix-blend-mode", "opacity",
        "data-wexo-knockout", "data-knockout", "data-wexo-stroke-align", "stroke-dasharray",
        "stroke-linecap", "stroke-linejoin",  "stroke-miterlimit", "stroke-width", "fill",
        "stroke",         "vector-effect"};
    std::uint32_t found = 0;
    for (const Attr& a : node.attrs) {
      const std::string_view local = local_name(a.qname);
      for (int slot = 0; slot < count; ++slot) {
        if (kNames[slot].size() != local.size() || kNames[slot] != local) continue;
        if ((found & (1u << slot)) == 0) {
          found |= 1u << slot;
          text[slot] = a.value;
        }
        break;
      }
    }
  }
  std::string_view operator[](Slot slot) const { return text[slot]; }
};

// A "data-wexo-blend" of any value wins here, unlike the read rule of the
// blend command: the palette shows what is written.
std::string blend_mode_of(const RecordAttrs& attrs) {
  std::string value = trim_lower(attrs[RecordAttrs::wexo_blend]);
  if (!value.empty()) return value;
  if (!attrs[RecordAttrs::style].empty()) {
    for (const StyleDeclaration& d : parse_style_declarations(attrs[RecordAttrs::style])) {
      if (d.name == "mix-blend-mode" && !d.value.empty()) return d.value;
    }
  }
  value = trim_lower(attrs[RecordAttrs::mix_blend]);
  return value.empty() ? std::string("normal") : value;
}

// The first "stdDeviation" of the first feGaussianBlur at or below the node.
std::optional<double> first_blur_deviation(const Node& node) {
  if (node.type == NodeType::element && local_name(node.tag) == "feGaussianBlur") return node.num_attr("stdDeviation", 0);
  for (const Node& child : node.children) {
    if (std::optional<double> deviation = first_blur_deviation(child)) return deviation;
  }
  return std::nullopt;
}

double blur_deviation(const ElementIdMap& ids, std::string_view filter) {
  const std::size_t hash = filter.find('#');
  if (hash == std::string::npos) return 0;
  const std::size_t close = filter.find(')', hash);
  if (close == std::string::npos) return 0;
  std::string_view ref = filter.substr(hash + 1, close - hash - 1);
  auto quote_or_space = [](char c) { return c == ' ' || c == '"' || c == '\''; };
  while (!ref.empty() && quote_or_space(ref.back())) ref.remove_suffix(1);
  while (!ref.empty() && quote_or_space(ref.front())) ref.remove_prefix(1);
  if (ref.empty()) return 0;
  const Node* target = ids.find(ref);
  if (target == nullptr) return 0;
  return std::max(first_blur_deviation(*target).value_or(-1), 0.0);
}

// Every subpath of the path is closed, and there is one.
bool path_closed(const PathData& path) {
  bool any = false;
  bool open = false;
  bool closed = false;
  for (const PathSegment& segment : path.segments) {
    if (segment.kind == SegmentKind::move) {
      if (any && !closed) open = true;
      any = true;
      closed = false;
    } else if (segment.kind == SegmentKind::close) {
      closed = true;
    }
  }
  return any && closed && !open;
}

// The Character palette's report marks a fill that differs between runs.
bool text_fill_mixed(const Node& node) {
  if (local_name(node.tag) != "text") return false;
  const StyleMap report = text_char_report(node);
  const auto fill = report.find("fill");
  return fill != report.end() && fill->second == kMixedValue;
}

ElementState state_of(const ElementIdMap& ids, const Node& node) {
  const RecordAttrs attrs(node);
  ElementState s;
  s.node = &node;
  s.tag = std::string(local_name(node.tag));
  s.opacity = opacity_from(attrs[RecordAttrs::style], attrs[RecordAttrs::opacity]) * 100;
  s.blur = blur_deviation(ids, attrs[RecordAttrs::filter]);
  s.blend = blend_mode_of(attrs);
  s.knockout = knockout_from(attrs[RecordAttrs::wexo_knockout], attrs[RecordAttrs::knockout]);
  s.dasharray = record_text_or(attrs[RecordAttrs::dasharray], "none");
  s.linecap = record_text_or(attrs[RecordAttrs::linecap], "butt");
  s.linejoin = record_text_or(attrs[RecordAttrs::linejoin], "miter");
  s.miterlimit = record_number_or(attrs[RecordAttrs::miterlimit], 4);
  s.stroke_width = record_number_or(attrs[RecordAttrs::stroke_width], 0);
  s.stroke_align = stroke_align_from(attrs[RecordAttrs::wexo_align]);
  const PathData path = shape_path(node);
  s.closed = path_closed(path);
  s.box = path_bounds(path);
  s.text_fill_mixed = text_fill_mixed(node);
  s.fill = attrs[RecordAttrs::fill];
  s.stroke = attrs[RecordAttrs::stroke];
  s.vector_effect = attrs[RecordAttrs::vector_effect];
  return s;
}

void key(std::string& out, std::string_view name) {
  out += ",\"";
  out += name;
  out += "\":";
}

void number(std::string& out, std::string_view name, double value) {
  key(out, name);
  out += format_number_fixed(value);
}

void boolean(std::string& out, std::string_view name, bool value) {
  key(out, name);
  out += value ? "true" : "false";
}

void string(std::string& out, std::string_view name, std::string_view value) {
  key(out, name);
  write_json_string(out, value);
}

void paint_fields(std::string& out, const ElementIdMap& ids, const Node& node, bool fill_mixed, bool stroke_mixed) {
  const ElementById by_id = [&ids](std::string_view id) { return ids.find(id); };
  std::string paint;
  if (!fill_mixed && write_paint_json(paint, by_id, node, "fill")) {
    key(out, "fill_paint");
    out += paint;
  }
  paint.clear();
  if (!stroke_mixed && write_paint_json(paint, by_id, node, "stroke")) {
    key(out, "stroke_paint");
    out += paint;
  }
}

double own_angle(const Node& node) {
  const Mat3 m = node.transform();
  const double angle = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  return std::fabs(angle) < 1e-9 ? 0 : angle;
}

// The box a description carries: the shape's own, and for text, which has
// none, its laid-out box.
Rect described_box(const Node& root, const Node& element, const Rect& shape) {
  Rect laid;
  if (shape.empty() && text_layout_bounds(root, element, &laid)) return laid;
  return shape;
}

void single_record(std::string& out, Scene& scene, const ElementIdMap& ids, const ElementState& s, bool path_edit) {
  const Node& node = *s.node;
  string(out, "tagName", path_edit ? std::string("edit_path") : s.tag);
  number(out, "opacity", s.opacity);
  boolean(out, "opacity_mixed", false);
  number(out, "angle", own_angle(node));
  number(out, "blur", s.blur);
  string(out, "blend", s.blend);
  boolean(out, "knockout", s.knockout);
  boolean(out, "knockoutGroup", s.tag == "g");
  string(out, "strokeStyle", s.dasharray);
  string(out, "strokeLinecap", s.linecap);
  string(out, "strokeLinejoin", s.linejoin);
  number(out, "strokeMiterlimit", s.miterlimit);
  boolean(out, "strokeMiterlimit_mixed", false);
  string(out, "strokeAlign", s.stroke_align);
  boolean(out, "strokeAlignClosed", s.closed);
  boolean(out, "nonScalingStroke", node.attr("vector-effect") == "non-scaling-stroke");
  boolean(out, "pathEdit", path_edit);
  boolean(out, "fill_mixed", s.text_fill_mixed);
  boolean(out, "stroke_mixed", false);
  paint_fields(out, ids, node, s.text_fill_mixed, false);
  key(out, "svg_element");
  write_element_json(out, scene.root, node);
  const Rect frame = element_frame(scene, node);
  if (!frame.empty()) {
    key(out, "svgElementFrame");
    write_rect_json(out, frame);
    number(out, "path_x", std::round(frame.x0));
    number(out, "path_y", std::round(frame.y0));
  }
  if (s.tag == "text") {
    const std::string content = text_content(node);
    if (!content.empty()) string(out, "textContent", content);
  }
}

// The record of several elements. `frames` are theirs in the same order;
// without `same`, the values they share are found here.
void multi_record(std::string& out, const Node& root, const ElementIdMap& ids, const ElementState& first,
                  const std::vector<Rect>& frames, const Sameness& shared, const std::vector<ElementState>* written) {
  const Sameness* same = &shared;
  number(out, "blur", same->tag ? first.blur : 0);
  Rect frame;
  if (written != nullptr) {
    key(out, "svgMultiElements");
    out += '[';
    for (std::size_t i = 0; i < written->size(); ++i) {
      if (i > 0) out += ',';
      write_element_json(out, root, *(*written)[i].node);
    }
    out += ']';
  }
  for (const Rect& one : frames) frame.unite(one);
  if (!frame.empty()) {
    key(out, "svgMultiElementsFrame");
    write_rect_json(out, frame);
  }
  const bool fill_mixed = !same->fill || same->any_text_fill_mixed;
  const bool stroke_mixed = !same->stroke;
  boolean(out, "fill_mixed", fill_mixed);
  boolean(out, "stroke_mixed", stroke_mixed);
  paint_fields(out, ids, *first.node, fill_mixed, stroke_mixed);
  if (same->opacity) number(out, "opacity", first.opacity);
  boolean(out, "opacity_mixed", !same->opacity);
  string(out, "blend", same->blend ? first.blend : std::string("mixed"));
  boolean(out, "knockoutGroup", same->all_groups);
  if (same->knockout) boolean(out, "knockout", first.knockout);
  if (same->stroke_width) number(out, "strokeWidth", first.stroke_width);
  boolean(out, "strokeWidth_mixed", !same->stroke_width);
  if (same->dasharray) string(out, "strokeStyle", first.dasharray);
  string(out, "strokeLinecap", same->linecap ? first.linecap : std::string("mixed"));
  string(out, "strokeLinejoin", same->linejoin ? first.linejoin : std::string("mixed"));
  if (same->miterlimit) number(out, "strokeMiterlimit", first.miterlimit);
  boolean(out, "strokeMiterlimit_mixed", !same->miterlimit);
  string(out, "strokeAlign", same->stroke_align ? first.stroke_align : std::string("mixed"));
  boolean(out, "strokeAlignClosed", same->all_closed);
  if (same->vector_effect) boolean(out, "nonScalingStroke", first.vector_effect == "non-scaling-stroke");
}

// Whether the element's state reads more than the element: a text is
// measured through the text layout, a filter reference through the id map,
// neither of which may be used from several threads.
bool reads_beyond_itself(const Node& node) {
  if (node.kind == ElementKind::text || local_name(node.tag) == "text") return true;
  const Attr* filter = node.find_attr("filter");
  return filter != nullptr && filter->value.find('#') != std::string::npos;
}

// The first element's state, the frame of each element the ids name in list
// order, and the values they share; a multiple selection's descriptions go
// to `reader`. The scene is read on the pool: the nodes and their parents' world
// transforms are found here first, each element's own reading is done in
// bands, and the elements that read beyond themselves are done here after.
void describe_all(Scene& scene, const ElementIdMap& by_id, const std::vector<std::uint64_t>& ids,
                  const ElementReader& reader, ElementState& first_state, std::vector<Rect>& frames, Sameness& same) {
  struct Visit {
    const Node* node = nullptr;
    Mat3 world;         // the parent's world transform when `own` is false
    bool own = false;   // `world` is already the element's
    bool later = false;
  };
  std::vector<Visit> visits;
  visits.reserve(ids.size());
  std::optional<std::uint64_t> parent_seen;
  Mat3 parent_world;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    Visit visit;
    visit.node = node;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(node->id, &parent, &index)) {
      visit.world = world_transform(scene, node->id);
      visit.own = true;
    } else {
      // Siblings share their parent's transform, worked out once.
      if (parent_seen != parent) {
        parent_world = world_transform(scene, parent);
        parent_seen = parent;
      }
      visit.world = parent_world;
    }
    visits.push_back(visit);
  }
  frames.resize(visits.size());
  const bool hand_over = visits.size() > 1;
  if (hand_over && reader.start) reader.start(visits.size());
  // `s` and `description` are the caller's, so that their storage is reused.
  const auto describe = [&](std::size_t i, ElementState& s, ElementDescription& description, Sameness& seen) {
    const Visit& visit = visits[i];
    s = state_of(by_id, *visit.node);
    frames[i] = element_frame(scene, *visit.node, s.box,
                              visit.own ? visit.world : visit.world * visit.node->transform());
    seen.note(s);
    if (i == 0) first_state = s;
    if (hand_over && reader.element) {
      describe_element(*visit.node, described_box(scene.root, *visit.node, s.box), description);
      reader.element(i, description);
    }
  };
  std::mutex merging;
  // A selection below two thousand elements is read quicker here than
  // handed over to a busy pool. A larger one is cut finer than one band a
  // thread, so that the threads that wake late find work left and this one
  // does not read most of it.
  constexpr int kMinPooled = 2048;
  constexpr int kMinBand = 256;
  const int count = static_cast<int>(visits.size());
  const platform::BandPlan plan = count < kMinPooled
                                      ? platform::plan_bands(count, count, 1)
                                      : platform::plan_bands(count, kMinBand, platform::band_budget() * 4);
  platform::parallel_bands(count, plan, [&](int first, int last) {
    ElementState s;
    ElementDescription description;
    Sameness seen;
    for (int i = first; i < last; ++i) {
      Visit& visit = visits[static_cast<std::size_t>(i)];
      visit.later = reads_beyond_itself(*visit.node);
      if (!visit.later) describe(static_cast<std::size_t>(i), s, description, seen);
    }
    const std::lock_guard<std::mutex> lock(merging);
    same.merge(seen);
  });
  ElementState s;
  ElementDescription description;
  Sameness seen;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    if (visits[i].later) describe(i, s, description, seen);
  }
  same.merge(seen);
}

// "w,h" of area text; a missing height reads as 0.
std::pair<double, double> area_size(std::string_view text) {
  double w = 0;
  double h = 0;
  parse_leading_number(text, &w);
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    parse_leading_number(text.substr(comma + 1), &h);
  }
  return {w, h};
}

}  // namespace

namespace {

// The record of `count` elements, the first's state given; `written`, when
// given, holds every element's state, whose descriptions are then written.
std::string record_of(Scene& scene, const ElementIdMap& by_id, const ElementState& first, std::size_t count,
                      const std::vector<Rect>& frames, const Sameness& same, const std::vector<ElementState>* written,
                      bool path_edit) {
  if (count == 0) return R"({"has_selection":false,"multiselected":0})";
  std::string out = "{\"has_selection\":true";
  key(out, "multiselected");
  out += count == 1 ? std::string("0") : std::to_string(count);
  if (count == 1) {
    single_record(out, scene, by_id, first, path_edit);
  } else {
    multi_record(out, scene.root, by_id, first, frames, same, written);
  }
  out += '}';
  return out;
}

}  // namespace

std::string selected_panel_json(Scene& scene, const std::vector<std::uint64_t>& ids, bool path_edit) {
  const ElementIdMap by_id(scene.root);
  std::vector<ElementState> all;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && node->type == NodeType::element) all.push_back(state_of(by_id, *node));
  }
  std::vector<Rect> frames;
  Sameness same;
  if (all.size() > 1) {
    frames.reserve(all.size());
    for (const ElementState& s : all) {
      frames.push_back(element_frame(scene, *s.node));
      same.note(s);
    }
  }
  const ElementState none;
  return record_of(scene, by_id, all.empty() ? none : all.front(), all.size(), frames, same, &all, path_edit);
}

std::string selected_panel_json(Scene& scene, const std::vector<std::uint64_t>& ids, bool path_edit,
                                const ElementReader& reader) {
  const ElementIdMap by_id(scene.root);
  ElementState first;
  std::vector<Rect> frames;
  Sameness same;
  describe_all(scene, by_id, ids, reader, first, frames, same);
  return record_of(scene, by_id, first, frames.size(), frames, same, nullptr, path_edit);
}

Rect element_frame(Scene& scene, const Node& element) {
  return element_frame(scene, element, path_bounds(shape_path(element)), world_transform(scene, element.id));
}

Rect element_frame(Scene& scene, const Node& element, const Rect& local, const Mat3& world) {
  Rect ink;
  if (text_ink_bounds(scene.root, element, &ink)) {
    const Rect frame = renderer::mapRect(ink, world);
    if (!frame.empty()) return frame;
  }
  const std::string area = element.attr("data-wexo-area");
  if (local_name(element.tag) == "text" && !area.empty()) {
    const auto [w, h] = area_size(area);
    const double x = element.num_attr("x", 0);
    const double y = element.num_attr("y", 0);
    const Rect frame = renderer::mapRect({x, y, x + std::max(w, 1.0), y + std::max(h, 1.0)}, world);
    if (!frame.empty()) return frame;
  }
  if (local.empty()) return local;
  Rect frame = renderer::mapRect(local, world);
  const double reach = stroke_extent(element, length_scale(world));
  if (reach != 0) frame = {frame.x0 - reach, frame.y0 - reach, frame.x1 + reach, frame.y1 + reach};
  return frame;
}

void write_rect_json(std::string& out, const Rect& rect) {
  const bool empty = rect.empty();
  out += "{\"x\":" + format_number_fixed(rect.x0) + ",\"y\":" + format_number_fixed(rect.y0) +
         ",\"width\":" + format_number_fixed(empty ? 0 : rect.x1 - rect.x0) +
         ",\"height\":" + format_number_fixed(empty ? 0 : rect.y1 - rect.y0) + "}";
}

ElementDescription describe_element(const Node& element) {
  ElementDescription d;
  describe_element(element, path_bounds(shape_path(element)), d);
  return d;
}

void describe_element(const Node& element, const Rect& box, ElementDescription& d) {
  // Key and attribute, in the order the palettes expect them.
  static constexpr std::pair<std::string_view, std::string_view> kShown[] = {
      {"id", "id"},           {"fill", "fill"},           {"stroke", "stroke"},
      {"transform", "transform"}, {"style", "style"},     {"text_anchor", "text-anchor"},
      {"font-family", "font-family"}, {"font-weight", "font-weight"}, {"font-size", "font-size"},
      {"stroke-width", "stroke-width"}, {"rx", "rx"},     {"ry", "ry"},
      {"cx", "cx"},           {"cy", "cy"},               {"x1", "x1"},
      {"y1", "y1"},           {"x2", "x2"},               {"y2", "y2"}};
  constexpr std::size_t kCount = std::size(kShown);
  // One pass over the entries; the first with a shown local name wins, as
  // find_attr answers.
  const Attr* found[kCount] = {};
  for (const Attr& attr : element.attrs) {
    const std::string_view local = local_name(attr.qname);
    for (std::size_t i = 0; i < kCount; ++i) {
      if (found[i] == nullptr && kShown[i].second == local) {
        found[i] = &attr;
        break;
      }
    }
  }
  d.tag = local_name(element.tag);
  d.attributes.clear();
  for (std::size_t i = 0; i < kCount; ++i) {
    if (found[i] != nullptr) d.attributes.emplace_back(kShown[i].first, found[i]->value);
  }
  d.box = box;
  d.has_box = !d.box.empty();
}

void write_element_json(std::string& out, const Node& root, const Node& element) {
  ElementDescription d;
  describe_element(element, described_box(root, element, path_bounds(shape_path(element))), d);
  out += "{\"tag\":";
  write_json_string(out, d.tag);
  out += ",\"attributes\":{";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ',';
    first = false;
  };
  for (const auto& [name, value] : d.attributes) {
    separate();
    write_json_string(out, name);
    out += ':';
    write_json_string(out, value);
  }
  if (d.has_box) {
    separate();
    out += "\"boundingBox\":";
    write_rect_json(out, d.box);
  }
  out += "}}";
}

std::string text_content(const Node& node) {
  std::string out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::text) {
      out += child.text;
    } else {
      out += text_content(child);
    }
  }
  return out;
}

}  // namespace svgscene
