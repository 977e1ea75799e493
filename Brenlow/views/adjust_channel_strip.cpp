/*
 * Turns a list of titles into tab rectangles, draws them and maps points and digits back to a
 * band. A band is the title's index throughout, so titles, tints and rectangles must keep the same
 * order. paintChannelBand runs layout and drawing in one go and returns the rectangles, which the
 * caller keeps for channelTabAt.
 */
#include "Brenlow/views/adjust_channel_strip.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

void AdjChannelStrip::setTitles(const std::vector<std::string>& names, const std::vector<Argb>& colours,
                                std::int64_t band, bool takesClicks) {
  titles = names;
  // Starts every tint at 0 so that the list is as long as the titles: four names with two colours
  // leave the last two at 0.
  tints.assign(names.size(), 0);
  for (std::size_t i = 0; i < names.size() && i < colours.size(); ++i) tints[i] = colours[i];
  selected = band;
  enabled = takesClicks;
}

const AdjPanelMetrics& AdjPanelMetrics::forSize(bool compact) {
  // The values follow the field order of the struct, so a field added in the middle shifts all
  // later ones in both rows.
  static const AdjPanelMetrics regular{26, 14, 10, 22, 72, 136, 16, 12, 10, 4, 8, 12, 12, 64, 52};
  static const AdjPanelMetrics small{22, 9, 8, 20, 52, 64, 10, 10, 8, 3, 6, 8, 11, 52, 44};
  return compact ? small : regular;
}

std::vector<PanelRect> layoutChannelTabs(const AdjChannelStrip& strip, const PanelFont& font, const PanelRect& band) {
  std::vector<PanelRect> tabs;
  // Tabs stand on the band's bottom edge, two points lower than its full height but at least 8: a
  // band of 26 at y 0 gives h 24 and y 2.
  const double h = std::max(band.h - 2, 8.0);
  double x = band.x;
  for (const std::string& title : strip.titles) {
    // With padX 14 a title measuring 30.4 gives 31 + 28 = 59, and the next tab starts 61 further
    // on.
    const double w = std::ceil(measure_text_width(font, title)) + 2 * strip.padX;
    tabs.push_back({x, band.y + band.h - h, w, h});
    x += w + 2;
  }
  return tabs;
}

void drawCentredText(cairo_t* cr, std::string_view text, const PanelFont& font, Argb colour, double x, double y) {
  if (text.empty()) return;
  const PanelFontMetrics m = panel_font_metrics(font);
  // The baseline sits so that ascent over descent is centred on y.
  draw_text(cr, font, text, x, y + (m.ascent - m.descent) / 2, colour);
}

void drawChannelTabs(const AdjChannelStrip& strip, cairo_t* cr, const std::vector<PanelRect>& tabs,
                     const PanelFont& font, const AdjStripColours& colours, const PanelRect& band) {
  if (strip.baseline) fill_rect(cr, {band.x, band.bottom() - 1, band.w, 1}, colours.separator);
  // The smaller count guards against rectangles laid out for another set of titles.
  for (std::size_t i = 0; i < std::min(tabs.size(), strip.titles.size()); ++i) {
    const PanelRect& tab = tabs[i];
    const bool selected = static_cast<std::int64_t>(i) == strip.selected;
    if (selected) {
      cairo_save(cr);
      rounded_rect_path(cr, tab, 5);
      set_source_argb(cr, colours.selectionFill);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    Argb colour = selected ? colours.label : colours.secondary;
    // A disabled strip halves the text's alpha, so 255 becomes 128.
    if (!strip.enabled) colour = argb_with_alpha(colour, static_cast<unsigned>(std::lround(argb_alpha(colour) / 2.0)));
    const double width = measure_text_width(font, strip.titles[i]);
    drawCentredText(cr, strip.titles[i], font, colour, tab.x + tab.w / 2 - width / 2, tab.y + tab.h / 2);
  }
}

std::int64_t channelBandForOptionDigit(bool shift, bool control, bool alt, bool meta, std::string_view text,
                                       std::size_t titleCount) {
  if (!alt || shift || control || meta || text.size() != 1 || text[0] < '2' || text[0] > '9') return -1;
  // Digit 2 is band 0 and 9 is band 7; with four titles 5 gives band 3 and 6 gives −1.
  const std::int64_t band = text[0] - '2';
  return band < static_cast<std::int64_t>(titleCount) ? band : -1;
}

std::optional<std::size_t> channelTabAt(const std::vector<PanelRect>& tabs, double x, double y) {
  // The two-point gap between neighbouring tabs belongs to neither, so a point inside it finds
  // none.
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].contains(x, y)) return i;
  }
  return std::nullopt;
}

std::string channelTabToolTip(const AdjChannelStrip& strip, std::size_t index) {
  if (index >= strip.titles.size()) return {};
  // Index 7 is reached with Alt+9; later tabs have no single digit left.
  if (index >= 8) return strip.titles[index];
  return strip.titles[index] + " (Alt+" + std::to_string(index + 2) + ")";
}

std::vector<PanelRect> paintChannelBand(AdjChannelStrip& strip, bool hidden, cairo_t* cr, const PanelFont& font,
                                        const PanelColours& c, const AdjPanelMetrics& m, double width) {
  if (hidden) return {};
  // The padding must be current before layout, since the tab widths depend on it.
  strip.padX = m.padX;
  const PanelRect band{0, 0, width, m.tabBand};
  std::vector<PanelRect> tabs = layoutChannelTabs(strip, font, band);
  drawChannelTabs(strip, cr, tabs, font, {c.text, c.secondary, argb_scaled_alpha(c.text, 0.12), c.separator}, band);
  return tabs;
}

void drawValueBox(cairo_t* cr, const PanelRect& box, bool editing, const PanelColours& c) {
  cairo_save(cr);
  rounded_rect_path(cr, box, 5);
  set_source_argb(cr, c.text_background);
  cairo_fill(cr);
  cairo_restore(cr);
  stroke_rounded_rect(cr, box.inset(0.5), 5, editing ? 2 : 1, editing ? c.accent : argb_scaled_alpha(c.text, 0.28));
}

}  // namespace brenlow
