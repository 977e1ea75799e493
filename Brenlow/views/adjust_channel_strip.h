#pragma once

// The channel tabs the adjustment panels share: one plain record of titles,
// tints and the selected band, laid out, drawn, hit and keyed by the same
// rules in the standalone strip and in the Curves and Levels panels' top
// band; and the panels' metrics at their two sizes. The strip never selects
// by itself: a click or Alt with a digit asks the owner, who hands the
// titles and the band back. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

struct AdjChannelStrip {
  std::vector<std::string> titles;
  // One colour per band, kept beside the titles; tabs draw in label colours.
  std::vector<Argb> tints;
  std::int64_t selected = 0;
  bool enabled = true;
  double padX = 14;
  bool baseline = true;

  // Tints beyond the titles are dropped, missing ones are none.
  void setTitles(const std::vector<std::string>& names, const std::vector<Argb>& colours, std::int64_t band,
                 bool takesClicks);
};

// Fifteen sizes in points, regular or compact; numbered as the panels use them.
struct AdjPanelMetrics {
  double tabBand, padX, gap, boxRow, levelsBox, levelsHistogram, levelsRamp, handleBase, handleHeight, handleOffset,
      trackGap, rampGap, font, curvesBox, curvesCaption;
  double track() const { return handleOffset + handleHeight; }
  static const AdjPanelMetrics& forSize(bool compact);
};

struct AdjStripColours {
  Argb label, secondary, selectionFill, separator;
};

std::vector<PanelRect> layoutChannelTabs(const AdjChannelStrip& strip, const PanelFont& font, const PanelRect& band);
void drawChannelTabs(const AdjChannelStrip& strip, cairo_t* cr, const std::vector<PanelRect>& tabs,
                     const PanelFont& font, const AdjStripColours& colours, const PanelRect& band);
// Alt alone among Shift, Ctrl, Alt and Meta, with one digit 2 … 9: the band
// digit − 2 when there is such a title; −1 otherwise.
std::int64_t channelBandForOptionDigit(bool shift, bool control, bool alt, bool meta, std::string_view text,
                                       std::size_t titleCount);
// The first tab rectangle holding the point; none outside every tab.
std::optional<std::size_t> channelTabAt(const std::vector<PanelRect>& tabs, double x, double y);
// "Red (Alt+3)" for the first eight tabs, the title alone after them.
std::string channelTabToolTip(const AdjChannelStrip& strip, std::size_t index);
// The top band of the Curves and Levels panels, `width` wide: the strip's
// tabs laid out and drawn, their rectangles returned; none when hidden.
std::vector<PanelRect> paintChannelBand(AdjChannelStrip& strip, bool hidden, cairo_t* cr, const PanelFont& font,
                                        const PanelColours& c, const AdjPanelMetrics& m, double width);
// A value box of those panels, its ring thicker and accented while edited.
void drawValueBox(cairo_t* cr, const PanelRect& box, bool editing, const PanelColours& c);
// Text with its left edge at x, centred vertically on y; nothing for empty text.
void drawCentredText(cairo_t* cr, std::string_view text, const PanelFont& font, Argb colour, double x, double y);

}  // namespace brenlow
