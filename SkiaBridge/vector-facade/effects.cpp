// Markers, filter effects and Object Mosaic of the master.

#include "SkiaBridge/vector-facade/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/markers.h"
#include "vector-engine/effects/filter_effects.h"
#include "vector-engine/effects/image_sampling.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/objects/object_mosaic.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using svgscene::Node;
using json = nlohmann::json;

// The "id" of each node, in order; none when one is missing or empty.
std::optional<std::vector<std::string>> element_ids_of(const svgscene::Scene& scene,
                                                       const std::vector<std::uint64_t>& ids) {
  // Entry i of the result belongs to entry i of `ids`, and one node without an id empties the
  // whole answer, so a caller can never pair a name with the wrong node or go on with part of a
  // selection.
  std::vector<std::string> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr) return std::nullopt;
    std::string element_id = node->attr("id");
    if (element_id.empty()) return std::nullopt;
    out.push_back(std::move(element_id));
  }
  return out;
}

// The filter each node's own effect uses: `filter_id` of its "id", in
// order; none when a node has no id.
std::optional<std::vector<std::string>> filter_ids_of(const svgscene::Scene& scene,
                                                      const std::vector<std::uint64_t>& ids,
                                                      std::string (*filter_id)(std::string_view)) {
  // Keeps the order and length of `ids`, because the engine commands receive both lists side by
  // side. For an element "a", passing wexo_drop_shadow_filter_id yields "wexo_dropshadow_a".
  const std::optional<std::vector<std::string>> element_ids = element_ids_of(scene, ids);
  if (!element_ids) return std::nullopt;
  std::vector<std::string> filter_ids;
  for (const std::string& id : *element_ids) filter_ids.push_back(filter_id(id));
  return filter_ids;
}

// All eight keys exist from the start, so each early return of imageFilterSettings hands back an
// object of the same shape.
json default_image_filter_settings() {
  return json{{"active", 0}, {"grayscale", 0}, {"sepia", 0},      {"invert", 0},
              {"brightness", 0}, {"contrast", 0}, {"saturation", 0}, {"blur", 0}};
}

// The first named element a mosaic can be made of.
std::uint64_t mosaic_source(const svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  // Takes the first element for which mosaic_size gives an answer, in the order of `ids`, so other
  // elements ahead of the image are passed over. 0 stands for no source, and both mosaic methods
  // test for it before they look the node up.
  for (std::uint64_t id : ids) {
    if (svgscene::mosaic_size(scene, id)) return id;
  }
  return 0;
}

// Eight characters hold "#", six digits and the closing zero. The masks keep each channel to two
// digits, without which a larger value would be cut off by the buffer: 255, 128, 0 gives
// "#ff8000".
std::string hex_colour(std::int32_t r, std::int32_t g, std::int32_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r & 0xFF, g & 0xFF, b & 0xFF);
  return text;
}

}  // namespace

// The three name functions tie a filter to its element by name alone. imageFilterSettings finds a
// filter again through the same function that named it, so changing a prefix or suffix cuts
// existing documents off from their filters.
std::string wexo_blur_filter_id(std::string_view element_id) { return std::string(element_id) + "_blur"; }
std::string wexo_drop_shadow_filter_id(std::string_view element_id) {
  return "wexo_dropshadow_" + std::string(element_id);
}
std::string wexo_image_filter_id(std::string_view element_id) { return "wexo_imgfx_" + std::string(element_id); }

// Asked anew on each call and possibly null, so every public method tests it before doing anything
// else.
svgscene::Scene* VectorEffects::master() const { return session_.masterScene(); }

bool VectorEffects::setMarker(const std::vector<std::string>& nids, std::optional<std::string_view> pos,
                              std::optional<std::string_view> type, double scale) {
  // A missing position or type is refused here, unlike an unknown text, which falls through to the
  // end position or the arrow below.
  if (!pos || !type || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    const std::int32_t position = *pos == "start" ? 0 : *pos == "mid" ? 1 : 2;
    // An empty spec is how "none" reaches set_marker. Otherwise the first field is 1 for a circle
    // and 0 for any other type, so "circle" at "mid" is sent as position 1 with kind 1.
    std::optional<svgscene::MarkerSpec> spec;
    if (*type != "none") spec = svgscene::MarkerSpec{*type == "circle" ? 1 : 0, "", scale};
    return svgscene::set_marker(*master(), ids, position, spec).ok;
  });
}

bool VectorEffects::setMarkerScale(const std::vector<std::string>& nids, double percent) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // The engine is asked only when at least one nid was resolved; an empty selection answers
    // false.
    return !ids.empty() && svgscene::set_marker_scale(*master(), ids, percent).ok;
  });
}

