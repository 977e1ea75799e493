// Krita reads the ABR library the raster presets export: its brushes carry
// our names and sizes, and their pictures are our masks drawn black where
// they paint (Krita shows 255 − mask). Run through kritarunner on a private
// resource folder; skipped only without Krita's scripting.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoABRLibrary.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Prints one line a Korvi brush: name, width, height and each pixel's grey.
// Krita keeps the terminating NUL that a version 2 name carries (as
// Photoshop writes it) in the brush's name, so it is dropped here.
const char* kScript = R"~(from krita import Krita
def __main__(args):
    for name, resource in Krita.instance().resources("brush").items():
        name = name.replace("\x00", "").strip()
        if name.startswith("Korvi"):
            image = resource.image()
            greys = [str((image.pixel(x, y) >> 16) & 255) for y in range(image.height()) for x in range(image.width())]
            print("BRUSH %s %dx%d %s" % (name, image.width(), image.height(), ",".join(greys)))
)~";

TEST(ABRKritaOutsideCheck, krita_reads_our_version_2_library_as_we_wrote_it) {
  if (!korvi::testing::program_on_path("kritarunner")) GTEST_SKIP() << "krita is not installed";
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c", "import PyQt5"}))
    GTEST_SKIP() << "Krita's scripting needs python3-pyqt5 (scripts/install-deps)";
  korvi::testing::TempDir dir;
  // kritarunner keeps its resources under its own name.
  const std::filesystem::path brushes = dir / "data" / "kritarunner" / "brushes";
  std::filesystem::create_directories(brushes);

  WexoABRBrush grain;
  grain.name = "KorviGrain";
  grain.rows = 3;
  grain.cols = 2;
  grain.mask = {0, 64, 128, 192, 255, 10};
  grain.spacing = 30;
  WexoABRBrush wide;
  wide.name = "KorviWide";
  wide.rows = 2;
  wide.cols = 5;
  std::vector<std::uint8_t> ramp;
  for (int i = 0; i < 10; ++i) ramp.push_back(static_cast<std::uint8_t>(i * 25));
  wide.mask = ramp;
  const std::vector<std::uint8_t> bytes = WexoABRLibrary::write({grain, wide});
  ASSERT_TRUE(platform::write_file_atomically(brushes / "korvi.abr", std::string(bytes.begin(), bytes.end())));
  ASSERT_TRUE(platform::write_file_atomically(dir / "korvi_list.py", kScript));

  const std::string d = dir.path().string();
  std::string output;
  std::string error;
  const bool ran = korvi::testing::run_program_output(
      {"sh", "-c",
       "HOME='" + d + "' XDG_DATA_HOME='" + d + "/data' XDG_CONFIG_HOME='" + d + "/config' XDG_CACHE_HOME='" + d +
           "/cache' QT_QPA_PLATFORM=offscreen PYTHONPATH='" + d + "' timeout 240 kritarunner -s korvi_list 2>&1"},
      &output, {}, &error);
  ASSERT_TRUE(ran) << error;
  for (const WexoABRBrush& b : {grain, wide}) {
    std::string expected = "BRUSH " + b.name + " " + std::to_string(b.cols) + "x" + std::to_string(b.rows) + " ";
    for (std::size_t i = 0; i < b.mask.size(); ++i) expected += (i ? "," : "") + std::to_string(255 - b.mask[i]);
    EXPECT_NE(output.find(expected + "\n"), std::string::npos)
        << expected << "\n" << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
  }
}

}  // namespace
}  // namespace brenlow
