/*
 * Passes swatch writes on to the engine's model, refusing them while it has no master; only a
 * commit that changed something goes on to mirror the master to the page.
 */
#include "Brenlow/models/engine/WexoSwatchWrites.h"

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"

namespace brenlow {

std::int32_t WexoSwatchWrites::adopt(const std::optional<std::string>& library,
                                     const std::optional<std::string>& tombs, bool link_used) {
  if (!engine_.native_model->hasMaster()) return 0;
  return engine_.native_model->swatches().adopt(library, tombs, link_used);
}

bool WexoSwatchWrites::commit(const skiabridge::SwatchChange& change) {
  if (!engine_.native_model->hasMaster()) return false;
  if (!engine_.native_model->swatches().change(change)) return false;
  // Reached only after a real change, so a refused or empty one starts no mirroring.
  engine_.mirrorMasterToPageAsync();
  return true;
}

}  // namespace brenlow
