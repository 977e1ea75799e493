#pragma once

// The readers of Windows ico and cur files and Apple icns files: each opens
// the icon's largest image (the first of equals). PNG and JPEG 2000 images
// inside go through `open_image`; Windows bitmaps through it as a BMP file,
// with their transparency mask applied; icns run-length images and their
// masks are read here.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

std::unique_ptr<DivuzDocument> decode_ico(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_image, std::string* error);
std::unique_ptr<DivuzDocument> decode_icns(const std::uint8_t* bytes, std::uint64_t length,
                                           EmbeddedImageOpener open_image, std::string* error);

}  // namespace photodoc
