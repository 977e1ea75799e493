// The Info palette over real windows: a vector selection and a running move
// read out in the document unit; over an RGB and a CMYK picture the colour
// under the pointer, as the canvas reports it, matches what ImageMagick reads
// at the same pixel, with the position in the ruler unit.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/settings/ruler_units.h"
#include "Brenlow/palettes/WexoInfoPaletteView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

// The tests call the canvas's callbacks directly instead of moving a real pointer, let the windows
// settle, and then read the palette's rows as plain "label value" strings. The vector test uses
// this drawing, whose one rectangle starts at x 36, y 72 and measures 72 by 36. The raster test
// makes its pictures with ImageMagick's convert and compares the shown channels with that
// program's own reading of the same pixel. Both depend on the fixture's manager, since the palette
// reads whichever document is active there.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"36\" y=\"72\" width=\"72\" height=\"36\" fill=\"#ff0000\"/>"
    "</g></svg>";

class InfoPalette : public VectorPaletteFixture {
 protected:
  // The value of the first row labelled `label` after the row labelled
  // `after` (from the top when empty); empty when none. Colour and position
  // columns both have a "Y:".
  static std::string row(const WexoInfoPaletteRoot& info, const std::string& label, const std::string& after = "") {
    // With a marker given, rows up to and including the marker are passed over, so "Y:" after "X:"
    // finds the position and not an ink.
    bool looking = after.empty();
    for (const std::string& r : info.shownRows()) {
      if (!looking) {
        looking = r.rfind(after + " ", 0) == 0;
        continue;
      }
      // The space after the label belongs to the match, and what follows is the value: "Y: 5 px"
      // looked up by "Y:" gives "5 px".
      if (r.rfind(label + " ", 0) == 0) return r.substr(label.size() + 1);
    }
    // An empty result means the row is not shown. A row that is shown without a value reads as a
    // dash, so the tests can tell the two apart.
    return "";
  }
  // Opens a raster file and makes it the active document, then settles so the palette has caught
  // up on return. Null when the file does not open.
  Document* open_picture(const std::filesystem::path& path) {
    Document* d = open_booted_document(delegate_->doc_controller, path);
    if (!d) return nullptr;
    docs_.emplace_back(d);
    manager_->setActiveDoc(d->doc_gui);
    settle();
    return d;
  }
  // ImageMagick's channel values at one pixel, 0…255.
  static std::vector<int> magick_pixel(const std::filesystem::path& file, int x, int y) {
    std::string out, error;
    const std::string format = "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
    // A failed run is recorded but does not stop the test here; the callers check the number of
    // values before they index them.
    EXPECT_TRUE(korvi::testing::run_program_output({"convert", file.string(), "-format", format, "info:"}, &out, {},
                                                   &error))
        << error;
    std::vector<int> values;
    // Each run of digits is one channel, so a reply such as "srgb(30,144,255)" gives 30, 144, 255.
    // A fraction would split in two and upset the callers' count.
    const std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), number); it != std::sregex_iterator(); ++it)
      values.push_back(std::stoi(it->str()));
    return values;
  }
};

TEST_F(InfoPalette, vector_selection_and_a_live_move_read_out_in_the_document_unit) {
  open_vector_document(kDocument, "box.svg");
  WexoInfoPaletteRoot info(*manager_);
  info.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
  // Nothing is selected yet, so the row is there with a dash.
  EXPECT_EQ(row(info, "X:"), "\u2014");
  select({"a"});
  settle();
  EXPECT_EQ(row(info, "X:"), "36 pt");
  EXPECT_EQ(row(info, "W:"), "72 pt");
  // The canvas reports a move in progress: the box and angle follow it.
  skiabridge::WexoSkiaView* canvas = controller().canvas();
  ASSERT_TRUE(canvas && canvas->onLiveMetrics);
  // Stands for a move in progress: the box at x 72 and the angle 12.5 replace the selection's own
  // figures, although the drawing itself has not changed.
  canvas->onLiveMetrics(true, 72, 72, 72, 36, 12.5, true);
  settle();
  EXPECT_EQ(row(info, "X:"), "72 pt");
  EXPECT_EQ(row(info, "\u2220:"), "12.50 \u00b0");
  // The first argument false ends the live readout. The zeros are not shown: X goes back to the
  // rectangle's 36 and the angle row disappears.
  canvas->onLiveMetrics(false, 0, 0, 0, 0, 0, false);
  settle();
  EXPECT_EQ(row(info, "X:"), "36 pt");
  EXPECT_EQ(row(info, "\u2220:"), "");
  EXPECT_TRUE(info.isEnabled());
  manager_->setActiveDoc(nullptr);
  settle();
  EXPECT_FALSE(info.isEnabled());
  EXPECT_EQ(row(info, "X:"), "\u2014");
}

