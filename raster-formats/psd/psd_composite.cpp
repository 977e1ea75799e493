/*
 * Decodes the flattened picture stored at the end of a Photoshop file into a one-layer document,
 * and holds the entry point that falls back to it. read_psd_composite walks the sections in file
 * order, checks sizes before it allocates planes, then brings each stored row to raw samples and
 * hands it to one store step. That step widens every sample to 16 bits and keeps the high byte,
 * plus the full value where a 16-bit plane exists. The finished planes are moved into the layer
 * and the alpha channels, and the image resources are applied last. open_psd tries read_psd first
 * and comes here when that returns null.
 */
#include "raster-formats/psd/psd_composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/set_error.h"
#include "raster-engine/document/color_table.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/compression/row_inflater.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/psd/image_resources.h"
#include "raster-formats/psd/psd_reader.h"

namespace phototiff {

namespace {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;

// Sets the message and yields null, so that each check can refuse the file in a single return
// statement.
std::unique_ptr<photodoc::DivuzDocument> refused(std::string* message, const char* text) {
  platform::set_error(message, text);
  return nullptr;
}

constexpr std::uint16_t kDuotone = 8;
constexpr const char* kTooShort = "image data holds fewer bytes than its channels need";

// The document mode of the merged image and its colour channel count.
bool composite_mode(std::uint16_t number, std::uint16_t channels, Mode* mode, std::int32_t* colours) {
  // Indexed files (2) have no case and are refused. Multichannel counts all its channels as
  // colours, which leaves none over for transparency or alpha channels.
  switch (number) {
    case 0:  // Bitmap: opens as grey, black and white
    case 1:
    case kDuotone:  // its one channel is the grey it is shown in
      *mode = Mode::Grayscale;
      *colours = 1;
      return true;
    case 3: *mode = Mode::RGB; *colours = 3; return true;
    case 4: *mode = Mode::CMYK; *colours = 4; return true;
    case 9: *mode = Mode::Lab; *colours = 3; return true;
    case 7: *mode = Mode::Multichannel; *colours = channels; return true;
    default: return false;
  }
}

// 32-bit rows are stored predicted byte-wise over the row's four byte
// planes (all first bytes, then all second bytes, ...).
void undo_float_prediction(std::uint8_t* row, std::uint32_t cols, std::vector<std::uint8_t>& scratch) {
  // The running sum goes through all four byte planes without restarting at their borders. The
  // copy in scratch is needed because regrouping in place would overwrite bytes still to be read.
  // With cols = 2, pixel 0 takes scratch bytes 0, 2, 4 and 6, and pixel 1 takes 1, 3, 5 and 7.
  const std::size_t n = static_cast<std::size_t>(cols) * 4;
  for (std::size_t i = 1; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - 1]);
  scratch.assign(row, row + n);
  for (std::uint32_t x = 0; x < cols; ++x)
    for (int b = 0; b < 4; ++b) row[4 * x + b] = scratch[static_cast<std::size_t>(b) * cols + x];
}

// Reads a big-endian float and scales 0..1 to 0..65535, clamping what lies outside. For example
// 0.5 gives 32767.5, which lround takes to 32768.
std::uint16_t float_sample(const std::uint8_t* p) {
  const std::uint32_t bits = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  float f;
  std::memcpy(&f, &bits, 4);
  if (!(f > 0)) return 0;  // NaN too
  if (f >= 1) return 65535;
  return static_cast<std::uint16_t>(std::lround(f * 65535.0f));
}

// Where one channel's rows go.
struct Target {
  // Set for every channel, while `wide` is set just for colour and transparency channels of 16-bit
  // and 32-bit files.
  Plane8* narrow = nullptr;
  Plane16* wide = nullptr;
};

}  // namespace

