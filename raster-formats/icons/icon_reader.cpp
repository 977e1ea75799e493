/*
 * Turns the bytes of a Windows icon or cursor, or of an Apple icns file, into a document holding
 * its largest picture. Both decoders settle on that picture first and only then ask how it is
 * stored. An embedded picture file goes to the opener the caller passes in, while icns channel
 * data is unpacked here into planes and copied into a new RGB document. A refusal is a null
 * document with its sentence in error.
 */
#include "raster-formats/icons/icon_reader.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/icon_directory.h"

namespace photodoc {

namespace {

constexpr double kIconResolution = 72;

// Lets a failing branch set its sentence and return null in one statement.
std::unique_ptr<DivuzDocument> refused(std::string* error, std::string sentence) {
  set_error(error, std::move(sentence));
  return nullptr;
}

// The length is tested first, so memcmp never reads past a short image.
bool is_png(const std::uint8_t* p, std::uint64_t n) { return n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0; }
// Accepts both forms: the boxed file by its 12-byte signature box, and a bare codestream by its
// first two markers, FF4F and FF51.
bool is_jpeg2000(const std::uint8_t* p, std::uint64_t n) {
  return (n >= 12 && std::memcmp(p, "\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12) == 0) ||
         (n >= 4 && std::memcmp(p, "\xFF\x4F\xFF\x51", 4) == 0);
}

// The planes of an opened picture with `alpha` in place of its own, as a
// new one-layer document.
std::unique_ptr<DivuzDocument> with_alpha(std::unique_ptr<DivuzDocument> doc, Plane8 alpha, std::string* error) {
  PixelLayer* layer = doc->active_pixel_layer();
  if (!layer) return refused(error, "The icon image could not be read.");
  const Mode mode = doc->mode == Mode::Grayscale ? Mode::Grayscale : Mode::RGB;
  // The planes are moved, not copied. doc was handed over by value and dies on return, so nobody
  // sees its emptied layer. Height comes before width in this call.
  std::unique_ptr<DivuzDocument> out =
      make_single_layer_document(mode, doc->height, doc->width, std::move(layer->planes), std::move(alpha), nullptr,
                                 kIconResolution);
  if (!out) return refused(error, "There is not enough memory to open the icon.");
  return out;
}

}  // namespace

// ---- Windows icons and cursors ----------------------------------------

std::unique_ptr<DivuzDocument> decode_ico(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_image, std::string* error) {
  const char* name = icon_file_kind(bytes, length);
  const std::optional<IconEntry> best = largest_icon_image(bytes, length, error);
  if (!best) return nullptr;
  // The entry's offset counts from the start of the whole file.
  const std::uint8_t* image = bytes + best->at;
  std::string why;
  if (best->png) {
    std::unique_ptr<DivuzDocument> doc = open_image(image, best->size, "icon.png", &why);
    if (!doc) return refused(error, why);
    return doc;
  }
  IconBitmap bitmap;
  if (!icon_bitmap_file(image, *best, &bitmap)) return refused(error, damaged_sentence(name, "an image is not a bitmap"));
  // The opener gets the rebuilt BMP, but the mask further down is still read from the original
  // bytes at image.
  std::unique_ptr<DivuzDocument> doc = open_image(bitmap.bmp.data(), bitmap.bmp.size(), "icon.bmp", &why);
  if (!doc) return refused(error, why);
  PixelLayer* layer = doc->active_pixel_layer();
  // The loop below runs over the document's size while the mask is addressed through the directory
  // entry, so the two sizes must agree before any mask bit is read.
  if (!layer || doc->width != best->width || doc->height != best->height) {
    return refused(error, damaged_sentence(name, "an image is not a bitmap"));
  }
  // A 32-bit image carries its own alpha; the mask stands in only when it
  // left every alpha byte 0.
  if (bitmap.bits == 32 && layer->alpha) return doc;
  if (!bitmap.has_mask(*best)) return doc;  // an image without its mask is opaque
  const std::int32_t width = doc->width, height = doc->height;
  bool transparent = false;
  // Starts fully opaque, so the loop only has to write the transparent pixels.
  Plane8 alpha = Plane8::allocate(height, width, 255);
  if (!alpha.has_data()) return refused(error, "There is not enough memory to open the icon.");
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (bitmap.transparent(image, *best, x, y)) {
        alpha.row(y)[x] = 0;
        transparent = true;
      }
    }
  }
  // A mask that hides nothing changes nothing, so the opened document is returned without being
  // rebuilt.
  if (!transparent) return doc;
  return with_alpha(std::move(doc), std::move(alpha), error);
}

// ---- Apple icons ------------------------------------------------------

namespace {

constexpr const char* kIcns = "ICNS";

// The elements holding images: their side, and for the run-length ones
// the element of their mask.
struct IcnsType {
  // Four characters and a closing zero, which the strcmp calls in decode_icns rely on.
  char type[5];
  std::int32_t side;
  // Empty for an element without a separate mask. decode_icns also reads an empty mask as a sign
  // that bare run-length data is not expected there.
  char mask[5];
};
constexpr IcnsType kIcnsTypes[] = {
    {"is32", 16, "s8mk"},  {"il32", 32, "l8mk"},  {"ih32", 48, "h8mk"},  {"it32", 128, "t8mk"},
    {"ic04", 16, ""},      {"ic05", 32, ""},      {"icp4", 16, ""},      {"icp5", 32, ""},
    {"icp6", 64, ""},      {"ic07", 128, ""},     {"ic08", 256, ""},     {"ic09", 512, ""},
    {"ic10", 1024, ""},    {"ic11", 32, ""},      {"ic12", 64, ""},      {"ic13", 256, ""},
    {"ic14", 512, ""},
};

// Compares the four raw bytes at p, which must be readable. Null means an element that holds no
// listed image, such as a mask, and the caller steps over it.
const IcnsType* icns_type(const std::uint8_t* p) {
  for (const IcnsType& t : kIcnsTypes) {
    if (std::memcmp(p, t.type, 4) == 0) return &t;
  }
  return nullptr;
}

// Both values are relative to the start of the file, so a mask can be read long after the walk has
// moved on.
struct IcnsElement {
  std::uint64_t at = 0, size = 0;  // the data, past the element's header
};

// Apple's run-length code, one channel after the other: a byte below 0x80
// brings that many plus one literal bytes, any other repeats the next byte
// (its value minus 125) times.
bool unpack_icns_channels(const std::uint8_t* p, std::uint64_t n, std::uint64_t pixels, int channels,
                          std::vector<std::uint8_t>* out) {
  // Sizes the output once for all channels; the pointers taken from it below stay good because it
  // never grows again.
  out->assign(pixels * static_cast<std::uint64_t>(channels), 0);
  std::uint64_t at = 0;
  for (int c = 0; c < channels; ++c) {
    // Each channel fills its own stretch of pixels bytes. With 256 pixels, channel 2 starts at
    // 512. A run may not cross from one channel into the next.
    std::uint8_t* dst = out->data() + pixels * static_cast<std::uint64_t>(c);
    std::uint64_t made = 0;
    while (made < pixels) {
      if (at >= n) return false;
      const std::uint8_t code = p[at++];
      if (code < 0x80) {
        // Code 0x00 brings 1 literal byte and 0x7F brings 128. Both limits are checked as
        // remaining room, before anything is copied.
        const std::uint64_t run = code + 1u;
        if (run > pixels - made || run > n - at) return false;
        std::memcpy(dst + made, p + at, run);
        at += run;
        made += run;
      } else {
        // Code 0x80 is 128, so it repeats 128 - 125 = 3 times; 0xFF repeats 130 times.
        const std::uint64_t run = code - 125u;
        if (run > pixels - made || at >= n) return false;
        std::memset(dst + made, p[at++], run);
        made += run;
      }
    }
  }
  // Input left over after the last channel is ignored.
  return true;
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_icns(const std::uint8_t* bytes, std::uint64_t length,
                                           EmbeddedImageOpener open_image, std::string* error) {
  if (!bytes || length < 8) return refused(error, cut_short_sentence(kIcns));
  if (std::memcmp(bytes, "icns", 4) != 0) return refused(error, damaged_sentence(kIcns, "it has no icns header"));
  // The header's own length bounds the walk, so bytes after it are ignored.
  const std::uint64_t declared = platform::load_be32(bytes + 4);
  if (declared < 8) return refused(error, damaged_sentence(kIcns, "its length is not valid"));
  if (declared > length) return refused(error, cut_short_sentence(kIcns));
  const IcnsType* best = nullptr;
  IcnsElement image;
  std::vector<std::pair<const char*, IcnsElement>> masks;
  for (std::uint64_t at = 8; at < declared;) {
    if (declared - at < 8) return refused(error, cut_short_sentence(kIcns));
    const std::uint64_t size = platform::load_be32(bytes + at + 4);
    // The size includes the 8-byte header. A smaller value would make size - 8 wrap around, and a
    // zero would keep the walk on the same element for ever.
    if (size < 8) return refused(error, damaged_sentence(kIcns, "an element's length is not valid"));
    if (size > declared - at) return refused(error, cut_short_sentence(kIcns));
    const IcnsElement element{at + 8, size - 8};
    // The strict comparison keeps the first of equal sides: if ic08 and ic13, both 256, are
    // present, the one earlier in the file wins.
    if (const IcnsType* t = icns_type(bytes + at); t && (!best || t->side > best->side)) {
      best = t;
      image = element;
    }
    // Masks are gathered during the walk because a mask may stand before or after its image, and
    // the best image is known only at the end.
    for (const IcnsType& t : kIcnsTypes) {
      if (t.mask[0] && std::memcmp(bytes + at, t.mask, 4) == 0) masks.emplace_back(t.mask, element);
    }
    at += size;
  }
  if (!best) return refused(error, "The ICNS file holds no image Korvi can read.");
  const std::uint8_t* data = bytes + image.at;
  std::string why;
  // The content decides, not the element's type.
  if (is_png(data, image.size) || is_jpeg2000(data, image.size)) {
    std::unique_ptr<DivuzDocument> doc =
        open_image(data, image.size, is_png(data, image.size) ? "icon.png" : "icon.jp2", &why);
    if (!doc) return refused(error, why);
    return doc;
  }
  const std::int32_t side = best->side;
  const std::uint64_t pixels = static_cast<std::uint64_t>(side) * side;
  // The pixel count is checked before the channels are allocated.
  if (!check_import_pixels(side, side, 1, length, error)) return nullptr;
  std::vector<std::uint8_t> channels;  // planes one after the other
  std::optional<Plane8> alpha;
  const bool argb = image.size >= 4 && std::memcmp(data, "ARGB", 4) == 0;
  if (argb) {
    if (!unpack_icns_channels(data + 4, image.size - 4, pixels, 4, &channels)) {
      return refused(error, damaged_sentence(kIcns, "an image's run-length data is not valid"));
    }
    alpha = Plane8::allocate(side, side);
    if (!alpha->has_data()) return refused(error, "There is not enough memory to open the icon.");
    for (std::int32_t y = 0; y < side; ++y) std::memcpy(alpha->row(y), channels.data() + std::uint64_t(y) * side, side);
    // ARGB data unpacks as alpha, red, green, blue. Dropping the first plane leaves three colour
    // planes at the offsets the other codings produce, so the copy at the end serves them all.
    channels.erase(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(pixels));
  } else if (!best->mask[0]) {
    return refused(error, damaged_sentence(kIcns, "an image is in no known coding"));
  } else if (image.size == pixels * 4) {
    // Stored whole, a padding byte before each pixel's colours.
    channels.resize(pixels * 3);
    for (std::uint64_t i = 0; i < pixels; ++i) {
      // Pixel 2 occupies bytes 8 to 11, so its colours come from bytes 9, 10 and 11.
      for (int c = 0; c < 3; ++c) channels[pixels * c + i] = data[4 * i + 1 + c];
    }
  } else {
    // In it32 data four bytes stand before the first run.
    const std::uint64_t skip = std::strcmp(best->type, "it32") == 0 ? 4 : 0;
    // The size is compared with skip first, since the unsigned subtraction would wrap for a
    // shorter element.
    if (image.size < skip || !unpack_icns_channels(data + skip, image.size - skip, pixels, 3, &channels)) {
      return refused(error, damaged_sentence(kIcns, "an image's run-length data is not valid"));
    }
  }
  if (!argb) {
    for (const auto& [type, element] : masks) {
      // The first mask of the right type is used. If there is none, alpha stays unset and the icon
      // is opaque.
      if (std::strcmp(type, best->mask) != 0) continue;
      // A mask is stored plain, one byte per pixel, so a 16-pixel icon needs 256 bytes; extra
      // bytes are ignored.
      if (element.size < pixels) return refused(error, damaged_sentence(kIcns, "a mask is shorter than its image"));
      alpha = Plane8::allocate(side, side);
      if (!alpha->has_data()) return refused(error, "There is not enough memory to open the icon.");
      for (std::int32_t y = 0; y < side; ++y) {
        std::memcpy(alpha->row(y), bytes + element.at + std::uint64_t(y) * side, side);
      }
      break;
    }
  }
  std::vector<Plane8> planes;
  for (int c = 0; c < 3; ++c) {
    planes.push_back(Plane8::allocate(side, side));
    if (!planes.back().has_data()) return refused(error, "There is not enough memory to open the icon.");
    for (std::int32_t y = 0; y < side; ++y) {
      std::memcpy(planes.back().row(y), channels.data() + pixels * c + std::uint64_t(y) * side, side);
    }
  }
  std::unique_ptr<DivuzDocument> doc =
      make_single_layer_document(Mode::RGB, side, side, std::move(planes), std::move(alpha), nullptr, kIconResolution);
  if (!doc) return refused(error, "There is not enough memory to open the icon.");
  return doc;
}

}  // namespace photodoc
