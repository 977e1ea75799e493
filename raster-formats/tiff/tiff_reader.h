#pragma once

// The TIFF open road: libtiff reads the container (classic and BigTIFF,
// strips and tiles, every codec it decodes) and the samples go into a
// document of the file's own mode and depth; the few kinds whose samples do
// not map onto a document mode (floating point, YCbCr without JPEG, odd bit
// depths) are converted by the system decoder. Either way the layers, image
// resources and profile of the file's extra tags are applied last; problems
// with them only leave notes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace platform {
class MappedFile;
}

namespace phototiff {

// What the file carried beside its pixels. A payload field is replaced only
// when its tag is present.
struct TiffReadExtras {
  std::vector<std::uint8_t> image_resources;   // tag 34377
  std::vector<std::uint8_t> photoshop_layers;  // tag 37724, when copied
  // Whether the file had tag 37724. Its bytes, as large as the layers'
  // pixels can be, are copied only when asked for.
  bool has_photoshop_layers = false;
  bool copy_photoshop_layers = true;
  std::vector<std::uint8_t> private_block;     // tag 65001
  // The pixels were converted by the system decoder instead of read as stored.
  bool used_foreign_decoder = false;
  std::string software;  // tag 305
};

// Null with one sentence in `error` on failure. On success the notes of the
// extra tags ("; " between them) go to `error` and to the document's note;
// `error` is left untouched when there are none. The bytes are only read.
std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_bytes(const std::uint8_t* data, std::uint64_t size,
                                                               std::string* error = nullptr,
                                                               TiffReadExtras* extras = nullptr);
std::unique_ptr<photodoc::DivuzDocument> read_tiff_file(const std::string& path, std::string* error = nullptr,
                                                        TiffReadExtras* extras = nullptr);
// The same over a file already mapped: the pages of decoded strips are
// handed back as the reading goes.
std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_mapped(const platform::MappedFile& mapped,
                                                                std::string* error = nullptr,
                                                                TiffReadExtras* extras = nullptr);

// A document with one zero-filled pixel layer over the canvas: "Background"
// (flagged) without transparency, "Layer 1" with it; the layer is active.
// Null when memory runs out.
std::unique_ptr<photodoc::DivuzDocument> make_tiff_document(photodoc::Mode mode, std::int32_t rows,
                                                            std::int32_t cols, std::int32_t colour_planes,
                                                            bool with_transparency, photodoc::PixelLayer** layer,
                                                            double dpi);

// Appends `text`, with "; " before it when `notes` is not empty.
void append_note(std::string& notes, const std::string& text);

// Turns the one-layer document upright for orientations 2 to 8; false (the
// document unchanged) when a rotated plane cannot be made or the rotated
// width would pass 30720 columns.
bool apply_orientation(photodoc::DivuzDocument& document, photodoc::PixelLayer& layer, int orientation,
                       double x_resolution, double y_resolution);

}  // namespace phototiff
