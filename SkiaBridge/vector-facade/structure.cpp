// Structure commands: the selection, element ids and answers around one
// engine command each.

#include "SkiaBridge/vector-facade/structure.h"

#include <algorithm>
#include <limits>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/create_outlines.h"
#include "vector-engine/commands/offset_path.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/crop_marks.h"
#include "vector-engine/objects/expand.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/objects/flatten_transparency.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/objects/reset_bounding_box.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// Holds the 64-bit count inside the range of int before it is narrowed. A request for 5000000000
// steps becomes 2147483647; a bare cast would usually wrap it to 705032704, and other values could
// turn negative. The limits that matter to a blend are applied later, by the engine.
int steps_arg(std::int64_t steps) {
  return static_cast<int>(std::clamp<std::int64_t>(steps, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Draws a whole batch from one allocator, for the engine commands that take ready-made ids instead
// of a source. A count of 0 gives an empty vector, on which front() is undefined, so callers that
// use front() must ask for at least 1.
std::vector<std::string> draw_ids(svgscene::Scene& scene, std::size_t count) {
  svgscene::IdAllocator allocator(scene);
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(allocator.next());
  return ids;
}

// For engine commands that work out for themselves how many ids they need. The source is built
// from the scene anew for each command and should not be kept from one command to the next.
svgscene::IdSource provider(svgscene::Scene& scene) {
  return svgscene::id_source(svgscene::make_id_allocator(scene));
}

// The subpaths of a path's data: each move starts one.
std::size_t subpath_count(const Node& node) {
  // Lines, curves and closes do not count: "M0 0L9 0L9 9ZM2 2L4 2L4 4Z" has two moves and so gives
  // 2. Data without a move gives 0, which the caller has to allow for.
  const svgscene::PathData path = svgscene::parse_path_data(node.attr("d"));
  return static_cast<std::size_t>(std::count_if(path.segments.begin(), path.segments.end(), [](const auto& s) {
    return s.kind == svgscene::SegmentKind::move;
  }));
}

}  // namespace

// Asked of the session on each call and not stored here, so a scene replaced in the session is
// picked up at once. The pointer can be null, and it must be tested, directly or through
// resolve(), before it is dereferenced.
svgscene::Scene* VectorStructure::master() const { return session_.masterScene(); }

// Without a master scene the result is empty. Commands rely on that: once they have seen that the
// ids are not empty, they may dereference master() without a test of their own.
std::vector<std::uint64_t> VectorStructure::resolve(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return {};
  return wexo_node_ids_for_nids(*master(), nids);
}

// Dereferences master() without a test, so call it only after resolve() has given ids or an engine
// command has run. The ids have to be those of the scene as the command left it, which is why
// callers translate the result and not their input.
std::vector<std::string> VectorStructure::answer(const std::vector<std::uint64_t>& ids) {
  return nids_array(*master(), ids);
}

std::vector<std::string> VectorStructure::convertToPath(const std::vector<std::string>& nids) {
  // The shape most commands here share: resolve the nids inside the guard, refuse an empty
  // selection, run one engine command, and translate its ids only when it reports ok. The first
  // argument is the empty answer that stands for failure.
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::ConvertToPathResult result = svgscene::convert_to_path(*master(), ids, provider(*master()));
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::resetBoundingBox(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  // Has to come before the nids are resolved and the engine reads the shapes. Otherwise the
  // transform of an unfinished preview would be baked into the geometry as if it had been applied.
  // Without a master scene the method has already returned and the preview is left alone.
  session_.transforms().closePreview();
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::ResetBBoxResult result = svgscene::reset_bounding_box(*master(), ids, provider(*master()));
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

// A query only: unlike resetBoundingBox it leaves an open preview open, so its answer is about the
// scene as it stands at that moment.
bool VectorStructure::canResetBoundingBox(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return false;
  const std::vector<std::uint64_t> ids = resolve(nids);
  return !ids.empty() && svgscene::can_reset_bbox(*master(), ids);
}

std::vector<std::string> VectorStructure::compoundMake(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // Counts the ids that were found, not the nids passed in. Two nids of which only one resolves
    // are refused, although the caller named two.
    if (ids.size() < 2) return {};
    const svgscene::CompoundResult result = svgscene::compound_make(*master(), ids, draw_ids(*master(), 1).front());
    return result.ok ? answer({result.node_id}) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::compoundRelease(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    // Looked up before the release because the number of its subpaths sets the size of the id
    // pool. The pointer is not used after the engine call, which may restructure the tree.
    const Node* node = master()->find(ids.front());
    if (node == nullptr) return {};
    // One id for every subpath, so that traced artwork of many subpaths
    // releases as well as a compound of two.
    const std::vector<std::string> pool = draw_ids(*master(), std::max<std::size_t>(subpath_count(*node), 1));
    // The pool holds one id per subpath and never fewer than one: a path with three moves brings
    // three ids, and an element without path data still brings one. Elements after the first in
    // the selection are not touched.
    const svgscene::ReleaseResult result = svgscene::compound_release(*master(), ids.front(), pool);
    return result.ok ? answer(result.node_ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::blendMake(const std::vector<std::string>& nids, std::int64_t steps) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.size() < 2) return {};
    // The id source lets the engine draw as many ids as the blend needs, so nothing has to be
    // counted here, unlike in compoundRelease.
    const svgscene::BlendResult result = svgscene::blend_make(*master(), ids, provider(*master()), steps_arg(steps));
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::blendSetSteps(const std::vector<std::string>& nids, std::int64_t steps) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // One element is enough here, where blendMake needs two, because the blend already exists.
    if (ids.empty()) return {};
    const svgscene::BlendResult result =
        svgscene::blend_set_steps(*master(), ids, provider(*master()), steps_arg(steps));
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::blendRelease(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::BlendResult result = svgscene::blend_release(*master(), ids);
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

VectorStructure::BlendCaps VectorStructure::blendCaps(const std::vector<std::string>& nids) {
  return wexo_guarded<BlendCaps>({}, [&]() -> BlendCaps {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // Nothing selected answers the defaults: no make, no release and -1 steps.
    if (ids.empty()) return {};
    BlendCaps caps;
    caps.make = svgscene::blend_caps_a(*master(), ids);
    // An id, not a flag: the blend the selection leads to, or 0 for none. Both the release flag
    // and the step count are taken from this one blend, so they cannot describe different objects.
    const std::uint64_t blend = svgscene::blend_caps_b(*master(), ids);
    caps.release = blend != 0;
    const Node* node = blend != 0 ? master()->find(blend) : nullptr;
    // -1 means there is no step count to show. A selection without a blend gives id 0, a null
    // node, release false and steps -1, while make may still be true.
    caps.steps = node != nullptr ? svgscene::blend_caps_steps(*node) : -1;
    return caps;
  });
}

namespace {

// The ids of the objects crop marks may go around, and the box of them.
svgscene::Rect crop_box(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids,
                        std::vector<std::uint64_t>* kept_out) {
  // The engine filters first, so an object that may not carry marks adds nothing to the box, even
  // when it is part of the selection.
  const std::vector<std::uint64_t> kept = svgscene::crop_marks_find(scene, ids);
  svgscene::Rect box;
  for (const std::uint64_t id : kept) {
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    // Two measures are joined, the subtree's bounds and those of its area text frames, so the
    // marks go around whichever reaches further. Leaving out either one could put marks across the
    // artwork.
    box.unite(wexo_subtree_bounds(scene, *node));
    box.unite(wexo_area_frames_bounds(scene, *node));
  }
  // Handed over even when the box stays empty, so callers test both. A null pointer means the
  // caller wants only the box.
  if (kept_out != nullptr) *kept_out = kept;
  return box;
}

}  // namespace

std::vector<std::string> VectorStructure::cropMarksMake(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    std::vector<std::uint64_t> kept;
    const svgscene::Rect box = crop_box(*master(), resolve(nids), &kept);
    // Both tests are needed: objects can qualify for marks and still have no extent to put marks
    // around.
    if (kept.empty() || box.empty()) return {};
    const svgscene::CropMarksResult result = svgscene::crop_marks_make(*master(), box, provider(*master()));
    if (!result.ok) return {};
    nids_array(*master(), result.ids);
    // The caller gets its own list back unchanged, including nids that crop_marks_find left out,
    // so the selection stays on the artwork and does not move to the new marks.
    return nids;
  });
}

// Takes no selection: the release works on the marks of the whole document.
bool VectorStructure::cropMarksRelease() {
  if (master() == nullptr) return false;
  return wexo_guarded<bool>(false, [&] { return svgscene::crop_marks_release(*master()); });
}

VectorStructure::Caps VectorStructure::cropMarksCaps(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  return wexo_guarded<Caps>({}, [&]() -> Caps {
    std::vector<std::uint64_t> kept;
    const svgscene::Rect box = crop_box(*master(), resolve(nids), &kept);
    // The first flag uses the same box and the same two tests as cropMarksMake, so the menu does
    // not offer what those tests would refuse. The second depends on the document alone and can be
    // true with nothing selected.
    return {!kept.empty() && !box.empty(), svgscene::crop_marks_caps(*master()) != 0};
  });
}

std::vector<std::string> VectorStructure::expandAppearance(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::ExpandAppearanceResult result =
        svgscene::expand_appearance(*master(), ids, provider(*master()));
    return result.ok ? answer(result.selection) : std::vector<std::string>{};
  });
}

bool VectorStructure::canExpandAppearance(const std::vector<std::string>& nids) {
  const std::vector<std::uint64_t> ids = resolve(nids);
  // Also covers a missing master scene, for which resolve() gives no ids. The dereference in the
  // lambda below depends on this return.
  if (ids.empty()) return false;
  return wexo_guarded<bool>(false, [&] { return svgscene::can_expand_appearance(*master(), ids); });
}

std::vector<std::string> VectorStructure::expandSelection(const std::vector<std::string>& nids,
                                                          bool outline_strokes) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    // Nodes holding brush strokes expand those into plain groups; the others
    // go to the general Expand. Each kind is its own step.
    std::vector<std::uint64_t> strokes;
    // The whole selection is sorted into the two lists before either command runs, so every lookup
    // sees the scene before expansion has replaced any nodes.
    std::vector<std::uint64_t> others;
    for (const std::uint64_t id : ids) {
      const std::size_t before = strokes.size();
      if (const svgscene::Node* node = master()->find(id)) svgscene::collect_brush_strokes(*node, strokes);
      // A node that added nothing to the list has no brush strokes. With two strokes collected so
      // far, a size still 2 sends the node to the general Expand, while 3 or more keeps it out. An
      // id that is not found adds nothing either and so lands in the others.
      if (strokes.size() == before) others.push_back(id);
    }
    std::vector<std::uint64_t> selection;
    if (!strokes.empty()) {
      const svgscene::ExpandBrushResult brushes = svgscene::expand_brush_strokes(*master(), strokes, "");
      // A failed brush expansion does not stop the general one below; its part is just missing
      // from the answer.
      if (brushes.ok) selection = brushes.groups;
    }
    if (!others.empty()) {
      const svgscene::ExpandResult result =
          svgscene::expand_selection(*master(), others, provider(*master()), outline_strokes);
      // Appended after the brush groups, so in a mixed selection the answer follows the two kinds
      // and not the order of the nids given.
      if (result.ok) selection.insert(selection.end(), result.ids.begin(), result.ids.end());
    }
    if (selection.empty()) return {};
    return answer(selection);
  });
}

