#include "raster-formats/psd/layer_info_writer.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/byte_order.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/bytes/text_conversion.h"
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
};

struct LayerInfoWriter {
  LayerInfoWriter(const photodoc::DivuzDocument& d, const RasterProvider* p) : document(d), provider(p) {}

  const photodoc::DivuzDocument& document;
  const RasterProvider* provider;
  std::int32_t colours = 1;
  int depth = 8;
  bool psb = false;
  bool raw_channels = false;
  std::vector<LayerRecord> records;
  std::vector<std::uint64_t> ids;
  std::string error;
  // Masks made for the write, kept until the records are serialised.
  std::deque<photodoc::LayerMask> made_masks;
};

std::string_view key_of(int mode) { return photodoc::layer_blend_entry(mode).psd_key; }

// A plane's channel: its rows as they are, or none for an empty plane.
ChannelRows channel8(const Plane8* plane, bool raw_allowed, bool psb) {
  if (!plane || !plane->has_data() || plane->rows < 1 || plane->cols < 1) return {};
  return plan_channel(plane->rows, static_cast<std::uint64_t>(plane->cols),
                      [plane](std::int32_t y, std::vector<std::uint8_t>&) {
                        return std::span<const std::uint8_t>(plane->row(y), static_cast<std::size_t>(plane->cols));
                      },
                      raw_allowed, psb);
}

// 16-bit rows high byte first, each from `deep` when given, else the 8-bit
// value doubled; none when both are absent or the size is empty.
ChannelRows channel16(const Plane16* deep, const Plane8* plane, std::int32_t rows, std::int32_t cols, bool raw_allowed,
                      bool psb) {
  if (rows < 1 || cols < 1 || (!deep && !plane)) return {};
  return plan_channel(rows, static_cast<std::uint64_t>(cols) * 2,
                      [deep, plane, cols](std::int32_t y, std::vector<std::uint8_t>& row) {
                        row.resize(static_cast<std::size_t>(cols) * 2);
                        std::uint8_t* out = row.data();
                        if (deep) {
                          const std::uint16_t* in = deep->row(y);
                          for (std::int32_t x = 0; x < cols; ++x) {
                            out[2 * x] = static_cast<std::uint8_t>(in[x] >> 8);
                            out[2 * x + 1] = static_cast<std::uint8_t>(in[x]);
                          }
                        } else {
                          const std::uint8_t* in = plane->row(y);
                          for (std::int32_t x = 0; x < cols; ++x) out[2 * x] = out[2 * x + 1] = in[x];
                        }
                        return std::span<const std::uint8_t>(row);
                      },
                      raw_allowed, psb);
}

// The channel written later from its planes, or, when `now`, made at once
// (planes that do not outlive the call).
ChannelData channel_data(std::int16_t id, ChannelRows rows, bool now, bool psb) {
  ChannelData data;
  data.id = id;
  if (!now) {
    data.rows = std::move(rows);
    return data;
  }
  BytesSink sink(data.encoded);
  write_channel(sink, rows, psb);
  return data;
}

void add_empty_channels(LayerRecord& record, std::int32_t n) {
  for (std::int32_t id = -1; id < n; ++id) record.channels.push_back({static_cast<std::int16_t>(id), Bytes{0, 0}, {}});
}

// `made`: a mask made for this write, whose channel is made at once.
void add_mask_channel(LayerInfoWriter& w, LayerRecord& record, const photodoc::LayerMask* mask, bool made = false) {
  if (!mask || !mask->plane.has_data()) return;
  const Plane8& plane = mask->plane;
  record.mask = mask;
  record.channels.push_back(channel_data(-2,
                                         w.depth == 16 ? channel16(nullptr, &plane, plane.rows, plane.cols, w.raw_channels, w.psb)
                                                       : channel8(&plane, w.raw_channels, w.psb),
                                         made, w.psb));
}

const photodoc::LayerMask* own_mask(const Layer& layer) { return layer.mask ? &*layer.mask : nullptr; }

void copy_properties(LayerRecord& record, const Layer& layer) {
  record.opacity = layer.opacity;
  record.clipping = layer.clipToBelow ? 1 : 0;
  record.name = layer.name;
  record.id = layer.id;
  record.protection = layer.locked ? 1 : 0;
  record.blend_if = &layer.blend_if;
  record.fill = layer.fill;
  record.label = layer.labelColor;
}

bool append_layer_records(LayerInfoWriter& w, const photodoc::LayerList& list, bool top_level);

