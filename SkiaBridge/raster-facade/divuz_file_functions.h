#pragma once

// Small functions of the raster facade that other commands and the file
// roads share: camera-raw names, the SVG text test, the composite as
// straight RGBA (and as animation frames), the first pixel layer of a
// pasted document, and an image encoded through the table of flat writers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/flat_image.h"

namespace skiabridge {

// The 30 lower-case extensions of camera-raw files, made once per process.
const std::unordered_set<std::string>& wexo_camera_raw_extensions();

// True when `text` is an SVG document: after blanks, processing
// instructions, comments and declarations (each of which must end), within
// the first 4096 characters, comes an "<svg" start tag (also "<svg:svg").
bool is_svg_text(std::string_view text);

// The document's composite without previews, as straight (not
// premultiplied) RGBA rows; false when it cannot be made, with the
// compositor's sentence when it refused (a layer whose filter effects cannot
// be drawn).
bool wexo_render_composite_rgba(const photodoc::DivuzDocument& document, std::vector<std::uint8_t>* rgba,
                                std::string* error = nullptr);

// The frame renderer an animation writer calls: the document's current
// composite each time. The document must outlive the renderer.
std::function<bool(std::vector<std::uint8_t>*)> wexo_animation_frames(const photodoc::DivuzDocument& document);

// The first pixel layer in walking order (content before its group, bottom
// up); null when there is none.
photodoc::PixelLayer* wexo_clip_from_document(photodoc::DivuzDocument& document);

// The image as a file of type `uti` with the writer's default quality; none
// when the type is not writable or encoding fails.
std::optional<std::vector<std::uint8_t>> wexo_encode_image(const photodoc::FlatImage& image, std::string_view uti);

}  // namespace skiabridge
