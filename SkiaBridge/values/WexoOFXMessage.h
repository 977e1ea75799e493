#pragma once

// A message an OpenFX plug-in posted, as the interface reads it.

#include <cstdint>
#include <string>

namespace skiabridge {

struct WexoOFXMessage {
  std::string pluginIdentifier;
  std::string type;
  std::string messageId;
  std::string text;
  bool persistent = false;
  std::uint64_t serial = 0;
};

}  // namespace skiabridge