std::unique_ptr<photodoc::DivuzDocument> read_psd_composite(const std::uint8_t* data, std::uint64_t size,
                                                            std::string* message) {
  photodoc::ImportScope import_scope;
  if (!import_scope.admitted()) {
    platform::set_error(message, photodoc::ImportScope::too_deep_sentence());
    return nullptr;
  }
  // The fixed header is 26 bytes long (4 + 2 + 6 + 2 + 4 + 4 + 2 + 2), so after this test the
  // header reads below need no failure check of their own.
  if (!data || size < 26 || std::memcmp(data, "8BPS", 4) != 0) return refused(message, "not a PSD file");
  ByteReader r(data, size);
  r.skip(4);
  const std::uint16_t version = r.read_u16();
  r.skip(6);
  const std::uint16_t channels = r.read_u16();
  const std::uint32_t height = r.read_u32(), width = r.read_u32();
  const std::uint16_t depth = r.read_u16(), mode_number = r.read_u16();
  if (version != 1 && version != 2) return refused(message, "unsupported PSD version");
  if (depth != 1 && depth != 8 && depth != 16 && depth != 32) return refused(message, "unsupported PSD depth");
  Mode mode = Mode::RGB;
  std::int32_t colours = 0;
  if (!composite_mode(mode_number, channels, &mode, &colours)) return refused(message, "unsupported PSD colour mode");
  // One bit per pixel and Bitmap mode must come together: a 1-bit RGB file and an 8-bit Bitmap
  // file are both refused.
  if ((depth == 1) != (mode_number == 0)) return refused(message, "unsupported PSD depth");
  // The last test makes sure that every colour plane has a stored channel; a CMYK file with three
  // channels stops here.
  if (channels < 1 || channels > 56 || channels < colours) return refused(message, "PSD channel count out of range");
  if (height < 1 || width < 1 || width > static_cast<std::uint32_t>(photodoc::kMaxDocumentWidth) ||
      height > static_cast<std::uint32_t>(photodoc::kMaxDocumentHeight))
    return refused(message, "PSD dimensions out of range");
  std::string why;
  if (!photodoc::check_import_pixels(width, height, 1, size, &why)) {
    platform::set_error(message, why);
    return nullptr;
  }
  const bool psb = version == 2;

  const std::uint32_t mode_data = r.read_u32();
  // The colour mode data is stepped over, since no mode accepted above takes its colours from a
  // table.
  if (r.failed() || !r.skip(mode_data)) return refused(message, "colour mode data truncated");
  const std::uint32_t resources_length = r.read_u32();
  const std::uint8_t* resources = r.take_span(resources_length);
  if (r.failed()) return refused(message, "image resources truncated");
  // PSB files store this length, and the layer info length inside the section, in 8 bytes instead
  // of 4.
  const std::uint64_t section = psb ? r.read_u64() : r.read_u32();
  if (r.failed() || section > r.remaining()) return refused(message, "layer and mask section truncated");
  const std::uint64_t section_end = r.position() + section;
  // A negative layer count: the first extra channel is the transparency.
  bool transparency = false;
  // The section must hold the info length and the 2-byte layer count before either is read. An RGB
  // file with four channels and a count of -3 has channel 3 as its transparency; with a count of 3
  // that channel becomes an alpha channel.
  if (section >= (psb ? 8u : 4u) + 2u) {
    const std::uint64_t info = psb ? r.read_u64() : r.read_u32();
    if (info >= 2 && r.remaining() >= 2)
      transparency = static_cast<std::int16_t>(r.read_u16()) < 0 && channels > colours;
  }
  // Jumps to the image data however much of the layer section was read above.
  r.seek(section_end);
  const std::uint16_t compression = r.read_u16();
  if (r.failed() || compression > 3) return refused(message, "image data missing or of an unknown compression");

  const std::int32_t rows = static_cast<std::int32_t>(height), cols = static_cast<std::int32_t>(width);
  // 32-bit files count as deep as well: their samples are converted and kept in 16-bit planes.
  const bool deep = depth >= 16;
  const std::uint64_t sample_bytes = depth == 32 ? 4 : depth == 16 ? 2 : 1;
  // Bitmap rows are padded to whole bytes, so a width of 10 takes 2 bytes.
  const std::uint64_t row_bytes = depth == 1 ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * sample_bytes;
  // Cannot go below zero: channels is at least colours, and transparency is set only when there is
  // a channel beyond them.
  const std::int32_t extras = channels - colours - (transparency ? 1 : 0);
  // A deep colour or transparency channel costs 3 bytes per pixel, 2 for its 16-bit plane and 1
  // for the 8-bit one; an extra channel costs 1. A 16-bit RGB file with transparency and one extra
  // channel needs 4 * 3 + 1 = 13 bytes per pixel.
  const std::uint64_t planes_bytes = std::uint64_t(rows) * cols *
                                     (std::uint64_t(colours + (transparency ? 1 : 0)) * (deep ? 3 : 1) + extras);
  if (!photodoc::check_import_bytes(planes_bytes, &why)) {
    platform::set_error(message, why);
    return nullptr;
  }

  // The rows must be there before anything is made for them.
  const std::uint64_t stored_rows = std::uint64_t(channels) * height;
  std::vector<std::uint32_t> counts;
  if (compression == 0 && stored_rows * row_bytes > r.remaining()) return refused(message, "image data truncated");
  if (compression == 1) {
    // The table of packed row lengths, one entry per row of every channel, stands before the
    // packed rows. Reading it leaves the reader at the first packed row.
    if (stored_rows * (psb ? 4 : 2) > r.remaining()) return refused(message, "image data row table truncated");
    counts.resize(stored_rows);
    std::uint64_t total = 0;
    for (std::uint32_t& c : counts) {
      c = psb ? r.read_u32() : r.read_u16();
      total += c;
    }
    // The decoding loop below advances by these lengths without testing them again, so their sum
    // has to fit in what is left of the file.
    if (total > r.remaining()) return refused(message, "image data truncated");
    if (stored_rows * packbits_shortest(row_bytes) > total) return refused(message, kTooShort);
  } else if (compression >= 2 && stored_rows * row_bytes / std::uint64_t(photodoc::kPixelsPerDataByte) > r.remaining()) {
    // ZIP data has no row table to add up, so the stored size is instead held against the most
    // pixel bytes that one stored byte may stand for.
    return refused(message, kTooShort);
  }

  auto layer = std::make_unique<photodoc::PixelLayer>();
  layer->bounds = {0, 0, rows, cols};
  // Both vectors get their final size here because `targets` keeps pointers to their elements. The
  // order in both is colours, then transparency; `narrow` goes on with the extra channels.
  std::vector<Plane16> wide(static_cast<std::size_t>(deep ? colours + (transparency ? 1 : 0) : 0));
  std::vector<Plane8> narrow(static_cast<std::size_t>(colours + (transparency ? 1 : 0) + std::max(extras, 0)));
  std::vector<Target> targets(channels);
  for (std::int32_t c = 0; c < channels; ++c) {
    const bool own = c < colours + (transparency ? 1 : 0);
    auto& n = narrow[static_cast<std::size_t>(c)];
    n = Plane8::allocate(rows, cols, 0);
    if (!n.has_data()) return refused(message, "allocation failed");
    targets[static_cast<std::size_t>(c)].narrow = &n;
    // Extra channels stay 8-bit even in deep files, so they get no 16-bit plane.
    if (own && deep) {
      auto& w = wide[static_cast<std::size_t>(c)];
      w = Plane16::allocate(rows, cols, 0);
      if (!w.has_data()) return refused(message, "allocation failed");
      targets[static_cast<std::size_t>(c)].wide = &w;
    }
  }

  std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes)), scratch;
  // Brings a row of any depth to 16-bit values, then writes the planes the target has.
  const auto store = [&](const Target& t, std::int32_t y, const std::uint8_t* line) {
    std::uint8_t* out8 = t.narrow->row(y);
    std::uint16_t* out16 = t.wide ? t.wide->row(y) : nullptr;
    for (std::int32_t x = 0; x < cols; ++x) {
      std::uint16_t v;
      if (depth == 1) {
        // The leftmost pixel is the top bit of its byte, and a set bit is black.
        v = (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 65535;
      } else if (depth == 8) {
        // Multiplying by 257 maps 255 to 65535, and the shift by 8 below gives the stored byte
        // back: 200 becomes 51400, then 200 again.
        v = static_cast<std::uint16_t>(line[x] * 257);
      } else if (depth == 16) {
        v = static_cast<std::uint16_t>(line[2 * x] << 8 | line[2 * x + 1]);
      } else {
        v = float_sample(line + 4 * x);
      }
      if (out16) out16[x] = v;
      out8[x] = static_cast<std::uint8_t>(v >> 8);
    }
  };
  std::optional<RowInflater> inflater;
  // A single stream holds the rows of all channels, so one inflater is kept across both loops and
  // the rows must be taken in stored order.
  if (compression >= 2) inflater.emplace(r.data() + r.position(), r.remaining());
  std::uint64_t position = r.position();
  for (std::int32_t c = 0; c < channels; ++c) {
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* line = nullptr;
      if (compression == 0) {
        line = data + position;
        position += row_bytes;
      } else if (compression == 1) {
        const std::uint32_t n = counts[static_cast<std::size_t>(c) * height + static_cast<std::size_t>(y)];
        packbits_decode_lenient(data + position, n, row.data(), row_bytes);
        // Advances by the table's length rather than by what the decoder used, so each row starts
        // where the table puts it.
        position += n;
        line = row.data();
      } else {
        if (!inflater->next(row.data(), row_bytes)) return refused(message, "ZIP image data corrupt");
        if (compression == 3) {
          // Floating-point rows are predicted across byte planes and need their own undoing. 1-bit
          // rows are used as they were inflated.
          if (depth == 32) {
            undo_float_prediction(row.data(), width, scratch);
          } else if (depth != 1) {
            undo_row_prediction(row.data(), width, static_cast<int>(sample_bytes), true);
          }
        }
        line = row.data();
      }
      store(targets[static_cast<std::size_t>(c)], y, line);
    }
  }

  auto doc = std::make_unique<photodoc::DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  photodoc::ColorTable::identity(&doc->color_table);
  // From here the planes are moved out of `narrow` and `wide`, so `targets` must not be used
  // again.
  for (std::int32_t c = 0; c < colours; ++c) {
    layer->planes.push_back(std::move(narrow[static_cast<std::size_t>(c)]));
    if (deep) layer->deep_planes.push_back(std::move(wide[static_cast<std::size_t>(c)]));
  }
  if (transparency) {
    layer->alpha = std::move(narrow[static_cast<std::size_t>(colours)]);
    if (deep) layer->deep_alpha = std::move(wide[static_cast<std::size_t>(colours)]);
    layer->name = "Layer 1";
  } else {
    layer->name = "Background";
    layer->background = true;
  }
  doc->depth = deep ? 16 : 8;
  for (std::int32_t e = 0; e < extras; ++e) {
    photodoc::AlphaChannel channel;
    channel.name = "Alpha " + std::to_string(e + 1);
    channel.plane = std::move(narrow[static_cast<std::size_t>(colours + (transparency ? 1 : 0) + e)]);
    channel.overlayRGBA = 0xFF0000FFu;
    channel.overlayOpacity = 128;
    doc->alpha_channels.push_back(std::move(channel));
  }
  doc->active_layer = doc->layers.insert(std::unique_ptr<photodoc::Layer>(std::move(layer)), 0, -1);
  if (resources_length > 0) {
    ImageResources record;
    // Resources that cannot be parsed are left out and do not refuse the picture. They are applied
    // after the alpha channels and the layer are in the document.
    if (parse_image_resources(resources, resources_length, record, rows, cols)) {
      // A Duotone file's profile is of its inks, not of the grey shown.
      if (mode_number == kDuotone || mode_number == 0) record.icc_profile.clear();
      apply_image_resources(record, *doc);
    }
  }
  if (!doc->validate(&why)) {
    platform::set_error(message, "decoded PSD is inconsistent: " + why);
    return nullptr;
  }
  return doc;
}

// `note` has two meanings: beside a document it is a warning to pass on, and beside null it is the
// reason for the refusal. A document can therefore come back with `message` set, and callers must
// judge success by the pointer.
std::unique_ptr<photodoc::DivuzDocument> open_psd(const std::uint8_t* data, std::uint64_t size, std::string* message) {
  std::string note;
  std::unique_ptr<photodoc::DivuzDocument> doc = read_psd(data, size, &note);
  if (doc) {
    if (!note.empty()) platform::set_error(message, note);
    return doc;
  }
  std::string why;
  doc = read_psd_composite(data, size, &why);
  if (!doc) {
    // The reason from the merged reading, in `why`, is dropped here.
    platform::set_error(message, note);
    return nullptr;
  }
  doc->open_note = "Its layers could not be read (" + note + "), so only its merged picture was opened.";
  platform::set_error(message, doc->open_note);
  return doc;
}

}  // namespace phototiff
