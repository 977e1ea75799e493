/*
 * Decodes the first image of a TIFF buffer through the platform's image source into a
 * ForeignImage. The source pushes its rows into a sink, which allocates the RGBA buffer and draws
 * each band in place. Then the alpha is scanned, the pixels are turned upright and the resolution
 * is picked. A decode or turn that fails leaves the buffer empty and sets the error text.
 */
#include "raster-formats/tiff/system_tiff_decoder.h"

#include <memory>

#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/decode/image_drawing.h"
#include "raster-formats/decode/image_source.h"
#include "raster-formats/import/system_import.h"

namespace phototiff {

namespace {

// Draws the bands of the first image into the record's RGBA as they arrive.
class RgbaSink final : public photodoc::RowSink {
 public:
  explicit RgbaSink(ForeignImage& image) : image_(image) {}

  bool begin(const photodoc::DecodedImage& shape) override {
    if (shape.width < 1 || shape.height < 1 || shape.width > photodoc::kMaxDocumentWidth ||
        shape.height > photodoc::kMaxDocumentHeight) {
      error = "image size out of range";
      return false;
    }
    drawer_ = std::make_unique<photodoc::RgbaRowDrawer>(shape, false);
    image_.cols = shape.width;
    image_.rows = shape.height;
    // Zero fill keeps pixels that no band covers fully transparent. The sides are widened before
    // multiplying: 30000 by 30000 by 4 is 3,600,000,000, past a 32-bit int.
    image_.rgba.assign(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height) * 4, 0);
    return true;
  }

  // Relies on begin for the drawer and the buffer. A band counts its rows from 0: with 100 columns
  // and first_row 16, its row 2 starts at byte 18 * 400 = 7200.
  void rows(int first_row, const photodoc::DecodedImage& band) override {
    for (int y = 0; y < band.height; ++y) {
      std::uint8_t* out = image_.rgba.data() + static_cast<std::size_t>(first_row + y) * std::size_t(image_.cols) * 4;
      drawer_->draw_row(band, y, out);
    }
  }

  std::string error;

 private:
  ForeignImage& image_;
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer_;
};

}  // namespace

bool decode_tiff_with_system_decoder(const std::uint8_t* bytes, std::uint64_t size, ForeignImage& image,
                                     std::string* error) {
  if (!bytes || size == 0) {
    photodoc::set_error(error, "no data");
    return false;
  }
  std::unique_ptr<photodoc::ImageSource> source =
      photodoc::ImageSource::from_bytes({bytes, static_cast<std::size_t>(size)}, "public.tiff");
  if (!source || source->image_count() < 1) {
    const std::string why = source ? source->open_failure() : std::string();
    photodoc::set_error(error, why.empty() ? std::string("the TIFF could not be read") : why);
    return false;
  }
  photodoc::ImageProperties props;
  source->properties(0, &props);
  int orientation = props.orientation.value_or(1);
  if (orientation < 1 || orientation > 8) orientation = 1;
  RgbaSink sink(image);
  std::string why;
  const double start = platform::now_ms();
  const bool decoded = source->decode_rows(0, sink, &why);
  platform::perf_log("open:     system decoder " + platform::perf_ms(platform::now_ms() - start) + " ms");
  // An empty buffer counts as a failure even when the source reports success. The sink's own
  // reason, when there is one, replaces the source's.
  if (!decoded || image.rgba.empty()) {
    if (!sink.error.empty()) why = sink.error;
    photodoc::set_error(error, why.empty() ? std::string("the first image of this TIFF could not be decoded") : why);
    image.rgba.clear();
    return false;
  }
  bool translucent = false;
  for (std::size_t i = 3; i < image.rgba.size() && !translucent; i += 4) translucent = image.rgba[i] != 255;
  image.has_alpha = translucent;
  if (orientation >= 2) {
    const bool swap = orientation >= 5;
    // Orientations 5 to 8 exchange the sides, so the size begin accepted is checked again with the
    // rows as the width.
    if (swap && (image.rows > photodoc::kMaxDocumentWidth || image.cols > photodoc::kMaxDocumentHeight)) {
      photodoc::set_error(error, "rotated image size out of range");
      image.rgba.clear();
      return false;
    }
    std::vector<std::uint8_t> turned = photodoc::orient_rgba(image.rgba.data(), image.rows, image.cols, orientation);
    if (turned.empty()) {
      photodoc::set_error(error, "could not allocate the RGBA buffer");
      image.rgba.clear();
      return false;
    }
    image.rgba = std::move(turned);
    if (swap) std::swap(image.rows, image.cols);
  }
  const double x_dpi = props.dpi_width.value_or(0), y_dpi = props.dpi_height.value_or(0);
  // Exchanged sides make the vertical resolution the horizontal one: 300 by 150 dpi gives 150 at
  // orientation 6 and 300 at orientation 1. With both at zero the result is 72.
  image.dpi = orientation >= 5 && y_dpi > 0 ? y_dpi : x_dpi > 0 ? x_dpi : 72;
  return true;
}

}  // namespace phototiff
