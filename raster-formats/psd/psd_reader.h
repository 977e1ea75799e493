#pragma once

// Reads a PSD (version 1) or PSB (version 2) file into a new document. When
// the layers can be read they make up the document and the merged image
// only supplies the alpha channels; when they cannot, the merged image
// becomes a single layer and the reason comes back as a note.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/psd/layer_info_reader.h"

namespace phototiff {

// What a caller may want to know beyond the document.
struct PsdCapture {
  Bytes image_resources;  // the section body, when not empty
  bool layers_read = false;
  LayrCrossRef cross_ref;  // when the layers were read
  std::int16_t layer_count = 0;
};

// Null with the reason in `message` on failure; on success `message`
// receives the note when there is one and is left alone otherwise.
std::unique_ptr<photodoc::DivuzDocument> read_psd(const std::uint8_t* data, std::uint64_t size, std::string* message,
                                                  PsdCapture* capture = nullptr);
std::unique_ptr<photodoc::DivuzDocument> read_psd_file(const std::string& path, std::string* message,
                                                       PsdCapture* capture = nullptr);

// The document mode of a PSD colour mode number (0 Bitmap, 1 Grayscale, 2
// Indexed, 3 RGB, 4 CMYK, 7 Multichannel, 9 Lab); false for any other.
bool mode_from_psd_number(std::uint16_t number, photodoc::Mode* mode);

}  // namespace phototiff
