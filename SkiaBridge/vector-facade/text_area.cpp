// The text job's commands on text on a path, area-text frames and threads.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/master/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/contour_measure.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_threads.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::Scene;
using svgscene::Transaction;

namespace {

using AttrPairs = std::vector<std::pair<std::string, std::string>>;

// Rounds to two decimals, with halves going away from zero: 3.14159 becomes 314.159, then 314,
// then 3.14. Coordinates, sizes and offsets pass through this before they are stored, so what is
// read back can differ from the caller's number by up to 0.005.
double to_hundredths(double value) { return std::round(value * 100) / 100; }

std::string hundredths_text(double value) { return svgscene::format_number(to_hundredths(value)); }

// Reads the number at the start of an attribute value and ignores what follows it, so "50%" gives
// 50; offset_value relies on this and looks for the percent sign itself. Blank text, or text that
// does not start with a number, gives the fallback.
double leading_number_of(const std::string& text, double fallback) {
  double value = 0;
  const std::string body = svgscene::trim(text);
  if (body.empty() || !svgscene::parse_leading_number(body, &value)) return fallback;
  return value;
}

// Borrowed pointers into the scene's tree, not copies. In a result of find_text_on_path, `text`
// and `text_path` are set, while `path` stays null when the reference leads to no element. Edits
// go by node id, so take the ids and measurements needed before a transaction starts.
struct TextOnPath {
  const Node* text = nullptr;
  const Node* text_path = nullptr;
  const Node* path = nullptr;
};

// Succeeds only when the nids come to a single element and it is a text. Only direct children are
// searched and the first textPath wins. A reference that is not "#id", or whose id is not found,
// still gives a result, so callers must check `path` before using it.
std::optional<TextOnPath> find_text_on_path(Scene& scene, const std::vector<std::string>& nids) {
  const WexoTextTargets targets = wexo_split_text_targets(scene, nids);
  if (targets.all_ids.size() != 1 || targets.text_ids.size() != 1) return std::nullopt;
  TextOnPath found;
  found.text = scene.find(targets.text_ids.front());
  if (found.text == nullptr) return std::nullopt;
  for (const Node& child : found.text->children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "textPath") {
      found.text_path = &child;
      break;
    }
  }
  if (found.text_path == nullptr) return std::nullopt;
  const std::string href = found.text_path->href();
  if (href.size() >= 2 && href[0] == '#') {
    found.path = svgscene::find_element_by_id(scene.root, std::string_view(href).substr(1));
  }
  return found;
}

// Adds up the lengths of all contours, so a path of two separate pieces counts both. Null, empty
// and non-finite cases come back as 0, which callers treat as "length unknown":
// setTextOnPathOptions then applies no upper limit to the offsets.
double path_length(const Node* node) {
  if (node == nullptr) return 0;
  const svgscene::PathData path = svgscene::shape_path(*node);
  if (path.segments.empty()) return 0;
  double total = 0;
  for (const svgscene::ContourMeasure& contour : svgscene::measure_contours(path, 1)) total += contour.length();
  return std::isfinite(total) ? total : 0;
}

// A stored offset in user units; '%' takes that share of the path.
double offset_value(const std::string& text, double length) {
  double v = leading_number_of(text, 0);
  // With a path 200 long, "50%" becomes 200 * 50 * 0.01 = 100. When the length is 0, every
  // percentage comes out as 0.
  if (text.find('%') != std::string::npos) v = length * v * 0.01;
  return v;
}

// Every frame at least 9 units wide and high gets "4".
std::string area_inset_for(double w, double h) {
  const double W = std::max(w, 1.0);
  const double H = std::max(h, 1.0);
  // Half of the shorter side after one unit is taken off for the frame's stroke, so opposite
  // insets can never overlap. A 5 by 20 frame gives (5 - 1) / 2 = 2, and a 1 by 1 frame gives 0.
  const double half = (std::min(W, H) - 1) / 2;
  if (half >= 4) return svgscene::format_number(4);
  return svgscene::format_number(to_hundredths(std::max(half, 0.0)));
}

// The "width,height" form kept in data-wexo-area, which areaTextBox splits at the comma again.
// Each side is at least 1: 200.126 by 0.4 is written as "200.13,1".
std::string area_size_text(double w, double h) {
  return hundredths_text(std::max(w, 1.0)) + "," + hundredths_text(std::max(h, 1.0));
}

