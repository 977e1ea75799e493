/*
 * Turns a Paint.NET file held in memory into an 8-bit RGB document. decode_pdn checks the
 * signature, canvas size and indicator bytes, then has NrbfReader build the object graph. Every
 * layer is described from that graph before any pixel is read. The surface blocks follow the graph
 * in layer order, so one running position starts at the graph's end and passes from each
 * pdn_read_surface call to the next, and build_layer splits each surface into planes. The first
 * failure ends the import with a null document and one sentence.
 */
#include "raster-formats/paintnet/pdn_reader.h"

#include <cstring>
#include <new>

#include "raster-decode/system_formats.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-formats/compression/inflate.h"
#include "platform/byte_order.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/paintnet/nrbf_reader.h"

namespace photodoc {

namespace {

// The side limits alone would let through about a billion pixels, so the product is limited too:
// at the full width of 30720 no more than 8738 rows fit under kMaxPixels. Layers are held to the
// same three limits as the canvas.
constexpr std::int64_t kMaxCanvasWidth = 30720;
constexpr std::int64_t kMaxCanvasHeight = 32767;
constexpr std::int64_t kMaxPixels = 268435456;
constexpr std::int64_t kMaxAttribute = 1073741824;
// Bounds the bookkeeping of pdn_read_surface, whose chunk size comes from the file: a tiny chunk
// size on a large surface would otherwise ask for one flag and one header per few bytes.
constexpr std::uint64_t kMaxChunks = 4194304;

// The names are matched as parts of a full class name, which also carries its namespace. No entry
// is contained in another, so their order does not affect the result.
constexpr std::pair<std::string_view, std::uint8_t> kOpClasses[] = {
    {"NormalBlendOp", kBlendNormal},         {"MultiplyBlendOp", kBlendMultiply},
    {"AdditiveBlendOp", kBlendLinearDodge},  {"ColorBurnBlendOp", kBlendColorBurn},
    {"ColorDodgeBlendOp", kBlendColorDodge}, {"OverlayBlendOp", kBlendOverlay},
    {"DifferenceBlendOp", kBlendDifference}, {"LightenBlendOp", kBlendLighten},
    {"DarkenBlendOp", kBlendDarken},         {"ScreenBlendOp", kBlendScreen},
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The last member whose name contains `part` and whose value is of `kind`.
const NrbfValue* last_member_containing(const NrbfObject& object, std::string_view part, NrbfValue::Kind kind) {
  const NrbfValue* found = nullptr;
  // Names and values are separate vectors, so the walk stops at the shorter one and never indexes
  // past either.
  const std::size_t n = std::min(object.member_names.size(), object.member_values.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (contains(object.member_names[k], part) && object.member_values[k].kind == kind) found = &object.member_values[k];
  }
  return found;
}

// The first member named exactly `name`, when its value is of `kind`.
const NrbfValue* exact_member(const NrbfObject& object, std::string_view name, NrbfValue::Kind kind) {
  // Only the first member of that name counts: if its value is of another kind the answer is null,
  // even when a later member would fit. last_exact_member differs by passing over values of the
  // wrong kind.
  const NrbfValue* value = nrbf_member(object, name);
  return value && value->kind == kind ? value : nullptr;
}

// The last member named exactly `name` whose value is of `kind`.
const NrbfValue* last_exact_member(const NrbfObject& object, std::string_view name, NrbfValue::Kind kind) {
  const NrbfValue* found = nullptr;
  const std::size_t n = std::min(object.member_names.size(), object.member_values.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (object.member_names[k] == name && object.member_values[k].kind == kind) found = &object.member_values[k];
  }
  return found;
}

// Each field is replaced only when its member exists with the expected kind; otherwise the default
// in PdnLayerInfo stays.
void read_properties(const NrbfReader& graph, const NrbfObject& properties, PdnLayerInfo* info) {
  if (const NrbfValue* v = exact_member(properties, "name", NrbfValue::String)) info->name = v->text;
  if (const NrbfValue* v = exact_member(properties, "visible", NrbfValue::Boolean)) info->visible = v->boolean;
  if (const NrbfValue* v = exact_member(properties, "isBackground", NrbfValue::Boolean)) {
    info->isBackground = v->boolean;
  }
  if (const NrbfValue* v = exact_member(properties, "opacity", NrbfValue::Integer)) {
    // Keeps the low byte only, so 255 stays 255 while 256 becomes 0.
    info->opacity = static_cast<std::uint8_t>(v->integer & 0xFF);
  }
  const std::size_t n = std::min(properties.member_names.size(), properties.member_values.size());
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& name = properties.member_names[k];
    const NrbfValue& value = properties.member_values[k];
    // The blend mode comes either as an enumeration (an object holding "value__", or a plain
    // integer) or as an operation object known by its class. All members are walked, so when
    // several give a mode the last one wins.
    if (name == "blendMode") {
      if (const NrbfObject* enumeration = graph.resolve(value)) {
        if (const NrbfValue* v = last_exact_member(*enumeration, "value__", NrbfValue::Integer)) info->blend = pdn_blend_from_value(v->integer);
      } else if (value.kind == NrbfValue::Integer) {
        info->blend = pdn_blend_from_value(value.integer);
      }
    } else if (name == "blendOp") {
      if (const NrbfObject* op = graph.resolve(value)) info->blend = pdn_blend_from_op_class(op->class_name);
    }
  }
}


// Fills one layer's description from the graph; false with the sentence.
bool describe_layer(const NrbfReader& graph, const NrbfObject& layer, std::int32_t canvas_width,
                    std::int32_t canvas_height, PdnLayerInfo* info, std::string* error) {
  *info = PdnLayerInfo{};
  // Sizes are gathered from the most specific source to the least: the layer's own members, then
  // its surface object, then the canvas. Zero means "not found yet", which is why the description
  // is reset first.
  const std::size_t n = std::min(layer.member_names.size(), layer.member_values.size());
  for (std::size_t k = 0; k < n; ++k) {
    const NrbfValue& value = layer.member_values[k];
    if (value.kind != NrbfValue::Integer) continue;
    // A partial match, so a name with a prefix before "width" is found as well. When several
    // integer members match, the last one sets the size.
    if (contains(layer.member_names[k], "width")) {
      info->width = static_cast<std::int32_t>(value.integer);
    } else if (contains(layer.member_names[k], "height")) {
      info->height = static_cast<std::int32_t>(value.integer);
    }
  }
  const NrbfValue* surface_ref = nrbf_member(layer, "surface");
  const NrbfObject* surface = surface_ref ? graph.resolve(*surface_ref) : nullptr;
  if (surface && !surface->member_values.empty()) {
    if (const NrbfValue* v = exact_member(*surface, "stride", NrbfValue::Integer)) {
      info->stride = static_cast<std::int32_t>(v->integer);
    }
    const NrbfValue* w = exact_member(*surface, "width", NrbfValue::Integer);
    // The surface's own size only fills a gap; a nonzero width from the layer itself is kept.
    if (w && info->width == 0) info->width = static_cast<std::int32_t>(w->integer);
    const NrbfValue* h = exact_member(*surface, "height", NrbfValue::Integer);
    if (h && info->height == 0) info->height = static_cast<std::int32_t>(h->integer);
    const NrbfValue* scan0_ref = nrbf_member(*surface, "scan0");
    if (const NrbfObject* scan0 = scan0_ref ? graph.resolve(*scan0_ref) : nullptr) {
      if (const NrbfValue* v = last_member_containing(*scan0, "length", NrbfValue::Integer)) info->length = v->integer;
    }
  }
  const NrbfObject* properties = nullptr;
  for (std::size_t k = 0; k < n; ++k) {
    if (!contains(layer.member_names[k], "properties")) continue;
    // A later match that does not resolve to an object leaves the earlier one in place.
    if (const NrbfObject* p = graph.resolve(layer.member_values[k])) properties = p;
  }
  if (properties) read_properties(graph, *properties, info);

  // Whatever is still zero or negative gets a value for tightly packed 32-bit rows. With an 800 by
  // 600 canvas and nothing else known, the stride becomes 3200 and the length 1920000.
  if (info->width <= 0) info->width = canvas_width;
  if (info->height <= 0) info->height = canvas_height;
  // The product is formed in 64 bits and capped, since a width of 536870912 or more would not fit
  // a 32-bit stride. The capped stride then differs from four times the width, and the next check
  // refuses the layer.
  if (info->stride <= 0) info->stride = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(info->width) * 4, INT32_MAX));
  if (info->length <= 0) info->length = std::int64_t(info->height) * info->stride;
  // build_layer steps four bytes per pixel and relies on this equality. The sentence derives the
  // depth from the stride: 300 bytes for 100 pixels is reported as 24-bit. The width is positive
  // by now, so the division is defined.
  if (std::int64_t(info->stride) != std::int64_t(info->width) * 4) {
    pdn_error(error, "layer \"" + info->name + "\" has a " + std::to_string(std::int64_t(info->stride) * 8 / info->width) +
                         "-bit surface (only 32-bit BGRA is supported)");
    return false;
  }
  // The length sizes the buffer that build_layer walks by height and stride, so the two must agree
  // or its rows would run outside the buffer.
  if (info->length != std::int64_t(info->height) * info->stride) {
    pdn_error(error, "layer \"" + info->name + "\" declares an inconsistent surface length");
    return false;
  }
  return true;
}

