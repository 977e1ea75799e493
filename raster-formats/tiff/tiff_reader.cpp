/*
 * Turns the bytes of a TIFF into a document. The public readers differ only in where the bytes
 * come from and meet in read_tiff_layers_in_place, which first tries to keep a trailing layer
 * block away from libtiff and reads again without that if the attempt fails. An attempt is one run
 * of read_tiff_data: open, choose the layout, collect the extra tags, make the pixels, validate,
 * then apply the tags. A null result, not a filled error string, means failure. The bytes, and the
 * mapping if there is one, must stay valid throughout the call.
 */
#include "raster-formats/tiff/tiff_reader.h"

#include <span>

#include "platform/byte_order.h"
#include "platform/mapped_file.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/assembly/system_import.h"
#include "raster-formats/tiff/tiff_extra_tags.h"
#include "raster-formats/tiff/tiff_layout.h"
#include "raster-formats/tiff/tiff_strips.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// The samples beyond the colour samples, sorted into the transparency and
// the alpha channels.
struct ExtraSampleRoles {
  std::int32_t transparency = -1;  // sample index, or -1
  // True when the colour was multiplied by the transparency before it was stored; read_samples
  // then divides it out again.
  bool associated = false;
  std::vector<std::int32_t> channels;  // sample indexes, in order
};

// The first extra sample marked 1 (associated) or 2 (unassociated) becomes the transparency; the
// others, later marked ones included, become alpha channels. A sample without an entry in
// extra_samples counts as 0. RGB with 5 samples and entries {0, 2} gives channels {3},
// transparency 4 and associated false. Bitmap and Indexed take no extra samples at all.
ExtraSampleRoles sort_extra_samples(const TiffLayout& l) {
  ExtraSampleRoles roles;
  if (l.bilevel || l.mode == Mode::Bitmap || l.mode == Mode::Indexed) return roles;
  for (std::int32_t s = l.colour_samples; s < l.samples_per_pixel; ++s) {
    const std::size_t k = static_cast<std::size_t>(s - l.colour_samples);
    const std::uint32_t v = k < l.extra_samples.size() ? l.extra_samples[k] : 0;
    if (roles.transparency < 0 && (v == 1 || v == 2)) {
      roles.transparency = s;
      roles.associated = v == 1;
    } else {
      roles.channels.push_back(s);
    }
  }
  return roles;
}

std::string text(std::uint64_t v) { return std::to_string(v); }

// The samples of a kind no document mode holds as stored, converted by the
// system decoder (which turns the image upright itself).
std::unique_ptr<photodoc::DivuzDocument> convert_with_system_decoder(const std::uint8_t* data, std::uint64_t size,
                                                                     std::string* error) {
  platform::PerfScope scope("open:   system decoder conversion");
  std::unique_ptr<photodoc::ImageSource> source =
      photodoc::ImageSource::from_bytes({data, static_cast<std::size_t>(size)}, "public.tiff");
  // The import may fail without giving a reason, so a general sentence stands in and the caller is
  // not left with an empty error.
  std::string why;
  std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::import_image_source(source.get(), &why, true);
  if (!doc) set_error(error, why.empty() ? std::string("The TIFF file could not be decoded.") : why);
  return doc;
}

