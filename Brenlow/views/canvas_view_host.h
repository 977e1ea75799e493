#pragma once

// What the window's scrollers and status bar ask of its canvas: the page
// frame to scroll by, panning and zooming. The window controller answers;
// the views reach it through their bottom panel's delegate.

#include <optional>

namespace brenlow {

class WexoCanvasViewHost {
 public:
  // The page frame for rulers, scrollers and the navigator, in view points.
  struct PageFrame {
    double x = 0, y = 0, content_width = 0, content_height = 0, view_width = 0, view_height = 0;
  };

  virtual ~WexoCanvasViewHost() = default;
  virtual std::optional<PageFrame> canvas_page_frame() const = 0;
  virtual void pan_by_view_delta(const PageFrame& frame, double x, double y) = 0;
  // Zooms the canvas around its centre and retitles (a task).
  virtual void set_zoom_percent(float zoom_percent) = 0;
  // View ▸ Fit In Window.
  virtual void zoom_to_fit() = 0;
  virtual void refresh_workarea_scroll() = 0;
};

}  // namespace brenlow