bool VectorEffects::setBlur(const std::vector<std::string>& nids, double std_deviation) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    // Only the front element counts. If it has no id the call is refused, even when a later
    // element of the selection has one, because the filter's name is built from that id.
    const Node* first = master()->find(ids.front());
    const std::string element_id = first != nullptr ? first->attr("id") : std::string();
    if (element_id.empty()) return false;
    return svgscene::set_blur(*master(), ids.front(), wexo_blur_filter_id(element_id), std_deviation).ok;
  });
}

bool VectorEffects::dropShadow(const std::vector<std::string>& nids, double dx, double dy, double blur,
                               std::optional<std::string_view> color, double opacity, bool remove) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    // All names are worked out before the engine is called, so one element without an id refuses
    // the whole selection before anything is written.
    const std::optional<std::vector<std::string>> filter_ids = filter_ids_of(*master(), ids, wexo_drop_shadow_filter_id);
    if (!filter_ids) return false;
    const svgscene::DropShadowParams params{dx, dy, blur, color ? std::string(*color) : "#000000", opacity, remove};
    return svgscene::drop_shadow(*master(), ids, params, *filter_ids).ok;
  });
}

bool VectorEffects::imageFilter(const std::vector<std::string>& nids, bool grayscale, bool sepia, bool invert,
                                double brightness, double contrast, double saturation, double blur, bool remove) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    // Same all-or-nothing rule as in dropShadow, but with a name of its own, so an element's image
    // effects and its drop shadow are separate filters.
    const std::optional<std::vector<std::string>> filter_ids = filter_ids_of(*master(), ids, wexo_image_filter_id);
    if (!filter_ids) return false;
    const svgscene::ImageEffectsParams params{grayscale, sepia, invert, brightness, contrast, saturation, blur, remove};
    return svgscene::image_filter(*master(), ids, params, *filter_ids).ok;
  });
}

json VectorEffects::imageFilterSettings(const std::vector<std::string>& nids) const {
  // Doubles as the answer for every refusal below: no master, no element, no id, no filter or
  // unreadable data all give the zeros.
  json settings = default_image_filter_settings();
  if (master() == nullptr) return settings;
  return wexo_guarded(settings, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    const Node* first = ids.empty() ? nullptr : master()->find(ids.front());
    const std::string element_id = first != nullptr ? first->attr("id") : std::string();
    if (element_id.empty()) return settings;
    const std::string filter_id = wexo_image_filter_id(element_id);
    // A filter that merely exists in the document is not enough. The element's own filter
    // attribute has to mention it, so a definition left behind after the effect was taken off
    // reads as no effect.
    if (first->attr("filter").find("#" + filter_id) == std::string::npos) return settings;
    const Node* filter = svgscene::find_element_by_id(master()->root, filter_id);
    const std::string stored = filter != nullptr ? filter->attr("data-wexo-imgfx") : std::string();
    if (stored.empty()) return settings;
    // With exceptions switched off, broken text parses to a discarded value, which is no object,
    // so the next line answers the defaults instead of throwing.
    const json parsed = json::parse(stored, nullptr, false);
    if (!parsed.is_object()) return settings;
    // Set as soon as readable data is found, whatever the values, so a filter whose settings are
    // all 0 still counts as active.
    settings["active"] = 1;
    for (const char* key : {"grayscale", "sepia", "invert", "brightness", "contrast", "saturation", "blur"}) {
      const auto it = parsed.find(key);
      // Values are copied with their stored type, so a flag saved as a boolean comes back as true
      // rather than 1. Missing keys and other types leave the 0 in place.
      if (it != parsed.end() && (it->is_number() || it->is_boolean())) settings[key] = *it;
    }
    return settings;
  });
}

std::optional<VectorEffects::MosaicTarget> VectorEffects::mosaicTarget(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<MosaicTarget>>(std::nullopt, [&]() -> std::optional<MosaicTarget> {
    const std::uint64_t image = mosaic_source(*master(), wexo_node_ids_for_nids(*master(), nids));
    if (image == 0) return std::nullopt;
    const svgscene::Rect box = svgscene::mosaic_target(*master()->find(image));
    const svgscene::Mat3 world = svgscene::world_transform(*master(), image);
    // Collects the four corners after the world transform, so the answer is the upright box around
    // the placed image. A 100 by 100 image turned by 45 degrees measures about 141.4 each way.
    svgscene::Rect placed;
    for (svgscene::Point corner : {svgscene::Point{box.x0, box.y0}, svgscene::Point{box.x1, box.y0},
                                   svgscene::Point{box.x0, box.y1}, svgscene::Point{box.x1, box.y1}}) {
      placed.add(world.apply(corner));
    }
    if (placed.empty()) return std::nullopt;
    return MosaicTarget{placed.x1 - placed.x0, placed.y1 - placed.y0};
  });
}

