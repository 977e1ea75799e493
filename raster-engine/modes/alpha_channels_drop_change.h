#pragma once

// Undo of a conversion into a mode without alpha channels (Bitmap, Indexed):
// the document's whole alpha-channel list moves into the record on apply and
// back on unapply.

#include <cstdint>
#include <vector>

#include "raster-engine/document/alpha_channel.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc::mode_ops {

class AlphaChannelsDropChange : public RasterChange {
 public:
  // `channels` already taken out of the document: the record holds them.
  explicit AlphaChannelsDropChange(std::vector<AlphaChannel> channels)
      : channels_(std::move(channels)), held_(true) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  const char* kind() const override { return "AlphaChannelsDrop"; }

  bool held() const { return held_; }

 private:
  std::vector<AlphaChannel> channels_;
  bool held_ = false;
};

}  // namespace photodoc::mode_ops
