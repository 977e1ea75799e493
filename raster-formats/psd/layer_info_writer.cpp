/*
 * Turns a document's layer tree into the bytes of a PSD or PSB layer info block, first planning
 * and then writing. Planning walks the tree from its first layer up, appending to one shared
 * writer state a record per layer, two per group, and the matching ids. Channels are either
 * encoded on the spot or kept as row sources that read their planes later. Records carry channel
 * lengths, so they are serialised once the channel sizes are settled, and writing then sends the
 * records followed by the channels in the same order. A failed step stops the walk and leaves its
 * reason for the caller.
 */
#include "raster-formats/psd/layer_info_writer.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/byte_order.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/bytes/text_conversion.h"
#include "raster-formats/psd/adjustment_blocks.h"
#include "raster-formats/psd/layer_channels.h"
#include "raster-formats/psd/written_vector_mask.h"

namespace phototiff {

using photodoc::IRect;
using photodoc::Layer;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// Photoshop's seven layer label colours, by index.
constexpr std::array<std::uint32_t, 7> kLabelColours = {0xFF5C5C, 0xFFA64D, 0xFFE066, 0x70CC5C,
                                                        0x5C9EFF, 0xB080E6, 0xA6A6A6};

// What one record needs until it is serialised. The mask, blend-if, adjustment and type layer
// pointers are borrowed from the document or from the writer's made masks, so both must outlive
// the record.
struct LayerRecord {
  IRect rect;
  std::vector<ChannelData> channels;
  std::string_view blend_key = "norm";
  std::uint8_t opacity = 255;
  std::uint8_t clipping = 0;
  std::uint8_t flags = kFlagAlwaysSet;
  const photodoc::LayerMask* mask = nullptr;
  std::string name;
  std::uint64_t id = 0;
  std::uint8_t protection = 0;
  std::uint32_t section = kSectionLayer;
  const photodoc::BlendIf* blend_if = nullptr;
  std::uint8_t fill = 255;
  std::optional<std::uint32_t> label;
  const photodoc::AdjustmentLayer* adjustment = nullptr;
  const photodoc::SmartObjectLayer* type_layer = nullptr;
  std::optional<PsdTypeText> type_text;
  // The "vmsk" block's data; empty for none.
  Bytes vector_mask;
};

struct LayerInfoWriter {
  LayerInfoWriter(const photodoc::DivuzDocument& d, const RasterProvider* p) : document(d), provider(p) {}

