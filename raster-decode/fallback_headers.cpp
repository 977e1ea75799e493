#include "raster-decode/fallback_headers.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/mapped_file.h"
#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/dicom_structure.h"
#include "raster-decode/file_reader.h"

namespace photodoc {

InputBytes::InputBytes(const EncodedInput& input) : bytes_(input.bytes), length_(input.length) {
  if (bytes_.empty() && !input.path.empty()) {
    path_ = input.path;
    file_ = std::make_unique<FileReader>(input.path);
    if (!file_->regular_size(&length_)) length_ = 0;
  } else {
    length_ = bytes_.size();
  }
}

InputBytes::~InputBytes() = default;

bool InputBytes::read(std::uint64_t offset, void* out, std::size_t n) const {
  if (offset > length_ || n > length_ - offset) return false;
  if (n == 0) return true;
  if (!file_) {
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }
  return file_->read_at(offset, static_cast<std::uint8_t*>(out), n) == static_cast<std::int64_t>(n);
}

bool InputBytes::whole(platform::MappedFile* mapping, std::span<const std::uint8_t>* out) const {
  if (!file_) {
    *out = bytes_;
    return true;
  }
  if (!mapping->open(path_) || mapping->size() != length_) return false;
  *out = {mapping->data(), mapping->size()};
  return true;
}

namespace {

// Whether `need` bytes from `offset` lie inside the input.
bool holds(const InputBytes& input, std::uint64_t offset, std::uint64_t need) {
  return offset <= input.length() && need <= input.length() - offset;
}

}  // namespace

namespace {

// Image resources a PSD reader may decode while opening, which Korvi never
// shows: the thumbnails (JPEG pictures of their own).
bool is_thumbnail_resource(std::uint16_t id) { return id == 1033 || id == 1036; }

// Appends the image-resource section without its thumbnails. A block that
// does not fit ends the section there.
bool copy_resources(const InputBytes& input, std::uint64_t start, std::uint64_t length, std::vector<std::uint8_t>* out) {
  std::vector<std::uint8_t> section(static_cast<std::size_t>(length));
  if (!input.read(start, section.data(), section.size())) return false;
  std::vector<std::uint8_t> kept;
  std::size_t at = 0;
  while (at + 12 <= section.size() && std::memcmp(section.data() + at, "8BIM", 4) == 0) {
    const std::uint16_t id = platform::load_u16(section.data() + at + 4, false);
    const std::size_t name = (std::size_t(section[at + 6]) + 2) & ~std::size_t(1);  // length byte, even total
    if (at + 6 + name + 4 > section.size()) break;
    const std::uint64_t size = platform::load_u32(section.data() + at + 6 + name, false);
    const std::uint64_t block = 6 + name + 4 + ((size + 1) & ~std::uint64_t(1));
    if (block > section.size() - at) break;
    if (!is_thumbnail_resource(id)) kept.insert(kept.end(), section.begin() + at, section.begin() + at + block);
    at += block;
  }
  platform::append_uint(out, kept.size(), 4, false);
  out->insert(out->end(), kept.begin(), kept.end());
  return true;
}

// Sums the byte counts of a run-length encoded composite's rows; false when
// the table cannot be read.
bool sum_row_counts(const InputBytes& input, std::uint64_t at, std::uint64_t rows, int entry, std::uint64_t* total) {
  std::vector<std::uint8_t> chunk(std::size_t(1) << 16);
  *total = 0;
  while (rows > 0) {
    const std::uint64_t take = std::min<std::uint64_t>(rows, chunk.size() / static_cast<std::size_t>(entry));
    const std::size_t bytes = static_cast<std::size_t>(take) * static_cast<std::size_t>(entry);
    if (!input.read(at, chunk.data(), bytes)) return false;
    for (std::size_t i = 0; i < bytes; i += static_cast<std::size_t>(entry)) {
      *total += platform::load_uint(chunk.data() + i, entry, false);
    }
    at += bytes;
    rows -= take;
  }
  return true;
}

// The layer and mask section the reader is handed: empty, or, when the
// composite carries transparency, one empty layer under a negative count,
// which is how the format says so.
void append_layer_section(bool merged_alpha, int length_size, std::vector<std::uint8_t>* out) {
  if (!merged_alpha) {
    platform::append_uint(out, 0, length_size, false);
    return;
  }
  constexpr int kRecord = 16 + 2 + 8 + 4 + 4 + 12;  // bounds, channels, blend mode, flags, extra data
  platform::append_uint(out, static_cast<std::uint64_t>(length_size + 2 + kRecord + 4), length_size, false);
  platform::append_uint(out, 2 + kRecord, length_size, false);
  platform::append_uint(out, 0xFFFF, 2, false);  // -1 layers
  out->insert(out->end(), 18, 0);  // no bounds, no channels
  out->insert(out->end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
  platform::append_uint(out, 12, 4, false);  // extra data: no mask, no blending ranges, an empty name
  out->insert(out->end(), 12, 0);
  platform::append_uint(out, 0, 4, false);  // no global mask
}

// Colour channels of a PSD colour mode (multichannel: at least one).
std::uint64_t psd_mode_channels(std::uint16_t mode) {
  switch (mode) {
    case 3:  // RGB
    case 9:  // Lab
      return 3;
    case 4: return 4;  // CMYK
    default: return 1;
  }
}

}  // namespace

bool check_psd_header(const InputBytes& input, FallbackInput* out, std::string* err) {
  std::uint8_t h[26] = {};
  if (!input.read(0, h, sizeof h)) return platform::refuse(err, cut_short_sentence("PSD"));
  const bool big = platform::load_u16(h + 4, false) == 2;
  const std::uint64_t channels = platform::load_u16(h + 12, false);
  const std::int64_t height = platform::load_u32(h + 14, false), width = platform::load_u32(h + 18, false);
  const std::uint64_t depth = platform::load_u16(h + 22, false);
  if (channels < 1 || width < 1 || height < 1 || (depth != 1 && depth != 8 && depth != 16 && depth != 32)) {
    return platform::refuse(err, damaged_sentence("PSD", "its header is not valid"));
  }
  if (!check_import_pixels(width, height, 1, input.length(), err)) return false;
  // The reader takes as many composite channels as the colour mode has.
  if (channels < psd_mode_channels(platform::load_u16(h + 24, false))) {
    return platform::refuse(err, damaged_sentence("PSD", "it has fewer channels than its colour mode needs"));
  }

  // Colour mode data, image resources, layers and masks, then the composite.
  std::uint8_t n[8] = {};
  const std::uint64_t colour_at = sizeof h;
  if (!input.read(colour_at, n, 4)) return platform::refuse(err, cut_short_sentence("PSD"));
  const std::uint64_t resources_at = colour_at + 4 + platform::load_u32(n, false);
  if (!input.read(resources_at, n, 4)) return platform::refuse(err, cut_short_sentence("PSD"));
  const std::uint64_t resources_length = platform::load_u32(n, false);
  const std::uint64_t layers_at = resources_at + 4 + resources_length;
  const int length_size = big ? 8 : 4;
  if (!input.read(layers_at, n, static_cast<std::size_t>(length_size))) return platform::refuse(err, cut_short_sentence("PSD"));
  const std::uint64_t layers_length = platform::load_uint(n, length_size, false);
  if (!holds(input, layers_at + static_cast<std::uint64_t>(length_size), layers_length)) {
    return platform::refuse(err, cut_short_sentence("PSD"));
  }
  const std::uint64_t composite_at = layers_at + static_cast<std::uint64_t>(length_size) + layers_length;

  // A negative layer count says the composite's first extra channel is its transparency.
  std::uint8_t count[2] = {};
  if (layers_length >= static_cast<std::uint64_t>(length_size) + 2 &&
      input.read(layers_at + static_cast<std::uint64_t>(length_size), n, static_cast<std::size_t>(length_size)) &&
      platform::load_uint(n, length_size, false) >= 2 &&
      input.read(layers_at + 2 * static_cast<std::uint64_t>(length_size), count, 2)) {
    // ...when there is one past the colours.
    out->merged_alpha = static_cast<std::int16_t>(platform::load_u16(count, false)) < 0 &&
                        channels > psd_mode_channels(platform::load_u16(h + 24, false));
  }

  if (!input.read(composite_at, count, 2)) return platform::refuse(err, cut_short_sentence("PSD"));
  const std::uint16_t compression = platform::load_u16(count, false);
  const std::uint64_t data_at = composite_at + 2;
  const std::uint64_t rows = channels * static_cast<std::uint64_t>(height);
  const std::uint64_t row = depth == 1 ? (static_cast<std::uint64_t>(width) + 7) / 8
                                       : static_cast<std::uint64_t>(width) * (depth / 8);
  if (compression == 0) {
    if (!holds(input, data_at, rows * row)) return platform::refuse(err, cut_short_sentence("PSD"));
  } else if (compression == 1) {
    const int entry = big ? 4 : 2;
    std::uint64_t total = 0;
    if (!holds(input, data_at, rows * static_cast<std::uint64_t>(entry)) ||
        !sum_row_counts(input, data_at, rows, entry, &total) ||
        !holds(input, data_at + rows * static_cast<std::uint64_t>(entry), total)) {
      return platform::refuse(err, cut_short_sentence("PSD"));
    }
    // OpenImageIO makes every channel's plane before it unpacks a row, so
    // rows shorter than their shortest packing (a run of 128 bytes in 2)
    // must not get that far.
    if (total < rows * ((row + 127) / 128 * 2)) {
      return platform::refuse(err, damaged_sentence("PSD", "its image data holds fewer bytes than its channels need"));
    }
  }

  // The reader is handed the file without layers and thumbnails: it never
  // decodes what Korvi does not show.
  std::vector<std::uint8_t>& copy = out->replacement;
  const std::uint64_t composite_length = input.length() - composite_at;
  copy.resize(static_cast<std::size_t>(resources_at));
  if (!input.read(0, copy.data(), copy.size()) || !copy_resources(input, resources_at + 4, resources_length, &copy)) {
    copy.clear();
    return platform::refuse(err, cut_short_sentence("PSD"));
  }
  append_layer_section(out->merged_alpha, length_size, &copy);
  const std::size_t at = copy.size();
  copy.resize(at + static_cast<std::size_t>(composite_length));
  if (!input.read(composite_at, copy.data() + at, static_cast<std::size_t>(composite_length))) {
    copy.clear();
    return platform::refuse(err, cut_short_sentence("PSD"));
  }
  return true;
}

namespace {

// The sample depths of DPX and Cineon files; OpenImageIO's reader of both
// stops the program on any other.
bool is_sample_depth(std::uint8_t bits) {
  return bits == 8 || bits == 10 || bits == 12 || bits == 16 || bits == 32 || bits == 64;
}

std::string depth_sentence(const char* format, std::uint8_t bits) {
  return damaged_sentence(format, "its samples declare a depth of " + std::to_string(bits) + " bits");
}

// Samples per pixel of a DPX element's descriptor; 0 when unknown.
std::uint64_t dpx_components(std::uint32_t descriptor) {
  if (descriptor >= 1 && descriptor <= 9) return 1;
  switch (descriptor) {
    case 50: return 3;
    case 51:
    case 52: return 4;
    case 100: return 2;  // CbYCrY: 4:2:2, two samples a pixel
    case 101: return 3;  // CbYACrYA
    case 102: return 3;
    case 103: return 4;
    default: break;
  }
  return descriptor >= 150 && descriptor <= 156 ? descriptor - 148 : 0;
}

}  // namespace

bool check_dpx_header(const InputBytes& input, FallbackInput*, std::string* err) {
  constexpr std::uint64_t kUserDataAt = 2048;  // behind the file and image headers
  constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
  std::uint8_t h[780 + 72 * 8] = {};  // the file header and eight image element records
  if (!input.read(0, h, sizeof h)) return platform::refuse(err, cut_short_sentence("DPX"));
  const bool little = std::memcmp(h, "XPDS", 4) == 0;
  const std::uint64_t image_at = platform::load_u32(h + 4, little);
  const std::uint32_t user_data = platform::load_u32(h + 32, little);
  if (user_data != 0 && user_data != kUndefined &&
      (kUserDataAt + user_data > input.length() || kUserDataAt + user_data > image_at)) {
    return platform::refuse(err, damaged_sentence("DPX", "its user data is larger than the file"));
  }
  if (image_at > input.length()) return platform::refuse(err, cut_short_sentence("DPX"));
  const std::uint16_t elements = platform::load_u16(h + 770, little);
  const std::int64_t width = platform::load_u32(h + 772, little), height = platform::load_u32(h + 776, little);
  if (elements < 1 || elements > 8 || width < 1 || height < 1) {
    return platform::refuse(err, damaged_sentence("DPX", "its image header is not valid"));
  }
  for (std::uint16_t e = 0; e < elements; ++e) {
    if (!is_sample_depth(h[780 + 72 * e + 23])) return platform::refuse(err, depth_sentence("DPX", h[780 + 72 * e + 23]));
  }
  if (!check_import_pixels(width, height, 1, input.length(), err)) return false;
  // The first element, unless run-length encoded, must be there whole.
  const std::uint32_t descriptor = h[780 + 20], bits = h[780 + 23];
  const std::uint16_t encoding = platform::load_u16(h + 780 + 26, little);
  const std::uint32_t element_at = platform::load_u32(h + 780 + 28, little);
  const std::uint64_t components = dpx_components(descriptor);
  if (encoding == 0 && components > 0) {
    const std::uint64_t at = element_at != 0 && element_at != kUndefined ? element_at : image_at;
    const std::uint64_t size = (static_cast<std::uint64_t>(width) * components * bits + 7) / 8 *
                               static_cast<std::uint64_t>(height);
    if (!holds(input, at, size)) return platform::refuse(err, cut_short_sentence("DPX"));
  }
  return true;
}

bool check_cineon_header(const InputBytes& input, FallbackInput*, std::string* err) {
  constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
  std::uint8_t h[196 + 28 * 8] = {};  // the file header and eight channel records
  if (!input.read(0, h, sizeof h)) return platform::refuse(err, cut_short_sentence("Cineon"));
  const bool little = h[0] == 0xD7;
  const std::uint64_t image_at = platform::load_u32(h + 4, little);
  const std::uint64_t headers = std::uint64_t(platform::load_u32(h + 8, little)) + platform::load_u32(h + 12, little);
  const std::uint32_t user_data = platform::load_u32(h + 16, little);
  if (user_data != 0 && user_data != kUndefined &&
      (headers + user_data > input.length() || headers + user_data > image_at)) {
    return platform::refuse(err, damaged_sentence("Cineon", "its user data is larger than the file"));
  }
  if (image_at > input.length()) return platform::refuse(err, cut_short_sentence("Cineon"));
  // The first channel's size stands for the image's.
  const std::uint64_t channels = h[193], bits = h[198];
  const std::int64_t width = platform::load_u32(h + 200, little), height = platform::load_u32(h + 204, little);
  if (channels < 1 || channels > 8 || width < 1 || height < 1) {
    return platform::refuse(err, damaged_sentence("Cineon", "its image header is not valid"));
  }
  for (std::uint64_t c = 0; c < channels; ++c) {
    if (!is_sample_depth(h[196 + 28 * c + 2])) return platform::refuse(err, depth_sentence("Cineon", h[196 + 28 * c + 2]));
  }
  if (!check_import_pixels(width, height, 1, input.length(), err)) return false;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(width) * channels * bits + 7) / 8 * static_cast<std::uint64_t>(height);
  if (!holds(input, image_at, size)) return platform::refuse(err, cut_short_sentence("Cineon"));
  return true;
}

namespace {

// The fields of a Netpbm header, read from its text.
struct PnmHeader {
  char kind = 0;  // '1' to '7', 'F' colour float, 'f' gray float
  std::int64_t width = 0, height = 0, depth = 1, maxval = 1;
  std::uint64_t data_at = 0;
};

bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next number of a P1 to P6 or PF header, past blanks and comments.
bool next_number(std::span<const std::uint8_t> text, std::size_t* at, std::int64_t* out) {
  while (*at < text.size() && (is_blank(text[*at]) || text[*at] == '#')) {
    if (text[*at] == '#') {
      while (*at < text.size() && text[*at] != '\n') ++*at;
    } else {
      ++*at;
    }
  }
  const std::size_t begin = *at;
  std::int64_t v = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - begin < 12) v = v * 10 + (text[(*at)++] - '0');
  if (*at == begin) return false;
  *out = v;
  return true;
}

bool read_pnm_header(std::span<const std::uint8_t> text, PnmHeader* h) {
  h->kind = static_cast<char>(text[1]);
  std::size_t at = 2;
  if (h->kind == '7') {
    // KEY value lines up to ENDHDR.
    while (at < text.size()) {
      std::size_t end = at;
      while (end < text.size() && text[end] != '\n') ++end;
      if (end == text.size()) return false;
      const std::string line(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end));
      at = end + 1;
      if (line == "ENDHDR") {
        h->data_at = at;
        return true;
      }
      std::size_t value_at = line.find(' ');
      if (value_at == std::string::npos) continue;
      std::int64_t value = 0;
      std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(line.data()) + value_at, line.size() - value_at);
      std::size_t k = 0;
      if (!next_number(rest, &k, &value)) continue;
      const std::string key = line.substr(0, value_at);
      if (key == "WIDTH") h->width = value;
      if (key == "HEIGHT") h->height = value;
      if (key == "DEPTH") h->depth = value;
      if (key == "MAXVAL") h->maxval = value;
    }
    return false;
  }
  if (!next_number(text, &at, &h->width) || !next_number(text, &at, &h->height)) return false;
  if (h->kind == 'F' || h->kind == 'f') {
    // The scale, a decimal number, and one blank end the header.
    while (at < text.size() && is_blank(text[at])) ++at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at >= text.size()) return false;
    h->data_at = at + 1;
    h->depth = h->kind == 'F' ? 3 : 1;
    return true;
  }
  if (h->kind != '1' && h->kind != '4' && !next_number(text, &at, &h->maxval)) return false;
  if (at >= text.size()) return false;
  h->data_at = at + 1;  // one blank ends the header
  h->depth = h->kind == '3' || h->kind == '6' ? 3 : 1;
  return true;
}

}  // namespace