// The layer's pixels as a pixel layer; false with the sentence.
bool build_layer(const PdnLayerInfo& info, const std::vector<std::uint8_t>& surface, std::size_t index,
                 std::unique_ptr<PixelLayer>* out, std::string* error) {
  auto layer = std::make_unique<PixelLayer>();
  layer->bounds = {0, 0, info.height, info.width};
  // Only an empty stored name gets here, since a missing one keeps the default "Layer". Numbering
  // starts at one, so index 2 becomes "Layer 3".
  layer->name = info.name.empty() ? "Layer " + std::to_string(index + 1) : info.name;
  layer->visible = info.visible != 0;
  layer->opacity = info.opacity;
  layer->blend = static_cast<LayerBlend>(info.blend);
  Plane8 r = Plane8::allocate(info.height, info.width, 0), g = Plane8::allocate(info.height, info.width, 0),
         b = Plane8::allocate(info.height, info.width, 0), a = Plane8::allocate(info.height, info.width, 255);
  if (!r.has_data() || !g.has_data() || !b.has_data() || !a.has_data()) {
    pdn_error(error, "plane allocation failed");
    return false;
  }
  // Stays true only while every alpha byte seen is 255; a single 254 makes the layer keep its
  // alpha plane.
  bool opaque = true;
  for (std::int32_t y = 0; y < info.height; ++y) {
    const std::uint8_t* in = surface.data() + std::size_t(y) * std::size_t(info.stride);
    std::uint8_t *pr = r.row(y), *pg = g.row(y), *pb = b.row(y), *pa = a.row(y);
    for (std::int32_t x = 0; x < info.width; ++x, in += 4) {
      pb[x] = in[0];
      pg[x] = in[1];
      pr[x] = in[2];
      pa[x] = in[3];
      opaque = opaque && in[3] == 255;
    }
  }
  layer->planes.push_back(std::move(r));
  layer->planes.push_back(std::move(g));
  layer->planes.push_back(std::move(b));
  // Only the first layer can become the background, and only when it is flagged as such and has no
  // transparent pixel, because a background is stored without alpha. Any other layer keeps its
  // alpha plane, even a fully opaque one.
  if (index == 0 && opaque && info.isBackground) {
    layer->background = true;
  } else {
    layer->alpha = std::move(a);
  }
  *out = std::move(layer);
  return true;
}

}  // namespace

