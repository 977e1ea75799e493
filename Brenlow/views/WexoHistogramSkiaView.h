#pragma once

// The self-drawn body of the Histogram palette: the channel row (a pop-up
// with several titles, a heading with one), a 96-point bar graph of 256
// bins clipped at four times the mean of the non-empty bins, and four rows
// of statistics the owner hands over as text. The view itself computes only
// the bar heights and, while the pointer hovers the graph, the level, its
// count and its percentile. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/panel_drawing.h"

class QIcon;
class QMenu;

namespace brenlow {

class WexoHistogramSkiaView : public QWidget {
 public:
  explicit WexoHistogramSkiaView(QWidget* parent = nullptr);

  static constexpr double kContentHeight = 208;
  void setChannelTitles(std::vector<std::string> titles, std::int64_t band, const QIcon* swatch,
                        const std::vector<std::uint32_t>& bins, std::string mean, std::string stdDev,
                        std::string median, std::string pixels, bool restrictedToSelection, bool isDivuz);

  PanelRect graphRect() const;
  PanelRect popupRect() const;
  static PanelRect graphRectForWidth(double width) { return {8, 36, std::max(width - 16, 10.0), 96}; }
  // Bar heights in points for a graph `height` high (2 points of it margin).
  static std::vector<std::int32_t> computeDrawLevels(const std::vector<std::uint32_t>& bins, std::int32_t height);
  static std::int64_t levelAtPoint(double x, double y, double width);
  // "37.05": the share at or below `level`, in hundredths of a percent; empty without pixels.
  static std::string percentileText(const std::vector<std::uint32_t>& bins, std::int64_t level);

  std::int64_t hoverLevel() const { return hoverLevel_; }
  std::int64_t band() const { return band_; }
  const std::vector<std::string>& titles() const { return titles_; }
  // The menu shown under the channel row; none keeps it closed.
  std::function<QMenu*()> channelMenu;
  // The hover as the pointer reports it, for checks.
  void hoverAt(double x, double y);
  void hoverEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<std::string> titles_{"Gray"};
  std::int64_t band_ = 0;
  const QIcon* swatch_ = nullptr;
  std::vector<std::uint32_t> bins_ = std::vector<std::uint32_t>(256, 0);
  std::string mean_, std_, median_, pixels_;
  bool restricted_ = false;
  bool isDivuz_ = false;
  std::int64_t hoverLevel_ = -1;
};

}  // namespace brenlow