bool append_group(LayerInfoWriter& w, const photodoc::GroupLayer& group) {
  LayerRecord divider;
  divider.blend_key = "pass";
  divider.flags = kFlagAlwaysSet | kFlagNoPixels;
  divider.name = kDividerName;
  divider.section = kSectionDivider;
  add_empty_channels(divider, w.colours);
  w.records.push_back(std::move(divider));
  w.ids.push_back(0);
  if (!append_layer_records(w, group.children, false)) return false;
  LayerRecord record;
  copy_properties(record, group);
  const auto mode = static_cast<int>(group.blend);
  record.blend_key = group.passThrough || mode == photodoc::kBlendPassThrough ? std::string_view("pass") : key_of(mode);
  record.flags = kFlagAlwaysSet | kFlagNoPixels | (group.visible ? 0 : kFlagHidden);
  record.section = group.groupOpen ? kSectionOpenGroup : kSectionClosedGroup;
  add_empty_channels(record, w.colours);
  add_mask_channel(w, record, own_mask(group));
  w.records.push_back(std::move(record));
  w.ids.push_back(group.id);
  return true;
}

bool sized(const Plane8* p, const IRect& r) {
  return p && p->has_data() && p->rows == r.height() && p->cols == r.width();
}
bool sized(const Plane16* p, const IRect& r) {
  return p && p->has_data() && p->rows == r.height() && p->cols == r.width();
}

bool append_layer(LayerInfoWriter& w, const Layer& layer, bool bottom_of_roots) {
  LayerRaster raster;
  if (layer.is_pixel()) layer_raster_of(layer, raster);
  if (w.provider && *w.provider) {
    if (!(*w.provider)(layer, raster)) {
      w.error = !raster.refusal.empty() ? raster.refusal : "layer raster refused for '" + layer.name + "'";
      return false;
    }
  } else if (!layer.is_pixel()) {
    layer_raster_of(layer, raster);
  }
  if (raster.skip) return true;
  if (!bake_vector_mask(w.document, layer, raster)) {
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
    bool deep_ok = raster.deep_planes.size() == raster.planes.size();
    for (const Plane16* p : raster.deep_planes) deep_ok = deep_ok && sized(p, raster.rect);
    if (raster.deep_alpha && !sized(raster.deep_alpha, raster.rect)) deep_ok = false;
    if (!deep_ok) {
      raster.deep_planes.clear();
      raster.deep_alpha = nullptr;
    }
  }
  const bool background = layer.is_pixel() && bottom_of_roots &&
                          static_cast<const photodoc::PixelLayer&>(layer).background;

  LayerRecord record;
  copy_properties(record, layer);
  record.rect = empty ? IRect{} : raster.rect;
  const auto mode = static_cast<int>(layer.blend);
  record.blend_key = mode == photodoc::kBlendPassThrough ? std::string_view("norm") : key_of(mode);
  record.flags = kFlagAlwaysSet | (layer.visible ? 0 : kFlagHidden) | (empty ? kFlagNoPixels : 0);
  if (empty) {
    add_empty_channels(record, w.colours);
  } else {
    const std::int32_t rows = raster.rect.height(), cols = raster.rect.width();
    // A provider's planes go with the raster: their channels are made now.
    const bool rendered = !raster.owned.empty();
    auto channel = [&](const Plane16* deep, const Plane8* plane) {
      return w.depth == 16 ? channel16(deep, plane, rows, cols, w.raw_channels, w.psb)
                           : channel8(plane, w.raw_channels, w.psb);
    };
    if (!background) {
      const Plane8* alpha = raster.alpha;
      Plane8 opaque;
      if (!alpha && !raster.deep_alpha) {
        opaque = Plane8::allocate(rows, cols, 255);
        if (!opaque.has_data()) {
          w.error = "allocation failed";
          return false;
        }
        alpha = &opaque;
      }
      record.channels.push_back(channel_data(-1, channel(raster.deep_alpha, alpha), rendered || opaque.has_data(), w.psb));
    }
    for (std::int32_t c = 0; c < w.colours; ++c) {
      const auto i = static_cast<std::size_t>(c);
      const Plane16* deep = raster.deep_planes.empty() ? nullptr : raster.deep_planes[i];
      record.channels.push_back(channel_data(static_cast<std::int16_t>(c), channel(deep, raster.planes[i]), rendered, w.psb));
    }
  }
  if (raster.mask) {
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
  const int chosen = rgb && blend_if->channel >= 1 && blend_if->channel <= 3 ? blend_if->channel : 0;
  for (int slot = 0; slot <= colours; ++slot) {
    const auto& ranges = slot == chosen ? blend_if->ranges : whole;
    data.insert(data.end(), ranges.begin(), ranges.end());
  }
  return data;
}

void serialise_record(const LayerInfoWriter& w, const LayerRecord& r, Bytes& out) {
  platform::append_be32(&out, static_cast<std::uint32_t>(r.rect.top));
  platform::append_be32(&out, static_cast<std::uint32_t>(r.rect.left));
  platform::append_be32(&out, static_cast<std::uint32_t>(r.rect.bottom));
  platform::append_be32(&out, static_cast<std::uint32_t>(r.rect.right));
  platform::append_be16(&out, static_cast<std::uint32_t>(r.channels.size()));
  for (const ChannelData& c : r.channels) {
    const std::uint64_t size = c.stored_size(w.psb);
    platform::append_be16(&out, static_cast<std::uint16_t>(c.id));
    if (w.psb) platform::append_be32(&out, static_cast<std::uint32_t>(size >> 32));
    platform::append_be32(&out, static_cast<std::uint32_t>(size));
  }
  put_signature(out, "8BIM");
  put_signature(out, r.blend_key);
  out.push_back(r.opacity);
  out.push_back(r.clipping);
  out.push_back(r.flags);
  out.push_back(0);

  Bytes extra;
  if (r.mask) {
    platform::append_be32(&extra, 20);
    platform::append_be32(&extra, static_cast<std::uint32_t>(r.mask->bounds.top));
    platform::append_be32(&extra, static_cast<std::uint32_t>(r.mask->bounds.left));
    platform::append_be32(&extra, static_cast<std::uint32_t>(r.mask->bounds.bottom));
    platform::append_be32(&extra, static_cast<std::uint32_t>(r.mask->bounds.right));
    extra.push_back(r.mask->default_value);
    extra.push_back(r.mask->enabled ? 0 : 2);
    extra.push_back(0);
    extra.push_back(0);
  } else {
    platform::append_be32(&extra, 0);
  }
  const Bytes ranges = blending_ranges(r.blend_if, w.colours, w.document.mode == photodoc::Mode::RGB);
  platform::append_be32(&extra, static_cast<std::uint32_t>(ranges.size()));
  extra.insert(extra.end(), ranges.begin(), ranges.end());
  std::string pascal = ascii_reduced(r.name);
  if (pascal.empty()) pascal = "Layer";
  put_pascal_string(extra, pascal, 4);

  Bytes data;
  const std::vector<std::uint16_t> units = utf8_to_utf16(r.name);
  platform::append_be32(&data, static_cast<std::uint32_t>(units.size()));
  for (std::uint16_t u : units) platform::append_be16(&data, u);
  put_info_block(extra, "luni", data);
  if (r.id != 0) {
    data.clear();
    platform::append_be32(&data, static_cast<std::uint32_t>(r.id));
    put_info_block(extra, "lyid", data);
  }
  data.assign(8, 0);
  if (r.label) {
    const std::uint16_t index = psd_label_index(*r.label);
    data[0] = static_cast<std::uint8_t>(index >> 8);
    data[1] = static_cast<std::uint8_t>(index);
  }
  put_info_block(extra, "lclr", data);
  if (r.protection) {
    data.clear();
    platform::append_be32(&data, 0x80000007u);
    put_info_block(extra, "lspf", data);
  }
  if (r.section != kSectionLayer) {
    data.clear();
    platform::append_be32(&data, r.section);
    put_signature(data, "8BIM");
    put_signature(data, r.blend_key);
    put_info_block(extra, "lsct", data);
  }
  if (r.fill != 255) {
    data.assign({r.fill, 0, 0, 0});
    put_info_block(extra, "iOpa", data);
  }
  platform::append_be32(&out, static_cast<std::uint32_t>(extra.size()));
  out.insert(out.end(), extra.begin(), extra.end());
}

}  // namespace

