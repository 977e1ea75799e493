// The canvas's Color Proof handed to its compositor.

#include "SkiaBridge/canvas_colour_proof.h"

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "raster-engine/compositor/raster_compositor.h"

namespace skiabridge {

bool CanvasColourProof::setLUTPreviewPath(const std::string& path, bool enabled, std::string* error) {
  // Noted before the change, because switching off a look that is showing must reach the
  // compositor too. With no look before or after, nothing is pushed.
  const bool showing = proof_.lutPreviewOn();
  const bool ok = proof_.setLUTPreviewPath(path, enabled, error);
  if (showing || proof_.lutPreviewOn()) push();
  return ok;
}

void CanvasColourProof::setDisplayProfileOverride(const std::vector<std::uint8_t>& profile) {
  if (proof_.setDisplayProfileOverride(profile)) push();
}

void CanvasColourProof::push() {
  if (!compositor_) return;
  // The selection is redrawn only when the push reports a change and a document is bound.
  if (proof_.push(*compositor_, document_) && document_) canvas_.divuzSelectionOnlyDidChange();
}

}  // namespace skiabridge
