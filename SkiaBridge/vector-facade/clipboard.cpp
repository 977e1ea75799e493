// Copy, cut and paste of SVG artwork.

#include "SkiaBridge/vector-facade/clipboard.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/clone_following.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/text_codecs.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

bool is_element(const Node& node) { return node.type == NodeType::element; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Writes straight into the node with no transaction, so it suits only nodes that are not in the
// scene, such as the parsed copies handled below. An attribute already there keeps its place in
// the list.
void set_detached_attr(Node& node, std::string_view name, std::string_view value) {
  if (svgscene::Attr* attr = node.find_attr(name)) {
    wexo_assign_value(*attr, value);
  } else {
    node.attrs.push_back(svgscene::make_attr(name, value));
  }
}

// Four numbers of a viewBox, commas counting as blanks.
bool read_view_box(std::string text, double (&out)[4]) {
  // The text is taken by value so that commas can be overwritten: "0,0,100,50" reads like "0 0 100
  // 50".
  std::replace(text.begin(), text.end(), ',', ' ');
  std::string_view rest = text;
  // Each number is cut off the front before the next is read. With fewer than four the call fails
  // and `out` may be partly filled, so callers test the result first; text after the fourth number
  // is ignored. The sign of width and height is left to the callers.
  for (double& value : out) {
    std::size_t used = 0;
    if (!svgscene::parse_leading_number(rest, &value, &used)) return false;
    rest.remove_prefix(used);
  }
  return true;
}

// Goes by the local name, so a prefixed attribute matches as well, and only the "on" is compared
// without regard to case. At least one more character must follow: "onload" matches, "on" does
// not.
bool is_event_handler(std::string_view name) {
  const std::string_view local = svgscene::local_name(name);
  return local.size() > 2 && (local[0] == 'o' || local[0] == 'O') && (local[1] == 'n' || local[1] == 'N');
}

}  // namespace

// Gives a length in points, where a bare number already counts as points: "100" gives 100, "100px"
// gives 75, "25.4mm" gives 72. Empty text, text without a leading number and units outside the
// table, such as "%" or "em", give nothing, which callers treat as no size.
std::optional<double> wexo_parse_length_pt(std::string_view text) {
  double value = 0;
  std::size_t used = 0;
  if (text.empty() || !svgscene::parse_leading_number(text, &value, &used)) return std::nullopt;
  std::string unit;
  // Spaces are dropped wherever they stand, so "10 mm" equals "10mm". The comparison that follows
  // is exact, so "MM" is not recognised.
  for (const char c : text.substr(used)) {
    if (c != ' ') unit += c;
  }
  struct Unit {
    std::string_view name;
    double factor;
  };
  // Points per unit, from 72 points, 96 px, 25.4 mm or 6 pc to the inch.
  static constexpr Unit kUnits[] = {{"", 1},   {"pt", 1}, {"px", 0.75}, {"in", 72}, {"mm", 72 / 25.4},
                                    {"cm", 720 / 25.4}, {"pc", 12}};
  for (const Unit& u : kUnits) {
    if (unit == u.name) return value * u.factor;
  }
  return std::nullopt;
}

// Walks the tree with its own stack instead of recursion, so deeply nested input does not use up
// the call stack. Only children are removed: the node passed in stays, whatever its tag.
void wexo_strip_scripts(Node& node) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    // Must come before the children are pushed below: erasing shifts the vector, and pointers to
    // its elements taken earlier would then point at the wrong node or past the end.
    current->children.erase(std::remove_if(current->children.begin(), current->children.end(),
                                           [](const Node& child) {
                                             return is_element(child) &&
                                                    svgscene::local_name(child.tag) == "script";
                                           }),
                            current->children.end());
    if (is_element(*current)) {
      current->attrs.erase(std::remove_if(current->attrs.begin(), current->attrs.end(),
                                          [](const svgscene::Attr& a) { return is_event_handler(a.qname); }),
                           current->attrs.end());
    }
    for (Node& child : current->children) stack.push_back(&child);
  }
}