// Builds the visible rect of an area text. It is moved in by half a unit and made one unit smaller
// so that the outer edge of its 1-wide stroke falls on the box: x 10 and width 100 give a rect at
// 10.5, 99 wide, painted from 10 to 110. Below 2 units the minimum width of 1 takes over and the
// stroke reaches past the box. data-wexo-area-text points to the text, whose data-wexo-area-shape
// points back, so both ids must be known before either element is built.
Node frame_element(const std::string& frame_id, const std::string& text_id, double x, double y, double w, double h) {
  const double W = std::max(w, 1.0);
  const double H = std::max(h, 1.0);
  return svgscene::make_element("rect", {{"id", frame_id},
                                         {"x", hundredths_text(x + 0.5)},
                                         {"y", hundredths_text(y + 0.5)},
                                         {"width", hundredths_text(std::max(W - 1, 1.0))},
                                         {"height", hundredths_text(std::max(H - 1, 1.0))},
                                         {"fill", "none"},
                                         {"fill-opacity", "1"},
                                         {"stroke", "#000000"},
                                         {"stroke-width", "1"},
                                         {"stroke-opacity", "1"},
                                         {"stroke-dasharray", "none"},
                                         {"opacity", "1"},
                                         {"data-wexo-area-text", "#" + text_id},
                                         {"style", "pointer-events:inherit"}});
}

// What a new threaded box must not take from its source: identity, position, frame link, story,
// thread link and other data tied to the one box. threadNewAreaBox appends its own values for
// several of these, so a name removed from this set could appear twice on the new element.
const std::unordered_set<std::string_view>& copy_skip_attrs() {
  static const std::unordered_set<std::string_view> skip = {
      "id",  "data-wexo-nid", "x", "y", "transform", "data-wexo-area", "data-wexo-text", "data-wexo-charstyles",
      "data-wexo-thread-next", "data-wexo-area-shape", "data-wexo-inset", "data-wexo-wrap-targets",
      "data-wexo-wrap-text", "data-wexo-placeholder"};
  return skip;
}

