#pragma once

// The raster facade's filters: the catalogue as a document offers it,
// applying a filter by id and Last Filter, the throttled live preview of the
// visible area, the Filter Gallery's target, proxy and two commits, and the
// OpenFX host's lists and switches. It reaches the document only through the
// session it belongs to. Main thread, but for the OpenFX calls (any thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/timer.h"
#include "raster-engine/document/filter_effect.h"
#include "raster-engine/filters/apply_filter.h"
#include "SkiaBridge/values/WexoFilterArgs.h"

namespace photodoc {
class PixelLayer;
}

namespace skiabridge {

class RasterSession;
class WexoFilterGalleryProxy;
struct WexoOFXMessage;
struct WexoOFXParam;
struct WexoOFXPlugin;
struct WexoOFXScanFailure;

class FiltersJob {
 public:
  explicit FiltersJob(RasterSession& session);
  FiltersJob(const FiltersJob&) = delete;
  FiltersJob& operator=(const FiltersJob&) = delete;

  // The engine's catalogue, in its order; null for an id not in it.
  static const std::vector<photodoc::filters::FilterSpec>& filterRegistry();
  static const photodoc::filters::FilterSpec* filterSpec(const std::string& filterId);
  // The catalogue entry as the document offers it; none when unknown.
  std::optional<photodoc::filters::FilterSpec> documentFilterSpec(const std::string& filterId) const;

  // One history step named after the filter, on the active pixel layer;
  // the filter and its arguments are remembered for Last Filter.
  bool applyFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, std::string* error);
  // Retouch ▸ Frequency Separation: a group of Low and High over the
  // active pixel layer in one step; the group's id, 0 with a sentence.
  std::uint64_t frequencySeparation(double radius, std::int32_t method, std::string* error);
  // Retouch ▸ Seamless Clone: the active pixel layer blended into the one
  // below in one step; false with a sentence.
  bool seamlessClone(std::int32_t mode, std::string* error);
  bool canSeamlessClone() const;
  // Empty when no filter has been applied.
  const std::string& lastFilterId() const { return lastFilter_.filter_id; }
  // Null when no filter has been applied.
  const WexoFilterArgsDictionary* lastFilterArgs() const { return hasLastFilter_ ? &lastFilterArgs_ : nullptr; }
  std::string lastFilterLabel() const;
  bool applyLastFilter(std::string* error);

  // A live preview over `x, y, width, height` (document pixels). Requests
  // closer together than 0.08 s are held back; the last one held back is
  // rendered when the interval ends.
  bool previewFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, double x, double y,
                     double width, double height);
  // Seconds on a steady clock; the preview throttle reads it.
  void setPreviewClock(std::function<double()> clock) { previewClock_ = std::move(clock); }
  // Drops the held-back request and the last preview's key, so that an
  // ended preview neither comes back nor blocks the next one.
  void endPreview();
  // Last Filter outlives the document; the preview does not.
  void documentAdopted() { endPreview(); }

  // Filter Gallery: its filters in catalogue order (built once), a chain
  // ({"id", "enabled", "args"} entries) as filter effects, and its target.
  static const std::vector<const photodoc::filters::FilterSpec*>& filterGalleryRegistry();
  static std::vector<photodoc::FilterEffect> parseFilterChain(const nlohmann::json& chain);
  photodoc::PixelLayer* galleryTargetLayer(std::string* error) const;
  std::shared_ptr<WexoFilterGalleryProxy> filterGalleryProxyWithMaxDim(std::int64_t maxDim) const;
  bool applyFilterChain(const nlohmann::json& chain, const std::string& label, std::string* error);
  bool addSmartFilterChain(const nlohmann::json& chain, std::string* error);

  // The OpenFX host; each call serialises behind the host's locks, and the
  // lists scan first when no scan started.
  static std::string scanOFXPlugins();
  static std::vector<WexoOFXPlugin> ofxPlugins();
  static std::vector<WexoOFXScanFailure> ofxScanFailures();
  static bool ofxScanHasRun();
  static std::vector<std::string> ofxUnusablePluginIdentifiers();
  static std::uint64_t ofxMessageSerial();
  static std::vector<WexoOFXMessage> ofxMessagesForPlugin(const std::string& identifier, std::uint64_t since);
  static std::vector<WexoOFXParam> ofxParametersForPlugin(const std::string& identifier);
  static void setOFXTraceEnabled(bool enabled);
  static bool ofxTraceEnabled();
  static std::string ofxTraceLogDirectory();
  static void setOFXHostLog(std::function<void(const std::string&)> block);

 private:
  struct PendingPreview {
    std::string filterId;
    WexoFilterArgsDictionary args;
    double rect[4] = {};
  };
  bool renderFilterPreview(const std::string& filterId, const WexoFilterArgsDictionary& args, const double rect[4]);
  double previewNow() const;

  RasterSession& session_;
  photodoc::filters::LastFilter lastFilter_;
  WexoFilterArgsDictionary lastFilterArgs_;
  bool hasLastFilter_ = false;
  std::string lastPreviewKey_;
  double lastPreviewAt_ = -1e9;
  std::function<double()> previewClock_;
  PendingPreview pendingPreview_;
  platform::Timer pendingPreviewTimer_;
};

}  // namespace skiabridge
