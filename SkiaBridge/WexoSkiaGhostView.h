#pragma once

// The line of a guide being dragged out of a ruler, or the cross of a ruler
// origin being dragged, drawn with Cairo over the canvas in view points on a
// transparent surface. Main thread only.

#include <cairo.h>

#include <functional>
#include <string_view>

namespace skiabridge {

class WexoSkiaGhostView {
 public:
  static constexpr unsigned kLineColour = 0xFF00D0FF;

  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
  };

  // Kind "h" a horizontal line; any other kind a vertical one.
  void showGuideKind(std::string_view kind, double x, double y, Rect span);
  void showCrossAt(double x, double y, Rect span);
  // Asks for no repaint when nothing is shown.
  void hideGuide();
  bool active() const { return active_; }
  bool cross() const { return cross_; }
  bool horizontal() const { return horizontal_; }

  std::function<void()> onNeedsRender;

  // Clears to transparent, then the lines when something is shown.
  void render(cairo_t* cr) const;
  void drawGhost(cairo_t* cr) const;

 private:
  void setNeedsRender() const {
    if (onNeedsRender) onNeedsRender();
  }

  bool active_ = false;
  bool horizontal_ = false;
  bool cross_ = false;
  double x_ = 0, y_ = 0;
  Rect span_;
};

}  // namespace skiabridge