  const photodoc::DivuzDocument& document;
  const RasterProvider* provider;
  std::int32_t colours = 1;
  int depth = 8;
  bool psb = false;
  bool raw_channels = false;
  LayerInfoCoding coding;
  std::vector<LayerRecord> records;
  // Runs parallel to records: every push to one goes with a push to the other, so an index means
  // the same record in both.
  std::vector<std::uint64_t> ids;
  std::string error;
  // Masks made for the write, kept until the records are serialised.
  std::deque<photodoc::LayerMask> made_masks;
};

std::string_view key_of(int mode) { return photodoc::layer_blend_entry(mode).psd_key; }

// The rows planned for the coding: measured for PackBits, or left to be
// deflated (marked raw until they are).
ChannelRows planned(std::int32_t rows, std::uint64_t row_bytes, RowSource row, bool raw_allowed, bool psb,
                    const LayerInfoCoding& coding) {
  // With ZIP the row source is only stored here, since the deflated size is unknown until the rows
  // are compressed. Otherwise plan_channel settles the coding now, which lets the size be asked
  // for before anything is written.
  ChannelRows channel;
  if (coding.zip) {
    channel.rows = rows;
    channel.row_bytes = row_bytes;
    channel.row = std::move(row);
    channel.raw = true;
  } else {
    channel = plan_channel(rows, row_bytes, std::move(row), raw_allowed, psb);
  }
  channel.little_endian = coding.little_endian;
  return channel;
}

// A plane's channel: its rows as they are, or none for an empty plane.
ChannelRows channel8(const Plane8* plane, bool raw_allowed, bool psb, const LayerInfoCoding& coding) {
  // The result has zero rows, which later steps test before deflating.
  if (!plane || !plane->has_data() || plane->rows < 1 || plane->cols < 1) return {};
  return planned(plane->rows, static_cast<std::uint64_t>(plane->cols),
                 [plane](std::int32_t y, std::vector<std::uint8_t>&) {
                   // The span points straight into the plane, so no copy is made and the scratch
                   // vector stays unused. The plane must stay in place until the channel has been
                   // written or encoded.
                   return std::span<const std::uint8_t>(plane->row(y), static_cast<std::size_t>(plane->cols));
                 },
                 raw_allowed, psb, coding);
}

// 16-bit rows in the block's byte order, each from `deep` when given, else
// the 8-bit value doubled; none when both are absent or the size is empty.
ChannelRows channel16(const Plane16* deep, const Plane8* plane, std::int32_t rows, std::int32_t cols, bool raw_allowed,
                      bool psb, const LayerInfoCoding& coding) {
  if (rows < 1 || cols < 1 || (!deep && !plane)) return {};
  // Position of the high byte within each pair. For the sample 0x1234, big-endian has high = 0 and
  // stores 12 34, while little-endian has high = 1 and stores 34 12.
  const int high = coding.little_endian ? 1 : 0;
  return planned(rows, static_cast<std::uint64_t>(cols) * 2,
                 [deep, plane, cols, high](std::int32_t y, std::vector<std::uint8_t>& row) {
                   // The row is built in the caller's scratch vector, so the returned span holds
                   // only until that vector is used again.
                   row.resize(static_cast<std::size_t>(cols) * 2);
                   std::uint8_t* out = row.data();
                   if (deep) {
                     const std::uint16_t* in = deep->row(y);
                     for (std::int32_t x = 0; x < cols; ++x) {
                       out[2 * x + high] = static_cast<std::uint8_t>(in[x] >> 8);
                       out[2 * x + 1 - high] = static_cast<std::uint8_t>(in[x]);
                     }
                   } else {
                     const std::uint8_t* in = plane->row(y);
                     // Doubling the byte maps the 8-bit range exactly onto 16 bits: 0 stays 0, 128
                     // becomes 0x8080 and 255 becomes 65535. Both bytes are equal, so the byte
                     // order does not matter here.
                     for (std::int32_t x = 0; x < cols; ++x) out[2 * x] = out[2 * x + 1] = in[x];
                   }
                   return std::span<const std::uint8_t>(row);
                 },
                 raw_allowed, psb, coding);
}

// The channel written later from its planes, or, when `now`, made at once
// (planes that do not outlive the call). Deflated channels not made now are
// made before the records are measured.
ChannelData channel_data(const LayerInfoWriter& w, std::int16_t id, ChannelRows rows, bool now) {
  // Exactly one form ends up in use: either rows is set and read later, or encoded holds the
  // finished bytes. The final write picks between them by whether rows is set.
  ChannelData data;
  data.id = id;
  if (!now) {
    data.rows = std::move(rows);
    return data;
  }
  if (w.coding.zip && rows.rows > 0) {
    deflate_channel(rows, w.depth == 16 ? 2 : 1, data.encoded);
    return data;
  }
  // Encoding into memory uses the same write_channel that serves deferred channels, so the stored
  // bytes can later be copied out unchanged.
  BytesSink sink(data.encoded);
  write_channel(sink, rows, w.psb);
  return data;
}

// Gives a record without pixels its full set of channels, from transparency (-1) to the last
// colour. Each one is just a two-byte compression code of 0, meaning raw, with no rows after it.
// With three colours that makes four channels and 8 bytes.
void add_empty_channels(LayerRecord& record, std::int32_t n) {
  for (std::int32_t id = -1; id < n; ++id) record.channels.push_back({static_cast<std::int16_t>(id), Bytes{0, 0}, {}});
}

// Numbers and keys in the block's byte order.
void put16(Bytes& out, std::uint32_t v, bool little) { platform::append_uint(&out, v & 0xFFFFu, 2, little); }
void put32(Bytes& out, std::uint32_t v, bool little) { platform::append_uint(&out, v, 4, little); }
void put_key(Bytes& out, std::string_view key, bool little) {
  // Remembers where the key begins so that only its own bytes are reversed, not what the buffer
  // already held. In little-endian output "8BIM" becomes "MIB8".
  const std::size_t at = out.size();
  put_signature(out, key);
  if (little) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
}

// `made`: a mask made for this write, whose channel is made at once.
void add_mask_channel(LayerInfoWriter& w, LayerRecord& record, const photodoc::LayerMask* mask, bool made = false) {
  // Leaving record.mask null here keeps the record consistent: without a mask channel,
  // serialise_record also writes a zero-length mask section.
  if (!mask || !mask->plane.has_data()) return;
  const Plane8& plane = mask->plane;
  record.mask = mask;
  // Channel id -2 is the layer mask. Its rows follow the mask plane's own size, which need not
  // match the layer's rectangle, and 16-bit files get the 8-bit mask values doubled.
  record.channels.push_back(
      channel_data(w, -2,
                   w.depth == 16 ? channel16(nullptr, &plane, plane.rows, plane.cols, w.raw_channels, w.psb, w.coding)
                                 : channel8(&plane, w.raw_channels, w.psb, w.coding),
                   made));
}

const photodoc::LayerMask* own_mask(const Layer& layer) { return layer.mask ? &*layer.mask : nullptr; }

// Copies what groups and layers have in common. The rectangle, blend key, flags and section differ
// between them and are left to the callers. The blend-if and adjustment pointers refer into the
// layer itself.
void copy_properties(LayerRecord& record, const Layer& layer) {
  record.opacity = layer.opacity;
  record.clipping = layer.clipToBelow ? 1 : 0;
  record.name = layer.name;
  record.id = layer.id;
  record.protection = layer.locked ? 1 : 0;
  record.blend_if = &layer.blend_if;
  record.fill = layer.fill;
  record.label = layer.labelColor;
  if (layer.kind() == photodoc::kAdjustmentLayer) record.adjustment = static_cast<const photodoc::AdjustmentLayer*>(&layer);
}

// Declared ahead because groups and lists call each other: a group appends its children through
// this function, which calls append_group again for nested groups.
bool append_layer_records(LayerInfoWriter& w, const photodoc::LayerList& list, bool top_level);

// Records run from bottom to top, so a group is enclosed by a divider below its children and its
// own record above them. A group holding layers A and B yields divider, A, B, group. Swapping the
// two ends would break the nesting for readers.
bool append_group(LayerInfoWriter& w, const photodoc::GroupLayer& group) {
  LayerRecord divider;
  divider.blend_key = "pass";
  divider.flags = kFlagAlwaysSet | kFlagNoPixels;
  divider.name = kDividerName;
  divider.section = kSectionDivider;
  add_empty_channels(divider, w.colours);
  w.records.push_back(std::move(divider));
  // The divider stands for no layer, so it takes id 0 to keep ids in step with records. Its record
  // id also stays 0, and therefore no "lyid" block is written for it.
  w.ids.push_back(0);
  if (!append_layer_records(w, group.children, false)) return false;
  LayerRecord record;
  copy_properties(record, group);
  const auto mode = static_cast<int>(group.blend);
  // A group that does not pass through is blended as a unit and carries an ordinary blend key. The
  // same key is repeated in its "lsct" block.
  record.blend_key = group.passes_through() ? std::string_view("pass") : key_of(mode);
  record.flags = kFlagAlwaysSet | kFlagNoPixels | (group.visible ? 0 : kFlagHidden);
  record.section = group.groupOpen ? kSectionOpenGroup : kSectionClosedGroup;
  add_empty_channels(record, w.colours);
  add_mask_channel(w, record, own_mask(group));
  w.records.push_back(std::move(record));
  w.ids.push_back(group.id);
  return true;
}

// Row sources read height times width samples without further checks, so a plane must match the
// rectangle exactly. A null or empty plane does not count as sized.
bool sized(const Plane8* p, const IRect& r) {
  return p && p->has_data() && p->rows == r.height() && p->cols == r.width();
}
bool sized(const Plane16* p, const IRect& r) {
  return p && p->has_data() && p->rows == r.height() && p->cols == r.width();
}

// Appends one record for a layer that is not a group, or none when the raster asks to be skipped.
// The checks come before the record is built, so a refused layer leaves no partial record behind.
bool append_layer(LayerInfoWriter& w, const Layer& layer, bool bottom_of_roots) {
  LayerRaster raster;
  // Pixel layers are filled in from the document before the provider runs, so it can keep or
  // replace that raster. Other layers get this default only when there is no provider.
  if (layer.is_pixel()) layer_raster_of(layer, raster);
  if (w.provider && *w.provider) {
    if (!(*w.provider)(layer, raster)) {
      w.error = !raster.refusal.empty() ? raster.refusal : "layer raster refused for '" + layer.name + "'";
      return false;
    }
  } else if (!layer.is_pixel()) {
    layer_raster_of(layer, raster);
  }
  // A skipped layer adds neither a record nor an id, so the two lists stay aligned.
  if (raster.skip) return true;
  // A vector mask beside a layer mask of its own is written as itself, so
  // that both come back; alone, it is drawn into the layer mask, which every
  // reader applies (some leave a vector mask unread).
  Bytes vector_mask;
  const bool has_own_mask = layer.mask && layer.mask->plane.has_data();
  if (!w.coding.little_endian && !layer.shapeFill && has_own_mask)
    if (std::optional<Bytes> block = vector_mask_block(w.document, layer)) vector_mask = std::move(*block);
  // An empty vector_mask covers both the case where no separate block is wanted and the case where
  // none could be made. Either way the vector mask goes into the raster's mask, and a false result
  // ends the write.
  if (vector_mask.empty() && !bake_vector_mask(w.document, layer, raster)) {
    w.error = "the vector mask of '" + layer.name + "' could not be written: out of memory";
    return false;
  }
  const bool empty = raster.rect.empty() || raster.planes.empty();
  if (!empty) {
    if (static_cast<std::int32_t>(raster.planes.size()) != w.colours) {
      w.error = "layer '" + layer.name + "' has " + std::to_string(raster.planes.size()) +
                " colour planes, the document needs " + std::to_string(w.colours);
      return false;
    }
    for (const Plane8* p : raster.planes) {
      if (!sized(p, raster.rect)) {
        w.error = "layer '" + layer.name + "': colour plane is not bounds-sized";
        return false;
      }
    }
    if (raster.alpha && !sized(raster.alpha, raster.rect)) {
      w.error = "layer '" + layer.name + "': alpha plane is not bounds-sized";
      return false;
    }
    // Deep planes are all or nothing. If their count differs from the 8-bit planes, or one has the
    // wrong size, the deep alpha is dropped with them and the 8-bit planes supply the samples.
    // This is not an error, because those planes were already checked.
    bool deep_ok = raster.deep_planes.size() == raster.planes.size();
    for (const Plane16* p : raster.deep_planes) deep_ok = deep_ok && sized(p, raster.rect);
    if (raster.deep_alpha && !sized(raster.deep_alpha, raster.rect)) deep_ok = false;
    if (!deep_ok) {
      raster.deep_planes.clear();
      raster.deep_alpha = nullptr;
    }
  }
  // Only the first root layer can be the background. It is written without a transparency channel,
  // which is how the format tells it from an ordinary layer.
  const bool background = layer.is_pixel() && bottom_of_roots &&
                          static_cast<const photodoc::PixelLayer&>(layer).background;

  LayerRecord record;
  copy_properties(record, layer);
  record.vector_mask = std::move(vector_mask);
  record.rect = empty ? IRect{} : raster.rect;
  if (raster.type_text && layer.kind() == photodoc::kSmartObjectLayer) {
    record.type_layer = static_cast<const photodoc::SmartObjectLayer*>(&layer);
    record.type_text = std::move(raster.type_text);
  }
  const auto mode = static_cast<int>(layer.blend);
  // Pass-through applies to groups alone, so a single layer carrying that mode is written as
  // normal.
  record.blend_key = mode == photodoc::kBlendPassThrough ? std::string_view("norm") : key_of(mode);
  record.flags = kFlagAlwaysSet | (layer.visible ? 0 : kFlagHidden) | (empty ? kFlagNoPixels : 0);
  if (empty) {
    add_empty_channels(record, w.colours);
  } else {
    const std::int32_t rows = raster.rect.height(), cols = raster.rect.width();
    // A provider's planes go with the raster: their channels are made now.
    const bool rendered = !raster.owned.empty();
    auto channel = [&](const Plane16* deep, const Plane8* plane) {
      return w.depth == 16 ? channel16(deep, plane, rows, cols, w.raw_channels, w.psb, w.coding)
                           : channel8(plane, w.raw_channels, w.psb, w.coding);
    };
    if (!background) {
      const Plane8* alpha = raster.alpha;
      Plane8 opaque;
      // A layer with no alpha is fully opaque, but its transparency channel is still written,
      // filled with 255. The plane is local to this block, so its channel has to be encoded before
      // the block ends.
      if (!alpha && !raster.deep_alpha) {
        opaque = Plane8::allocate(rows, cols, 255);
        if (!opaque.has_data()) {
          w.error = "allocation failed";
          return false;
        }
        alpha = &opaque;
      }
      record.channels.push_back(channel_data(w, -1, channel(raster.deep_alpha, alpha), rendered || opaque.has_data()));
    }
    for (std::int32_t c = 0; c < w.colours; ++c) {
      const auto i = static_cast<std::size_t>(c);
      const Plane16* deep = raster.deep_planes.empty() ? nullptr : raster.deep_planes[i];
      record.channels.push_back(channel_data(w, static_cast<std::int16_t>(c), channel(deep, raster.planes[i]), rendered));
    }
  }
  if (raster.mask) {
    // The made mask takes the place of the layer's own. A deque does not move existing elements
    // when it grows at the end, so the address kept in the record stays valid as later layers add
    // theirs.
    w.made_masks.push_back(std::move(*raster.mask));
    add_mask_channel(w, record, &w.made_masks.back(), true);
  } else {
    add_mask_channel(w, record, own_mask(layer));
  }
  w.records.push_back(std::move(record));
  w.ids.push_back(layer.id);
  return true;
}

bool append_layer_records(LayerInfoWriter& w, const photodoc::LayerList& list, bool top_level) {
  // The list runs bottom to top. The index counts null entries too, so if the first entry is null
  // no layer is treated as the bottom one.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Layer* layer = list[i].get();
    if (!layer) continue;
    const bool ok = layer->is_group()
                        ? append_group(w, static_cast<const photodoc::GroupLayer&>(*layer))
                        : append_layer(w, *layer, top_level && i == 0);
    if (!ok) return false;
  }
  return true;
}