void pdn_error(std::string* error, const std::string& sentence) { set_error(error, "PDN: " + sentence); }

bool is_pdn(const std::uint8_t* bytes, std::uint64_t length) {
  return format_signature_holds("com.getpaint.pdn", bytes, length);
}

std::uint8_t pdn_blend_from_value(std::int64_t value) {
  static constexpr std::uint8_t kValues[13] = {
      kBlendNormal,    kBlendMultiply,   kBlendLinearDodge, kBlendColorBurn, kBlendColorDodge,
      kBlendNormal,    kBlendNormal,     kBlendOverlay,     kBlendDifference, kBlendNormal,
      kBlendLighten,   kBlendDarken,     kBlendScreen,
  };
  // Slot 0 is never read, because the range test starts at 1; it only lets the value index the
  // table directly. So 2 gives linear dodge and 10 lighten, while 5, 6 and 9 give normal, as does
  // anything outside 1 to 12.
  return value >= 1 && value <= 12 ? kValues[value] : std::uint8_t{kBlendNormal};
}

std::uint8_t pdn_blend_from_op_class(std::string_view class_name) {
  for (const auto& [part, mode] : kOpClasses) {
    if (contains(class_name, part)) return mode;
  }
  return kBlendNormal;
}

bool pdn_xml_int_attribute(std::string_view header, std::string_view name, std::int64_t* value) {
  const std::string key = std::string(name) + "=\"";
  const std::size_t at = header.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t p = at + key.size();
  if (p >= header.size() || header[p] < '0' || header[p] > '9') return false;
  std::int64_t v = 0;
  for (; p < header.size() && header[p] >= '0' && header[p] <= '9'; ++p) {
    v = v * 10 + (header[p] - '0');
    // Tested after every digit, so a long run of digits is refused before it can overflow. For
    // "800" the value goes 8, 80, 800. On failure the caller's variable is left as it was.
    if (v > kMaxAttribute) return false;
  }
  *value = v;
  return true;
}

