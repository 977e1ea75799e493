#pragma once

// Node helpers of the vector facade: nids (the decimal "data-wexo-nid" values
// through which the interface names elements) to node ids and back, layers by
// name, area-text partners, and copies of subtrees with fresh element ids.
// Every walk here is iterative. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

inline constexpr std::string_view kNidAttr = "data-wexo-nid";

// Old element id to the id its copy received, for one copy command.
using CopiedIds = std::unordered_map<std::string, std::string>;

// Every nid of a tree, the first holder in document order winning: built once
// per command, so resolving many nids costs one walk and not one per nid. It
// keeps views of the tree's own values: the tree is not edited while it lives.
class NidIndex {
 public:
  explicit NidIndex(const svgscene::Node& root);
  // 0 when no element carries the nid.
  std::uint64_t find(std::string_view nid) const;

 private:
  std::unordered_map<std::string_view, std::uint64_t> ids_;
};

// Sets the attribute's value in place, outside any transaction: the writer
// then writes it from its fields.
void wexo_assign_value(svgscene::Attr& attr, std::string_view value);
// Writes the nid into the element's own "data-wexo-nid" (the exact name),
// adding it when absent. Not an undo step.
void wexo_write_nid(svgscene::Node& element, std::int64_t value);

// The first element in document order whose "data-wexo-nid" is `nid`; 0 when none.
std::uint64_t wexo_node_id_for_nid(const svgscene::Node& root, std::string_view nid);
// One id per nid, in list order, 0 for an empty or unknown nid. Nids that are
// exactly the selection's, in its order, answer the selection's own nodes
// through the scene's index (they differ from the first holders only while
// some nid is repeated); others cost one walk.
std::vector<std::uint64_t> wexo_resolve_nids(svgscene::Scene& scene, const std::vector<std::string>& nids);
// In list order; empty and unknown nids skipped, repeats kept. The editable
// scene's form answers as wexo_resolve_nids; the const form always walks, so
// readers sharing an unedited tree never touch its index.
std::vector<std::uint64_t> wexo_node_ids_for_nids(svgscene::Scene& scene, const std::vector<std::string>& nids);
std::vector<std::uint64_t> wexo_node_ids_for_nids(const svgscene::Scene& scene, const std::vector<std::string>& nids);
// Each id's node (null when the scene lacks the id) and that node's own
// "data-wexo-nid" entry (null when it has none), in list order. A long list
// is looked up in bands on the pool; only reads the scene.
struct WexoNamedNode {
  const svgscene::Node* node = nullptr;
  const svgscene::Attr* nid = nullptr;
};
std::vector<WexoNamedNode> wexo_named_nodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids);
// The selection's nids, the nodes that exist and carry one in order, with
// their resolution as wexo_resolve_nids gives it, read in the same pass.
struct WexoNamedSelection {
  std::vector<std::string> nids;
  std::vector<std::uint64_t> ids;
};
WexoNamedSelection wexo_named_selection(svgscene::Scene& scene);
// The nids of the ids that exist, in list order. An element without a nid gets
// the next number above the largest in the scene, written outside any
// transaction: not an undo step.
std::vector<std::string> nids_array(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids);
// The largest of `start` and the leading decimal integers of the non-empty
// nids below `node`; values that start with no number are skipped.
std::int64_t wexo_max_nid(const svgscene::Node& node, std::int64_t start);
// Gives every element whose nid repeats an earlier one start + 1, start + 2,
// ...; answers the last number given (`start` when none).
std::int64_t wexo_dedupe_nids(svgscene::Node& root, std::int64_t start);
// Removes every attribute named exactly "data-wexo-nid" in the subtree.
void wexo_strip_nids(svgscene::Node& node);

// The layer's decoded title (layer names are stored escaped).
std::string layer_display_name(const std::string& stored_name);
// The bottom-most layer named `name` exactly; 0 when none.
std::uint64_t wexo_layer_id_by_name(const svgscene::Scene& scene, std::string_view name);
// Where new objects go: the preferred layer, else the current one, else the
// top-most visible, unlocked layer that is not the guides layer (the top-most
// such layer at all when every one is hidden or locked); 0 when there is none.
std::uint64_t wexo_target_layer(const svgscene::Scene& scene, std::string_view preferred, std::string_view current);

// The attribute when its value is not empty, else the declaration of that
// property in "style", else empty.
std::string style_value(const svgscene::Node& element, std::string_view property);

// The other half of an area-text pair (the frame "rect" of a "text", the text
// of a frame), when the two name each other by "#id"; null otherwise.
const svgscene::Node* area_text_partner(svgscene::Scene& scene, const svgscene::Node& element);
// Each id followed by its partner, a text's frame before the text; no repeats,
// 0 never added. Ids the scene does not hold stay as they are.
std::vector<std::uint64_t> wexo_with_area_partners(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids);
// Appends the partner of each listed element that is not listed yet.
void wexo_add_area_partners(svgscene::Scene& scene, std::vector<std::uint64_t>& ids);
// The ids without repeats and without elements that lie below another listed
// element, so that moving each moves nothing twice. Order kept.
std::vector<std::uint64_t> wexo_top_level(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids);

// A deep copy with node ids 0 and a fresh "id" for every element that had one;
// each old id is recorded with its new one in `map` when given.
svgscene::Node wexo_clone_reid(const svgscene::Node& node, svgscene::IdAllocator& ids, CopiedIds* map);
// The elements of a scene by their "id" (the first of each in document
// order), found in one walk made when first asked, so that many copies that
// name clip paths cost one walk, not one each.
class ElementsById {
 public:
  explicit ElementsById(svgscene::Scene& scene) : scene_(scene) {}
  // The node id of the element, 0 when none has that id.
  std::uint64_t find(const std::string& id);
  // Whether the tree was walked, for tests that check the walk is made once.
  bool built() const { return built_; }

 private:
  svgscene::Scene& scene_;
  std::unordered_map<std::string, std::uint64_t> ids_;
  bool built_ = false;
};
// Gives the copy its own copies of the clip paths and masks it names outside
// itself: each inserted through `tx` as the last child of the definition's
// parent, the copy pointed at it. The definitions are those of the scene
// before the copies went in.
void wexo_clone_external_clip_defs(svgscene::Transaction& tx, svgscene::Node& copy, svgscene::IdAllocator& ids,
                                   ElementsById& definitions, const CopiedIds& map);
// Points the area-text and thread links of a copy at the copies of their
// targets, dropping links to elements that were not copied, and points every
// "url(#id)" and "#id" reference to a copied element at its copy.
void wexo_relink_clone_refs(svgscene::Node& copy, const CopiedIds& map);

// ---- attributes of new elements ----

// Empty, exactly "none" or exactly "transparent".
bool wexo_paint_is_none(std::string_view paint);
// Appends "fill", "stroke" (unless it is no paint), "stroke-width" and, with
// `round_joins` and a stroke, round joins and caps.
void wexo_new_paint_attrs(std::vector<std::pair<std::string, std::string>>& attrs, const std::string& fill,
                          const std::string& stroke, const std::string& stroke_width, bool round_joins);
// The number's shortest round-trip text when set, else `fallback`.
std::string wexo_number_or_default(std::optional<double> value, std::string_view fallback);

// Moves each element by (dx, dy) in world units: through its geometry where
// it can, else by a translation in front of its transform, taken into its
// parent's coordinates. The ids whose geometry was rewritten are appended to
// `moved`, for the paint servers that follow them. A clone moved with its
// original moves once.
void wexo_move_elements(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids,
                        double dx, double dy, svgscene::RewriteResult& moved);

}  // namespace skiabridge
