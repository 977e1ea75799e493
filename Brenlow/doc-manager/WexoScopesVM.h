#pragma once

// The Scopes palette's model, one for the process: a reduced copy of the
// bound window's displayed composite and the scope picture of the chosen
// kind. Refreshes are debounced (40 ms); a burst of changes takes the
// composite at 1024 pixels and one settle pass at 2048 follows 400 ms after
// it. A hidden palette takes nothing and catches up when it is shown. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "platform/notification_center.h"
#include "Brenlow/models/adjustments/scope_fallback_images.h"

namespace brenlow {

enum class WexoScopeKind { waveform, parade, vectorscope };
std::string_view scopeKindTitle(WexoScopeKind kind);
std::optional<WexoScopeKind> scopeKindFromTitle(std::string_view title);
inline constexpr WexoScopeKind kScopeKinds[] = {WexoScopeKind::waveform, WexoScopeKind::parade,
                                                WexoScopeKind::vectorscope};

class WexoScopesVM : public WexoRasterPaletteVM {
 public:
  static WexoScopesVM& shared();
  WexoScopesVM();

  WexoPublished<bool> isDivuz{*this, false};
  WexoPublished<WexoScopeKind> kind{*this, WexoScopeKind::waveform};
  // Premultiplied RGBA: the quick waveform or parade, or the vectorscope.
  WexoPublished<std::shared_ptr<const ScopeImage>> scopeImage{*this, nullptr};
  WexoPublished<std::uint64_t> scopeContentGen{*this, 0};

  void setKind(WexoScopeKind next);
  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  void refresh() override;
  void refreshForced();
  bool stale() const { return stale_; }

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::int64_t srcW() const { return srcW_; }
  std::int64_t srcH() const { return srcH_; }
  // The size limit of the last composite pass.
  std::int64_t lastLimit() const { return lastLimit_; }
  bool settlePending() const { return settle_task_.active(); }

  std::function<bool()> paletteVisible;
  // A display change of the canvas at `view` (its raster side's address):
  // a debounced refresh when it is the bound document's and the palette shows.
  void displayDidChange(std::uint64_t view);
  // Seconds of a monotonic clock; tests step it.
  std::function<double()> now;

  // The picture of `kind` for a composite: the vectorscope through the scope
  // renderer (its fallback when that draws nothing), the waveforms quick.
  static std::shared_ptr<const ScopeImage> renderScope(WexoScopeKind kind, const std::vector<std::uint8_t>& rgba,
                                                       std::int64_t width, std::int64_t height);

 private:
  void renderScopeImage();
  void clearComposite();

  bool stale_ = false;
  std::vector<std::uint8_t> rgba_;
  std::int64_t srcW_ = 0, srcH_ = 0;
  double lastPassAt_ = -1e9;
  std::int64_t lastLimit_ = 0;
  platform::Timer settle_task_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The bound window's canvas redrew its picture of the document.
  platform::ObserverToken display_observer_;
};

}  // namespace brenlow
