// The Info palette's read-out: the vector box about the ruler origin in the
// document unit, a gesture's box and angle winning over selection reports,
// the measure block, and the raster colour columns of every mode with the
// pointer position and selection size in the ruler unit.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoInfoPaletteModel.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/settings/ruler_units.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using Sample = skiabridge::WexoDivuzSample;

// Row order is kept, so an expected list checks the order of the rows as well as their text.
std::vector<std::string> labels(const WexoInfoColumn& column) {
  std::vector<std::string> out;
  for (const WexoInfoRow& row : column) out.push_back(row.label);
  return out;
}
std::vector<std::string> values(const WexoInfoColumn& column) {
  std::vector<std::string> out;
  for (const WexoInfoRow& row : column) out.push_back(row.value);
  return out;
}

// The fractions are picked to show the rounding: 10.4 reads 10%, 55.5 reads 56%, gray 42.5 reads
// 43%, and -40.5 reads -41, so a half goes away from zero.
Sample sample() {
  Sample s;
  s.valid = 1;
  s.r = 200;
  s.g = 100;
  s.b = 50;
  s.cmyk[0] = 10.4;
  s.cmyk[1] = 55.5;
  s.cmyk[2] = 80;
  s.cmyk[3] = 3;
  s.hsb[0] = 20.2;
  s.hsb[1] = 75;
  s.hsb[2] = 78.4;
  s.lab[0] = 55.6;
  s.lab[1] = 30;
  s.lab[2] = -40.5;
  s.grayK = 42.5;
  s.index = 7;
  // Ten channels are claimed while the loop below fills eight with 10, 20 ... 80. Rows 9 and 10 of
  // the multichannel case therefore have no number and must read as dashes.
  s.channelCount = 10;
  for (int i = 0; i < 8; ++i) s.channels[i] = static_cast<std::uint8_t>(10 * (i + 1));
  return s;
}

class InfoPaletteModelTest : public ::testing::Test {
 protected:
  // Queued work is run while the fixture's members still exist, since gtest calls TearDown before
  // it destroys the fixture.
  void TearDown() override { settle(); }
  // Drains again until a pass reports nothing, so work queued by a drained task is run as well.
  static void settle() {
    while (platform::drain_main_queue() > 0) {
    }
  }
  // Each callback captures the fixture and reads its field when called. A test can therefore
  // change units_, ruler_ or raster_ after the model is made and see it in the next readout. The
  // model must not outlive the fixture.
  std::unique_ptr<WexoInfoPaletteModel> model() {
    WexoInfoPaletteModel::Window w;
    w.rulerOrigin = [this] { return origin_; };
    w.documentUnit = [this] { return units_; };
    w.rulerUnit = [this] { return ruler_; };
    w.raster = [this] { return raster_; };
    w.sample = [this](std::int64_t x, std::int64_t y) {
      // The count and the last point let a test prove whether the model asked for a sample, and
      // where.
      ++samples_;
      last_sample_at_ = {x, y};
      return sample_;
    };
    auto made = std::make_unique<WexoInfoPaletteModel>(vm_, measure_, std::move(w));
    // Anything the constructor queued has run before the test takes its first reading.
    settle();
    return made;
  }
  // Sets the panel and then drains the queue, so a reading taken after this call does not depend
  // on work still waiting there.
  void publish(std::optional<SVGSelectedPanel> panel) {
    vm_->set_svg_panel(std::move(panel));
    settle();
  }

  std::shared_ptr<SVGInfoPanelVM> vm_ = std::make_shared<SVGInfoPanelVM>();
  std::shared_ptr<WexoMeasureVM> measure_ = std::make_shared<WexoMeasureVM>();
  WexoInfoPaletteModel::Window::Point origin_;
  std::string units_ = "pt";
  int ruler_ = 0;
  std::optional<WexoInfoPaletteModel::Window::Raster> raster_;
  Sample sample_ = sample();
  int samples_ = 0;
  std::pair<std::int64_t, std::int64_t> last_sample_at_;
};

