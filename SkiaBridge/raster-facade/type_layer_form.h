#pragma once

// The stored form of a type layer, shared by the type-layer commands: the
// SVG around the text element, the layer made from it, finding the element
// again and mapping it back to document pixels. Pure functions over values.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/smart_object_layer.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc {
class DivuzDocument;
}

namespace skiabridge::typeform {

// The widest or tallest type layer, in pixels: what a smart object's
// rasterizer is asked to draw stays within one plane.
inline constexpr double kMaxTypeLayerSide = 30720;

// The shortest text that reads back to the same double.
std::string number(double value);
// Character data: '<', '&' and '>' as references.
std::string escape_text(std::string_view text);
// Sets the attribute whose full name is `name`, else appends it; `value` is
// plain (the writer escapes it).
void put_attr(svgscene::Node& node, std::string_view name, std::string_view value);

// The document pixels the placed content (0, 0)-(w, h) points covers.
bool cover_irect(const photodoc::PlacementMatrix& matrix, double w, double h, double dpi, photodoc::IRect* out);
// U = S · M · T: stored coordinates to document pixels.
svgscene::Mat3 content_map(const photodoc::PlacementMatrix& placement, double vx, double vy, double dpi);

// A smart-object layer holding the element, its viewBox the ink box with a
// 2-pixel margin; null when the box is too large or cannot be placed.
std::unique_ptr<photodoc::SmartObjectLayer> make_type_layer(const photodoc::DivuzDocument& doc,
                                                            const svgscene::Node& text, const svgscene::Rect& ink);

// The parsed source and where its text element is.
struct StoredText {
  svgscene::Document document;
  std::array<double, 4> viewBox{};
  bool hasViewBox = false;
  // Child indices from the document root down to the element.
  std::vector<std::size_t> path;
};
bool find_stored_text(const photodoc::SmartObjectLayer& layer, StoredText* out);
const svgscene::Node* stored_text_node(const StoredText& stored);
// The first text element below the root's first svg element, depth first.
const svgscene::Node* first_text_in_svg(const svgscene::Node& root);

// The box a text is frozen with: its ink box, and for area text its frame
// too, so that the layer keeps the frame's margin when it is reflowed.
bool freeze_box(const svgscene::Node& root, const svgscene::Node& text, svgscene::Rect* out);

// The frame of area text: "data-wexo-area" W,H (each at least 1) at x, y.
struct Area {
  double x = 0, y = 0, w = 1, h = 1;
};
Area area_of(const svgscene::Node& text);

// The layer's element in document pixels, as reopening puts it back.
std::optional<svgscene::Node> reopened_element(const photodoc::SmartObjectLayer& layer, double dpi);

}  // namespace skiabridge::typeform