// The samples as stored, in a document of the layout's mode and depth.
// With `mapped`, the pages of each strip or tile go back once it is decoded.
std::unique_ptr<photodoc::DivuzDocument> read_samples(photodoc::TiffFile& file, const TiffLayout& layout,
                                                      std::uint64_t size, const platform::MappedFile* mapped,
                                                      std::string* error) {
  // Must come before the casts to int32_t below, and it also keeps the pixel product further down
  // far from overflowing 64 bits.
  if (layout.width > static_cast<std::uint32_t>(photodoc::kMaxDocumentWidth) ||
      layout.height > static_cast<std::uint32_t>(photodoc::kMaxDocumentHeight)) {
    set_error(error, photodoc::kImageSizeUnsupported);
    return nullptr;
  }
  std::string local;
  // Both checks run before any plane is allocated, so a header that declares more than the file
  // can back is refused cheaply.
  if (!photodoc::check_import_pixels(layout.width, layout.height, 1, size, &local) || !file.check_blocks(&local)) {
    set_error(error, local);
    return nullptr;
  }
  const ExtraSampleRoles roles = sort_extra_samples(layout);
  const bool wide = layout.bits == 16;
  // Every plane the document gets: colour and transparency with their
  // 16-bit twins, the alpha channels at 8 bits.
  const std::uint64_t twinned = static_cast<std::uint64_t>(layout.colour_samples) + (roles.transparency >= 0 ? 1 : 0);
  // A 16-bit sample costs 3 bytes, 2 for the deep plane and 1 for its 8-bit twin. RGB with
  // transparency and one alpha channel at 16 bits gives 4 * 3 + 1 = 13 bytes per pixel; at 8 bits
  // it gives 4 + 1 = 5.
  const std::uint64_t bytes_per_pixel = twinned * (wide ? 3 : 1) + roles.channels.size();
  const std::uint64_t pixels = std::uint64_t{layout.width} * layout.height;
  if (pixels * bytes_per_pixel > photodoc::import_bytes_left()) {
    set_error(error, "The TIFF file declares " + text(layout.width) + " x " + text(layout.height) + " pixels of " +
                         text(bytes_per_pixel) + " bytes each, more than can be opened.");
    return nullptr;
  }
  const auto rows = static_cast<std::int32_t>(layout.height);
  const auto cols = static_cast<std::int32_t>(layout.width);
  // Borrowed from the document, which owns the layer; valid as long as doc lives and keeps it.
  photodoc::PixelLayer* layer = nullptr;
  std::unique_ptr<photodoc::DivuzDocument> doc =
      make_tiff_document(layout.mode, rows, cols, layout.colour_samples, roles.transparency >= 0, &layer,
                         layout.x_resolution);
  if (!doc) {
    set_error(error, "allocation failed for " + std::to_string(cols) + " × " + std::to_string(rows));
    return nullptr;
  }
  // Channels are numbered from 1 by their order among the alpha channels, not by sample index.
  // They stay 8 bits wide even in a 16-bit document.
  for (std::size_t i = 0; i < roles.channels.size(); ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Alpha " + std::to_string(i + 1);
    channel.plane = Plane8::allocate(rows, cols, 0);
    channel.overlayRGBA = 0xFF0000FFu;
    channel.overlayOpacity = 128;
    if (!channel.plane.has_data()) {
      set_error(error, "allocation failed for an alpha channel");
      return nullptr;
    }
    doc->alpha_channels.push_back(std::move(channel));
  }
  // One slot per stored sample, null where the sample has no plane of that width. The slots point
  // into the planes and alpha_channels vectors, so those must not grow from here until read_blocks
  // is done.
  SampleTargets targets;
  targets.narrow.assign(layout.samples_per_pixel, nullptr);
  for (std::int32_t c = 0; c < layout.colour_samples; ++c) {
    targets.narrow[static_cast<std::size_t>(c)] = &layer->planes[static_cast<std::size_t>(c)];
  }
  if (roles.transparency >= 0) targets.narrow[static_cast<std::size_t>(roles.transparency)] = &*layer->alpha;
  for (std::size_t i = 0; i < roles.channels.size(); ++i) {
    targets.narrow[static_cast<std::size_t>(roles.channels[i])] = &doc->alpha_channels[i].plane;
  }

  // Stays false for 8-bit files and also when the deep planes do not fit in memory; the later
  // steps then work on the 8-bit planes alone.
  bool deep = false;
  if (wide) {
    bool made = true;
    for (std::int32_t c = 0; c < layout.colour_samples && made; ++c) {
      layer->deep_planes.push_back(Plane16::allocate(rows, cols, 0));
      made = layer->deep_planes.back().has_data();
    }
    if (made && roles.transparency >= 0) {
      layer->deep_alpha = Plane16::allocate(rows, cols, 0);
      made = layer->deep_alpha->has_data();
    }
    // The deep planes are complete at this point, so pointers into the vector stay valid. Clearing
    // the narrow slot leaves each colour or transparency sample one destination.
    if (made) {
      // The twins take the colour and transparency; the 8-bit planes follow
      // from them below.
      targets.wide.assign(layout.samples_per_pixel, nullptr);
      for (std::int32_t c = 0; c < layout.colour_samples; ++c) {
        targets.wide[static_cast<std::size_t>(c)] = &layer->deep_planes[static_cast<std::size_t>(c)];
        targets.narrow[static_cast<std::size_t>(c)] = nullptr;
      }
      if (roles.transparency >= 0) {
        targets.wide[static_cast<std::size_t>(roles.transparency)] = &*layer->deep_alpha;
        targets.narrow[static_cast<std::size_t>(roles.transparency)] = nullptr;
      }
      deep = true;
    } else {
      // A partial set of deep planes must not remain in the layer. The narrow slots are still all
      // in place and wide is empty, so the file opens at 8 bits instead of failing.
      layer->drop_deep_planes();
      platform::perf_log("open:   16-bit file read at 8 bits (deep planes could not be allocated)");
    }
  }
  // Left empty for bytes in the caller's own buffer, where there are no mapped pages to give back.
  std::function<void(std::uint64_t, std::uint64_t)> decoded;
  if (mapped) decoded = [mapped](std::uint64_t offset, std::uint64_t length) { mapped->release(offset, length); };
  if (!file.read_blocks([&](const photodoc::TiffBlock& block) { scatter_block(block, layout, targets); }, error,
                        decoded)) {
    return nullptr;
  }

  // Brings the stored values to the document's convention. Photometric 0 counts from white, so
  // gray is inverted; CMYK is inverted on every colour plane. Photometric 8 stores a and b as
  // signed numbers and 9 stores them with an offset, so only 8 needs the sign flip, and only on
  // planes 1 and 2. Transparency and alpha channels are not touched.
  if (deep) {
    if (layout.mode == Mode::Grayscale && layout.photometric == 0) invert_plane16(layer->deep_planes[0]);
    if (layout.mode == Mode::CMYK) {
      for (Plane16& p : layer->deep_planes) invert_plane16(p);
    }
    if (layout.mode == Mode::Lab && layout.photometric == 8) {
      flip_sign16(layer->deep_planes[1]);
      flip_sign16(layer->deep_planes[2]);
    }
  } else {
    if (layout.mode == Mode::Grayscale && layout.photometric == 0) invert_plane8(layer->planes[0]);
    if (layout.mode == Mode::CMYK) {
      for (Plane8& p : layer->planes) invert_plane8(p);
    }
    if (layout.mode == Mode::Lab && layout.photometric == 8) {
      flip_sign8(layer->planes[1]);
      flip_sign8(layer->planes[2]);
    }
  }
  if (layout.mode == Mode::Indexed) {
    std::vector<std::uint16_t> r, g, b;
    if (!file.color_map(&r, &g, &b)) {
      set_error(error, "The TIFF file is damaged: its palette cannot be read.");
      return nullptr;
    }
    // Replaces the identity table set by make_tiff_document. TIFF palettes hold 16-bit values and
    // the high byte is kept: 65535 becomes 255 and 32768 becomes 128. A 4-bit palette fills 16
    // entries and the rest keep the defaults of a new table.
    doc->color_table = photodoc::ColorTable{};
    for (std::size_t i = 0; i < r.size() && i < 256; ++i) {
      doc->color_table.r[i] = static_cast<std::uint8_t>(r[i] >> 8);
      doc->color_table.g[i] = static_cast<std::uint8_t>(g[i] >> 8);
      doc->color_table.b[i] = static_cast<std::uint8_t>(b[i] >> 8);
    }
  }
  if (roles.transparency >= 0 && roles.associated) {
    if (deep) {
      for (Plane16& p : layer->deep_planes) unpremultiply16(p, *layer->deep_alpha);
    } else {
      for (Plane8& p : layer->planes) unpremultiply8(p, *layer->alpha);
    }
  }
  // The 8-bit planes were skipped while the blocks were read and are still zero. They are derived
  // here, after inversion and unpremultiplying, so that they match the final deep values.
  if (deep) {
    doc->depth = 16;
    layer->proxy_from_deep({0, 0, rows, cols});
  }
  // Orientation 1 is already upright. A failed turn does not fail the open: the document stays as
  // stored and only the performance log mentions it.
  if (layout.orientation >= 2 &&
      !apply_orientation(*doc, *layer, layout.orientation, layout.x_resolution, layout.y_resolution)) {
    platform::perf_log("open:   orientation " + std::to_string(layout.orientation) +
                       " not applied (rotated width exceeds plane limit)");
  }
  return doc;
}

}  // namespace

