/*
 * Shows one channel's histogram with its statistics and reports the level under the pointer. The
 * owner pushes everything through setChannelTitles, which stores it and schedules a repaint; the
 * mouse handlers change only hoverLevel_, where -1 means no hover. paintEvent then rebuilds the
 * whole picture off screen from those fields and presents it in one go. Painting and hit testing
 * share popupRect and graphRectForWidth, so what is drawn and what reacts stay aligned at any
 * width.
 */
#include "Brenlow/views/WexoHistogramSkiaView.h"

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

const PanelFont kRegular{11, PanelWeight::regular, false};
const PanelFont kSemibold{12, PanelWeight::semibold, false};

}  // namespace

WexoHistogramSkiaView::WexoHistogramSkiaView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  setMinimumHeight(static_cast<int>(kContentHeight));
  setAccessibleName("Histogram");
}

// Keeps titles_ non-empty, band_ a valid index into it and bins_ exactly 256 long, which lets
// paintEvent index them unchecked. Short bins are padded with zeros and extra ones dropped. The
// swatch is held as a bare pointer, so the icon must outlive its use here or be replaced by
// another call. A current hover level is kept and reads the new bins at the next paint.
void WexoHistogramSkiaView::setChannelTitles(std::vector<std::string> titles, std::int64_t band, const QIcon* swatch,
                                             const std::vector<std::uint32_t>& bins, std::string mean,
                                             std::string stdDev, std::string median, std::string pixels,
                                             bool restrictedToSelection, bool isDivuz) {
  titles_ = titles.empty() ? std::vector<std::string>{"Gray"} : std::move(titles);
  band_ = std::clamp<std::int64_t>(band, 0, static_cast<std::int64_t>(titles_.size()) - 1);
  swatch_ = swatch;
  bins_.assign(256, 0);
  std::copy_n(bins.begin(), std::min<std::size_t>(bins.size(), 256), bins_.begin());
  mean_ = std::move(mean);
  std_ = std::move(stdDev);
  median_ = std::move(median);
  pixels_ = std::move(pixels);
  restricted_ = restrictedToSelection;
  isDivuz_ = isDivuz;
  update();
}

PanelRect WexoHistogramSkiaView::popupRect() const { return {8, 8, std::max(width() - 16.0, 10.0), 20}; }
PanelRect WexoHistogramSkiaView::graphRect() const { return graphRectForWidth(width()); }

// Scales bins to bar heights, cutting tall spikes so they don't flatten the rest. Nine bins of 10
// and one of 910 give sum 1000, n = 10 and a cap of 400; at height 96, h is 94, so the spike gets
// 94 and the others 10 / 400 * 94 = 2.35, drawn as 2. The cut needs more than four non-empty bins,
// because otherwise four times their mean is at least the maximum.
std::vector<std::int32_t> WexoHistogramSkiaView::computeDrawLevels(const std::vector<std::uint32_t>& bins,
                                                                   std::int32_t height) {
  std::vector<std::int32_t> out(256, 0);
  const std::int32_t h = std::max(height, 2) - 2;
  std::uint64_t sum = 0, n = 0, max = 0;
  const std::size_t count = std::min<std::size_t>(bins.size(), 256);
  for (std::size_t i = 0; i < count; ++i) {
    sum += bins[i];
    if (bins[i] > 0) ++n;
    max = std::max<std::uint64_t>(max, bins[i]);
  }
  if (n == 0 || max == 0 || h == 0) return out;
  const std::uint64_t cap = std::min<std::uint64_t>(4 * sum / n, max);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t v = bins[i];
    if (v == 0) continue;
    if (v > cap) {
      out[i] = h;
    } else {
      // A non-empty bin keeps at least one point, so rare levels don't vanish through rounding.
      out[i] = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(static_cast<double>(v) / static_cast<double>(cap) * h)));
    }
  }
  return out;
}

// Returns -1 outside the graph, with two points of slack above and below. At width 528 the graph
// is 512 wide and starts at 8, so each level spans two points and x = 11 gives 1.5, cut to level
// 1.
std::int64_t WexoHistogramSkiaView::levelAtPoint(double x, double y, double width) {
  const PanelRect g = graphRectForWidth(width);
  if (g.w <= 0) return -1;
  if (x < g.x || x >= g.right() || y < g.y - 2 || y >= g.bottom() + 2) return -1;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - g.x) / g.w * 256), 0, 255);
}

