// Importing GRD and JSON gradient libraries into the preset store and
// exporting presets, with the status lines the palette shows.
#include "Brenlow/models/gradients/WexoGradientLibraryFiles.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Brenlow/models/swatch-library/WexoPSWriter.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Checks how gradient library bytes become presets in a store and how presets go out to files
// again, mostly through the status line each step returns. The fixture's import parses bytes under
// a file name and hands the result to the store, so most cases need no file on disk. The store
// writes to a defaults file in a temporary directory and starts with five built-in presets, which
// is why imported ones are found from index 5 on. The members are declared in the order they
// depend on each other: directory, defaults, store.
struct Library {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoGradientPresetStore store{defaults};
  WexoPresetRGB fg{1, 2, 3}, bg{255, 255, 255};

  WexoGradientImportOutcome import(const Bytes& bytes, const std::string& name) {
    return addImportedGradients(gradientLibraryFromBytes(bytes, name, fg, bg), store);
  }
};

WexoGRDGradient grd(const std::string& name, std::vector<WexoGRDStop> stops) {
  WexoGRDGradient g;
  g.name = name;
  g.colorStops = std::move(stops);
  return g;
}

// Given an empty library, this builds a whole version 5 file whose list holds only noise
// gradients, which the importer has to count and leave out.
Bytes withNoise(Bytes library, int noise) {
  // A second library list entry of noise gradients is simplest to build by
  // hand: a descriptor holding "GrdF" = ClNs inside the same list.
  WexoPSWriter w;
  w.appendDescriptorHeader("Grdn", 1);
  w.appendKey("Grds");
  w.appendFourCC("VlLs");
  // The list's length is written before its entries, so it must equal the number of times the loop
  // below runs.
  w.appendU32(static_cast<std::uint32_t>(noise));
  for (int i = 0; i < noise; ++i) {
    w.appendFourCC("Objc");
    // The 2 promises two keyed items, the name and the gradient form; another item added below
    // needs this count raised too.
    w.appendDescriptorHeader("Grdn", 2);
    w.appendKey("Nm  ");
    w.appendFourCC("TEXT");
    w.appendUnicodeString("Noise");
    w.appendKey("GrdF");
    w.appendFourCC("enum");
    w.appendKey("GrdF");
    w.appendKey("ClNs");
  }
  if (library.empty()) {
    library = {'8', 'B', 'G', 'R', 0, 5, 0, 0, 0, 16};
    library.insert(library.end(), w.bytes().begin(), w.bytes().end());
    return library;
  }
  return library;
}

TEST(GradientLibraryFilesTest, JSONLibrariesImportIntoTheFilesGroup) {
  Library lib;
  // The first entry brings a group of its own and the second none, yet both have to land in Warm,
  // the file's name without its extension.
  const json file = json::array({{{"id", "A1"}, {"name", "Dawn"}, {"group", "A"},
                                   {"payload", {{"type", "linear"}, {"stops", json::array()}}}},
                                  {{"id", "B1"}, {"name", "Dusk"}, {"payload", {{"type", "radial"}, {"stops", json::array()}}}}});
  const std::string text = file.dump();
  const auto outcome = lib.import(Bytes(text.begin(), text.end()), "Warm.json");
  EXPECT_EQ(outcome.status, "2 gradients imported from Warm");
  EXPECT_EQ(outcome.expandGroup, "Warm");
  const auto& presets = lib.store.presets();
  ASSERT_EQ(presets.size(), 7u);
  EXPECT_EQ(presets[5].group, "Warm");
  EXPECT_EQ(presets[6].group, "Warm");
  // An imported preset gets a fresh id, so a library can't bring in an id that the store already
  // uses.
  EXPECT_NE(presets[5].id, "A1");
  EXPECT_EQ(lib.store.declaredGroups(), (std::vector<std::string>{"Warm"}));

  EXPECT_EQ(lib.import(Bytes{'[', ']'}, "Empty.json").status, "0 gradients imported from Empty");
  EXPECT_EQ(lib.store.declaredGroups().size(), 1u) << "an empty array declares nothing";
  // Only an array is taken as a JSON library. An object falls through to the GRD reader, which
  // explains the message about 8BGR.
  EXPECT_EQ(lib.import(Bytes{'{', '}'}, "x.json").status,
            "This is not a GRD gradient library (the file does not start with 8BGR).");
}

