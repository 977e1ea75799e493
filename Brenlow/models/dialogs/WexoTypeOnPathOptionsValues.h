#pragma once

// How one text runs along its path, as the Type on a Path Options dialog
// edits it; read from the engine's answer for the selected text on a path
// and sent back as an options dictionary. Lengths in px.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

struct WexoTypeOnPathOptionsValues {
  // "ascender", "descender", "center" or "baseline".
  std::string align = "baseline";
  bool flip = false;
  double spacing = 0;
  double offset = 0;
  // Read only: the path's length, and whether the path can be reversed.
  double pathLength = 0;
  bool canFlip = false;
  std::string effect = "rainbow";

  bool operator==(const WexoTypeOnPathOptionsValues&) const = default;

  static WexoTypeOnPathOptionsValues fromSnapshot(const nlohmann::json& snapshot);
};

// The five entries the engine is given: "align", "flip", "spacing",
// "startOffset" and "effect".
nlohmann::json typeOnPathOptionsDictionary(const WexoTypeOnPathOptionsValues& values);

}  // namespace brenlow
