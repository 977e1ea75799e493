#pragma once

// Krita documents open as their flattened image ("mergedimage.png"), with
// the resolution their "maindoc.xml" records; Krita's own tiled layers are
// not read, and a document of several layers says so in a note.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

inline constexpr std::string_view kKraMimetype = "application/x-krita";

// True exactly when the file's first entry is a stored "mimetype" holding
// "application/x-krita".
bool is_kra(const std::uint8_t* bytes, std::uint64_t length);

// The whole file in memory. Null with one sentence in `error` on failure; a
// document of several layers carries the note that says so (`open_note`).
// The merged image opens with `open_embedded`.
std::unique_ptr<DivuzDocument> decode_kra(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_embedded, std::string* error);

}  // namespace photodoc
