// Creating shapes and text in a layer of the master, with the paint and
// type defaults of new objects.

#include <cmath>
#include <numbers>
#include <utility>

#include "SkiaBridge/vector-facade/create.h"

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/ascii_text.h"

namespace skiabridge {

using svgscene::format_number;
using svgscene::Node;

namespace {

using AttrList = std::vector<std::pair<std::string, std::string>>;

// Turns a request for a shape or text into an SVG element and inserts it on top of a layer. A
// creation method checks its numbers, resolves the target layer to a node id, closes any transform
// preview, draws fresh ids from an allocator and fills an attribute list. Polygons and stars first
// become path data and share createPathShape. Every route ends in insertCreated, which owns the
// transaction. The setters need no document: they store defaults that later creations read, except
// text on a path, which has fixed ones. A refused request returns nullopt before anything is
// committed.
bool finite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Keeps path data short: 12.34567 becomes 12346 / 1000 = 12.346. It also hides the tiny residue of
// sine and cosine, so a coordinate that should be 0 doesn't appear as something like 6e-16.
double round_thousandths(double v) { return std::round(v * 1000) / 1000; }

// Walks the corners at equal angles around the centre, starting at angle a0, and closes the path
// with Z rather than repeating the first corner. With 4 sides, centre 0,0, radius 10 and a0 = 0
// the corners are (10,0), (0,10), (-10,0) and (0,-10), which runs clockwise on screen because y
// grows downwards in SVG.
std::string polygon_path_data(std::int64_t sides, double cx, double cy, double r, double a0) {
  // Fewer than three sides enclose no area, so 2, 0 or a negative count gives a triangle. This
  // also keeps the divisor below away from zero.
  sides = std::max<std::int64_t>(sides, 3);
  // (2·i·π) / n, as the angle of vertex i.
  std::string d;
  for (std::int64_t i = 0; i < sides; ++i) {
    const double angle = a0 + (2 * static_cast<double>(i) * std::numbers::pi) / static_cast<double>(sides);
    // fma computes r·cos + cx with a single rounding, before the result is cut to thousandths.
    const double x = round_thousandths(std::fma(r, std::cos(angle), cx));
    const double y = round_thousandths(std::fma(r, std::sin(angle), cy));
    d += i == 0 ? 'M' : 'L';
    d += format_number(x) + "," + format_number(y);
  }
  return d + "Z";
}

// Alternates between two radii over 2·points corners, spaced π/points apart. Five points give ten
// corners, 36 degrees apart: the even ones lie on r1 and the odd ones on r2, so the corner at a0
// is a tip whenever r1 is the larger radius.
std::string star_path_data(std::int64_t points, double cx, double cy, double r1, double r2, double a0) {
  // Same lower bound as for polygons: the smallest star has three points and six corners.
  points = std::max<std::int64_t>(points, 3);
  std::string d;
  for (std::int64_t i = 0; i < 2 * points; ++i) {
    const double angle = a0 + (static_cast<double>(i) * std::numbers::pi) / static_cast<double>(points);
    const double r = i % 2 == 0 ? r1 : r2;
    const double x = round_thousandths(std::fma(r, std::cos(angle), cx));
    const double y = round_thousandths(std::fma(r, std::sin(angle), cy));
    d += i == 0 ? 'M' : 'L';
    d += format_number(x) + "," + format_number(y);
  }
  return d + "Z";
}

// Makes an absent layer and an empty layer name the same input for wexo_target_layer, which also
// receives the session's current layer.
std::string layer_name(std::optional<std::string_view> layer) { return layer ? std::string(*layer) : std::string(); }

// Folds absent, empty and whitespace-only text into nullopt, so the paint setters need one test to
// decide whether to keep the old value.
std::optional<std::string> trimmed(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string value = svgscene::trim(*text);
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

// ---- paint and type defaults ----

void VectorCreate::setCurrentShapePaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  // The two sides are independent: a call with only a stroke leaves the fill alone. Nonblank text
  // is stored as it is after trimming, without being parsed as a colour.
  if (auto value = trimmed(fill)) shapeFill_ = std::move(*value);
  if (auto value = trimmed(stroke)) shapeStroke_ = std::move(*value);
}

void VectorCreate::setCurrentTextPaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  if (auto value = trimmed(fill)) textFill_ = std::move(*value);
  if (auto value = trimmed(stroke)) textStroke_ = std::move(*value);
}

void VectorCreate::setCurrentShapeStrokeWidth(double width) {
  // 0 is a real choice and differs from never having set a width: until a value is accepted the
  // optional stays empty, and creations pass "1.5" as the default.
  if (std::isfinite(width) && width >= 0) shapeStrokeWidth_ = width;
}

void VectorCreate::setCurrentTextFontFamily(std::string_view family) {
  if (!family.empty()) textFontFamily_ = std::string(family);
}

void VectorCreate::setCurrentTextFontSize(double size) {
  // Unlike the stroke width, 0 is refused here. While no size has been accepted, createTextAt uses
  // 24.
  if (std::isfinite(size) && size > 0) textFontSize_ = size;
}

VectorSession::Paint VectorCreate::currentPaintForFamily(std::optional<std::string_view> family) const {
  if (family && *family == "text") return {textFill_, textStroke_};
  return {shapeFill_, shapeStroke_};
}

// ---- creation ----

std::optional<std::string> VectorCreate::insertCreated(std::uint64_t layer, Node element, std::string label,
                                                        const std::function<void(svgscene::Transaction&)>& before) {
  // The layer arrives as an id and is looked up here again, so a layer that no longer exists
  // yields nullopt before a transaction begins.
  const Node* parent = master()->find(layer);
  if (parent == nullptr) return std::nullopt;
  // The insert position is read before `before` runs. That callback must therefore not add or
  // remove children of this layer, or the position would no longer be its end.
  const std::size_t end = parent->children.size();
  svgscene::Transaction tx = master()->begin(std::move(label));
  // Runs inside the same transaction as the insert, so one undo takes back both the new element
  // and the changes it depends on.
  if (before) before(tx);
  const std::uint64_t id = tx.insert(layer, end, std::move(element));
  // A failed insert leaves before the commit, so the changes recorded by `before` aren't committed
  // either.
  if (id == 0) return std::nullopt;
  // The selection belongs to the transaction and needs the id that the insert returned, so it is
  // set between insert and commit.
  tx.set_selection({id});
  master()->commit(tx);
  const std::vector<std::string> nids = nids_array(*master(), {id});
  if (nids.empty()) return std::nullopt;
  return nids.front();
}

std::optional<std::string> VectorCreate::createShape(std::string_view shape,
                                                            std::optional<std::string_view> layer, double x, double y,
                                                            double w, double h) {
  // The checks come before closePreview: a refused size or layer leaves a running preview as it
  // was.
  if (!master() || !finite({x, y, w, h}) || !(w > 0) || !(h > 0)) return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  // Built after the preview is closed, so the allocator works from the document that the element
  // will actually join.
  svgscene::IdAllocator ids(*master());
  AttrList attrs;
  std::string tag = "rect";
  std::string label = "Create rect";
  if (shape == "ellipse") {
    tag = "ellipse";
    label = "Create ellipse";
    // The box is given by its corner, while an SVG ellipse needs centre and radii: x = 10 and w =
    // 40 give cx = 30 and rx = 20.
    attrs = {{"cx", format_number(x + w / 2)},
             {"cy", format_number(y + h / 2)},
             {"rx", format_number(w / 2)},
             {"ry", format_number(h / 2)}};
  } else {
    attrs = {{"x", format_number(x)},
             {"y", format_number(y)},
             {"width", format_number(w)},
             {"height", format_number(h)}};
    if (shape == "roundedrect") {
      label = "Create rounded rect";
      // A fixed corner radius of 10, whatever the box size. SVG renderers limit it to half the
      // side, so a box 12 wide is drawn with rx 6. createRoundedRect takes a radius of its own and
      // limits it before writing.
      attrs.emplace_back("rx", "10");
      attrs.emplace_back("ry", "10");
    }
  }
  attrs.emplace_back("id", ids.next());
  wexo_new_paint_attrs(attrs, shapeFill_, shapeStroke_, wexo_number_or_default(shapeStrokeWidth_, "1.5"),
                       true);
  // Makes hit testing follow the pointer-events value of the layer that holds the element.
  attrs.emplace_back("style", "pointer-events:inherit");
  return insertCreated(parent, svgscene::make_element(tag, attrs), std::move(label));
}

std::optional<std::string> VectorCreate::createLine(std::optional<std::string_view> layer, double x1, double y1,
                                                           double x2, double y2) {
  if (!finite({x1, y1, x2, y2})) return std::nullopt;
  // Refuses a line only when both differences are tiny, as after a click without a drag. From
  // (5,5) to (5,80) passes although dx is 0; from (5,5) to (5.00005,5) doesn't.
  if (std::abs(x2 - x1) < 0.0001 && std::abs(y2 - y1) < 0.0001) return std::nullopt;
  if (!master()) return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*master());
  AttrList attrs = {{"x1", format_number(x1)},
                    {"y1", format_number(y1)},
                    {"x2", format_number(x2)},
                    {"y2", format_number(y2)},
                    {"id", ids.next()}};
  const bool stroked = !wexo_paint_is_none(shapeStroke_);
  // With a paint of none, the stroke and its round joins and caps are left out, but the width is
  // still written below and is there if a stroke is set later.
  if (stroked) attrs.emplace_back("stroke", shapeStroke_);
  attrs.emplace_back("stroke-width", wexo_number_or_default(shapeStrokeWidth_, "1.5"));
  if (stroked) {
    attrs.emplace_back("stroke-linejoin", "round");
    attrs.emplace_back("stroke-linecap", "round");
  }
  attrs.emplace_back("fill", "none");
  attrs.emplace_back("style", "pointer-events:inherit");
  return insertCreated(parent, svgscene::make_element("line", attrs), "Create line");
}