// Blending ranges: the composite grey pair, then one pair per colour
// channel; each pair is this layer's range then the underlying one, black
// low, black high, white low, white high. Only a layer whose Blend If is
// not the whole range writes them.
Bytes blending_ranges(const photodoc::BlendIf* blend_if, std::int32_t colours, bool rgb) {
  Bytes data;
  if (!blend_if || !blend_if->active()) return data;
  const std::array<std::uint8_t, 8> whole = photodoc::BlendIf{}.ranges;
  // Slot 0 is the composite pair and slots 1 to 3 are red, green and blue. Outside RGB, or with a
  // channel number beyond 3, the ranges go to slot 0.
  const int chosen = rgb && blend_if->channel >= 1 && blend_if->channel <= 3 ? blend_if->channel : 0;
  // Each slot takes 8 bytes, so three colours give 4 slots and 32 bytes. With channel 2 chosen,
  // slot 2 holds the layer's ranges and the other three hold the full range.
  for (int slot = 0; slot <= colours; ++slot) {
    const auto& ranges = slot == chosen ? blend_if->ranges : whole;
    data.insert(data.end(), ranges.begin(), ranges.end());
  }
  return data;
}

// Appends one record in the fixed field order of the format. Channel lengths are read from the
// channels here, so this must run after deflating and before the channels are moved into the plan.
void serialise_record(const LayerInfoWriter& w, const LayerRecord& r, Bytes& out) {
  const bool le = w.coding.little_endian;
  put32(out, static_cast<std::uint32_t>(r.rect.top), le);
  put32(out, static_cast<std::uint32_t>(r.rect.left), le);
  put32(out, static_cast<std::uint32_t>(r.rect.bottom), le);
  put32(out, static_cast<std::uint32_t>(r.rect.right), le);
  put16(out, static_cast<std::uint32_t>(r.channels.size()), le);
  for (const ChannelData& c : r.channels) {
    const std::uint64_t size = c.stored_size(w.psb);
    put16(out, static_cast<std::uint16_t>(c.id), le);
    // PSB files give each channel length 8 bytes, where PSD uses 4.
    if (w.psb) put32(out, static_cast<std::uint32_t>(size >> 32), le);
    put32(out, static_cast<std::uint32_t>(size), le);
  }
  put_key(out, "8BIM", le);
  put_key(out, r.blend_key, le);
  out.push_back(r.opacity);
  out.push_back(r.clipping);
  out.push_back(r.flags);
  out.push_back(0);

  // Collected apart because its total length is written in front of it.
  Bytes extra;
  if (r.mask) {
    // Twenty bytes follow: four 4-byte bounds, the default value, the flags and two bytes of
    // padding. Flag value 2 marks the mask as disabled.
    put32(extra, 20, le);
    put32(extra, static_cast<std::uint32_t>(r.mask->bounds.top), le);
    put32(extra, static_cast<std::uint32_t>(r.mask->bounds.left), le);
    put32(extra, static_cast<std::uint32_t>(r.mask->bounds.bottom), le);
    put32(extra, static_cast<std::uint32_t>(r.mask->bounds.right), le);
    extra.push_back(r.mask->default_value);
    extra.push_back(r.mask->enabled ? 0 : 2);
    extra.push_back(0);
    extra.push_back(0);
  } else {
    put32(extra, 0, le);
  }
  const Bytes ranges = blending_ranges(r.blend_if, w.colours, w.document.mode == photodoc::Mode::RGB);
  put32(extra, static_cast<std::uint32_t>(ranges.size()), le);
  extra.insert(extra.end(), ranges.begin(), ranges.end());
  // The Pascal name is a plain fallback and must not be empty. The full name goes into the "luni"
  // block below as UTF-16, preceded by its count of code units.
  std::string pascal = ascii_reduced(r.name);
  if (pascal.empty()) pascal = "Layer";
  put_pascal_string(extra, pascal, 4);

  Bytes data;
  const std::vector<std::uint16_t> units = utf8_to_utf16(r.name);
  put32(data, static_cast<std::uint32_t>(units.size()), le);
  for (std::uint16_t u : units) put16(data, u, le);
  put_info_block(extra, "luni", data, le);
  if (r.id != 0) {
    data.clear();
    put32(data, static_cast<std::uint32_t>(r.id), le);
    put_info_block(extra, "lyid", data, le);
  }
  // The block is written for unlabelled layers as well, with all 8 bytes zero. A label puts its
  // index, 1 to 7, in the first two bytes.
  data.assign(8, 0);
  if (r.label) {
    const std::uint16_t index = psd_label_index(*r.label);
    platform::store_uint(data.data(), index, 2, le);
  }
  put_info_block(extra, "lclr", data, le);
  if (r.protection) {
    data.clear();
    put32(data, 0x80000007u, le);
    put_info_block(extra, "lspf", data, le);
  }
  if (r.section != kSectionLayer) {
    data.clear();
    put32(data, r.section, le);
    put_key(data, "8BIM", le);
    put_key(data, r.blend_key, le);
    put_info_block(extra, "lsct", data, le);
  }
  if (r.fill != 255) {
    data.assign({r.fill, 0, 0, 0});
    put_info_block(extra, "iOpa", data, le);
  }
  if (r.adjustment) put_adjustment_blocks(extra, *r.adjustment, w.document.mode, le);
  if (!r.vector_mask.empty()) put_info_block(extra, "vmsk", r.vector_mask, le);
  if (r.type_layer) put_type_layer_blocks(extra, *r.type_text, *r.type_layer, r.rect, w.document.dpi, le);
  put32(out, static_cast<std::uint32_t>(extra.size()), le);
  out.insert(out.end(), extra.begin(), extra.end());
}