TEST_F(InfoPaletteModelTest, VectorBoxInDocumentUnitAboutRulerOrigin) {
  // The box at (36, 15) less the origin (10, 20) gives 26 and -5 pt. In mm, 26 * 25.4 / 72 = 9.17
  // reads 9.2 and the height 18 pt = 6.35 reads 6.4. In inches, 26 / 72 = 0.361 reads 0.36. Sizes
  // do not move with the origin.
  const struct {
    const char* units;
    std::vector<std::string> xy;
    std::vector<std::string> wh;
  } cases[] = {
      {"pt", {"26 pt", "-5 pt"}, {"36 pt", "18 pt"}},
      {"mm", {"9.2 mm", "-1.8 mm"}, {"12.7 mm", "6.4 mm"}},
      {"in", {"0.36 in", "-0.07 in"}, {"0.5 in", "0.25 in"}},
      {"px", {"26 pt", "-5 pt"}, {"36 pt", "18 pt"}},  // any other text is points
  };
  origin_ = {10, 20};
  SVGSelectedPanel panel;
  panel.has_selection = true;
  panel.multiselected = 1;
  // This 5 by 5 frame is a decoy: with multiselected set, the read-out has to come from the frame
  // of the whole selection below.
  panel.svgElementFrame = WexoRect{0, 0, 5, 5};
  panel.svgMultiElementsFrame = WexoRect{36, 15, 36, 18};
  publish(panel);
  for (const auto& c : cases) {
    units_ = c.units;
    auto info = model();
    const WexoInfoReadout r = info->readout();
    EXPECT_FALSE(r.raster);
    EXPECT_EQ(values(r.position[0]), c.xy) << c.units;
    EXPECT_EQ(values(r.position[1]), c.wh) << c.units;
  }
  // With no panel at all the position rows remain and show dashes, not zeros.
  publish(std::nullopt);
  auto info = model();
  EXPECT_EQ(values(info->readout().position[0]), (std::vector<std::string>{"\u2014", "\u2014"}));
}

TEST_F(InfoPaletteModelTest, GestureBoxWinsOverSelectionUntilItEnds) {
  SVGSelectedPanel panel;
  panel.has_selection = true;
  panel.svgElementFrame = WexoRect{1, 2, 3, 4};
  publish(panel);
  auto info = model();
  // The first number is the x the box must now report in place of the selection's 1, and the last
  // is the angle. Points show it with two decimals, 33.40, while mm shows 33.
  vm_->publish_live_metrics({100, 50, 20, 10, 33.4});
  EXPECT_EQ(info->xCoord(), 100);
  ASSERT_TRUE(info->readout().angle);
  EXPECT_EQ(info->readout().angle->value, "33.40 \u00b0");
  units_ = "mm";
  EXPECT_EQ(info->readout().angle->value, "33 \u00b0") << "mm shows whole numbers";
  // A record arriving during the gesture does not move the box.
  vm_->live_metrics_pub.send(vm_->live_metrics());
  // The sevens differ from both the first selection and the gesture, so reading 7 below proves
  // that the new panel is shown and not a leftover value.
  panel.svgElementFrame = WexoRect{7, 7, 7, 7};
  vm_->set_svg_panel(panel);  // clears the live metrics, as a commit does
  settle();
  EXPECT_FALSE(info->liveAngle());
  EXPECT_EQ(info->xCoord(), 7) << "after the gesture the selection shows again";
  // A gesture may report a box without an angle. The earlier 33.4 must not linger, so the row is
  // absent and not dashed.
  vm_->publish_live_metrics({3, 4, 5, 6, std::nullopt});
  EXPECT_FALSE(info->readout().angle) << "no angle reported, no angle row";
}

