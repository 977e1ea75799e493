// The Rasterize, Flatten Transparency, Create Gradient Mesh, Object Mosaic,
// Expand and Blend Options dialogs tidy their values at OK and hand them on
// once; Cancel hands nothing on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoBlendOptionsDialog.h"
#include "Brenlow/models/dialogs/WexoCreateGradientMeshDialog.h"
#include "Brenlow/models/dialogs/WexoExpandDialog.h"
#include "Brenlow/models/dialogs/WexoFlattenTransparencyDialog.h"
#include "Brenlow/models/dialogs/WexoObjectMosaicDialog.h"
#include "Brenlow/models/dialogs/WexoRasterizeDialog.h"

namespace brenlow {
namespace {

// Runs six dialogs with no window. A test builds a dialog with lambdas that record what the
// callbacks get, changes the fields through setters, calls ok() and compares the record with a
// table of typed and expected values. In most tables one dialog object serves each row in turn, so
// the record is cleared per row and a row sets the fields it depends on. The main rule checked is
// that fields keep what was typed, while limits apply to what is handed on or described.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RasterizeDialog, hands_on_the_chosen_density_within_its_limits) {
  using R = WexoRasterizeDialog::Resolution;
  std::vector<std::pair<double, bool>> handed;
  int cancels = 0;
  WexoRasterizeDialog dialog([&] { ++cancels; }, [&](double ppi, bool white) { handed.emplace_back(ppi, white); });
  EXPECT_EQ(dialog.resolution(), R::high);
  EXPECT_EQ(dialog.customPPI(), 300);
  EXPECT_FALSE(dialog.customFieldEnabled());
  dialog.ok();
  ASSERT_EQ(handed.size(), 1u);
  // The literal must be 300.0, so that the pair deduces as pair<double, bool>, the element type of
  // handed.
  EXPECT_EQ(handed[0], std::make_pair(300.0, false));

  struct Case {
    double typed;
    double ppi;
  };
  // Too large a finite number is cut to the limit, so 5000 gives 2400. A number below 1 is not
  // raised to 1 but replaced by 300, as 0.5 and -72 show, and infinity also gives 300 rather than
  // 2400.
  for (const Case& c : {Case{5000, 2400}, {2400, 2400}, {1, 1}, {72.5, 72.5}, {0.5, 300}, {0, 300}, {-72, 300},
                        {kInf, 300}, {kNaN, 300}}) {
    // The typed density counts only while the resolution is "other", so it is selected before
    // effectivePPI() is read.
    dialog.setResolution(R::other);
    dialog.setCustomPPI(c.typed);
    EXPECT_TRUE(dialog.customFieldEnabled());
    EXPECT_EQ(dialog.effectivePPI(), c.ppi) << c.typed;
  }
  // A preset wins over a typed value, which stays for the next "Other".
  dialog.setCustomPPI(600);
  dialog.setResolution(R::screen);
  dialog.setWhiteBackground(true);
  // Drops the record of the first OK, so that the three that follow can be compared as one list.
  handed.clear();
  dialog.ok();
  dialog.setResolution(R::medium);
  dialog.ok();
  dialog.setResolution(R::other);
  dialog.ok();
  // The presets give 72 and 150 although 600 is typed, and "other" then brings the 600 back. The
  // white background is set once and holds for all three.
  EXPECT_EQ(handed, (std::vector<std::pair<double, bool>>{{72, true}, {150, true}, {600, true}}));
  dialog.cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(handed.size(), 3u);
}

// ok() answers true when a colour was handed on and false when it was refused, in which case
// refusal() holds the text to show.
TEST(FlattenTransparencyDialog, hands_on_the_choice_and_refuses_a_colour_that_is_no_hex) {
  using B = WexoFlattenTransparencyDialog::Background;
  std::vector<std::string> handed;
  WexoFlattenTransparencyDialog dialog({}, [&](std::string colour) { handed.push_back(colour); });
  EXPECT_EQ(dialog.background(), B::white);
  EXPECT_EQ(dialog.customHex(), "#FFFFFF");
  EXPECT_FALSE(dialog.customFieldEnabled());
  EXPECT_EQ(dialog.swatchColour(), (WexoDisplayColor{1, 1, 1, 1}));
  EXPECT_TRUE(dialog.ok());
  dialog.setBackground(B::black);
  EXPECT_EQ(dialog.swatchColour(), (WexoDisplayColor{0, 0, 0, 1}));
  EXPECT_TRUE(dialog.ok());
  EXPECT_EQ(handed, (std::vector<std::string>{"#FFFFFF", "#000000"}));

  struct Case {
    const char* typed;
    std::optional<std::string> handed;  // none: refused in place
  };
  // Blanks and tabs around the text are trimmed and the case of the digits is kept, so " #33AA00 "
  // goes on as "#33AA00". What remains must be a # and exactly six hex digits, so the three-digit
  // "#3A0" and the eight-digit "#33AA0011" are both refused.
  const Case cases[] = {
      {"#33aa00", "#33aa00"}, {" #33AA00 ", "#33AA00"}, {"#33AA00\t", "#33AA00"}, {"", std::nullopt},
      {"33AA00", std::nullopt}, {"#3A0", std::nullopt}, {"#33AA0G", std::nullopt}, {"red", std::nullopt},
      {"#33AA0011", std::nullopt},
  };
  dialog.setBackground(B::custom);
  EXPECT_TRUE(dialog.customFieldEnabled());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    handed.clear();
    dialog.setCustomHex(c.typed);
    // The dialog is shared by all rows, so this also checks that new text clears the refusal left
    // by the row before, as when "33AA00" follows the refused empty text.
    EXPECT_FALSE(dialog.refusal());
    EXPECT_EQ(dialog.ok(), c.handed.has_value());
    if (c.handed) {
      // Comparing with a one-element vector also proves that the callback ran exactly once.
      EXPECT_EQ(handed, std::vector<std::string>{*c.handed});
      EXPECT_FALSE(dialog.refusal());
    } else {
      EXPECT_TRUE(handed.empty());
      EXPECT_EQ(dialog.refusal(), std::string(WexoFlattenTransparencyDialog::kRefusal));
    }
  }
  // The swatch reads the text as typed; an empty one is clear.
  dialog.setCustomHex(" #FF0000 ");
  EXPECT_EQ(dialog.swatchColour(), (WexoDisplayColor{1, 0, 0, 1}));
  dialog.setCustomHex("");
  // Only alpha is compared, so the other three components of the clear colour are left open.
  EXPECT_EQ(dialog.swatchColour().a, 0);
}

