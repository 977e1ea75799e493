// The New Swatch command's seed and result, the dialog's model (suggested
// names, tint bases, spot find, results) and the options dialogs' texts.
#include "Brenlow/models/window-controller/WexoNewSwatchDialogModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoSpotLibraryStore.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-controller/swatch_options_handlers.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Leaves the inks unset, so such a swatch is not CMYK. The hex is taken as given, which lets tests
// pass "none" or an empty text.
WexoSwatch colour(std::string id, std::string name, std::string hex) {
  WexoSwatch s{std::move(id)};
  s.name = std::move(name);
  s.hex = std::move(hex);
  return s;
}

// Derives the hex from the inks so that the two agree; the seed test finds this swatch by its hex
// and expects exactly these inks back.
WexoSwatch inks(std::string id, std::string name, double c, double m, double y, double k) {
  WexoSwatch s = colour(std::move(id), std::move(name), hexOfInks(c, m, y, k));
  s.c = c;
  s.m = m;
  s.y = y;
  s.k = k;
  return s;
}

// Ties the tint to its base by id and takes both name and colour from the base. The link is an id
// and not a pointer, so a tint can outlive its base in the list.
WexoSwatch tintOf(std::string id, const WexoSwatch& base, double percent) {
  WexoSwatch s = colour(std::move(id), tintSwatchName(base.name, percent), base.tintedHex(percent));
  s.parentId = base.id;
  s.tintPercent = percent;
  s.swatchRowColor(base);
  return s;
}

// The members are built in the order they are declared: dir before the defaults file inside it,
// and vm before the palette that works on it. The defaults are a file of the test's own, so a
// remembered spot source does not reach the shared store.
class NewSwatch : public ::testing::Test {
 protected:
  // Positions matter here: other tests take the 50% tint as swatches()[3] and expect a new tint of
  // Red at index 2.
  void SetUp() override {
    vm.swatches.set({colour("none", "[None]", "none"), colour("red", "Red", "#FF0000"), brand,
                     tintOf("half", brand, 50), colour("sea", "Sea", "#0077BE")});
  }
  // Without inks the dialog works them out from the seed, as the suggested CMYK name for #FF8000
  // shows.
  WexoNewSwatchDialogModel dialog(std::string_view seed, std::optional<WexoCMYKPercent> cmyk = std::nullopt) {
    return WexoNewSwatchDialogModel(vm, spots, defaults, seed, cmyk);
  }
  const WexoSwatch* named(const std::string& name) const {
    for (const WexoSwatch& s : vm.swatches()) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoSpotLibraryStore spots{std::nullopt};
  WexoSwatch brand = inks("brand", "Brand", 100, 60, 0, 10);
  WexoSwatchesVM vm;
  WexoSwatchesPaletteModel palette{vm};
};

TEST_F(NewSwatch, the_seed_is_the_active_paint_with_a_swatch_s_exact_inks) {
  struct Case {
    const char* paint;
    bool described;
    WexoNewSwatchSeed seed;
  };
  // The 50% tint of 100, 60, 0, 10 halves each ink.
  const WexoCMYKPercent half{50, 30, 0, 5};
  // A paint is trimmed, may lack its #, and comes back as six upper-case digits: f80 doubles to
  // FF8800 and the last two of eight digits are dropped. Other lengths, other letters, "none" and
  // a described paint give an empty seed. A paint equal to a swatch's hex brings that swatch's
  // inks along, a tint's included.
  const std::vector<Case> cases = {
      {"#ff8800", false, {"#FF8800", std::nullopt}},
      {"f80", false, {"#FF8800", std::nullopt}},
      {"ff8800cc", false, {"#FF8800", std::nullopt}},
      {" #abc\n", false, {"#AABBCC", std::nullopt}},
      {"#ff8800", true, {}},
      {"", false, {}},
      {"none", false, {}},
      {"#12345", false, {}},
      {"#ggg", false, {}},
      {"mixed", false, {}},
      {brand.hex.c_str(), false, {brand.hex, WexoCMYKPercent{100, 60, 0, 10}}},
      {vm.swatches()[3].hex.c_str(), false, {vm.swatches()[3].hex, half}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(palette.newSwatchSeed(c.paint, c.described), c.seed) << c.paint;
  }
}

TEST_F(NewSwatch, a_result_adds_one_swatch_and_selects_it_alone) {
  // Starts from a pinned selection of two, so the checks below can see it shrink to the new swatch
  // alone.
  palette.selectedIDs = {"red", "sea"};
  palette.multi_pinned = true;
  WexoNewSwatchResult rgb;
  rgb.kind = WexoNewSwatchModel::rgb;
  rgb.hex = "#FF8800";
  // The result has no name, so the palette makes one from the colour: FF is 255, 88 is 136 and 00
  // is 0.
  std::optional<WexoSwatch> made = palette.applyNewSwatchResult(rgb);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "R=255 G=136 B=0 #FF8800");
  EXPECT_FALSE(made->isCMYK());
  EXPECT_EQ(vm.swatches().back().id, made->id);
  EXPECT_EQ(palette.selectedID, made->id);
  EXPECT_EQ(palette.selectedIDs, std::set<std::string>{made->id});
  EXPECT_FALSE(palette.multi_pinned);

  WexoNewSwatchResult black;
  black.kind = WexoNewSwatchModel::cmyk;
  // Blanks around a typed name are trimmed before it is used.
  black.name = "  Ink  ";
  black.hex = "#000000";
  made = palette.applyNewSwatchResult(black);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "Ink");
  EXPECT_EQ(made->k, 100) << "inks from the hex when the dialog gave none";