// Deflates every channel still waiting for its rows, one channel a task.
bool deflate_planned_channels(LayerInfoWriter& w) {
  std::vector<ChannelData*> waiting;
  for (LayerRecord& r : w.records)
    for (ChannelData& c : r.channels)
      if (c.rows && c.rows->rows > 0) waiting.push_back(&c);
  // One char per channel lets tasks report failure without locking. Elements of vector<bool> share
  // bytes, so parallel writes to them would race.
  std::vector<char> failed(waiting.size(), 0);
  const int sample_bytes = w.depth == 16 ? 2 : 1;
  platform::parallel_for(0, static_cast<int>(waiting.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      ChannelData& c = *waiting[static_cast<std::size_t>(i)];
      if (!deflate_channel(*c.rows, sample_bytes, c.encoded)) failed[static_cast<std::size_t>(i)] = 1;
      // Dropping the row source makes the later write use the encoded bytes, and releases the
      // source's hold on the plane.
      c.rows.reset();
    }
  });
  return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

}  // namespace

void put_info_block(Bytes& out, const char* key, const Bytes& data, bool little) {
  put_key(out, "8BIM", little);
  put_key(out, key, little);
  // The stored length includes the padding. Five bytes of data are written with length 6 and one
  // zero after them.
  const std::size_t padded = data.size() + (data.size() & 1);
  put32(out, static_cast<std::uint32_t>(padded), little);
  out.insert(out.end(), data.begin(), data.end());
  if (padded != data.size()) out.push_back(0);
}

