#pragma once

// How the canvas shows its page, set by the window: the view options (grid,
// margin, guides, chrome, quality), snapping, the guides' lock and the guide
// being dragged, and the Text Pencil's settings. A change redraws; the same
// values again do not. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/page_furniture.h"
#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "vector-engine/render/cairo_objects.h"

namespace svgscene {
class SceneRenderer;
}

namespace skiabridge {

class CanvasSceneCommits;
class DocumentRasterCache;
class ToolView;

class CanvasViewOptions {
 public:
  // What a change redraws: the renderer's quality, and the stand-ins of
  // the document raster (the pixel preview, the outline raster).
  CanvasViewOptions(ToolView& repaint, CanvasSceneCommits& commits, std::unique_ptr<svgscene::SceneRenderer>& renderer,
                    svgscene::cairo::Surface& pixelPreview, DocumentRasterCache& outline)
      : repaint_(repaint), commits_(commits), renderer_(renderer), pixelPreview_(pixelPreview), outline_(outline) {}
  CanvasViewOptions(const CanvasViewOptions&) = delete;
  CanvasViewOptions& operator=(const CanvasViewOptions&) = delete;

  // All options at once, clamped to what the canvas accepts.
  void setValues(const WexoCanvasViewOptions& options);
  const WexoCanvasViewOptions& values() const { return values_; }
  // The options the window sets one by one.
  void setDisplayQuality(int quality);
  void setWireframe(bool on);
  void setPixelPreview(bool on);
  void setGridVisible(bool on);
  void setGridConfig(const WexoGridConfig& grid);
  void setGuidesHidden(bool hidden);
  void setBoundingBoxHidden(bool hidden);
  void setSelectionEdgesHidden(bool hidden);
  void setArtboardHidden(bool hidden);
  void setTransparencyVisible(bool on);
  void setPageMargin(double margin);

  void setSnapConfig(const WexoSnapConfig& config) { snap_ = config; }
  void setSnapConfigEnabled(bool enabled, double step, double origin) { snap_ = {enabled, step, origin}; }
  const WexoSnapConfig& snapConfig() const { return snap_; }
  void setGuidesLocked(bool locked) { guidesLocked_ = locked; }
  bool guidesLocked() const { return guidesLocked_; }
  // A guide being dragged is drawn at its coordinate until the drag ends.
  void setGuideOverride(const GuideOverride& dragged);
  const GuideOverride& guideOverride() const { return guideOverride_; }
  // A newly bound scene has no guide under a drag.
  void clearGuideOverride() { guideOverride_ = {}; }

  // The Text Pencil's fill ("#" and hexadecimal digits), or none.
  void setTextPencilFillHex(std::optional<std::string> hex) { textPencil_.fillHex = std::move(hex); }
  const std::optional<std::string>& textPencilFillHex() const { return textPencil_.fillHex; }
  TextPencilSettings* textPencilSettings() { return &textPencil_; }

 private:
  void setPlain(bool WexoCanvasViewOptions::*field, bool value);

  ToolView& repaint_;
  CanvasSceneCommits& commits_;
  std::unique_ptr<svgscene::SceneRenderer>& renderer_;
  svgscene::cairo::Surface& pixelPreview_;
  DocumentRasterCache& outline_;

  WexoCanvasViewOptions values_;
  WexoSnapConfig snap_;
  bool guidesLocked_ = false;
  GuideOverride guideOverride_;
  TextPencilSettings textPencil_;
};

}  // namespace skiabridge
