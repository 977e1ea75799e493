/*
 * Turns a text element into a small standalone SVG held by a smart-object layer, and turns such a
 * layer back into an element in document pixels. On the way in, an ink box is measured, widened by
 * a margin and written as the viewBox, and the placement matrix is set so that one stored unit
 * covers one pixel. On the way out, the source is parsed, the first text element is found, and
 * placement and viewBox origin are combined into one map that is worked into the element's
 * attributes. The two directions must stay inverse to each other, or text would shift each time it
 * is reopened.
 */
#include "SkiaBridge/raster-facade/type_layer_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/smart_placements.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// Written by wexo_type_layer_svg and searched for by wexo_is_type_layer_svg; the two spellings
// must stay the same, or new layers would no longer be recognised as type.
constexpr std::string_view kMarker = "data-wexo-type-layer";

bool is_element(const Node& node, std::string_view local) {
  return node.type == svgscene::NodeType::element && svgscene::local_name(node.tag) == local;
}

// Joins the character data in document order with nothing between the pieces, so text split over
// nested elements runs together.
void gather_text(const Node& node, std::string& out) {
  if (node.type == svgscene::NodeType::text) out += node.text;
  for (const Node& child : node.children) gather_text(child, out);
}

// Depth first, parent before children; the path to the first text element.
bool find_text_path(const Node& node, std::vector<std::size_t>& path) {
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const Node& child = node.children[i];
    if (child.type != svgscene::NodeType::element) continue;
    path.push_back(i);
    // The element itself is tested before its children, so an outer text element wins over
    // anything nested in it.
    if (child.kind == svgscene::ElementKind::text || find_text_path(child, path)) return true;
    // A branch without text is taken off again; when the search fails, the path is as long as it
    // was on entry.
    path.pop_back();
  }
  return false;
}

// Reads four numbers one after another, each from where the last one ended. With fewer than four
// it returns false and may leave the first values already written, so the array counts only when
// the result is true.
bool read_view_box(std::string_view text, std::array<double, 4>* out) {
  for (double& value : *out) {
    std::size_t used = 0;
    if (!svgscene::parse_leading_number(text, &value, &used)) return false;
    text.remove_prefix(used);
  }
  return true;
}

}  // namespace

// A plain byte search without parsing, cheap enough to run on many layers. It does not prove that
// the source parses or holds a text element; find_stored_text decides that.
bool wexo_is_type_layer_svg(const std::vector<std::uint8_t>& source) {
  if (source.size() < kMarker.size()) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(source.data()), source.size());
  return bytes.find(kMarker) != std::string_view::npos;
}

std::string wexo_type_layer_name(const Node& text) {
  std::string s;
  gather_text(text, s);
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& [entity, ch] : kEntities) {
    std::size_t at = 0;
    while ((at = s.find(entity, at)) != std::string::npos) s.replace(at, entity.size(), 1, ch);
  }
  std::string folded;
  bool space = false;
  for (const char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Whitespace is only remembered here and written before the next visible character, so runs
      // shrink to one space and both ends are trimmed: "  Big \n Sale " becomes "Big Sale".
      space = !folded.empty();
      continue;
    }
    if (space) folded += ' ';
    space = false;
    folded += c;
  }
  // Names of 32 bytes or more are cut to at most 31. Stepping back over UTF-8 continuation bytes
  // keeps a character whole: if bytes 30 and 31 form one character, the cut moves from 31 to 30
  // and drops both.
  if (folded.size() >= 32) {
    std::size_t cut = 31;
    while (cut > 0 && (static_cast<unsigned char>(folded[cut]) & 0xC0) == 0x80) --cut;
    folded.resize(cut);
  }
  // Text that is empty or only whitespace still gives the layer a name.
  return folded.empty() ? std::string("Type") : folded;
}

std::int64_t wexo_paths_next_nid(const svgscene::Scene& scene) { return wexo_max_nid(scene.root, 0) + 1; }

// The text goes in as it stands, so it must already be serialised XML. The viewBox starts at x, y,
// which lets the element keep its own coordinates, and width and height repeat the viewBox size so
// that the content is not scaled inside its SVG.
std::string wexo_type_layer_svg(const std::string& textXml, double x, double y, double w, double h) {
  using typeform::number;
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" data-wexo-type-layer=\"1\" width=\"" + number(w) +
         "\" height=\"" + number(h) + "\" viewBox=\"" + number(x) + " " + number(y) + " " + number(w) + " " +
         number(h) + "\">" + textXml + "</svg>";
}

