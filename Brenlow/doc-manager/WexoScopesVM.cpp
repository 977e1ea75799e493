/*
 * Keeps the pixels of the displayed picture and draws them as a waveform, parade or vectorscope
 * image. Document and display changes arrive through the debounced refresh, which only marks
 * itself stale while the palette is hidden; binding a window goes straight to refreshForced. That
 * pass fetches the pixels, moves the content generation on and renders, while a change of kind
 * renders again from the pixels already held.
 */
#include "Brenlow/doc-manager/WexoScopesVM.h"

#include <chrono>
#include <cstdint>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "platform/timer.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {

namespace {

// The 400 ms settle delay in refreshForced must stay longer than this, or the settle pass would
// itself count as part of a burst and schedule another.
constexpr double kBurstSeconds = 0.3;
constexpr std::int64_t kFullLimit = 2048, kBurstLimit = 1024;

}  // namespace

std::string_view scopeKindTitle(WexoScopeKind kind) {
  switch (kind) {
    case WexoScopeKind::waveform: return "Waveform";
    case WexoScopeKind::parade: return "RGB Parade";
    case WexoScopeKind::vectorscope: return "Vectorscope";
  }
  return "Waveform";
}

// The match is exact, so a title changed in scopeKindTitle no longer finds texts kept from before.
std::optional<WexoScopeKind> scopeKindFromTitle(std::string_view title) {
  for (WexoScopeKind kind : kScopeKinds) {
    if (scopeKindTitle(kind) == title) return kind;
  }
  return std::nullopt;
}

WexoScopesVM& WexoScopesVM::shared() {
  // Never deleted, so the `this` held by its observer and timer stays valid.
  static WexoScopesVM* vm = new WexoScopesVM();
  return *vm;
}

WexoScopesVM::WexoScopesVM() : WexoRasterPaletteVM(std::chrono::milliseconds(40)) {
  display_observer_ = watchDisplayChanges([this](std::uint64_t view) { displayDidChange(view); });
  paletteVisible = shownAs("Scopes");
  now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

void WexoScopesVM::setKind(WexoScopeKind next) {
  if (kind() == next) return;
  kind.set(next);
  renderScopeImage();
}

void WexoScopesVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  // An empty binding equals a null controller, so the expired test is what lets didRebind run in
  // that case.
  if (doc.lock() != controller || doc.expired()) {
    doc = controller;
    didRebind();
  }
  refreshForced();
}

void WexoScopesVM::refresh() {
  if (paletteVisible && !paletteVisible()) {
    stale_ = true;
    return;
  }
  refreshForced();
}

void WexoScopesVM::clearComposite() {
  rgba_.clear();
  srcW_ = srcH_ = 0;
  scopeContentGen.set(scopeContentGen() + 1);
  if (scopeImage()) scopeImage.set(nullptr);
}

void WexoScopesVM::refreshForced() {
  refresh_task.cancel();
  stale_ = false;
  skiabridge::RasterSession* m = model();
  if (!m) {
    if (isDivuz()) isDivuz.set(false);
    settle_task_.cancel();
    clearComposite();
    return;
  }
  if (!isDivuz()) isDivuz.set(true);
  settle_task_.cancel();
  const double t = now ? now() : 0;
  const double elapsed = t - lastPassAt_;
  lastPassAt_ = t;
  std::int64_t limit = kFullLimit;
  // After a pass at 10.0 s, one at 10.1 s sees a gap of 0.1, uses 1024 and sets the timer; the
  // settle pass near 10.5 s sees 0.4 and uses 2048. Each pass cancels the earlier timer, so a
  // burst ends in one full pass.
  if (elapsed < kBurstSeconds) {
    limit = kBurstLimit;
    std::weak_ptr<bool> alive = alive_;
    settle_task_ = platform::Timer::once(std::chrono::milliseconds(400), [this, alive] {
      if (alive.lock()) refresh();
    });
  }
  lastLimit_ = limit;
  std::optional<skiabridge::TonalPreviews::ScopeComposite> composite = m->tonal().displayedCompositeRGBA(limit);
  if (!composite || composite->width <= 0 || composite->height <= 0) {
    clearComposite();
    return;
  }
  rgba_ = std::move(composite->rgba);
  srcW_ = composite->width;
  srcH_ = composite->height;
  // The pixels and their size are in place before the generation moves, so a listener reads a
  // matching set.
  scopeContentGen.set(scopeContentGen() + 1);
  renderScopeImage();
}

std::shared_ptr<const ScopeImage> WexoScopesVM::renderScope(WexoScopeKind kind, const std::vector<std::uint8_t>& rgba,
                                                            std::int64_t width, std::int64_t height) {
  if (kind != WexoScopeKind::vectorscope) {
    std::optional<ScopeImage> image = scopeWaveformImage(rgba, width, height, kind == WexoScopeKind::parade);
    return image ? std::make_shared<const ScopeImage>(std::move(*image)) : nullptr;
  }
  if (auto surface = WexoScopeSkiaRenderer::vectorscopeWithRGBA(rgba, width, height, 512, 512, 2)) {
    auto image = std::make_shared<ScopeImage>();
    image->width = surface->pixel_width();
    image->height = surface->pixel_height();
    image->rgba.resize(static_cast<std::size_t>(image->width * image->height) * 4);
    std::uint8_t* dst = image->rgba.data();
    for (int y = 0; y < surface->pixel_height(); ++y) {
      for (int x = 0; x < surface->pixel_width(); ++x, dst += 4) {
        // The pixel is packed with alpha in the top byte: 0xFF336699 becomes the bytes 33 66 99
        // FF.
        const std::uint32_t p = surface->pixel(x, y);
        dst[0] = static_cast<std::uint8_t>(p >> 16);
        dst[1] = static_cast<std::uint8_t>(p >> 8);
        dst[2] = static_cast<std::uint8_t>(p);
        dst[3] = static_cast<std::uint8_t>(p >> 24);
      }
    }
    return image;
  }
  // Reached only when the Skia renderer gives no surface.
  std::optional<ScopeImage> fallback = scopeVectorscopeImage(rgba, width, height);
  return fallback ? std::make_shared<const ScopeImage>(std::move(*fallback)) : nullptr;
}

void WexoScopesVM::renderScopeImage() {
  if (rgba_.empty() || srcW_ <= 0 || srcH_ <= 0) {
    if (scopeImage()) scopeImage.set(nullptr);
    return;
  }
  scopeImage.set(renderScope(kind(), rgba_, srcW_, srcH_));
}

void WexoScopesVM::displayDidChange(std::uint64_t view) { refreshForDisplay(view, paletteVisible); }

}  // namespace brenlow
