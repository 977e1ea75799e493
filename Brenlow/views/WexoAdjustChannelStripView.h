#pragma once

// A one-row strip of channel tabs over an `AdjChannelStrip`: a click on a
// tab or Alt with a digit asks `onSelectBand`; the owner hands the titles
// and the band back. Main thread only.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/adjust_channel_strip.h"

namespace brenlow {

class WexoAdjustChannelStripView : public QWidget {
 public:
  explicit WexoAdjustChannelStripView(QWidget* parent = nullptr);

  static double bandHeightCompact(bool compact) { return compact ? 22 : 26; }
  void setCompact(bool compact);
  bool compact() const { return compact_; }
  void setChannelTitles(const std::vector<std::string>& titles, const std::vector<Argb>& tints, std::int64_t selected,
                        bool enabled);
  const AdjChannelStrip& strip() const { return tabs_; }
  const std::vector<PanelRect>& tabRects() const { return tabRects_; }
  PanelFont tabFont() const { return {compact_ ? 11.0 : 12.0, PanelWeight::semibold, false}; }
  QSize sizeHint() const override;

  std::function<void(std::int64_t)> onSelectBand;
  // Alt with a digit: true when taken.
  bool keyEquivalent(bool shift, bool control, bool alt, bool meta, const std::string& text);
  void clickAt(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  AdjChannelStrip tabs_;
  std::vector<PanelRect> tabRects_;
  bool compact_ = false;
};

}  // namespace brenlow
