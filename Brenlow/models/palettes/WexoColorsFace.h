#pragma once

// The Colors palette's vector face without its widgets: it paints the
// selection's fill or stroke with one of 25 fixed swatches through the
// window's editor engine. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace brenlow {

class SVGInfoPanelVM;

class WexoColorsFace {
 public:
  // In grid order, row by row.
  static const std::vector<std::string>& swatches();
  static constexpr int kColumns = 5;

  explicit WexoColorsFace(std::shared_ptr<SVGInfoPanelVM> vm) : vm_(std::move(vm)) {}
  SVGInfoPanelVM& vm() const { return *vm_; }
  // The paint of the active target; nothing without an engine.
  void applySwatch(const std::string& swatch) const;

 private:
  std::shared_ptr<SVGInfoPanelVM> vm_;
};

}  // namespace brenlow
