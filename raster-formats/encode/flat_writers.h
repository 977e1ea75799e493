#pragma once

// The system encoder: one fixed table of flat-image writers over the codec
// libraries (libpng through our own encoder, libjpeg-turbo, giflib, libheif,
// OpenJPEG), our own PNM encoder and the OpenImageIO module (BMP, OpenEXR in
// linear light with premultiplied alpha), keyed by type identifier. A row whose library or encoder is missing on this system is
// not writable.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/flat_image.h"

namespace photodoc {

// What a writer stores of the samples it is handed.
struct FlatWriterTraits {
  bool keeps_alpha = false;
  bool keeps_gray = false;
  bool keeps_16bit = false;
};

// Whether this system can write the type (compared ignoring case). The
// answer of each row is found once per process.
bool flat_type_writable(std::string_view uti);
// The writable type identifiers, in table order.
std::vector<std::string> writable_flat_types();
// What the row of `uti` keeps; all false for an unknown type.
FlatWriterTraits flat_writer_traits(std::string_view uti);

// The whole file in memory. `quality` is 0 to 1 for the lossy formats.
bool encode_flat_file(std::string_view uti, const FlatImage& image, double quality, std::vector<std::uint8_t>* out,
                      std::string* error = nullptr);

// The same file into `sink`: PNG as it is made, so that neither the image
// nor the file is ever whole in memory; the other formats made in memory
// first. A failed write of the sink is the sink's to explain.
bool write_flat_file(std::string_view uti, const FlatImage& image, double quality, phototiff::ByteSink& sink,
                     std::string* error = nullptr);

}  // namespace photodoc
