// The Swatches palette against outside programs: after a click the saved
// document's fill is the swatch's colour as xmllint reads it and as
// rsvg-convert draws it; the saved default set is already in `jq -S .`'s
// form with its tombs sorted; and an ASE file written by another encoder
// (ase-utils) imports with the names, colours and inks Krita reads from it.
// A missing program skips its check; one that disagrees fails it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Three tests drive the swatch code and let other programs judge the results. They start from a
// document with one black rectangle and a loaded swatch library, which the fixture prepares. One
// clicks swatches and reads the saved fill back as text and as a drawn pixel; one saves a default
// set and compares the file with jq's formatting; one imports an ASE file that Krita also reads.
// Work queued on the main queue has to be settled before results are read.
constexpr const char* kPeers = "/usr/local/lib/korvi-peers/node_modules";

struct QuietController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
};

// Program output usually ends in a newline that would spoil an exact comparison. Only trailing
// newlines and spaces go; leading ones stay.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Each test gets a new instance with its own directory, so a default set saved by one test doesn't
// reach another.
class SwatchPaletteOutside : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    engine->set_gui_delegatex(std::make_shared<QuietController>());
    ASSERT_TRUE(engine->bootMaster(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\">"
        "<rect id=\"box\" data-wexo-nid=\"1\" width=\"50\" height=\"50\" fill=\"#000000\"/></svg>"));
    vm.useDefaultStore(store);
    vm.setJs(engine);
    vm.load(true);
    settle();
    // Settling comes first so that queued loading work has run. A fatal failure in SetUp keeps the
    // test body from running, so the bodies can count on a loaded library.
    ASSERT_TRUE(vm.load_completed());
  }
  // One pass isn't enough, because a task that runs may queue another; the loop ends when a pass
  // runs nothing.
  static void settle() {
    while (platform::drain_main_queue() > 0) {
    }
  }
  // The first swatch with the name wins. A missing name records a failure but doesn't stop the
  // test, and the caller goes on with an empty id.
  std::string idOf(const std::string& name) const {
    for (const WexoSwatch& s : vm.swatches()) {
      if (s.name == name) return s.id;
    }
    ADD_FAILURE() << "no swatch " << name;
    return {};
  }

  // The order of these members matters: the directory is made first and removed last, and the
  // defaults exist before the preferences that use them.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoDefaultSwatchesStore store{dir / "DefaultSwatches.json"};
  std::shared_ptr<WexoSkiaEngine> engine;
  WexoSwatchesVM vm;
};

TEST_F(SwatchPaletteOutside, a_clicked_swatch_is_the_saved_fill_that_xmllint_reads_and_rsvg_convert_draws) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  // Without either program only the drawing check is left out; the xmllint check still runs for
  // every case.
  const bool draw = korvi::testing::program_on_path("rsvg-convert") && korvi::testing::program_on_path("convert");
  WexoSwatchesPaletteModel palette(vm);
  // A null fill means the expected colour is taken from the palette's selected swatch after the
  // click.
  struct Case {
    const char* swatch;
    double tint;  // the palette's tint picker after the click
    const char* fill;
  };
  // A tint swatch is drawn in the colour computed from its base.
  const std::vector<Case> cases = {{"Red", 100, "#FF0000"}, {"Red", 40, "#FF9999"}, {"Yellow 50%", 100, nullptr}};
  for (const Case& c : cases) {
    // The second case leaves the tint at 40, so it is set back before each click.
    palette.tint = 100;
    engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
    palette.clickSwatch(idOf(c.swatch), false, false, false, SVGPanelEnumColorType::fill);
    // A 40 percent tint of red keeps red at 255 and raises green and blue to 255 * 0.6 = 153, hex
    // 99, hence #FF9999.
    if (c.tint != 100) palette.chooseTint(c.tint, SVGPanelEnumColorType::fill);
    settle();
    const std::string expected = c.fill ? c.fill : swatchHexKey(palette.selectedSwatch()->hex);
    const std::filesystem::path file = dir / "art.svg";
    ASSERT_TRUE(platform::write_file_atomically(file, engine->native_model->serializeMasterForSave().value_or("")));
    std::string fill;
    ASSERT_TRUE(korvi::testing::run_program_output({"xmllint", "--xpath", "string(//*[@id='box']/@fill)", file.string()},
                                                   &fill));
    EXPECT_EQ(swatchHexKey(trimmed(fill)), expected) << c.swatch << " at " << c.tint;
    if (!draw) continue;
    const std::filesystem::path png = dir / "art.png";
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}));
    std::string pixel;
    // The point (25, 25) is the middle of the 50 by 50 rectangle, away from blended edges. Without
    // alpha and at 8 bits, the first six digits are the colour.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", png.string(), "-alpha", "off", "-depth", "8", "-format", "%[hex:p{25,25}]", "info:"}, &pixel));
    EXPECT_EQ("#" + trimmed(pixel).substr(0, 6), expected) << c.swatch << " at " << c.tint << " as drawn";
  }
}

