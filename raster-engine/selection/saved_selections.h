#pragma once

// Selections kept in the document's alpha channels, and Quick Mask: the
// selection edited as a painted channel. Quick Mask is on exactly while the
// flagged channel is in the document, so undo and redo switch it. Every
// command is one History step; every failure leaves document and History
// unchanged. Main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/alpha_channel.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc::selection_ops {

// Colour channels + alpha channels stop at this many.
inline constexpr std::int32_t kMaxDocumentChannels = 16;
// Overlay of a new channel: opaque red at half opacity.
inline constexpr std::uint32_t kNewChannelOverlayRGBA = 0xFF0000FF;
inline constexpr std::uint8_t kNewChannelOverlayOpacity = 128;

// Colour channels by mode (Grayscale and Indexed 1, RGB and Lab 3, CMYK 4;
// else the Background's colour planes, or 1).
std::int32_t color_channel_count(const DivuzDocument& document);

// Adds one channel at `index` (clamped to the list on apply). Holds the
// channel while it is not in the document.
class AlphaChannelInsertChange : public RasterChange {
 public:
  // `holds` false: the channel is already in the document at `index`.
  AlphaChannelInsertChange(std::int32_t index, AlphaChannel channel, bool holds = true);

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  const char* kind() const override { return "AlphaChannelInsert"; }
  bool changes_pixels() const override { return false; }

  std::int32_t index() const { return index_; }
  bool holds() const { return holds_; }

 private:
  std::int32_t index_;
  AlphaChannel channel_;
  bool holds_ = true;
};

// The mirror: takes the channel at `index` out of the document on apply.
class AlphaChannelRemoveChange : public RasterChange {
 public:
  explicit AlphaChannelRemoveChange(std::int32_t index);

  void apply(DivuzDocument& document) override { body_.unapply(document); }
  void unapply(DivuzDocument& document) override { body_.apply(document); }
  std::uint64_t payload_bytes() const override { return body_.payload_bytes(); }
  const char* kind() const override { return "AlphaChannelRemove"; }
  bool changes_pixels() const override { return false; }

 private:
  AlphaChannelInsertChange body_;
};

// Step "Save Selection": a new channel of the selection's coverage named
// `name` ("Alpha n" when empty); the selection stays. `out_index` gets -1
// first, the channel's index on success.
bool save_to_channel(DivuzDocument& document, History& history, const std::string& name, std::string* error,
                     std::int32_t* out_index = nullptr);
// Step "Load Selection" from alpha channel `channel_index`, combined by `mode`.
bool load_from_channel(DivuzDocument& document, History& history, std::int32_t channel_index, CombineMode mode,
                       std::string* error);
// A coverage plane whose pixel (0, 0) lies at document (origin_row,
// origin_col), combined by `mode`, as step `label` ("Load Selection" when null).
bool load_selection(DivuzDocument& document, History& history, const Plane8& plane, std::int32_t origin_row,
                    std::int32_t origin_col, CombineMode mode, std::string* error, const char* label = nullptr);
// The transparency of pixel layer `layer_id` (its bounds when opaque).
bool load_from_transparency(DivuzDocument& document, History& history, std::uint64_t layer_id, CombineMode mode,
                            std::string* error);

// Step "Quick Mask": the selection (all 255 when none) becomes the channel
// "Quick Mask" and the document selection empties.
bool enter_quick_mask(DivuzDocument& document, History& history, std::string* error);
// Step "Quick Mask": the channel replaces the selection (none when it is
// 255 everywhere) and leaves the document.
bool exit_quick_mask(DivuzDocument& document, History& history, std::string* error);

}  // namespace photodoc::selection_ops
