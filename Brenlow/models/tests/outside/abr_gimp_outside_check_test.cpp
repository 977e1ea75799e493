// GIMP reads the ABR library the raster presets export: the same names,
// sizes and mask bytes as ours read back; and a version 2 and a version 6
// library written by a python3 struct peer from the public layout read alike
// in GIMP and ours. Skipped only without gimp (and python3 for the peer).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoABRLibrary.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The two literals are joined at compile time, so the macro must expand to a string literal.
const std::string kPeer = KORVI_SOURCE_DIR "/Brenlow/models/tests/abr_peer.py";

// A private GIMP data folder under `home`, its brushes folder returned.
std::filesystem::path gimp_folders(const std::filesystem::path& home) {
  // The run sets XDG_CONFIG_HOME to home/.config, which makes this the profile folder GIMP 2.10
  // searches. Another GIMP series uses a folder of another name.
  const std::filesystem::path data = home / ".config" / "GIMP" / "2.10";
  for (const char* folder : {"brushes", "gradients", "patterns", "palettes"})
    std::filesystem::create_directories(data / folder);
  return data / "brushes";
}

// "BRUSH <name> <w>x<h> <bytes>," lines for the named brushes, from GIMP.
std::string gimp_brush_lines(const std::filesystem::path& home, const std::vector<std::string>& names) {
  // Handler 1 sends each gimp-message to the console, where the shell's 2>&1 collects it.
  std::string script = "(gimp-message-set-handler 1)";
  // In the returned list the first two items are width and height, and item 4 holds the mask
  // bytes. The names go unescaped into a Scheme string inside a single-quoted shell argument, so
  // they must hold neither kind of quote.
  for (const std::string& name : names)
    script += "(let* ((r (gimp-brush-get-pixels \"" + name + "\"))) (gimp-message (string-append \"BRUSH " + name +
              " \" (number->string (car r)) \"x\" (number->string (cadr r)) \" \" (apply string-append (map (lambda "
              "(v) (string-append (number->string v) \",\")) (vector->list (list-ref r 4)))))))";
  std::string output;
  std::string error;
  // The exit status is not looked at: whatever GIMP printed is returned together with the error
  // text, and a failed run shows up as missing brush lines in the caller.
  korvi::testing::run_program_output(
      {"sh", "-c", "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                       "' gimp -i -f --batch-interpreter plug-in-script-fu-eval -b '" + script +
                       "' -b '(gimp-quit 0)' 2>&1"},
      &output, {}, &error);
  return output + error;
}

// Must match the Scheme text above character for character: columns before rows, and a comma after
// every value, the last one included. A 2 x 2 mask of 0, 9, 8, 7 ends in "2x2 0,9,8,7,".
std::string brush_line(const std::string& name, const WexoABRBrush& b) {
  std::string line = "BRUSH " + name + " " + std::to_string(b.cols) + "x" + std::to_string(b.rows) + " ";
  for (std::uint8_t v : b.mask) line += std::to_string(v) + ",";
  return line;
}

TEST(ABRGimpOutsideCheck, a_python_struct_peers_version_2_and_6_libraries_read_alike_in_gimp_and_ours) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "gimp is not installed";
  if (!korvi::testing::program_on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path brushes = gimp_folders(dir.path());
  std::string error;
  // The peer writes straight into GIMP's brushes folder, so both programs read the very same
  // files.
  ASSERT_TRUE(korvi::testing::run_program({"python3", kPeer, brushes.string()}, {}, &error)) << error;

  std::vector<std::string> names;
  std::vector<std::string> expected;
  for (const char* file : {"peer2.abr", "peer6.abr"}) {
    std::string bytes;
    ASSERT_TRUE(platform::read_file(brushes / file, &bytes, nullptr, 1 << 20));
    const WexoABRReadResult ours = WexoABRLibrary::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Exactly two brushes a file also makes the names[0] and names[1] lookups further down valid.
    ASSERT_EQ(ours.brushes.size(), 2u) << file << " " << ours.message.value_or("");
    EXPECT_EQ(ours.unreadableSampled, 0) << file;
    for (std::size_t i = 0; i < ours.brushes.size(); ++i) {
      // GIMP names version 2 brushes by their own names and numbers the
      // tips of a library without descriptors, as we do with "Sampled Brush".
      const bool numbered = std::string(file) == "peer6.abr";
      if (numbered) EXPECT_EQ(ours.brushes[i].name, "Sampled Brush " + std::to_string(i + 1));
      // GIMP puts the file name before the brush name. For the numbered library, i = 0 gives
      // "peer6.abr-001" where our name is "Sampled Brush 1"; the fixed "00" holds for up to nine
      // tips.
      const std::string name =
          std::string(file) + "-" + (numbered ? "00" + std::to_string(i + 1) : ours.brushes[i].name);
      names.push_back(name);
      expected.push_back(brush_line(name, ours.brushes[i]));
    }
  }
  EXPECT_EQ(names[0], "peer2.abr-Peer Raw");
  EXPECT_EQ(names[1], "peer2.abr-Peer Packed");
  // Both files are collected first, so one GIMP start answers for all four brushes.
  const std::string output = gimp_brush_lines(dir.path(), names);
  // The added newline pins the end of the line, so a longer mask that merely begins with ours does
  // not match.
  for (const std::string& line : expected) EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
}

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
  // Three rows of two: 0 64, 128 192, 255 10. Neither brush is square, so swapped rows and columns
  // would show in the size.
  grain.mask = {0, 64, 128, 192, 255, 10};
  grain.spacing = 30;
  WexoABRBrush wide;
  wide.name = "KorviWide";
  wide.rows = 2;
  wide.cols = 5;
  std::vector<std::uint8_t> ramp;
  // Runs from 0 to 225 in steps of 25, so the cast loses nothing.
  for (int i = 0; i < 10; ++i) ramp.push_back(static_cast<std::uint8_t>(i * 25));
  wide.mask = ramp;
  const std::vector<std::uint8_t> bytes = WexoABRLibrary::write({grain, wide});
  // The library has to be in the folder before GIMP starts, since GIMP loads its brushes at
  // startup.
  ASSERT_TRUE(platform::write_file_atomically(data / "brushes" / "korvi.abr", std::string(bytes.begin(), bytes.end())));
  const WexoABRReadResult ours = WexoABRLibrary::read(bytes);
  ASSERT_EQ(ours.brushes.size(), 2u);

  std::string script = "(gimp-message-set-handler 1)";
  // Asks by the names read back, so a name damaged by writing or reading would leave its expected
  // line missing.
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
    // For the first brush this looks for "BRUSH KorviGrain 2x3 0,64,128,192,255,10,". The closing
    // comma keeps a last value of 10 from matching 100.
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

}  // namespace
}  // namespace brenlow
