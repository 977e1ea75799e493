// Symbols of the master and the placing of library shapes.

#include "SkiaBridge/vector-facade/symbols.h"

#include <algorithm>
#include <utility>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

using svgscene::ElementKind;
using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::PathData;
using svgscene::Rect;

namespace {

using AttrList = std::vector<std::pair<std::string, std::string>>;

bool is_element(const Node& node) { return node.type == NodeType::element; }

// Looks at direct children only and compares local names, so a prefixed "svg:defs" matches "defs"
// too. The pointer leads into the parent's child list and must not be used after that list
// changes.
const Node* first_child(const Node& parent, std::string_view local) {
  for (const Node& child : parent.children) {
    if (is_element(child) && svgscene::local_name(child.tag) == local) return &child;
  }
  return nullptr;
}

// The shape placed: its path data on the page and the box of it.
struct Placed {
  std::string d;
  Rect box;
};

// Both ways of placing a shape start here. The path is refused when it has no text, no segments or
// an empty box, and again when the moved path writes to nothing. The box returned is measured anew
// after the move, so it is in page coordinates and not in those of the library shape.
std::optional<Placed> place_path(std::string_view d, double size, double page_width, double page_height) {
  if (d.empty()) return std::nullopt;
  PathData path = svgscene::parse_path_data(d);
  if (path.segments.empty()) return std::nullopt;
  const Rect box = svgscene::path_bounds(path);
  if (box.empty()) return std::nullopt;
  path.transform(wexo_place_transform(box, size, page_width, page_height));
  Placed placed{svgscene::write_path_data(path), svgscene::path_bounds(path)};
  if (placed.d.empty()) return std::nullopt;
  return placed;
}

}  // namespace

// The answer 0 means "no node", and the callers test for it before they pass the id to the engine.
std::uint64_t wexo_find_symbol(const svgscene::Scene& scene, std::string_view symbol_id) {
  if (symbol_id.empty()) return 0;
  const Node* node = svgscene::find_element_by_id(scene.root, symbol_id);
  if (node == nullptr || !is_element(*node) || svgscene::local_name(node->tag) != "symbol") return 0;
  return node->id;
}

// With a box from 0, 0 to 100, 50, size 200 and a page of 400 by 300, the scale is min(200 / 50,
// 200 / 100) = 2. The offsets are 200 - 2 * 50 = 100 and 150 - 2 * 25 = 100, so the shape ends up
// from 100, 100 to 300, 200, around the page centre 200, 150.
Mat3 wexo_place_transform(const Rect& box, double size, double page_width, double page_height) {
  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  const double side = size > 0 ? size : 150;
  // Sides below 1 count as 1, which avoids dividing by zero for a straight line: a box of 0 by 10
  // at size 150 gets min(15, 150) = 15. A box smaller than 1 both ways therefore stays below the
  // wanted size; 0.5 by 0.5 becomes 75 by 75.
  const double s = std::min(side / (h > 1 ? h : 1), side / std::max(w, 1.0));
  const double cx = page_width > 0 ? page_width / 2 : 200;
  const double cy = page_height > 0 ? page_height / 2 : 200;
  return {s, 0, 0, s, cx - s * (box.x0 + w / 2), cy - s * (box.y0 + h / 2)};
}

// Works byte by byte in a single pass. An ampersand already in the text is escaped like any other,
// so "&lt;" becomes "&amp;lt;" and reads back as typed. The bytes of multibyte UTF-8 characters
// never equal these four, so they pass through whole. Leaving apostrophes alone is enough because
// the markup built here puts its attributes in double quotes.
std::string wexo_xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

svgscene::Scene* VectorSymbols::master() const { return session_.masterScene(); }

bool VectorSymbols::symbolDelete(std::string_view symbol_id) {
  if (master() == nullptr || symbol_id.empty()) return false;
  return wexo_guarded<bool>(false, [&] {
    const std::uint64_t symbol = wexo_find_symbol(*master(), symbol_id);
    return symbol != 0 && svgscene::symbol_delete(*master(), symbol);
  });
}

