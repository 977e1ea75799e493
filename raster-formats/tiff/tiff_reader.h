#pragma once

// The TIFF open road: the native reader first, and for files it refuses the
// installed foreign decoder, which hands back the composite as straight RGBA.
// Either way the layers, image resources and profile of the file's extra
// tags are applied last; problems with them only leave notes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tiff/tiff_container.h"

namespace phototiff {

// What a foreign decoder fills: rows x cols pixels, top row first, R G B A
// not premultiplied, any orientation already applied.
struct ForeignImage {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  double dpi = 72;
  bool has_alpha = false;  // when false the fourth byte of every pixel is ignored
  std::vector<std::uint8_t> rgba;
};

using ForeignDecoder = bool (*)(const std::uint8_t* bytes, std::uint64_t size, ForeignImage& image,
                                std::string* error);

// The process-wide slot, written once before any file is opened.
void set_foreign_decoder(ForeignDecoder decoder);
ForeignDecoder foreign_decoder();

// What the file carried beside its pixels. A payload field is replaced only
// when its tag is present.
struct TiffReadExtras {
  std::vector<std::uint8_t> image_resources;   // tag 34377
  std::vector<std::uint8_t> photoshop_layers;  // tag 37724
  std::vector<std::uint8_t> private_block;     // tag 65001
  bool used_foreign_decoder = false;
  std::string software;  // tag 305
};

// Null with one sentence in `error` on failure. On success `error` receives
// the notes of the extra tags ("; " between them), or is left untouched when
// there are none. The bytes are only read.
std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_bytes(const std::uint8_t* data, std::uint64_t size,
                                                               std::string* error = nullptr,
                                                               TiffReadExtras* extras = nullptr);
std::unique_ptr<photodoc::DivuzDocument> read_tiff_file(const std::string& path, std::string* error = nullptr,
                                                        TiffReadExtras* extras = nullptr);

// An RGB document of the foreign image.
std::unique_ptr<photodoc::DivuzDocument> from_foreign(const ForeignImage& image, std::string* error = nullptr);

// A document with one zero-filled pixel layer over the canvas: "Background"
// (flagged) without transparency, "Layer 1" with it; the layer is active.
// Null when memory runs out.
std::unique_ptr<photodoc::DivuzDocument> make_tiff_document(photodoc::Mode mode, std::int32_t rows,
                                                            std::int32_t cols, std::int32_t colour_planes,
                                                            bool with_transparency, photodoc::PixelLayer** layer,
                                                            double dpi);

// Moves the payloads of tags 34377, 37724 and 65001 into the record.
void take_raw_extras(TiffReadExtras* extras, TiffIfd& ifd);

// Appends `text`, with "; " before it when `notes` is not empty.
void append_note(std::string& notes, const std::string& text);

// Turns the one-layer document upright for orientations 2 to 8; false (the
// document unchanged) when a rotated plane cannot be made or the rotated
// width would pass 30720 columns.
bool apply_orientation(photodoc::DivuzDocument& document, photodoc::PixelLayer& layer, int orientation,
                       double x_resolution, double y_resolution);

}  // namespace phototiff