  // Red sits at index 1, so its tint goes in at 2 and pushes Brand down, whereas the other kinds
  // of swatch are appended.
  WexoNewSwatchResult tint;
  tint.kind = WexoNewSwatchModel::tint;
  tint.parentId = "red";
  tint.percent = 40;
  made = palette.applyNewSwatchResult(tint);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "Red 40%");
  EXPECT_EQ(vm.swatches()[2].id, made->id) << "right after its base";
  EXPECT_EQ(made->parentId, "red");

  WexoNewSwatchResult spot;
  spot.kind = WexoNewSwatchModel::spot;
  spot.name = "Warm Red";
  // The hex deliberately disagrees with the inks, to show which of the two decides the colour.
  spot.hex = "#123456";
  spot.cmyk = WexoCMYKPercent{0, 90, 80, 0};
  spot.library = "Werner";
  made = palette.applyNewSwatchResult(spot);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->hex, hexOfInks(0, 90, 80, 0)) << "a spot's inks give its colour";
  EXPECT_EQ(made->spotLibrary, "Werner");

  // A tint whose base went meanwhile adds nothing and keeps the selection.
  const std::size_t count = vm.swatches().size();
  // Pinned again, since the earlier results cleared it. The failing call still ends the pinned
  // state, while the list and the selected spot colour stay as they were.
  palette.multi_pinned = true;
  tint.parentId = "gone";
  EXPECT_FALSE(palette.applyNewSwatchResult(tint));
  EXPECT_EQ(vm.swatches().size(), count);
  EXPECT_FALSE(palette.multi_pinned);
  EXPECT_EQ(palette.selectedID, made->id);
}