// Common end of polygons and stars. It checks the master and the layer; callers must already have
// checked that their numbers are finite, since the path data is taken as given.
std::optional<std::string> VectorCreate::createPathShape(std::optional<std::string_view> layer, std::string d,
                                                          std::string label) {
  if (!master()) return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*master());
  AttrList attrs = {{"d", std::move(d)}, {"id", ids.next()}};
  wexo_new_paint_attrs(attrs, shapeFill_, shapeStroke_, wexo_number_or_default(shapeStrokeWidth_, "1.5"),
                       true);
  attrs.emplace_back("style", "pointer-events:inherit");
  return insertCreated(parent, svgscene::make_element("path", attrs), std::move(label));
}

std::optional<std::string> VectorCreate::createPolygon(std::optional<std::string_view> layer, double cx,
                                                              double cy, double r, double rot) {
  return createPolygon(layer, cx, cy, r, 6, rot);
}

std::optional<std::string> VectorCreate::createPolygon(std::optional<std::string_view> layer, double cx,
                                                              double cy, double r, std::int64_t sides, double rot) {
  // The two ends of the range are treated differently: too many sides are refused here, before the
  // path string is built, while too few are raised to three in polygon_path_data.
  if (!finite({cx, cy, r, rot}) || !(r > 0) || sides > VectorSession::kMaxShapeCorners) return std::nullopt;
  return createPathShape(layer, polygon_path_data(sides, cx, cy, r, rot), "Create polygon");
}

