// The profile a document carries after Convert to Profile, as exiftool reads
// it from the saved TIFF, PNG and JPEG files; after Don't Color Manage the
// files carry none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A small document is converted to a profile read from disk and written in three formats, then
// written again once the profile is taken off. After each round exiftool reads the files back, and
// its answer is compared with the description computed in-process from the same profile bytes.
// Both rounds use one document, so each save must come after its profile change.
constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// Printed output ends with a newline, which would make the string comparison fail. Empty text
// stays empty.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(ProfileSavesOutsideCheck, exiftool_reads_the_converted_profile_and_none_after_dont_color_manage) {
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  std::vector<std::uint8_t> adobe;
  if (!platform::read_file(kAdobe, &adobe)) GTEST_SKIP() << "icc-profiles-free is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(16, 8, 72, 3, 1, 0xC86432, &error)) << error;
  // An empty description would equal the empty answer for a file without a profile, so the tagged
  // round would prove nothing; hence the check that follows.
  const std::string description = ModesAndProfiles::profileDescription(adobe);
  ASSERT_FALSE(description.empty());
  ASSERT_TRUE(model->modes().convertToICCProfile(adobe, description, 2, &error)) << error;

  const struct {
    const char* file;
    const char* uti;  // empty: TIFF
  } saves[] = {{"card.tif", ""}, {"card.png", "public.png"}, {"card.jpg", "public.jpeg"}};
  // The prefix gives each round its own files, so the second reading cannot pick up a tagged file
  // from the first.
  auto save_all = [&](const std::string& prefix) {
    for (const auto& s : saves) {
      const std::filesystem::path path = dir / (prefix + s.file);
      // An empty `uti` has the terminator as its first character, so `*s.uti` is false and the
      // TIFF writer is chosen.
      const bool saved = *s.uti ? model->files().writeImageToURL(path, s.uti, 0.9, false, false, &error)
                                : model->files().writeTIFFToURL(path, &error);
      EXPECT_TRUE(saved) << s.file << ": " << error;
    }
  };
  auto read_description = [&](const std::filesystem::path& path) {
    std::string output;
    // The three -s options leave just the tag's value, without its name.
    EXPECT_TRUE(korvi::testing::run_program_output(
        {"exiftool", "-s", "-s", "-s", "-ICC_Profile:ProfileDescription", path.string()}, &output));
    return trimmed(output);
  };
  save_all("tagged-");
  for (const auto& s : saves)
    EXPECT_EQ(read_description(dir / (std::string("tagged-") + s.file)), description) << s.file;

  ASSERT_TRUE(model->modes().assignICCProfile({}, "", &error)) << error;
  save_all("untagged-");
  for (const auto& s : saves)
    EXPECT_EQ(read_description(dir / (std::string("untagged-") + s.file)), "") << s.file;
  platform::drain_main_queue();
}

}  // namespace
}  // namespace skiabridge
