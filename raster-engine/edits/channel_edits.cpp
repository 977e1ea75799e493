/*
 * Changes the samples of one targeted 8-bit plane through a lookup table, a flat fill turned into
 * such a table, or clipboard pixels reduced to grey. The edits share one path: open_on_target
 * checks the target and opens the step, the caller works out a rectangle inside the plane's frame,
 * and change_pixels registers it, weighs each change by the selection and commits. A caller that
 * finds its rectangle empty must roll the step back itself. Layer masks can first be grown to the
 * canvas, after which the plane and its frame have to be looked up again.
 */
#include "raster-engine/edits/channel_edits.h"

#include <array>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// Adding 127 rounds to the nearest whole number: 382 gives 1 and 383 gives 2.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

// Frame steps 2-5: checks, opens the step, grows the target when asked and
// resolves the plane again. False with the sentence (step rolled back).
bool open_on_target(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                    bool grow, std::unique_ptr<PixelTx>& tx, EditPlane& plane, const std::string& label,
                    std::string* error) {
  // These checks come before the step exists, so a refusal here needs no rollback.
  if (!layer_ops::require_no_open_step(history, error)) return false;
  if (resolve_edit_target(document, layer_id, target).plane == nullptr)
    return refuse(error, "the targeted channel no longer exists");
  tx = std::make_unique<PixelTx>(history, document, label);
  if (grow && !grow_target_to_canvas(document, *tx, layer_id, target)) {
    tx->rollback();
    return refuse(error, "the target could not be grown to the canvas");
  }
  // Growing can change both the mask's plane and its bounds, so a plane resolved before it must
  // not be used for writing.
  plane = resolve_edit_target(document, layer_id, target);
  if (plane.plane == nullptr || !plane.plane->has_data() || plane.frame.empty()) {
    tx->rollback();
    return refuse(error, "the targeted channel no longer exists");
  }
  return true;
}

// The grey of one clipboard pixel by the clipboard's mode.
std::uint8_t clip_grey(const Clipboard& clip, std::int32_t r, std::int32_t c) {
  const auto at = [&](std::size_t k) -> std::uint32_t { return clip.planes[k].row(r)[c]; };
  if (clip.mode == Mode::CMYK && clip.planes.size() >= 4) {
    const std::uint32_t k = at(3);
    // Multiplying by K treats higher samples as lighter. With C, M and Y at 255 and K at 128, each
    // product is 128 and so is the grey.
    return static_cast<std::uint8_t>(((at(1) * k / 255) * 59 + (at(0) * k / 255) * 30 + (at(2) * k / 255) * 11 + 50) /
                                     100);
  }
  // The weights add up to 100 and the 50 rounds: 200, 100, 50 give (6000 + 5900 + 550 + 50) / 100
  // = 125.
  if (clip.mode == Mode::RGB && clip.planes.size() >= 3)
    return static_cast<std::uint8_t>((30 * at(0) + 59 * at(1) + 11 * at(2) + 50) / 100);
  if (clip.mode == Mode::Indexed) {
    // An indexed sample is a position in the colour table, so the grey comes from the table's
    // colour and not from the sample.
    const std::uint8_t i = static_cast<std::uint8_t>(at(0));
    return static_cast<std::uint8_t>(
        (30u * clip.color_table.r[i] + 59u * clip.color_table.g[i] + 11u * clip.color_table.b[i] + 50) / 100);
  }
  // Other modes use their first plane as the grey, and so does a CMYK or RGB clipboard with too
  // few planes. At least one plane must exist, which paste_into_channel checks.
  return static_cast<std::uint8_t>(at(0));
}