std::optional<std::string> VectorCreate::createStar(std::optional<std::string_view> layer, double cx, double cy,
                                                           double r, double rot) {
  if (!finite({cx, cy, r, rot}) || !(r > 0)) return std::nullopt;
  return createPathShape(layer, star_path_data(5, cx, cy, r, r * 0.5, rot), "Create star");
}

std::optional<std::string> VectorCreate::createStar(std::optional<std::string_view> layer, double cx, double cy,
                                                           double r1, double r2, std::int64_t points, double rot) {
  if (!finite({cx, cy, r1, r2, rot}) || !(r1 > 0) || points > VectorSession::kMaxShapeCorners) return std::nullopt;
  // An inner radius of 0 or less means half the outer one: r1 = 40 and r2 = 0 give 20. An r2
  // larger than r1 is accepted, and then the odd corners are the tips.
  const double inner = r2 > 0 ? r2 : r1 * 0.5;
  return createPathShape(layer, star_path_data(points, cx, cy, r1, inner, rot), "Create star");
}

std::optional<std::string> VectorCreate::createRoundedRect(std::optional<std::string_view> layer, double x,
                                                                  double y, double w, double h, double rx) {
  if (!finite({x, y, w, h, rx}) || !(w > 0) || !(h > 0) || !master()) return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*master());
  // Limits the radius to between 0 and half the shorter side. For a box of 100 × 30, rx = 40
  // becomes 15 and the ends are half circles; rx = -5 becomes 0, a plain rectangle.
  const std::string corner = format_number(std::max(0.0, std::min(std::min(w, h) * 0.5, rx)));
  AttrList attrs = {{"x", format_number(x)},
                    {"y", format_number(y)},
                    {"width", format_number(w)},
                    {"height", format_number(h)},
                    {"rx", corner},
                    {"ry", corner},
                    {"id", ids.next()}};
  wexo_new_paint_attrs(attrs, shapeFill_, shapeStroke_, wexo_number_or_default(shapeStrokeWidth_, "1.5"),
                       true);
  attrs.emplace_back("style", "pointer-events:inherit");
  return insertCreated(parent, svgscene::make_element("rect", attrs), "Create rounded rect");
}

