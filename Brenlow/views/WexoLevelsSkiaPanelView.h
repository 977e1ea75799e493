#pragma once

// A whole Levels editing panel in one self-drawn view: the channel tabs, a
// histogram plate with optional translucent overlays, an input track with
// the black, gray and white handles and their boxes, a black-to-white ramp,
// and an output track with the low and high handles and their boxes.
// Handles follow presses and drags on the histogram, ramp and tracks;
// Alt-dragging black or white asks the owner to show the clipped pixels.
// The view keeps no Levels rules: it reports every request through its
// blocks and shows what the owner hands back. Fields: 0 black, 1 gray (its
// box shows the gamma text), 2 white, 3 output low, 4 output high. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/adjust_channel_panel.h"

namespace brenlow {


class WexoLevelsSkiaPanelView : public AdjChannelPanelView {
 public:
  explicit WexoLevelsSkiaPanelView(QWidget* parent = nullptr);

  static double contentHeight(bool compact, bool stripHidden);
  PanelRect histRect() const;
  PanelRect inputTrackRect() const;
  PanelRect rampRect() const;
  PanelRect outputTrackRect() const;
  PanelRect boxRectForField(int field) const;
  double handleXForValue(std::int64_t level) const;
  std::int64_t levelAtX(double x) const;
  int nearestInputFieldTo(double x) const;
  int nearestOutputFieldTo(double x) const;
  // Gamma text stepped by an arrow: 0.01 (0.1 with Shift) within 0.10 … 99.99.
  static std::string steppedGammaText(const std::string& text, int direction, bool shift);

  void setHistogram(const std::vector<std::uint32_t>& bins, const std::vector<std::vector<std::uint32_t>>& overlays,
                    const std::vector<Argb>& overlayColours);
  void setBlack(std::int64_t black, std::int64_t gray, const std::string& gammaText, std::int64_t white, std::int64_t low,
                std::int64_t high);
  void commitField(int field, std::int64_t level);
  void beginEditingField(int field);
  int dragField() const { return dragField_; }
  int clipField() const { return clipField_; }

  std::function<void(int field, std::int64_t level)> onSetLevel;
  std::function<void(const std::string&)> onSetGammaText;
  std::function<void(int field, bool on)> onClipPreview;

  // The pointer in points with Alt held or not, as the mouse events report it.
  void pressAt(double x, double y, bool alt);
  void dragTo(double x, bool alt);
  void release();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PanelRect plateColumn(double y, double h) const;
  void updateClipPreview(bool alt, bool ended);

  std::vector<std::uint32_t> bins_;
  std::vector<std::vector<std::uint32_t>> overlays_;
  std::vector<Argb> overlayColours_;
  std::int64_t black_ = 0, gray_ = 128, white_ = 255, low_ = 0, high_ = 255;
  std::string gammaText_ = "1.00";
  int dragField_ = -1, clipField_ = -1;
};

}  // namespace brenlow
