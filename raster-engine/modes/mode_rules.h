#pragma once

// Which colour-mode conversions exist, which need a flat document, why one
// is refused, and the exact-palette colour count of an RGB image. Pure
// queries: nothing changes and no step opens.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

namespace mode_ops {

// The transition table without the flatness condition; `channels` is read
// only for a Multichannel source. False for the same mode and for sources
// above Multichannel.
bool transition_allowed(Mode from, Mode to, std::int32_t channels);
// Bitmap, Indexed and Multichannel targets need a flat document.
bool needs_flatten(Mode to);
// One layer, the Background, without alpha or mask, exactly over the canvas.
bool is_flat_background(const DivuzDocument& document);
// Empty when the conversion may start, else the reason.
std::string transition_blocker(const DivuzDocument& document, const History& history, Mode to);
// Colour planes of the Background, else of the first pixel layer; 0 without.
std::int32_t multichannel_count(const DivuzDocument& document);

}  // namespace mode_ops

// Channel names of a Multichannel document shaped `like` RGB (three inks),
// CMYK (four) or Grayscale ("Black"); the rest "Alpha n".
std::vector<std::string> multichannel_channel_names(Mode like, std::int32_t count);

// -2 unless the document is flat RGB with three planes; -1 beyond 256
// colours (black and white always counted); else the palette size.
std::int32_t indexed_exact_colors(const DivuzDocument& document);
// Bits per pixel for that palette: 3 up to 8 colours ... 8 above 128; -1
// when the count is negative.
std::int32_t indexed_default_exact_depth(const DivuzDocument& document);

}  // namespace photodoc
