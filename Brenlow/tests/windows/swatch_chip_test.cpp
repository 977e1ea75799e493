// Swatch chips and mode icons in drawn pixels: flat, None, tint and gradient
// chips, and the four mode pictures with their tool tips.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoSwatchChip.h"

namespace brenlow {
namespace {

// Sets the alpha byte to full, so a read pixel can be compared with a 0xFFRRGGBB literal:
// 0x002040C0 becomes 0xFF2040C0.
QRgb opaque(QRgb c) { return c | 0xFF000000u; }

// The widget drawn at one pixel a point; `at` reads a point of it.
struct Picture {
  explicit Picture(QWidget& widget) {
    image = QImage(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first. The grey matches no expected
    // colour, so a spot that nothing paints cannot pass an exact comparison.
    image.fill(0xFF808080u);
    widget.render(&image);
  }
  // The casts cut off fractions, so 25.5 reads pixel 25 and 1.5 reads pixel 1. The point must lie
  // inside the image, which for a 28-point chip means 0 to 27.
  QRgb at(double x, double y) const { return opaque(image.pixel(int(x), int(y))); }
  QImage image;
};

// The stops run from red at 0 to blue at 1 whatever the type, and the type string is passed on
// unchanged, so its letter case reaches the chip.
WexoGradientPayload ramp(std::string type) {
  WexoGradientPayload g;
  g.type = std::move(type);
  g.stops = {{0, "#FF0000", std::nullopt}, {1, "#0000FF", std::nullopt}};
  return g;
}

TEST(SwatchChip, chips_in_pixels) {
  ensure_qt_test_application();
  struct Case {
    const char* what;
    // A factory and not a ready chip, because a vector built from a braced list copies its
    // elements and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<WexoSwatchChip>()> make;
    std::function<void(const Picture&)> check;
  };
  const std::vector<Case> cases = {
      {"flat", [] { return std::make_unique<WexoSwatchChip>("#2040C0", false, false, 28); },
       [](const Picture& p) {
         EXPECT_EQ(p.at(14, 14), 0xFF2040C0u);
         EXPECT_EQ(p.at(24, 24), 0xFF2040C0u) << "no tint corner";
       }},
      {"None whatever its hex",
       [] { return std::make_unique<WexoSwatchChip>("#2040C0", true, false, 28); },
       [](const Picture& p) {
         // Both points lie on the line from top left to bottom right. White here and red at the
         // centre means the stroke runs the other way.
         EXPECT_EQ(p.at(6, 6), 0xFFFFFFFFu);
         EXPECT_EQ(p.at(22, 22), 0xFFFFFFFFu);
         EXPECT_GT(qRed(p.at(14, 14)), 200) << "the red diagonal";
         // White also has red above 200, so it is the low green that tells the stroke from the
         // white chip.
         EXPECT_LT(qGreen(p.at(14, 14)), 160);
       }},
      {"None and tint", [] { return std::make_unique<WexoSwatchChip>("", true, true, 28); },
       [](const Picture& p) {
         EXPECT_EQ(p.at(25.5, 25.5), 0xFFFFFFFFu) << "the white corner above";
         EXPECT_GT(qRed(p.at(14, 14)), 200);
       }},
      {"tint", [] { return std::make_unique<WexoSwatchChip>("#00A000", false, true, 28); },
       [](const Picture& p) {
         EXPECT_EQ(p.at(10, 10), 0xFF00A000u);
         EXPECT_EQ(p.at(25.5, 25.5), 0xFFFFFFFFu) << "the corner triangle";
         // Pixel 25 across is the same column as the white sample above, but at row 12 it lies
         // clear of the bottom corner.
         EXPECT_EQ(p.at(25.5, 12), 0xFF00A000u) << "only the corner";
       }},
      {"linear", [] { return std::make_unique<WexoSwatchChip>("", false, false, 28, ramp("linear")); },
       [](const Picture& p) {
         EXPECT_GT(qRed(p.at(3, 14)), qBlue(p.at(3, 14)));
         EXPECT_GT(qBlue(p.at(25, 14)), qRed(p.at(25, 14)));
         // Equal colours at the top and bottom of one column show that the ramp has no vertical
         // part.
         EXPECT_EQ(p.at(14, 3), p.at(14, 25)) << "it runs across";
       }},
      {"capital Radial is linear",
       [] { return std::make_unique<WexoSwatchChip>("", false, false, 28, ramp("Radial")); },
       [](const Picture& p) { EXPECT_GT(qBlue(p.at(25, 14)), qRed(p.at(25, 14))); }},
      {"radial", [] { return std::make_unique<WexoSwatchChip>("", false, false, 28, ramp("radial")); },
       [](const Picture& p) {
         EXPECT_GT(qRed(p.at(14, 14)), qBlue(p.at(14, 14))) << "red at the centre";
         EXPECT_GT(qBlue(p.at(14, 1.5)), qRed(p.at(14, 1.5))) << "blue at the rim";
         // Pixel centres 3.5 and 24.5 are both 10.5 points from the centre at 14, so a round ramp
         // gives them the same colour.
         EXPECT_EQ(p.at(3, 14), p.at(24, 14)) << "and round";
       }},
      {"conical without radii ends at a quarter",
       [] { return std::make_unique<WexoSwatchChip>("", false, false, 28, ramp("conical")); },
       [](const Picture& p) {
         EXPECT_GT(qRed(p.at(14, 14)), qBlue(p.at(14, 14)));
         // The pixel centre at 22.5 is 8.5 points below the middle, beyond the 7 points that are a
         // quarter of 28.
         EXPECT_EQ(p.at(14, 22), 0xFF0000FFu) << "past 7 points it is the last stop";
       }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<WexoSwatchChip> chip = c.make();
    ASSERT_EQ(chip->size(), QSize(28, 28)) << c.what;
    // The checks run inside lambdas that do not know their case, so the trace adds its name to
    // their failures.
    SCOPED_TRACE(c.what);
    c.check(Picture(*chip));
  }
}

TEST(SwatchChip, mode_icons_in_pixels_with_their_tips) {
  ensure_qt_test_application();
  struct Case {
    WexoSwatchMode mode;
    const char* tip;
    std::vector<std::pair<QPointF, QRgb>> pixels;
  };
  // The points fit a 20-point icon: CMYK is read at the top, right, bottom and left, RGB along the
  // middle row.
  const std::vector<Case> cases = {
      {WexoSwatchMode::cmyk,
       "CMYK color",
       {{{10, 2}, 0xFF00AEEFu}, {{18, 10}, 0xFFEC008Cu}, {{10, 18}, 0xFFFFF200u}, {{2, 10}, 0xFF000000u}}},
      {WexoSwatchMode::rgb, "RGB color", {{{3, 10}, 0xFFFF0000u}, {{10, 10}, 0xFF00A651u}, {{17, 10}, 0xFF0000FFu}}},
      {WexoSwatchMode::none, "None", {{{3, 3}, 0xFFFFFFFFu}, {{16, 16}, 0xFFFFFFFFu}}},
      {WexoSwatchMode::tint, "Tint (derived color)", {{{3, 3}, 0xFF336699u}, {{16, 16}, 0xFF336699u}, {{10, 10}, 0xFF336699u}}},
  };
  for (const Case& c : cases) {
    WexoSwatchModeIcon icon(c.mode, 20, "#336699");
    EXPECT_EQ(icon.toolTip().toStdString(), c.tip);
    const Picture picture(icon);
    for (const auto& [point, colour] : c.pixels) {
      EXPECT_EQ(picture.at(point.x(), point.y()), colour) << c.tip << " at " << point.x() << "," << point.y();
    }
  }
  WexoSwatchModeIcon none(WexoSwatchMode::none, 20);
  // The centre of this pixel is (9.5, 10.5), whose sum is 20, so it sits on the line from bottom
  // left to top right of a 20-point icon.
  const QRgb slash = Picture(none).at(9, 10);
  EXPECT_GT(qRed(slash), 200);
  EXPECT_LT(qGreen(slash), 160) << "the None icon is crossed in red";
}

}  // namespace
}  // namespace brenlow