// Picks the nearest palette colour by squared RGB distance, and the lower index on a tie. For
// 0xFFFF00 the third entry wins, with 31 squared plus 102 squared, or 11365. The result is never
// 0, the value written for no label.
std::uint16_t psd_label_index(std::uint32_t rgb) {
  std::uint16_t best = 1;
  std::int64_t best_distance = -1;
  for (std::size_t i = 0; i < kLabelColours.size(); ++i) {
    std::int64_t d = 0;
    for (int shift : {16, 8, 0}) {
      const std::int64_t a = (rgb >> shift) & 0xFF, b = (kLabelColours[i] >> shift) & 0xFF;
      d += (a - b) * (a - b);
    }
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint16_t>(i + 1);
    }
  }
  return best;
}

std::optional<std::uint32_t> psd_label_colour(std::uint16_t index) {
  // Index 0 means no label, and anything above 7 has no colour in the table.
  if (index < 1 || index > kLabelColours.size()) return std::nullopt;
  return kLabelColours[index - 1];
}

// Must agree with what write_layer_info emits, including the byte that rounds an odd total up to
// even.
std::uint64_t LayerInfoPlan::size() const {
  std::uint64_t total = records.size();
  for (const ChannelData& c : channels) total += c.stored_size(psb);
  return total + (total & 1);
}

