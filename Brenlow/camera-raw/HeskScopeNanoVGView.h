#pragma once

// The vectorscope of the camera-raw window: the develop's chroma bitmap in
// a circle under a fixed graticule (ring, degree ticks, axes, skin-tone
// line, white-balance marker, centre cross and six lettered colour
// targets). It takes no pointer input.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace brenlow {

class HeskScopeNanoVGView : public QWidget {
 public:
  explicit HeskScopeNanoVGView(QWidget* parent = nullptr);

  // width x height pixels of R, G, B, A bytes, rows top first; null or an
  // empty size clears the picture (the graticule stays).
  void updateHistogram(const std::uint8_t* bytes, int width, int height);
  void setWBMarker(float u, float v, bool valid);
  const char* backendName() const { return "cpu"; }
  // The stored picture; made anew whenever one of another size arrives.
  const QImage& histogramImage() const { return image_; }
  // Scope geometry: the radius for a view of this size.
  static double radiusFor(double width, double height) { return std::max(std::min(width, height) / 2 - 5, 4.0); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  float wbU_ = 0, wbV_ = 0;
  bool wbValid_ = false;
};

// The colour targets (u, v): Rec. 709 chroma of the full-strength colours
// red, magenta, blue, cyan, green and yellow, scaled so red reaches 0.6296.
struct HeskScopeTarget {
  char letter;
  float u, v;
  float r, g, b;
};
extern const HeskScopeTarget kHeskScopeTargets[6];
// Chroma scale of the scope: a Cb or Cr of 0.5 lies at 0.6296 of the radius.
inline constexpr double kHeskScopeChromaScale = 1.2591098;

// The 256 x 256 chroma bitmap of encoded-sRGB RGBA halves: a cell per
// (u, v) = scale x (Cb, Cr), u to the right and v up, brighter where more
// pixels fall.
std::vector<std::uint8_t> hesk_chroma_histogram(const std::vector<std::uint16_t>& halves, int width, int height);

}  // namespace brenlow