std::optional<std::string> VectorCreate::createTextAt(double x, double y,
                                                             std::optional<std::string_view> layer) {
  if (!finite({x, y}) || !master()) return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*master());
  // In SVG, x and y of a text element place its baseline, not the top of its box; with the "start"
  // anchor below, x is where left-to-right text begins.
  AttrList attrs = {{"x", format_number(x)}, {"y", format_number(y)}, {"id", ids.next()}};
  // Text gets width "0" instead of the shape stroke width, so a thick outline chosen for shapes
  // doesn't carry over to new text.
  wexo_new_paint_attrs(attrs, textFill_, textStroke_, "0", false);
  attrs.emplace_back("font-size", format_number(textFontSize_.value_or(24)));
  attrs.emplace_back("font-family", textFontFamily_.empty() ? std::string("Helvetica") : textFontFamily_);
  attrs.emplace_back("text-anchor", "start");
  // Without this, SVG would collapse runs of spaces and drop leading and trailing ones.
  attrs.emplace_back("xml:space", "preserve");
  attrs.emplace_back("opacity", "1");
  Node text = svgscene::make_container_element("text", attrs);
  text.children.push_back(svgscene::make_text_node(std::string(VectorSession::kPlaceholderText)));
  return insertCreated(parent, std::move(text), "Create text");
}

// Uses an existing shape as the guide for new text. The shape stays in its place but loses its
// fill and stroke, and a textPath refers to it by id. The text goes into the requested or current
// layer, which needn't be the shape's own.
std::optional<std::string> VectorCreate::createTextOnPathForNid(std::string_view nid,
                                                                       std::optional<std::string_view> layer) {
  if (!master() || nid.empty()) return std::nullopt;
  const std::uint64_t shape_id = wexo_node_id_for_nid(master()->root, nid);
  const Node* shape = shape_id != 0 ? master()->find(shape_id) : nullptr;
  if (shape == nullptr || svgscene::shape_path(*shape).segments.empty()) return std::nullopt;
  // Images have a box but no outline to write along.
  if (svgscene::local_name(shape->tag) == "image") return std::nullopt;
  const std::uint64_t parent = wexo_target_layer(*master(), layer_name(layer), session_.layers().currentLayer());
  if (parent == 0) return std::nullopt;
  session_.transforms().closePreview();
  svgscene::IdAllocator ids(*master());
  std::string path_id = shape->attr("id");
  const bool needs_id = path_id.empty();
  // A shape without an id can't be referenced, so one is reserved here and written to the shape in
  // the callback below. The text takes its own id from the same allocator afterwards, so the two
  // differ.
  if (needs_id) path_id = ids.next();
  const AttrList attrs = {{"id", ids.next()},
                          {"fill", "#000000"},
                          {"stroke-width", "0"},
                          {"font-size", "24"},
                          {"font-family", "Helvetica"},
                          {"xml:space", "preserve"},
                          {"opacity", "1"},
                          {"data-wexo-placeholder", std::string(VectorSession::kPlaceholderText)}};
  Node text = svgscene::make_container_element("text", attrs);
  Node text_path = svgscene::make_container_element("textPath", {{"xlink:href", "#" + path_id}});
  text_path.children.push_back(svgscene::make_text_node(std::string(VectorSession::kPlaceholderText)));
  text.children.push_back(std::move(text_path));

  // The shape's changes travel through `before`, so undoing the text also restores the shape's
  // paint and id. The lambda holds references to locals, which works because insertCreated calls
  // it before returning.
  return insertCreated(parent, std::move(text), "Type on path", [&](svgscene::Transaction& tx) {
    if (needs_id) tx.set_attr(shape_id, "id", path_id);
    tx.set_attr(shape_id, "fill", "none");
    tx.set_attr(shape_id, "stroke", "none");
    // The reference is written with the xlink prefix, which must be declared
    // for the file to stay well-formed to namespace-aware readers.
    if (const Node* svg = master()->svg_root()) {
      bool declared = false;
      for (const svgscene::Attr& attr : svg->attrs) declared = declared || attr.qname == "xmlns:xlink";
      if (!declared) tx.set_attr(svg->id, "xmlns:xlink", "http://www.w3.org/1999/xlink");
    }
  });
}

}  // namespace skiabridge