// Checks the document, walks the tree and fills the plan. On failure the plan is left empty and
// ids is untouched. Channels planned as rows still read their planes at write time, so the
// document must stay alive and unchanged until the plan has been written.
bool plan_layer_info(const photodoc::DivuzDocument& document, const RasterProvider* provider, LayerInfoPlan& plan,
                     std::vector<std::uint64_t>* ids, std::string* error, int depth, bool psb, bool raw_channels,
                     const LayerInfoCoding& coding) {
  plan = LayerInfoPlan{};
  if (document.height < 1 || document.width < 1) {
    set_error(error, "document has no pixels");
    return false;
  }
  if (document.mode == photodoc::Mode::Bitmap || document.mode == photodoc::Mode::Indexed) {
    set_error(error, std::string(photodoc::mode_name(document.mode)) + " documents carry no layer info");
    return false;
  }
  if (depth != 8 && depth != 16) {
    set_error(error, "layer info depth must be 8 or 16 bits per channel");
    return false;
  }
  LayerInfoWriter w(document, provider);
  w.colours = layer_colour_count(document);
  w.depth = depth;
  w.psb = psb;
  w.raw_channels = raw_channels;
  w.coding = coding;
  if (!append_layer_records(w, document.layers.roots, true)) {
    set_error(error, w.error.empty() ? "layer write failed" : w.error);
    return false;
  }
  // Must come before the records are serialised, since they state the compressed lengths.
  if (coding.zip && !deflate_planned_channels(w)) {
    set_error(error, "ZIP compression of the layers failed");
    return false;
  }
  // The count is a signed 16-bit field in which a negative value has its own meaning, so 32767 is
  // the limit. Each group uses up two records.
  if (w.records.size() >= 32768) {
    set_error(error, "too many layers for a PSD record count");
    return false;
  }
  plan.psb = psb;
  plan.records.reserve(512 * w.records.size() + 2);
  put16(plan.records, static_cast<std::uint32_t>(w.records.size()), coding.little_endian);
  for (const LayerRecord& r : w.records) serialise_record(w, r, plan.records);
  // Moved only after all records have been measured. The channel data must follow in record order,
  // because readers match it to the lengths by position alone.
  for (LayerRecord& r : w.records)
    for (ChannelData& c : r.channels) plan.channels.push_back(std::move(c));
  if (ids) *ids = std::move(w.ids);
  return true;
}

bool write_layer_info(const LayerInfoPlan& plan, ByteSink& sink) {
  // The sink may already hold other data, so evenness is judged from this starting point and not
  // from the sink's total size.
  const std::uint64_t start = sink.size();
  if (!sink.write(plan.records)) return false;
  for (const ChannelData& c : plan.channels) {
    if (!(c.rows ? write_channel(sink, *c.rows, plan.psb) : sink.write(c.encoded))) return false;
  }
  const std::uint8_t pad = 0;
  return ((sink.size() - start) & 1) == 0 || sink.write(&pad, 1);
}

bool write_layer_info(const photodoc::DivuzDocument& document, const RasterProvider* provider, Bytes& out,
                      std::vector<std::uint64_t>* ids, std::string* error, int depth, bool psb) {
  // Cleared first so that a failure leaves no old bytes in it. The new bytes are built separately
  // and moved in at the end.
  out.clear();
  LayerInfoPlan plan;
  if (!plan_layer_info(document, provider, plan, ids, error, depth, psb, false)) return false;
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(plan.size()));
  BytesSink sink(bytes);
  write_layer_info(plan, sink);
  out = std::move(bytes);
  return true;
}

}  // namespace phototiff
