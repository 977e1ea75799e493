#pragma once

// A message an OpenFX plug-in posted through the message suite, as the
// plug-in dialog lists it. `type` is the suite's type string.

#include <cstdint>
#include <string>

namespace brenlow {

struct WexoOFXMessage {
  std::string type;
  std::string text;
  // Stays until the plug-in clears it.
  bool persistent = false;
  std::string messageId;
  std::uint64_t serial = 0;
  bool operator==(const WexoOFXMessage&) const = default;
};

}  // namespace brenlow