bool pdn_read_surface(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t* position, std::uint64_t size,
                      std::vector<std::uint8_t>* buffer) {
  std::uint64_t at = *position;
  // The position is compared with the length first, because the unsigned subtraction would wrap if
  // it lay beyond the end.
  if (at > length || length - at < 5) return false;
  const std::uint8_t format = bytes[at];
  const std::uint64_t chunk = platform::load_u32(bytes + at + 1, false);
  at += 5;
  *position = at;
  // Format 0 holds gzip chunks and format 1 raw ones. A zero chunk size would divide by zero
  // below, and a zero surface size would wrap in the subtraction.
  if (format > 1 || chunk == 0 || size == 0) return false;
  // Rounds up without a sum that could overflow: 100 bytes in chunks of 40 give 99 / 40 + 1 = 3,
  // and 80 bytes give 2.
  const std::uint64_t count = (size - 1) / chunk + 1;
  if (count > kMaxChunks) return false;
  try {
    buffer->assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // Chunks carry their own index and may come in any order. Exactly `count` of them are read and
  // no index may repeat, so success means that every part of the buffer was filled once.
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  for (std::uint64_t c = 0; c < count; ++c) {
    if (length - at < 8) return false;
    const std::uint64_t k = platform::load_u32(bytes + at, false);
    const std::uint64_t data_size = platform::load_u32(bytes + at + 4, false);
    at += 8;
    *position = at;
    // The index is checked against the count before it is used to look into `seen`.
    if (k >= count || seen[k] || length - at < data_size) return false;
    seen[k] = true;
    // The last chunk may be shorter: for 100 bytes in chunks of 40, chunk 2 starts at 80 and holds
    // 20.
    const std::uint64_t expected = std::min(chunk, size - k * chunk);
    std::uint8_t* target = buffer->data() + k * chunk;
    if (format == 1) {
      if (data_size != expected) return false;
      std::memcpy(target, bytes + at, expected);
    } else if (!phototiff::inflate_exact(bytes + at, data_size, target, expected, phototiff::InflateWrapper::Gzip,
                                         false)) {
      return false;
    }
    at += data_size;
    *position = at;
  }
  return true;
}

std::unique_ptr<DivuzDocument> decode_pdn(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!is_pdn(bytes, length)) {
    pdn_error(error, "bad magic (not PDN3)");
    return nullptr;
  }
  // The length takes three bytes, so it stays below 16777216 and the sums with it cannot wrap. A
  // header of 500 bytes fills offsets 7 to 506, the indicator bytes sit at 507 and 508, and the
  // graph starts at 509.
  const std::uint64_t header_length = platform::load_uint(bytes + 4, 3, true);
  if (header_length + 7 > length) {
    pdn_error(error, "the XML header runs past the end of the file");
    return nullptr;
  }
  const std::string_view header(reinterpret_cast<const char*>(bytes + 7), header_length);
  std::int64_t width = 0, height = 0;
  if (!pdn_xml_int_attribute(header, "width", &width) || !pdn_xml_int_attribute(header, "height", &height)) {
    pdn_error(error, "the XML header carries no width/height");
    return nullptr;
  }
  if (width < 1 || width > kMaxCanvasWidth || height < 1 || height > kMaxCanvasHeight || width * height > kMaxPixels) {
    pdn_error(error, "canvas size out of range (" + std::to_string(width) + "\u00d7" + std::to_string(height) + ")");
    return nullptr;
  }
  if (header_length + 9 > length || bytes[7 + header_length] != 0x00 || bytes[8 + header_length] != 0x01) {
    pdn_error(error, "the data indicator bytes after the header are missing");
    return nullptr;
  }
  NrbfReader graph(bytes, length, header_length + 9);
  if (!graph.read_stream()) {
    pdn_error(error, "the .NET serialization stream could not be read");
    return nullptr;
  }
  const NrbfObject* document_object = graph.root_object();
  if (!document_object) {
    pdn_error(error, "no document object in the serialization stream");
    return nullptr;
  }
  const NrbfValue* list_ref = nrbf_member(*document_object, "layers");
  const NrbfObject* list = list_ref ? graph.resolve(*list_ref) : nullptr;
  const NrbfObject* array = nullptr;
  const NrbfValue* count = nullptr;
  if (list && !list->member_values.empty()) {
    const std::size_t n = std::min(list->member_names.size(), list->member_values.size());
    const NrbfValue* items = nullptr;
    // The layer list is a .NET list: a backing array plus the number of slots in use.
    for (std::size_t k = 0; k < n; ++k) {
      if (contains(list->member_names[k], "_items")) items = &list->member_values[k];
    }
    array = items ? graph.resolve(*items) : nullptr;
    count = last_member_containing(*list, "_size", NrbfValue::Integer);
  }
  if (!array || !count || count->integer <= 0) {
    pdn_error(error, "the document holds no layer list");
    return nullptr;
  }
  // The backing array can have spare slots at its end, so the list's own count decides: 3 layers
  // in an array of 4 give 3. The smaller number also keeps a count larger than the array from
  // indexing past it.
  const std::size_t layer_count = static_cast<std::size_t>(std::min<std::uint64_t>(count->integer, array->elements.size()));

  std::vector<PdnLayerInfo> infos(layer_count);
  for (std::size_t i = 0; i < layer_count; ++i) {
    const NrbfObject* layer = graph.resolve(array->elements[i]);
    if (!layer) {
      pdn_error(error, "layer " + std::to_string(i) + " is missing");
      return nullptr;
    }
    if (!describe_layer(graph, *layer, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), &infos[i],
                        error)) {
      return nullptr;
    }
  }

  auto document = std::make_unique<DivuzDocument>();
  document->mode = Mode::RGB;
  document->height = static_cast<std::int32_t>(height);
  document->width = static_cast<std::int32_t>(width);
  document->depth = 8;
  document->dpi = 72;
  ColorTable::identity(&document->color_table);
  std::uint64_t position = graph.end_position();
  std::uint64_t first_id = 0;
  for (std::size_t i = 0; i < layer_count; ++i) {
    const PdnLayerInfo& info = infos[i];
    // One sentence serves both a refused size and an unreadable block; the block number counts
    // from zero.
    const std::string surface_failure = "the surface data of layer \"" + info.name +
                                        "\" could not be read (chunked GZIP block " + std::to_string(i) + ")";
    // Layer sizes come from the graph alone: they are held to the canvas
    // limits and taken from the import's allowance before the surface is
    // allocated.
    std::string why;
    if (info.width > kMaxCanvasWidth || info.height > kMaxCanvasHeight ||
        std::int64_t(info.width) * info.height > kMaxPixels ||
        !reserve_import_pixels(info.width, info.height, 1, position < length ? length - position : 0, &why)) {
      pdn_error(error, surface_failure);
      return nullptr;
    }
    std::vector<std::uint8_t> surface;
    if (!pdn_read_surface(bytes, length, &position, static_cast<std::uint64_t>(info.length), &surface)) {
      pdn_error(error, surface_failure);
      return nullptr;
    }
    std::unique_ptr<PixelLayer> layer;
    if (!build_layer(info, surface, i, &layer, error)) return nullptr;
    surface = {};
    const std::uint64_t id = document->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
    if (id == 0) {
      pdn_error(error, "layer install failed");
      return nullptr;
    }
    if (i == 0) first_id = id;
  }
  document->active_layer = first_id;
  std::string reason;
  if (!document->validate(&reason)) {
    pdn_error(error, "decoded document invalid: " + reason);
    return nullptr;
  }
  return document;
}

}  // namespace photodoc
