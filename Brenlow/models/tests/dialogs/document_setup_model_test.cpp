// The Document Setup model keeps the preset, the orientation and the two
// sides in step, reads the page setup and a printer's paper through its
// sources, stores the grid lengths in points never below 0 and refuses a
// page side OK cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"
#include "platform/numbers.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using utilities::WexoSetupUnits;

// The distance must be under half a point: 612.4 still counts as letter, and 612.5, exactly half a
// point off, is custom. Sides are compared both ways round, so 842 by 595 is A4, and sides of 0
// match nothing.
TEST(DocumentSetupModel, presets_match_within_half_a_point_in_either_orientation) {
  const struct {
    double w, h;
    WexoArtboardSize expected;
  } cases[] = {
      {842, 595, WexoArtboardSize::a4},          {612.4, 792.4, WexoArtboardSize::letter},
      {612.5, 792, WexoArtboardSize::custom},    {1008, 612, WexoArtboardSize::legal},
      {1190.55, 841.89, WexoArtboardSize::a3},   {498.9, 708.66, WexoArtboardSize::b5},
      {1000.63, 708.66, WexoArtboardSize::b4},   {792, 1224, WexoArtboardSize::tabloid},
      {0, 0, WexoArtboardSize::custom},
  };
  for (const auto& c : cases) EXPECT_EQ(wexo_artboard_match(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

// paperconf's sizes of the same names equal the presets.
TEST(DocumentSetupModel, presets_equal_the_paper_sizes_of_paperconf) {
  // The tool is an outside reference for the preset table, so the test is skipped where it is
  // missing.
  if (!korvi::testing::program_on_path("paperconf")) GTEST_SKIP() << "paperconf is not installed";
  const struct {
    const char* name;
    WexoArtboardSize size;
  } papers[] = {{"letter", WexoArtboardSize::letter}, {"legal", WexoArtboardSize::legal},
                {"tabloid", WexoArtboardSize::tabloid}, {"a4", WexoArtboardSize::a4},
                {"a3", WexoArtboardSize::a3},         {"b5", WexoArtboardSize::b5},
                {"b4", WexoArtboardSize::b4}};
  for (const auto& paper : papers) {
    std::string out, error;
    ASSERT_TRUE(korvi::testing::run_program_output({"paperconf", "-p", paper.name, "-s"}, &out, {}, &error))
        << error;
    // The output is the width, a space and the height in points, with the short side first for
    // these papers, which is why w is compared with shortSide.
    const std::size_t space = out.find(' ');
    ASSERT_NE(space, std::string::npos) << out;
    const double w = korvi::testing::leading_number(out);
    const double h = korvi::testing::leading_number(out.substr(space + 1));
    const WexoArtboardPreset& preset = wexo_artboard_preset(paper.size);
    // Much tighter than the half point used for matching, so a rounded preset side would fail here
    // although it would still match.
    EXPECT_NEAR(preset.shortSide, w, 0.01) << paper.name;
    EXPECT_NEAR(preset.longSide, h, 0.01) << paper.name;
  }
}

// Assigning a field changes that field alone. The related ones follow when seed, an apply method
// or a setter is called, and the test moves between these two ways on purpose.
TEST(DocumentSetupModel, seeding_presets_and_orientation_keep_the_page_in_step) {
  WexoDocumentSetupModel m;
  EXPECT_EQ(m.gridSignature(), "false|false|10.0|10.0|1|1|false|36.0");
  // Both are set beforehand to show that seeding clears what an earlier use of the dialog left
  // behind.
  m.pageToSelection = true;
  m.readFromPrinter = "Office";
  m.seed(842, 595, "mm");
  EXPECT_EQ(m.size, WexoArtboardSize::a4);
  EXPECT_EQ(m.orientation, WexoOrientation::landscape);
  EXPECT_EQ(m.units, WexoSetupUnits::millimeters);
  EXPECT_FALSE(m.pageToSelection);
  EXPECT_FALSE(m.readFromPrinter);
  // A side not above 0 keeps the old sides, yet the preset is read again.
  m.width = 500;
  // One unusable side rejects the pair: the height stays 595 although 500 was usable. The unit is
  // taken over regardless, and 500 by 595 fits no preset.
  m.seed(0, 500, "pt");
  EXPECT_EQ(m.width, 500);
  EXPECT_EQ(m.height, 595);
  EXPECT_EQ(m.size, WexoArtboardSize::custom);
  EXPECT_EQ(m.units, WexoSetupUnits::points);

  m.size = WexoArtboardSize::legal;
  m.orientation = WexoOrientation::landscape;
  // The preset supplies the sides and the orientation decides which goes across, so landscape
  // legal is 1008 wide. Custom has no sides to supply and leaves the page as it is.
  m.applySizePreset();
  EXPECT_EQ(m.width, 1008);
  EXPECT_EQ(m.height, 612);
  m.size = WexoArtboardSize::custom;
  m.applySizePreset();
  EXPECT_EQ(m.width, 1008);

  m.seed(612, 792, "pt");
  m.orientation = WexoOrientation::landscape;
  // The sides swap, and the preset stays letter because it matches either way round.
  m.applyOrientation();
  EXPECT_EQ(m.width, 792);
  EXPECT_EQ(m.height, 612);
  EXPECT_EQ(m.size, WexoArtboardSize::letter);
  // A square page only changes its orientation field.
  m.seed(500, 500, "pt");
  m.orientation = WexoOrientation::landscape;
  m.applyOrientation();
  EXPECT_EQ(m.width, 500);
  EXPECT_EQ(m.orientation, WexoOrientation::landscape);

  // The setters look for the preset again, so entering the two A3 sides one after the other ends
  // at A3 without applySizePreset.
  m.setWidth(1190.55);
  m.setHeight(841.89);
  EXPECT_EQ(m.size, WexoArtboardSize::a3);
  EXPECT_EQ(m.orientation, WexoOrientation::landscape);
}

// Lengths are kept in points and converted at the edge: the starting width of 612 shows as 612 *
// 25.4 / 72 = 215.9 mm, and half an inch is stored as 36.
TEST(DocumentSetupModel, lengths_show_in_the_unit_and_store_points_never_below_zero) {
  WexoDocumentSetupModel m;
  m.units = WexoSetupUnits::millimeters;
  EXPECT_NEAR(m.shown(m.width), 215.9, 1e-9);
  EXPECT_NEAR(m.shown(m.pageMargin), 12.7, 1e-9);
  m.setPageMargin(-5);
  EXPECT_EQ(m.pageMargin, 0);
  m.setGridSize(10);
  EXPECT_NEAR(m.gridSize, 10 * 72 / 25.4, 1e-9);
  m.units = WexoSetupUnits::inches;
  m.setSnapStep(0.5);
  EXPECT_EQ(m.snapStep, 36);
  // NaN is neither above nor below 0, so an ordinary comparison could let it through. It is stored
  // as 0.
  m.setGridSize(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(m.gridSize, 0);
  m.showGrid = true;
  m.subdivX = 4;
  m.gridOriginMargin = true;
  // The signature gives lengths in points whatever the unit, so the snap step reads 36.0 and not
  // 0.5, and switching units does not alter it.
  EXPECT_EQ(m.gridSignature(), "true|false|0.0|36.0|4|1|true|0.0");
}

TEST(DocumentSetupModel, page_setup_and_printer_paper_come_from_their_sources) {
  WexoDocumentSetupModel m;
  // The sides come upright with the landscape flag set, so the model has to turn them: the width
  // becomes 841.89.
  m.pageSetupSource = [] { return WexoSetupPaper{595.28, 841.89, true, "Setup queue"}; };
  m.setUsePageSetup(true);
  EXPECT_EQ(m.width, 841.89);
  EXPECT_EQ(m.size, WexoArtboardSize::a4);
  EXPECT_EQ(m.orientation, WexoOrientation::landscape);
  // Seeding with the page setup on takes it again.
  m.seed(612, 792, "pt");
  EXPECT_EQ(m.width, 841.89);

  // Taking the printer's paper switches the page setup off, which would otherwise take its own
  // paper again at the next seed. An empty printer name is replaced by "printer".
  m.printerSource = [] { return std::optional<WexoSetupPaper>(WexoSetupPaper{612, 1008, false, ""}); };
  m.takePrinterPaper();
  EXPECT_FALSE(m.usePageSetup);
  EXPECT_EQ(m.size, WexoArtboardSize::legal);
  EXPECT_EQ(m.readFromPrinter, std::optional<std::string>("printer"));
  // Typing a side means the page no longer comes from the printer, so the note of its name goes.
  m.setHeight(1000);
  EXPECT_FALSE(m.readFromPrinter);

  // No printer: the page setup's paper and its printer's name.
  m.printerSource = [] { return std::optional<WexoSetupPaper>(); };
  m.takePrinterPaper();
  EXPECT_EQ(m.width, 841.89);
  EXPECT_EQ(m.readFromPrinter, std::optional<std::string>("Setup queue"));
  // Nothing usable anywhere: nothing changes.
  m.pageSetupSource = [] { return WexoSetupPaper{}; };
  // Gives the page a width that none of the sources supplied, so any paper taken by mistake would
  // show.
  m.setWidth(300);
  m.takePrinterPaper();
  EXPECT_EQ(m.width, 300);
  EXPECT_FALSE(m.readFromPrinter);
}

// The limit itself is allowed: 100000 passes and 100000.5 does not.
TEST(DocumentSetupModel, ok_refuses_a_page_side_that_is_not_finite_positive_and_at_most_100000_pt) {
  const struct {
    double side;
    bool refused;
  } cases[] = {{612, false}, {100000, false}, {100000.5, true}, {0, true}, {-3, true},
               {std::numeric_limits<double>::infinity(), true}, {std::numeric_limits<double>::quiet_NaN(), true}};
  for (const auto& c : cases) {
    WexoDocumentSetupModel m;
    m.setHeight(c.side);
    EXPECT_EQ(m.pageRefusal().has_value(), c.refused) << c.side;
    // The height goes back to a usable value, so a refusal after this can come from the width
    // alone.
    m.setHeight(792);
    m.setWidth(c.side);
    EXPECT_EQ(m.pageRefusal().has_value(), c.refused) << c.side;
  }
  // Fitting to the selection ignores the typed sides.
  WexoDocumentSetupModel fit;
  fit.width = 0;
  fit.pageToSelection = true;
  EXPECT_FALSE(fit.pageRefusal());
}

}  // namespace
}  // namespace brenlow