// Frame step 7 over `rect` (inside the plane's frame): saves the tiles,
// calls change(sample, coverage) for every pixel, the coverage being the
// selection's (255 without one; read before the pixel is written when the
// selection mask is itself the target), then marks and commits.
template <class Change>
void change_pixels(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, EditTarget target,
                   const EditPlane& plane, const IRect& rect, const Change& change) {
  // The area has to be registered before the loop overwrites it, while the old samples are still
  // there.
  tx.touch_plane_rect(layer_id, target, rect);
  Plane8* p = plane.plane;
  const Selection& selection = document.selection;
  const bool selected = !selection.bounds.empty();
  const bool self = selected && selection.mask && &*selection.mask == p;
  platform::parallel_for(rect.top, rect.bottom, [&](int first, int last) {
    for (std::int32_t y = first; y < last; ++y) {
      std::uint8_t* row = p->row(y - plane.frame.top);
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        std::uint8_t& px = row[x - plane.frame.left];
        // The coverage is a copy taken before change() runs, so when the selection mask edits
        // itself, writing the pixel cannot alter its own weight. Each pixel depends on no
        // neighbour, so rows can run in any order.
        const std::uint32_t s = !selected ? 255 : self ? px : selection_value_at(selection, y, x);
        change(px, s, y, x);
      }
    }
  });
  // An alpha channel belongs to the document and not to a layer, so its change is marked under id
  // 0.
  tx.mark_dirty(edit_target_kind(target) == kAlphaChannelTarget ? 0 : layer_id, rect);
  tx.commit();
}

}  // namespace

// True also means there was nothing to grow: another kind of target, no mask data, an empty
// canvas, or a mask that already covers the canvas. False is left for a failed capture or a failed
// growth.
bool grow_target_to_canvas(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, EditTarget target) {
  if (edit_target_kind(target) != kLayerMaskTarget) return true;
  Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->mask || !layer->mask->plane.has_data()) return true;
  if (document.height <= 0 || document.width <= 0) return true;
  const IRect& b = layer->mask->bounds;
  if (b.top <= 0 && b.left <= 0 && b.bottom >= document.height && b.right >= document.width) return true;
  // The capture must precede ensure_covers, which changes the mask. It joins the step only once
  // the growth has succeeded.
  auto change = MaskSwapChange::capture(layer_id, *layer);
  if (!change) return false;
  if (!layer->mask->ensure_covers({0, 0, document.height, document.width})) return false;
  tx.mark_dirty(layer_id, {0, 0, document.height, document.width});
  tx.add(std::move(change));
  return true;
}

// For targets other than layer masks, `plane` and `frame` keep the caller's values. For a mask
// they are replaced only if the new lookup gives a usable plane, so the caller should read them
// after this call.
bool grow_target_and_resolve(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, EditTarget target,
                             const Plane8*& plane, IRect& frame) {
  if (edit_target_kind(target) != kLayerMaskTarget) return true;
  if (!grow_target_to_canvas(document, tx, layer_id, target)) return false;
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane != nullptr && resolved.plane->has_data() && !resolved.frame.empty()) {
    plane = resolved.plane;
    frame = resolved.frame;
  }
  return true;
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. The weights add up to
// 256, so white stays 255, and 0xC86432 (200, 100, 50) gives 125.
std::uint8_t luma_u8(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<std::uint8_t>((77 * r + 151 * g + 28 * b + 128) >> 8);
}

bool apply_to_active_plane(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                           const std::uint8_t* table, const std::string& label, bool grow, std::string* error) {
  // The table is indexed by a sample, so it must hold 256 entries; only a null pointer is caught
  // here.
  if (table == nullptr) return refuse(error, "no lookup table");
  std::unique_ptr<PixelTx> tx;
  EditPlane plane;
  if (!open_on_target(document, history, layer_id, target, grow, tx, plane, label, error)) return false;
  const bool selected = !document.selection.bounds.empty();
  const IRect rect = selected ? intersect(plane.frame, document.selection.bounds) : plane.frame;
  if (rect.empty()) {
    tx->rollback();
    return refuse(error, "the selection does not touch that channel");
  }
  // With coverage 255 the blend is exactly the table value.
  change_pixels(document, *tx, layer_id, target, plane, rect, [&](std::uint8_t& px, std::uint32_t s, std::int32_t, std::int32_t) {
    const std::uint32_t v = px;
    // Coverage mixes the old value with the table's. For old value 100, table value 200 and
    // coverage 128 the result is (12700 + 25600 + 127) / 255 = 150. Coverage 0 leaves the sample
    // alone.
    if (s > 0) px = static_cast<std::uint8_t>(((255 - s) * v + s * table[v] + 127) / 255);
  });
  return true;
}