std::string WexoHistogramSkiaView::percentileText(const std::vector<std::uint32_t>& bins, std::int64_t level) {
  std::uint64_t total = 0, at_or_below = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(bins.size(), 256); ++i) {
    total += bins[i];
    if (static_cast<std::int64_t>(i) <= level) at_or_below += bins[i];
  }
  if (total == 0) return {};
  // Counts in hundredths of a percent so that the text is built from integers: 1 of 50 pixels
  // gives 200, split into 2 and 0, and the padding below turns that into "2.00".
  const auto p = static_cast<std::int64_t>(std::lround(static_cast<double>(at_or_below) / static_cast<double>(total) * 10000));
  std::string fraction = std::to_string(p % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return std::to_string(p / 100) + "." + fraction;
}

// Does nothing unless isDivuz_ is set, and repaints only when the level changes, not on every
// pointer move. hoverEnded lacks the first test, so a level left over from before the flag was
// cleared can still be removed.
void WexoHistogramSkiaView::hoverAt(double x, double y) {
  if (!isDivuz_) return;
  const std::int64_t level = levelAtPoint(x, y, width());
  if (level == hoverLevel_) return;
  hoverLevel_ = level;
  update();
}

void WexoHistogramSkiaView::hoverEnded() {
  if (hoverLevel_ == -1) return;
  hoverLevel_ = -1;
  update();
}

void WexoHistogramSkiaView::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position().x(), event->position().y()); }
void WexoHistogramSkiaView::leaveEvent(QEvent*) { hoverEnded(); }

// The menu opens only with at least two titles, a press inside the channel row and a channelMenu
// callback, which may still return null to decline. popup returns at once, so the menu has to
// outlive this handler; it is not deleted here.
void WexoHistogramSkiaView::mousePressEvent(QMouseEvent* event) {
  if (titles_.size() < 2 || !popupRect().contains(event->position().x(), event->position().y()) || !channelMenu) return;
  if (QMenu* menu = channelMenu()) {
    const PanelRect row = popupRect();
    menu->popup(mapToGlobal(QPoint(static_cast<int>(row.x), static_cast<int>(row.bottom()))));
  }
}

