// The rules of a well-formed document, checked in a fixed order; the first
// broken document rule is the message. Layer rules keep walking and report
// the last layer failure met.

#include <string>

#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

// A plane without data fails even when its stored size matches.
bool sized(const Plane8& plane, std::int32_t rows, std::int32_t cols) {
  return plane.has_data() && plane.rows == rows && plane.cols == cols;
}

// Checks one layer at a time and gathers totals on the way, which validate needs afterwards for
// rules that span the whole document.
struct LayerWalk {
  explicit LayerWalk(const DivuzDocument& d) : doc(d) {}

  const DivuzDocument& doc;
  bool failed = false;
  std::string message;
  std::int32_t pixel_layers = 0;
  std::int32_t backgrounds = 0;
  std::int32_t masked = 0;
  std::int32_t with_alpha = 0;
  std::int32_t groups = 0;

  // `text` ends in an open bracket that the layer name and the closing one complete, as in "empty
  // layer bounds (Layer 1)". A later failure overwrites an earlier message.
  void fail(const char* text, const Layer& layer) {
    failed = true;
    message = std::string(text) + layer.name + ")";
  }

  void check(const Layer& layer) {
    // Masks are checked before the kind test below, so those of groups and adjustment layers are
    // covered as well.
    if (layer.mask) {
      ++masked;
      const LayerMask& mask = *layer.mask;
      if (!sized(mask.plane, mask.bounds.height(), mask.bounds.width()))
        fail("layer mask plane size != mask bounds (", layer);
    }
    if (layer.is_group()) ++groups;
    if (!layer.is_pixel()) return;
    const auto& px = static_cast<const PixelLayer&>(layer);
    ++pixel_layers;
    if (px.background) ++backgrounds;
    // An alpha object without data does not count as transparency here, yet it still breaks the
    // Background and size rules below, which test only for its presence.
    const bool has_alpha = px.alpha && px.alpha->has_data();
    if (has_alpha) ++with_alpha;

    const IRect& b = px.bounds;
    if (b.empty()) fail("empty layer bounds (", layer);
    // A positive count must match exactly; modes without a fixed count need at least one plane.
    const std::int32_t expected = mode_plane_count(doc.mode);
    const auto count = static_cast<std::int32_t>(px.planes.size());
    if (expected > 0) {
      if (count != expected) fail("wrong colour plane count (", layer);
    } else if (count < 1) {
      fail("no planes (", layer);
    }
    for (const Plane8& plane : px.planes)
      if (!sized(plane, b.height(), b.width())) fail("colour plane size != bounds (", layer);
    if (px.background && px.alpha) fail("Background with alpha (", layer);
    if (px.alpha && !sized(*px.alpha, b.height(), b.width())) fail("alpha plane size != bounds (", layer);

    if (doc.depth == 16) {
      if (!px.has_deep_planes()) {
        fail("16-bit document: layer without deep planes (", layer);
        // Without twins the size rules below have nothing to measure.
        return;
      }
      for (const Plane16& twin : px.deep_planes) {
        // A twin without data counts as 0 by 0, so it fails against any bounds that are not empty.
        const std::int32_t rows = twin.has_data() ? twin.rows : 0;
        const std::int32_t cols = twin.has_data() ? twin.cols : 0;
        if (rows != b.height() || cols != b.width()) fail("deep plane size != bounds (", layer);
      }
      const bool deep_alpha = px.deep_alpha && px.deep_alpha->has_data();
      // Transparency must exist at both depths or at neither, otherwise the 8-bit planes and their
      // twins would describe different pixels.
      if (has_alpha != deep_alpha) fail("deep alpha present iff alpha is (", layer);
      if (deep_alpha && (px.deep_alpha->rows != b.height() || px.deep_alpha->cols != b.width()))
        fail("deep alpha size != bounds (", layer);
    } else if (!px.deep_planes.empty() || px.deep_alpha) {
      fail("8-bit document: layer carries deep planes (", layer);
    }
  }
};

// Returns false so that each broken rule in validate is a single return statement; `message` is
// written only on failure.
bool report(std::string* message, std::string text) {
  platform::set_error(message, text);
  return false;
}

}  // namespace

bool DivuzDocument::validate(std::string* message) const {
  if (height < 1 || width < 1) return report(message, "empty canvas");
  if (width > plane_ops::kMaxPlaneCols) return report(message, "canvas wider than 30720 px");
  if (depth != 8 && depth != 16) return report(message, "depth must be 8 or 16 bits per channel");

  // The walk must finish before the rules below, which read its totals. Any layer failure ends
  // validation here, ahead of the document-wide rules.
  LayerWalk walk(*this);
  layers.for_each([&](const Layer& layer) { walk.check(layer); });
  if (walk.failed) return report(message, walk.message);

  if (walk.backgrounds > 1) return report(message, "more than one Background");
  if (walk.backgrounds == 1) {
    // A total of one does not say where the Background lies, so the lowest root itself must carry
    // the flag.
    const Layer* bottom = layers.roots.empty() ? nullptr : layers.roots.front().get();
    if (bottom == nullptr || !bottom->is_pixel() || !static_cast<const PixelLayer*>(bottom)->background)
      return report(message, "Background is not the bottom root layer");
    // On a canvas 100 high and 200 wide the bounds must be exactly 0, 0, 100, 200.
    if (static_cast<const PixelLayer*>(bottom)->bounds != IRect{0, 0, height, width})
      return report(message, "Background bounds != canvas");
  }

  if (mode == Mode::Bitmap || mode == Mode::Indexed) {
    const std::string name = mode_name(mode);
    // The count is tested first, so front() is not reached on an empty tree.
    if (layers.count() != 1 || !layers.roots.front()->is_pixel())
      return report(message, name + " documents hold exactly one layer");
    if (walk.with_alpha > 0) return report(message, name + " layer cannot be transparent");
    if (walk.masked > 0) return report(message, name + " layer cannot have a mask");
    if (!alpha_channels.empty()) return report(message, name + " documents have no alpha channels");
  }

  for (const AlphaChannel& channel : alpha_channels)
    if (!sized(channel.plane, height, width))
      return report(message, "alpha channel '" + channel.name + "' is not canvas-sized");

  if (!selection.bounds.empty()) {
    const IRect& s = selection.bounds;
    // Bottom and right are exclusive, so they may equal the canvas size: a height of 100 allows a
    // bottom of 100.
    if (s.top < 0 || s.left < 0 || s.bottom > height || s.right > width)
      return report(message, "selection rect outside the canvas");
    // A selection with no mask, or with one that holds no data, is judged by its rectangle alone.
    if (selection.mask && selection.mask->has_data() &&
        (selection.mask->rows != s.height() || selection.mask->cols != s.width()))
      return report(message, "selection mask is not rect-sized");
  } else if (selection.mask) {
    // With empty bounds the mask must be absent altogether; even one without data breaks the rule.
    return report(message, "selection mask without a rect");
  }

  // Id 0 stands for no active layer and passes; any other id must be found in the tree, whatever
  // the layer's kind.
  if (active_layer != 0 && layers.find(active_layer) == nullptr)
    return report(message, "active layer id does not exist");
  return true;
}

}  // namespace photodoc
