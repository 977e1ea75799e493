#pragma once

// A picture from outside the document (the system clipboard, a dropped
// image) as a clipboard record.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "raster-engine/edits/clipboard.h"

namespace photodoc {

// `rgba`: `height` rows of `width` premultiplied R, G, B, A pixels, `stride`
// bytes apart. An RGB record over {0, 0, height, width} with an identity
// colour table; with `has_alpha`, colours are un-premultiplied and an alpha
// plane is added. Empty for sizes the documents cannot hold (width above
// 30720, height of 32768 or more) or when memory runs out.
std::optional<Clipboard> clipboard_from_premultiplied_rgba(const std::uint8_t* rgba, std::int32_t width,
                                                           std::int32_t height, std::size_t stride, bool has_alpha);

}  // namespace photodoc
