/*
 * Builds a new pixel layer from the clipboard and inserts it into the document as a single history
 * step. A rule chosen from the two colour modes drives the plane conversion, and the same
 * templated code serves 8-bit and 16-bit samples. The layer gets its planes, alpha, bounds, name
 * and mask before paste_position picks its place in the layer tree, and only then is it handed to
 * the insert step. A failure on the way therefore returns 0 before anything is inserted. The three
 * named paste functions differ only in the kind they pass on.
 */
#include "raster-engine/edits/paste.h"

#include <memory>

#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc {

namespace {

// Indexed by the value of PasteKind, so the order must follow that enum. The text labels the
// history step and begins several error messages.
const char* kLabels[] = {"Paste", "Paste Into", "Paste Behind"};

// Bitmap counts as grey: its first plane is copied sample for sample, with no conversion.
bool greyish(Mode mode) { return mode == Mode::Bitmap || mode == Mode::Grayscale; }

// How clipboard planes of one mode become planes of another.
enum class Rule {
  kCopyAll,     // same mode: every plane
  kGreyToRgb,   // three copies of the grey plane
  kGreyToGrey,  // one copy
  kGreyToLab,   // L from grey, a and b neutral
  kIndexedToRgb,
  kIndexedToGrey,
  kRgbToGrey,
  kRefused,
};

// Equal modes are tested first, so they copy whatever number of planes there is. RGB to grey asks
// for three planes because apply_rule reads the first three without checking.
Rule rule_for(Mode s, Mode d, std::size_t plane_count) {
  if (s == d) return Rule::kCopyAll;
  if (d == Mode::RGB && greyish(s)) return Rule::kGreyToRgb;
  if (greyish(s) && (d == Mode::Grayscale || d == Mode::Multichannel)) return Rule::kGreyToGrey;
  if (greyish(s) && d == Mode::Lab) return Rule::kGreyToLab;
  if (s == Mode::Indexed && d == Mode::RGB) return Rule::kIndexedToRgb;
  if (s == Mode::Indexed && d == Mode::Grayscale) return Rule::kIndexedToGrey;
  if (s == Mode::RGB && plane_count >= 3 && d == Mode::Grayscale) return Rule::kRgbToGrey;
  return Rule::kRefused;
}

template <class P>
P allocate_like(const P& plane, std::uint32_t fill) {
  if constexpr (sizeof(*plane.data) == 1) {
    return P::allocate(plane.rows, plane.cols, static_cast<std::uint8_t>(fill));
  } else {
    // The fill is given as a byte and widened by 257, so 255 becomes 65535 and the neutral 128
    // becomes 32896.
    return P::allocate(plane.rows, plane.cols, static_cast<std::uint16_t>(fill * 257));
  }
}

// Runs `rule` over planes of one sample size; false with `error` set.
template <class P>
bool apply_rule(Rule rule, const Clipboard& clipboard, const std::vector<P>& src, std::vector<P>& out,
                std::string* error) {
  // The plane is appended before it is checked, so a failure leaves a partial list in out; the
  // callers pass a local vector and discard it.
  auto clone = [&](const P& plane) {
    out.push_back(plane.clone());
    if (out.back().has_data()) return true;
    set_error(error, "paste: plane clone failed");
    return false;
  };
  auto fresh = [&](std::uint32_t fill) {
    out.push_back(allocate_like(src[0], fill));
    if (out.back().has_data()) return true;
    set_error(error, "paste: plane allocation failed");
    return false;
  };
  // The size of new planes comes from the first source plane, so src must not be empty; both
  // callers make sure of that.
  const std::int32_t rows = src[0].rows, cols = src[0].cols;
  const ColorTable& table = clipboard.color_table;
  switch (rule) {
    case Rule::kCopyAll:
      for (const P& plane : src)
        if (!clone(plane)) return false;
      return true;
    case Rule::kGreyToRgb:
      return clone(src[0]) && clone(src[0]) && clone(src[0]);
    case Rule::kGreyToGrey:
      return clone(src[0]);
    case Rule::kGreyToLab:
      return clone(src[0]) && fresh(128) && fresh(128);
    case Rule::kIndexedToRgb:
      if (!fresh(0) || !fresh(0) || !fresh(0)) return false;
      // Samples serve directly as positions in the clipboard's colour table. Only 8-bit planes get
      // here, as convert_clipboard_deep_planes turns the Indexed rules away.
      for (std::int32_t r = 0; r < rows; ++r) {
        const auto* index = src[0].row(r);
        for (std::int32_t c = 0; c < cols; ++c) {
          out[0].row(r)[c] = table.r[index[c]];
          out[1].row(r)[c] = table.g[index[c]];
          out[2].row(r)[c] = table.b[index[c]];
        }
      }
      return true;
    case Rule::kIndexedToGrey:
      if (!fresh(0)) return false;
      for (std::int32_t r = 0; r < rows; ++r) {
        const auto* index = src[0].row(r);
        for (std::int32_t c = 0; c < cols; ++c)
          out[0].row(r)[c] = color::byte_luminance(table.r[index[c]], table.g[index[c]], table.b[index[c]]);
      }
      return true;
    case Rule::kRgbToGrey:
      if (!fresh(0)) return false;
      for (std::int32_t r = 0; r < rows; ++r) {
        auto* grey = out[0].row(r);
        // The cast takes its type from the destination row, which lets one loop serve both sample
        // sizes.
        for (std::int32_t c = 0; c < cols; ++c)
          grey[c] = static_cast<std::remove_reference_t<decltype(grey[c])>>(
              color::luminance(src[0].row(r)[c], src[1].row(r)[c], src[2].row(r)[c]));
      }
      return true;
    case Rule::kRefused:
      break;
  }
  // Reached only for a refused rule and without an error text; convert_clipboard_planes reports
  // that case itself before calling.
  return false;
}

// Where the pasted layer goes, from the active layer.
void paste_position(DivuzDocument& document, PasteKind kind, std::uint64_t& parent, std::int32_t& index) {
  const bool behind = kind == PasteKind::PasteBehind;
  parent = 0;
  // Stays in force when the active layer cannot be located: index 0 of the top level for Paste
  // Behind, -1 otherwise.
  index = behind ? 0 : -1;
  const LayerStack::Location at = document.layers.locate(document.active_layer);
  if (at) {
    const Layer& active = *(*at.list)[static_cast<std::size_t>(at.index)];
    // An active group receives the layer among its own children instead of beside itself.
    if (active.is_group()) {
      parent = active.id;
      index = behind ? 0 : -1;
    } else {
      parent = at.parent != nullptr ? at.parent->id : 0;
      index = behind ? at.index : at.index + 1;
    }
  }
  // Keeps index 0 of the top level for the background layer. With the background active, Paste
  // Behind asks for index 0 and gets 1.
  if (parent == 0 && index == 0 && document.background_layer() != nullptr) index = 1;
}

// Keeps the size h × w even when it exceeds the target, so the result can stick out on both sides:
// height 130 on a target of 100 rows starts 15 rows above it.
IRect centred_on(const IRect& target, std::int32_t h, std::int32_t w) {
  const std::int32_t top = target.top + (target.height() - h) / 2;
  const std::int32_t left = target.left + (target.width() - w) / 2;
  return {top, left, top + h, left + w};
}

}  // namespace

