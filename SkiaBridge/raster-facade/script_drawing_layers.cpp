/*
 * Turns the filled shapes found under the root of the paths scene into shape layers and takes the
 * converted drawing out of the scene. A first pass only reads: it gathers each top-level child's
 * outlines and colours and checks the total against the limit. Layers are then made through
 * PathsJob, and a single transaction at the end removes the children that were converted. Children
 * holding anything other than plainly filled shapes stay in the drawing.
 */
#include "SkiaBridge/raster-facade/script_drawing_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "SkiaBridge/raster-facade/paths_job.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

using svgscene::ElementKind;
using svgscene::Node;

struct Shape {
  std::string d;  // in document pixels
  // Packed as 0xRRGGBB.
  std::uint32_t fill = 0;
};

// The paint the element names itself, from its style first.
std::optional<std::string> own_paint(const Node& node) {
  // A fill in the style attribute wins over the fill attribute; with neither, the empty result
  // lets collect() use the inherited paint.
  for (const svgscene::StyleDeclaration& declaration : svgscene::parse_style_declarations(node.attr("style")))
    if (declaration.name == "fill") return declaration.value;
  return node.attr_opt("fill");
}

bool is_shape(ElementKind kind) {
  switch (kind) {
    case ElementKind::path:
    case ElementKind::rect:
    case ElementKind::circle:
    case ElementKind::ellipse:
    case ElementKind::polygon:
    case ElementKind::polyline:
      return true;
    default:
      return false;
  }
}

// The shapes of `node` and below, with the fill each inherits (black when
// none is named); false when something drawn there is no filled shape.
bool collect(svgscene::Scene& scene, const Node& node, const std::string& inherited, int depth,
             std::vector<Shape>* out) {
  // Bounds the recursion; a child nested deeper is refused as a whole.
  if (depth > 64) return false;
  const std::string paint = own_paint(node).value_or(inherited);
  const ElementKind kind = svgscene::element_kind(svgscene::local_name(node.tag));
  if (kind == ElementKind::g) {
    for (const Node& child : node.children) {
      if (child.type != svgscene::NodeType::element || svgscene::local_name(child.tag) == "title") continue;
      // One refusal fails the whole group, but shapes already found stay in `out`, so the caller
      // must discard the list on false.
      if (!collect(scene, child, paint, depth + 1, out)) return false;
    }
    // A group with nothing in it also succeeds, which is why the caller tests for an empty list as
    // well.
    return true;
  }
  if (!is_shape(kind)) return false;
  const std::optional<svgscene::RGB> colour = svgscene::parse_color(paint);
  const std::string outline = svgscene::shape_to_path_data(node);
  if (!colour || outline.empty()) return false;
  svgscene::PathData path = svgscene::parse_path_data(outline);
  if (!path.ok || path.segments.empty()) return false;
  // Bakes in the transforms of the node and its parents, since the layer will stand outside those
  // groups.
  path.transform(svgscene::world_transform(scene, node.id));
  // Clamped before packing so that no channel spills into its neighbour's bits: 300 becomes 255,
  // and 255, 128, 0 pack to 0xFF8000.
  const auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  out->push_back({svgscene::write_path_data(path),
                  (channel(colour->red) << 16) | (channel(colour->green) << 8) | channel(colour->blue)});
  return true;
}

// What passes here is neither converted nor removed.
bool is_left_alone(const Node& node) {
  if (node.type != svgscene::NodeType::element) return true;
  if (svgscene::local_name(node.tag) == "path" && node.attr_opt("data-bq-kind")) return true;  // a path record
  return svgscene::is_guides_layer(node) || node.attr_opt("data-wexo-guide").has_value();
}

}  // namespace

ScriptDrawingLayers shapeLayersFromScriptDrawing(PathsJob& paths, const std::string& label) {
  ScriptDrawingLayers out;
  svgscene::Scene* scene = paths.scene();
  const std::uint64_t root = paths.rootNodeId();
  const Node* svg = scene ? scene->find(root) : nullptr;
  if (!svg) return out;
  std::vector<std::pair<std::uint64_t, std::vector<Shape>>> items;
  std::size_t count = 0;
  for (const Node& child : svg->children) {
    if (is_left_alone(child)) continue;
    std::vector<Shape> shapes;
    if (!collect(*scene, child, "#000000", 0, &shapes) || shapes.empty()) continue;
    // Counts shapes, not children: a group of three and a single path make 4.
    count += shapes.size();
    // Counted to the end, for the sentence, but never made.
    if (count > kMaxScriptShapeLayers) continue;
    items.emplace_back(child.id, std::move(shapes));
  }
  // Tested before the first layer is made, so a drawing over the limit changes nothing and only
  // its full count is reported.
  if (count > kMaxScriptShapeLayers) {
    out.tooMany = count;
    return out;
  }
  std::vector<std::uint64_t> adopted;
  for (const auto& [id, shapes] : items) {
    for (const Shape& shape : shapes) {
      if (paths.createShapeLayerWithPathData(shape.d, shape.fill, label).empty()) {
        // A mode without shape layers (Bitmap, Indexed): the drawing stays.
        if (out.made == 0) return out;
        continue;
      }
      ++out.made;
    }
    adopted.push_back(id);
  }
  if (adopted.empty()) return out;
  svgscene::Transaction txn = scene->begin(label.empty() ? "Path" : label);
  for (std::uint64_t id : adopted) txn.remove(id);
  // With no removal recorded there is nothing to commit, so the transaction is closed by rolling
  // back.
  if (txn.changes.changes.empty()) {
    txn.rollback();
  } else {
    scene->commit(txn);
  }
  return out;
}

}  // namespace skiabridge