std::vector<std::string> VectorEffects::objectMosaic(const std::vector<std::string>& nids, std::int64_t tiles_wide,
                                                     std::int64_t tiles_high, double spacing_x, double spacing_y,
                                                     bool grayscale, bool delete_raster,
                                                     const std::string& base_folder) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    svgscene::Scene& scene = *master();
    const std::uint64_t image = mosaic_source(scene, wexo_node_ids_for_nids(scene, nids));
    if (image == 0) return {};
    // Clamped while still 64 bits wide, since narrowing first could turn a huge count into an
    // arbitrary one. 0 becomes 1 and 500 becomes 100, which also keeps the divisions below away
    // from zero and the grid at 10,000 tiles or fewer.
    const auto nx = std::int32_t(std::clamp<std::int64_t>(tiles_wide, 1, 100));
    const auto ny = std::int32_t(std::clamp<std::int64_t>(tiles_high, 1, 100));
    // This reference points into the scene, so it is read only before object_mosaic changes the
    // tree.
    const Node& node = *scene.find(image);
    const svgscene::Rect box = svgscene::mosaic_target(node);
    if (box.empty()) return {};
    const double gx = spacing_x > 0 ? spacing_x : 0, gy = spacing_y > 0 ? spacing_y : 0;
    // The gaps between tiles come off first and the rest is shared out. A box 100 wide with 4
    // tiles and a gap of 4 gives (100 - 12) / 4 = 22; the tiles start at 0, 26, 52 and 78, and the
    // last ends exactly at 100.
    const double tw = (box.x1 - box.x0 - gx * (nx - 1)) / nx, th = (box.y1 - box.y0 - gy * (ny - 1)) / ny;
    // Gaps can use up the whole box: 11 tiles with a gap of 10 across 100 leave 0. Written as a
    // negated test so that NaN is refused too.
    if (!(tw > 0) || !(th > 0)) return {};
    // One picture and one mapping for every tile.
    const svgscene::BitmapRef bitmap = svgscene::image_bitmap(node, base_folder);
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return {};
    // Every pixel of a cell counts, so a tile is the cell's box average
    // (sampling every few pixels let one stray pixel column decide a tile).
    const std::int32_t density = std::max({bitmap->width / nx, bitmap->height / ny, std::int32_t{0}}) + 2;
    const svgscene::Mat3 world = svgscene::world_transform(scene, image);
    const svgscene::ImageMapping mapping = svgscene::image_pixel_mapping(scene.root, node, base_folder);
    std::vector<std::string> colours;
    colours.reserve(std::size_t(nx) * std::size_t(ny));
    // Row by row, so the colour of column i in row j sits at index j * nx + i of the list given to
    // the engine.
    for (std::int32_t j = 0; j < ny; ++j) {
      for (std::int32_t i = 0; i < nx; ++i) {
        // The tile is laid out in the image's own coordinates and then transformed, so the sampled
        // area turns and skews with the picture.
        const svgscene::PathData tile = svgscene::transform_path(
            svgscene::rounded_rect_path(box.x0 + i * (tw + gx), box.y0 + j * (th + gy), tw, th, 0, 0), world);
        // The density follows the larger cell side in bitmap pixels: a 1000 by 600 picture in 10
        // by 10 tiles gives max(100, 60) + 2 = 102.
        const svgscene::ColorSample mean = svgscene::average_bitmap_color(*bitmap, mapping, tile, false, density);
        if (!mean.ok) {
          // An empty text holds the place of a tile without a colour. Leaving it out would shift
          // every later colour by one tile.
          colours.emplace_back();
          continue;
        }
        double r = mean.r, g = mean.g, b = mean.b;
        // The weights add up to 1, so white stays white and no grey leaves the range. Pure red
        // gives 0.2126 * 255 = 54.2, which is written as "#363636".
        if (grayscale) r = g = b = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        auto channel = [](double v) { return std::int32_t(std::clamp(std::lround(v), 0L, 255L)); };
        colours.push_back(hex_colour(channel(r), channel(g), channel(b)));
      }
    }
    svgscene::MosaicOptions options{nx, ny, spacing_x, spacing_y, delete_raster};
    const svgscene::MosaicResult result =
        svgscene::object_mosaic(scene, image, options, colours, svgscene::id_source(svgscene::make_id_allocator(scene)));
    if (!result.ok || result.ids.empty()) return {};
    // Only the first id of the result is answered, turned into its nid; the caller gets one
    // element to select however many tiles were made.
    return nids_array(scene, {result.ids.front()});
  });
}

}  // namespace skiabridge