bool check_pnm_header(const InputBytes& input, FallbackInput*, std::string* err) {
  std::vector<std::uint8_t> text(static_cast<std::size_t>(std::min<std::uint64_t>(input.length(), 4096)));
  if (text.size() < 3 || !input.read(0, text.data(), text.size())) return platform::refuse(err, cut_short_sentence("PNM"));
  PnmHeader h;
  // A header longer than this is left to the reader.
  if (!read_pnm_header(text, &h)) return true;
  if (h.width < 1 || h.height < 1 || h.depth < 1 || h.maxval < 1) {
    return platform::refuse(err, damaged_sentence("PNM", "its header is not valid"));
  }
  if (!check_import_pixels(h.width, h.height, 1, input.length(), err)) return false;
  // Binary samples must all be there.
  const std::uint64_t w = static_cast<std::uint64_t>(h.width), rows = static_cast<std::uint64_t>(h.height);
  const std::uint64_t sample = h.maxval > 255 ? 2 : 1;
  std::uint64_t need = 0;
  switch (h.kind) {
    case '4': need = (w + 7) / 8 * rows; break;
    case '5':
    case '6':
    case '7': need = w * rows * static_cast<std::uint64_t>(std::min<std::int64_t>(h.depth, 64)) * sample; break;
    case 'F':
    case 'f': need = w * rows * static_cast<std::uint64_t>(h.depth) * 4; break;
    default: return true;
  }
  if (!holds(input, h.data_at, need)) return platform::refuse(err, cut_short_sentence("PNM"));
  // OpenImageIO's Netpbm reader has no PAM; a sound one is said to be unsupported, not damaged.
  if (h.kind == '7') {
    return platform::refuse(err, "PAM files (Netpbm P7) are not supported; save the picture as PNG, PPM or TIFF to open it.");
  }
  return true;
}

bool check_dicom_header(const InputBytes& input, FallbackInput*, std::string* err) {
  platform::MappedFile mapping;
  std::span<const std::uint8_t> bytes;
  if (!input.whole(&mapping, &bytes)) return platform::refuse(err, "The DICOM file could not be read.");
  DicomLayout layout;
  std::string why;
  bool malformed = false;
  if (dicom_structure_sound(bytes.data(), bytes.size(), true, &layout, &why, &malformed)) return true;
  return platform::refuse(err, malformed ? damaged_sentence("DICOM", why) : "The DICOM file cannot be opened: " + why + ".");
}

}  // namespace photodoc