void WexoHistogramSkiaView::paintEvent(QPaintEvent*) {
  const double W = std::max(1, width()), H = std::max(1, height());
  PanelSurface surface(W, H, widget_backing_scale(*this));
  if (!surface.ok()) return;
  cairo_t* cr = surface.cr();
  const PanelColours c = panel_colours(*this);
  const PanelRect row = popupRect();
  const bool several = titles_.size() > 1;
  if (several) {
    cairo_save(cr);
    rounded_rect_path(cr, row, 5);
    set_source_argb(cr, argb_with_alpha(c.text, 18));
    cairo_fill(cr);
    cairo_restore(cr);
    stroke_rounded_rect(cr, row, 5, 1, argb_with_alpha(c.secondary, 120));
  }
  double title_x = row.x + 8;
  if (swatch_ && !swatch_->isNull()) {
    const double scale = surface.scale();
    const QImage image = swatch_->pixmap(QSize(static_cast<int>(14 * scale), static_cast<int>(14 * scale)))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // cairo borrows the image's pixels instead of copying them, so image must be declared before s
    // and destroyed after it. The premultiplied format matches cairo's ARGB32 layout.
    svgscene::cairo::Surface s(cairo_image_surface_create_for_data(const_cast<uchar*>(image.constBits()), CAIRO_FORMAT_ARGB32,
                                                                   image.width(), image.height(),
                                                                   static_cast<int>(image.bytesPerLine())));
    cairo_save(cr);
    cairo_translate(cr, row.x + 6, row.y + 3);
    // Scales by the size the icon really delivered, which can be smaller than requested; the lower
    // limit of 1 avoids dividing by zero for an empty image.
    cairo_scale(cr, 14.0 / std::max(1, image.width()), 14.0 / std::max(1, image.height()));
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    title_x = row.x + 6 + 14 + 6;
  }
  const std::string& title = titles_[static_cast<std::size_t>(band_)];
  const PanelFont& title_font = several ? kRegular : kSemibold;
  draw_text(cr, title_font, title, title_x, centred_baseline(title_font, row.y + row.h / 2), c.text);
  if (several) {
    const double mid = row.y + row.h / 2;
    cairo_save(cr);
    cairo_move_to(cr, row.right() - 14, mid - 1.5);
    cairo_line_to(cr, row.right() - 10, mid + 2.5);
    cairo_line_to(cr, row.right() - 6, mid - 1.5);
    set_source_argb(cr, argb_with_alpha(c.secondary, 220));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  const PanelRect g = graphRect();
  fill_rect(cr, g, c.text_background);
  cairo_save(cr);
  cairo_rectangle(cr, g.x + 0.5, g.y + 0.5, g.w - 1, g.h - 1);
  set_source_argb(cr, argb_with_alpha(c.secondary, 128));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The 96 must match the graph height in graphRectForWidth. The tallest bar is then 94 and,
  // standing two points above the bottom, just reaches the top of the graph.
  const std::vector<std::int32_t> heights = computeDrawLevels(bins_, 96);
  // On a graph narrower than 256 points the bars stay one point wide and overlap instead of
  // thinning out.
  const double base = g.y + g.h - 2, bar = std::max(g.w / 256, 1.0);
  for (int i = 0; i < 256; ++i) {
    if (heights[static_cast<std::size_t>(i)] == 0) continue;
    fill_rect(cr, {g.x + i * g.w / 256, base - heights[static_cast<std::size_t>(i)], bar, static_cast<double>(heights[static_cast<std::size_t>(i)])},
              argb_with_alpha(c.text, 191));
  }
  if (hoverLevel_ >= 0 && hoverLevel_ <= 255) {
    // Half a level is added to put the line in the middle of its column, the spot levelAtPoint
    // maps back to the same level.
    const double x = g.x + g.w / 256 * (hoverLevel_ + 0.5);
    stroke_line(cr, x, g.y + 1, x, base, 1, c.accent, false);
  }
  const std::string level = hoverLevel_ >= 0 ? std::to_string(hoverLevel_) : std::string();
  const std::string count = hoverLevel_ >= 0 ? std::to_string(bins_[static_cast<std::size_t>(hoverLevel_)]) : std::string();
  const std::string percentile = hoverLevel_ >= 0 ? percentileText(bins_, hoverLevel_) : std::string();
  // The left values refer to members, which outlive the table; the right ones are copies because
  // some are built on the spot.
  const struct {
    const char* left;
    const std::string& leftValue;
    const char* right;
    std::string rightValue;
  } rows[4] = {{"Mean:", mean_, "Level:", level},
               {"Std Dev:", std_, "Count:", count},
               {"Median:", median_, "Percentile:", percentile},
               {"Pixels:", pixels_, "", restricted_ ? "Selection" : ""}};
  const double right_value_x = W - 8 - 64;
  for (int r = 0; r < 4; ++r) {
    // Rows are 15 points apart, centred from 147.5 down to 192.5, which fits the 208-point content
    // height.
    const double baseline = centred_baseline(kRegular, g.bottom() + 8 + 15 * r + 7.5);
    const auto& line = rows[r];
    // Labels end at x = 56 and values start at 62, so the two columns meet at a fixed gap whatever
    // the label's length.
    draw_text(cr, kRegular, line.left, 56 - measure_text_width(kRegular, line.left), baseline, c.secondary);
    if (!line.leftValue.empty()) draw_text(cr, kRegular, line.leftValue, 62, baseline, c.text);
    if (*line.right)
      draw_text(cr, kRegular, line.right, right_value_x - 6 - measure_text_width(kRegular, line.right), baseline, c.secondary);
    if (!line.rightValue.empty())
      draw_text(cr, kRegular, line.rightValue, right_value_x, baseline, r == 3 ? c.secondary : c.text);
  }
  QPainter painter(this);
  present_panel_surface(painter, surface, QRectF(0, 0, W, H));
}

}  // namespace brenlow
