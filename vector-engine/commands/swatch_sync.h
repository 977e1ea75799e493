#pragma once

// Keeps painted elements and the swatch library consistent. The sync links
// every plainly coloured element (fill, then stroke; colours compared by
// normalize_hex_color) to the swatch of its colour and adds a swatch for a
// colour that has none, unless the colour lies in the tombs. It runs inside
// every colour change and as Add Unused Colors. Guides and non-printing
// marks take no part in it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct SwatchContext {
  IdSource make_id;  // ids of new swatches; new_swatch_uuid when empty
};

struct ColorResult {
  bool ok = false;
  bool changed = false;
  std::int32_t created = 0;  // swatches the sync created
  std::int32_t linked = 0;   // links the sync wrote
  std::string error;         // when not ok
};

// Inside the caller's transaction; the counters are incremented.
void sync_swatch_links(Scene& scene, Transaction& tx, SwatchContext& context, std::int32_t& created,
                       std::int32_t& linked);
// The sync as its own step, "Add Unused Colors".
ColorResult swatch_autocreate(Scene& scene, SwatchContext& context);
// Paints every element linked to the swatch with `hex` as given, and re-tints
// the swatch's spans of area text: one "Update Swatch" step. The number of
// linked paints.
std::int32_t swatch_update(Scene& scene, std::string_view id, std::string_view hex);
// Removes every link to the swatch ("Delete Swatch"); paints stay.
bool swatch_delete_refs(Scene& scene, std::string_view id);
// One swatch operation as a single undo step: the library and tomb texts
// (stored in Base64, as set_swatch_library does), the recolours in order,
// then the links dropped.
struct SwatchChange {
  std::string label;
  std::optional<std::string> library;
  std::optional<std::string> tombs;
  std::vector<std::pair<std::string, std::string>> recolours;  // swatch id, hex
  std::vector<std::string> unlinks;                            // swatch ids
};
// True when anything changed; nothing is recorded when nothing did.
bool swatch_change(Scene& scene, const SwatchChange& change);
// The upkeep a load does: the texts given are stored and, when asked, used
// colours are linked, all without a history entry and leaving the clean
// position, so an opened document stays unedited. The swatches linking
// added.
std::int32_t swatch_adopt(Scene& scene, const std::optional<std::string>& library,
                          const std::optional<std::string>& tombs, bool link_used, SwatchContext& context);

// Links per swatch id over printing elements; links of url() paints do not
// count.
std::map<std::string, std::int32_t> swatch_usage(Scene& scene);

// The elements below the node in pre-order, the node itself not included.
void collect_element_ids(const Node& node, std::vector<std::uint64_t>& out);
// The guides layer, guides, "data-wexo-nonprint" marks and everything inside
// them, from the node down (the node included).
void collect_nonprint_ids(const Node& node, std::unordered_set<std::uint64_t>& out);

// A random version-4 UUID, upper-case.
std::string new_swatch_uuid();

}  // namespace svgscene
