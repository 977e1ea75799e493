#pragma once

// What saving a raster document in a row of the save-format table would
// lose, as the sentences of the loss warning, and the short information text
// under the save preview.

#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzSaveFormat.h"

namespace skiabridge {

class RasterSession;

struct WexoDivuzSaveWarning {
  std::vector<std::string> losses;  // empty: nothing is lost
  WexoDivuzSaveFormat format;

  // "Saving as <title> will change this document."
  std::string title() const;
  // The losses as bullet lines, a blank line, then the closing advice.
  std::string message() const;
};

WexoDivuzSaveWarning divuz_save_losses(const RasterSession& model, const WexoDivuzSaveFormat& row);

// Size, resolution, mode, profile, transparency and data size, one per line.
std::string divuz_save_info(const RasterSession& model, const std::filesystem::path& file);

}  // namespace skiabridge