TEST_F(InfoPaletteModelTest, MeasureBlockKeepsSignsInTheMeasureFormat) {
  auto info = model();
  EXPECT_TRUE(info->readout().measure.empty());
  // The line runs 36 pt left and 36 pt along the other axis, so its length is sqrt(36² + 36²) =
  // 50.9117 and its angle 135. In mm 36 pt is 12.7, which the measure format shows as 13, where
  // the selection box in the first test keeps the decimal.
  measure_->measure.set(WexoMeasure{0, 0, -36, 36, -36, 36, 50.9117, 135});
  const WexoInfoReadout pt = info->readout();
  ASSERT_EQ(pt.measure.size(), 2u);
  EXPECT_EQ(values(pt.measure[0]), (std::vector<std::string>{"50.91 pt", "135 \u00b0"}));
  EXPECT_EQ(values(pt.measure[1]), (std::vector<std::string>{"-36 pt", "36 pt"}));
  units_ = "mm";
  EXPECT_EQ(values(info->readout().measure[1]), (std::vector<std::string>{"-13 mm", "13 mm"}));
}

TEST_F(InfoPaletteModelTest, ColourColumnsForEveryMode) {
  // CMYK stands on the right in each mode but 4, where it takes the left and HSB fills the right.
  // Modes 0 and 1 read alike, and mode 2 puts the index above the RGB rows.
  const struct {
    int mode;
    std::vector<std::string> left_labels;
    std::vector<std::string> left_values;
    std::vector<std::string> right_labels;
    std::vector<std::string> right_values;
  } cases[] = {
      {0, {"K:"}, {"43%"}, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}},
      {1, {"K:"}, {"43%"}, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}},
      {2, {"Idx:", "R:", "G:", "B:"}, {"7", "200", "100", "50"}, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}},
      {3, {"R:", "G:", "B:"}, {"200", "100", "50"}, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}},
      {4, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}, {"H:", "S:", "B:"}, {"20\u00b0", "75%", "78%"}},
      {5, {"L:", "a:", "b:"}, {"56", "30", "-41"}, {"C:", "M:", "Y:", "K:"}, {"10%", "56%", "80%", "3%"}},
      {6,
       {"1:", "2:", "3:", "4:", "5:", "6:", "7:", "8:", "9:", "10:"},
       {"10", "20", "30", "40", "50", "60", "70", "80", "\u2014", "\u2014"},
       {"C:", "M:", "Y:", "K:"},
       {"10%", "56%", "80%", "3%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto columns = WexoInfoPaletteModel::colourColumns(c.mode, sample());
    // A wrong column count stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(labels(columns[0]), c.left_labels);
    EXPECT_EQ(values(columns[0]), c.left_values);
    EXPECT_EQ(labels(columns[1]), c.right_labels);
    EXPECT_EQ(values(columns[1]), c.right_values);
  }
}

TEST_F(InfoPaletteModelTest, MissingInvalidOrOddSamplesReadAsDashes) {
  const auto all_dashes = [](const std::vector<WexoInfoColumn>& columns) {
    for (const auto& column : columns)
      for (const auto& row : column)
        if (row.value != "\u2014") return false;
    return true;
  };
  EXPECT_TRUE(all_dashes(WexoInfoPaletteModel::colourColumns(2, std::nullopt)));
  Sample invalid = sample();
  // The numbers stay filled in, so the dashes can come only from the valid flag.
  invalid.valid = 0;
  EXPECT_TRUE(all_dashes(WexoInfoPaletteModel::colourColumns(4, invalid))) << "not valid reads as none";
  // Multichannel mode has no channel count to go by without a sample, yet it keeps one row so the
  // column is not empty. A count of zero is treated the same way below.
  EXPECT_EQ(labels(WexoInfoPaletteModel::colourColumns(6, std::nullopt)[0]), std::vector<std::string>{"1:"});
  Sample one = sample();
  one.channelCount = 0;
  EXPECT_EQ(labels(WexoInfoPaletteModel::colourColumns(6, one)[0]), std::vector<std::string>{"1:"});
  Sample hostile = sample();
  // The count comes with the sample and decides how many rows are made, so a huge one is cut to 64
  // rows.
  hostile.channelCount = 1 << 30;
  EXPECT_EQ(WexoInfoPaletteModel::colourColumns(6, hostile)[0].size(), 64u) << "the row count is bounded";
  Sample negative = sample();
  // A negative index means no index to show, so the row reads as a dash and not as -1.
  negative.index = -1;
  EXPECT_EQ(WexoInfoPaletteModel::colourColumns(2, negative)[0][0].value, "\u2014");
}

