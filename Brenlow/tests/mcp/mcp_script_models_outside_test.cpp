// Checks from outside of the object models, scripts run through
// `Korvi --mcp-stdio`: a raster script builds a three-layer document and
// saves it, and psd-tools reads the PSD's layers, vips its PNG's pixels and
// exiftool the sizes; a failing script leaves the document as it found it;
// on a new document a grown selection, a flip and an action-manager event
// reach vips; tifffile reads the byte order, compression and layers a
// script's TIFF options asked for.
// A vector script renames an Inkscape file's layers, draws and exports:
// Inkscape reads the layers back, rsvg-convert and vips the drawing.

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

std::string output_of(const std::vector<std::string>& argv) {
  std::string out;
  korvi::testing::run_program_output(argv, &out, {"PATH=/usr/bin:/bin"});
  return out;
}

TEST(ScriptModelsOutside, ARasterScriptsLayersReachPsdToolsVipsAndExiftool) {
  std::string probe;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import psd_tools"}, &probe) ||
      !korvi::testing::program_on_path("vips") || !korvi::testing::program_on_path("exiftool")) {
    GTEST_SKIP() << "psd-tools (python3-psd-tools), vips or exiftool is not installed";
  }
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import tifffile"}, &probe)) {
    GTEST_SKIP() << "tifffile (python3-tifffile) is not installed";
  }
  korvi::testing::TempDir home;
  std::string text;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
  }
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", std::string(KORVI_TEST_DATA_DIR) + "/mcp/script_models.py",
                                                  KORVI_EXECUTABLE, home.path().string()},
                                                 &text, env));
  const json seen = json::parse(text, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << text;
  EXPECT_EQ(seen["made"]["result"], "120 80 3 Blue 50 BlendMode.MULTIPLY") << seen["made"].dump();
  const std::string tmp = (home.path() / "tmp").string();

  EXPECT_EQ(seen["fill"].value("result", ""),
            "40 75 " + std::to_string(seen["after"].value("undo_cursor", 0) + 3) + " Convert to Profile")
      << seen["fill"].dump();
  // app.open and documents.add: the guard refuses /etc, and each document is the front one after the run.
  // Opening is a read, and the refusal says so.
  EXPECT_NE(seen["open"].dump().find("app.open: '/etc/hostname' is outside the folders files may be read from ("),
            std::string::npos)
      << seen["open"].dump();
  EXPECT_EQ(seen["opened"].value("name", ""), "three.png") << seen["opened"].dump();
  EXPECT_EQ(seen["opened"].value("width", 0), 60);
  EXPECT_EQ(seen["added"].value("name", ""), "Fresh") << seen["added"].dump();
  EXPECT_EQ(seen["added"].value("width", 0), 30);
  EXPECT_EQ(seen["added"].value("height", 0), 20);
  // Every window's document is listed, the run's own first.
  const std::string listed = seen["listed"].value("result", "");
  EXPECT_EQ(listed.rfind("Fresh Document ", 0), 0u) << seen["listed"].dump();
  EXPECT_GE(std::atoi(listed.substr(listed.rfind(' ') + 1).c_str()), 3) << listed;
  // On it: a corner grown by 3 pixels and filled red, flipped, inverted to cyan on black.
  EXPECT_EQ(seen["marked"].value("result", ""), "Invert") << seen["marked"].dump();
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/fresh.png", "27", "2"}), "0 255 255 \n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/fresh.png", "23", "3"}), "0 255 255 \n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/fresh.png", "22", "2"}), "0 0 0 \n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/fresh.png", "5", "2"}), "0 0 0 \n");
  // Save options: PIL reads the JPEGs' profiles and the PNGs' interlacing
  // and pixels, psd-tools the flattened PSD beside the layered one.
  EXPECT_EQ(seen["saving"].value("result", ""),
            "TypeError: HistoryState.name is read-only / HistoryState.index is read-only / "
            "JPEGSaveOptions.typename is read-only")
      << seen["saving"].dump();
  const std::string saved = output_of(
      {"/usr/bin/python3", "-c",
       "import os, sys\nfrom PIL import Image\nfrom psd_tools import PSDImage\nt = sys.argv[1]\n"
       "bare, tagged = (Image.open(t + n).info.get('icc_profile') for n in ('/bare.jpg', '/tagged.jpg'))\n"
       "s, p = Image.open(t + '/stored.png'), Image.open(t + '/packed.png')\n"
       "print(bare is None, len(tagged or b'') > 0, s.info.get('interlace'), p.info.get('interlace'),\n"
       "      os.path.getsize(t + '/stored.png') > os.path.getsize(t + '/packed.png'),\n"
       "      list(s.convert('RGB').getdata()) == list(p.convert('RGB').getdata()))\n"
       "f, l = PSDImage.open(t + '/flat.psd'), PSDImage.open(t + '/layered.psd')\n"
       "print(len(f), len(l), *(i.composite().convert('RGB').getpixel((5, 5)) for i in (f, l)))",
       tmp});
  EXPECT_EQ(saved, "True True 1 None True True\n0 2 (0, 255, 0) (0, 255, 0)\n");

  const std::string layers = output_of({"/usr/bin/python3", "-c",
                                        "import sys\nfrom psd_tools import PSDImage\np = PSDImage.open(sys.argv[1])\n"
                                        "print(p.width, p.height, [(l.name, l.opacity, l.blend_mode.name) for l in p])",
                                        tmp + "/three.psd"});
  EXPECT_EQ(layers, "60 40 [('Background', 255, 'NORMAL'), ('Red', 128, 'MULTIPLY'), ('Blue', 191, 'SCREEN')]\n");
  // Red multiplied at half opacity over white; blue screened over white stays white.
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/three.png", "10", "10"}), "255 127 127 \n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/three.png", "50", "30"}), "255 255 255 \n");
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/three.tif"}), "60\n40\n");
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/three.jpg"}), "120\n80\n");

  EXPECT_EQ(seen["everyday"].value("result", ""),
            "BitsPerChannelType.EIGHT | true | DocumentMode.RGB | 60x40 | 120 | TypeError: Document.rulerOrigin is not a "
            "member Korvi offers / TiffSaveOptions.compression is not a member Korvi offers")
      << seen["everyday"].dump();
  // tifffile reads each file's byte order, compression and layer block.
  const std::string tiffs = output_of({"/usr/bin/python3", "-c",
                                       "import sys, tifffile\nfor p in sys.argv[1:]:\n"
                                       "  with tifffile.TiffFile(p) as t:\n"
                                       "    g = t.pages[0]\n"
                                       "    print(t.byteorder, g.compression.name, 37724 in g.tags, g.shape)",
                                       tmp + "/ibm.tif", tmp + "/mac.tif"});
  EXPECT_EQ(tiffs, "< ADOBE_DEFLATE False (80, 120, 3)\n> LZW True (80, 120, 3)\n");

  EXPECT_EQ(seen["failed"]["ok"], false);
  EXPECT_NE(seen["failed"]["error"].get<std::string>().find("TypeError: blendMode needs a BlendMode, not sideways"),
            std::string::npos)
      << seen["failed"].dump();
  EXPECT_EQ(seen["after"]["undo_cursor"], seen["before"]["undo_cursor"]);
  EXPECT_EQ(seen["after"]["width"], 120);
  EXPECT_EQ(seen["after"]["layer_count"], 3);
}

