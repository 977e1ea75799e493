// Windows icons and cursors through the system decoder: the image the open
// road opens (the directory's largest), decoded by the PNG or BMP back-end
// as the open road decodes it, a bitmap's one-bit mask applied as alpha
// unless a 32-bit image carries its own.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raster-decode/decode_sentences.h"
#include "raster-decode/icon_directory.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

class IcoCodec final : public ImageCodec {
 public:
  IcoCodec(const std::uint8_t* image, IconEntry entry, IconBitmap bitmap, std::unique_ptr<ImageCodec> inner)
      : image_(image), entry_(entry), bitmap_(std::move(bitmap)), inner_(std::move(inner)) {}

  int image_count() const override { return 1; }
  bool properties(int index, ImageProperties* out) const override {
    return index == 0 && inner_->properties(0, out);
  }
  bool decode(int index, DecodedImage* out, std::string* err) override {
    if (index != 0 || !inner_->decode(0, out, err)) return false;
    if (entry_.png || (bitmap_.bits == 32 && out->has_alpha()) || !bitmap_.has_mask(entry_)) return true;
    if (out->width != entry_.width || out->height != entry_.height) return true;
    bool transparent = false;
    for (std::int64_t y = 0; y < entry_.height && !transparent; ++y)
      for (std::int64_t x = 0; x < entry_.width && !transparent; ++x)
        transparent = bitmap_.transparent(image_, entry_, x, y);
    if (!transparent) return true;
    DecodedImage masked;
    if (!masked.allocate(out->width, out->height, 3, AlphaInfo::Straight, 8)) {
      if (err) *err = "There is not enough memory to open the icon.";
      return false;
    }
    const RgbaRowDrawer drawer(*out, false);
    for (int y = 0; y < out->height; ++y) {
      std::uint8_t* row = masked.row(y);
      drawer.draw_row(*out, y, row);
      for (int x = 0; x < out->width; ++x)
        if (bitmap_.transparent(image_, entry_, x, y)) std::memset(row + 4 * x, 0, 4);
    }
    *out = std::move(masked);
    return true;
  }

 private:
  const std::uint8_t* image_;
  IconEntry entry_;
  IconBitmap bitmap_;  // owns the BMP file the inner codec reads
  std::unique_ptr<ImageCodec> inner_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_ico_codec(const EncodedInput& input, const SystemFormat& format, std::string* err) {
  const std::uint8_t* bytes = input.bytes.data();
  const std::uint64_t length = input.bytes.size();
  const std::optional<IconEntry> best = largest_icon_image(bytes, length, err);
  if (!best) return nullptr;
  const std::uint8_t* image = bytes + best->at;
  IconBitmap bitmap;
  if (!best->png && !icon_bitmap_file(image, *best, &bitmap)) {
    if (err) *err = damaged_sentence(icon_file_kind(bytes, length), "an image is not a bitmap");
    return nullptr;
  }
  // The inner codec reads the bitmap's file from `bitmap`, whose bytes move
  // with it into the codec and stay where they are.
  EncodedInput inner_input;
  inner_input.bytes = best->png ? std::span<const std::uint8_t>(image, best->size)
                                : std::span<const std::uint8_t>(bitmap.bmp.data(), bitmap.bmp.size());
  inner_input.length = inner_input.bytes.size();
  std::unique_ptr<ImageCodec> inner =
      best->png ? open_png_codec(inner_input, format, err) : open_bmp_codec(inner_input, format, err);
  if (!inner) return nullptr;
  return std::make_unique<IcoCodec>(image, *best, std::move(bitmap), std::move(inner));
}

}  // namespace photodoc
