#pragma once

// Publishes a vector window's font catalogue on its info panel model in two
// steps: at once the family names without axes, then, from a background
// task, the same families with their variation axes. Main thread only; the
// background task touches nothing of the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-state/SVGFontCollection.h"

namespace brenlow {

class SVGInfoPanelVM;

class WexoFontCatalogLoader {
 public:
  using FamilySource = std::function<std::vector<std::string>()>;
  // Called off the main thread.
  using AxesReader = std::function<SVGFontCollection::Axes(const std::string& family)>;

  // By default the installed families and the catalogue's cached axes.
  explicit WexoFontCatalogLoader(std::weak_ptr<SVGInfoPanelVM> panel, FamilySource families = nullptr,
                                 AxesReader axes = nullptr);

  // Returns after the quick catalogue is published. Of two loads that
  // overlap, the later-started one publishes the full catalogue; one whose
  // panel is gone publishes nothing.
  void load_fonts();

 private:
  std::weak_ptr<SVGInfoPanelVM> panel_;
  FamilySource families_;
  AxesReader axes_;
  // The number of the latest load; read and written on the main thread.
  std::shared_ptr<std::uint64_t> latest_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace brenlow