TEST_F(NewSwatch, the_dialog_suggests_names_and_makes_results) {
  WexoNewSwatchDialogModel d = dialog("#FF8000");
  EXPECT_EQ(d.model, WexoNewSwatchModel::cmyk);
  EXPECT_EQ(d.liveHex, "#FF8000");
  // Green is 128 of 255, which leaves 49.8% magenta and rounds to 50.
  EXPECT_EQ(d.nameFieldText(), "C=0 M=50 Y=100 K=0");
  // As long as nobody has typed a name, the suggestion follows the chosen model.
  d.model = WexoNewSwatchModel::rgb;
  EXPECT_EQ(d.nameFieldText(), "R=255 G=128 B=0 #FF8000");
  std::optional<WexoNewSwatchResult> made = d.create("#FF8000", std::nullopt);
  ASSERT_TRUE(made);
  // The name stays empty so that applyNewSwatchResult can build it from the final colour, which
  // may differ from the one the suggestion was made for.
  EXPECT_EQ(made->name, "") << "the suggestion is never handed over";
  // Typing marks the name as edited, and clearing the field does not undo that, so no suggestion
  // comes back.
  d.typeName("Orange");
  d.typeName("");
  EXPECT_EQ(d.nameFieldText(), "") << "an emptied field stays empty";
  d.model = WexoNewSwatchModel::cmyk;
  d.typeName("Orange");
  made = d.create("#FF8000", WexoCMYKPercent{0, 50, 100, 0});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, WexoNewSwatchModel::cmyk);
  EXPECT_EQ(made->name, "Orange");
  EXPECT_EQ(made->cmyk, (WexoCMYKPercent{0, 50, 100, 0}));
  // The inks given here do not match the black hex, and the suggestion follows the inks. It
  // returns once nameEdited is reset.
  d.updateLive("#000000", WexoCMYKPercent{10, 20, 30, 40});
  d.nameEdited = false;
  EXPECT_EQ(d.nameFieldText(), "C=10 M=20 Y=30 K=40");

  // No colour and None both start the entry fields at black, though colorHex still says "none" for
  // the latter.
  for (const char* seed : {"", "none"}) {
    WexoNewSwatchDialogModel dark = dialog(seed);
    EXPECT_EQ(dark.liveHex, "#000000") << seed;
    EXPECT_EQ(dark.entryStartHex(), "#000000") << seed;
  }
  EXPECT_EQ(dialog("none").colorHex, "none");
  EXPECT_EQ(dialog("#abcdef").liveHex, "#ABCDEF");
}

TEST_F(NewSwatch, tint_bases_and_the_tint_result) {
  WexoNewSwatchDialogModel d = dialog("#000000");
  d.model = WexoNewSwatchModel::tint;
  // The tint model needs a base before anything can be made; chooseDefaultTintBase supplies the
  // first one in list order and leaves an existing choice alone.
  EXPECT_FALSE(d.canCreate()) << "no base chosen yet";
  std::vector<std::string> bases;
  for (const WexoSwatch& s : d.tintBases()) bases.push_back(s.id);
  EXPECT_EQ(bases, (std::vector<std::string>{"red", "brand", "sea"})) << "neither None nor tints";
  d.chooseDefaultTintBase();
  EXPECT_EQ(d.tintParentID, "red");
  d.tintParentID = "sea";
  d.chooseDefaultTintBase();
  EXPECT_EQ(d.tintParentID, "sea") << "chosen once";
  // Zero is a percentage like any other here and is handed over as it is.
  d.tintPercent = 0;
  std::optional<WexoNewSwatchResult> made = d.create("#000000", std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->parentId, "sea");
  EXPECT_EQ(made->percent, 0);

  // With just None and a tint left there is no base to offer, so choosing a default finds nothing
  // and create returns no result.
  vm.swatches.set({colour("none", "[None]", "none"), tintOf("t", brand, 20)});
  WexoNewSwatchDialogModel bare = dialog("#000000");
  bare.chooseDefaultTintBase();
  bare.model = WexoNewSwatchModel::tint;
  EXPECT_TRUE(bare.tintBases().empty());
  EXPECT_FALSE(bare.canCreate());
  EXPECT_FALSE(bare.create("#000000", std::nullopt));
}

