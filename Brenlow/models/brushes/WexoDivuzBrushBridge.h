#pragma once

// The raster brush service: the one observer of the brush request. It lists
// the built-in brushes with their tips, builds the tip mask of a brush given
// by its settings or a sampled tip, and defines a brush from the selection of
// the active window's document. No document travels in a request: the
// service asks its source for the active window's raster model when a
// request needs one. Main thread only.

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/notification_center.h"

namespace photodoc {
struct BrushTip;
}
namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoDivuzBrushBridge {
 public:
  using ModelSource = std::function<skiabridge::RasterSession*()>;

  // The process's service, observing the brush request from its first use.
  static WexoDivuzBrushBridge& shared();

  WexoDivuzBrushBridge();
  WexoDivuzBrushBridge(const WexoDivuzBrushBridge&) = delete;
  WexoDivuzBrushBridge& operator=(const WexoDivuzBrushBridge&) = delete;

  // Where "define_brush" finds the active window's model; none answers
  // "No document.".
  void setActiveModelSource(ModelSource source) { active_model_ = std::move(source); }

  // {"rows", "cols", "data"} of a mask of rows × cols bytes, sides 1…999.
  static std::optional<nlohmann::json> dictForTip(const photodoc::BrushTip& tip);
  // One request: fills the reply box; a request without one, or without a
  // text "op", is left alone, and so is an operation the service does not know.
  void handle(const platform::Notification& note) const;

 private:
  void defaultBrushes(nlohmann::json& out) const;
  void tipMask(const nlohmann::json& request, nlohmann::json& out) const;
  void defineBrush(nlohmann::json& out) const;

  ModelSource active_model_;
  platform::ObserverToken token_;
};

}  // namespace brenlow
