// GIMP reads the ABR library the raster presets export: the same names,
// sizes and mask bytes as ours read back. Skipped only without gimp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoABRLibrary.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

TEST(ABRGimpOutsideCheck, gimp_reads_our_version_2_library_as_we_do) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "gimp is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path data = dir / ".config" / "GIMP" / "2.10";
  for (const char* folder : {"brushes", "gradients", "patterns", "palettes"})
    std::filesystem::create_directories(data / folder);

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
  for (int i = 0; i < 10; ++i) wide.mask.push_back(static_cast<std::uint8_t>(i * 25));
  const std::vector<std::uint8_t> bytes = WexoABRLibrary::write({grain, wide});
  ASSERT_TRUE(platform::write_file_atomically(data / "brushes" / "korvi.abr", std::string(bytes.begin(), bytes.end())));
  const WexoABRReadResult ours = WexoABRLibrary::read(bytes);
  ASSERT_EQ(ours.brushes.size(), 2u);

  std::string script = "(gimp-message-set-handler 1)";
  for (const WexoABRBrush& b : ours.brushes)
    script += "(let* ((r (gimp-brush-get-pixels \"korvi.abr-" + b.name +
              "\"))) (gimp-message (string-append \"BRUSH " + b.name +
              " \" (number->string (car r)) \"x\" (number->string (cadr r)) \" \" (apply string-append (map (lambda "
              "(v) (string-append (number->string v) \",\")) (vector->list (list-ref r 4)))))))";
  std::string output;
  std::string error;
  const bool ran = korvi::testing::run_program_output(
      {"sh", "-c", "HOME='" + dir.path().string() + "' XDG_CONFIG_HOME='" + (dir / ".config").string() + "' gimp -i -f --batch-interpreter plug-in-script-fu-eval -b '" +
                       script + "' -b '(gimp-quit 0)' 2>&1"},
      &output, {}, &error);
  ASSERT_TRUE(ran) << error << output;
  // GIMP's masks are the ones we exported, byte for byte (255 paints in
  // both), and ours read back are the same.
  const std::vector<WexoABRBrush> exported = {grain, wide};
  for (std::size_t i = 0; i < exported.size(); ++i) EXPECT_EQ(ours.brushes[i].mask, exported[i].mask);
  for (const WexoABRBrush& b : exported) {
    std::string expected = "BRUSH " + b.name + " " + std::to_string(b.cols) + "x" + std::to_string(b.rows) + " ";
    for (std::uint8_t v : b.mask) expected += std::to_string(v) + ",";
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

}  // namespace
}  // namespace brenlow
