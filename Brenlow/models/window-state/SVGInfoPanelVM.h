#pragma once

// The paint and selection state of a document window: the selection
// description, fill and stroke colours and paints, the active paint target,
// live gesture metrics, the raster cursor, the engine's menu state, fonts and
// the reference point. The window controller writes it; palettes read it and
// bind to it. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/models/window-state/window_state_records.h"
#include "platform/timer.h"

namespace brenlow {

class SVGInfoPanelVM : public WexoObservableObject {
 public:
  SVGInfoPanelVM();
  ~SVGInfoPanelVM();

  // How long a readout stays after the gesture ended.
  static constexpr std::chrono::milliseconds kLiveMetricsClearDelay{500};

  std::weak_ptr<SVGInfoPanelVMProtocol> svg_info_delegatex;

  const std::optional<SVGSelectedPanel>& svg_panel() const { return svg_panel_; }
  // Every new description ends a gesture readout at once.
  void set_svg_panel(std::optional<SVGSelectedPanel> panel);

  const std::optional<WexoLiveGestureMetrics>& live_metrics() const { return live_metrics_; }
  WexoValueSubject<std::optional<WexoLiveGestureMetrics>> live_metrics_pub{std::nullopt};
  std::uint64_t live_metrics_clear_token() const { return live_metrics_clear_token_; }
  // Sends the metrics unless they equal the last ones; always cancels a
  // pending clear.
  void publish_live_metrics(const WexoLiveGestureMetrics& metrics);
  // Clears the readout after the delay unless new metrics arrive first.
  void schedule_live_metrics_clear();
  void clear_live_metrics();

  const std::optional<WexoDivuzCursor>& divuz_cursor() const { return divuz_cursor_; }
  WexoValueSubject<std::optional<WexoDivuzCursor>> divuz_cursor_pub{std::nullopt};
  // Stores and sends the cursor unless it equals the last one.
  void publish_divuz_cursor(const WexoDivuzCursor& cursor);

  WexoPublished<SVGFontCollection> svg_font_collection{*this, {}};
  WexoPublished<WexoMenuModel> current_menu{*this, {}};

  SVGPanelEnumColorType active_paint() const { return active_paint_; }
  // A change reaches the engine as its paint target; an equal value does not.
  void set_active_paint(SVGPanelEnumColorType paint);

  WexoPublished<std::string> fillHex{*this, ""};
  WexoPublished<std::string> strokeHex{*this, ""};
  WexoPublished<std::optional<WexoPaintPreview>> fillPaint{*this, std::nullopt};
  WexoPublished<std::optional<WexoPaintPreview>> strokePaint{*this, std::nullopt};
  // 0…8, row by row from the top left.
  WexoPublished<int> reference_anchor_index{*this, 0};
  WexoPublished<bool> reference_anchor_placed{*this, false};

 private:
  std::optional<SVGSelectedPanel> svg_panel_;
  std::optional<WexoLiveGestureMetrics> live_metrics_;
  std::uint64_t live_metrics_clear_token_ = 0;
  std::optional<WexoDivuzCursor> divuz_cursor_;
  SVGPanelEnumColorType active_paint_ = SVGPanelEnumColorType::fill;
  platform::Timer clear_timer_;
  std::shared_ptr<SVGInfoPanelVM*> alive_;
};

}  // namespace brenlow
