/*
 * Moves coverage between the document's selection and its alpha channels. Saving and the Quick
 * Mask commands test their refusals and build the new plane or selection first, then open a
 * PixelTx, make their changes and commit, so a refusal comes before anything is altered. The
 * loading commands turn a plane or a layer's bounds into a Selection, combine it with the current
 * one and leave the history step to set_selection. Channels enter and leave the list by being
 * moved through the insert change, so undo and redo carry the same plane back and forth.
 */
#include "raster-engine/selection/saved_selections.h"

#include <algorithm>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/selection/selection_commands.h"

namespace photodoc::selection_ops {

namespace {

// Height comes before width, since the rectangle is given as top, left, bottom, right.
IRect canvas_of(const DivuzDocument& document) { return {0, 0, document.height, document.width}; }

bool without_alpha_channels(const DivuzDocument& document) {
  return document.mode == Mode::Bitmap || document.mode == Mode::Indexed;
}

// True when there is no room for one more: an RGB document has 3 colour channels, so the 13th
// alpha channel is the last one accepted. Using >= also refuses documents that are already above
// the limit.
bool channel_limit_reached(const DivuzDocument& document) {
  return color_channel_count(document) + static_cast<std::int32_t>(document.alpha_channels.size()) >=
         kMaxDocumentChannels;
}

// Name and plane are taken by value and moved on, so a caller that moves its plane in gives it up
// without a pixel copy.
AlphaChannel new_channel(std::string name, Plane8 plane, bool quick_mask) {
  AlphaChannel channel;
  channel.name = std::move(name);
  channel.plane = std::move(plane);
  channel.overlayRGBA = kNewChannelOverlayRGBA;
  channel.overlayOpacity = kNewChannelOverlayOpacity;
  channel.quick_mask = quick_mask;
  return channel;
}

// Stops at the first row holding a value below 255. A plane without rows would count as all
// selected, which is why exit_quick_mask tests has_data first.
bool all_selected(const Plane8& plane) {
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    const std::uint8_t* row = plane.row(r);
    if (!std::all_of(row, row + plane.cols, [](std::uint8_t v) { return v == 255; })) return false;
  }
  return true;
}

// Combines `loaded` (already on the canvas) into the selection and records it.
bool store_loaded(DivuzDocument& document, History& history, const Selection& loaded, CombineMode mode,
                  const char* label, std::string* error) {
  // The combination is computed from the current selection before set_selection receives the
  // result to store.
  return set_selection(document, history, label != nullptr ? label : "Load Selection",
                       combine_selections(document.selection, loaded, mode, canvas_of(document)), error);
}

}  // namespace

std::int32_t color_channel_count(const DivuzDocument& document) {
  switch (document.mode) {
    case Mode::Grayscale:
    case Mode::Indexed:
      return 1;
    case Mode::RGB:
    case Mode::Lab:
      return 3;
    case Mode::CMYK:
      return 4;
    default: {
      // The const_cast is there to call the lookup; the result is held as pointer to const and
      // only its plane count is read.
      const PixelLayer* background = const_cast<DivuzDocument&>(document).background_layer();
      return background != nullptr ? static_cast<std::int32_t>(background->planes.size()) : 1;
    }
  }
}

AlphaChannelInsertChange::AlphaChannelInsertChange(std::int32_t index, AlphaChannel channel, bool holds)
    : index_(index), channel_(std::move(channel)), holds_(holds) {}

void AlphaChannelInsertChange::apply(DivuzDocument& document) {
  // Without this test a second apply would insert the empty channel left behind by the first.
  if (!holds_) return;
  auto& list = document.alpha_channels;
  // The clamped value is stored, not just used, so that unapply looks where the channel really
  // went: index 5 on a list of 2 becomes 2.
  index_ = std::clamp<std::int32_t>(index_, 0, static_cast<std::int32_t>(list.size()));
  list.insert(list.begin() + index_, std::move(channel_));
  // A moved-from name has unspecified contents and payload_bytes still reads it, so the member is
  // put back into a defined state.
  channel_ = AlphaChannel{};
  holds_ = false;
}

