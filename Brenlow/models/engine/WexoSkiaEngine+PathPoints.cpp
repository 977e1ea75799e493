// Add Anchor Points and Subdivide on the selected paths, one step each.

#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/path_edits.h"

namespace brenlow {

bool WexoSkiaEngine::js_add_anchor_points_a() {
  return runSelectionCommand([](skiabridge::WexoSkiaModel& master, const std::vector<std::string>& nids) {
    return master.pathEdits().addAnchorPoints(nids);
  });
}

bool WexoSkiaEngine::js_subdivide_path_a() {
  return !runSelectionCommandNids([](skiabridge::WexoSkiaModel& master, const std::vector<std::string>& nids) {
            return master.pathEdits().subdividePaths(nids);
          }).empty();
}

}  // namespace brenlow
