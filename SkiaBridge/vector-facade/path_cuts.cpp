// The scissors' cut of a path or shape.

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/scissors.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

VectorPathEdits::Cut VectorPathEdits::cutPath(std::string_view nid, int segment, double t, double zoom) {
  // Each refusal in this method answers a default Cut, so callers should look at ok before the
  // nids.
  if (master() == nullptr || nid.empty()) return {};
  return wexo_guarded<Cut>({}, [&]() -> Cut {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), {std::string(nid)});
    if (ids.empty()) return {};
    // Only the first node the nid resolves to is cut. New ids come from an allocator made on the
    // current scene.
    const svgscene::ScissorResult r = svgscene::scissor_begin(
        *master(), ids[0], segment, svgscene::id_source(svgscene::make_id_allocator(*master())), t, zoom);
    if (!r.ok) return {};
    // The new piece gets a nid of its own.
    session_.masterSeedUnmarkedNids();
    Cut cut;
    cut.ok = true;
    // Must follow the seeding above, as the pieces are reported by nid and a new one has none
    // until then.
    cut.pieces = session_.existingNids(r.ids);
    // An id of 0 means there is no second piece to name; second then keeps its default.
    if (r.piece != 0) {
      const std::vector<std::string> second = session_.existingNids({r.piece});
      if (!second.empty()) cut.second = second[0];
    }
    return cut;
  });
}

}  // namespace skiabridge
