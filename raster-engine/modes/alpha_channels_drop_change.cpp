/*
 * Moves the alpha-channel list between document and record, with held_ telling which side has it,
 * so a repeated apply or unapply changes nothing.
 */
#include "raster-engine/modes/alpha_channels_drop_change.h"

#include "raster-engine/document/divuz_document.h"

namespace photodoc::mode_ops {

void AlphaChannelsDropChange::apply(DivuzDocument& document) {
  // Without this test a second apply would replace the held channels with the document's emptied
  // list.
  if (held_) return;
  channels_ = std::move(document.alpha_channels);
  document.alpha_channels.clear();
  held_ = true;
}

void AlphaChannelsDropChange::unapply(DivuzDocument& document) {
  if (!held_) return;
  document.alpha_channels = std::move(channels_);
  channels_.clear();
  held_ = false;
}

std::uint64_t AlphaChannelsDropChange::payload_bytes() const {
  std::uint64_t bytes = 40;
  if (!held_) return bytes;
  for (const AlphaChannel& channel : channels_) bytes += channel.plane.byte_size() + channel.name.size();
  return bytes;
}

}  // namespace photodoc::mode_ops
