#pragma once

// Image trace in the vector facade: a placed image replaced by its traced
// shapes (Convert to Vector), or a picture given as a data URL traced and
// pasted centred on a point (Image Trace). The options arrive as the
// interface's loose values and are settled into one record here. Either
// command is one undo step; a failure answers an empty list and changes
// nothing. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/commands/image_trace.h"
#include "vector-engine/geometry/mat3.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// The record both tracers read; each value replaces the default only when
// it lies in its range.
svgscene::TraceOptions wexo_trace_options(std::optional<std::string_view> mode, std::int64_t colors,
                                          std::int64_t pathomit, std::int64_t blur, double ltres, double qtres,
                                          std::optional<std::string_view> engine, std::int64_t color_precision,
                                          std::int64_t filter_speckle, std::int64_t corner_threshold);

// The script tracer's two resources, in the program's resource folder.
std::string wexo_tracer_script_path();
std::string wexo_trace_driver_path();

class VectorImageTrace {
 public:
  struct Request {
    std::optional<std::string_view> mode;
    std::int64_t colors = 16;
    std::int64_t pathomit = 8;
    std::int64_t blur = 0;
    double ltres = 1;
    double qtres = 1;
    std::optional<std::string_view> engine;
    std::int64_t colorPrecision = 6;
    std::int64_t filterSpeckle = 4;
    std::int64_t cornerThreshold = 60;
  };

  explicit VectorImageTrace(VectorSession& session) : session_(session) {}
  VectorImageTrace(const VectorImageTrace&) = delete;
  VectorImageTrace& operator=(const VectorImageTrace&) = delete;

  // The first image among the named elements; answers the new group's nid.
  // `folder` is the document's, where a linked picture is looked for.
  std::vector<std::string> traceSelectedImage(const std::vector<std::string>& nids, const Request& request,
                                              const std::string& folder = {});
  // `image` a Base64 data URL; answers the pasted nids ("Image Trace").
  std::vector<std::string> traceImage(std::string_view image, const Request& request,
                                      std::optional<svgscene::Point> center_at);
  // Why the last trace answered nothing; empty after a success.
  const std::string& lastFailure() const { return lastFailure_; }

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
  std::string lastFailure_;
};

}  // namespace skiabridge
