#pragma once

// The one table of pasteboard types: each pasteboard name of the design
// with the MIME type that stands for it on Linux, what a raster copy
// writes and in which order a raster paste reads.

#include <span>
#include <string>
#include <string_view>

namespace skiabridge {

enum class PasteboardRole {
  raster,  // decoded by the raster importer with `hint`
  pdf,     // rendered through poppler
  svg,     // SVG text
  text,    // plain text (SVG only when it looks like SVG)
  token,   // the clip token of the last copy in this process
};

struct PasteboardType {
  const char* design_name;
  const char* mime;
  PasteboardRole role;
  const char* hint;   // importer hint of raster types
  bool written;       // a raster copy offers it (once per MIME type)
};

// In the order a raster copy writes and a raster paste reads its group.
std::span<const PasteboardType> pasteboard_types();
// The MIME type of a design name; empty when unknown.
std::string_view mime_for_pasteboard_name(std::string_view design_name);

inline constexpr const char* kClipTokenMime = "application/x-korvi-clip-token";
inline constexpr const char* kSvgElementsMime = "application/x-korvi-svg-elements";

}  // namespace skiabridge
