#pragma once

// How the read road tells file kinds apart: leading byte signatures and the
// extension sets that steer a file to a reader, read from the one format
// catalogue (raster-decode/system_formats.h).

#include <string_view>

namespace brenlow {

enum class WexoExtensionSet {
  // Formats only the historical readers open (pct, tga, iff, ...).
  historical,
  // Further raster formats whose bytes carry no signature the road tests.
  further_raster,
};

// True when the lower-cased extension of `path` is in the set; a path without
// an extension never matches.
bool has_extension(std::string_view path, WexoExtensionSet set);

bool looks_like_tiff(std::string_view bytes);
bool looks_like_psd(std::string_view bytes);
// True when the first bytes carry the signature of a raster format that an
// image reader opens.
bool looks_like_raster_image(std::string_view bytes);

}  // namespace brenlow
