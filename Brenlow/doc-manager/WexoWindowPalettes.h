#pragma once

// A document window's palette models, which the palettes read while it is
// the active document window (made with the window, kept for its life),
// and the palette commands of the window. The window's controller
// implements it. Main thread only.

#include <memory>
#include <string>

#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-state/WexoFontCatalogLoader.h"

namespace brenlow {

class WexoDivuzLayersVM;
class WexoLayersVM;
class WexoLinksVM;
class WexoMeasureVM;
class WexoSwatchesVM;
class SVGBottomPanelVM;
class SVGInfoPanelVM;
class SVGToolVM;

class WexoWindowPalettes {
 public:
  WexoWindowPalettes();
  virtual ~WexoWindowPalettes();
  WexoWindowPalettes(const WexoWindowPalettes&) = delete;
  WexoWindowPalettes& operator=(const WexoWindowPalettes&) = delete;

  const std::shared_ptr<SVGToolVM>& svg_tool_sui_vm() const { return svg_tool_sui_vm_; }
  // The Tools palette's tool.
  wexo_tool current_tool() const;
  const std::shared_ptr<SVGBottomPanelVM>& svg_bottom_panel_sui_vm() const { return svg_bottom_panel_sui_vm_; }
  const std::shared_ptr<SVGInfoPanelVM>& svg_info_panel_sui_vm() const { return svg_info_panel_sui_vm_; }
  // Loaded when the vector master is seeded or booted again.
  WexoFontCatalogLoader& font_catalogue() { return font_catalogue_; }
  const std::shared_ptr<WexoMeasureVM>& svg_measure_vm() const { return svg_measure_vm_; }
  const std::shared_ptr<WexoLayersVM>& svg_layers_vm() const { return svg_layers_vm_; }
  const std::shared_ptr<WexoLinksVM>& svg_links_vm() const { return svg_links_vm_; }
  const std::shared_ptr<WexoSwatchesVM>& svg_swatches_vm() const { return svg_swatches_vm_; }

  // The raster Layers palette's model, made on first use; the shared one is
  // null before first use.
  virtual WexoDivuzLayersVM& divuz_layers() = 0;
  virtual std::shared_ptr<WexoDivuzLayersVM> divuz_layers_model() const = 0;
  // Tells the Layers, Channels, Paths and History palettes of a change.
  virtual void notify_raster_palettes() = 0;
  virtual void toggle_palette(const std::string& name) = 0;
  virtual void new_hsl_curves_layer() = 0;
  virtual void show_color_wheels(bool newLayer) = 0;

 private:
  const std::shared_ptr<SVGToolVM> svg_tool_sui_vm_;
  const std::shared_ptr<SVGBottomPanelVM> svg_bottom_panel_sui_vm_;
  const std::shared_ptr<SVGInfoPanelVM> svg_info_panel_sui_vm_;
  WexoFontCatalogLoader font_catalogue_;
  const std::shared_ptr<WexoMeasureVM> svg_measure_vm_;
  const std::shared_ptr<WexoLayersVM> svg_layers_vm_;
  const std::shared_ptr<WexoLinksVM> svg_links_vm_;
  const std::shared_ptr<WexoSwatchesVM> svg_swatches_vm_;
};

}  // namespace brenlow