bool VectorStructure::flattenTransparency(const std::vector<std::string>& nids,
                                          std::optional<std::string_view> background) {
  const std::vector<std::uint64_t> ids = resolve(nids);
  if (ids.empty()) return false;
  return wexo_guarded<bool>(false, [&] {
    return svgscene::flatten_transparency(*master(), ids, std::string(background.value_or(""))).ok;
  });
}

bool VectorStructure::canFlattenTransparency(const std::vector<std::string>& nids) {
  const std::vector<std::uint64_t> ids = resolve(nids);
  if (ids.empty()) return false;
  return wexo_guarded<bool>(false, [&] { return svgscene::can_flatten_transparency(*master(), ids); });
}

std::vector<std::string> VectorStructure::group(const std::vector<std::string>& nids,
                                                std::optional<std::string_view> layer) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    // Selecting only an area text or only its frame brings in the other, so grouping cannot
    // separate the two.
    const std::vector<std::uint64_t> widened = wexo_with_area_partners(*master(), ids);
    std::uint64_t parent = wexo_target_layer(*master(), layer.value_or(""), session_.layers().currentLayer());
    // An id of 0 means no layer was found. A drawing without layers then groups directly under its
    // svg element; without that element as well, the next line refuses before an id is drawn.
    if (parent == 0 && master()->svg_root() != nullptr) parent = master()->svg_root()->id;
    if (parent == 0) return {};
    const svgscene::GroupResult result =
        svgscene::group(*master(), widened, parent, draw_ids(*master(), 1).front());
    return result.ok ? answer({result.group}) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::ungroup(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::UngroupResult result = svgscene::ungroup(*master(), ids);
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::clipMake(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // A mask needs one object to clip with and at least one to be clipped, so fewer than two
    // resolved ids are refused before any id is drawn.
    if (ids.size() < 2) return {};
    // The first id names the clip definition, the second the masked group.
    const std::vector<std::string> drawn = draw_ids(*master(), 2);
    // The engine takes the group's id before the definition's, the reverse of the order they were
    // drawn in. Both are plain strings, so swapping them would compile without a warning.
    const svgscene::MaskResult result = svgscene::clip_make(*master(), ids, drawn[1], drawn[0]);
    return result.ok ? answer({result.group_node_id}) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::clipRelease(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::ReleaseResult result = svgscene::clip_release(*master(), ids.front());
    return result.ok ? answer(result.node_ids) : std::vector<std::string>{};
  });
}