void append_note(std::string& notes, const std::string& text) {
  if (!notes.empty()) notes += "; ";
  notes += text;
}

// Sizes outside 1 to the document limits also give null. The resolution falls back to 72 when dpi
// is not usable.
std::unique_ptr<photodoc::DivuzDocument> make_tiff_document(Mode mode, std::int32_t rows, std::int32_t cols,
                                                            std::int32_t colour_planes, bool with_transparency,
                                                            photodoc::PixelLayer** layer, double dpi) {
  // Cleared first, so the caller holds no stale pointer on any of the early returns.
  if (layer) *layer = nullptr;
  if (rows < 1 || cols < 1 || rows > photodoc::kMaxDocumentHeight || cols > photodoc::kMaxDocumentWidth) {
    return nullptr;
  }
  auto doc = std::make_unique<photodoc::DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  doc->dpi = photodoc::usable_resolution(dpi) ? dpi : 72;
  photodoc::ColorTable::identity(&doc->color_table);
  auto fresh = std::make_unique<photodoc::PixelLayer>();
  fresh->name = with_transparency ? "Layer 1" : "Background";
  fresh->background = !with_transparency;
  if (!fresh->allocate_planes({0, 0, rows, cols}, colour_planes, with_transparency, 0, 0)) return nullptr;
  // Taken before the move below empties fresh; the layer itself stays at the same address under
  // its new owner.
  photodoc::PixelLayer* raw = fresh.get();
  // An id of 0 means the layer was not inserted, so no document is returned.
  const std::uint64_t id = doc->layers.insert(std::unique_ptr<photodoc::Layer>(std::move(fresh)), 0, -1);
  if (id == 0) return nullptr;
  doc->active_layer = id;
  if (layer) *layer = raw;
  return doc;
}

