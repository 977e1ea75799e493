/*
 * Reads a PSD or PSB file held in memory into an editable document, with its layers where
 * possible. read_psd goes through the header, colour table, image resources, layer section and
 * merged image in file order. If read_layer_info succeeds, the merged image supplies just the
 * extra alpha channels; otherwise its colours and transparency become a single layer. Each merged
 * channel is given a share first, since the shares decide which planes are allocated and which
 * rows are decoded. Resources and vector masks are attached once layers and alpha channels exist,
 * and the document is validated before it is returned.
 */
#include "raster-formats/psd/psd_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/compression/row_inflater.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_properties.h"
#include "raster-formats/psd/image_resources.h"
#include "raster-formats/psd/written_vector_mask.h"

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// Modes for which this reader skips the layer info, refuses 16-bit samples and drops transparency
// and extra channels.
bool flat_mode(Mode mode) { return mode == Mode::Bitmap || mode == Mode::Indexed; }

// How many of the leading merged channels are colour. In Multichannel all of them are, so such a
// file has no transparency or extra channels.
std::int32_t colour_channels(Mode mode, std::int32_t channels) {
  switch (mode) {
    case Mode::RGB:
    case Mode::Lab: return 3;
    case Mode::CMYK: return 4;
    case Mode::Multichannel: return channels;
    default: return 1;
  }
}

std::unique_ptr<photodoc::DivuzDocument> fail(std::string* message, const std::string& text) {
  set_error(message, text);
  return nullptr;
}

// Where one merged channel's rows go: a 16-bit plane, an 8-bit plane, or
// nowhere.
struct Destination {
  // At most one of the two is set. With both null the row is still consumed from the file but not
  // stored.
  Plane16* wide = nullptr;
  Plane8* narrow = nullptr;
};

// What one merged channel becomes.
enum class Share { Skipped, Colour, Transparency, Extra };

}  // namespace

// Leaves `*mode` unchanged when it returns false. Duotone (8) is among the refused numbers;
// read_psd tests for it beforehand to give a clearer sentence.
bool mode_from_psd_number(std::uint16_t number, Mode* mode) {
  switch (number) {
    case 0: *mode = Mode::Bitmap; return true;
    case 1: *mode = Mode::Grayscale; return true;
    case 2: *mode = Mode::Indexed; return true;
    case 3: *mode = Mode::RGB; return true;
    case 4: *mode = Mode::CMYK; return true;
    case 7: *mode = Mode::Multichannel; return true;
    case 9: *mode = Mode::Lab; return true;
    default: return false;
  }
}

std::unique_ptr<photodoc::DivuzDocument> read_psd_file(const std::string& path, std::string* message,
                                                       PsdCapture* capture) {
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(path, &bytes)) return fail(message, "cannot open '" + path + "'");
  return read_psd(bytes.data(), bytes.size(), message, capture);
}