TEST(ScriptModelsOutside, AVectorScriptsExportsReachInkscapeRsvgAndVips) {
  for (const char* program : {"inkscape", "rsvg-convert", "vips", "exiftool", "pdfinfo"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  korvi::testing::TempDir home;
  const std::string svg = (home.path() / "three.svg").string();
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
                        " width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                        "<g inkscape:groupmode=\"layer\" id=\"a\" inkscape:label=\"Back\"/>"
                        "<g inkscape:groupmode=\"layer\" id=\"b\" inkscape:label=\"Middle\"/>"
                        "<g inkscape:groupmode=\"layer\" id=\"c\" inkscape:label=\"Front\"/></svg>";
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
  }
  std::string text;
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", std::string(KORVI_TEST_DATA_DIR) + "/mcp/script_models.py",
                                                  KORVI_EXECUTABLE, home.path().string(), svg},
                                                 &text, env));
  const json seen = json::parse(text, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << text;
  const std::string said = seen["vector"].dump();
  EXPECT_NE(said.find("3 Renamed 2 | exportFile: "), std::string::npos) << said;
  const std::string tmp = (home.path() / "tmp").string();
  // save wrote the document's own file and close closed its window, both after the run.
  EXPECT_NE(seen["save_close"].dump().find("3"), std::string::npos) << seen["save_close"].dump();
  EXPECT_EQ(seen["after_close"].dump().find("Renamed"), std::string::npos);
  EXPECT_NE(seen["after_close"].dump().find("no "), std::string::npos) << seen["after_close"].dump();
  std::ifstream saved_in(svg);
  const std::string saved((std::istreambuf_iterator<char>(saved_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("Saved"), std::string::npos) << saved;

  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=svg", "--export-filename=" + tmp + "/back.svg",
                                           tmp + "/out.svg"},
                                          {"HOME=" + home.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::ifstream in(tmp + "/back.svg");
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* label : {"inkscape:label=\"Renamed 0\"", "inkscape:label=\"Renamed 1\"", "inkscape:label=\"Renamed 2\""}) {
    EXPECT_NE(back.find(label), std::string::npos) << label;
  }
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", tmp + "/rsvg.png", tmp + "/out.svg"}, {}, &error)) << error;
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/rsvg.png", "50", "15"}), "0 0 255 255 \n");
  // The export: twice the document's size on white, the triangle blue.
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/out.png"}), "400\n200\n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/out.png", "100", "30"}).substr(0, 8), "0 0 255 ");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/out.png", "300", "150"}).substr(0, 12), "255 255 255 ");
  EXPECT_NE(output_of({"pdfinfo", tmp + "/out.pdf"}).find("200 x 100 pts"), std::string::npos);
  // Acrobat 5 compatibility is PDF 1.4; the default is Cairo's 1.5.
  const auto pdf_version = [](const std::string& path) {
    std::istringstream lines(output_of({"pdfinfo", path}));
    std::string value;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("PDF version:", 0) == 0) std::istringstream(line.substr(12)) >> value;
    }
    return value;
  };
  EXPECT_EQ(pdf_version(tmp + "/out.pdf"), "1.5");
  EXPECT_EQ(pdf_version(tmp + "/older.pdf"), "1.4");
  // Without the artboard's clip, the triangle's bounds (50 × 30 units, two
  // pixels more each side) at three times its height; without antialiasing
  // each pixel is in or out of it.
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/tall.png"}), "54\n94\n");
  EXPECT_EQ(output_of({"/usr/bin/python3", "-c",
                       "import sys\nfrom PIL import Image\n"
                       "for p in sys.argv[1:]: print(sorted(set(Image.open(p).getchannel('A').getdata())) == [0, 255])",
                       tmp + "/tall.png", tmp + "/soft.png"}),
            "True\nFalse\n");
}

}  // namespace
}  // namespace brenlow
