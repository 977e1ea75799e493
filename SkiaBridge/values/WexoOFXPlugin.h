#pragma once

// One installed OpenFX plug-in as the interface lists it.

#include <string>

namespace skiabridge {

struct WexoOFXPlugin {
  std::string identifier;
  std::string label;
  std::string grouping;
  std::string version;
  std::string bundlePath;

  bool operator==(const WexoOFXPlugin&) const = default;
};

}  // namespace skiabridge