TEST_F(SwatchPaletteOutside, the_default_set_file_is_already_in_jq_sorted_form_with_sorted_tombs) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  // The name needs JSON escapes for quotes, a backslash and a tab, and the inks mix whole and
  // fractional numbers, so escaping and number formatting both have to match jq's.
  WexoSwatch ink{"ink-1"};
  ink.name = "Grün \"Ink\" \\ <odd>\t";
  ink.c = 12.5;
  ink.m = 0;
  ink.y = 100;
  ink.k = 3.25;
  ink.hex = hexOfInks(*ink.c, *ink.m, *ink.y, *ink.k);
  ink.group = "Brand";
  std::vector<WexoSwatch> library = vm.swatches();
  library.push_back(ink);
  // The tombs are passed out of order and in mixed case. By code point capitals come first, so the
  // sorted order is Mid, alpha, zeta.
  ASSERT_TRUE(store.save(library, {"zeta|#FFFFFF", "alpha|#000000", "Mid|#123456"}));
  const std::filesystem::path file = *store.fileURL();
  std::string written;
  ASSERT_TRUE(platform::read_file(file, &written));
  std::string pretty;
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-S", ".", file.string()}, &pretty, {}, &error)) << error;
  // The comparison is byte for byte, including indentation and the newline jq ends its output
  // with.
  EXPECT_EQ(pretty, written) << "jq -S . leaves the file as it is";
  // jq -S sorts object keys but not arrays, so the order of the tombs needs its own check. With -e
  // a false result gives a failing exit status, and the length shows that none was dropped.
  EXPECT_TRUE(korvi::testing::run_program({"jq", "-e", ".tombs == (.tombs | sort) and (.tombs | length) == 3",
                                           file.string()}))
      << "the tombs are sorted";
}

// Five colours of three models and all three colour types, none grouped.
constexpr const char* kAseWriter = R"~(const ase = require('ase-utils');
require('fs').writeFileSync(process.argv[2], ase.encode({version: "1.0", groups: [], colors: [
  {name: "Korvi Red", model: "RGB", color: [1, 0, 0], type: "global"},
  {name: "Korvi Teal", model: "RGB", color: [0.2, 0.6, 0.55], type: "spot"},
  {name: "Korvi Ink", model: "CMYK", color: [0.1, 0.5, 0.9, 0.05], type: "normal"},
  {name: "Gr\u00fcn \u00c4", model: "RGB", color: [0, 0.5, 0], type: "global"},
  {name: "Korvi Plate", model: "CMYK", color: [1, 0, 0.25, 0], type: "spot"}]}));
)~";

// One line a colour: group, name, model and the components in channel
// order (Krita keeps RGB as blue, green, red), then the canvas colour.
constexpr const char* kKritaLister = R"~(from krita import Krita, Palette
def __main__(args):
    for name, resource in Krita.instance().resources("palette").items():
        if resource.filename() != "korvi.ase":
            continue
        palette = Palette(resource)
        for group in palette.groupNames():
            for i in range(4096):
                entry = palette.colorSetEntryFromGroup(i, group)
                if entry.isValid():
                    c = entry.color()
                    print("SWATCH|%s|%s|%s|%s|%s" % (group, entry.name(), c.colorModel(),
                          ",".join("%.6f" % v for v in c.components()), c.colorForCanvas(None).name()))
)~";

