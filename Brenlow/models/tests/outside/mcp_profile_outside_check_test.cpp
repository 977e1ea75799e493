// bq_color_profile against lcms and ExifTool: Convert to Profile gives the
// pixels lcms's tificc gives for the same profiles and intent, within one
// level, and an assigned profile is the one ExifTool reads from the saved
// TIFF with not one pixel changed. A missing program skips; one that is
// there and differs fails.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_color_profile_tool.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Compares the colour profile tool with tificc and ExifTool on a small synthetic RGB document. The
// fixture paints the planes directly and offers the tool one installed profile. The convert test
// saves the untouched document for tificc, converts the same pixels with the tool, and compares
// the two byte strings sample by sample. The assign test compares the pixels before and after and
// lets ExifTool read the saved files. Both sides are brought to interleaved 8-bit RGB of this
// fixed size, 48 × 32 × 3 = 4608 bytes, and a reader that fails returns an empty string for the
// size checks to catch.
constexpr int kWidth = 48, kHeight = 32;

// The samples of a binary PPM with maxval 255; empty when it is not one.
std::string ppm_samples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // One whitespace byte separates maxval from the samples. Left unread, it would become the first
  // sample, shift the rest and make 4609 bytes out of 4608.
  in.get();
  if (magic != "P6" || maxval != 255 || width != kWidth || height != kHeight) return {};
  // Stream buffer iterators take raw bytes; formatted reading would drop samples that happen to
  // equal whitespace characters.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds a fresh document with known pixels for each test, along with the profile list that is
// passed to the tool, so that the name lookup does not depend on what the machine has installed.
class MCPProfileOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) << error;
    // Saturated and pale colours alike, so that a wide destination moves them all.
    auto& planes = model_->divuzDocument()->background_layer()->planes;
    // Red runs 0 to 255 from left to right and green from top to bottom, both ends included: x =
    // 47 gives 47 * 255 / 47 = 255. Blue wraps at 256, which mixes it with the other two.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        planes[0].row(y)[x] = std::uint8_t(x * 255 / (kWidth - 1));
        planes[1].row(y)[x] = std::uint8_t(y * 255 / (kHeight - 1));
        planes[2].row(y)[x] = std::uint8_t((x * 7 + y * 13) % 256);
      }
    }
    // With the history emptied after the painting, the tool's own step is the one that undo takes
    // back in the convert test.
    model_->history().clear();
    adobe_ = platform::resources_dir() / "resourcex" / "profiles" / "AdobeRGB1998.icc";
    ASSERT_TRUE(fs::exists(adobe_)) << adobe_;
    installed_ = {{"Adobe RGB (1998)", adobe_.string(), false}};
  }
  void TearDown() override { platform::drain_main_queue(); }

  // The document's pixels, interleaved RGB.
  std::string our_samples() const {
    std::string out(std::size_t(kWidth * kHeight * 3), '\0');
    for (int c = 0; c < 3; ++c) {
      const std::optional<std::vector<std::uint8_t>> plane = model_->channelsAndMasks().splitChannelData(c, nullptr);
      // A missing or wrongly sized plane gives an empty string instead of a partly filled one.
      if (!plane || plane->size() != std::size_t(kWidth * kHeight)) return {};
      // Sample c of pixel k goes to k * 3 + c, as in a PPM: the green of pixel 5 lands at index
      // 16.
      for (std::size_t k = 0; k < plane->size(); ++k) out[k * 3 + std::size_t(c)] = char((*plane)[k]);
    }
    return out;
  }

  korvi::testing::TempDir dir_;
  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
  fs::path adobe_;
  std::vector<skiabridge::WexoDivuzICCProfileInfo> installed_;
};