TEST(CreateGradientMeshDialog, clamps_counts_and_highlight_at_ok) {
  using A = WexoCreateGradientMeshDialog::Appearance;
  struct Handed {
    std::int64_t rows, cols;
    A appearance;
    double highlight;
    // Compares member by member and exactly. A NaN highlight would equal nothing, so a row that
    // types NaN can pass only if the dialog replaced it.
    bool operator==(const Handed&) const = default;
  };
  std::vector<Handed> handed;
  WexoCreateGradientMeshDialog dialog("#336699", {}, [&](std::int64_t r, std::int64_t c, A a, double h) {
    handed.push_back({r, c, a, h});
  });
  EXPECT_EQ(dialog.seed(), "#336699");
  // The blank before the 4 keeps a count such as 14 from matching.
  EXPECT_NE(dialog.description().find(" a 4\u00D74 mesh seeded"), std::string::npos) << dialog.description();
  dialog.ok();
  EXPECT_EQ(handed, (std::vector<Handed>{{4, 4, A::toCenter, 1.0}}));

  struct Case {
    std::int64_t rows, cols;
    A appearance;
    // Typed as a percentage, whereas the callback receives a fraction: 50 becomes 0.5.
    double percent;
    Handed out;
    const char* counts;  // as the explanation writes them
  };
  // Rows and columns are held to 1 to 20, so 0 by 35 becomes 1 by 20. The percentage is held to 0
  // to 100 and divided by 100: 250 gives 1.0, -20 gives 0, and NaN gives 0 as well.
  const Case cases[] = {
      {0, 35, A::toCenter, 50, {1, 20, A::toCenter, 0.5}, " 1\u00D720 "},
      {-3, 20, A::toEdge, 250, {1, 20, A::toEdge, 1.0}, " 1\u00D720 "},
      {20, 1, A::flat, -20, {20, 1, A::flat, 0}, " 20\u00D71 "},
      {7, 3, A::flat, 30, {7, 3, A::flat, 0.3}, " 7\u00D73 "},
      {5, 5, A::toCenter, kNaN, {5, 5, A::toCenter, 0}, " 5\u00D75 "},
  };
  for (const Case& c : cases) {
    handed.clear();
    dialog.setRows(c.rows);
    dialog.setCols(c.cols);
    dialog.setAppearance(c.appearance);
    dialog.setHighlight(c.percent);
    // A flat appearance disables the highlight field but does not drop its value: the row with
    // flat and 30 still hands on 0.3.
    EXPECT_EQ(dialog.highlightFieldEnabled(), c.appearance != A::flat);
    EXPECT_EQ(dialog.rows(), c.rows) << "the field keeps what was typed";
    // Read before ok(), so the explanation must apply the limits itself: with 0 and 35 typed it
    // already says 1×20.
    EXPECT_NE(dialog.description().find(c.counts), std::string::npos) << dialog.description();
    dialog.ok();
    EXPECT_EQ(handed, std::vector<Handed>{c.out}) << c.rows << " " << c.cols << " " << c.percent;
  }
}