bool apply_orientation(photodoc::DivuzDocument& document, photodoc::PixelLayer& layer, int orientation,
                       double x_resolution, double y_resolution) {
  // A quarter turn makes the file's vertical resolution the horizontal one. For 204 x 98 dots per
  // inch the document was made with 204, and 98 is passed for the turned case; an unusable
  // vertical value falls back to the horizontal one.
  const std::optional<double> rotated_dpi = photodoc::usable_resolution(y_resolution) ? y_resolution : x_resolution;
  return photodoc::orient_document(document, layer, orientation, rotated_dpi);
}

namespace {

// The first directory's value of `tag` when it is the last thing in the
// file (as this program writes its layer block): its bytes, which libtiff
// is then not shown. A directory libtiff reads holds a tag's value twice
// while it reads it, and once for as long as it is open.
std::span<const std::uint8_t> trailing_tag_value(const std::uint8_t* data, std::uint64_t size, std::uint16_t tag) {
  // The 16 bytes cover the longer header: a BigTIFF keeps its directory offset in bytes 8 to 15, a
  // classic file in bytes 4 to 7. It also keeps the subtractions from size below from wrapping.
  if (!data || size < 16 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) return {};
  const bool little = data[0] == 'I';
  const auto u16 = [&](std::uint64_t at) { return platform::load_u16(data + at, little); };
  const auto u32 = [&](std::uint64_t at) { return platform::load_u32(data + at, little); };
  // Joins two 32-bit loads. In a little-endian file the first word is the low half, in a
  // big-endian file the high half.
  const auto u64 = [&](std::uint64_t at) {
    const std::uint64_t a = u32(at), b = u32(at + 4);
    return little ? b << 32 | a : a << 32 | b;
  };
  const bool big_tiff = u16(2) == 43;
  if (!big_tiff && u16(2) != 42) return {};
  const std::uint64_t ifd = big_tiff ? u64(8) : u32(4);
  // A classic entry is tag 2, type 2, count 4 and value 4 bytes, 12 in all; BigTIFF widens count
  // and value to 8 each, which makes 20.
  const std::uint64_t count_size = big_tiff ? 8 : 2, entry_size = big_tiff ? 20 : 12;
  if (ifd < 8 || ifd > size - count_size) return {};
  const std::uint64_t entries = big_tiff ? u64(ifd) : u16(ifd);
  // Dividing the room left, rather than multiplying the count, keeps a huge entry count from
  // overflowing. Past this check each entry lies inside the file.
  if (entries > (size - ifd - count_size) / entry_size) return {};
  // Includes the offset of the next directory that follows the entries. A classic directory at 8
  // with 10 entries ends at 8 + 2 + 120 + 4 = 134.
  const std::uint64_t directory_end = ifd + count_size + entries * entry_size + (big_tiff ? 8 : 4);
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = ifd + count_size + i * entry_size;
    if (u16(at) != tag) continue;
    const std::uint16_t type = u16(at + 2);
    if (type != 1 && type != 7) return {};  // BYTE or UNDEFINED
    // Values of up to 4 bytes (8 in BigTIFF) sit in the entry itself and have no offset. In a file
    // of 1001 bytes, offset 600 with count 400 leaves 1 byte and is accepted; count 398 leaves 3
    // and is not.
    const std::uint64_t count = big_tiff ? u64(at + 4) : u32(at + 4);
    const std::uint64_t offset = big_tiff ? u64(at + 12) : u32(at + 8);
    // Only out of line, after the directory, running to the end of the
    // file or its last padding byte.
    if (count <= (big_tiff ? 8u : 4u) || offset < directory_end || offset > size || count > size - offset ||
        size - offset - count > 1)
      return {};
    return {data + offset, static_cast<std::size_t>(count)};
  }
  return {};
}

