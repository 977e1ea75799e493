// libFuzzer target for the document commands over whatever a file holds: the
// bytes are read as SVG, made to conform to the layer model, and the commands
// that read document data run over its first elements: the swatch library
// and tombs, the swatch sync, the selection record, stacking, alignment,
// grouping and ungrouping. Undoing every step must give back the document
// the conformance pass left.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/commands/align_distribute.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/commands/swatch_sync.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/scene/scene.h"

namespace {

constexpr std::size_t kElements = 48;

void first_elements(const svgscene::Node& node, std::vector<std::uint64_t>& out) {
  for (const svgscene::Node& child : node.children) {
    if (out.size() >= kElements) return;
    if (child.type != svgscene::NodeType::element) continue;
    out.push_back(child.id);
    first_elements(child, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  svgscene::Scene scene(svgscene::parse_svg(text));
  svgscene::identify_layers(scene, svgscene::id_source(svgscene::make_id_allocator(scene)));
  const std::string conformed = scene.to_xml();

  std::vector<std::uint64_t> ids;
  first_elements(scene.root, ids);
  (void)svgscene::list_layers(scene);
  (void)svgscene::parse_swatch_library(scene);
  (void)svgscene::parse_swatch_tombs(scene);
  (void)svgscene::swatch_usage(scene);
  (void)svgscene::selected_panel_json(scene, ids, false);
  svgscene::SwatchContext context;
  svgscene::swatch_autocreate(scene, context);
  svgscene::bring_forward(scene, ids);
  svgscene::align_ids(scene, ids, svgscene::kAlignCenter, svgscene::kAlignToSelection, 0, 0, 0, 0);
  svgscene::distribute_ids(scene, ids, svgscene::kDistributeHorizontalGaps);
  svgscene::ungroup(scene, ids);
  const std::vector<svgscene::LayerInfo> layers = svgscene::list_layers(scene);
  if (!layers.empty()) {
    std::vector<std::uint64_t> still;
    for (std::uint64_t id : ids) {
      if (scene.find(id) != nullptr) still.push_back(id);
    }
    svgscene::group(scene, still, layers.back().id, "fuzz_group");
  }
  (void)svgscene::selected_panel_json(scene, scene.selection, true);

  while (scene.position > 0) scene.undo();
  if (scene.to_xml() != conformed) std::abort();
  return 0;
}