TEST(ObjectMosaicDialog, clamps_tiles_and_gaps_and_describes_the_result) {
  std::vector<WexoObjectMosaicValues> handed;
  int cancels = 0;
  WexoObjectMosaicDialog dialog(612, 792.5, [&] { ++cancels; },
                                [&](const WexoObjectMosaicValues& v) { handed.push_back(v); });
  EXPECT_EQ(dialog.sizeLine(), "Current size: 612.00 \u00D7 792.50 pt");
  // The dialog opens with a default-constructed value set, which the first ok() below spells out
  // member by member.
  EXPECT_EQ(dialog.values(), WexoObjectMosaicValues{});
  EXPECT_NE(dialog.description().find("into 20 \u00D7 20 cells"), std::string::npos);
  // The tile count is the product of the two cell counts, here 20 times 20.
  EXPECT_NE(dialog.description().find(" 400 tiles in one undo step"), std::string::npos);
  dialog.ok();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], (WexoObjectMosaicValues{20, 20, 0, 0, false, true}));

  struct Case {
    WexoObjectMosaicValues typed, out;
    const char* cells;
    const char* tiles;
  };
  // Cell counts are held to 1 to 100, so 0 and 500 become 1 and 100. A gap that is negative or NaN
  // becomes 0, but gaps have no upper limit, so an infinite one passes through unchanged.
  const Case cases[] = {
      {{0, 500, 0, 0, true, false}, {1, 100, 0, 0, true, false}, "into 1 \u00D7 100 cells", " 100 tiles"},
      {{7, -4, -2.5, 12.5, false, true}, {7, 1, 0, 12.5, false, true}, "into 7 \u00D7 1 cells", " 7 tiles"},
      {{100, 100, kNaN, kInf, false, false}, {100, 100, 0, kInf, false, false}, "100 \u00D7 100", " 10000 tiles"},
  };
  for (const Case& c : cases) {
    handed.clear();
    // values() gives a reference that can be written, so a whole row is put in at once and no
    // setter sees it. The limits must therefore be applied when the description is read and again
    // at ok().
    dialog.values() = c.typed;
    EXPECT_NE(dialog.description().find(c.cells), std::string::npos) << dialog.description();
    EXPECT_NE(dialog.description().find(c.tiles), std::string::npos) << dialog.description();
    dialog.ok();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], c.out) << c.cells;
  }
  dialog.cancel();
  EXPECT_EQ(cancels, 1);
}

TEST(ExpandAndBlendOptionsDialogs, hand_on_their_values) {
  std::vector<bool> outlines;
  WexoExpandDialog expand({}, [&](bool on) { outlines.push_back(on); });
  EXPECT_TRUE(expand.outlineStroke());
  expand.ok();
  expand.setOutlineStroke(false);
  expand.ok();
  EXPECT_EQ(outlines, (std::vector<bool>{true, false}));

  struct Case {
    bool applies;
    std::int64_t initial;
    std::int64_t handed;
  };
  // The step count is held to 1 to 256: 400 gives 256, and 0 and -5 give 1. The flag changes only
  // the wording of the description, not the number handed on.
  for (const Case& c : {Case{true, 400, 256}, {false, 0, 1}, {false, 8, 8}, {true, -5, 1}}) {
    std::vector<std::int64_t> handed;
    WexoBlendOptionsDialog blend(c.applies, c.initial, {}, [&](std::int64_t n) { handed.push_back(n); });
    // An opening value outside the limits is shown untouched until OK.
    EXPECT_EQ(blend.steps(), c.initial) << "shown as given";
    EXPECT_EQ(blend.description().starts_with("The selected blend is rebuilt"), c.applies);
    EXPECT_EQ(blend.description().starts_with("New blends will use"), !c.applies);
    blend.ok();
    EXPECT_EQ(handed, std::vector<std::int64_t>{c.handed}) << c.initial;
  }

  // Both callbacks may be empty here because neither ok() nor cancel is called on this dialog.
  WexoBlendOptionsDialog blend(false, 8, {}, {});
  // A typed number out of range is refused and the old value kept, unlike an opening value, which
  // is corrected at OK. 0 and 257 lie just outside the limits.
  for (std::int64_t refused : {0, 300, -1, 257}) {
    EXPECT_FALSE(blend.typeSteps(refused)) << refused;
    EXPECT_EQ(blend.steps(), 8);
  }
  // The limits themselves are accepted, and a step beyond either one leaves the value where it is.
  EXPECT_TRUE(blend.typeSteps(256));
  blend.stepBy(1);
  EXPECT_EQ(blend.steps(), 256) << "the stepper stops at 256";
  EXPECT_TRUE(blend.typeSteps(1));
  blend.stepBy(-1);
  EXPECT_EQ(blend.steps(), 1) << "and at 1";
  blend.stepBy(1);
  EXPECT_EQ(blend.steps(), 2);
}

}  // namespace
}  // namespace brenlow
