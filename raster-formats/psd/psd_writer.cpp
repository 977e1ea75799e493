/*
 * Turns a document and its ready-made composite into the byte stream of a PSD or PSB. encode_psd
 * and write_psd_file both run write_psd and differ only in the sink: one gathers the bytes in
 * memory, the other commits a file once everything has gone out. write_psd checks sizes, planes
 * and channel count and plans the layers before the first byte, because the lengths stand ahead of
 * the bodies they measure. It then sends header, resources, layer section and merged image in that
 * order. The size estimate repeats the same framing arithmetic with worst-case packing, so a
 * caller can pick the format without encoding.
 */
#include "raster-formats/psd/psd_writer.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/psd/image_resources.h"
#include "raster-formats/psd/layer_channels.h"
#include "raster-formats/psd/layer_info_writer.h"

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// These modes get no layer section, no composite transparency and no 16-bit samples, whatever the
// document's depth says.
bool flat_mode(Mode mode) { return mode == Mode::Bitmap || mode == Mode::Indexed; }

// Zero means that no fixed count exists. Multichannel is settled by the callers before they ask,
// and write_psd refuses a mode that still gets zero.
std::int32_t required_planes(Mode mode) {
  switch (mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
    case Mode::Indexed: return 1;
    case Mode::RGB:
    case Mode::Lab: return 3;
    case Mode::CMYK: return 4;
    default: return 0;
  }
}

// The row callbacks in write_psd read `width` samples from each of `height` rows without looking
// again, so a plane has to pass here first.
bool canvas_sized(const Plane8* p, const photodoc::DivuzDocument& d) {
  return p && p->has_data() && p->rows == d.height && p->cols == d.width;
}

// The worst case of PackBits: incompressible data costs one extra byte for each started run of
// 128. For n = 300 that is 300 + 427 / 128 = 303.
std::uint64_t pack_bound(std::uint64_t n) { return n + (n + 127) / 128; }

// Here `n` is the channels of a layer with its transparency, `L` the bytes of a section length,
// `R` those of a row count and `B` those of a sample. Groups recurse with the same values, and
// null entries cost nothing.
std::uint64_t layer_estimate(const photodoc::LayerList& layers, std::uint64_t n, std::uint64_t L, std::uint64_t R,
                             std::uint64_t B) {
  std::uint64_t total = 0;
  for (const auto& owned : layers) {
    const photodoc::Layer* layer = owned.get();
    if (!layer) continue;
    std::uint64_t mask = 0;
    if (layer->mask && layer->mask->plane.has_data()) {
      const photodoc::IRect& b = layer->mask->bounds;
      // Each mask row is charged its packed bound and its row count, and the channel 2 bytes for
      // its compression code. An empty mask still has that code.
      mask = b.empty() ? 2
                       : std::uint64_t(b.height()) * (pack_bound(B * std::uint64_t(b.width())) + R) + 2;
    }
    const std::uint64_t name = layer->name.size();
    if (layer->is_group()) {
      // The factor fits two records for a group, each giving every channel an id (2), a length (L)
      // and a compression code (2). In an RGB PSD, with n = 4 and L = 4, that makes 16 × 4 = 64
      // bytes.
      total += (2 * L + 8) * n + 512 + mask + 8 * name;
      total += layer_estimate(static_cast<const photodoc::GroupLayer&>(*layer).children, n, L, R, B);
      continue;
    }
    photodoc::IRect bounds;
    // A layer that is neither pixels nor a smart object keeps the default bounds.
    if (layer->is_pixel()) bounds = static_cast<const photodoc::PixelLayer&>(*layer).bounds;
    if (layer->kind() == photodoc::kSmartObjectLayer) {
      const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(*layer);
      bounds = smart.placement_bounds;
      // A type layer's blocks: its source, and its text twice as UTF-16.
      total += 5 * smart.source_bytes.size() + 4096;
    }
    // For an 8-bit RGB layer of 100 × 50 in a PSD, a row is bounded by 101 + 2 bytes, a channel by
    // 50 × 103 + 2 = 5152 and the four channels by 20608.
    const std::uint64_t data = bounds.empty() ? 2 * n
                                              : n * (std::uint64_t(bounds.height()) *
                                                         (pack_bound(B * std::uint64_t(bounds.width())) + R) +
                                                     2);
    // An adjustment's blocks: its parameters, with room for a standard block.
    if (layer->kind() == photodoc::kAdjustmentLayer) {
      total += static_cast<const photodoc::AdjustmentLayer&>(*layer).params.size() + 256;
    }
    // Each channel has an id of 2 bytes and a length of L in the layer's record, and a mask counts
    // as one more channel. The other terms leave room for the name and the rest of the record.
    total += (n + (mask > 0 ? 1 : 0)) * (L + 2) + 4 * name + 256 + mask + data;
  }
  return total;
}

}  // namespace