void put_info_block(Bytes& out, const char* key, const Bytes& data) {
  put_signature(out, "8BIM");
  put_signature(out, key);
  const std::size_t padded = data.size() + (data.size() & 1);
  platform::append_be32(&out, static_cast<std::uint32_t>(padded));
  out.insert(out.end(), data.begin(), data.end());
  if (padded != data.size()) out.push_back(0);
}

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
  if (index < 1 || index > kLabelColours.size()) return std::nullopt;
  return kLabelColours[index - 1];
}

std::uint64_t LayerInfoPlan::size() const {
  std::uint64_t total = records.size();
  for (const ChannelData& c : channels) total += c.stored_size(psb);
  return total + (total & 1);
}

bool plan_layer_info(const photodoc::DivuzDocument& document, const RasterProvider* provider, LayerInfoPlan& plan,
                     std::vector<std::uint64_t>* ids, std::string* error, int depth, bool psb, bool raw_channels) {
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
  if (!append_layer_records(w, document.layers.roots, true)) {
    set_error(error, w.error.empty() ? "layer write failed" : w.error);
    return false;
  }
  if (w.records.size() >= 32768) {
    set_error(error, "too many layers for a PSD record count");
    return false;
  }
  plan.psb = psb;
  plan.records.reserve(512 * w.records.size() + 2);
  platform::append_be16(&plan.records, static_cast<std::uint32_t>(w.records.size()));
  for (const LayerRecord& r : w.records) serialise_record(w, r, plan.records);
  for (LayerRecord& r : w.records)
    for (ChannelData& c : r.channels) plan.channels.push_back(std::move(c));
  if (ids) *ids = std::move(w.ids);
  return true;
}

bool write_layer_info(const LayerInfoPlan& plan, ByteSink& sink) {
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