// Guards the creating commands against NaN and infinity, which the later minimum-size clamps would
// not reliably remove.
bool finite_all(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// ---- text on a path ----

std::optional<nlohmann::json> VectorText::textOnPathOptions(const std::vector<std::string>& nids) const {
  Scene* scene = master();
  if (scene == nullptr) return std::nullopt;
  const std::optional<TextOnPath> found = find_text_on_path(*scene, nids);
  if (!found) return std::nullopt;
  const Node& tp = *found->text_path;
  // This is 0 when the path is missing, so offsets stored as percentages are then reported as 0,
  // while plain numbers are still reported as stored.
  const double length = path_length(found->path);
  double start = 0;
  if (std::string text = tp.attr("startOffset"); !text.empty()) {
    start = offset_value(text, length);
    if (!std::isfinite(start)) start = 0;
  }
  std::string align = tp.attr("data-wexo-tp-align");
  // The align name stored by setTextOnPathOptions wins. Without it the name is worked out from
  // dominant-baseline, so a text path that carries only the standard attribute still reports a
  // matching choice; any other baseline value counts as "baseline".
  if (align.empty()) {
    const std::string baseline = tp.attr("dominant-baseline");
    if (baseline == "text-before-edge" || baseline == "hanging") {
      align = "ascender";
    } else if (baseline == "text-after-edge" || baseline == "ideographic") {
      align = "descender";
    } else if (baseline == "central" || baseline == "middle") {
      align = "center";
    } else {
      align = "baseline";
    }
  }
  double spacing = 0;
  if (std::string text = tp.attr("letter-spacing"); !text.empty()) {
    spacing = leading_number_of(text, 0);
    if (!std::isfinite(spacing)) spacing = 0;
  }
  // -1 stands for "no end offset". A stored 0 is a real value and is reported as 0; negative or
  // non-finite values fall back to -1.
  double end = -1;
  if (std::string text = tp.attr("data-wexo-tp-end"); !text.empty()) {
    end = offset_value(text, length);
    if (!std::isfinite(end) || end < 0) end = -1;
  }
  std::string effect = tp.attr("data-wexo-tp-effect");
  // Mirrors the setter, which removes the attribute for "rainbow" instead of writing it.
  if (effect.empty()) effect = "rainbow";
  // The flags are the numbers 1 and 0, not JSON booleans; the setter's number reader accepts both
  // forms.
  return nlohmann::json{{"isTextPath", 1},
                        {"align", align},
                        {"flip", tp.attr("data-wexo-tp-flip") == "1" ? 1 : 0},
                        {"startOffset", start},
                        {"endOffset", end},
                        {"pathLength", length},
                        {"spacing", spacing},
                        {"effect", effect},
                        {"canFlip", found->path != nullptr ? 1 : 0}};
}

// Works as a patch: a key that is absent, or of the wrong type, leaves its attribute alone. An
// object without a single known key still commits and returns true, while an empty one is refused
// before anything is touched.
bool VectorText::setTextOnPathOptions(const std::vector<std::string>& nids, const nlohmann::json& options) {
  Scene* scene = master();
  if (scene == nullptr || !options.is_object() || options.empty()) return false;
  const std::optional<TextOnPath> found = find_text_on_path(*scene, nids);
  if (!found) return false;
  session_.transforms().closePreview();
  // Worked out before the transaction, together with the length and the textPath's id, so that the
  // edits below need no pointers into the tree.
  const bool can_flip = found->path != nullptr && found->path->id != 0;
  const double length = path_length(found->path);
  const std::uint64_t tp = found->text_path->id;
  std::string label = "Type on a Path Options";
  // The caller may name the undo step; an empty label keeps the default.
  if (std::optional<std::string> given = wexo_opt_text(options, "label"); given && !given->empty()) label = *given;
  // Accepts numbers and booleans, true being 1 and false 0. A number given as a string counts as
  // absent.
  auto number = [&](std::string_view key) -> std::optional<double> {
    const auto it = options.find(std::string(key));
    if (it == options.end() || !(it->is_number() || it->is_boolean())) return std::nullopt;
    return it->is_boolean() ? (it->get<bool>() ? 1.0 : 0.0) : it->get<double>();
  };
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin(label);
    // On a path 200 long, 250 is stored as "200" and -10 becomes 0, unless allowOverhang is
    // nonzero, in which case "-10" is stored. Zero is the default start, so it removes the
    // attribute. With an unknown length (0) there is no upper limit.
    if (std::optional<double> v = number("startOffset")) {
      double offset = *v;
      const bool overhang = number("allowOverhang").value_or(0) != 0;
      if (!std::isfinite(offset) || (offset < 0 && !overhang)) offset = 0;
      if (length > 0 && offset > length) offset = length;
      if (offset == 0) {
        tx.set_attr(tp, "startOffset", std::nullopt);
      } else {
        tx.set_attr(tp, "startOffset", hundredths_text(offset));
      }
    }
    // An end at or past the path's length means the same as no end, so the attribute is removed
    // and textOnPathOptions reports -1. On a path 200 long, 150 is stored and 200 clears it.
    if (std::optional<double> v = number("endOffset")) {
      if (!std::isfinite(*v) || *v < 0 || (length > 0 && *v >= length)) {
        tx.set_attr(tp, "data-wexo-tp-end", std::nullopt);
      } else {
        tx.set_attr(tp, "data-wexo-tp-end", hundredths_text(*v));
      }
    }
    // Ignored when the path could not be found, in line with the report's canFlip.
    if (std::optional<double> v = number("flip"); v && can_flip) {
      tx.set_attr(tp, "data-wexo-tp-flip", *v != 0 ? std::optional<std::string_view>("1") : std::nullopt);
    }
    // Both attributes are written together: dominant-baseline carries the standard value, the
    // other the name the report reads first. If only one were changed, report and drawing could
    // disagree. "baseline" and unknown names leave `baseline` empty, which clears both.
    if (std::optional<std::string> align = wexo_opt_text(options, "align")) {
      std::optional<std::string_view> baseline;
      if (*align == "ascender") baseline = "text-before-edge";
      if (*align == "descender") baseline = "text-after-edge";
      if (*align == "center") baseline = "central";
      tx.set_attr(tp, "dominant-baseline", baseline);
      tx.set_attr(tp, "data-wexo-tp-align", baseline ? std::optional<std::string_view>(*align) : std::nullopt);
    }
    // Zero and non-finite values remove the attribute. Unlike the offsets, the spacing is not
    // rounded to hundredths, so small values survive.
    if (std::optional<double> v = number("spacing")) {
      const double spacing = std::isfinite(*v) ? *v : 0;
      if (spacing == 0) {
        tx.set_attr(tp, "letter-spacing", std::nullopt);
      } else {
        tx.set_attr(tp, "letter-spacing", svgscene::format_number(spacing));
      }
    }
    if (std::optional<std::string> effect = wexo_opt_text(options, "effect")) {
      if (effect->empty() || *effect == "rainbow") {
        tx.set_attr(tp, "data-wexo-tp-effect", std::nullopt);
      } else {
        tx.set_attr(tp, "data-wexo-tp-effect", *effect);
      }
    }
    scene->commit(tx);
    return true;
  });
}

