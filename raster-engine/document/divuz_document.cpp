/*
 * Builds new documents and answers questions about their layers, selection and channels. A new
 * document is made in order: size check, palette, planes, then insertion into the layer tree,
 * whose returned id becomes the active layer. The lookups hand out raw pointers to layers the tree
 * owns, and cast to PixelLayer only after is_pixel() has confirmed the kind.
 */
#include "raster-engine/document/divuz_document.h"

#include <atomic>

namespace photodoc {

namespace {

std::atomic<std::uint64_t> g_document_serial{0};

}  // namespace

// fetch_add returns the old value, so one is added to match the stored count. The atomic step
// keeps serials distinct even when documents are constructed on several threads.
std::uint64_t next_document_serial() { return g_document_serial.fetch_add(1, std::memory_order_acq_rel) + 1; }

DivuzDocument::DivuzDocument() : serial(next_document_serial()) {}

// Members go in reverse order of declaration, which ends with the layer tree.
DivuzDocument::~DivuzDocument() = default;

std::unique_ptr<DivuzDocument> DivuzDocument::create(Mode mode, std::int32_t height, std::int32_t width,
                                                     bool transparent, double dpi) {
  if (height < 1 || height > kMaxDocumentHeight || width < 1 || width > kMaxDocumentWidth) return nullptr;
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = height;
  doc->width = width;
  // The comparison is false for NaN too, so that also gives 72.
  doc->dpi = dpi > 0 ? dpi : 72;
  // The palette must be set before the planes are filled, because an Indexed background looks up
  // its white here: in the grey ramp entry 255 has the largest sum, 765.
  ColorTable::identity(&doc->color_table);

  const std::int32_t modal_count = mode_plane_count(mode);
  // Modes without a fixed plane count start with a single plane.
  const std::int32_t count = modal_count > 0 ? modal_count : 1;
  const IRect canvas{0, 0, height, width};
  auto layer = std::make_unique<PixelLayer>();
  // Bitmap and Indexed ignore the transparency request, since validate rejects alpha in those
  // modes.
  if (transparent && mode != Mode::Bitmap && mode != Mode::Indexed) {
    layer->name = "Layer 1";
    if (!layer->allocate_planes(canvas, count, true, 0, 0)) return nullptr;
  } else {
    layer->name = "Background";
    layer->background = true;
    if (!layer->allocate_planes(canvas, count, false, 0, 0)) return nullptr;
    for (std::int32_t i = 0; i < count; ++i)
      layer->planes[static_cast<std::size_t>(i)].fill(background_fill_value(mode, i, doc->color_table));
  }
  doc->active_layer = doc->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
  return doc;
}

PixelLayer* DivuzDocument::background_layer() {
  if (layers.roots.empty()) return nullptr;
  // Roots are ordered from bottom to top, so the front one is the lowest.
  Layer* bottom = layers.roots.front().get();
  if (!bottom->is_pixel()) return nullptr;
  auto* pixel = static_cast<PixelLayer*>(bottom);
  return pixel->background ? pixel : nullptr;
}

PixelLayer* DivuzDocument::active_pixel_layer() {
  if (active_layer == 0) return nullptr;
  Layer* layer = layers.find(active_layer);
  return layer != nullptr && layer->is_pixel() ? static_cast<PixelLayer*>(layer) : nullptr;
}

PixelLayer* DivuzDocument::single_pixel_layer() {
  if (layers.roots.size() != 1 || !layers.roots.front()->is_pixel()) return nullptr;
  return static_cast<PixelLayer*>(layers.roots.front().get());
}

std::uint8_t DivuzDocument::selection_value_at(std::int32_t row, std::int32_t col) const {
  if (row < 0 || col < 0 || row >= height || col >= width) return 0;
  return photodoc::selection_value_at(selection, row, col);
}

IRect DivuzDocument::selection_bounds() const { return selection.bounds.empty() ? IRect{} : selection.bounds; }

std::int32_t quick_mask_channel_index(const DivuzDocument& document) {
  for (std::size_t i = 0; i < document.alpha_channels.size(); ++i) {
    const AlphaChannel& channel = document.alpha_channels[i];
    // A flagged channel without pixel data is passed over, so a later usable one can still be
    // found.
    if (channel.quick_mask && channel.plane.has_data()) return static_cast<std::int32_t>(i);
  }
  return -1;
}


std::uint8_t background_fill_value(Mode mode, std::int32_t channel, const ColorTable& table) {
  switch (mode) {
    case Mode::Lab:
      // Lab white is full lightness in channel 0 with both colour channels at their neutral
      // middle, 128.
      return channel == 0 ? 255 : 128;
    case Mode::Indexed:
      // Indexed planes hold palette positions, so white is an index here and not an intensity.
      return table.brightest_index();
    default:
      return 255;
  }
}

PixelLayer* add_empty_pixel_layer(DivuzDocument& document, const std::string& name, const IRect& rect,
                                  std::uint64_t reference_id) {
  if (document.mode == Mode::Bitmap || document.mode == Mode::Indexed) return nullptr;
  const IRect bounds = rect.empty() ? IRect{0, 0, document.height, document.width} : rect;
  std::int32_t count = mode_plane_count(document.mode);
  // Multichannel takes its plane count from the Background, so that the new layer matches it;
  // without one it gets a single plane.
  if (document.mode == Mode::Multichannel || count == 0) {
    const PixelLayer* background = document.background_layer();
    count = background != nullptr && !background->planes.empty() ? static_cast<std::int32_t>(background->planes.size())
                                                                   : 1;
  }
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  if (!layer->allocate_planes(bounds, count, true, 0, 0)) return nullptr;
  PixelLayer* added = layer.get();

  std::uint64_t parent_id = 0;
  std::int32_t index = -1;
  if (reference_id != 0) {
    if (LayerStack::Location at = document.layers.locate(reference_id)) {
      parent_id = at.parent != nullptr ? at.parent->id : 0;
      // One past the reference in the same parent: a reference at index 2 of a group puts the new
      // layer at index 3 of that group.
      index = at.index + 1;
    }
  }
  std::unique_ptr<Layer> owned = std::move(layer);
  // An id of 0 means the insertion failed; `added` is then withheld, as the tree does not own that
  // layer.
  return document.layers.insert(owned, parent_id, index) != 0 ? added : nullptr;
}

}  // namespace photodoc
