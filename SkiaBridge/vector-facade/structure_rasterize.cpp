// Rasterize: the standalone document of the selection that the exporter
// draws, and the embedded image that takes the selection's place.

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_node_rules.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// Fixed notation keeps exponents out of the attributes: 0.00001 is written in full and not as
// 1e-05. The shortest form avoids tails of meaningless digits.
std::string number(double value) { return platform::format_shortest(value, platform::ShortestForm::Fixed); }

// Sets the root attribute, replacing every entry of that qualified name.
void set_root_attr(Node& root, std::string_view qname, std::string_view value) {
  // Erasing first matters because an XML element may not carry the same attribute twice. The new
  // entry goes to the end of the list, so the attribute's old position is not kept.
  std::erase_if(root.attrs, [&](const svgscene::Attr& attr) { return attr.qname == qname; });
  root.attrs.push_back(svgscene::make_attr(qname, value));
}

}  // namespace

// Only reads the scene: all changes go into a copy of the tree, and no undo step is opened.
std::optional<VectorStructure::RasterizePlan> VectorStructure::rasterizePlan(const std::vector<std::string>& nids) {
  return wexo_guarded<std::optional<RasterizePlan>>(std::nullopt, [&]() -> std::optional<RasterizePlan> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return std::nullopt;
    svgscene::Scene& scene = *master();
    const Node* svg = scene.svg_root();
    if (svg == nullptr) return std::nullopt;
    // An area text and its frame are measured and drawn together, even when only one of them was
    // named.
    const std::vector<std::uint64_t> drawn = wexo_with_area_partners(scene, ids);
    svgscene::Rect box;
    for (const std::uint64_t id : drawn) {
      if (const Node* node = scene.find(id)) box.unite(wexo_raster_bounds(scene, *node));
    }
    // Artwork that paints nothing is drawn on the page.
    if (box.empty()) {
      const double page_w = svg->num_attr("width", 612);
      const double page_h = svg->num_attr("height", 792);
      // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
      if (!(page_w > 0) || !(page_h > 0)) return std::nullopt;
      box = {0, 0, page_w, page_h};
    }
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1)) {
      return std::nullopt;
    }
    // One unit of margin on every side keeps antialiased edges whole.
    const double w = std::ceil(box.x1 - box.x0 + 2);
    // Rounding up comes after the margin. For a box from 10.25 to 50.5 the size is 40.25 + 2 =
    // 42.25, so 43, and the origin is 9.25. The picture ends at 52.25, which leaves 1 unit before
    // the artwork and 1.75 after it.
    const double h = std::ceil(box.y1 - box.y0 + 2);
    // Tested again because the difference of two finite but huge coordinates can still overflow to
    // infinity.
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    const double x = box.x0 - 1;
    const double y = box.y0 - 1;
    // The selected elements keep their ancestors, whose transforms and
    // inherited paint they draw with.
    const std::set<std::uint64_t> selected(drawn.begin(), drawn.end());
    std::set<std::uint64_t> ancestors;
    for (const std::uint64_t id : drawn) {
      for (const Node* step : svgscene::node_path(*svg, id)) {
        // The path to an element includes the element itself, which is left out here. An element
        // can still be in both sets when it is selected and also holds another selected one.
        if (step->id != id) ancestors.insert(step->id);
      }
    }
    Node copy = *svg;
    prune_to_selection(copy, selected, ancestors);
    wexo_strip_nids(copy);
    // The view box starts at the box's corner in document units, so the kept elements need no
    // shift and their coordinates stay as they are.
    set_root_attr(copy, "viewBox", number(x) + " " + number(y) + " " + number(w) + " " + number(h));
    // Points: the exporter sizes the picture from them at the asked dpi.
    set_root_attr(copy, "width", number(w) + "pt");
    set_root_attr(copy, "height", number(h) + "pt");
    // Page and view box have the same proportions, but rounding to whole pixels can change them
    // slightly. With "none" the drawing still fills the picture instead of leaving a thin blank
    // strip.
    set_root_attr(copy, "preserveAspectRatio", "none");
    // The page's own placement and look are not the selection's.
    std::erase_if(copy.attrs, [](const svgscene::Attr& attr) {
      const std::string_view name = svgscene::local_name(attr.qname);
      // The colon test spares prefixed attributes, whose local name may also be "x" or "style" but
      // which mean something else.
      return attr.qname.find(':') == std::string::npos && (name == "x" || name == "y" || name == "style");
    });
    // Linked images and uses may be written with the xlink prefix, and a standalone document has
    // to declare it or an XML parser rejects them.
    if (std::none_of(copy.attrs.begin(), copy.attrs.end(),
                     [](const svgscene::Attr& attr) { return attr.qname == "xmlns:xlink"; })) {
      copy.attrs.push_back(svgscene::make_attr("xmlns:xlink", "http://www.w3.org/1999/xlink"));
    }
    const auto xmlns = std::find_if(copy.attrs.begin(), copy.attrs.end(),
                                    [](const svgscene::Attr& attr) { return attr.qname == "xmlns"; });
    if (xmlns == copy.attrs.end() || xmlns->value.empty()) set_root_attr(copy, "xmlns", "http://www.w3.org/2000/svg");
    RasterizePlan plan;
    plan.svg = svgscene::to_xml(copy);
    if (plan.svg.empty()) return std::nullopt;
    // These are the widened values also written to the view box, not the bare bounds, so a picture
    // placed at them lies exactly over the artwork.
    plan.x = x;
    plan.y = y;
    plan.width = w;
    plan.height = h;
    return plan;
  });
}

