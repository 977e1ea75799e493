// libFuzzer target for the document commands over whatever a file holds: the
// bytes are read as SVG, made to conform to the layer model, and the commands
// that read document data run over its first elements: the swatch library
// and tombs, the swatch sync, the selection record, stacking, alignment,
// grouping and ungrouping, the path effects, compound paths, masks, the
// eraser, recolouring, symbols, path conversions, outlines, blends, the
// distortions, Expand Appearance, Flatten Transparency, Object Mosaic, crop
// marks, and brush strokes (the elements as art, Expand, Remove Brush).
// Undoing every step must give back the document the conformance pass left.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/commands/align_distribute.h"
#include "vector-engine/commands/blend_colors.h"
#include "vector-engine/commands/brush_strokes.h"
#include "vector-engine/commands/recolouring.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/markers.h"
#include "vector-engine/commands/offset_path.h"
#include "vector-engine/commands/path_effect_commands.h"
#include "vector-engine/commands/round_corners.h"
#include "vector-engine/commands/vector_eraser.h"
#include "vector-engine/effects/hatch_fills.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/reset_bounding_box.h"
#include "vector-engine/objects/subdivide.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/commands/swatch_sync.h"
#include "vector-engine/effects/filter_effects.h"
#include "vector-engine/effects/pattern_tiles.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/crop_marks.h"
#include "vector-engine/objects/distortions.h"
#include "vector-engine/objects/expand.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/objects/flatten_transparency.h"
#include "vector-engine/objects/object_mosaic.h"
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace {

// Upper bound on the elements whose ids are handed to the commands; a larger document is still
// parsed and serialised whole.
constexpr std::size_t kElements = 48;

// Keeps the order of the ids and drops those the scene no longer finds. Commands delete and
// replace elements, so a list gathered earlier has to pass through here before its ids are looked
// up without a null check.
std::vector<std::uint64_t> live(const svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    if (scene.find(id) != nullptr) out.push_back(id);
  }
  return out;
}

// Walks depth first, so a parent comes before its descendants: a group holding a and b, followed
// by c, gives group, a, b, c. The given node itself is not added, and nodes that are not elements
// are skipped. The size test runs before each child at every level, so the limit holds across the
// recursion.
void first_elements(const svgscene::Node& node, std::vector<std::uint64_t>& out) {
  for (const svgscene::Node& child : node.children) {
    if (out.size() >= kElements) return;
    if (child.type != svgscene::NodeType::element) continue;
    out.push_back(child.id);
    first_elements(child, out);
  }
}

}  // namespace