// The new id is allocated before the copy is made, so the same text can be given to the engine and
// returned to the caller. A result of 0 from the engine means no copy, and the id is then not
// reported.
std::optional<std::string> VectorSymbols::symbolDuplicate(std::string_view symbol_id, std::string_view title) {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::uint64_t symbol = wexo_find_symbol(*master(), symbol_id);
    if (symbol == 0) return std::nullopt;
    const std::string id = svgscene::IdAllocator(*master()).next();
    if (svgscene::symbol_duplicate(*master(), symbol, id, title) == 0) return std::nullopt;
    return id;
  });
}

// An empty title is refused here, whereas symbolDuplicate passes one on.
bool VectorSymbols::symbolRename(std::string_view symbol_id, std::string_view title) {
  if (master() == nullptr || title.empty()) return false;
  return wexo_guarded<bool>(false, [&] {
    const std::uint64_t symbol = wexo_find_symbol(*master(), symbol_id);
    return symbol != 0 && svgscene::symbol_rename(*master(), symbol, title);
  });
}

// The engine works on node ids, so nids are translated on the way in and the replacing groups
// translated back on the way out. The ids of the result are read only when it is ok.
std::vector<std::string> VectorSymbols::breakLinkToSymbol(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    const svgscene::BreakLinkResult result = svgscene::break_link_to_symbol(*master(), ids);
    return result.ok ? nids_array(*master(), result.ids) : std::vector<std::string>{};
  });
}

namespace {

// Gives a placed path and the path inside a placed symbol the same current paint, asked for
// without a particular family. "1" is the fallback for the stroke width.
AttrList placed_paint(VectorSession& session) {
  const VectorSession::Paint paint = session.creation().currentPaintForFamily(std::nullopt);
  AttrList attrs;
  wexo_new_paint_attrs(attrs, paint.fill, paint.stroke,
                       wexo_number_or_default(session.creation().currentShapeStrokeWidth(), "1"), true);
  return attrs;
}

}  // namespace

std::optional<std::string> VectorSymbols::placeShapePath(std::string_view d, double size, double page_width,
                                                         double page_height, std::optional<std::string_view> layer) {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::optional<Placed> placed = place_path(d, size, page_width, page_height);
    if (!placed) return std::nullopt;
    // A layer that is not given goes in as an empty name, with the current layer beside it as the
    // second choice. The target must also exist in the scene, or nothing is placed.
    const std::uint64_t target = wexo_target_layer(*master(), layer.value_or(""), session_.layers().currentLayer());
    const Node* parent = target != 0 ? master()->find(target) : nullptr;
    if (parent == nullptr) return std::nullopt;
    AttrList attrs = {{"d", placed->d}, {"id", svgscene::IdAllocator(*master()).next()}};
    for (auto& pair : placed_paint(session_)) attrs.push_back(std::move(pair));
    attrs.emplace_back("style", "pointer-events:inherit");
    return session_.creation().insertCreated(target, svgscene::make_element("path", attrs), "Place Symbol");
  });
}