// One attempt at reading. With layers_in_place a trailing layer block is used where it lies;
// without it libtiff sees the whole file. mapped may be null, and otherwise must be the mapping
// that data points into.
std::unique_ptr<photodoc::DivuzDocument> read_tiff_data(const std::uint8_t* data, std::uint64_t size,
                                                        std::string* error, TiffReadExtras* extras,
                                                        const platform::MappedFile* mapped, bool layers_in_place) {
  platform::PerfScope total("open: read_divuz_tiff_bytes TOTAL");
  photodoc::ImportScope import_scope;
  if (!import_scope.admitted()) {
    set_error(error, photodoc::ImportScope::too_deep_sentence());
    return nullptr;
  }
  std::string local;
  // Empty when not asked for, or when the block is not the last thing in the file; both lead to
  // the ordinary open below.
  std::span<const std::uint8_t> in_place =
      layers_in_place ? trailing_tag_value(data, size, kTagPhotoshopLayers) : std::span<const std::uint8_t>();
  std::unique_ptr<photodoc::TiffFile> file;
  // libtiff gets only the bytes before the block, so the tag's value lies past the end of what it
  // sees. No error is collected because a failure here just leads to the full open.
  if (!in_place.empty()) file = photodoc::TiffFile::open({data, static_cast<std::size_t>(in_place.data() - data)});
  if (!file) {
    // Must be emptied together with the full open, so that the layer block is then taken from
    // libtiff and not from the span.
    in_place = {};
    file = photodoc::TiffFile::open({data, static_cast<std::size_t>(data ? size : 0)}, &local);
  }
  if (!file) {
    set_error(error, local);
    return nullptr;
  }
  const TiffLayout layout = tiff_layout(file->directory());
  if (extras) {
    extras->software = file->text_tag(kTagSoftware);
    extras->used_foreign_decoder = !layout.conversion.empty();
  }
  // Has to happen while the file is open, since the conversion road below closes it before
  // decoding.
  TiffExtraPayloads payloads = read_extra_payloads(*file, in_place);
  // The callback turns a pointer into a file offset, which only works for a span inside the
  // mapping. A block held in layers_copy has no such offset, so it gets no callback.
  if (mapped && !in_place.empty())
    payloads.release = [mapped](const std::uint8_t* from, std::uint64_t length) {
      mapped->release(static_cast<std::uint64_t>(from - mapped->data()), length);
    };
  std::unique_ptr<photodoc::DivuzDocument> doc;
  if (layout.conversion.empty()) {
    doc = read_samples(*file, layout, size, mapped, &local);
  } else {
    platform::perf_log("open:   samples not read as stored (" + layout.conversion + ") -> system decoder");
    // Closes libtiff's view before the system decoder starts, so the two do not hold memory at
    // once. The decoder gets the full bytes, trailing layer block included.
    file.reset();
    doc = convert_with_system_decoder(data, size, &local);
  }
  if (!doc) {
    set_error(error, local);
    return nullptr;
  }
  std::string why;
  // Checked before the extra tags are applied, so they always start from a consistent document.
  if (!doc->validate(&why)) {
    set_error(error, "decoded document is inconsistent: " + why);
    return nullptr;
  }
  std::string notes;
  apply_extra_tags(payloads, *doc, &notes);
  if (extras) {
    // Payloads may be moved out only now, after apply_extra_tags has read them. A missing tag
    // leaves the caller's field as it was.
    if (payloads.image_resources) extras->image_resources = std::move(*payloads.image_resources);
    if (payloads.photoshop_layers) {
      extras->has_photoshop_layers = true;
      if (extras->copy_photoshop_layers)
        extras->photoshop_layers.assign(payloads.photoshop_layers->begin(), payloads.photoshop_layers->end());
      else
        extras->photoshop_layers.clear();
    }
    if (payloads.private_block) extras->private_block = std::move(*payloads.private_block);
  }
  // The read has succeeded here; the text in error is a note, and the document carries the same
  // one.
  if (!notes.empty()) {
    set_error(error, notes);
    doc->open_note = notes;
  }
  return doc;
}