TEST_F(MCPProfileOutsideCheck, convert_gives_tificcs_pixels_within_one_level) {
  for (const char* program : {"tificc", "convert"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  const fs::path source = dir_.path() / "source.tif", theirs = dir_.path() / "theirs.tif", ppm = dir_.path() / "theirs.ppm";
  const fs::path working = dir_.path() / "working.icc";
  std::string error;
  // This must come before the tool runs, because tificc needs the unconverted pixels as its input.
  ASSERT_TRUE(model_->files().writeTIFFToURL(source, &error)) << error;
  // tificc gets the bytes of our own working profile, so a difference in the result cannot come
  // from another sRGB definition.
  const std::vector<std::uint8_t>& srgb = skiabridge::ModesAndProfiles::workingRGBProfileData();
  std::ofstream(working, std::ios::binary).write(reinterpret_cast<const char*>(srgb.data()), std::streamsize(srgb.size()));
  // Relative colorimetric both sides: tificc's -t1 is the tool's intent 2.
  ASSERT_TRUE(korvi::testing::run_program(
      {"tificc", "-t1", "-i", working.string(), "-o", adobe_.string(), source.string(), theirs.string()}, {}, &error))
      << error;
  // Dropping alpha and forcing 8 bits gives the P6 form with maxval 255 that ppm_samples accepts.
  ASSERT_TRUE(korvi::testing::run_program({"convert", theirs.string(), "-alpha", "off", "-depth", "8", ppm.string()}, {}, &error))
      << error;
  const std::string expected = ppm_samples(ppm);
  ASSERT_EQ(expected.size(), std::size_t(kWidth * kHeight * 3));

  // The name is sent in lower case although the installed entry has capitals, so the lookup has to
  // ignore case.
  const json reply = mcp_bq_color_profile(*model_, {{"action", "convert"}, {"profile", "adobe rgb (1998)"}}, installed_);
  ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
  EXPECT_EQ(reply["intent"], 2);
  const std::string ours = our_samples();
  ASSERT_EQ(ours.size(), expected.size());
  int worst = 0;
  std::size_t moved = 0;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    // The bytes go through unsigned char because char may be signed: 127 against 128 would then
    // count as 255 apart instead of 1.
    worst = std::max(worst, std::abs(int(static_cast<unsigned char>(ours[k])) - int(static_cast<unsigned char>(expected[k]))));
  }
  // Reads the pixels from before the conversion by undoing it, then redoes it so that the model is
  // left converted.
  const std::string before = [&] {
    skiabridge::WexoDivuzModel& m = *model_;
    EXPECT_TRUE(m.undo());
    std::string samples = our_samples();
    EXPECT_TRUE(m.redo());
    return samples;
  }();
  for (std::size_t k = 0; k < ours.size(); ++k) moved += ours[k] != before[k] ? 1 : 0;
  EXPECT_LE(worst, 1) << "largest difference from tificc";
  // At least 1153 of the 4608 samples must have changed, so the agreement above cannot come from
  // two pictures that hardly moved.
  EXPECT_GT(moved, ours.size() / 4) << "the conversion moved the colours";
}

TEST_F(MCPProfileOutsideCheck, an_assigned_profile_is_what_exiftool_reads_and_no_pixel_changes) {
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  const std::string before = our_samples();
  const json reply = mcp_bq_color_profile(*model_, {{"action", "assign"}, {"path", adobe_.string()}}, installed_);
  ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
  EXPECT_EQ(reply["step"], "Assign Profile");
  EXPECT_EQ(our_samples(), before);
  const fs::path saved = dir_.path() / "assigned.tif";
  std::string error, description, space;
  ASSERT_TRUE(model_->files().writeTIFFToURL(saved, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s3", "-ICC_Profile:ProfileDescription", saved.string()},
                                                 &description, {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s3", "-ICC_Profile:ColorSpaceData", saved.string()},
                                                 &space, {}, &error))
      << error;
  // With -s3 ExifTool prints the bare value and a line end, hence the added newline.
  EXPECT_EQ(description, reply["profile"].get<std::string>() + "\n");
  // The colour space signature in an ICC header is four characters, padded with a space, so the
  // start alone is compared.
  EXPECT_EQ(space.rfind("RGB", 0), 0u) << space;

  // Untagged again: ExifTool finds no profile in the next save.
  ASSERT_EQ(mcp_bq_color_profile(*model_, {{"action", "assign"}}, installed_).value("ok", false), true);
  const fs::path plain = dir_.path() / "plain.tif";
  ASSERT_TRUE(model_->files().writeTIFFToURL(plain, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s3", "-ICC_Profile:ProfileDescription", plain.string()},
                                                 &description, {}, &error))
      << error;
  EXPECT_EQ(description, "");
}

}  // namespace
}  // namespace brenlow