// ---- area-text frames ----

bool VectorText::isAreaTextWithFrame(std::string_view nid) const {
  Scene* scene = master();
  if (scene == nullptr || nid.empty()) return false;
  const std::uint64_t id = wexo_node_id_for_nid(scene->root, nid);
  const Node* node = id != 0 ? scene->find(id) : nullptr;
  // The nid must name the text itself; the nid of its frame gives false.
  if (node == nullptr || node->type != svgscene::NodeType::element || svgscene::local_name(node->tag) != "text") {
    return false;
  }
  return wexo_area_partner(*scene, *node) != nullptr;
}

// The box comes from the stored position and size, not from the laid-out glyphs, so it stays the
// same however much text is inside. A text without data-wexo-area has none.
std::optional<std::string> VectorText::areaTextBox(std::string_view nid) const {
  Scene* scene = master();
  if (scene == nullptr || nid.empty()) return std::nullopt;
  const std::uint64_t id = wexo_node_id_for_nid(scene->root, nid);
  const Node* node = id != 0 ? scene->find(id) : nullptr;
  if (node == nullptr || svgscene::local_name(node->tag) != "text") return std::nullopt;
  const std::string area = node->attr("data-wexo-area");
  if (area.empty()) return std::nullopt;
  double w = 0;
  std::size_t used = 0;
  if (!svgscene::parse_leading_number(area, &w, &used)) w = 0;
  double h = 0;
  // `used` is where the first number ended. For "200,80" it is 3, the character there is the
  // comma, and 80 is read from what follows. Without a comma right there the height stays 0 and is
  // raised to 1 below.
  if (used < area.size() && area[used] == ',') h = leading_number_of(area.substr(used + 1), 0);
  const double wb = std::max(std::max(w, 0.0), 1.0);
  const double hb = std::max(std::max(h, 0.0), 1.0);
  const double x = leading_number_of(node->attr("x"), 0);
  const double y = leading_number_of(node->attr("y"), 0);
  // All four corners go through the world transform and the result is their upright bounding box.
  // A 200 by 80 box turned by 90 degrees is therefore reported as 80 by 200.
  const svgscene::Mat3 m = svgscene::world_transform(*scene, id);
  svgscene::Rect box;
  for (const svgscene::Point corner : {svgscene::Point{x, y}, svgscene::Point{x + wb, y},
                                       svgscene::Point{x + wb, y + hb}, svgscene::Point{x, y + hb}}) {
    box.add(m.apply(corner));
  }
  if (box.empty()) return std::nullopt;
  // This is 1 only when the text has no transform attribute and its whole chain of transforms is
  // the identity. A transform attribute on the text gives 0 even if it changes nothing.
  const int identity = node->find_attr("transform") == nullptr && m.is_identity() ? 1 : 0;
  return nlohmann::json{{"x", box.x0}, {"y", box.y0}, {"w", box.x1 - box.x0}, {"h", box.y1 - box.y0},
                        {"identity", identity}}
      .dump();
}

// ---- area text and threads ----

