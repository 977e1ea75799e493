// The built-in swatch set, tombstone keys, the upkeep of loaded libraries and
// the saved default set on disk.
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

std::vector<std::string> names(const std::vector<WexoSwatch>& swatches) {
  std::vector<std::string> out;
  for (const WexoSwatch& s : swatches) out.push_back(s.name);
  return out;
}

// Gathers the keys of each swatch with exactly this name, so "Red" yields those of both the RGB
// and the CMYK one, and "Black" none of its tints' own. The tests pass the result as the tombs of
// a deleted swatch.
std::set<std::string> keysOf(const std::vector<WexoSwatch>& swatches, const std::string& name) {
  std::set<std::string> out;
  for (const WexoSwatch& s : swatches) {
    if (s.name == name) {
      for (const std::string& key : s.libraryKeys()) out.insert(key);
    }
  }
  return out;
}

// The name alone is not enough, since the built-in set holds Red, Green and Blue once as RGB and
// once as CMYK. The pointer goes into the caller's vector and is valid only while that vector
// lives unchanged; it is null when nothing matches.
const WexoSwatch* named(const std::vector<WexoSwatch>& swatches, const std::string& name, bool cmyk = true) {
  auto found = std::find_if(swatches.begin(), swatches.end(),
                            [&](const WexoSwatch& s) { return s.name == name && s.isCMYK() == cmyk; });
  return found == swatches.end() ? nullptr : &*found;
}

TEST(SwatchLibraryUpkeep, built_in_set_and_keys) {
  const std::vector<WexoSwatch> set = builtInSwatches();
  EXPECT_EQ(names(set), (std::vector<std::string>{
                            "[None]",     "[Registration]", "White",     "Black",     "Black 80%", "Black 60%",
                            "Black 40%",  "Black 20%",      "Cyan",      "Magenta",   "Yellow",    "Yellow 75%",
                            "Yellow 50%", "Yellow 25%",     "Red",       "Green",     "Blue",      "Red",
                            "Red 75%",    "Red 50%",        "Red 25%",   "Green",     "Green 75%", "Green 50%",
                            "Green 25%",  "Blue",           "Blue 75%",  "Blue 50%",  "Blue 25%",  "Orange",
                            "Orange 75%", "Orange 50%",     "Orange 25%", "Violet",   "Violet 75%", "Violet 50%",
                            "Violet 25%", "Azure",          "Azure 75%", "Azure 50%", "Azure 25%"}));
  // The checks below pick swatches by their position in the list above: 5 is Black 60%, whose base
  // Black is at 3, and 14 is the RGB Red, with the CMYK one at 17.
  const WexoSwatch& black60 = set[5];
  EXPECT_EQ(black60.parentId, set[3].id);
  EXPECT_EQ(black60.k, 60);
  EXPECT_EQ(black60.hex, hexOfInks(0, 0, 0, 60));
  EXPECT_EQ(set[14].hex, "#FF0000");
  EXPECT_FALSE(set[14].isCMYK());
  // Because ids differ between calls, a built-in cannot be recognised in a stored library by its
  // id. The library keys serve for that.
  EXPECT_NE(builtInSwatches()[3].id, set[3].id) << "fresh ids each call";

  EXPECT_EQ(set[0].libraryKeys(), (std::vector<std::string>{"NONE", "n:none"}));
  // The first key is the colour and the second the lower-cased name. A base has b in the name key,
  // while a tint has t and ends with its percentage, so Yellow and Yellow 50% are told apart.
  EXPECT_EQ(set[8].libraryKeys(), (std::vector<std::string>{set[8].hex, "n:c|b|cyan"}));
  EXPECT_EQ(set[12].libraryKeys()[1], "n:c|t|yellow|50%");
  WexoSwatch ramp;
  ramp.gradient = WexoGradientPayload{};
  // A gradient has no keys, so a tomb cannot stand for it.
  EXPECT_TRUE(ramp.libraryKeys().empty());

  // Percentage words may stand anywhere in the name and are taken out of it; with several, the
  // last counts, so "Blue 50% 20%" gives "blue|20%". Runs of spaces become one. A percent sign
  // without digits stays part of the name, as in "A %" and "x+%".
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"Blue  50%", "blue|50%"}, {"Blue", "blue|"}, {"50% Grey", "grey|50%"},
               {"Blue 50% 20%", "blue|20%"}, {"Deep  Sea -5%", "deep sea|-5%"}, {"A %", "a %|"}, {"x+%", "x+%|"}};
  for (const Case& c : cases) EXPECT_EQ(WexoSwatch::tintBaseKey(c.name), c.key) << c.name;
  // The percentage is rounded to a whole number, with 37.5 going up to 38.
  EXPECT_EQ(tintSwatchName("Cyan", 37.5), "Cyan 38%");

  // With no inks given, a CMYK swatch derives them from the hex, and black becomes pure K. The
  // empty name is then filled from those inks.
  const WexoSwatch made = makeSwatch("", true, "#000000", std::nullopt);
  EXPECT_EQ(made.c, 0);
  EXPECT_EQ(made.k, 100);
  EXPECT_EQ(made.name, "C=0 M=0 Y=0 K=100");
  EXPECT_EQ(made.hex, "#000000");
  const WexoSwatch plain = makeSwatch(" \tLeaf ", false, "#00ff00", WexoCMYKPercent{1, 2, 3, 4});
  // An RGB swatch has its name trimmed of spaces and tabs and drops the inks passed in, so it does
  // not count as CMYK.
  EXPECT_EQ(plain.name, "Leaf");
  EXPECT_FALSE(plain.c);
}