bool convert_clipboard_planes(const Clipboard& clipboard, Mode destination, std::vector<Plane8>& out,
                              std::string* error) {
  out.clear();
  if (clipboard.planes.empty() || clipboard.rect.empty()) {
    set_error(error, "the clipboard is empty");
    return false;
  }
  // Each plane must have exactly the rect's size, since paste_as_layer derives the layer's bounds
  // from the rect and not from the planes.
  for (const Plane8& plane : clipboard.planes) {
    if (!plane.has_data() || plane.rows != clipboard.rect.height() || plane.cols != clipboard.rect.width()) {
      set_error(error, "clipboard planes do not match its rect");
      return false;
    }
  }
  const Rule rule = rule_for(clipboard.mode, destination, clipboard.planes.size());
  if (rule == Rule::kRefused) {
    set_error(error, std::string("cannot paste ") + mode_name(clipboard.mode) + " pixels into a " +
                         mode_name(destination) + " document; convert the document first");
    return false;
  }
  // Converted into a local list and moved over at the end, so out stays empty on failure.
  std::vector<Plane8> planes;
  if (!apply_rule(rule, clipboard, clipboard.planes, planes, error)) return false;
  out = std::move(planes);
  return true;
}

bool convert_clipboard_deep_planes(const Clipboard& clipboard, Mode destination, std::vector<Plane16>& out) {
  out.clear();
  if (!clipboard.has_deep_planes() || clipboard.rect.empty()) return false;
  const Rule rule = rule_for(clipboard.mode, destination, clipboard.deep_planes.size());
  if (rule == Rule::kRefused || rule == Rule::kIndexedToRgb || rule == Rule::kIndexedToGrey) return false;
  std::vector<Plane16> planes;
  // No error text is passed, because a failure here does not stop the paste: the layer keeps its
  // converted 8-bit planes.
  if (!apply_rule(rule, clipboard, clipboard.deep_planes, planes, nullptr)) return false;
  out = std::move(planes);
  return true;
}