VectorStructure::Caps VectorStructure::clipCaps(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  return wexo_guarded<Caps>({}, [&]() -> Caps {
    // The resolved list goes to the engine even when empty, so what can be made or released with
    // nothing selected is the engine's decision.
    const svgscene::ClipCaps caps = svgscene::clip_caps(*master(), resolve(nids));
    return {caps.make, caps.release};
  });
}

std::vector<std::string> VectorStructure::symbolCreate(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    // Two ids are drawn together for the one command, but only the instance is answered, since
    // that is what stands in the artwork and can be selected.
    const std::vector<std::string> drawn = draw_ids(*master(), 2);
    const svgscene::SymbolCreateResult result =
        svgscene::symbol_create(*master(), ids, drawn[0], drawn[1], "Symbol");
    return result.ok ? answer({result.instance}) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::outlineStroke(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::OutlineStrokeResult result = svgscene::outline_stroke(*master(), ids, provider(*master()));
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

bool VectorStructure::canOutlineStroke(const std::vector<std::string>& nids) {
  const std::vector<std::uint64_t> ids = resolve(nids);
  return wexo_guarded<bool>(false, [&] {
    // One suitable element is enough. An empty list gives false without calling the lambda, so
    // master() is not dereferenced when there is no scene, and no separate test is needed.
    return std::any_of(ids.begin(), ids.end(), [&](std::uint64_t id) {
      const Node* node = master()->find(id);
      return node != nullptr && svgscene::can_outline_stroke(*node);
    });
  });
}

std::vector<std::string> VectorStructure::offsetPath(const std::vector<std::string>& nids, double distance,
                                                     std::optional<std::string_view> join) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::OffsetPathResult result =
        svgscene::offset_path(*master(), ids, join.value_or("miter"), provider(*master()), distance);
    // A refused distance, such as 0, arrives here as a result that is not ok and gives the empty
    // answer, just like an empty selection.
    return result.ok ? answer(result.ids) : std::vector<std::string>{};
  });
}

std::vector<std::string> VectorStructure::createOutlines(const std::vector<std::string>& nids) {
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return {};
    const svgscene::OutlineResult result = svgscene::create_text_outlines(*master(), ids, provider(*master()));
    // The answer names the groups that hold the outlines, not the single glyph shapes.
    return result.ok ? answer(result.groups) : std::vector<std::string>{};
  });
}

}  // namespace skiabridge