// Node writes the ASE file, Krita lists its colours through a script, and our palette imports the
// same file. The two lists are then compared by position, so the order of the import is checked
// too.
TEST_F(SwatchPaletteOutside, an_ase_utils_file_imports_as_krita_reads_it) {
  if (!korvi::testing::program_on_path("node") ||
      !std::filesystem::exists(std::filesystem::path(kPeers) / "ase-utils" / "package.json")) {
    GTEST_SKIP() << "node or ase-utils is not installed (scripts/install-deps)";
  }
  if (!korvi::testing::program_on_path("kritarunner")) GTEST_SKIP() << "krita is not installed";
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c", "import PyQt5"})) {
    GTEST_SKIP() << "Krita's scripting needs python3-pyqt5 (scripts/install-deps)";
  }
  // This path must agree with XDG_DATA_HOME in the kritarunner command below, and the palette must
  // be in place before that program starts.
  const std::filesystem::path palettes = dir / "data" / "kritarunner" / "palettes";
  std::filesystem::create_directories(palettes);
  const std::filesystem::path ase = palettes / "korvi.ase";
  ASSERT_TRUE(platform::write_file_atomically(dir / "write.js", kAseWriter));
  std::string error;
  // The script lies in the temporary directory, away from the installed modules, so NODE_PATH
  // tells require where to find ase-utils.
  ASSERT_TRUE(korvi::testing::run_program(
      {"sh", "-c", "NODE_PATH='" + std::string(kPeers) + "' node '" + (dir / "write.js").string() + "' '" + ase.string() + "'"},
      {}, &error))
      << error;
  ASSERT_TRUE(platform::write_file_atomically(dir / "korvi_palette.py", kKritaLister));
  const std::string d = dir.path().string();
  std::string output;
  // HOME and the XDG directories point into the temporary directory, which keeps a user's own
  // Krita settings out. PYTHONPATH lets the script be found, the offscreen platform needs no
  // display, and the timeout ends a run that hangs.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"sh", "-c",
       "HOME='" + d + "' XDG_DATA_HOME='" + d + "/data' XDG_CONFIG_HOME='" + d + "/config' XDG_CACHE_HOME='" + d +
           "/cache' QT_QPA_PLATFORM=offscreen PYTHONPATH='" + d + "' timeout 240 kritarunner -s korvi_palette 2>&1"},
      &output, {}, &error))
      << error;
  struct Read {
    std::string group, name, model;
    std::vector<double> components;
    std::string hex;
  };
  std::vector<Read> krita;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Error output is merged into the same text, so only lines with the script's own prefix are
    // taken.
    if (!line.starts_with("SWATCH|")) continue;
    std::vector<std::string> fields;
    // Seven is the length of the prefix. An ungrouped colour then begins with a separator, which
    // still yields an empty first field, so the count stays five.
    std::istringstream cells(line.substr(7));
    for (std::string cell; std::getline(cells, cell, '|');) fields.push_back(cell);
    if (fields.size() != 5) continue;
    Read read{fields[0], fields[1], fields[2], {}, swatchHexKey(fields[4])};
    std::istringstream numbers(fields[3]);
    for (std::string number; std::getline(numbers, number, ',');) {
      double value = -1;
      platform::parse_double(number, &value);
      read.components.push_back(value);
    }
    krita.push_back(std::move(read));
  }
  // On failure only the last 3000 characters are shown, and the size test keeps substr within a
  // shorter output.
  ASSERT_EQ(krita.size(), 5u) << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);

  WexoSwatchesPaletteModel palette(vm);
  EXPECT_EQ(palette.importSwatchFile(ase), "5 swatches imported from korvi");
  settle();
  std::vector<WexoSwatch> ours;
  for (const WexoSwatch& s : vm.swatches()) {
    // The library also holds the swatches loaded in SetUp; the group, named after the file, picks
    // out the imported ones.
    if (s.group == "korvi") ours.push_back(s);
  }
  ASSERT_EQ(ours.size(), krita.size()) << "the file's colours make one group, as Krita's default group holds them";
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const WexoSwatch& s = ours[i];
    const Read& k = krita[i];
    EXPECT_EQ(k.group, "") << "no colour of the file is grouped";
    EXPECT_EQ(s.name, k.name) << i;
    if (k.model == "RGBA") {
      // The fourth component is alpha. The colours are compared by hex, which avoids the blue,
      // green, red order of the components.
      ASSERT_EQ(k.components.size(), 4u);
      EXPECT_FALSE(s.isCMYK()) << s.name;
      EXPECT_EQ(swatchHexKey(s.hex), k.hex) << s.name;
    } else {
      ASSERT_EQ(k.model, "CMYKA") << s.name;
      ASSERT_EQ(k.components.size(), 5u);
      ASSERT_TRUE(s.isCMYK()) << s.name << " keeps its inks";
      // Our inks are percentages and Krita's run from 0 to 1. One 8-bit step is about 0.39
      // percent, so rounding stays inside 0.5: 5 percent is held as 13/255, about 5.1.
      const double inks[4] = {*s.c, *s.m, *s.y, *s.k};
      // Krita holds the inks in 8 bits.
      for (int ink = 0; ink < 4; ++ink) EXPECT_NEAR(inks[ink], k.components[ink] * 100, 0.5) << s.name << " ink " << ink;
    }
  }
}

}  // namespace
}  // namespace brenlow
