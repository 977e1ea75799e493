/*
 * Renders an SVG to pixels, whole and in pieces, and hands them to the PSD and TIFF writers. PSD
 * and layered TIFF share one path: the whole picture is rendered and flattened, the SVG is split
 * by layer or object, and the pieces are rendered in parallel within a memory budget. When there
 * are no pieces or the budget is passed, one opaque layer stands for the picture. Multi-page TIFF
 * takes a separate path, with a full render of each visible piece as the writer asks for it and no
 * budget.
 */
#include "SkiaBridge/WexoArtworkLayers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "SkiaBridge/WexoSkiaExport.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-formats/assembly/layer_svg_splitter.h"

namespace skiabridge {

namespace {

using phototiff::WexoLayerSVGSplitter;
using phototiff::WexoPSDLayerBitmap;

constexpr const char* kBudgetNotice =
    "The artwork's layers need more memory than an export may take, so it was written flattened.";

// `svg` points into the splitter's results, which must outlive every Piece made from them.
struct Piece {
  std::string name;
  bool visible = true;
  double opacity = 1;
  const std::string* svg = nullptr;
};

// The piece's pixels (a window of the picture at `box`) cut to the rows and
// columns it draws in; a piece that draws nothing keeps no pixels.
void crop_into(const std::vector<std::uint8_t>& rgba, const svgexport::PixelBox& box, WexoPSDLayerBitmap& layer) {
  const std::int32_t width = box.width, height = box.height;
  // The bounds start inverted, so the first pixel with any alpha sets all four, and `right` stays
  // -1 when there is none. With pixels at (1,0) and (2,1) in a window placed at (10,20), left is
  // 1, right 2, top 0 and bottom 1, which gives a 2 by 2 box at (11,20) and 16 bytes.
  std::int32_t left = width, right = -1, top = height, bottom = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (std::int32_t x = 0; x < width; ++x) {
      if (row[static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    layer.box = WexoPSDLayerBitmap::Box{};
    layer.rgba.clear();
    return;
  }
  const std::int32_t w = right - left + 1;
  const std::int32_t h = bottom - top + 1;
  // The box is moved back to canvas coordinates, while the pixels are packed to the new width.
  layer.box = WexoPSDLayerBitmap::Box{box.x + left, box.y + top, w, h};
  layer.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* from =
        rgba.data() + (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(left)) * 4;
    std::copy_n(from, static_cast<std::size_t>(w) * 4, layer.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4);
  }
}

// Renders each piece over only what it draws, the pieces spread over the
// worker pool, keeping each cropped; none when the budget would be passed
// (the caller goes flat).
std::optional<std::vector<WexoPSDLayerBitmap>> render_pieces(const std::vector<Piece>& pieces, std::int32_t width,
                                                             std::int32_t height, double dpi,
                                                             const std::string& base_dir, std::uint64_t budget) {
  // Four bytes a pixel, counted in 64 bits so that large canvases do not overflow. A 1000 by 1000
  // canvas with 8 workers reserves 32,000,000 bytes before any piece is kept.
  const std::uint64_t canvas = std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // Each worker may hold up to one full canvas while a piece renders,
  // besides what is kept.
  const std::uint64_t in_flight = canvas * static_cast<std::uint64_t>(std::max(1, platform::worker_count()));
  if (in_flight > budget) return std::nullopt;
  std::atomic<std::uint64_t> kept{0};
  std::atomic<bool> over{false};
  // Sized up front, so each worker writes only the entries of its own indices and needs no lock,
  // and the layers keep the order of the pieces whichever finishes first.
  std::vector<WexoPSDLayerBitmap> layers(pieces.size());
  const int count = static_cast<int>(pieces.size());
  platform::parallel_bands(count, platform::bands_of_length(count, 1), [&](int first, int last) {
    // A relaxed read is enough here: the flag only saves work, and a piece started late does no
    // harm because the result is dropped anyway.
    for (int i = first; i < last && !over.load(std::memory_order_relaxed); ++i) {
      const Piece& piece = pieces[static_cast<std::size_t>(i)];
      WexoPSDLayerBitmap& layer = layers[static_cast<std::size_t>(i)];
      layer.name = piece.name;
      layer.visible = piece.visible;
      layer.opacity = piece.opacity;
      svgexport::PixelBox box;
      std::int32_t w = 0;
      std::int32_t h = 0;
      const std::optional<WexoSkiaExport::Bytes> rgba =
          WexoSkiaExport::drawnRGBAForSVG(*piece.svg, dpi, &box, &w, &h, base_dir);
      // A piece that fails to render, or whose canvas differs in size from the whole picture,
      // becomes an empty layer. It keeps its name, visibility and opacity, so the number of layers
      // still matches the pieces.
      if (rgba && w == width && h == height && !box.empty()) {
        crop_into(*rgba, box, layer);
      } else {
        layer.box = WexoPSDLayerBitmap::Box{};
      }
      // fetch_add returns the sum before this layer, so the same amount is added again to get the
      // sum with it. Empty layers count too, through their struct and name. With a budget of
      // 100,000,000 and 32,000,000 in flight, kept layers may reach 68,000,000.
      const std::uint64_t total = kept.fetch_add(layer.rgba.size() + sizeof(WexoPSDLayerBitmap) + layer.name.size()) +
                                  layer.rgba.size() + sizeof(WexoPSDLayerBitmap) + layer.name.size();
      if (total + in_flight > budget) over.store(true);
    }
  });
  if (over.load()) return std::nullopt;
  return layers;
}

}  // namespace

// Blends straight, not premultiplied, colour over white and rounds down. A value of 100 at alpha
// 128 gives (12800 + 32385) / 255 = 177; alpha 0 gives 255 and alpha 255 leaves the value as it
// is.
std::vector<std::uint8_t> WexoArtworkLayerRenderer::flattenOnWhite(const std::vector<std::uint8_t>& rgba,
                                                                   std::int32_t width, std::int32_t height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned a = rgba[i * 4 + 3];
    for (std::size_t c = 0; c < 3; ++c)
      rgb[i * 3 + c] = static_cast<std::uint8_t>((rgba[i * 4 + c] * a + 255 * (255 - a)) / 255);
  }
  return rgb;
}

// Expects three bytes a pixel, as flattenOnWhite makes them, and adds full alpha to each.
std::vector<WexoPSDLayerBitmap> WexoArtworkLayerRenderer::flattenedLayerBitmaps(std::int32_t width,
                                                                               std::int32_t height,
                                                                               const std::vector<std::uint8_t>& rgb) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  WexoPSDLayerBitmap layer;
  layer.name = "Background";
  layer.rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::copy_n(rgb.data() + i * 3, 3, layer.rgba.data() + i * 4);
    layer.rgba[i * 4 + 3] = 255;
  }
  std::vector<WexoPSDLayerBitmap> layers;
  layers.push_back(std::move(layer));
  return layers;
}