TEST_F(NewSwatch, spot_colours_are_found_and_named_by_their_library) {
  WexoNewSwatchDialogModel d = dialog("#000000");
  d.model = WexoNewSwatchModel::spot;
  // The test's defaults file holds no source yet, so the built-in css library is the one shown.
  EXPECT_EQ(d.sourceID(), "css");
  EXPECT_EQ(d.currentLibrary().id, "css");
  ASSERT_FALSE(d.filteredSpotColors().empty());
  EXPECT_FALSE(d.canCreate());
  d.spotFind = "red";
  const std::vector<WexoSpotColor> plain = d.filteredSpotColors();
  ASSERT_FALSE(plain.empty());
  d.spotFind = " \tRED\t ";
  EXPECT_EQ(d.filteredSpotColors().size(), plain.size()) << "blanks around the query and case do not count";
  // The query is matched against the name or the hex digits without regard to case, so it finds a
  // colour such as #FF0000. The hex is lower-cased here to compare in the same way.
  d.spotFind = "ff00";
  for (const WexoSpotColor& c : d.filteredSpotColors()) {
    std::string hex = c.hex;
    std::transform(hex.begin(), hex.end(), hex.begin(), ::tolower);
    const bool byName = c.name.find("ff00") != std::string::npos;
    EXPECT_TRUE(byName || hex.find("ff00") != std::string::npos) << c.name;
  }
  d.spotSel = plain.front();
  std::optional<WexoNewSwatchResult> made = d.create("#000000", std::nullopt);
  ASSERT_TRUE(made);
  // A spot result takes its name and hex from the chosen colour; the hex passed to create plays no
  // part.
  EXPECT_EQ(made->name, plain.front().name);
  EXPECT_EQ(made->hex, plain.front().hex);
  EXPECT_EQ(made->library, d.currentLibrary().name);
  EXPECT_FALSE(made->cmyk) << "css colours carry no inks";
  // The inks count as a set of four. They are added one after another to show that a partly filled
  // colour still hands over none.
  d.spotSel->c = 1;
  d.spotSel->m = 2;
  d.spotSel->y = 3;
  EXPECT_FALSE(d.create("#000000", std::nullopt)->cmyk) << "three inks are no CMYK";
  d.spotSel->k = 4;
  EXPECT_EQ(d.create("#000000", std::nullopt)->cmyk, (WexoCMYKPercent{1, 2, 3, 4}));

  // The choice is stored even though no such library is loaded, so it can take effect again if the
  // library returns. A failed import leaves it alone too.
  d.setSourceID("ase:gone");
  EXPECT_EQ(d.currentLibrary().id, "css") << "a vanished library shows the built-in one";
  EXPECT_EQ(d.sourceID(), "ase:gone") << "while the choice is kept";
  EXPECT_EQ(defaults.get_string("WexoSwatchesSpotSource", ""), "ase:gone");
  EXPECT_FALSE(d.importSpotLibrary(dir / "missing.ase"));
  EXPECT_EQ(d.sourceID(), "ase:gone");
}

TEST_F(NewSwatch, the_tint_options_texts_follow_the_percentage) {
  const WexoSwatch tint = vm.swatches()[3];
  EXPECT_EQ(tintOptionsName(tint, brand, 40), "Brand 40%");
  EXPECT_EQ(tintOptionsHex(tint, brand, 40), brand.tintedHex(40));
  // When the base is missing, the tint's own name stands in for the base name. The colour stays
  // fixed then, as there is nothing to compute another percentage from.
  EXPECT_EQ(tintOptionsName(tint, std::nullopt, 40), tintSwatchName(tint.name, 40));
  EXPECT_EQ(tintOptionsHex(tint, std::nullopt, 40), tint.hex) << "without a base the tint's own colour";
  // An empty hex and None have no colour to edit, so the options start at black.
  EXPECT_EQ(swatchOptionsStartHex(colour("x", "X", "")), "#000000");
  EXPECT_EQ(swatchOptionsStartHex(colour("x", "X", "none")), "#000000");
  EXPECT_EQ(swatchOptionsStartHex(colour("x", "X", "#123456")), "#123456");
}

}  // namespace
}  // namespace brenlow