namespace {

// The elements an SVG text brings, read with its style sheets applied and
// its scripts stripped, fitted from its viewBox into user units; the layers
// of a layered text stay layers. Empty when it brings none.
// An SVG text read with its style sheets applied and its scripts stripped.
svgscene::Document parsed_markup(std::string_view svg) {
  // Style sheets are worked into the text before parsing because callers lift single elements out
  // of this tree, where selectors that depend on the surroundings could no longer match.
  svgscene::Document parsed = svgscene::parse_svg(svgexport::flatten_css(std::string(svg)).text);
  wexo_strip_scripts(parsed.root);
  return parsed;
}

// The first top-level svg element of a parsed text, else its top level.
const Node& markup_container(const svgscene::Document& parsed) {
  // The result refers into `parsed`, which must outlive it. Callers compare its address with the
  // root's to learn whether an svg element was found.
  for (const Node& child : parsed.root.children) {
    if (is_element(child) && svgscene::local_name(child.tag) == "svg") return child;
  }
  return parsed.root;
}

// Returns deep copies, so the caller can change them while the parsed document stays const. Text
// and comments between the elements are dropped.
std::vector<Node> child_elements(const Node& node) {
  std::vector<Node> out;
  for (const Node& child : node.children) {
    if (is_element(child)) out.push_back(child);
  }
  return out;
}

// Has three outcomes: without a usable viewBox the elements pass through unchanged, layered
// artwork gets the fitting transform on each group, and other artwork ends up inside one new
// group.
std::vector<Node> paste_material(std::string_view svg) {
  const svgscene::Document parsed = parsed_markup(svg);
  const Node* source = &markup_container(parsed);
  std::vector<Node> material = child_elements(*source);
  if (material.empty()) return material;

  double box[4] = {0, 0, 0, 0};
  if (source != &parsed.root && read_view_box(source->attr("viewBox"), box) && box[2] > 0 && box[3] > 0) {
    double sx = 1;
    double sy = 1;
    const std::optional<double> width = wexo_parse_length_pt(source->attr("width"));
    const std::optional<double> height = wexo_parse_length_pt(source->attr("height"));
    // Both lengths are needed, otherwise the scale stays 1. The axes are scaled separately: width
    // 200 and height 100 on a viewBox of 100 by 50 give 2 and 2.
    if (width && height && *width > 0 && *height > 0) {
      sx = *width / box[2];
      sy = *height / box[3];
    }
    std::string fit;
    // SVG applies the rightmost transform first, so the translate written after the scale works in
    // viewBox units. For viewBox "10 20 100 50" at 200 by 100 the text is "scale(2,2)
    // translate(-10,-20)": point 10,20 lands on 0,0 and point 110,70 on 200,100.
    if (sx != 1 || sy != 1) fit = "scale(" + svgscene::format_number(sx) + "," + svgscene::format_number(sy) + ")";
    if (box[0] != 0 || box[1] != 0) {
      if (!fit.empty()) fit += ' ';
      fit += "translate(" + svgscene::format_number(-box[0]) + "," + svgscene::format_number(-box[1]) + ")";
    }
    // Layered means at least one group and nothing besides groups and defs. One loose rect, or
    // defs alone, sends the whole text down the wrapping path.
    const bool layers_only =
        std::any_of(material.begin(), material.end(), [](const Node& n) { return svgscene::local_name(n.tag) == "g"; }) &&
        std::all_of(material.begin(), material.end(), [](const Node& n) {
          const std::string_view tag = svgscene::local_name(n.tag);
          return tag == "g" || tag == "defs";
        });
    if (layers_only) {
      for (Node& node : material) {
        // Definitions get no transform of their own; they are drawn through the groups that refer
        // to them, and those already carry the fit.
        if (svgscene::local_name(node.tag) != "g") continue;
        if (!fit.empty()) {
          const std::string old = node.attr("transform");
          // The group's own transform stays on the right, so it is applied first and the fit acts
          // on its result.
          set_detached_attr(node, "transform", old.empty() ? fit : fit + " " + old);
        }
        // An existing data-name wins, then "label", then "id". The id is read here because
        // pasteSVG later puts the clones through wexo_clone_reid.
        if (node.attr("data-name").empty()) {
          std::string name = node.attr("label");
          if (name.empty()) name = node.attr("id");
          if (!name.empty()) set_detached_attr(node, "data-name", name);
        }
      }
    } else {
      // The elements are written out and parsed again inside one group, so they paste as a single
      // element. The group is made even when there is nothing to fit.
      std::string inner;
      for (const Node& node : material) inner += svgscene::to_xml(node);
      const std::string wrapped =
          (fit.empty() ? std::string("<g>") : "<g transform=\"" + fit + "\">") + inner + "</g>";
      svgscene::Document again = svgscene::parse_svg(wrapped);
      material.clear();
      for (const Node& child : again.root.children) {
        if (is_element(child)) material.push_back(child);
      }
      if (material.empty()) return material;
    }
  }

  return material;
}

// The elements directly inside the first svg element of a document (its top
// level without one), read with its style sheets applied and its scripts
// stripped, and that element's viewBox when it has a usable one.
std::vector<Node> document_material(std::string_view svg, std::string* view_box) {
  const svgscene::Document parsed = parsed_markup(svg);
  const Node* source = &markup_container(parsed);
  std::vector<Node> material = child_elements(*source);
  double box[4] = {0, 0, 0, 0};
  // Unlike paste_material, nothing is scaled or shifted: the viewBox is handed on for the root
  // element. Without a usable one `view_box` stays as it was, which the caller sees as empty.
  if (source != &parsed.root && read_view_box(source->attr("viewBox"), box) && box[2] > 0 && box[3] > 0) {
    *view_box = svgscene::format_number_fixed4(box[0]) + " " + svgscene::format_number_fixed4(box[1]) + " " +
                svgscene::format_number_fixed4(box[2]) + " " + svgscene::format_number_fixed4(box[3]);
  }
  return material;
}

}  // namespace

