#pragma once

// The stroke palette's markers and the effect commands of the vector
// facade: arrow or circle markers and their scale, a Gaussian blur, drop
// shadows and image effects as per-element filters, the image effects of
// an element read back, and Object Mosaic over a placed image. Each change
// is one undo step of its engine command; refusals answer false or an
// empty list and change nothing. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// A filter belongs to the element whose "id" it is named after.
std::string wexo_blur_filter_id(std::string_view element_id);
std::string wexo_drop_shadow_filter_id(std::string_view element_id);
std::string wexo_image_filter_id(std::string_view element_id);

class VectorEffects {
 public:
  struct MosaicTarget {
    double width = 0, height = 0;
    bool operator==(const MosaicTarget&) const = default;
  };

  explicit VectorEffects(VectorSession& session) : session_(session) {}
  VectorEffects(const VectorEffects&) = delete;
  VectorEffects& operator=(const VectorEffects&) = delete;

  // pos "start", "mid", else the end; type "none" takes the marker off,
  // "circle" a dot, anything else an arrow. A negative scale keeps each
  // element's own.
  bool setMarker(const std::vector<std::string>& nids, std::optional<std::string_view> pos,
                 std::optional<std::string_view> type, double scale);
  bool setMarkerScale(const std::vector<std::string>& nids, double percent);
  // The first element only; 0 or below takes its blur off.
  bool setBlur(const std::vector<std::string>& nids, double std_deviation);
  // Every element must carry an "id", or nothing is written. No colour:
  // black.
  bool dropShadow(const std::vector<std::string>& nids, double dx, double dy, double blur,
                  std::optional<std::string_view> color, double opacity, bool remove);
  bool imageFilter(const std::vector<std::string>& nids, bool grayscale, bool sepia, bool invert, double brightness,
                   double contrast, double saturation, double blur, bool remove);
  // "active", "grayscale", "sepia", "invert", "brightness", "contrast",
  // "saturation" and "blur" of the first element's image effects; all 0
  // when it has none.
  nlohmann::json imageFilterSettings(const std::vector<std::string>& nids) const;

  // The size in document units of the first selected image a mosaic can be
  // made of.
  std::optional<MosaicTarget> mosaicTarget(const std::vector<std::string>& nids) const;
  // Tiles coloured with the mean of the picture under each, grey levels
  // when asked; `base_folder` is the document's folder, against which
  // relative links resolve. Answers the new group's nid.
  std::vector<std::string> objectMosaic(const std::vector<std::string>& nids, std::int64_t tiles_wide,
                                        std::int64_t tiles_high, double spacing_x, double spacing_y, bool grayscale,
                                        bool delete_raster, const std::string& base_folder);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