// Takes whichever channel stands at `index_`, without checking that it is the one inserted. Later
// changes to the list must therefore be undone first, in reverse order.
void AlphaChannelInsertChange::unapply(DivuzDocument& document) {
  auto& list = document.alpha_channels;
  if (holds_ || index_ < 0 || index_ >= static_cast<std::int32_t>(list.size())) return;
  channel_ = std::move(list[static_cast<std::size_t>(index_)]);
  list.erase(list.begin() + index_);
  holds_ = true;
}

std::uint64_t AlphaChannelInsertChange::payload_bytes() const {
  std::uint64_t bytes = 96 + channel_.name.size();
  // The plane is counted only while this object owns it; once the channel is in the document its
  // pixels are not history's. The figure thus changes with each undo and redo.
  if (holds_) bytes += channel_.plane.byte_size();
  return bytes;
}

// Starts with nothing held, because the channel is still in the document. The first apply runs the
// body's unapply, which collects it, and undo inserts it again at the same index.
AlphaChannelRemoveChange::AlphaChannelRemoveChange(std::int32_t index) : body_(index, AlphaChannel{}, false) {}

bool save_to_channel(DivuzDocument& document, History& history, const std::string& name, std::string* error,
                     std::int32_t* out_index) {
  if (out_index != nullptr) *out_index = -1;
  if (document.selection.bounds.empty()) return refuse(error, "save selection: no selection");
  if (without_alpha_channels(document))
    return refuse(error, "save selection: Bitmap / Indexed documents have no alpha channels");
  if (history.open) return refuse(error, "a history step is already open");
  if (channel_limit_reached(document)) return refuse(error, "save selection: channel limit reached (16)");
  const std::int32_t index = static_cast<std::int32_t>(document.alpha_channels.size());
  // The number is one above the new channel's index, so the third channel becomes "Alpha 3"
  // whatever the other two are called.
  std::string channel_name = name.empty() ? "Alpha " + std::to_string(index + 1) : name;
  Plane8 plane;
  // The plane is made before the transaction opens, so running out of memory leaves no open step
  // behind.
  if (!selection_to_plane(document.selection, document.height, document.width, plane))
    return refuse(error, "save selection: alpha plane allocation failed");
  PixelTx tx(history, document, "Save Selection", error);
  if (!tx.is_open()) return false;
  tx.apply(std::make_unique<AlphaChannelInsertChange>(index, new_channel(std::move(channel_name), std::move(plane), false)));
  tx.commit();
  if (out_index != nullptr) *out_index = index;
  return true;
}

bool load_from_channel(DivuzDocument& document, History& history, std::int32_t channel_index, CombineMode mode,
                       std::string* error) {
  if (channel_index < 0 || channel_index >= static_cast<std::int32_t>(document.alpha_channels.size()))
    return refuse(error, "load selection: alpha channel index out of range");
  const Plane8& plane = document.alpha_channels[static_cast<std::size_t>(channel_index)].plane;
  if (!plane.has_data()) return refuse(error, "load selection: the alpha channel has no plane");
  // A channel's plane starts at the canvas corner, hence origin 0, 0; load_selection takes an
  // origin for planes that start elsewhere.
  return store_loaded(document, history, selection_from_plane(plane, 0, 0, canvas_of(document)), mode, nullptr,
                      error);
}

bool load_selection(DivuzDocument& document, History& history, const Plane8& plane, std::int32_t origin_row,
                    std::int32_t origin_col, CombineMode mode, std::string* error, const char* label) {
  if (!plane.has_data()) return refuse(error, "load selection: empty mask plane");
  return store_loaded(document, history, selection_from_plane(plane, origin_row, origin_col, canvas_of(document)),
                      mode, label, error);
}

