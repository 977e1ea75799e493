// Mesh gradients of the paint job: applying, reading and recolouring a mesh,
// and the colour a new mesh starts from.

#include <algorithm>
#include <limits>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/effects/mesh_edits.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/mesh_gradients.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The comparison is exact, so "Stroke" or an empty string addresses the fill just as "fill" does.
svgscene::PaintTarget mesh_target(std::string_view target) {
  return target == "stroke" ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill;
}

// The limit is applied in 64 bits before the narrowing cast, so a huge request cannot wrap to a
// small or negative count: -3 and 0 give 1, 7 stays 7, 500 gives 20.
std::int32_t mesh_count(std::int64_t n) { return n < 2 ? 1 : static_cast<std::int32_t>(std::min<std::int64_t>(n, 20)); }

// Saturates instead of truncating. A bare cast would turn 4294967296 into 0 and so address a real
// corner; here it becomes the largest int32.
std::int32_t corner_index(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool mesh_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The value of a "fill:" declaration that starts the style or follows a
// blank or ';'.
std::string style_fill(std::string_view style) {
  // A rejected match resumes the search one character further on. In "x-fill:red; fill: blue ;"
  // the first hit follows a '-' and is passed over, the second follows a blank and gives "blue".
  for (std::size_t at = style.find("fill:"); at != std::string_view::npos; at = style.find("fill:", at + 1)) {
    if (at != 0 && style[at - 1] != ' ' && style[at - 1] != ';') continue;
    std::string_view value = style.substr(at + 5);
    // Without a ';' find answers npos, and substr then keeps the whole rest of the style.
    value = value.substr(0, value.find(';'));
    while (!value.empty() && mesh_blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && mesh_blank(value.back())) value.remove_suffix(1);
    // The first accepted declaration decides, even when its value is empty; later ones are not
    // looked at.
    return std::string(value);
  }
  return {};
}

}  // namespace

bool VectorPaint::applyMesh(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                            std::int64_t rows, std::int64_t cols,
                            const std::optional<std::vector<std::vector<WexoMeshCornerArgs>>>& colors) {
  if (!target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    svgscene::MeshSpec spec;
    spec.rows = mesh_count(rows);
    spec.cols = mesh_count(cols);
    spec.type = "bilinear";
    spec.bbox_units = false;
    // Colours belong to corners, not cells, so 2 rows by 3 columns need 3 lines of 4 colours. The
    // comparison uses the held counts: a request for 30 rows needs 21 lines.
    if (colors && colors->size() == static_cast<std::size_t>(spec.rows) + 1) {
      for (const auto& row : *colors) {
        if (row.size() != static_cast<std::size_t>(spec.cols) + 1) {
          // Drops the lines copied so far as well, so that the spec holds either a full grid or
          // none.
          spec.colors.clear();
          break;
        }
        std::vector<svgscene::MeshStopColor>& out = spec.colors.emplace_back();
        for (const WexoMeshCornerArgs& corner : row) {
          out.push_back({corner.color.value_or("#808080"), corner.opacity.value_or(1)});
        }
      }
    }
    // One id is drawn for the whole call, however many elements are selected, from an allocator
    // built on the scene as it stands before the edit.
    const std::string id = svgscene::IdAllocator(*master()).next();
    return svgscene::apply_mesh(*master(), ids, mesh_target(*target), spec, id).ok;
  });
}

std::optional<WexoMeshDescription> VectorPaint::mesh(const std::vector<std::string>& nids,
                                                     std::optional<std::string_view> target) const {
  if (!target || master() == nullptr) return std::nullopt;
  const std::vector<std::uint64_t> ids = resolve(nids);
  if (ids.empty()) return std::nullopt;
  const svgscene::MeshInfo info = svgscene::mesh_of(*master(), ids, mesh_target(*target));
  if (!info.ok) return std::nullopt;
  // The target is echoed as asked, not as it was understood: "Stroke" reads the fill's mesh and is
  // still answered as "Stroke".
  return WexoMeshDescription{std::string(*target), info.type, info.bbox_units ? "objectBoundingBox" : "userSpaceOnUse",
                             info.rows, info.cols, info.corners};
}

std::string VectorPaint::meshSeedFill(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return {};
  // Ids without a node and nodes that are not elements are skipped. The first real element then
  // decides the answer, since each path below it returns.
  for (const std::uint64_t id : resolve(nids)) {
    const svgscene::Node* node = master()->find(id);
    if (node == nullptr || node->type != svgscene::NodeType::element) continue;
    const svgscene::Rect box = svgscene::path_bounds(svgscene::shape_path(*node));
    // Written as a negated test so that NaN bounds are refused too. A horizontal line, with y0
    // equal to y1, also gives the empty answer.
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) return {};
    std::string colour = node->attr("fill");
    // The style is read only when the attribute is missing or empty, so a "fill" attribute wins
    // over a declaration here.
    if (colour.empty()) colour = style_fill(node->attr("style"));
    if (colour.empty()) colour = "#000000";
    // With position 0, rfind tests only the start of the text, so "url(#g)" is refused as a paint
    // server.
    if (colour == "none" || colour == "transparent" || colour.rfind("url(", 0) == 0) return {};
    return colour;
  }
  return {};
}

bool VectorPaint::setMeshCorner(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                std::int64_t row, std::int64_t col, std::optional<std::string_view> css) {
  if (!css || !target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // Row and column are not checked against the mesh here; they are only saturated to int32 and
    // passed on, and the answer is that of set_mesh_corner.
    return svgscene::set_mesh_corner(*master(), ids, mesh_target(*target), corner_index(row), corner_index(col), *css,
                                     std::nullopt);
  });
}

std::optional<std::string> VectorPaint::meshPreviewsJSON() const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded(std::optional<std::string>{}, [&]() -> std::optional<std::string> {
    return svgscene::mesh_previews_markup(master()->root, svgscene::embed_png_data_uri);
  });
}

}  // namespace skiabridge