// `layers` stays unset only when the whole picture cannot be rendered; past that point it is
// filled with pieces or with the flat layer. Callers rely on this to tell a failed render.
WexoArtworkLayers WexoArtworkLayerRenderer::renderArtworkLayers(const std::string& svg, WexoTIFFLayerMode mode,
                                                                double dpi, const std::string& base_dir,
                                                                std::uint64_t budget) {
  WexoArtworkLayers out;
  std::int32_t width = 0;
  std::int32_t height = 0;
  {
    // The block frees the full RGBA picture before the pieces are rendered, leaving just the
    // smaller RGB composite in memory. The width and height found here are the size each piece
    // must match.
    std::optional<WexoSkiaExport::Bytes> whole = WexoSkiaExport::rgbaForSVG(svg, dpi, &width, &height, base_dir);
    if (!whole) return out;
    out.composite = flattenOnWhite(*whole, width, height);
  }
  out.width = width;
  out.height = height;

  // Declared outside the lambdas because the lists they return point into these strings. Each
  // split is made when first needed, so a mode that is content with its first choice skips the
  // other.
  std::optional<std::vector<WexoLayerSVGSplitter::LayerPiece>> layer_pieces;
  std::optional<std::vector<WexoLayerSVGSplitter::ObjectPiece>> object_pieces;
  const auto layer_list = [&] {
    if (!layer_pieces) layer_pieces = WexoLayerSVGSplitter::splitByLayer(svg);
    std::vector<Piece> list;
    if (layer_pieces)
      for (const auto& p : *layer_pieces) list.push_back({p.name, p.visible, p.opacity, &p.renderSVG});
    return list;
  };
  const auto object_list = [&] {
    if (!object_pieces) object_pieces = WexoLayerSVGSplitter::splitByObject(svg);
    std::vector<Piece> list;
    if (object_pieces)
      for (const auto& p : *object_pieces) list.push_back({p.name, p.visible, p.opacity, &p.renderSVG});
    return list;
  };

  std::vector<Piece> chosen;
  // Objects give way to layers only when there are none. Layers give way to objects when there are
  // fewer than two layers and at least two objects: one layer with five objects gives five pieces,
  // one layer with one object keeps the layer. Any other mode chooses nothing and ends up flat.
  if (mode == WexoTIFFLayerMode::perObject) {
    chosen = object_list();
    if (chosen.empty()) chosen = layer_list();
  } else if (mode == WexoTIFFLayerMode::perLayer) {
    chosen = layer_list();
    if (chosen.size() < 2) {
      std::vector<Piece> objects = object_list();
      if (objects.size() >= 2) chosen = std::move(objects);
    }
  }
  if (!chosen.empty()) {
    if (std::optional<std::vector<WexoPSDLayerBitmap>> layers =
            render_pieces(chosen, width, height, dpi, base_dir, budget)) {
      out.layers = std::move(*layers);
      return out;
    }
    // render_pieces gives nothing only for the budget, so this notice is not set when flattening
    // was asked for or the SVG had no pieces.
    out.notice = kBudgetNotice;
  }
  out.layers = flattenedLayerBitmaps(width, height, out.composite);
  return out;
}