svgscene::Scene* VectorClipboard::master() const { return session_.masterScene(); }

// Builds a standalone SVG from the named elements, the definitions they refer to and the namespace
// prefixes of the document. Nothing in the master changes; no matching element gives nothing.
std::optional<std::string> VectorClipboard::copySelectionSVG(const std::vector<std::string>& nids) {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return std::nullopt;
    std::string body;
    for (const std::uint64_t id : wexo_with_area_partners(*master(), ids)) {
      const Node* node = master()->find(id);
      if (node == nullptr) continue;
      // The nids are stripped from a copy, so the master's elements keep theirs.
      Node copy = *node;
      wexo_strip_nids(copy);
      body += svgscene::to_xml(copy);
    }
    if (body.empty()) return std::nullopt;
    // Every definition the artwork uses comes along, however large: a paste
    // without one would draw differently.
    const std::string defs =
        svgscene::defs_markup_for(master()->root, body, std::numeric_limits<std::size_t>::max());
    if (!defs.empty()) body = "<defs>" + defs + "</defs>" + body;
    // Markup from other editors carries their prefixes ("inkscape:label"):
    // the document's own declarations come along, or the copy is no XML.
    std::string prefixes;
    if (const Node* svg = master()->svg_root()) {
      for (const svgscene::Attr& attr : svg->attrs) {
        // The header below already declares xlink and se, and a repeated attribute would make the
        // XML ill-formed. The plain "xmlns" fails the prefix test and is skipped too.
        if (attr.qname.rfind("xmlns:", 0) != 0 || attr.qname == "xmlns:xlink" || attr.qname == "xmlns:se") continue;
        prefixes += svgscene::attr_text(svgscene::make_attr(attr.qname, attr.value));
      }
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"" +
           std::string(svgscene::kEditorNamespaceUri) + "\"" + prefixes + ">" + body + "</svg>";
  });
}

// The text is made first, so when copying fails nothing is removed.
std::optional<std::string> VectorClipboard::cutSelectionSVG(const std::vector<std::string>& nids) {
  if (master() == nullptr) return std::nullopt;
  std::optional<std::string> text = copySelectionSVG(nids);
  if (!text) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return text;
    svgscene::Transaction tx = master()->begin("Cut Elements");
    // Widens the selection with the same call as the copy, so the elements removed are the ones
    // that went into the text.
    tx.remove_each(wexo_with_area_partners(*master(), ids));
    tx.set_selection({});
    // Without a change the transaction is rolled back, which keeps an empty step out of the undo
    // history.
    if (tx.changes.changes.empty()) {
      tx.rollback();
    } else {
      master()->commit(tx);
    }
    return text;
  });
}

