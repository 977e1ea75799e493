/*
 * Wraps a window's Skia engine in hatch commands and gives the shared store a lookup for the
 * active window's engine.
 */
#include "Brenlow/palettes/hatch/hatch_documents.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "Brenlow/palettes/WexoPaletteManager.h"

namespace brenlow {

std::shared_ptr<WexoHatchEngine> hatchEngine(const std::shared_ptr<WexoWindowSession>& doc) {
  // The null test must come first, since the later tests dereference the window.
  if (!doc || doc->has_raster_document() || !doc->vector().skia_engine()) return nullptr;
  return std::make_shared<WexoSkiaHatchCommands>(doc->vector().skia_engine());
}

void bindHatchStore() {
  // Evaluated on each call, so nothing is captured that could go stale.
  WexoHatchStore::shared().active_engine = []() -> std::shared_ptr<WexoHatchEngine> {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    return hatchEngine(manager ? window_session(manager->activeDoc()) : nullptr);
  };
}

}  // namespace brenlow
