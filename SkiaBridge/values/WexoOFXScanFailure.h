#pragma once

// One bundle or plug-in the OpenFX scan rejected, with the reason as a sentence.

#include <string>

namespace skiabridge {

struct WexoOFXScanFailure {
  std::string name;
  std::string bundlePath;
  std::string reason;

  bool operator==(const WexoOFXScanFailure&) const = default;
};

}  // namespace skiabridge
