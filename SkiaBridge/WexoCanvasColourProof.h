#pragma once

// The canvas's Color Proof: a look table (".cube", ".3dl", or an ICC
// profile sampled into one) drawn over the document, a profile that stands
// in for the raster document's own, and the display space (Display P3 with
// the sRGB curve only while "WexoWideGamutP3" is true; sRGB otherwise). It
// keeps what it loaded across document binds and hands it to the canvas's
// compositor. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/lut3d.h"

namespace photodoc {
class RasterCompositor;
struct DivuzDocument;
}  // namespace photodoc

namespace skiabridge {

class WexoCanvasColourProof {
 public:
  // Disabled or an empty path turns the look off (an empty path also drops
  // it; the same path enabled again reads nothing). A file that cannot be
  // read or parsed turns it off and drops the old look, with a sentence.
  bool setLUTPreviewPath(const std::string& path, bool enabled, std::string* error);
  bool lutPreviewOn() const { return on_; }
  const std::string& lutPreviewPath() const { return path_; }
  // Empty: the document's own profile. True when it changed.
  bool setDisplayProfileOverride(const std::vector<std::uint8_t>& profile);
  const std::vector<std::uint8_t>& displayProfileOverride() const { return override_; }

  // Hands the display space, the override and the look (expressed for the
  // document's colours) to the compositor; true when anything changed.
  bool push(photodoc::RasterCompositor& compositor, const photodoc::DivuzDocument* document);

  // The canvas's display space, read once per process.
  static photodoc::ColorSpaceRef displaySpace();

 private:
  bool on_ = false;
  std::string path_;
  bool valid_ = false;
  photodoc::Lut3D raw_;
  // The look as the document's colours take it, and the space it was made for.
  photodoc::Lut3D expressed_;
  photodoc::ColorSpaceRef expressedFor_;
  bool expressedValid_ = false;
  std::vector<std::uint8_t> override_;
};

}  // namespace skiabridge