TEST(SwatchLibraryUpkeep, a_complete_library_merges_unchanged_and_deleted_built_ins_stay_away) {
  // Merging into an empty library with no tombs yields the full set. Merging that result again
  // must add nothing, or a library would grow each time it is loaded.
  const std::vector<WexoSwatch> complete = mergeBuiltInSwatches({}, {});
  ASSERT_EQ(complete.size(), builtInSwatches().size());
  EXPECT_EQ(mergeBuiltInSwatches(complete, {}), complete);

  std::vector<WexoSwatch> withoutCyan = complete;
  std::erase_if(withoutCyan, [](const WexoSwatch& s) { return s.name == "Cyan"; });
  const std::set<std::string> cyanTombs = keysOf(complete, "Cyan");
  // The same library is merged twice: with Cyan's tombs it stays as it is, without them Cyan is
  // taken for missing and put back in front.
  EXPECT_EQ(mergeBuiltInSwatches(withoutCyan, cyanTombs), withoutCyan);
  EXPECT_EQ(names(mergeBuiltInSwatches(withoutCyan, {})).front(), "Cyan") << "missing built-ins come first";

  // Any RGB #FF0000 deleted keeps the built-in RGB Red away through the hex key.
  std::vector<WexoSwatch> withoutRed = complete;
  std::erase_if(withoutRed, [](const WexoSwatch& s) { return s.name == "Red" && !s.isCMYK(); });
  EXPECT_EQ(mergeBuiltInSwatches(withoutRed, {"#FF0000"}), withoutRed);

  // Black's tints go with Black.
  std::vector<WexoSwatch> withoutBlack = complete;
  // Searching backwards from position 0 makes this a starts-with test, so Black and its four tints
  // go together. The tombs below come from the name Black alone, which shows that the tints stay
  // away through their base.
  std::erase_if(withoutBlack, [](const WexoSwatch& s) { return s.name.rfind("Black", 0) == 0; });
  EXPECT_EQ(mergeBuiltInSwatches(withoutBlack, keysOf(complete, "Black")), withoutBlack);

  // Yellow's lost 50% tint comes back on the document's own Yellow.
  std::vector<WexoSwatch> withoutTint = complete;
  std::erase_if(withoutTint, [](const WexoSwatch& s) { return s.name == "Yellow 50%"; });
  const std::vector<WexoSwatch> mended = mergeBuiltInSwatches(withoutTint, {});
  ASSERT_EQ(mended.size(), complete.size());
  EXPECT_EQ(mended.front().name, "Yellow 50%");
  // A fresh built-in tint would carry the id of a base that is not in this library. It is
  // therefore tied to the Yellow already there, and named can be dereferenced because only the
  // tint was erased.
  EXPECT_EQ(mended.front().parentId, named(withoutTint, "Yellow")->id);

  // A tint whose base was deleted but not tombed by the tint's own keys
  // becomes a plain swatch when its base stays away.
  std::vector<WexoSwatch> onlyYellowTints = complete;
  std::erase_if(onlyYellowTints, [](const WexoSwatch& s) { return s.name.rfind("Yellow", 0) == 0; });
  std::set<std::string> yellowTombs = keysOf(complete, "Yellow");
  const std::vector<WexoSwatch> back = mergeBuiltInSwatches(onlyYellowTints, yellowTombs);
  EXPECT_TRUE(std::none_of(back.begin(), back.end(), [](const WexoSwatch& s) { return s.name.rfind("Yellow", 0) == 0; }))
      << "tints of a deleted built-in stay away too";

  // An RGB document swatch named red in any case stands for the built-in Red.
  std::vector<WexoSwatch> lowerRed = withoutRed;
  // Neither the hex nor a tomb matches here, so the name alone, compared without regard to case,
  // keeps the built-in from being added.
  WexoSwatch red;
  red.name = "rED";
  red.hex = "#123456";
  lowerRed.push_back(red);
  EXPECT_EQ(mergeBuiltInSwatches(lowerRed, {}), lowerRed);
}