std::optional<std::vector<std::uint8_t>> WexoArtworkLayerRenderer::buildArtworkPSD(
    const std::string& svg, WexoTIFFLayerMode mode, double dpi, const std::string& base_dir, std::string* error,
    std::string* notice, std::uint64_t budget) {
  WexoArtworkLayers art = renderArtworkLayers(svg, mode, dpi, base_dir, budget);
  // Written before the checks below, so the caller gets it on failure too, and an empty notice
  // replaces any older text.
  if (notice != nullptr) *notice = art.notice;
  if (!art.layers) {
    platform::set_error(error, "Native rendering failed while exporting the composite.");
    return std::nullopt;
  }
  if (art.layers->empty()) {
    platform::set_error(error, "There is no artwork to export to PSD.");
    return std::nullopt;
  }
  std::string why;
  std::optional<std::vector<std::uint8_t>> psd =
      phototiff::assemblePSD(art.width, art.height, *art.layers, art.composite, &why);
  if (!psd) platform::set_error(error, "Could not assemble the PSD file. " + why);
  return psd;
}

// Follows the PSD path but has no error text: an empty result is all the caller learns of a failed
// render. The composite is not passed on, as the writer takes only the layers.
std::optional<std::vector<std::uint8_t>> WexoArtworkLayerRenderer::assembleLayeredTIFF(
    const std::string& svg, WexoTIFFLayerMode mode, double dpi, const std::string& base_dir, std::string* notice,
    std::uint64_t budget) {
  WexoArtworkLayers art = renderArtworkLayers(svg, mode, dpi, base_dir, budget);
  if (notice != nullptr) *notice = art.notice;
  if (!art.layers || art.layers->empty()) return std::nullopt;
  return phototiff::writeLayeredTIFF(art.width, art.height, *art.layers, dpi);
}

// Hidden pieces are dropped before counting, while renderArtworkLayers keeps them marked as
// hidden. By layer, three layers with one visible and four visible objects therefore give the four
// objects. An empty result means the SVG should be used whole.
std::vector<std::string> WexoArtworkLayerRenderer::piecesForMode(const std::string& svg, WexoTIFFLayerMode mode) {
  std::vector<std::string> out;
  if (mode == WexoTIFFLayerMode::flatten) return out;
  std::vector<std::string> visible_layers;
  if (auto layers = WexoLayerSVGSplitter::splitByLayer(svg))
    for (auto& p : *layers)
      if (p.visible) visible_layers.push_back(std::move(p.renderSVG));
  std::vector<std::string> objects;
  if (auto pieces = WexoLayerSVGSplitter::splitByObject(svg))
    for (auto& p : *pieces)
      if (p.visible) objects.push_back(std::move(p.renderSVG));
  if (mode == WexoTIFFLayerMode::perObject) return !objects.empty() ? objects : visible_layers;
  if (visible_layers.size() > 1) return visible_layers;
  if (objects.size() > 1) return objects;
  return visible_layers;
}

std::optional<std::vector<std::uint8_t>> WexoArtworkLayerRenderer::assembleMultipageTIFF(
    const std::string& svg, WexoTIFFLayerMode mode, double dpi, const std::string& base_dir, std::string* error,
    std::int32_t* pages) {
  std::vector<std::string> pieces = piecesForMode(svg, mode);
  if (pieces.empty()) pieces.push_back(svg);
  std::size_t written = 0;
  std::string why;
  // Pages are rendered inside the callback, when the writer calls for them, rather than all
  // beforehand. Each takes its size from its own render.
  std::optional<std::vector<std::uint8_t>> tiff = phototiff::multiPageTIFFData(
      pieces.size(),
      [&](std::size_t i, phototiff::WexoTIFFPage& page, std::string* failure) {
        std::optional<WexoSkiaExport::Bytes> rgba =
            WexoSkiaExport::rgbaForSVG(pieces[i], dpi, &page.width, &page.height, base_dir);
        if (!rgba) {
          platform::set_error(failure, "Native TIFF rendering failed.");
          return false;
        }
        page.rgba = std::move(*rgba);
        return true;
      },
      dpi, &why, &written);
  // Set on failure as well, from the count the writer reported.
  if (pages != nullptr) *pages = static_cast<std::int32_t>(written);
  if (!tiff) {
    // The comparison depends on the exact text set in the callback above, so the two must change
    // together. Other reasons are replaced by the general message.
    platform::set_error(error, why == "Native TIFF rendering failed." ? why : "Could not assemble the layered TIFF.");
    return std::nullopt;
  }
  return tiff;
}

}  // namespace skiabridge