std::vector<std::string> VectorStructure::replaceWithImage(const std::vector<std::string>& nids, std::string_view href,
                                                           double x, double y, double width, double height) {
  // The negated comparisons refuse NaN sizes; infinite ones pass them and are caught by the
  // isfinite tests.
  if (master() == nullptr || href.empty() || !(width > 0) || !(height > 0) || !std::isfinite(x) ||
      !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) {
    return {};
  }
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    svgscene::Scene& scene = *master();
    const std::vector<std::uint64_t> doomed = wexo_with_area_partners(scene, ids);
    // The image goes where the top-most element was drawn.
    const std::unordered_map<std::uint64_t, std::int64_t> order = document_order_numbers(scene.root);
    std::uint64_t top = 0;
    std::int64_t top_order = -1;
    for (const std::uint64_t id : doomed) {
      auto found = order.find(id);
      // A higher number comes later in the document and is painted above. Of elements numbered 4,
      // 9 and 7, the one with 9 decides the place.
      if (found != order.end() && found->second > top_order) {
        top_order = found->second;
        top = id;
      }
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // Every refusal up to here comes before the transaction begins, so nothing has to be undone.
    if (top == 0 || !scene.find_parent_index(top, &parent, &index)) return {};
    std::vector<std::pair<std::string, std::string>> attrs{
        {"x", number(x)},          {"y", number(y)},
        {"width", number(width)},  {"height", number(height)},
        {"id", svgscene::IdAllocator(scene).next()},
        {"style", "pointer-events:inherit"},
        {"preserveAspectRatio", "none"}};
    Node element = svgscene::make_element("image", attrs);
    // The picture's text, the largest value by far, is copied once: into the element.
    element.attrs.push_back(svgscene::make_attr("xlink:href", href));
    // The box is in document units; a transformed parent would move it.
    const svgscene::Mat3 parent_world = svgscene::world_transform(scene, parent);
    svgscene::Mat3 inverse;
    // The inverse cancels the parent's transform. Under a parent moved by 10 to the right, an
    // image with x = 5 gets matrix(1 0 0 1 -10 0) and is drawn at 5, not at 15. A parent that
    // cannot be inverted leaves the image without a transform.
    if (!parent_world.is_identity() && wexo_invert_mat(parent_world, &inverse)) {
      element.attrs.push_back(svgscene::make_attr("transform", "matrix(" + number(inverse.a) + " " +
                                                                   number(inverse.b) + " " +
                                                                   number(inverse.c) + " " +
                                                                   number(inverse.d) + " " +
                                                                   number(inverse.e) + " " +
                                                                   number(inverse.f) + ")"));
    }
    svgscene::Transaction tx = scene.begin("Rasterize");
    // The reference is written "xlink:href", whose prefix the document may
    // not declare yet.
    if (Node* svg = scene.svg_root()) {
      const bool declared = std::any_of(svg->attrs.begin(), svg->attrs.end(),
                                        [](const svgscene::Attr& attr) { return attr.qname == "xmlns:xlink"; });
      if (!declared) tx.set_attr(svg->id, "xmlns:xlink", "http://www.w3.org/1999/xlink");
    }
    // Inserted before the old elements are removed, while the index found above still holds. With
    // the top-most at index 3 the image enters at 4; removing first would shift the siblings and
    // could put it above artwork that was not selected.
    const std::uint64_t image = tx.insert(parent, index + 1, std::move(element));
    // Leaves before the removal and the commit, so a failed insert does not cost the user the
    // original elements.
    if (image == 0) return {};
    tx.remove_each(doomed);
    // Part of the same transaction, so replacing the artwork and selecting the image are committed
    // as one step.
    tx.set_selection({image});
    scene.commit(tx);
    return answer({image});
  });
}

}  // namespace skiabridge