TEST(SwatchLibraryUpkeep, names_are_migrated_and_duplicates_folded) {
  WexoSwatch first;
  first.name = "R=255 G=0 B=0";
  first.hex = "#FF0000";
  WexoSwatch second = first;
  // The copy took over the first swatch's id as well, so it needs one of its own before both can
  // stand in one list.
  second.id = "second";
  WexoSwatch old;
  old.name = "RGB Green";
  old.hex = "#00ff00";
  WexoSwatch blank;
  blank.name = " ";
  blank.hex = "#123456";
  WexoSwatch reg;
  reg.name = "register";
  reg.c = reg.m = reg.y = reg.k = 100;
  reg.hex = "#000000";
  // A second registration swatch with its own id, there to be folded away while a tint still
  // points at it.
  WexoSwatch hung = reg;
  hung.id = "hung";
  WexoSwatch hungTint;
  hungTint.name = "t";
  hungTint.hex = "#333333";
  hungTint.parentId = "hung";
  hungTint.tintPercent = 50;
  const std::vector<WexoSwatch> normal = normalizeSwatchNames({first, second, old, blank, reg, hung, hungTint});
  // The first pure red takes the name Red; the second cannot share it and gets its values with the
  // hex. The blank name becomes 0x12, 0x34 and 0x56 in decimal: 18, 52 and 86. Of the two
  // registration swatches one stays, and the tint of the dropped one is kept.
  EXPECT_EQ(names(normal),
            (std::vector<std::string>{"Red", "R=255 G=0 B=0 #FF0000", "Green", "R=18 G=52 B=86 #123456", "register", "t"}));

  WexoSwatch black;
  black.name = "Black";
  black.c = black.m = black.y = 0;
  black.k = 100;
  black.hex = "#111111";
  WexoSwatch black2 = black;
  black2.id = "b2";
  WexoSwatch tintOfSecond;
  tintOfSecond.name = "Black 50%";
  tintOfSecond.hex = "#888888";
  tintOfSecond.parentId = "b2";
  tintOfSecond.tintPercent = 50;
  std::vector<WexoSwatch> folded = removeBuiltInDuplicates({black, black2, tintOfSecond});
  ASSERT_EQ(folded.size(), 2u);
  // The second Black is dropped, so its tint has to move to the first or it would refer to an id
  // that no longer exists.
  EXPECT_EQ(folded[1].parentId, black.id);
  WexoSwatch tintOfFirst = tintOfSecond;
  tintOfFirst.id = "t1";
  tintOfFirst.parentId = black.id;
  // Moving the second tint to the first Black would give that base two 50% tints. The one already
  // there wins, as its id shows.
  folded = removeBuiltInDuplicates({black, tintOfFirst, black2, tintOfSecond});
  ASSERT_EQ(folded.size(), 2u) << "a tint of the same percentage is dropped";
  EXPECT_EQ(folded[1].id, "t1");
}

// A new fixture object, and so a new temporary directory, is made for each test. The app folder
// does not exist at first: write creates it, and in the saving test the store has to do so itself.
class DefaultSwatchesFileTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir_;
  std::filesystem::path file() const { return dir_ / "app" / "DefaultSwatches.json"; }
  void write(const std::string& text) {
    std::filesystem::create_directories(file().parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // store reads it.
    std::ofstream(file()) << text;
  }
};