// `message` may be set beside a returned document, as a warning. `capture` is filled along the
// way, before the merged image is checked, so after a null return it can hold data of a refused
// file.
std::unique_ptr<photodoc::DivuzDocument> read_psd(const std::uint8_t* data, std::uint64_t size, std::string* message,
                                                  PsdCapture* capture) {
  platform::PerfScope total("open: read_psd TOTAL");
  photodoc::ImportScope import_scope;
  if (!import_scope.admitted()) return fail(message, photodoc::ImportScope::too_deep_sentence());
  // 26 bytes is the whole fixed header, so the reads up to the mode number cannot run past the
  // end.
  if (!data || size < 26 || std::memcmp(data, "8BPS", 4) != 0) {
    return fail(message, "not a PSD file (missing 8BPS signature)");
  }
  ByteReader r(data, size);
  r.skip(4);
  const std::uint16_t version = r.read_u16();
  r.skip(6);
  const std::uint16_t channels = r.read_u16();
  const std::uint32_t height = r.read_u32();
  const std::uint32_t width = r.read_u32();
  const std::uint16_t depth = r.read_u16();
  const std::uint16_t mode_number = r.read_u16();
  if (version != 1 && version != 2) return fail(message, "unsupported PSD feature: version " + std::to_string(version));
  Mode mode = Mode::RGB;
  if (mode_number == 8) return fail(message, "unsupported PSD feature: Duotone mode");
  if (!mode_from_psd_number(mode_number, &mode)) {
    return fail(message, "unsupported PSD feature: colour mode " + std::to_string(mode_number));
  }
  // 8 bits go with every accepted mode, 16 bits with all but Bitmap and Indexed, and 1 bit with
  // Bitmap alone; 32-bit files are refused here.
  const bool depth_ok = depth == 8 || (depth == 16 && !flat_mode(mode)) || (depth == 1 && mode == Mode::Bitmap);
  if (!depth_ok) return fail(message, "unsupported PSD feature: " + std::to_string(depth) + "-bit depth");
  const bool psb = version == 2;
  // The longest side each file format allows. The document's own limits are tested separately
  // below.
  const std::uint32_t side = psb ? 300000 : 30000;
  if (height < 1 || width < 1 || height > side || width > side) {
    return fail(message, psb ? "PSB dimensions out of range" : "PSD dimensions out of range");
  }
  if (width > static_cast<std::uint32_t>(photodoc::kMaxDocumentWidth)) {
    return fail(message, "PSD wider than a plane allows");
  }
  if (height > static_cast<std::uint32_t>(photodoc::kMaxDocumentHeight)) {
    return fail(message, "PSD taller than a document allows");
  }
  if (channels < 1 || channels > 56) return fail(message, "PSD channel count out of range");
  std::string why;
  // Checked before the document and its planes are made, so a header with huge dimensions costs no
  // memory.
  if (!photodoc::check_import_pixels(width, height, 1, size, &why)) return fail(message, why);

  auto doc = std::make_unique<photodoc::DivuzDocument>();
  doc->mode = mode;
  doc->height = static_cast<std::int32_t>(height);
  doc->width = static_cast<std::int32_t>(width);
  photodoc::ColorTable::identity(&doc->color_table);
  const std::int32_t rows = doc->height, cols = doc->width;

  const std::uint32_t mode_data = r.read_u32();
  if (r.failed() || mode_data > r.remaining()) return fail(message, "colour mode data truncated");
  const std::uint8_t* table = r.take_span(mode_data);
  // The table is stored as 256 reds, then 256 greens, then 256 blues, not as triples. A shorter
  // table leaves the identity table set above in place.
  if (mode == Mode::Indexed && mode_data >= 768) {
    std::memcpy(doc->color_table.r, table, 256);
    std::memcpy(doc->color_table.g, table + 256, 256);
    std::memcpy(doc->color_table.b, table + 512, 256);
  }

  const std::uint32_t resources_length = r.read_u32();
  if (r.failed() || resources_length > r.remaining()) return fail(message, "image resources truncated");
  const std::uint8_t* resources_body = r.take_span(resources_length);
  ImageResources resources;
  if (resources_length > 0) {
    // Parsed now but applied near the end, because names and display settings of alpha channels
    // need the channels to exist. A failed parse does not stop the reading.
    parse_image_resources(resources_body, resources_length, resources, rows, cols);
    if (capture) capture->image_resources.assign(resources_body, resources_body + resources_length);
  }

  const std::uint64_t section = psb ? r.read_u64() : r.read_u32();
  if (r.failed() || section > r.remaining()) return fail(message, "layer and mask section truncated");
  const std::uint64_t section_end = r.position() + section;
  const std::uint64_t length_size = psb ? 8 : 4;
  bool layers_read = false;
  std::int16_t layer_count = 0;
  std::string note;
  LayrCrossRef vector_masks;
  // Because the section is at least as long as the length field, the subtraction in the next check
  // cannot wrap below zero.
  if (section >= length_size && !flat_mode(mode)) {
    const std::uint64_t info = psb ? r.read_u64() : r.read_u32();
    if (info > section_end - r.position()) return fail(message, "layer info truncated");
    const std::uint8_t* info_bytes = r.take_span(info);
    if (info >= 2) {
      // The count is signed: a negative one says that the first merged channel after the colours
      // is the transparency. It is kept even when the layers cannot be read, as the merged image
      // depends on it.
      layer_count = static_cast<std::int16_t>(info_bytes[0] << 8 | info_bytes[1]);
      LayrCrossRef cross_ref;
      // A failure here does not end the reading. The merged image then becomes the layer, and
      // whatever sentence is in `note` goes back to the caller beside the document.
      layers_read = read_layer_info(info_bytes, info, *doc, &note, &cross_ref, true, depth == 16 ? 16 : 8, psb);
      // Copied before the next line moves `cross_ref` into the capture; the masks are attached
      // from this copy at the end.
      if (layers_read) vector_masks = cross_ref;
      if (layers_read && capture) capture->cross_ref = std::move(cross_ref);
      if (layers_read) note.clear();
    }
  }
  // Continues at the merged image wherever the layer reading stopped, stepping over the rest of
  // the section.
  r.seek(section_end);
  if (capture) {
    capture->layers_read = layers_read;
    capture->layer_count = layer_count;
  }

  const std::int32_t colours = colour_channels(mode, channels);
  if (channels < colours) return fail(message, "PSD declares fewer channels than its colour mode needs");
  if (r.remaining() < 2) return fail(message, "image data missing");
  const std::uint16_t compression = r.read_u16();
  if (compression >= 4) {
    return fail(message, "unsupported PSD feature: image data compression " + std::to_string(compression));
  }
  const bool deep = depth == 16;
  const bool bits = mode == Mode::Bitmap && depth == 1;
  // Bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes at 1 bit, and 20 bytes at
  // 16 bits in the other modes.
  const std::uint64_t row_bytes = bits ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * (deep ? 2 : 1);
  // Set even when the layers were read, so that this channel is skipped and not taken for an extra
  // one. In an RGB file with five channels and a layer count of -2, channel 3 is the transparency
  // and channel 4 is extra; with its layers read, channel 4 alone becomes a plane.
  const bool transparency = layer_count < 0 && channels > colours;

  // Which channels become planes: the colours and the transparency only
  // when the layers could not be read; the extra channels unless the mode
  // keeps none.
  std::vector<Share> shares(channels, Share::Skipped);
  std::uint64_t kept = 0;
  for (std::int32_t c = 0; c < channels; ++c) {
    Share& share = shares[static_cast<std::size_t>(c)];
    if (c < colours) {
      if (!layers_read) share = Share::Colour;
    } else if (c == colours && transparency) {
      if (!layers_read && !flat_mode(mode)) share = Share::Transparency;
    } else if (!flat_mode(mode)) {
      share = Share::Extra;
    }
    if (share != Share::Skipped) ++kept;
  }

  // The rows must be there, and their bytes able to hold the planes, before
  // anything is made for them.
  const std::uint64_t stored_rows = std::uint64_t(channels) * height;
  const std::string too_short = "image data holds fewer bytes than its channels need";
  std::vector<std::uint32_t> counts;
  if (compression == 0) {
    if (stored_rows * row_bytes > r.remaining()) return fail(message, "image data truncated");
  } else if (compression == 1) {
    if (stored_rows * (psb ? 4 : 2) > r.remaining()) return fail(message, "image data row table truncated");
    counts.resize(static_cast<std::size_t>(stored_rows));
    // `total` covers every stored row and must fit in the file. `held` covers just the channels
    // that become planes, and is what the minimum size below is measured against.
    std::uint64_t total = 0, held = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      counts[i] = psb ? r.read_u32() : r.read_u16();
      total += counts[i];
      // The table runs channel by channel, so dividing by the height gives the channel: with a
      // height of 100, entry 250 belongs to channel 2.
      if (shares[i / height] != Share::Skipped) held += counts[i];
    }
    if (total > r.remaining()) return fail(message, "image data truncated");
    if (kept * height * packbits_shortest(row_bytes) > held) return fail(message, too_short);
  } else if (stored_rows * row_bytes / std::uint64_t(photodoc::kPixelsPerDataByte) > r.remaining()) {
    // ZIP data has no row lengths to add up, so its total size is held against the largest
    // expansion accepted for one stored byte.
    return fail(message, too_short);
  }

  std::vector<Plane8> colour8;
  std::vector<Plane16> colour16;
  std::optional<Plane8> alpha8;
  std::optional<Plane16> alpha16;
  std::vector<Plane8> alpha_channels;
  std::vector<Destination> destinations(channels);
  for (const Share share : shares) {
    if (share == Share::Colour) {
      if (deep) {
        colour16.push_back(Plane16::allocate(rows, cols, 0));
        if (!colour16.back().has_data()) return fail(message, "allocation failed");
      } else {
        colour8.push_back(Plane8::allocate(rows, cols, 0));
        if (!colour8.back().has_data()) return fail(message, "allocation failed");
      }
    } else if (share == Share::Transparency) {
      if (deep) {
        alpha16 = Plane16::allocate(rows, cols, 0);
        if (!alpha16->has_data()) return fail(message, "allocation failed");
      } else {
        alpha8 = Plane8::allocate(rows, cols, 0);
        if (!alpha8->has_data()) return fail(message, "allocation failed");
      }
    } else if (share == Share::Extra) {
      // Extra channels are kept at 8 bits whatever the depth of the file.
      alpha_channels.push_back(Plane8::allocate(rows, cols, 0));
      if (!alpha_channels.back().has_data()) return fail(message, "allocation failed");
    }
  }
  // Pointers are taken once every vector has its final size.
  for (std::size_t c = 0, colour = 0, extra = 0; c < shares.size(); ++c) {
    Destination& d = destinations[c];
    switch (shares[c]) {
      case Share::Colour:
        if (deep) {
          d.wide = &colour16[colour++];
        } else {
          d.narrow = &colour8[colour++];
        }
        break;
      case Share::Transparency:
        if (alpha16) d.wide = &*alpha16;
        if (alpha8) d.narrow = &*alpha8;
        break;
      case Share::Extra: d.narrow = &alpha_channels[extra++]; break;
      case Share::Skipped: break;
    }
  }

  // Writes one unpacked row to its plane. The destination must have a plane, so callers pass over
  // unwanted channels first.
  const auto store = [&](const Destination& d, std::int32_t y, const std::uint8_t* line) {
    if (deep) {
      if (d.wide) {
        std::uint16_t* out = d.wide->row(y);
        for (std::int32_t x = 0; x < cols; ++x) out[x] = static_cast<std::uint16_t>(line[2 * x] << 8 | line[2 * x + 1]);
      } else {
        std::uint8_t* out = d.narrow->row(y);
        // An extra channel of a 16-bit file keeps the high byte of each big-endian sample: 0xABCD
        // is stored as 0xAB.
        for (std::int32_t x = 0; x < cols; ++x) out[x] = line[2 * x];
      }
    } else if (bits) {
      std::uint8_t* out = d.narrow->row(y);
      // The top bit of a byte is the leftmost pixel, and a set bit is black, so the byte 0x80
      // gives one 0 followed by seven 255s.
      for (std::int32_t x = 0; x < cols; ++x) out[x] = (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    } else {
      std::memcpy(d.narrow->row(y), line, static_cast<std::size_t>(cols));
    }
  };
  std::vector<std::uint8_t> row(row_bytes);
  if (compression <= 1) {
    for (std::int32_t c = 0; c < channels; ++c) {
      const Destination& d = destinations[static_cast<std::size_t>(c)];
      const bool wanted = d.wide || d.narrow;
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint64_t stored =
            compression == 1 ? counts[std::size_t(c) * height + static_cast<std::size_t>(y)] : row_bytes;
        // Taken before the `wanted` test, because the reader has to move past the rows of skipped
        // channels too for the next channel to start in the right place.
        const std::uint8_t* src = r.take_span(stored);
        if (!src) return fail(message, "image data truncated");
        if (!wanted) continue;
        const std::uint8_t* line = src;
        if (compression == 1) {
          packbits_decode_lenient(src, stored, row.data(), row_bytes);
          line = row.data();
        }
        store(d, y, line);
      }
    }
  } else {
    // One stream holds every channel's rows; it is read to the end, as
    // stored rows are, so a cut file is refused.
    RowInflater inflater(r.data() + r.position(), r.remaining());
    for (std::int32_t c = 0; c < channels; ++c) {
      const Destination& d = destinations[static_cast<std::size_t>(c)];
      for (std::int32_t y = 0; y < rows; ++y) {
        if (!inflater.next(row.data(), row_bytes)) return fail(message, "ZIP image data corrupt");
        // Rows of skipped channels must still be inflated to reach what follows them in the
        // stream, but their prediction need not be undone, as it runs within a single row.
        if (!d.wide && !d.narrow) continue;
        if (compression == 3) undo_row_prediction(row.data(), deep ? row_bytes / 2 : row_bytes, deep ? 2 : 1, true);
        store(d, y, row.data());
      }
    }
  }

  // Without layers, the merged colours become one layer that covers the document.
  if (!layers_read) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->bounds = {0, 0, rows, cols};
    if (deep) {
      for (Plane16& p : colour16) {
        // A 16-bit layer carries an 8-bit twin of each plane. The twin is made before the next
        // lines move the deep plane away.
        Plane8 proxy = proxy_of_deep_plane(p);
        if (!proxy.has_data()) return fail(message, "allocation failed");
        layer->planes.push_back(std::move(proxy));
        layer->deep_planes.push_back(std::move(p));
      }
      doc->depth = 16;
    } else {
      layer->planes = std::move(colour8);
    }
    // A picture with transparency becomes an ordinary layer, and one without becomes the
    // background.
    if (alpha16 || alpha8) {
      layer->name = "Layer 1";
      if (alpha16) {
        Plane8 proxy = proxy_of_deep_plane(*alpha16);
        if (!proxy.has_data()) return fail(message, "allocation failed");
        layer->alpha = std::move(proxy);
        layer->deep_alpha = std::move(alpha16);
      } else {
        layer->alpha = std::move(alpha8);
      }
    } else {
      layer->name = "Background";
      layer->background = true;
    }
    const std::uint64_t id = doc->layers.insert(std::unique_ptr<photodoc::Layer>(std::move(layer)), 0, -1);
    doc->active_layer = id;
  }
  // Runs whether or not the layers were read, since the extra channels are stored nowhere but in
  // the merged image.
  for (std::size_t i = 0; i < alpha_channels.size(); ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Alpha " + std::to_string(i + 1);
    channel.plane = std::move(alpha_channels[i]);
    channel.overlayRGBA = 0xFF0000FFu;
    channel.overlayOpacity = 128;
    doc->alpha_channels.push_back(std::move(channel));
  }
  // Lists that also cover the transparency start with it.
  if (transparency && resources.alpha_names.size() == doc->alpha_channels.size() + 1) {
    // With two alpha channels and three names, the first name belongs to the transparency.
    // Dropping it makes name i match channel i; the display settings below get the same treatment.
    resources.alpha_names.erase(resources.alpha_names.begin());
  }
  if (transparency && resources.alpha_display.size() == doc->alpha_channels.size() + 1) {
    resources.alpha_display.erase(resources.alpha_display.begin());
  }
  // Has to follow the loop that adds the alpha channels and the trimming of the lists, and to come
  // before the resolution check, which overrides the dpi.
  apply_image_resources(resources, *doc);
  // After the saved paths, which take the paths text only while it is empty.
  attach_vector_masks(*doc, vector_masks);
  // A resolution no picture is made at (a fraction of a pixel per inch)
  // would print at a size no one means; 0, which writers that know none
  // write, says nothing and reads as 72 without a word.
  if (resources.has_resolution && resources.h_res != 0 && !photodoc::usable_resolution(resources.h_res)) {
    doc->dpi = 72;
    // The note may already hold the sentence about unread layers, so the new one is joined to it
    // with a space.
    if (!note.empty()) note += " ";
    note += "Its resolution of " + platform::format_trimmed(resources.h_res, 2) +
            " pixels per inch cannot be meant, so it was read as 72 pixels per inch.";
  }
  if (!doc->validate(&why)) return fail(message, "decoded PSD is inconsistent: " + why);
  // Reached with a complete document: the text is a warning here, not a refusal.
  if (!note.empty()) set_error(message, note);
  return doc;
}

}  // namespace phototiff
