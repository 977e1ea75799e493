/*
 * Works out sizes and outlines for dialog pieces as pure arithmetic, with no state kept between
 * calls. The functions stand apart, except that scaledFitSize scales what scaledFitChildSize
 * returns, so the size offered and the size taken agree.
 */
#include "Brenlow/models/dialogs/dialog_layout.h"

#include <algorithm>

namespace brenlow {

std::optional<double> dialogBodyStrutWidth(std::optional<double> width, double padding) {
  if (!width) return std::nullopt;
  return std::max(0.0, *width - 2 * padding);
}

WexoSize scaledFitChildSize(WexoSize nominal, WexoSize childAnswer) {
  return {std::max(nominal.width, childAnswer.width), std::max(nominal.height, childAnswer.height)};
}

WexoSize scaledFitSize(double scale, WexoSize nominal, WexoSize childAnswer) {
  WexoSize child = scaledFitChildSize(nominal, childAnswer);
  return {scale * child.width, scale * child.height};
}

std::vector<std::vector<skiabridge::WexoPoint>> classicGroupBoxPolylines(double w, double h,
                                                             std::optional<std::pair<double, double>> topGap) {
  std::vector<std::vector<skiabridge::WexoPoint>> lines;
  if (topGap) {
    // Both gap ends are held to 0..w. With w = 100 and a gap of 10 to 40, the pieces run 0.5 to 10
    // and 40 to 99.5.
    double x1 = std::max(0.0, std::min(w, topGap->first));
    double x2 = std::max(0.0, std::min(w, topGap->second));
    lines.push_back({{0.5, 0.5}, {x1, 0.5}});
    lines.push_back({{x2, 0.5}, {w - 0.5, 0.5}});
  } else {
    lines.push_back({{0.5, 0.5}, {w - 0.5, 0.5}});
  }
  lines.push_back({{w - 0.5, 0.5}, {w - 0.5, h - 0.5}, {0.5, h - 0.5}, {0.5, 0.5}});
  return lines;
}

double classicSegmentedWidth(int segments, double segmentWidth) {
  // Three segments of 40 give 122; zero segments give 0, not -1.
  return segmentWidth * segments + std::max(0, segments - 1);
}

}  // namespace brenlow
