#pragma once

// Develops a file into a finished sRGB bitmap without a view, for
// thumbnails and previews: decode, orientation, scaling, lens correction,
// straighten, crop, the CPU develop, an optional output-profile conversion
// and an optional plug-in pass, all on the caller's thread. Several calls
// may run at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvi::raw {

struct HeskThumbnailRequest {
  std::string path;                // UTF-8
  std::vector<float> adjustments;  // up to 25, slider-table order; missing ones take the defaults
  std::string profileICCPath;      // the profile the developed values are read in; empty: none
  bool preserveHighlights = false, preserveColors = false, printSimulation = false, cmykSimulation = false;
  std::string lutPath;
  std::vector<float> toneCurve;  // x0, y0, x1, y1, … in 0..1
  double straightenDeg = 0;
  double cropLeft = 0, cropTop = 0, cropRight = 1, cropBottom = 1;
  int lutDomain = 0;
  std::vector<float> colorWheels;
  std::vector<float> hslCurves;
  std::string ofxPlugin;
  std::string ofxParams;  // the plug-in's parameters as JSON text
  std::int32_t orientation = 1;
  bool denoise = false;
  std::string look;  // "bw", "kodak-portra-400", "kodak-kodachrome-64", "kodak-tri-x-400"
  bool lensProfileEnable = false;
  std::string lensProfileName;
  bool lensProfileAuto = true;
  int longEdge = 0;
};

// sRGB RGBX rows, top first: 8-bit below a long edge of 1024 (dithered),
// else 16-bit little-endian; the fourth sample carries no alpha.
struct HeskThumbnail {
  int width = 0, height = 0;
  int bitsPerSample = 8;
  std::vector<std::uint8_t> bytes;
};

class HeskRawDevelopRenderer {
 public:
  // The plug-in pass: float RGBA rows bottom up, rendered in place; an error
  // text, empty on success.
  using OFXRender = std::function<std::string(const std::string& identifier, float* rgba, int width, int height,
                                              const std::string& params)>;

  // Null when any required step fails. A plug-in failure is logged and the
  // develop without it returned.
  static std::shared_ptr<HeskThumbnail> newDevelopedThumbnail(const HeskThumbnailRequest& request);
  // The develop engine's termination hook.
  static void quiesceForTermination();
  // How plug-ins are rendered; unset, every pass fails as OpenFX is off.
  static void setOFXRender(OFXRender render);
};

// The larger pixel dimension the file records, 0 when it is not an image.
int HeskSourceLongEdge(const std::string& path);

}  // namespace korvi::raw