bool wexo_text_ink_box(const Node& root, const Node& text, svgscene::Rect* out) {
  svgscene::Rect own;
  // An inverted box has to be refused before the mapping: adding its four corners to a fresh box
  // would make it look like a valid one.
  if (!svgscene::text_ink_bounds(root, text, &own) || own.x0 > own.x1 || own.y0 > own.y1) return false;
  const svgscene::Mat3 m = text.transform();
  svgscene::Rect box;
  // All four corners are mapped because a rotation or skew can bring any of them to the edge; the
  // result is the upright box around the transformed one. Only the text's own transform is
  // applied.
  for (const svgscene::Point p : {svgscene::Point{own.x0, own.y0}, svgscene::Point{own.x1, own.y0},
                                  svgscene::Point{own.x1, own.y1}, svgscene::Point{own.x0, own.y1}})
    box.add(m.apply(p));
  if (box.x0 > box.x1 || box.y0 > box.y1) return false;
  *out = box;
  return true;
}

namespace typeform {

bool freeze_box(const Node& root, const Node& text, svgscene::Rect* out) {
  svgscene::Rect box;
  if (!wexo_text_ink_box(root, text, &box)) return false;
  // The frame is in the element's untransformed coordinates while the ink box is already mapped,
  // so the two can be united only when there is no transform.
  if (!text.attr("data-wexo-area").empty() && text.attr("transform").empty()) {
    const Area area = area_of(text);
    box.unite(svgscene::Rect{area.x, area.y, area.x + area.w, area.y + area.h});
  }
  *out = box;
  return true;
}

// Fixed notation, as the vector side writes coordinates: "30", not "3e+01".
std::string number(double value) { return svgscene::format_number(value); }

// Quotes are left as they are, so the result fits between tags but not inside an attribute value.
std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

void put_attr(Node& node, std::string_view name, std::string_view value) {
  for (svgscene::Attr& attr : node.attrs) {
    if (attr.qname != name) continue;
    svgscene::Attr fresh = svgscene::make_attr(name, value);
    // Replacing in place keeps the attribute's position and its existing lead; only an empty lead
    // gives way to the fresh one.
    fresh.lead = attr.lead.empty() ? fresh.lead : attr.lead;
    attr = std::move(fresh);
    return;
  }
  node.attrs.push_back(svgscene::make_attr(name, value));
}

// An empty pixel box counts as failure too, though it has then been written to the output.
bool cover_irect(const photodoc::PlacementMatrix& matrix, double w, double h, double dpi, photodoc::IRect* out) {
  double rect[4];
  if (!photodoc::placed_size_px(matrix.data(), w, h, dpi, rect)) return false;
  *out = photodoc::smart_object::pixel_box(rect);
  return !out->empty();
}

// Read from right to left: the viewBox origin moves to zero, the placement maps to points, and dpi
// / 72 turns points into pixels. At 144 dpi, with origin (10, 20) and placement {0.5, 0, 0, 0.5,
// 5, 10}, the point (10, 20) goes to (0, 0), (5, 10) and back to (10, 20). A dpi of zero or less
// counts as 72.
svgscene::Mat3 content_map(const photodoc::PlacementMatrix& placement, double vx, double vy, double dpi) {
  const double k = dpi > 0 ? dpi / 72 : 1;
  const svgscene::Mat3 m{placement[0], placement[1], placement[2], placement[3], placement[4], placement[5]};
  return svgscene::Mat3::scale(k, k) * m * svgscene::Mat3::translate(-vx, -vy);
}

std::unique_ptr<photodoc::SmartObjectLayer> make_type_layer(const photodoc::DivuzDocument& doc, const Node& text,
                                                            const svgscene::Rect& ink) {
  // The margin is added before rounding outwards, so the box has whole-pixel edges: ink from 10.4
  // to 50.2 gives X = 8 and W = 52 - 8 = 44.
  const double X = std::floor(ink.x0 - 2);
  const double Y = std::floor(ink.y0 - 2);
  const double W = std::ceil(ink.x1 + 2) - X;
  const double H = std::ceil(ink.y1 + 2) - Y;
  // Phrased as a negated condition so that NaN sides are refused as well.
  if (!(W > 0 && H > 0 && W <= kMaxTypeLayerSide && H <= kMaxTypeLayerSide)) return nullptr;
  const std::string svg = wexo_type_layer_svg(svgscene::to_xml(text), X, Y, W, H);
  // Points per pixel, the inverse of the factor in content_map; an untouched layer therefore maps
  // back as the identity.
  const double s = doc.dpi > 0 ? 72 / doc.dpi : 1;
  auto layer = std::make_unique<photodoc::SmartObjectLayer>();
  layer->name = wexo_type_layer_name(text);
  layer->source_name = layer->name + ".svg";
  layer->source_kind = 0;
  layer->source_bytes.assign(svg.begin(), svg.end());
  layer->placement_matrix = {s, 0, 0, s, X * s, Y * s};
  if (!cover_irect(layer->placement_matrix, W, H, doc.dpi > 0 ? doc.dpi : 72, &layer->placement_bounds))
    return nullptr;
  return layer;
}

// Only the first svg element is looked into; if it holds no text the result is null even when
// another follows. The pointer leads into the given tree and ends with it.
const Node* first_text_in_svg(const Node& root) {
  for (const Node& top : root.children) {
    if (!is_element(top, "svg")) continue;
    std::vector<std::size_t> path;
    if (!find_text_path(top, path)) return nullptr;
    const Node* node = &top;
    for (const std::size_t i : path) node = &node->children[i];
    return node;
  }
  return nullptr;
}

// The place is kept as indices rather than a pointer, so it stays right when the result is moved.
// After a false return the path may stop at the svg element, so use stored_text_node only after
// true.
bool find_stored_text(const photodoc::SmartObjectLayer& layer, StoredText* out) {
  const std::string_view bytes(reinterpret_cast<const char*>(layer.source_bytes.data()), layer.source_bytes.size());
  out->document = svgscene::parse_svg(bytes);
  out->path.clear();
  const Node& root = out->document.root;
  for (std::size_t i = 0; i < root.children.size(); ++i) {
    const Node& top = root.children[i];
    if (!is_element(top, "svg")) continue;
    out->hasViewBox = read_view_box(top.attr("viewBox"), &out->viewBox);
    out->path.push_back(i);
    if (!find_text_path(top, out->path)) return false;
    return true;
  }
  return false;
}

const Node* stored_text_node(const StoredText& stored) {
  if (stored.path.empty()) return nullptr;
  const Node* node = &stored.document.root;
  for (const std::size_t i : stored.path) node = &node->children[i];
  return node;
}

Area area_of(const Node& text) {
  Area area;
  const std::string value = text.attr("data-wexo-area");
  std::size_t used = 0;
  area.w = svgscene::leading_number(value, &used);
  // "120,80" gives 120 by 80; without a comma after the first number the height is 0 here and is
  // raised to 1 below.
  if (used < value.size() && value[used] == ',') area.h = svgscene::leading_number(std::string_view(value).substr(used + 1));
  else area.h = 0;
  area.w = std::max(area.w, 1.0);
  area.h = std::max(area.h, 1.0);
  area.x = text.num_attr("x", 0);
  area.y = text.num_attr("y", 0);
  return area;
}

std::optional<Node> reopened_element(const photodoc::SmartObjectLayer& layer, double dpi) {
  StoredText stored;
  if (!find_stored_text(layer, &stored)) return std::nullopt;
  Node copy = *stored_text_node(stored);
  if (!stored.hasViewBox) return copy;
  const svgscene::Mat3 u = content_map(layer.placement_matrix, stored.viewBox[0], stored.viewBox[1], dpi);
  // A layer that was neither moved nor scaled gives its element back untouched, so rounding noise
  // does not rewrite attributes at each reopening.
  const bool identity = std::abs(u.a - 1) < 1e-6 && std::abs(u.d - 1) < 1e-6 && std::abs(u.b) < 1e-9 &&
                        std::abs(u.c) < 1e-9 && std::abs(u.e) < 1e-4 && std::abs(u.f) < 1e-4;
  if (identity) return copy;
  // An even, positive scale without skew can be written into position and size, which keeps the
  // text free of a transform. It needs an element without one of its own, since x and y would
  // otherwise be in that transform's coordinates.
  const bool uniform = std::abs(u.b) < 1e-9 && std::abs(u.c) < 1e-9 && std::abs(u.a - u.d) < 1e-6 && u.a > 0;
  if (uniform && copy.attr("transform").empty()) {
    put_attr(copy, "x", number(u.a * copy.num_attr("x", 0) + u.e));
    put_attr(copy, "y", number(u.a * copy.num_attr("y", 0) + u.f));
    const double size = copy.num_attr("font-size", 0);
    if (std::abs(u.a - 1) > 1e-6 && size > 0) put_attr(copy, "font-size", number(size * u.a));
    if (!copy.attr("data-wexo-area").empty()) {
      // The position was already rewritten above, so only the width and height of this frame are
      // used. At scale 1.5 a frame of 100.25,40 becomes 150.38,60.
      const Area area = area_of(copy);
      put_attr(copy, "data-wexo-area",
               number(std::round(u.a * area.w * 100) / 100) + "," + number(std::round(u.a * area.h * 100) / 100));
      // The lines of area text carry absolute positions and must follow the frame; a line without
      // x or y is left without it.
      for (Node& child : copy.children) {
        if (!is_element(child, "tspan")) continue;
        if (!child.attr("x").empty()) put_attr(child, "x", number(u.a * svgscene::leading_number(child.attr("x")) + u.e));
        if (!child.attr("y").empty()) put_attr(child, "y", number(u.a * svgscene::leading_number(child.attr("y")) + u.f));
      }
    }
    return copy;
  }
  // The element's own transform applies first and the layer's map after it, so the factors must
  // stay in this order.
  const svgscene::Mat3 t = u * copy.transform();
  put_attr(copy, "transform",
           "matrix(" + number(t.a) + "," + number(t.b) + "," + number(t.c) + "," + number(t.d) + "," + number(t.e) +
               "," + number(t.f) + ")");
  return copy;
}

}  // namespace typeform

}  // namespace skiabridge
