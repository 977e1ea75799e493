/*
 * Carries a layer's vector mask between the document's saved paths and layered files. Writing
 * encodes the named path as a block of version, flags and path records; reading decodes such a
 * block, finds or adds the same outline among the saved paths and points the layer at it. Where
 * the mask cannot stay a path, it is drawn as a canvas-sized coverage plane, multiplied by the
 * layer's own enabled mask and stored as the raster's mask, after a shape's fill has been painted
 * under its pixels. The document's paths text is the shared state, and only reading blocks changes
 * it.
 */
#include "raster-formats/psd/written_vector_mask.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/selection/path_coverage.h"
#include "raster-formats/psd/image_resources.h"

namespace phototiff {

namespace {

using photodoc::IRect;
using photodoc::Mode;
using photodoc::Plane8;

// Adding 127 before the division rounds to the nearest: 255 and 128 give 32767 / 255 = 128, so
// full coverage leaves a value as it was.
std::uint8_t mul255(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// The fill colour in the document's colour planes; none for modes whose
// planes cannot be told from an sRGB colour here.
std::optional<std::vector<std::uint8_t>> fill_samples(Mode mode, std::uint32_t rgb) {
  const auto r = static_cast<std::uint8_t>(rgb >> 16), g = static_cast<std::uint8_t>(rgb >> 8),
             b = static_cast<std::uint8_t>(rgb);
  if (mode == Mode::RGB) return std::vector<std::uint8_t>{r, g, b};
  // The weights add up to 256, so the shift by 8 keeps white at 255; pure red gives 255 * 77 >> 8
  // = 76.
  if (mode == Mode::Grayscale)
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29) >> 8)};
  if (mode == Mode::Lab) {
    std::uint8_t lab[3];
    photodoc::color::srgb_bytes_to_lab_bytes(r, g, b, lab);
    return std::vector<std::uint8_t>{lab[0], lab[1], lab[2]};
  }
  return std::nullopt;
}

// The layer's own pixels over its fill, opaque and canvas-sized, as the
// compositor draws a shape layer.
bool fill_under_content(const IRect& canvas, const std::vector<std::uint8_t>& fill, LayerRaster& raster) {
  const std::int32_t rows = canvas.height(), cols = canvas.width();
  std::deque<Plane8> planes;
  // The new planes are all allocated before the raster is touched, so a failed allocation leaves
  // the caller's raster as it was.
  for (std::size_t c = 0; c < fill.size(); ++c) {
    planes.push_back(Plane8::allocate(rows, cols, fill[c]));
    if (!planes.back().has_data()) return false;
  }
  const IRect& src = raster.rect;
  const IRect over{std::max(src.top, canvas.top), std::max(src.left, canvas.left), std::min(src.bottom, canvas.bottom),
                   std::min(src.right, canvas.right)};
  // Pixels are mixed in only where the raster and the canvas overlap; elsewhere, and when the
  // plane counts differ, the plain fill stands.
  if (!over.empty() && raster.planes.size() == fill.size()) {
    platform::parallel_for(over.top, over.bottom, [&](int first, int last) {
      for (std::int32_t y = first; y < last; ++y) {
        // The raster may start off the canvas, so its rows and columns count from its own corner:
        // with src.left = -5 and canvas.left = 0, reading begins 5 samples in.
        const std::uint8_t* a = raster.alpha ? raster.alpha->row(y - src.top) + (over.left - src.left) : nullptr;
        for (std::size_t c = 0; c < fill.size(); ++c) {
          const std::uint8_t* in = raster.planes[c]->row(y - src.top) + (over.left - src.left);
          std::uint8_t* out = planes[c].row(y - canvas.top) + (over.left - canvas.left);
          for (std::int32_t x = 0; x < over.width(); ++x) {
            const std::uint32_t ia = a ? a[x] : 255u;
            // A sample of 200 with alpha 64 over a fill of 100 gives (12800 + 19100 + 127) / 255 =
            // 125.
            out[x] = static_cast<std::uint8_t>((in[x] * ia + fill[c] * (255 - ia) + 127) / 255);
          }
        }
      }
    }, 16);
  }
  // From here the raster holds canvas-sized 8-bit planes. The alpha goes because the fill made the
  // pixels opaque, and the deep planes because they would still show the content without its fill.
  raster.rect = canvas;
  raster.planes.clear();
  for (Plane8& p : planes) {
    raster.owned.push_back(std::move(p));
    raster.planes.push_back(&raster.owned.back());
  }
  raster.alpha = nullptr;
  raster.deep_planes.clear();
  raster.deep_alpha = nullptr;
  return true;
}

// The block's head: its version, then its flags.
constexpr std::uint32_t kVectorMaskVersion = 3;
// Set for a mask that is switched off, so flags of 0 mean an enabled one.
constexpr std::uint32_t kVectorMaskDisabled = 4;

}  // namespace

std::optional<Bytes> vector_mask_block(const photodoc::DivuzDocument& document, const photodoc::Layer& layer) {
  if (!layer.vectorMaskPathId || layer.vectorMaskPathId->empty()) return std::nullopt;
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(document.paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, *layer.vectorMaskPathId);
  if (record == nullptr) return std::nullopt;
  photodoc::PathResource path;
  path.subpaths = photodoc::parse_path_geometry(record->data);
  if (path.subpaths.empty()) return std::nullopt;
  Bytes data;
  platform::append_be32(&data, kVectorMaskVersion);
  platform::append_be32(&data, layer.vectorMaskEnabled ? 0 : kVectorMaskDisabled);
  // The canvas height and width used here are what attach_vector_masks hands to the decoder as
  // well; the two calls must agree.
  const Bytes records_data = encode_path_records(path, document.height, document.width);
  data.insert(data.end(), records_data.begin(), records_data.end());
  return data;
}