TEST_F(DefaultSwatchesFileTest, loading_accepts_only_whole_files_with_swatches) {
  const std::string swatch = R"([{"id":"a","name":"Leaf","hex":"#00FF00"}])";
  // The version may be 2 but must be a whole number, the saved time must be text with a time of
  // day and zone, the swatches must not be empty and the tombs must be present. One failure
  // rejects the file as a whole.
  struct Case {
    std::string text;
    bool loads;
  } cases[] = {
      {R"({"version":2,"savedAt":"2026-03-01T09:30:00Z","swatches":)" + swatch + R"(,"tombs":["X"]})", true},
      {R"({"version":1,"savedAt":"2026-03-01T10:30:00+01:00","swatches":)" + swatch + R"(,"tombs":[]})", true},
      {R"({"version":1,"savedAt":12,"swatches":)" + swatch + R"(,"tombs":[]})", false},
      {R"({"version":1,"savedAt":"2026-03-01","swatches":)" + swatch + R"(,"tombs":[]})", false},
      {R"({"version":1,"savedAt":"2026-03-01T09:30:00Z","swatches":[],"tombs":[]})", false},
      {R"({"version":1,"savedAt":"2026-03-01T09:30:00Z","swatches":)" + swatch + "}", false},
      {R"({"version":1.5,"savedAt":"2026-03-01T09:30:00Z","swatches":)" + swatch + R"(,"tombs":[]})", false},
      {"not json", false},
  };
  for (const Case& c : cases) {
    write(c.text);
    // The store is built after the write, so each case is read from its own text and not from an
    // earlier one.
    WexoDefaultSwatchesStore store(file());
    EXPECT_EQ(store.hasSavedSet(), c.loads) << c.text;
    if (c.loads) {
      EXPECT_EQ(store.saved()->swatches[0].name, "Leaf");
      // Both accepted files give the same count of seconds, because 10:30 at +01:00 is the same
      // moment as 09:30 UTC.
      EXPECT_EQ(store.saved()->savedAt.time_since_epoch().count(), 1772357400) << c.text;
    }
  }
}

TEST_F(DefaultSwatchesFileTest, saving_writes_sorted_tombs_and_restoring_removes_the_file) {
  WexoDefaultSwatchesStore store(file());
  EXPECT_FALSE(store.hasSavedSet());
  WexoDefaultSwatchesStore::StoreError error{};
  // An empty library is refused before anything is written, so a failed save leaves no file
  // behind.
  EXPECT_FALSE(store.save({}, {"A"}, &error));
  EXPECT_EQ(error, WexoDefaultSwatchesStore::StoreError::noLibrary);
  EXPECT_FALSE(std::filesystem::exists(file()));

  int changes = 0;
  store.onChange = [&] { ++changes; };
  ASSERT_TRUE(store.save(builtInSwatches(), {"n:r|b|red", "#FF0000", "NONE"}, &error));
  EXPECT_EQ(changes, 1);
  std::ifstream in(file());
  const json written = json::parse(in);
  EXPECT_EQ(written["version"], 1);
  // Array order matters in this comparison. The tombs are expected in byte order, where # comes
  // before capitals and capitals before small letters, whatever order the caller listed them in.
  EXPECT_EQ(written["tombs"], json::parse(R"(["#FF0000","NONE","n:r|b|red"])"));
  EXPECT_EQ(written["swatches"].size(), builtInSwatches().size());
  // A second store on the same path sees only the file, so equality shows that nothing held in
  // memory is lost in writing.
  EXPECT_EQ(WexoDefaultSwatchesStore(file()).saved(), store.saved()) << "what is written reads back alike";

  ASSERT_TRUE(store.restoreFactoryDefaults(&error));
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_FALSE(store.hasSavedSet());
  EXPECT_TRUE(store.restoreFactoryDefaults(&error)) << "already gone still succeeds";

  // Without a path there is nowhere to save or restore, and both calls report failure instead of
  // appearing to succeed.
  WexoDefaultSwatchesStore nowhere(std::nullopt);
  EXPECT_FALSE(nowhere.save(builtInSwatches(), {}, &error));
  EXPECT_EQ(error, WexoDefaultSwatchesStore::StoreError::noApplicationSupport);
  EXPECT_FALSE(nowhere.restoreFactoryDefaults(&error));
}

}  // namespace

}  // namespace brenlow
