/*
 * Holds the fixed table that ties the design's pasteboard names to MIME types and roles, and
 * offers it whole or by name lookup.
 */
#include "SkiaBridge/values/pasteboard_types.h"

#include <array>

namespace skiabridge {

namespace {

using R = PasteboardRole;

// Raster pastes read PNG, then TIFF, then JPEG; a copy offers its types in
// the same order, which is also what Linux programs prefer.
constexpr std::array<PasteboardType, 14> kTypes{{
    {"public.png", "image/png", R::raster, "public.png", true},
    {"public.tiff", "image/tiff", R::raster, "public.tiff", true},
    {"NeXT TIFF v4.0 pasteboard type", "image/tiff", R::raster, "public.tiff", false},
    {"public.jpeg", "image/jpeg", R::raster, "public.jpeg", true},
    {"com.adobe.pdf", "application/pdf", R::pdf, "", true},
    {"Apple PDF pasteboard type", "application/pdf", R::pdf, "", false},
    {"public.pdf", "application/pdf", R::pdf, "", false},
    {"com.wexo.clip-token", kClipTokenMime, R::token, "", true},
    {"com.wexo.svg-elements", kSvgElementsMime, R::svg, "", false},
    {"public.svg-image", "image/svg+xml", R::svg, "", false},
    {"CorePasteboardFlavorType 0x73766720", "image/svg+xml", R::svg, "", false},
    {"public.utf8-plain-text", "text/plain;charset=utf-8", R::text, "", false},
    {"public.plain-text", "text/plain", R::text, "", false},
    {"NSStringPboardType", "UTF8_STRING", R::text, "", false},
}};

}  // namespace

// The span views static storage, so it stays valid after the call and needs no copy.
std::span<const PasteboardType> pasteboard_types() { return kTypes; }

// Several names may share a type: public.tiff and NeXT TIFF v4.0 pasteboard type both give
// image/tiff.
std::string_view mime_for_pasteboard_name(std::string_view design_name) {
  // Names must match exactly, including case.
  for (const PasteboardType& type : kTypes)
    if (design_name == type.design_name) return type.mime;
  // An unknown name gives an empty view, which no table entry has as its type.
  return {};
}

}  // namespace skiabridge