bool load_from_transparency(DivuzDocument& document, History& history, std::uint64_t layer_id, CombineMode mode,
                            std::string* error) {
  // Id 0 stands for no layer and is refused without a search, with the same message as a missing
  // or non-pixel layer.
  Layer* found = layer_id != 0 ? document.layers.find(layer_id) : nullptr;
  if (found == nullptr || !found->is_pixel()) return refuse(error, "load selection: that layer has no pixels");
  const auto& layer = static_cast<const PixelLayer&>(*found);
  const IRect canvas = canvas_of(document);
  if (intersect(layer.bounds, canvas).empty()) return refuse(error, "load selection: the layer lies outside the canvas");
  Selection loaded;
  if (layer.alpha.has_value() && layer.alpha->has_data()) {
    loaded = selection_from_plane(*layer.alpha, layer.bounds.top, layer.bounds.left, canvas);
  } else {
    // Without an alpha plane the layer is opaque, so a plain rectangle is enough and no mask is
    // built. It is clipped to the canvas: a layer spanning rows -10 to 50 selects rows 0 to 50.
    loaded.bounds = intersect(layer.bounds, canvas);
  }
  return store_loaded(document, history, loaded, mode, nullptr, error);
}

bool enter_quick_mask(DivuzDocument& document, History& history, std::string* error) {
  if (quick_mask_channel_index(document) >= 0) return refuse(error, "quick mask: already in Quick Mask mode");
  if (without_alpha_channels(document))
    return refuse(error, "quick mask: Bitmap / Indexed documents have no alpha channels");
  if (history.open) return refuse(error, "a history step is already open");
  if (channel_limit_reached(document)) return refuse(error, "quick mask: channel limit reached (16)");
  Plane8 plane;
  if (document.selection.bounds.empty()) {
    // No selection means everything may be edited, hence 255 throughout. exit_quick_mask turns an
    // all-255 plane back into no selection, so entering and leaving without painting restores that
    // state.
    plane = Plane8::allocate(document.height, document.width, 255);
  } else {
    selection_to_plane(document.selection, document.height, document.width, plane);
  }
  // Covers both branches, which is why the result of selection_to_plane is not looked at above.
  if (!plane.has_data()) return refuse(error, "quick mask: plane allocation failed");
  PixelTx tx(history, document, "Quick Mask", error);
  if (!tx.is_open()) return false;
  // Captured before the selection is cleared, since undo needs the old one.
  auto change = SelectionChange::capture(document);
  // Must come before the reset: afterwards the bounds are empty and the area the selection covered
  // would be lost.
  tx.mark_dirty(0, document.selection.bounds);
  document.selection.bounds = {};
  document.selection.mask.reset();
  tx.add(std::move(change));
  // The index is the current list size, so the channel goes at the end. Unlike the selection,
  // which was cleared directly above and is only added to the step, this change still has to run
  // and goes through apply.
  tx.apply(std::make_unique<AlphaChannelInsertChange>(static_cast<std::int32_t>(document.alpha_channels.size()),
                                                      new_channel("Quick Mask", std::move(plane), true)));
  tx.mark_dirty(0, canvas_of(document));
  tx.commit();
  return true;
}

bool exit_quick_mask(DivuzDocument& document, History& history, std::string* error) {
  const std::int32_t index = quick_mask_channel_index(document);
  if (index < 0) return refuse(error, "quick mask: not in Quick Mask mode");
  if (history.open) return refuse(error, "a history step is already open");
  const Plane8& plane = document.alpha_channels[static_cast<std::size_t>(index)].plane;
  Selection selection;
  // The selection has to be built before the removal below, because `plane` refers into the
  // channel that is moved out there. A single pixel of 254 is enough to give a real selection;
  // otherwise the default, empty one is stored.
  if (plane.has_data() && !all_selected(plane)) selection = selection_from_plane(plane, 0, 0, canvas_of(document));
  PixelTx tx(history, document, "Quick Mask", error);
  if (!tx.is_open()) return false;
  store_selection_in_tx(tx, document, std::move(selection));
  // The change takes over the channel with its plane and quick_mask flag, so undo puts back the
  // painted mask as it was.
  tx.apply(std::make_unique<AlphaChannelRemoveChange>(index));
  tx.mark_dirty(0, canvas_of(document));
  tx.commit();
  return true;
}

}  // namespace photodoc::selection_ops
