#pragma once

// The WCAG contrast of rendered pixels, for the tests that check text and
// icons read on the background they are drawn on.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace brenlow {

inline double relative_luminance_of(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast_between(const QColor& a, const QColor& b) {
  const double la = relative_luminance_of(a), lb = relative_luminance_of(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `area` have: what its text and icons sit on.
inline QColor dominant_colour(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  if (counts.empty()) return {};
  return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                         })->first);
}

// The contrast against `background` that the `count` strongest pixels of
// `area` all reach: the ink's own, past a stray edge pixel or two.
inline double ink_contrast(const QImage& image, const QRect& area, const QColor& background, int count = 4) {
  std::vector<double> ratios;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      ratios.push_back(contrast_between(QColor::fromRgb(image.pixel(x, y)), background));
  if (static_cast<int>(ratios.size()) < count) return 1;
  std::nth_element(ratios.begin(), ratios.begin() + (count - 1), ratios.end(), std::greater<>());
  return ratios[count - 1];
}

}  // namespace brenlow
