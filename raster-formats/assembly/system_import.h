#pragma once

// The import of every image the program's own readers do not claim: the
// system decoder's source becomes a document. Animated GIF, PNG and WebP
// sources give one layer per frame, icon files their largest image, deep
// sources a 16-bit document, and the recorded orientation is applied.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-decode/image_source.h"

namespace photodoc {

// `file_open` is true when a file (or a file inside another) is opened,
// false for pasted data.
std::unique_ptr<DivuzDocument> import_image_source(ImageSource* source, std::string* error, bool file_open);

// The horizontal resolution of an image in dpi; 72 when none is recorded.
double image_resolution(const ImageSource& source, int index);
// More than 8 bits per component, or float components.
bool image_is_deep(const DecodedImage& image);
// The file embeds a colour profile for this image.
bool source_names_profile(const ImageSource& source, int index);
// The ICC form of a space; empty for none.
std::vector<std::uint8_t> color_space_icc(const ImageColorSpaceRef& space);

// A 16-bit Grayscale or RGB document drawn in `space` (the image's own), or
// null when the image cannot be drawn so. `icc` receives the profile of the
// space actually drawn in.
std::unique_ptr<DivuzDocument> deep_document_from_image(const DecodedImage& image, const ImageColorSpaceRef& space,
                                                        bool gray, std::vector<std::uint8_t>* icc,
                                                        double resolution);

// A copy of the plane turned to the EXIF orientation (1 to 8; anything else
// copies); empty when memory runs out.
Plane8 orient_plane(const Plane8& plane, int orientation);
Plane16 orient_plane16(const Plane16& plane, int orientation);

// Turns a one-layer document upright: every plane of `layer` (twins
// included) and every alpha channel; for orientations 5 to 8 width and
// height swap and `dpi_height`, when above 0, becomes the resolution. False
// with the document unchanged when a copy cannot be made or the turned width
// would pass 30720 columns.
bool orient_document(DivuzDocument& doc, PixelLayer& layer, int orientation, std::optional<double> dpi_height);

// Rows x cols pixels of four bytes (RGBA) turned to the EXIF orientation;
// empty when memory runs out.
std::vector<std::uint8_t> orient_rgba(const std::uint8_t* rgba, int rows, int cols, int orientation);

}  // namespace photodoc