// Places the artwork by `place`: "front" and "back" go next to the anchor when it is found,
// anything else on top of the layer. All of it is one transaction named by `label`; the answer is
// the nids of the new elements, empty on refusal.
std::vector<std::string> VectorClipboard::pasteSVG(std::string_view svg, std::optional<std::string_view> layer,
                                                   std::optional<std::string_view> place,
                                                   std::optional<std::string_view> anchor_nid,
                                                   std::optional<svgscene::Point> center,
                                                   std::optional<std::string_view> label) {
  if (master() == nullptr || svg.empty()) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    std::vector<Node> material = paste_material(svg);
    if (material.empty()) return {};

    const std::string_view where = place.value_or("top");
    std::uint64_t parent = 0;
    std::size_t index = 0;
    const std::uint64_t anchor =
        (where == "front" || where == "back") && anchor_nid && !anchor_nid->empty()
            ? wexo_node_id_for_nid(master()->root, *anchor_nid)
            : 0;
    std::uint64_t anchor_parent = 0;
    std::size_t anchor_index = 0;
    // The anchor's own parent receives the artwork, even if that is a group inside a layer. For an
    // anchor at index 1, "front" inserts at 2 and "back" at 1, which pushes the anchor up.
    if (anchor != 0 && master()->find_parent_index(anchor, &anchor_parent, &anchor_index)) {
      parent = anchor_parent;
      index = where == "front" ? anchor_index + 1 : anchor_index;
    } else {
      // Also reached when the anchor is missing or unknown: "back" then means the bottom of the
      // layer and "front" its top.
      parent = wexo_target_layer(*master(), layer.value_or(""), session_.layers().currentLayer());
      const Node* target = parent != 0 ? master()->find(parent) : nullptr;
      if (target == nullptr) return {};
      index = where == "back" ? 0 : target->children.size();
    }

    svgscene::IdAllocator allocator(*master());
    svgscene::Transaction tx = master()->begin(label ? std::string(*label) : std::string("Paste elements"));
    // One map serves all clones, so a reference from one pasted element to another can be followed
    // to its new id.
    CopiedIds map;
    std::vector<Node> clones;
    clones.reserve(material.size());
    for (const Node& node : material) {
      Node clone = wexo_clone_reid(node, allocator, &map);
      svgscene::clear_ids(clone);
      wexo_strip_nids(clone);
      clones.push_back(std::move(clone));
    }
    // Put in as one batch: above one another from `index` on.
    std::vector<std::pair<std::size_t, Node>> placed;
    placed.reserve(clones.size());
    // Relinking waits until every clone exists, because an element may refer to one that comes
    // later. Counting `index` up keeps the pasted order: from 3, three elements go to 3, 4 and 5.
    for (Node& clone : clones) {
      wexo_relink_clone_refs(clone, map);
      placed.emplace_back(index++, std::move(clone));
    }
    const std::vector<std::uint64_t> inserted = tx.insert_each(parent, std::move(placed));

    // Centring applies to "top" only; beside an anchor the artwork keeps its own coordinates.
    // Artwork with empty bounds is not moved.
    if (where == "top" && center && !inserted.empty()) {
      svgscene::Rect bounds;
      for (const std::uint64_t id : inserted) {
        if (const Node* node = master()->find(id)) bounds.unite(wexo_subtree_bounds(*master(), *node));
      }
      if (!bounds.empty()) {
        // One shift for the joint box keeps the elements' relative positions: a box from 0 to 100
        // and a centre at 250 give 200.
        const double dx = center->x - (bounds.x0 + bounds.x1) / 2;
        const double dy = center->y - (bounds.y0 + bounds.y1) / 2;
        if (dx != 0 || dy != 0) {
          svgscene::RewriteResult moved;
          // A pasted clone of a pasted original moves once, with it.
          svgscene::change_clones_last(*master(), inserted, [&](std::size_t i, double carried_x, double carried_y) {
            // Only the part of the shift not already carried over is applied: with 200 wanted and
            // 200 carried, nothing is left and the element is skipped.
            const double x = dx - carried_x;
            const double y = dy - carried_y;
            const Node* node = master()->find(inserted[i]);
            if (node == nullptr || (x == 0 && y == 0)) return;
            // Groups move through their transform; other elements are moved by wexo_move_elements,
            // which also receives `moved`.
            if (svgscene::local_name(node->tag) == "g") {
              svgscene::translate_by_transform(*master(), tx, inserted[i], x, y);
            } else {
              wexo_move_elements(*master(), tx, {inserted[i]}, x, y, moved);
            }
          });
          // Has to follow the loop, since it works from what the moves gathered in `moved`.
          svgscene::translate_paint_servers(master()->root, tx, moved, dx, dy);
        }
      }
    }

    tx.set_selection(inserted);
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return {};
    }
    master()->commit(tx);
    return nids_array(*master(), inserted);
  });
}