void attach_vector_masks(photodoc::DivuzDocument& document, const LayrCrossRef& cross_ref) {
  std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(document.paths_svg);
  std::string added;
  // Entry i of both lists belongs to the same layer; the shorter list ends the walk.
  for (std::size_t i = 0; i < cross_ref.vector_masks.size() && i < cross_ref.ids.size(); ++i) {
    const Bytes& block = cross_ref.vector_masks[i];
    // Eight bytes are the version and the flags. A shorter block, or one whose layer is not found,
    // is passed over.
    photodoc::Layer* layer = block.size() >= 8 ? document.layers.find(cross_ref.ids[i]) : nullptr;
    if (layer == nullptr) continue;
    ByteReader r(block.data(), block.size());
    if (r.read_u32() != kVectorMaskVersion) continue;
    const std::uint32_t flags = r.read_u32();
    const std::string data =
        photodoc::path_geometry_data(read_path_records(r, document.height, document.width).subpaths);
    if (data.empty()) continue;
    layer->vectorMaskEnabled = (flags & kVectorMaskDisabled) == 0;
    // This program writes the path a mask names among the saved paths too:
    // the mask names that path again, so the paths stay as they were.
    const auto same = std::find_if(records.begin(), records.end(),
                                   [&](const photodoc::PathRecord& saved) { return saved.data == data; });
    // The comparison is on the exact path text. The list also holds paths added in earlier rounds,
    // so two layers with one outline end up naming one path.
    if (same != records.end()) {
      layer->vectorMaskPathId = same->id;
      continue;
    }
    photodoc::PathRecord record{photodoc::next_path_id(records), layer->name + " Vector Mask",
                                photodoc::vector_mask_kind(layer->id), data};
    layer->vectorMaskPathId = record.id;
    added += photodoc::path_element_markup(record);
    // The list must grow with each added path, since both the next id and the search for an equal
    // outline are taken from it.
    records.push_back(std::move(record));
  }
  if (added.empty()) return;
  // Into the first svg element, beside what the paths text holds already.
  if (document.paths_svg.empty()) document.paths_svg = photodoc::empty_paths_scene();
  // Inserting before the last closing tag keeps the text already there; without such a tag the
  // whole text is written anew from the records.
  const std::size_t end = document.paths_svg.rfind("</svg>");
  if (end == std::string::npos) {
    document.paths_svg = photodoc::paths_scene_markup(records);
  } else {
    document.paths_svg.insert(end, added);
  }
}

bool bake_vector_mask(const photodoc::DivuzDocument& document, const photodoc::Layer& layer, LayerRaster& raster) {
  if (!layer.vectorMaskPathId || layer.vectorMaskPathId->empty() || !layer.vectorMaskEnabled) return true;
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(document.paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, *layer.vectorMaskPathId);
  svgscene::PathData path;
  // Without a path to draw there is no mask to apply, so the raster stays unchanged and the call
  // succeeds.
  if (record == nullptr || !photodoc::path_from_path_data(record->data, &path)) return true;
  const IRect canvas{0, 0, document.height, document.width};
  if (canvas.width() > photodoc::kMaxCoverageColumns) return false;
  Plane8 coverage;
  if (!photodoc::rasterize_path(path, canvas.height(), canvas.width(), {}, &coverage)) {
    // A shape without area hides everything.
    coverage = Plane8::allocate(canvas.height(), canvas.width(), 0);
    if (!coverage.has_data()) return false;
  }
  // A disabled layer mask is left out of the product, because the mask stored below is enabled and
  // would bring it back into effect.
  const photodoc::LayerMask* own = layer.mask && layer.mask->enabled && layer.mask->plane.has_data() ? &*layer.mask
                                                                                                      : nullptr;
  if (own) {
    const IRect& b = own->bounds;
    platform::parallel_for(0, canvas.height(), [&](int first, int last) {
      for (std::int32_t y = first; y < last; ++y) {
        std::uint8_t* row = coverage.row(y);
        const bool inside = y >= b.top && y < b.bottom;
        const std::uint8_t* m = inside ? own->plane.row(y - b.top) : nullptr;
        for (std::int32_t x = 0; x < canvas.width(); ++x) {
          // Outside its bounds the layer's mask counts as its default value: 255 there keeps the
          // coverage, 0 clears it.
          const std::uint8_t v = m && x >= b.left && x < b.right ? m[x - b.left] : own->default_value;
          row[x] = mul255(row[x], v);
        }
      }
    }, 16);
  }
  if (layer.shapeFill && layer.is_pixel()) {
    const auto fill = fill_samples(document.mode, *layer.shapeFill);
    // Runs before the mask is stored, so a failure here still leaves the raster unchanged.
    if (fill && !fill_under_content(canvas, *fill, raster)) return false;
  }
  photodoc::LayerMask mask;
  mask.bounds = canvas;
  mask.plane = std::move(coverage);
  mask.enabled = true;
  mask.linked = layer.mask ? layer.mask->linked : true;
  mask.default_value = 0;
  raster.mask = std::move(mask);
  return true;
}

}  // namespace phototiff
