#pragma once

// Whether a document is HDR, decided by its embedded profile alone (no pixel
// is examined): a 16-bit Grayscale or RGB document whose profile, of the
// document's own colour model, uses the BT.2100 transfer (PQ or HLG), read
// from its 'cicp' tag or recognised in its tone curves. And whether a save
// should carry an HDR gain map, which only JPEG and HEIF writers would.

#include <string_view>

namespace photodoc {

struct DivuzDocument;

bool has_hdr_headroom(const DivuzDocument& document);
// "public.jpeg", "public.heic" or "public.heif", in any letter case.
bool gain_map_type(const char* type_identifier);
// Asked for, a gain-map type, and a document with headroom; the later tests
// run only when the earlier ones hold.
bool wants_gain_map(const DivuzDocument& document, const char* type_identifier, bool requested);
// Asks the writer for ISO gain-map encoding. No encoder here writes one, so
// the answer is always false and the options are left as they are; the
// save then writes the image without a gain map.
bool request_iso_gain_map(void* destination_options);

}  // namespace photodoc
