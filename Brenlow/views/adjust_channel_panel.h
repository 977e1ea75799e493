#pragma once

// What the Curves and Levels panels share: the channel tabs in their top
// band, the metrics of their size, the inline editor over one value box
// and the keys and presses that ask the owner for another band. Main
// thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/adjust_channel_strip.h"

namespace brenlow {

class AdjInlineEditor;
class PanelSurface;

class AdjChannelPanelView : public QWidget {
 public:
  const AdjPanelMetrics& metrics() const { return AdjPanelMetrics::forSize(compact_); }
  double tabBandHeight() const { return stripHidden_ ? 0 : metrics().tabBand; }
  // The strip's padding follows the size at once, not only at the next draw.
  void setCompact(bool compact);
  void setChannelStripHidden(bool hidden);
  const AdjChannelStrip& strip() const { return tabs_; }
  // The tabs as last drawn.
  const std::vector<PanelRect>& tabRects() const { return tabRects_; }
  void setChannelTitles(const std::vector<std::string>& titles, const std::vector<Argb>& tints, std::int64_t selected,
                        bool enabled);
  void endEditing(bool commit);
  int editField() const { return editField_; }
  AdjInlineEditor* editor() const { return editor_; }

  std::function<void(std::int64_t)> onSelectBand;

 protected:
  explicit AdjChannelPanelView(QWidget* parent);
  // A panel's own parts follow a change of size or of the strip.
  virtual void layoutChanged() {}

  // The editor over the boxes; its end leaves no field edited.
  void makeEditor();
  // A press on a tab asks for its band when it is another one and the tabs
  // take clicks; true when the press fell on a tab.
  bool pressChannelTab(double x, double y);

  // What a paint pass draws with, the top band already drawn.
  struct Paint {
    PanelSurface& surface;
    cairo_t* cr;
    const PanelColours& colours;
    const AdjPanelMetrics& metrics;
    const PanelFont& regular;
    double width, height;
  };
  void paintPanel(const std::function<void(const Paint&)>& body);

  AdjInlineEditor* editor_ = nullptr;
  AdjChannelStrip tabs_;
  std::vector<PanelRect> tabRects_;
  int editField_ = -1;
  bool stripHidden_ = false;
  bool compact_ = false;
};

}  // namespace brenlow