// Swaps the whole content of the root for the given artwork in one transaction: titled groups
// become layers, everything else is gathered in one new layer. Returns the nids of the inserted
// layers and loose elements, not that of the new layer.
std::vector<std::string> VectorClipboard::replaceDocumentWithSVG(std::string_view svg, double width, double height,
                                                                 std::string_view label) {
  // The negated comparisons also turn away NaN, which `width <= 0` would let through.
  if (master() == nullptr || svg.empty() || !(width > 0) || !(height > 0)) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    std::string view_box;
    std::vector<Node> material = document_material(svg, &view_box);
    if (material.empty()) return {};
    Node* root = master()->svg_root();
    if (root == nullptr) return {};
    const std::uint64_t root_id = root->id;
    // The ids are noted before anything is inserted, so the removal below hits the old children
    // only.
    std::vector<std::uint64_t> old;
    for (const Node& child : root->children) old.push_back(child.id);

    svgscene::IdAllocator allocator(*master());
    CopiedIds map;
    std::vector<Node> layers;
    std::vector<Node> loose;
    std::vector<std::string> names;
    for (const Node& node : material) {
      Node clone = wexo_clone_reid(node, allocator, &map);
      svgscene::clear_ids(clone);
      wexo_strip_nids(clone);
      // Only a group with a title counts as a layer; untitled groups and defs are loose. The
      // titles are kept so the new layer's name can avoid them.
      const svgscene::Node* title = svgscene::local_name(clone.tag) == "g" ? svgscene::find_title(clone) : nullptr;
      if (title != nullptr) {
        names.push_back(svgscene::title_text(*title));
        layers.push_back(std::move(clone));
      } else {
        loose.push_back(std::move(clone));
      }
    }

    svgscene::Transaction tx = master()->begin(std::string(label));
    const std::string w = svgscene::format_number_fixed4(width), h = svgscene::format_number_fixed4(height);
    std::vector<svgscene::Attr> attrs;
    // Without a viewBox from the artwork, the box starts at 0,0 and takes the new width and
    // height, so one user unit is one unit of size.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"width", w},
                                      {"height", h},
                                      {"viewBox", view_box.empty() ? "0 0 " + w + " " + h : view_box},
                                      {"xmlns", "http://www.w3.org/2000/svg"},
                                      {"xmlns:xlink", "http://www.w3.org/1999/xlink"}}) {
      attrs.push_back(svgscene::make_attr(name, value));
    }
    tx.set_attrs(root_id, std::move(attrs));
    // The list just set declares no se prefix, which the se:title of a layer needs.
    tx.bind_editor_prefix();
    tx.remove_each(old);

    std::vector<std::uint64_t> inserted;
    // Layers go in first, each appended at the end, so the layer for loose elements ends up above
    // them.
    for (Node& layer : layers) {
      wexo_relink_clone_refs(layer, map);
      if (const std::uint64_t id = tx.insert(root_id, std::numeric_limits<std::size_t>::max(), std::move(layer))) {
        inserted.push_back(id);
      }
    }
    if (!loose.empty()) {
      std::string name;
      // Takes the first free number: with titles "Layer 1" and "Layer 3" the name becomes "Layer
      // 2".
      for (long long n = 1; name.empty() || std::find(names.begin(), names.end(), name) != names.end(); ++n)
        name = "Layer " + std::to_string(n);
      svgscene::Document made = svgscene::parse_svg("<g><se:title>" + svgscene::xml_escape(name) + "</se:title></g>");
      Node layer = std::move(made.root.children.front());
      svgscene::clear_ids(layer);
      const std::uint64_t layer_id = tx.insert(root_id, std::numeric_limits<std::size_t>::max(), std::move(layer));
      if (layer_id == 0) {
        // Also takes back the new root attributes and the removal of the old content, which are
        // part of the same transaction.
        tx.rollback();
        return {};
      }
      for (Node& node : loose) {
        wexo_relink_clone_refs(node, map);
        if (const std::uint64_t id = tx.insert(layer_id, std::numeric_limits<std::size_t>::max(), std::move(node))) {
          inserted.push_back(id);
        }
      }
    }
    // The old content is already removed at this point, so rolling back is what keeps the document
    // when no insert succeeded.
    if (inserted.empty()) {
      tx.rollback();
      return {};
    }
    tx.set_selection(inserted);
    master()->commit(tx);
    return nids_array(*master(), inserted);
  });
}

}  // namespace skiabridge