TEST_F(InfoPaletteModelTest, RasterPositionAndSelectionInRulerUnit) {
  // The image is 600 by 400 at 300 pixels per inch in mode 4, with a selection 299.6 wide and 0
  // high. The pointer at (300, 100) therefore reads 50% and 25%, or 25.4 mm and 100 / 300 * 25.4 =
  // 8.47 mm.
  raster_ = WexoInfoPaletteModel::Window::Raster{true, 300, 600, 400, 4, true, 299.6, 0};
  auto info = model();
  EXPECT_FALSE(info->readout().raster) << "a raster window reads vector until the pointer moves";
  vm_->publish_divuz_cursor({true, 300, 100});
  const struct {
    int ruler;
    std::vector<std::string> xy;
    std::vector<std::string> wh;
  } cases[] = {
      {0, {"300 px", "100 px"}, {"\u2014", "\u2014"}},
      {*ruler_unit_index("%"), {"50%", "25%"}, {"\u2014", "\u2014"}},
      {*ruler_unit_index("mm"), {"25.4 mm", "8.47 mm"}, {"\u2014", "\u2014"}},
  };
  for (const auto& c : cases) {
    // The same model serves each case, since the ruler unit is fetched again for every readout.
    ruler_ = c.ruler;
    const WexoInfoReadout r = info->readout();
    ASSERT_TRUE(r.raster);
    EXPECT_EQ(values(r.position[0]), c.xy) << c.ruler;
    EXPECT_EQ(values(r.position[1]), c.wh) << "an empty selection box has no size";
    EXPECT_EQ(values(r.colour[0])[0], "10%") << "CMYK on the left";
  }
  // The sampler gets image pixels whatever the ruler shows, even after the percent and mm cases.
  EXPECT_EQ(last_sample_at_, (std::pair<std::int64_t, std::int64_t>{300, 100}));
  // Once the height is not zero both sizes appear, and the width 299.6 rounds to 300 px.
  raster_->selectionHeight = 100;
  ruler_ = 0;
  EXPECT_EQ(values(info->readout().position[1]), (std::vector<std::string>{"300 px", "100 px"}));

  // x = 900 lies beyond the 600 pixel width and the first flag says the pointer is outside.
  // Position and colour turn to dashes, while the selection size does not depend on the pointer.
  vm_->publish_divuz_cursor({false, 900, 100});
  const int before = samples_;
  const WexoInfoReadout outside = info->readout();
  EXPECT_EQ(samples_, before) << "no sample outside the image";
  EXPECT_EQ(values(outside.position[0]), (std::vector<std::string>{"\u2014", "\u2014"}));
  EXPECT_EQ(values(outside.position[1]), (std::vector<std::string>{"300 px", "100 px"})) << "size stays";
  EXPECT_EQ(values(outside.colour[0])[0], "\u2014");

  // The pointer is reported inside, but the window no longer has a raster to name a mode. The
  // colour block falls back to RGB labels with dashes for values.
  raster_.reset();
  vm_->publish_divuz_cursor({true, 5, 6});
  const WexoInfoReadout missing = info->readout();
  EXPECT_EQ(labels(missing.colour[0]), (std::vector<std::string>{"R:", "G:", "B:"})) << "RGB without a model";
  EXPECT_EQ(values(missing.colour[0])[0], "\u2014");
}

}  // namespace
}  // namespace brenlow
