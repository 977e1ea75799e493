/*
 * Decides from a document's mode, depth and colour profile whether it is HDR, and from that and
 * the file type whether a save should carry a gain map.
 */
#include "raster-formats/encode/hdr_headroom.h"

#include <span>
#include <strings.h>

#include "raster-colour/hdr_transfer.h"
#include "raster-engine/document/divuz_document.h"

namespace photodoc {

bool has_hdr_headroom(const DivuzDocument& document) {
  const bool rgb = document.mode == Mode::RGB;
  if (!rgb && document.mode != Mode::Grayscale) return false;
  // The cheap tests come first, so the profile is parsed only for 16-bit documents that have one.
  if (document.depth != 16 || document.icc_profile.empty()) return false;
  return color::profile_uses_bt2100_transfer(std::span<const std::uint8_t>(document.icc_profile), rgb);
}

bool gain_map_type(const char* type_identifier) {
  // strcasecmp needs a real string, so null is answered before the loop.
  if (type_identifier == nullptr) return false;
  for (const char* type : {"public.jpeg", "public.heic", "public.heif"}) {
    if (::strcasecmp(type_identifier, type) == 0) return true;
  }
  return false;
}

bool wants_gain_map(const DivuzDocument& document, const char* type_identifier, bool requested) {
  return requested && gain_map_type(type_identifier) && has_hdr_headroom(document);
}

bool request_iso_gain_map(void* destination_options) {
  (void)destination_options;
  return false;
}

}  // namespace photodoc
