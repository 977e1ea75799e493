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

namespace photodoc {

namespace {

constexpr double kIconResolution = 72;

std::unique_ptr<DivuzDocument> refused(std::string* error, std::string sentence) {
  set_error(error, std::move(sentence));
  return nullptr;
}

bool holds(std::uint64_t length, std::uint64_t at, std::uint64_t size) { return at <= length && size <= length - at; }

bool is_png(const std::uint8_t* p, std::uint64_t n) { return n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0; }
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
  std::unique_ptr<DivuzDocument> out =
      make_single_layer_document(mode, doc->height, doc->width, std::move(layer->planes), std::move(alpha), nullptr,
                                 kIconResolution);
  if (!out) return refused(error, "There is not enough memory to open the icon.");
  return out;
}

// ---- Windows icons and cursors ----------------------------------------

struct IcoEntry {
  std::uint64_t at = 0, size = 0;
  std::int64_t width = 0, height = 0;
  bool png = false;
};

// A bitmap image of an icon: the BMP file it stands for, and where its
// one-bit transparency mask lies (rows bottom first, 1 = transparent).
struct IcoBitmap {
  std::vector<std::uint8_t> bmp;
  std::uint64_t mask_at = 0;
  std::uint64_t mask_stride = 0;
  int bits = 0;
};

bool bitmap_of(const std::uint8_t* image, const IcoEntry& e, IcoBitmap* out) {
  if (e.size < 40) return false;
  const std::uint32_t header = platform::load_u32(image, true);
  if (header < 40 || header > e.size) return false;
  const int bits = platform::load_u16(image + 14, true);
  const std::uint32_t compression = platform::load_u32(image + 16, true);
  if (compression != 0 && compression != 3) return false;
  std::uint64_t colours = 0;
  if (bits <= 8) {
    colours = platform::load_u32(image + 32, true);
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  }
  const std::uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
  const std::uint64_t pixels_at = header + masks + 4 * colours;
  const std::uint64_t stride = (static_cast<std::uint64_t>(e.width) * bits + 31) / 32 * 4;
  const std::uint64_t mask_stride = (static_cast<std::uint64_t>(e.width) + 31) / 32 * 4;
  const std::uint64_t xor_size = stride * static_cast<std::uint64_t>(e.height);
  if (!holds(e.size, pixels_at, xor_size)) return false;
  out->bits = bits;
  out->mask_at = pixels_at + xor_size;
  out->mask_stride = mask_stride;
  // The bitmap as a file of its own: a file header, and the stored height
  // (image and mask) halved.
  std::vector<std::uint8_t>& bmp = out->bmp;
  bmp.assign(14, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  platform::store_uint(bmp.data() + 2, static_cast<std::uint32_t>(14 + pixels_at + xor_size), 4, true);
  platform::store_uint(bmp.data() + 10, static_cast<std::uint32_t>(14 + pixels_at), 4, true);
  bmp.insert(bmp.end(), image, image + pixels_at + xor_size);
  platform::store_uint(bmp.data() + 14 + 8, static_cast<std::uint32_t>(e.height), 4, true);
  platform::store_uint(bmp.data() + 14 + 20, static_cast<std::uint32_t>(xor_size), 4, true);
  return true;
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_ico(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_image, std::string* error) {
  const char* name = length >= 4 && bytes[2] == 2 ? "CUR" : "ICO";
  if (!bytes || length < 6) return refused(error, cut_short_sentence(name));
  const std::uint16_t count = platform::load_u16(bytes + 4, true);
  if (count == 0) return refused(error, damaged_sentence(name, "it holds no image"));
  if (!holds(length, 6, 16 * std::uint64_t(count))) return refused(error, cut_short_sentence(name));
  std::optional<IcoEntry> best;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* d = bytes + 6 + 16 * std::uint64_t(i);
    IcoEntry e;
    e.size = platform::load_u32(d + 8, true);
    e.at = platform::load_u32(d + 12, true);
    if (!holds(length, e.at, e.size)) return refused(error, cut_short_sentence(name));
    const std::uint8_t* image = bytes + e.at;
    e.png = is_png(image, e.size);
    // The image's own header tells its size; the directory's byte says 0 for 256.
    if (e.png) {
      e.width = platform::load_u32(image + 16, false);
      e.height = platform::load_u32(image + 20, false);
    } else if (e.size >= 40) {
      e.width = static_cast<std::int32_t>(platform::load_u32(image + 4, true));
      const std::int64_t stored = static_cast<std::int32_t>(platform::load_u32(image + 8, true));
      e.height = (stored < 0 ? -stored : stored) / 2;
    }
    if (e.width < 1 || e.height < 1) return refused(error, damaged_sentence(name, "an image has no size"));
    if (!check_import_pixels(e.width, e.height, 1, length, error)) return nullptr;
    if (!best || e.width * e.height > best->width * best->height) best = e;
  }
  const std::uint8_t* image = bytes + best->at;
  std::string why;
  if (best->png) {
    std::unique_ptr<DivuzDocument> doc = open_image(image, best->size, "icon.png", &why);
    if (!doc) return refused(error, why);
    return doc;
  }
  IcoBitmap bitmap;
  if (!bitmap_of(image, *best, &bitmap)) return refused(error, damaged_sentence(name, "an image is not a bitmap"));
  std::unique_ptr<DivuzDocument> doc = open_image(bitmap.bmp.data(), bitmap.bmp.size(), "icon.bmp", &why);
  if (!doc) return refused(error, why);
  PixelLayer* layer = doc->active_pixel_layer();
  if (!layer || doc->width != best->width || doc->height != best->height) {
    return refused(error, damaged_sentence(name, "an image is not a bitmap"));
  }
  // A 32-bit image carries its own alpha; the mask stands in only when it
  // left every alpha byte 0.
  if (bitmap.bits == 32 && layer->alpha) return doc;
  if (!holds(best->size, bitmap.mask_at, bitmap.mask_stride * static_cast<std::uint64_t>(best->height))) {
    return doc;  // an image without its mask is opaque
  }
  const std::uint8_t* mask = image + bitmap.mask_at;
  const std::int32_t width = doc->width, height = doc->height;
  bool transparent = false;
  Plane8 alpha = Plane8::allocate(height, width, 255);
  if (!alpha.has_data()) return refused(error, "There is not enough memory to open the icon.");
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = mask + bitmap.mask_stride * static_cast<std::uint64_t>(height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x) {
      if (row[x / 8] & (0x80 >> (x % 8))) {
        alpha.row(y)[x] = 0;
        transparent = true;
      }
    }
  }
  if (!transparent) return doc;
  return with_alpha(std::move(doc), std::move(alpha), error);
}

// ---- Apple icons ------------------------------------------------------

namespace {

constexpr const char* kIcns = "ICNS";

// The elements holding images: their side, and for the run-length ones
// the element of their mask.
struct IcnsType {
  char type[5];
  std::int32_t side;
  char mask[5];
};
constexpr IcnsType kIcnsTypes[] = {
    {"is32", 16, "s8mk"},  {"il32", 32, "l8mk"},  {"ih32", 48, "h8mk"},  {"it32", 128, "t8mk"},
    {"ic04", 16, ""},      {"ic05", 32, ""},      {"icp4", 16, ""},      {"icp5", 32, ""},
    {"icp6", 64, ""},      {"ic07", 128, ""},     {"ic08", 256, ""},     {"ic09", 512, ""},
    {"ic10", 1024, ""},    {"ic11", 32, ""},      {"ic12", 64, ""},      {"ic13", 256, ""},
    {"ic14", 512, ""},
};

const IcnsType* icns_type(const std::uint8_t* p) {
  for (const IcnsType& t : kIcnsTypes) {
    if (std::memcmp(p, t.type, 4) == 0) return &t;
  }
  return nullptr;
}

struct IcnsElement {
  std::uint64_t at = 0, size = 0;  // the data, past the element's header
};

// Apple's run-length code, one channel after the other: a byte below 0x80
// brings that many plus one literal bytes, any other repeats the next byte
// (its value minus 125) times.
bool unpack_icns_channels(const std::uint8_t* p, std::uint64_t n, std::uint64_t pixels, int channels,
                          std::vector<std::uint8_t>* out) {
  out->assign(pixels * static_cast<std::uint64_t>(channels), 0);
  std::uint64_t at = 0;
  for (int c = 0; c < channels; ++c) {
    std::uint8_t* dst = out->data() + pixels * static_cast<std::uint64_t>(c);
    std::uint64_t made = 0;
    while (made < pixels) {
      if (at >= n) return false;
      const std::uint8_t code = p[at++];
      if (code < 0x80) {
        const std::uint64_t run = code + 1u;
        if (run > pixels - made || run > n - at) return false;
        std::memcpy(dst + made, p + at, run);
        at += run;
        made += run;
      } else {
        const std::uint64_t run = code - 125u;
        if (run > pixels - made || at >= n) return false;
        std::memset(dst + made, p[at++], run);
        made += run;
      }
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_icns(const std::uint8_t* bytes, std::uint64_t length,
                                           EmbeddedImageOpener open_image, std::string* error) {
  if (!bytes || length < 8) return refused(error, cut_short_sentence(kIcns));
  if (std::memcmp(bytes, "icns", 4) != 0) return refused(error, damaged_sentence(kIcns, "it has no icns header"));
  const std::uint64_t declared = platform::load_be32(bytes + 4);
  if (declared < 8) return refused(error, damaged_sentence(kIcns, "its length is not valid"));
  if (declared > length) return refused(error, cut_short_sentence(kIcns));
  const IcnsType* best = nullptr;
  IcnsElement image;
  std::vector<std::pair<const char*, IcnsElement>> masks;
  for (std::uint64_t at = 8; at < declared;) {
    if (declared - at < 8) return refused(error, cut_short_sentence(kIcns));
    const std::uint64_t size = platform::load_be32(bytes + at + 4);
    if (size < 8) return refused(error, damaged_sentence(kIcns, "an element's length is not valid"));
    if (size > declared - at) return refused(error, cut_short_sentence(kIcns));
    const IcnsElement element{at + 8, size - 8};
    if (const IcnsType* t = icns_type(bytes + at); t && (!best || t->side > best->side)) {
      best = t;
      image = element;
    }
    for (const IcnsType& t : kIcnsTypes) {
      if (t.mask[0] && std::memcmp(bytes + at, t.mask, 4) == 0) masks.emplace_back(t.mask, element);
    }
    at += size;
  }
  if (!best) return refused(error, "The ICNS file holds no image Korvi can read.");
  const std::uint8_t* data = bytes + image.at;
  std::string why;
  if (is_png(data, image.size) || is_jpeg2000(data, image.size)) {
    std::unique_ptr<DivuzDocument> doc =
        open_image(data, image.size, is_png(data, image.size) ? "icon.png" : "icon.jp2", &why);
    if (!doc) return refused(error, why);
    return doc;
  }
  const std::int32_t side = best->side;
  const std::uint64_t pixels = static_cast<std::uint64_t>(side) * side;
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
    channels.erase(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(pixels));
  } else if (!best->mask[0]) {
    return refused(error, damaged_sentence(kIcns, "an image is in no known coding"));
  } else if (image.size == pixels * 4) {
    // Stored whole, a padding byte before each pixel's colours.
    channels.resize(pixels * 3);
    for (std::uint64_t i = 0; i < pixels; ++i) {
      for (int c = 0; c < 3; ++c) channels[pixels * c + i] = data[4 * i + 1 + c];
    }
  } else {
    const std::uint64_t skip = std::strcmp(best->type, "it32") == 0 ? 4 : 0;
    if (image.size < skip || !unpack_icns_channels(data + skip, image.size - skip, pixels, 3, &channels)) {
      return refused(error, damaged_sentence(kIcns, "an image's run-length data is not valid"));
    }
  }
  if (!argb) {
    for (const auto& [type, element] : masks) {
      if (std::strcmp(type, best->mask) != 0) continue;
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