// write_psd does not reach the fallback of 3, since required_planes has already turned away the
// modes not listed here.
std::uint16_t psd_mode_number(Mode mode) {
  switch (mode) {
    case Mode::Bitmap: return 0;
    case Mode::Grayscale: return 1;
    case Mode::Indexed: return 2;
    case Mode::RGB: return 3;
    case Mode::CMYK: return 4;
    case Mode::Lab: return 9;
    case Mode::Multichannel: return 7;
    default: return 3;
  }
}

// The high word goes first, which makes the 8 bytes big-endian. Without `large` the high word is
// dropped, so write_psd refuses layer data too long for 32 bits before it calls this.
void put_psd_length(Bytes& out, bool large, std::uint64_t value) {
  if (large) platform::append_be32(&out, static_cast<std::uint32_t>(value >> 32));
  platform::append_be32(&out, static_cast<std::uint32_t>(value));
}

namespace {

// The whole file into `sink`.
bool write_psd(const photodoc::DivuzDocument& document, ByteSink& sink, const std::vector<const Plane8*>& planes,
               const Plane8* alpha, const PsdWriteOptions& options, std::string* error) {
  const std::int32_t height = document.height, width = document.width;
  if (height < 1 || width < 1) {
    set_error(error, "document has no pixels");
    return false;
  }
  const bool large = options.large;
  const std::int32_t side = large ? 300000 : 30000;
  if (height > side || width > side) {
    set_error(error, large ? "PSB (version 2) is limited to 300000 × 300000"
                           : "PSD (version 1) is limited to 30000 × 30000; use PSB");
    return false;
  }
  const Mode mode = document.mode;
  // Multichannel accepts as many planes as the caller brings, but the floor of 1 makes an empty
  // list fail the comparison below.
  const std::int32_t required = mode == Mode::Multichannel ? std::max<std::int32_t>(1, static_cast<std::int32_t>(planes.size()))
                                                           : required_planes(mode);
  if (required == 0 || planes.empty() || static_cast<std::int32_t>(planes.size()) != required) {
    set_error(error, "composite has the wrong number of colour planes");
    return false;
  }
  for (const Plane8* p : planes) {
    if (!canvas_sized(p, document)) {
      set_error(error, "composite plane is not canvas-sized");
      return false;
    }
  }
  // An alpha plane without data counts as no alpha; one with data but the wrong size is an error.
  const bool use_alpha = !flat_mode(mode) && alpha && alpha->has_data();
  if (use_alpha && !canvas_sized(alpha, document)) {
    set_error(error, "composite alpha is not canvas-sized");
    return false;
  }
  for (const photodoc::AlphaChannel& channel : document.alpha_channels) {
    if (!canvas_sized(&channel.plane, document)) {
      set_error(error, "alpha channel '" + channel.name + "' is not canvas-sized");
      return false;
    }
  }
  // This count goes into the header, so its conditions must stay the same as those that fill
  // `merged` below. A Bitmap file leaves the document's alpha channels out in both places.
  const std::size_t channel_count =
      planes.size() + (use_alpha ? 1 : 0) + (mode == Mode::Bitmap ? 0 : document.alpha_channels.size());
  if (channel_count > 56) {
    set_error(error, "PSD holds at most 56 channels");
    return false;
  }
  const bool deep = document.depth == 16 && !flat_mode(mode);
  const bool layered = !flat_mode(mode) && options.write_layers;

  // Layer channels that packing would not make smaller are stored raw: a
  // photograph's noise leaves PackBits nothing to gain.
  LayerInfoPlan layer_info;
  if (layered) {
    if (!plan_layer_info(document, options.layer_raster ? &options.layer_raster : nullptr, layer_info, nullptr, error,
                         deep ? 16 : 8, large, true)) {
      return false;
    }
    // A negative layer count tells readers that the first extra channel of the merged image is its
    // transparency. The count is the first big-endian 16-bit value of the records, so 3 turns from
    // 00 03 into FF FD, while 0 stays 0.
    if (use_alpha && layer_info.records.size() >= 2) {
      const auto count = static_cast<std::int16_t>(layer_info.records[0] << 8 | layer_info.records[1]);
      const auto negated = static_cast<std::uint16_t>(-count);
      layer_info.records[0] = static_cast<std::uint8_t>(negated >> 8);
      layer_info.records[1] = static_cast<std::uint8_t>(negated);
    }
    // The outer section length adds 8 bytes to this size. The largest size let through,
    // 4294967287, therefore gives 4294967295, the most that 32 bits hold.
    if (!large && layer_info.size() >= 4294967288ull) {
      set_error(error, "the layer data exceeds the 4 GB a PSD (version 1) can address; use PSB");
      return false;
    }
  }
  Bytes resources;
  // A body supplied by the caller is written as it is; the profile and the transparency entry
  // below are added only to one built here.
  if (options.image_resources.empty()) {
    ImageResources record = collect_image_resources(document);
    // An untagged document is shown as sRGB; readers take an untagged
    // 16-bit RGB file for linear light and show it too bright.
    if (record.icc_profile.empty() && document.mode == photodoc::Mode::RGB && document.depth == 16)
      record.icc_profile = photodoc::color::lcms::srgb_profile_bytes();
    // The alpha channel lists cover every extra channel, the composite's
    // transparency first: GIMP writes them so, and its reader fails on a
    // file whose lists are shorter.
    if (use_alpha && !record.alpha_names.empty()) {
      record.alpha_names.insert(record.alpha_names.begin(), std::string(kTransparencyChannelName));
      record.alpha_display.insert(record.alpha_display.begin(), ChannelDisplay{0xFF0000FFu, 255, 1});
    }
    resources = encode_image_resources(record, height, width);
  }
  const Bytes& resource_body = options.image_resources.empty() ? resources : options.image_resources;

  // The order is colours, transparency, then the document's alpha channels. The deep path finds
  // its 16-bit planes by the same positions, and the channel names in the resources follow it too.
  std::vector<const Plane8*> merged(planes.begin(), planes.end());
  if (use_alpha) merged.push_back(alpha);
  if (mode != Mode::Bitmap) {
    for (const photodoc::AlphaChannel& channel : document.alpha_channels) merged.push_back(&channel.plane);
  }
  // Bitmap rows are rounded up to whole bytes, so a width of 10 takes 17 / 8 = 2.
  const std::uint64_t row_bytes =
      mode == Mode::Bitmap ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * (deep ? 2 : 1);

  Bytes head;
  put_signature(head, "8BPS");
  platform::append_be16(&head, large ? 2 : 1);
  head.insert(head.end(), 6, 0);
  platform::append_be16(&head, static_cast<std::uint32_t>(channel_count));
  platform::append_be32(&head, static_cast<std::uint32_t>(height));
  platform::append_be32(&head, static_cast<std::uint32_t>(width));
  platform::append_be16(&head, mode == Mode::Bitmap ? 1 : deep ? 16 : 8);
  platform::append_be16(&head, psd_mode_number(mode));
  // Only Indexed fills the colour mode section: 256 reds, then 256 greens, then 256 blues, not
  // interleaved. Here the other modes write a length of zero.
  if (mode == Mode::Indexed) {
    platform::append_be32(&head, 768);
    head.insert(head.end(), document.color_table.r, document.color_table.r + 256);
    head.insert(head.end(), document.color_table.g, document.color_table.g + 256);
    head.insert(head.end(), document.color_table.b, document.color_table.b + 256);
  } else {
    platform::append_be32(&head, 0);
  }
  platform::append_be32(&head, static_cast<std::uint32_t>(resource_body.size()));
  head.insert(head.end(), resource_body.begin(), resource_body.end());
  if (!layered) {
    put_psd_length(head, large, 0);
  } else {
    // The outer length covers the inner length field, the layer data and the 4-byte empty global
    // mask. Layer data of 1000 bytes gives 1008 in a PSD and 1012 in a PSB.
    const std::uint64_t length_size = large ? 8 : 4;
    put_psd_length(head, large, layer_info.size() + length_size + 4);
    put_psd_length(head, large, layer_info.size());
  }
  if (!sink.write(head)) return false;
  if (layered) {
    const std::uint8_t no_global_mask[4] = {0, 0, 0, 0};
    if (!write_layer_info(layer_info, sink) || !sink.write(no_global_mask, 4)) return false;
    // The plan is not needed for the composite, so it is let go before that work begins.
    layer_info = LayerInfoPlan{};
  }

  if (deep) {
    // The composite uncompressed: the caller's 16-bit planes where it drew
    // them, else the 8-bit planes' values doubled.
    const auto deep_sized = [&](const photodoc::Plane16* p) {
      return p && p->has_data() && p->rows == height && p->cols == width;
    };
    // A null entry means that this channel is widened from its 8-bit plane.
    std::vector<const photodoc::Plane16*> wide(merged.size(), nullptr);
    // The 16-bit colour planes are taken all together or not at all, so one missing or wrongly
    // sized plane sends every colour back to 8 bits. The 16-bit alpha is considered only once the
    // colours have passed.
    if (options.deep_planes.size() == planes.size() &&
        std::all_of(options.deep_planes.begin(), options.deep_planes.end(), deep_sized)) {
      std::copy(options.deep_planes.begin(), options.deep_planes.end(), wide.begin());
      if (use_alpha && deep_sized(options.deep_alpha)) wide[planes.size()] = options.deep_alpha;
    }
    // Compression code 0 means raw rows, so no table of row counts follows.
    const std::uint8_t raw[2] = {0, 0};
    if (!sink.write(raw, 2)) return false;
    for (std::size_t k = 0; k < merged.size(); ++k) {
      const Plane8* p = merged[k];
      const photodoc::Plane16* q = wide[k];
      ChannelRows rows;
      rows.rows = height;
      rows.row_bytes = row_bytes;
      rows.raw = true;
      rows.row = [p, q, width](std::int32_t y, std::vector<std::uint8_t>& row) {
        row.resize(static_cast<std::size_t>(width) * 2);
        if (q) {
          const std::uint16_t* in = q->row(y);
          for (std::int32_t x = 0; x < width; ++x) {
            // Samples are stored big-endian whatever the host's order: 0x1234 becomes 12 34.
            row[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(in[x] >> 8);
            row[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(in[x]);
          }
        } else {
          const std::uint8_t* in = p->row(y);
          // Repeating the byte multiplies by 257, which maps the full range onto the full range:
          // 255 becomes 65535 and 0x80 becomes 0x8080.
          for (std::int32_t x = 0; x < width; ++x) row[2 * static_cast<std::size_t>(x)] = row[2 * static_cast<std::size_t>(x) + 1] = in[x];
        }
        return std::span<const std::uint8_t>(row);
      };
      if (!write_channel_rows(sink, rows)) return false;
    }
    return true;
  }
  // The composite has one compression for all its channels: PackBits, row
  // counts of every channel first, then the rows.
  std::vector<ChannelRows> packed;
  packed.reserve(merged.size());
  for (const Plane8* p : merged) {
    RowSource row;
    if (mode == Mode::Bitmap) {
      row = [p, width, row_bytes](std::int32_t y, std::vector<std::uint8_t>& bits) {
        // The bits are only ever ORed in below, so the row has to start at zero.
        bits.assign(row_bytes, 0);
        const std::uint8_t* in = p->row(y);
        for (std::int32_t x = 0; x < width; ++x) {
          // A set bit is black in this mode, and the leftmost pixel takes the top bit. A dark
          // sample at x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
          if (in[x] < 128) bits[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        return std::span<const std::uint8_t>(bits);
      };
    } else {
      // The row is handed out in place, without using the scratch buffer, so the plane must stay
      // alive and unchanged until the rows are written.
      row = [p, width](std::int32_t y, std::vector<std::uint8_t>&) {
        return std::span<const std::uint8_t>(p->row(y), static_cast<std::size_t>(width));
      };
    }
    packed.push_back(plan_channel(height, row_bytes, std::move(row), false, large));
  }
  const std::uint8_t compression[2] = {0, 1};
  if (!sink.write(compression, 2)) return false;
  for (const ChannelRows& channel : packed)
    if (!write_row_counts(sink, channel, large)) return false;
  for (const ChannelRows& channel : packed)
    if (!write_channel_rows(sink, channel)) return false;
  return true;
}

}  // namespace

// A failure empties `out` again, so the caller is not left with the front part of a file.
bool encode_psd(const photodoc::DivuzDocument& document, Bytes& out, const std::vector<const Plane8*>& planes,
                const Plane8* alpha, const PsdWriteOptions& options, std::string* error) {
  out.clear();
  BytesSink sink(out);
  if (write_psd(document, sink, planes, alpha, options, error)) return true;
  out.clear();
  return false;
}

bool write_psd_file(const photodoc::DivuzDocument& document, const std::string& path,
                    const std::vector<const Plane8*>& planes, const Plane8* alpha, const PsdWriteOptions& options,
                    std::string* error) {
  FileSink sink;
  if (!sink.open(path, error)) return false;
  // Kept apart from `error`: if it is still empty after a failure, the sink stopped the writing
  // and not one of the checks.
  std::string why;
  if (!write_psd(document, sink, planes, alpha, options, &why)) {
    // A refusal says why; a failed write is the file's to explain.
    const std::string failure = sink.failure();
    set_error(error, !why.empty() ? why : !failure.empty() ? failure : std::string("the PSD could not be written"));
    return false;
  }
  return sink.commit(error);
}

std::uint64_t estimated_psd_bytes(const photodoc::DivuzDocument& document, bool large) {
  const std::int32_t H = document.height, W = document.width;
  if (H < 1 || W < 1) return 0;
  const std::uint64_t L = large ? 8 : 4, R = large ? 4 : 2;
  const Mode mode = document.mode;
  const bool deep = document.depth == 16 && !flat_mode(mode);
  const std::uint64_t B = deep ? 2 : 1;
  // No composite planes are at hand here, so the Multichannel count comes from the document's
  // layers.
  const std::uint64_t P = mode == Mode::Multichannel ? static_cast<std::uint64_t>(layer_colour_count(document))
                                                     : static_cast<std::uint64_t>(required_planes(mode));
  // The 14 is two 4-byte lengths, the 2-byte layer count and the 4-byte global mask; 8-byte
  // lengths make it 22. A flat mode has just the one zero length.
  std::uint64_t total = 66338 + (flat_mode(mode) ? L : (large ? 22 : 14));
  if (!flat_mode(mode)) total += layer_estimate(document.layers.roots, P + 1, L, R, B);
  // Transparency is counted even if the file will have none, which keeps the estimate on the high
  // side. RGB with two alpha channels counts 3 + 1 + 2 = 6.
  const std::uint64_t channels = P + 1 + (mode == Mode::Bitmap ? 0 : document.alpha_channels.size());
  const std::uint64_t row_bytes = mode == Mode::Bitmap ? (std::uint64_t(W) + 7) / 8 : std::uint64_t(W) * B;
  if (deep) {
    total += channels * row_bytes * std::uint64_t(H) + 2;
  } else {
    // The 2 bytes are charged for each channel although the composite holds a single compression
    // code, which again errs upwards.
    total += channels * (std::uint64_t(H) * (pack_bound(row_bytes) + R) + 2);
  }
  return total;
}

// The estimate is made with PSD field sizes, since the question is whether that format would do.
// Both limits are inclusive: a side of exactly 30000 still fits.
bool needs_psb(const photodoc::DivuzDocument& document) {
  if (document.height > 30000 || document.width > 30000) return true;
  return estimated_psd_bytes(document, false) > 2147483648ull;
}

}  // namespace phototiff