TEST(GradientLibraryFilesTest, GRDLibrariesMergeStopsAndCountNoise) {
  Library lib;
  // The foreground flag wins over the stop's own colour: 9, 9, 9 is dropped and the fixture's 1,
  // 2, 3 comes out as #010203.
  WexoGRDStop fgStop{0, 0.5, {9, 9, 9}, 1, true, false};
  WexoGRDStop white{1, 0.5, {255, 255, 255}, 1, false, false};
  // Two of the four are left out: One has a single stop, and Same place has two at location 1 that
  // merge into one. Fore and Two remain.
  auto bytes = WexoGRDLibrary::write({grd("Fore", {fgStop, white}), grd("One", {white}), grd("Same place", {white, white}),
                                     grd("Two", {WexoGRDStop{0, 0.5, {0, 0, 0}, 1, false, false}, white})});
  auto outcome = lib.import(bytes, "Lib.grd");
  EXPECT_EQ(outcome.status, "2 gradients imported from Lib") << "gradients with one merged stop are left out";
  const auto& imported = lib.store.presets()[5];
  EXPECT_EQ(imported.name, "Fore");
  EXPECT_EQ(imported.payload.stops[0].color, "#010203") << "the foreground colour";
  EXPECT_EQ(imported.payload.type, "linear");
  EXPECT_EQ(imported.payload.angle, 0);
  EXPECT_EQ(imported.spread, "pad");
  EXPECT_EQ(imported.group, "Lib");

  EXPECT_EQ(lib.import(withNoise({}, 3), "Lib.grd").status, "0 gradients imported from Lib \xC2\xB7 3 noise gradients skipped");
  // The signature decides the format before the extension does, so a .json name still leads to the
  // GRD version message.
  const Bytes v4 = {'8', 'B', 'G', 'R', 0, 4};
  EXPECT_EQ(lib.import(v4, "Old.json").status, "Gradient libraries of version 4 are not supported (versions 3 and 5 are).")
      << "8BGR is never read as JSON";
}

TEST(GradientLibraryFilesTest, ExportChoosesTheFormByExtensionAndReadsBack) {
  Library lib;
  std::vector<WexoGradientPreset> presets = lib.store.presets();
  // Sky Blue is cut to one stop. The GRD exports therefore hold four of the five presets, while
  // JSON has no such minimum and holds them all.
  presets[1].payload.stops.resize(1);
  const auto dir = lib.dir.path();
  EXPECT_EQ(exportGradientPresets(presets, dir / "Lib.grd"), "4 gradients exported to Lib.grd");
  // The extension is matched without regard to case, and a name with no extension is written as
  // GRD, as the count of four below shows.
  EXPECT_EQ(exportGradientPresets(presets, dir / "Lib.JSON"), "5 gradients exported to Lib.JSON");
  EXPECT_EQ(exportGradientPresets(presets, dir / "Lib"), "4 gradients exported to Lib");
  EXPECT_EQ(exportGradientPresets({presets[1]}, dir / "One.grd"),
            "Nothing to export \xE2\x80\x94 a .grd gradient needs at least two stops.");
  EXPECT_FALSE(std::filesystem::exists(dir / "One.grd"));
  // The text after the prefix depends on the failure, so only the start is compared; rfind with
  // position 0 is a starts-with test.
  EXPECT_EQ(exportGradientPresets(presets, dir / "missing" / "Lib.grd").rfind("Could not write Lib.grd: ", 0), 0u);

  std::string text;
  ASSERT_TRUE(platform::read_file(dir / "Lib.JSON", &text));
  EXPECT_TRUE(json::parse(text).is_array());
  const auto back = readGradientLibrary(dir / "Lib.grd", lib.fg, lib.bg);
  ASSERT_EQ(back.presets.size(), 4u);
  // Orchid has moved from index 2 to 1 because Sky Blue was left out of the file.
  EXPECT_EQ(back.presets[1].name, "Orchid");
  EXPECT_EQ(back.presets[1].payload.stops[1].color, "#FF6FC4");
  EXPECT_EQ(back.presets[1].payload.stops[1].opacity, 0.0);
  EXPECT_EQ(back.presets[3].payload.stops.size(), 3u);
  const auto missing = readGradientLibrary(dir / "nope.grd", lib.fg, lib.bg);
  EXPECT_EQ(addImportedGradients(missing, lib.store).status, "Could not read nope.grd.");
}

}  // namespace

}  // namespace brenlow
