#pragma once

// The composite the raster facade hands the engine's merge commands, and
// that its colour samples and composite histograms read: in Grayscale and
// RGB documents the layers are drawn by the canvas's own compositor (blend
// modes, effects, Blend If, smart objects), so a merge shows what the canvas
// showed. CMYK and Lab documents take the engine's plain composite in their
// own values, with the compositor's colours (taken into the document's
// space) where layer effects reach; other modes the plain composite. Main
// thread; the document's layer fields are changed while it draws and
// restored before it returns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

// Draws `ids` over the backdrop in the rect-sized planes (one per colour
// channel) and the optional alpha plane; false, planes untouched, on
// planes of the wrong size or count or an unknown id.
bool wexo_compositor_composite(const photodoc::DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                               const photodoc::IRect& rect, std::vector<photodoc::Plane8>& planes,
                               std::optional<photodoc::Plane8>& alpha, std::string* error);

}  // namespace skiabridge