TEST_F(InfoPalette, the_colour_under_the_pointer_matches_imagemagick_in_rgb_and_cmyk) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  delegate_ = quiet_test_delegate();
  const std::filesystem::path rgb = dir_.path() / "rgb.png";
  const std::filesystem::path cmyk = dir_.path() / "cmyk.tif";
  std::string error;
  // The left half (x 0 to 19) is #c86432 and the right half (x 20 to 39) #1e90ff, so a wrong
  // column gives a clearly wrong colour. PNG24 keeps ImageMagick from writing a palette image,
  // which the index row check below relies on.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "40x30", "xc:#c86432", "-fill", "#1e90ff", "-draw",
                                           "rectangle 20,0 39,29", "PNG24:" + rgb.string()},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", rgb.string(), "-colorspace", "CMYK", cmyk.string()}, {}, &error))
      << error;
  const int pixel_unit = *ruler_unit_index("px");
  // The ruler unit is shared program state, so the value found here is put back at the end.
  const int saved_unit = current_ruler_unit();
  set_ruler_unit(pixel_unit);

  Document* picture = open_picture(rgb);
  ASSERT_TRUE(picture);
  WexoInfoPaletteRoot info(*manager_);
  info.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
  skiabridge::WexoSkiaView* canvas = picture->doc_gui->canvas();
  ASSERT_TRUE(canvas && canvas->onDivuzCursor);
  // Fractions are cut, not rounded: 25.4, 5.6 lies in pixel 25, 5, the one ImageMagick is asked
  // for. It is in the right half.
  canvas->onDivuzCursor(true, 25.4, 5.6);
  settle();
  EXPECT_EQ(row(info, "X:"), "25 px");
  EXPECT_EQ(row(info, "Y:", "X:"), "5 px");
  const std::vector<int> theirs = magick_pixel(rgb, 25, 5);
  ASSERT_EQ(theirs.size(), 3u);
  EXPECT_EQ(row(info, "Idx:"), "") << "saved as true colour, not a palette";
  EXPECT_EQ(row(info, "R:"), std::to_string(theirs[0]));
  EXPECT_EQ(row(info, "G:"), std::to_string(theirs[1]));
  EXPECT_EQ(row(info, "B:"), std::to_string(theirs[2]));
  // x 45 is beyond the 40-pixel width, and the first argument says the pointer is outside.
  canvas->onDivuzCursor(false, 45, 5);
  settle();
  EXPECT_EQ(row(info, "R:"), "\u2014") << "outside the image";

  Document* print = open_picture(cmyk);
  ASSERT_TRUE(print);
  settle();
  ASSERT_EQ(print->doc_gui->raster().divuz_model()->mode(), 4);
  // Pixel 5, 5 is in the left half, so the inks are those of the converted #c86432.
  print->doc_gui->canvas()->onDivuzCursor(true, 5, 5);
  settle();
  const std::vector<int> ink = magick_pixel(cmyk, 5, 5);
  ASSERT_EQ(ink.size(), 4u);
  const char* const labels[] = {"C:", "M:", "Y:", "K:"};
  for (int i = 0; i < 4; ++i) {
    // The search runs from the top and takes the first "Y:", which has to be the ink row and not
    // the position.
    const std::string shown = row(info, labels[i]);
    ASSERT_FALSE(shown.empty()) << labels[i];
    // The palette shows inks as percentages and ImageMagick gives 0 to 255, so 51 becomes 20. The
    // tolerance of 1 allows for rounding on either side, and stod reads only the leading number.
    EXPECT_NEAR(std::stod(shown), ink[static_cast<std::size_t>(i)] * 100.0 / 255, 1.0) << labels[i];
  }
  EXPECT_FALSE(row(info, "H:").empty()) << "CMYK shows HSB on the right";
  set_ruler_unit(saved_unit);
}

}  // namespace
}  // namespace brenlow
