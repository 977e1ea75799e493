#pragma once

// The pieces from which decoded pixels become a document: the one-layer
// builders with their Background rule, and the converters that draw a
// decoded image into the planes of an RGB, Grayscale, CMYK or Indexed
// document.
//
// The one-layer rule: a document made from one image has one root pixel
// layer covering the canvas, which is active. It is "Background" (with the
// Background flag, no alpha plane) when every alpha sample is fully opaque,
// else "Layer 0" keeping its alpha plane.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-decode/decoded_image.h"

namespace photodoc {

// Opens an image found inside another file (an OpenRaster layer, a Krita
// merged image): the import dispatcher's open_embedded_image, which the
// container readers below it are handed rather than include.
using EmbeddedImageOpener = std::unique_ptr<DivuzDocument> (*)(const std::uint8_t* bytes, std::uint64_t length,
                                                               const std::string& hint, std::string* error);

// The colour table argument of the builders: 768 bytes, red then green then blue.
using ColorTableBytes = const std::uint8_t*;

// An 8-bit one-layer document owning `planes` (as many as `mode` has
// channels, each height x width) and `alpha`. Without a table the colour
// table is the identity.
std::unique_ptr<DivuzDocument> make_single_layer_document(Mode mode, std::int32_t height, std::int32_t width,
                                                          std::vector<Plane8> planes, std::optional<Plane8> alpha,
                                                          ColorTableBytes table, double resolution);

// A 16-bit one-layer document owning the twins; the 8-bit planes are made
// from their high bytes. Null when those cannot be allocated.
std::unique_ptr<DivuzDocument> make_single_layer_document16(Mode mode, std::int32_t height, std::int32_t width,
                                                            std::vector<Plane16> planes, std::optional<Plane16> alpha,
                                                            double resolution);

// An 8-bit RGB (or, with `gray`, Grayscale) document of the image drawn in
// `space` when given (then `*drew_in_space` is set) or in device RGB.
std::unique_ptr<DivuzDocument> document_from_image(const DecodedImage& image, bool gray, std::string* error,
                                                   const ImageColorSpaceRef& space, bool* drew_in_space,
                                                   double resolution);

// An 8-bit CMYK document (planes store 255 minus the ink), or the RGB
// result for an image that is not CMYK.
std::unique_ptr<DivuzDocument> cmyk_document_from_image(const DecodedImage& image, std::string* error,
                                                        double resolution);

// An 8-bit Indexed document from a 1-, 2-, 4- or 8-bit palette image
// without alpha, or the RGB result for any other image.
std::unique_ptr<DivuzDocument> indexed_document_from_image(const DecodedImage& image, const ImageColorSpaceRef& space,
                                                           std::string* error, double resolution);

// A one-layer document built from an image whose rows arrive in bands, so
// the image need not be held whole. The converters above are such builders
// fed the whole image as one band.
class BandedDocumentBuilder {
 public:
  virtual ~BandedDocumentBuilder() = default;
  // Checks the shape and allocates the planes; false with the builder's
  // sentence (or none, where the builder has none).
  virtual bool begin(const DecodedImage& shape, std::string* error) = 0;
  // Converts rows [first_row, first_row + band.height) into the planes, on
  // any thread; throws nothing.
  virtual void convert(int first_row, const DecodedImage& band) = 0;
  // Null when the planes could not be made into a document, or when a
  // conversion ran out of memory.
  virtual std::unique_ptr<DivuzDocument> finish() = 0;

  // A conversion could not allocate what it needed; its rows are missing.
  bool ran_out_of_memory() const { return out_of_memory_.load(std::memory_order_relaxed); }

 protected:
  void note_out_of_memory() { out_of_memory_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> out_of_memory_{false};
};

// The refusal of an import that ran out of memory.
inline constexpr const char* kNotEnoughMemory = "There is not enough memory to open the image.";

// RGB, or with `gray` Grayscale; `own_space` draws in the image's space
// instead of device RGB.
std::unique_ptr<BandedDocumentBuilder> rgb_document_builder(bool gray, bool own_space, double resolution);
// For images of four ink components.
std::unique_ptr<BandedDocumentBuilder> cmyk_document_builder(double resolution);
// For the images `indexed_image_is_taken` accepts.
std::unique_ptr<BandedDocumentBuilder> indexed_document_builder(double resolution);
bool indexed_image_is_taken(const DecodedImage& shape);

// Runs a builder over a whole image.
std::unique_ptr<DivuzDocument> build_from_whole_image(BandedDocumentBuilder& builder, const DecodedImage& image,
                                                      std::string* error);

// The size check of the converters: 1 to 30720 wide, 1 to 32767 high.
bool image_size_supported(std::int64_t width, std::int64_t height);
inline constexpr const char* kImageSizeUnsupported = "image size unsupported (max 30720 wide / 32767)";

}  // namespace photodoc