// Runs the commands one after another on a single scene, so each meets whatever the earlier ones
// left. Most results are ignored: a run fails by crashing inside a command or by the comparison at
// the end. The scene is local, so no document carries over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  svgscene::Scene scene(svgscene::parse_svg(text));
  svgscene::identify_layers(scene, svgscene::id_source(svgscene::make_id_allocator(scene)));
  // Taken after the layer pass, so that its changes belong to the baseline. The final comparison
  // therefore relies on the pass leaving no undo step that alters the document.
  const std::string conformed = scene.to_xml();

  // Ids are kept rather than node pointers because nodes are stored by value in their parent's
  // children, and an edit to that container can move them.
  std::vector<std::uint64_t> ids;
  first_elements(scene.root, ids);
  (void)svgscene::list_layers(scene);
  (void)svgscene::parse_swatch_library(scene);
  (void)svgscene::parse_swatch_tombs(scene);
  (void)svgscene::swatch_usage(scene);
  (void)svgscene::selected_panel_json(scene, ids, false);
  svgscene::SwatchContext context;
  svgscene::swatch_autocreate(scene, context);
  // This command and the next three get the list unfiltered, with nested elements alongside their
  // ancestors.
  svgscene::bring_forward(scene, ids);
  svgscene::align_ids(scene, ids, svgscene::kAlignCenter, svgscene::kAlignToSelection, 0, 0, 0, 0);
  svgscene::distribute_ids(scene, ids, svgscene::kDistributeHorizontalGaps);
  svgscene::ungroup(scene, ids);
  const std::vector<svgscene::LayerInfo> layers = svgscene::list_layers(scene);
  // The last layer receives the group, and back() on an empty list would be undefined, so a
  // document without layers skips the step.
  if (!layers.empty()) {
    std::vector<std::uint64_t> still;
    for (std::uint64_t id : ids) {
      if (scene.find(id) != nullptr) still.push_back(id);
    }
    svgscene::group(scene, still, layers.back().id, "fuzz_group");
  }
  (void)svgscene::selected_panel_json(scene, scene.selection, true);

  // Filters again at each call, so every command below starts from the elements that survived the
  // one before. Elements the commands create are not added to the list.
  auto present = [&] {
    std::vector<std::uint64_t> still;
    for (std::uint64_t id : ids) {
      if (scene.find(id) != nullptr) still.push_back(id);
    }
    return still;
  };
  // This one id source serves the commands up to the masks and again the pattern fills near the
  // end; new_ids below builds another from the scene at each call.
  const svgscene::IdSource fresh = svgscene::id_source(svgscene::make_id_allocator(scene));
  svgscene::offset_path(scene, present(), "round", fresh, 2);
  svgscene::roughen_selection(scene, present(), fresh, 4, 1, 7);
  svgscene::trim_selection(scene, present(), fresh, 0.2, 0.7, true);
  svgscene::hatch_selection(scene, present(), fresh, 30, 5, 1);
  svgscene::pattern_along_selection(scene, present(), fresh, 2, 3, 8, 1, 2);
  svgscene::subdivide_paths(scene, present(), fresh);
  svgscene::reset_bounding_box(scene, present(), fresh);
  {
    std::vector<svgscene::HatchTarget> targets;
    for (std::uint64_t id : present()) {
      const svgscene::Node* n = scene.find(id);
      // Stops collecting at four targets. The node pointer is used only inside this loop, before
      // apply_hatch changes the scene.
      if (n == nullptr || n->type != svgscene::NodeType::element || targets.size() >= 4) continue;
      const std::string d = svgscene::outline_path_data(*n);
      const svgscene::Rect b = svgscene::path_bounds(svgscene::parse_path_data(d));
      if (d.empty() || b.empty()) continue;
      // Turns corners into position and size: bounds from (10, 20) to (40, 60) become 10, 20, 30,
      // 40.
      targets.push_back({id, svgscene::is_hatch_group(*n), d, {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0},
                         {d, "fuzz", "{}", false, ""}});
    }
    const svgscene::HatchSpec spec{"<rect width='2' height='2'/>", {}, 3, 1, 30};
    const svgscene::HatchApplyResult made = svgscene::apply_hatch(scene, targets, {0, 0, 2, 2}, spec, fresh);
    svgscene::remove_hatch(scene, made.ids);
  }
  svgscene::round_corners(scene, present(), 3);
  svgscene::blend_colors(scene, present(), svgscene::BlendAxis::horizontal);
  svgscene::erase_stroke(scene, {{0, 0}, {40, 30}, {80, 10}}, 10);
  // Compounds and masks are tried only with two or more elements, and each is released only if
  // making it succeeded, since the release needs the id from the result.
  if (const std::vector<std::uint64_t> still = present(); still.size() >= 2) {
    const svgscene::CompoundResult compound = svgscene::compound_make(scene, still, fresh());
    if (compound.ok) svgscene::compound_release(scene, compound.node_id, {fresh(), fresh(), fresh(), fresh()});
  }
  if (const std::vector<std::uint64_t> still = present(); still.size() >= 2) {
    const svgscene::MaskResult mask = svgscene::clip_make(scene, still, fresh(), fresh());
    if (mask.ok) svgscene::clip_release(scene, mask.group_node_id);
  }
  // Holds the scene by reference, so an allocator made late in the run is built from the document
  // as it then stands.
  auto new_ids = [&scene] { return svgscene::id_source(svgscene::make_id_allocator(scene)); };
  svgscene::filter_colors(scene, live(scene, ids), svgscene::ColorFilter::invert);
  svgscene::adjust_colors(scene, live(scene, ids), {45, 10, -10});
  const svgscene::BlendResult blend = svgscene::blend_make(scene, live(scene, ids), new_ids(), 3);
  if (blend.ok) svgscene::blend_release(scene, blend.ids);
  svgscene::outline_stroke(scene, live(scene, ids), new_ids());
  svgscene::expand_selection(scene, live(scene, ids), new_ids(), true);
  svgscene::convert_to_path(scene, live(scene, ids), new_ids());
  const svgscene::SymbolCreateResult symbol = svgscene::symbol_create(scene, live(scene, ids), "fuzz_symbol", "fuzz_use", "");
  if (symbol.ok) svgscene::break_link_to_symbol(scene, {symbol.instance});
  svgscene::expand_appearance(scene, live(scene, ids), new_ids());
  svgscene::flatten_transparency(scene, live(scene, ids), "#808080");
  svgscene::punk_bloat_selection(scene, live(scene, ids), 60);
  svgscene::twirl_selection(scene, live(scene, ids), 120);
  svgscene::free_distort_selection(scene, live(scene, ids), {0.1, 0.2, -0.1, 0, 0.3, 0.1, 0, -0.2});
  svgscene::zigzag_selection(scene, live(scene, ids), 3, 4, true);
  svgscene::tweak_selection(scene, live(scene, ids), {4, 4, true, true, true, 9});
  for (std::uint64_t id : live(scene, ids)) {
    // Only the first element that yields a mosaic size is used, then the loop ends. The six
    // colours match the 3 by 2 of the settings.
    if (!svgscene::mosaic_size(scene, id)) continue;
    svgscene::object_mosaic(scene, id, {3, 2, 1, 1, true}, std::vector<std::string>(6, "#123456"), new_ids());
    break;
  }
  if (svgscene::crop_marks_make(scene, {0, 0, 50, 40}, new_ids()).ok) svgscene::crop_marks_release(scene);
  {
    // Filtered once for this whole block, unlike above, so that filter_ids stays parallel to it:
    // three elements get fuzz_fx0, fuzz_fx1 and fuzz_fx2.
    const std::vector<std::uint64_t> still = live(scene, ids);
    std::vector<std::string> filter_ids;
    for (std::size_t i = 0; i < still.size(); ++i) filter_ids.push_back("fuzz_fx" + std::to_string(i));
    svgscene::set_marker(scene, still, 2, svgscene::MarkerSpec{0, "", 150});
    svgscene::set_marker(scene, still, 0, svgscene::MarkerSpec{1, "", -1});
    svgscene::set_marker_scale(scene, still, 250);
    svgscene::set_marker(scene, still, 2, std::nullopt);
    if (!still.empty()) {
      // The same filter id is set twice, so the second call, with 0, meets the blur left by the
      // first. front() needs the test for an empty list above.
      svgscene::set_blur(scene, still.front(), "fuzz_blur", 4);
      svgscene::set_blur(scene, still.front(), "fuzz_blur", 0);
    }
    svgscene::drop_shadow(scene, still, {2, 3, 1, "", 50, false}, filter_ids);
    svgscene::image_filter(scene, still, {true, true, false, 0.2, -0.3, 0.5, 3.5, false}, filter_ids);
    // The second pair of calls reuses the filter ids, so it works on elements the first pair has
    // already treated.
    svgscene::drop_shadow(scene, still, {0, 0, 0, "", 0, true}, filter_ids);
    svgscene::image_filter(scene, still, {}, filter_ids);
    // Odd kinds paint the stroke with a second colour of "#fff", even kinds the fill with an empty
    // one: kind 3 goes to the stroke, kind 4 to the fill.
    for (svgscene::TileKind kind = 0; kind < 8; ++kind) {
      const svgscene::TileSpec tile{kind, 7.5, "#123", kind % 2 ? "#fff" : "", "data:image/png;base64,AAAA", 4, 4};
      svgscene::set_pattern(scene, still, kind % 2 ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill, tile,
                            "", fresh(), {"se:fill-swatch"}, 0, 0);
    }
  }
  {
    std::string art;
    for (std::uint64_t id : live(scene, ids)) {
      // Tested before appending, so the art can pass 4096 bytes by the length of one element: at
      // 4000 bytes another 3000 are still added, and the next round stops.
      if (art.size() > 4096) break;
      art += svgscene::to_xml(*scene.find(id));
    }
    svgscene::BrushDef def;
    def.markup = art;
    def.spacing = 7;
    def.scaleJitter = 20;
    const std::unique_ptr<svgscene::ArcSampler> sampler =
        svgscene::ArcSampler::from_path_data("M0 0C40 80 80 -40 120 40");
    // Skipped without a root element or when the sampler could not be made. The child count places
    // the stroke after the last existing child.
    if (const svgscene::Node* svg = scene.svg_root(); svg != nullptr && sampler) {
      const svgscene::BrushStrokeInfo info{"M0 0C40 80 80 -40 120 40", "fuzz", "{}", ""};
      svgscene::brush_stroke(scene, {svg->id, svg->children.size(), 0}, *sampler, {0, 0, 10, 10}, def, new_ids(), true,
                             "", &info, nullptr, nullptr);
    }
    std::vector<std::uint64_t> groups;
    // Searches the whole tree, so brush groups that came with the input are handled along with the
    // one just made.
    svgscene::collect_brush_strokes(scene.root, groups);
    std::vector<svgscene::RemoveBrushItem> items;
    for (std::uint64_t id : groups) {
      svgscene::RemoveBrushItem item;
      item.group = id;
      // Groups whose attributes do not read are left out of the removal.
      if (svgscene::read_brush_attrs(*scene.find(id), item.info)) items.push_back(std::move(item));
    }
    svgscene::remove_brushes(scene, items, {"#000", "", 1, 1, 1}, new_ids(), true, "");
    // Emptied and gathered again because the removal has changed the tree; Expand then gets the
    // groups that are still there.
    groups.clear();
    svgscene::collect_brush_strokes(scene.root, groups);
    svgscene::expand_brush_strokes(scene, groups, "");
  }

  while (scene.position > 0) scene.undo();
  // Compares the serialised text, so a difference in anything to_xml writes counts. libFuzzer
  // reports the abort as a crash and keeps the input.
  if (scene.to_xml() != conformed) std::abort();
  return 0;
}