// A file whose samples do not read without the bytes of its trailing layer
// block (a damaged or unusual one) is read again the ordinary way.
std::unique_ptr<photodoc::DivuzDocument> read_tiff_layers_in_place(const std::uint8_t* data, std::uint64_t size,
                                                                   std::string* error, TiffReadExtras* extras,
                                                                   const platform::MappedFile* mapped) {
  // Holds the outcome of the first attempt, so that its failure does not reach the caller when the
  // second attempt succeeds.
  std::string first;
  std::unique_ptr<photodoc::DivuzDocument> doc = read_tiff_data(data, size, &first, extras, mapped, true);
  // Without a trailing block the first attempt was already the ordinary read, and repeating it
  // would give the same failure.
  if (!doc && !trailing_tag_value(data, size, kTagPhotoshopLayers).empty())
    return read_tiff_data(data, size, error, extras, mapped, false);
  // On success without notes error is not written, which keeps whatever the caller had in it.
  if (!doc || !first.empty()) set_error(error, first);
  return doc;
}

}  // namespace

std::unique_ptr<photodoc::DivuzDocument> read_tiff_file(const std::string& path, std::string* error,
                                                        TiffReadExtras* extras) {
  // Mapped rather than read: the layer block is decoded in place and its
  // pages given back as the layers are made.
  platform::MappedFile mapped;
  if (!mapped.open(path)) {
    set_error(error, "cannot open '" + path + "'");
    return nullptr;
  }
  // The mapping is a local of this function and closes on return; the callbacks that hold its
  // address are gone by then.
  return read_divuz_tiff_mapped(mapped, error, extras);
}

std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_mapped(const platform::MappedFile& mapped, std::string* error,
                                                                TiffReadExtras* extras) {
  return read_tiff_layers_in_place(mapped.data(), mapped.size(), error, extras, &mapped);
}

std::unique_ptr<photodoc::DivuzDocument> read_divuz_tiff_bytes(const std::uint8_t* data, std::uint64_t size,
                                                               std::string* error, TiffReadExtras* extras) {
  // Without a mapping no pages are given back, but a trailing layer block is still read in place
  // from the caller's buffer.
  return read_tiff_layers_in_place(data, size, error, extras, nullptr);
}

}  // namespace phototiff