bool fill_active_plane_rgb(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                           std::uint8_t value, std::uint8_t opacity, const std::string& label, bool grow,
                           std::string* error) {
  // Opacity is worked into the table, and the selection's coverage is applied later, pixel by
  // pixel. Value 255 at opacity 51 turns a sample of 100 into (13005 + 20400 + 127) / 255 = 131.
  std::array<std::uint8_t, 256> table{};
  for (std::uint32_t g = 0; g < 256; ++g)
    table[g] = static_cast<std::uint8_t>((value * static_cast<std::uint32_t>(opacity) + g * (255u - opacity) + 127) / 255);
  return apply_to_active_plane(document, history, layer_id, target, table.data(), label, grow, error);
}

bool paste_into_channel(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                        const Clipboard& clipboard, const IRect& anchor, std::string* error) {
  if (clipboard.planes.empty() || clipboard.rect.empty()) return refuse(error, "Paste: the clipboard is empty");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  if (resolve_edit_target(document, layer_id, target).plane == nullptr)
    return refuse(error, "the targeted channel no longer exists");
  const std::int32_t h = clipboard.rect.height(), w = clipboard.rect.width();
  // clip_grey reads every plane by the same row and column without bounds checks, so all planes
  // must match the rectangle's size.
  for (const Plane8& plane : clipboard.planes)
    if (!plane.has_data() || plane.rows != h || plane.cols != w)
      return refuse(error, "clipboard planes do not match its rect");
  const bool has_alpha = clipboard.alpha && clipboard.alpha->has_data();
  if (has_alpha && (clipboard.alpha->rows != h || clipboard.alpha->cols != w))
    return refuse(error, "clipboard planes do not match its rect");
  // The grey copy is made before the step opens, so a failed allocation leaves nothing to undo.
  Plane8 grey = Plane8::allocate(h, w, 0);
  if (!grey.has_data()) return refuse(error, "paste: plane allocation failed");
  platform::parallel_for(0, h, [&](int first, int last) {
    for (std::int32_t r = first; r < last; ++r) {
      std::uint8_t* out = grey.row(r);
      for (std::int32_t c = 0; c < w; ++c) out[c] = clip_grey(clipboard, r, c);
    }
  });

  std::unique_ptr<PixelTx> tx;
  EditPlane plane;
  if (!open_on_target(document, history, layer_id, target, true, tx, plane, "Paste", error)) return false;
  const bool selected = !document.selection.bounds.empty();
  // The paste is centred on the selection if there is one, else on the anchor, else on the canvas.
  IRect place = selected ? document.selection.bounds : anchor;
  if (place.empty()) place = {0, 0, document.height, document.width};
  // A block larger than its place hangs over evenly: 140 rows centred on 100 rows from row 10
  // start at 10 + (100 - 140) / 2 = -10.
  const std::int32_t top = place.top + (place.height() - h) / 2;
  const std::int32_t left = place.left + (place.width() - w) / 2;
  const IRect block{top, left, top + h, left + w};
  // Only the frame clips the block. Pixels outside the selection stay in the rectangle but get
  // coverage 0 and are left unchanged.
  const IRect rect = intersect(block, plane.frame);
  if (rect.empty()) {
    tx->rollback();
    return refuse(error, "the paste does not touch that channel");
  }
  change_pixels(document, *tx, layer_id, target, plane, rect,
                [&](std::uint8_t& px, std::uint32_t s, std::int32_t y, std::int32_t x) {
                  const std::uint32_t o = has_alpha ? clipboard.alpha->row(y - top)[x - left] : 255;
                  // Clipboard transparency and selection multiply: 128 and 128 give 16384 / 255 =
                  // 64, about a quarter of the pasted grey.
                  const std::uint32_t coverage = o * s / 255;
                  if (coverage > 0)
                    px = static_cast<std::uint8_t>(div255((255 - coverage) * px + coverage * grey.row(y - top)[x - left]));
                });
  return true;
}

}  // namespace photodoc