std::uint64_t paste_as_layer(DivuzDocument& document, History& history, const Clipboard& clipboard,
                             const IRect& placement, PasteKind kind, std::string* error) {
  const std::string label = kLabels[static_cast<int>(kind)];
  if (!layer_ops::require_layered_mode(document, error)) return 0;
  if (clipboard.planes.empty() || clipboard.rect.empty()) {
    set_error(error, label + ": the clipboard is empty");
    return 0;
  }
  if (!layer_ops::require_no_open_step(history, error)) return 0;
  const bool into = kind == PasteKind::PasteInto;
  // The selection supplies both the mask and the target, so without one there is nothing to paste
  // into.
  if (into && document.selection.bounds.empty()) {
    set_error(error, "Paste Into needs a selection");
    return 0;
  }
  auto layer = std::make_unique<PixelLayer>();
  if (!convert_clipboard_planes(clipboard, document.mode, layer->planes, error)) return 0;
  if (clipboard.alpha && clipboard.alpha->has_data()) {
    layer->alpha = clipboard.alpha->clone();
    // A failed copy ends the paste; going on would turn transparent pixels opaque.
    if (!layer->alpha->has_data()) {
      set_error(error, label + ": could not clone the alpha plane");
      return 0;
    }
  }
  // In 16-bit documents the clipboard's 16-bit samples become the twins and
  // the proxies their high bytes; without them commit widens the proxies.
  if (document.depth == 16 && convert_clipboard_deep_planes(clipboard, document.mode, layer->deep_planes)) {
    if (layer->alpha && clipboard.deep_alpha) layer->deep_alpha = clipboard.deep_alpha->clone();
    // Colour twins are kept only if an existing alpha has its twin too, which is also what
    // paints_deep demands.
    const bool alpha_ok = !layer->alpha || (layer->deep_alpha && layer->deep_alpha->has_data());
    if (alpha_ok) {
      // Temporary bounds at the origin, so the rebuild covers the whole plane; the real position
      // is set further down.
      layer->bounds = {0, 0, clipboard.rect.height(), clipboard.rect.width()};
      layer->proxy_from_deep(layer->bounds);
    } else {
      layer->drop_deep_planes();
    }
  }

  const std::int32_t h = clipboard.rect.height(), w = clipboard.rect.width();
  const IRect canvas{0, 0, document.height, document.width};
  // Pixels from this same document return to where they were copied, whatever the placement or
  // selection. Paste Into is excepted and always centres on the selection.
  if (clipboard.has_source && !into && clipboard.source_serial == document.serial) {
    layer->bounds = clipboard.rect;
  } else {
    IRect target;
    if (into) {
      // Centres on the visible part of the selection, or on its full bounds if it lies wholly off
      // the canvas.
      target = intersect(document.selection.bounds, canvas);
      if (target.empty()) target = document.selection.bounds;
    } else {
      // The first of placement, selection and canvas that is not empty wins.
      target = !placement.empty() ? placement : !document.selection.bounds.empty() ? document.selection.bounds : canvas;
    }
    layer->bounds = centred_on(target, h, w);
  }
  layer->name = layer_ops::unique_layer_name(document, "Layer");

  if (into) {
    LayerMask mask;
    // The mask covers the canvas rather than the pasted pixels, so its bounds are the canvas rect.
    if (!selection_to_plane(document.selection, document.height, document.width, mask.plane)) {
      set_error(error, "Paste Into: could not allocate the mask plane");
      return 0;
    }
    mask.bounds = canvas;
    mask.enabled = true;
    mask.linked = false;
    mask.default_value = 0;
    layer->mask = std::move(mask);
  }

  std::uint64_t parent = 0;
  std::int32_t index = -1;
  paste_position(document, kind, parent, index);

  const std::uint64_t id =
      layer_ops::insert_layer_step(document, history, std::move(layer), parent, index, label, [&](PixelTx& tx) {
        // Clears the selection inside the insert step, so one undo covers both. The mask was
        // already made from it above.
        if (into) selection_ops::store_selection_in_tx(tx, document, Selection{});
      });
  if (id == 0) set_error(error, label + ": the layer could not be inserted");
  return id;
}

std::uint64_t paste_normal(DivuzDocument& document, History& history, const Clipboard& clipboard,
                           const IRect& placement, std::string* error) {
  return paste_as_layer(document, history, clipboard, placement, PasteKind::Paste, error);
}

// The placement has no effect for this kind, since the target is taken from the selection.
std::uint64_t paste_into(DivuzDocument& document, History& history, const Clipboard& clipboard,
                         const IRect& placement, std::string* error) {
  return paste_as_layer(document, history, clipboard, placement, PasteKind::PasteInto, error);
}

std::uint64_t paste_behind(DivuzDocument& document, History& history, const Clipboard& clipboard,
                           const IRect& placement, std::string* error) {
  return paste_as_layer(document, history, clipboard, placement, PasteKind::PasteBehind, error);
}

}  // namespace photodoc