std::optional<std::string> VectorText::createAreaText(double x, double y, double w, double h, bool paragraph_engine,
                                                      std::optional<std::string_view> layer) {
  Scene* scene = master();
  if (!finite_all({x, y, w, h}) || scene == nullptr) return std::nullopt;
  // A missing layer name is passed as empty, with the session's current layer as the other
  // candidate. 0 means there is nowhere to insert, and the command ends before a preview is closed
  // or an id taken.
  const std::uint64_t parent = wexo_target_layer(*scene, layer.value_or(""), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  // Both ids are taken up front because the frame and the text name each other.
  svgscene::IdAllocator ids(*scene);
  const std::string frame_id = ids.next();
  const std::string text_id = ids.next();
  const VectorSession::Paint paint = session_.creation().currentPaintForFamily("text");
  const std::string fill = paint.fill.empty() ? "#000000" : paint.fill;
  const std::string stroke = paint.stroke.empty() ? "#000" : paint.stroke;
  const std::string family = session_.creation().currentTextFontFamily().empty()
                                 ? std::string("Helvetica")
                                 : session_.creation().currentTextFontFamily();
  const double size = session_.creation().currentTextFontSize().value_or(24);
  const double W = std::max(w, 1.0);
  const double H = std::max(h, 1.0);
  const std::string inset = area_inset_for(w, h);
  const std::string story(VectorSession::kPlaceholderText);

  // data-wexo-text keeps the whole story, while the tspans added below hold only its laid-out
  // lines. The stroke colour is recorded with a width of 0, so it is not painted until a width is
  // set.
  AttrPairs attrs = {{"x", svgscene::format_number(x)},
                     {"y", svgscene::format_number(y)},
                     {"id", text_id},
                     {"fill", fill},
                     {"stroke", stroke},
                     {"stroke-width", "0"},
                     {"font-size", svgscene::format_number(size)},
                     {"font-family", family},
                     {"text-anchor", "start"},
                     {"xml:space", "preserve"},
                     {"opacity", "1"},
                     {"data-wexo-area-shape", "#" + frame_id},
                     {"data-wexo-inset", inset},
                     {"data-wexo-area", area_size_text(w, h)},
                     {"data-wexo-text", story},
                     {"data-wexo-align", "l"}};
  if (paragraph_engine) attrs.emplace_back("data-wexo-para-engine", "skia");
  Node text = svgscene::make_container_element("text", attrs);

  // The reflow reads these values and not the node, so they must match the attributes written
  // above: same family, size, alignment, inset and engine. At size 24 the leading is 24 * 1.2 =
  // 28.8.
  svgscene::AreaAttrs area;
  area.font.family = family;
  area.font.size = size;
  area.leading = to_hundredths(size * 1.2);
  area.leading_auto = false;
  area.align = "l";
  area.valign = "top";
  // Parsed back from the very string stored on the text, so this first layout uses the same insets
  // a later reading of the attribute gives.
  const svgscene::AreaInsets insets = svgscene::parse_area_inset(inset, W, H);
  area.inset_top = insets.top;
  area.inset_right = insets.right;
  area.inset_bottom = insets.bottom;
  area.inset_left = insets.left;
  area.skia_engine = paragraph_engine;
  const svgscene::AreaReflow reflow =
      svgscene::reflow_area_text(story, svgscene::AreaFrame{x, y, W, H}, area, wexo_area_measure(), nullptr);
  for (const svgscene::AreaLine& line : reflow.lines) {
    // Each line becomes a tspan with its own absolute position. The anchor is written only when
    // the reflow gives one; otherwise the line inherits "start" from the text.
    AttrPairs line_attrs = {{"x", hundredths_text(line.x)}, {"y", hundredths_text(line.y)}, {"xml:space", "preserve"}};
    if (!line.anchor.empty()) line_attrs.emplace_back("text-anchor", line.anchor);
    Node tspan = svgscene::make_container_element("tspan", line_attrs);
    // The line is escaped before it goes into the text node, so characters such as an ampersand in
    // the story do not turn into markup.
    if (!line.text.empty()) tspan.children.push_back(svgscene::make_text_node(svgscene::xml_escape(line.text)));
    text.children.push_back(std::move(tspan));
  }

  return wexo_guarded(std::optional<std::string>(), [&]() -> std::optional<std::string> {
    const Node* layer_node = scene->find(parent);
    if (layer_node == nullptr) return std::nullopt;
    // The count taken before the inserts is the end of the layer. The frame goes in at n and the
    // text at n + 1, so the text is painted over its frame.
    const std::size_t n = layer_node->children.size();
    Transaction tx = scene->begin("Create Area Text");
    const std::uint64_t frame = tx.insert(parent, n, frame_element(frame_id, text_id, x, y, w, h));
    const std::uint64_t made = tx.insert(parent, n + 1, std::move(text));
    if (made != 0) tx.set_selection({made});
    scene->commit(tx);
    // The ids are passed frame first, so the last nid is the text's, which is what the caller
    // gets.
    const std::vector<std::string> nids = nids_array(*scene, {frame, made});
    if (nids.empty()) return std::nullopt;
    return nids.back();
  });
}

std::optional<std::string> VectorText::threadNewAreaBox(std::string_view nid, double x, double y, double w,
                                                        double h) {
  Scene* scene = master();
  if (scene == nullptr || nid.empty() || !finite_all({x, y, w, h})) return std::nullopt;
  const std::uint64_t source_id = wexo_node_id_for_nid(scene->root, nid);
  const Node* source = source_id != 0 ? scene->find(source_id) : nullptr;
  // Only a text that already has an area size can start or continue a thread; point text and text
  // on a path without that attribute are refused.
  if (source == nullptr || source->type != svgscene::NodeType::element ||
      svgscene::local_name(source->tag) != "text" || source->find_attr("data-wexo-area") == nullptr) {
    return std::nullopt;
  }
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*scene);
  const std::string frame_id = ids.next();
  const std::string text_id = ids.next();
  AttrPairs attrs;
  // Carries over the source's remaining attributes, such as font and paint, so the continued story
  // looks the same in the new box.
  for (const svgscene::Attr& attr : source->attrs) {
    if (copy_skip_attrs().count(attr.qname) != 0) continue;
    attrs.emplace_back(attr.qname, attr.value);
  }
  attrs.emplace_back("x", svgscene::format_number(x));
  attrs.emplace_back("y", svgscene::format_number(y));
  attrs.emplace_back("id", text_id);
  attrs.emplace_back("data-wexo-area-shape", "#" + frame_id);
  attrs.emplace_back("data-wexo-inset", area_inset_for(w, h));
  attrs.emplace_back("data-wexo-area", area_size_text(w, h));
  // The new box starts without a story of its own; its link to the source is made by thread_attach
  // below.
  attrs.emplace_back("data-wexo-text", "");
  Node text = svgscene::make_container_element("text", attrs);

  std::uint64_t parent = 0;
  std::size_t index = 0;
  // The new box goes beside its source, under the same parent, and so shares its coordinate
  // system. Only when no parent is found is the current layer used.
  if (!scene->find_parent_index(source_id, &parent, &index) || parent == 0) {
    parent = wexo_target_layer(*scene, "", session_.layers().currentLayer());
  }
  if (parent == 0 || scene->find(parent) == nullptr) return std::nullopt;

  return wexo_guarded(std::optional<std::string>(), [&]() -> std::optional<std::string> {
    const std::size_t n = scene->find(parent)->children.size();
    Transaction tx = scene->begin("Link New Threaded Text");
    const std::uint64_t frame = tx.insert(parent, n, frame_element(frame_id, text_id, x, y, w, h));
    const std::uint64_t made = tx.insert(parent, n + 1, std::move(text));
    bool linked = false;
    if (frame != 0 && made != 0) {
      // The editor is opened on the source, by id, after both inserts, and the link is recorded in
      // the same transaction. The measuring function has to be set before attaching.
      svgscene::TextEditor editor(*scene, source_id);
      if (editor.is_area) {
        editor.area_measure = wexo_area_measure();
        linked = svgscene::thread_attach(editor, made, tx);
      }
    }
    // Rolling back removes the frame and text just inserted, so a link that fails leaves neither a
    // stray box nor an undo step.
    if (!linked) {
      tx.rollback();
      return std::nullopt;
    }
    tx.set_selection({made});
    scene->commit(tx);
    const std::vector<std::string> nids = nids_array(*scene, {frame, made});
    if (nids.empty()) return std::nullopt;
    return nids.back();
  });
}

bool VectorText::threadLink(std::string_view from_nid, std::string_view to_nid) {
  Scene* scene = master();
  if (scene == nullptr || from_nid.empty() || to_nid.empty()) return false;
  const std::uint64_t from = wexo_node_id_for_nid(scene->root, from_nid);
  const std::uint64_t to = wexo_node_id_for_nid(scene->root, to_nid);
  // The ids are compared, not the nids, so a text is never linked to itself even if two different
  // strings name it.
  if (from == 0 || to == 0 || from == to) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    svgscene::TextEditor editor(*scene, from);
    // Only the source is checked here; whether the target can take the link is decided by
    // thread_link, whose answer is returned.
    if (!editor.is_area) return false;
    editor.area_measure = wexo_area_measure();
    const bool linked = svgscene::thread_link(editor, to);
    // Runs whether or not the link was made, and before the editor goes out of scope at the end of
    // the lambda. This command begins no transaction itself and leaves the edit to the editor.
    editor.flush();
    return linked;
  });
}

}  // namespace skiabridge