// Builds the symbol and its instance as SVG text, parses that into nodes and inserts copies in one
// transaction. The checks on shape, layer, parsed nodes and root come before the transaction
// begins, so a refusal there leaves the document untouched.
std::vector<std::string> VectorSymbols::placeLibrarySymbol(std::string_view d, std::string_view symbol_id,
                                                           std::string_view title, double size, double page_width,
                                                           double page_height,
                                                           std::optional<std::string_view> layer) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::optional<Placed> placed = place_path(d, size, page_width, page_height);
    if (!placed || placed->box.empty()) return {};
    const std::uint64_t target = wexo_target_layer(*master(), layer.value_or(""), session_.layers().currentLayer());
    if (target == 0 || master()->find(target) == nullptr) return {};
    svgscene::IdAllocator allocator(*master());
    // The proposed id is kept only if no element of any kind carries it, since an id in use by a
    // path or a group would clash just as one of a symbol would.
    const std::string symbol = !symbol_id.empty() && svgscene::find_element_by_id(master()->root, symbol_id) == nullptr
                                   ? std::string(symbol_id)
                                   : allocator.next();
    const std::string instance = allocator.next();
    // Falls back to the id finally chosen, which may differ from the proposed one.
    const std::string name = title.empty() ? symbol : std::string(title);

    std::string paint;
    for (const auto& [attr, value] : placed_paint(session_))
      paint += " " + attr + "=\"" + wexo_xml_escape(value) + "\"";
    const Rect& box = placed->box;
    // At least 1 each way, because SVG draws nothing for a viewBox or an instance whose width or
    // height is 0, as a straight line would give.
    const std::string vw = svgscene::format_number(std::max(box.x1 - box.x0, 1.0));
    const std::string vh = svgscene::format_number(std::max(box.y1 - box.y0, 1.0));
    const std::string x = svgscene::format_number(box.x0);
    const std::string y = svgscene::format_number(box.y0);
    const std::string ref = "#" + wexo_xml_escape(symbol);
    // The viewBox and the instance's x, y, width and height carry the same numbers, so the mapping
    // between them changes nothing and the path appears at its page coordinates. A box from 100,
    // 100 to 300, 200 gives viewBox "100 100 200 100" and an instance at 100, 100 of 200 by 100.
    // The visible overflow keeps the part of the stroke outside the path's box from being cut off.
    const std::string markup =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs><symbol id=\"" +
        wexo_xml_escape(symbol) + "\" viewBox=\"" + x + " " + y + " " + vw + " " + vh +
        "\" overflow=\"visible\"><title>" + wexo_xml_escape(name) + "</title><path d=\"" + wexo_xml_escape(placed->d) +
        "\"" + paint + " style=\"pointer-events:inherit\"/></symbol></defs><use id=\"" + wexo_xml_escape(instance) +
        "\" xlink:href=\"" + ref + "\" href=\"" + ref + "\" x=\"" + x + "\" y=\"" + y + "\" width=\"" + vw +
        "\" height=\"" + vh + "\"/></svg>";

    // The node pointers taken below lead into this document, so it has to outlive the copies made
    // from them.
    const svgscene::Document parsed = svgscene::parse_svg(markup);
    const Node* svg = first_child(parsed.root, "svg");
    const Node* defs = svg != nullptr ? first_child(*svg, "defs") : nullptr;
    const Node* use = svg != nullptr ? first_child(*svg, "use") : nullptr;
    const Node* symbol_node = defs != nullptr ? first_child(*defs, "symbol") : nullptr;
    if (symbol_node == nullptr || use == nullptr) return {};

    const Node* root = master()->svg_root();
    // Without an svg root, the first element at the top of the document takes its place as the
    // parent for defs.
    if (root == nullptr) {
      for (const Node& child : master()->root.children) {
        if (is_element(child)) {
          root = &child;
          break;
        }
      }
    }
    if (root == nullptr) return {};
    const Node* document_defs = first_child(*root, "defs");

    Node symbol_copy = *symbol_node;
    Node defs_copy = *defs;
    Node use_copy = *use;
    // The ids given by the parse belong to another document, so the copies drop them before they
    // enter this one.
    svgscene::clear_ids(symbol_copy);
    svgscene::clear_ids(defs_copy);
    svgscene::clear_ids(use_copy);
    // Everything needed from the tree is read as ids and counts before the first insert, which may
    // move nodes and leave the pointers root and document_defs invalid.
    const std::uint64_t root_id = root->id;
    const std::uint64_t defs_id = document_defs != nullptr ? document_defs->id : 0;
    const std::size_t defs_end = document_defs != nullptr ? document_defs->children.size() : 0;
    const std::size_t layer_end = master()->find(target)->children.size();

    svgscene::Transaction tx = master()->begin("Place Symbol");
    // An existing defs receives just the symbol, after its other children. Otherwise the parsed
    // defs, with the symbol already inside, becomes the root's first child.
    const bool defined = defs_id != 0 ? tx.insert(defs_id, defs_end, std::move(symbol_copy)) != 0
                                      : tx.insert(root_id, 0, std::move(defs_copy)) != 0;
    if (!defined) return {};
    // A new defs as the root's first child moves the layer's place, not its id.
    const std::uint64_t id = tx.insert(target, layer_end, std::move(use_copy));
    if (id == 0) return {};
    tx.set_selection({id});
    // Reached only when both inserts gave a node, so the definition and its instance are recorded
    // together as one step.
    master()->commit(tx);
    return nids_array(*master(), {id});
  });
}

}  // namespace skiabridge
