// The recent-file rows' facts: pixel sizes as identify reads them (libraw's
// raw-identify for camera files), the byte size of other files, a vanished
// file, and a cache that holds 48 pictures.

#include "Brenlow/doc-manager/WexoSplashThumbnails.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Turns the callback into a plain return value by running events until the result arrives. A wait
// of more than 5 s is recorded as a failure and yields a default info, so the caller's own checks
// still run.
WexoSplashRecentInfo load(const std::string& path) {
  std::optional<WexoSplashRecentInfo> info;
  WexoSplashThumbnails::shared().loadInfo(path, 34, 1, [&](const WexoSplashRecentInfo& got) { info = got; });
  EXPECT_TRUE(run_events_until([&] { return info.has_value(); }, 5s)) << path;
  return info.value_or(WexoSplashRecentInfo{});
}

TEST(SplashThumbnails, row_sizes_equal_identify_and_other_files_show_their_bytes) {
  ensure_qt_test_application();
  for (const char* program : {"convert", "identify"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  korvi::testing::TempDir dir;
  const std::pair<const char*, const char*> made[] = {
      {"photo.jpg", "640x480"}, {"poster.png", "300x200"}, {"scan.tif", "123x45"},
      {"anim.gif", "50x60"},    {"web.webp", "77x33"}};
  for (const auto& [name, size] : made) {
    const std::string path = (dir.path() / name).string();
    std::string error;
    // The size has to stand before the gradient, because convert applies it to the image generated
    // after it. The file name's extension selects the format written.
    ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", size, "gradient:red-blue", path}, {}, &error)) << error;
    std::string identified;
    // The format string spells the row's text, including the × sign and the unit, so the outputs
    // can be compared as whole strings. identify prints once per frame, which works for the GIF
    // because it has a single one.
    ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%w × %h px", path}, &identified, {}, &error))
        << error;
    EXPECT_EQ(WexoSplashThumbnails::pixelSizeText(path), identified) << name;
    const WexoSplashRecentInfo info = load(path);
    EXPECT_TRUE(info.available);
    // For photo.jpg the detail must begin with "640 × 480 px · "; what follows the separator is
    // not checked.
    EXPECT_TRUE(info.detail.starts_with(identified + " · ")) << info.detail;
    EXPECT_FALSE(info.image.isNull());
    EXPECT_FALSE(info.isIconFallback) << name;
    EXPECT_LE(std::max(info.image.width(), info.image.height()), 34) << "decoded at the row's size";
  }
  const std::filesystem::path notes = dir.path() / "notes.txt";
  // The temporary stream is closed at the end of this statement, so all 812 bytes are in the file
  // before it is probed.
  std::ofstream(notes) << std::string(812, 'x');
  EXPECT_EQ(WexoSplashThumbnails::pixelSizeText(notes.string()), std::nullopt);
  EXPECT_TRUE(WexoSplashThumbnails::probeFile(notes.string()).detail.starts_with("812 bytes · "));

  // The path was never created, which looks the same to the loader as a file that was deleted.
  const WexoSplashRecentInfo gone = load((dir.path() / "gone.png").string());
  EXPECT_FALSE(gone.available);
  EXPECT_EQ(gone.detail, "Not available — moved or deleted");
}

// A DNG's first directory is its thumbnail (256 x 171 in this one): the row
// gives the size the file develops to, as libraw reads it.
TEST(SplashThumbnails, a_camera_file_shows_the_size_it_develops_to) {
  // An empty path means that no camera file is installed, so the test is skipped and does not
  // fail.
  const std::filesystem::path dng = camera_file();
  if (dng.empty()) GTEST_SKIP() << "the real camera files are not installed";
  if (!korvi::testing::program_on_path("raw-identify")) GTEST_SKIP() << "raw-identify is not installed";
  std::string identified, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"raw-identify", "-v", dng.string()}, &identified, {}, &error))
      << error;
  // "Output size: 1224 x 816"
  const std::size_t at = identified.find("Output size:");
  ASSERT_NE(at, std::string::npos) << identified;
  const char* end = identified.data() + identified.size();
  // Parsed by hand because from_chars skips no blanks. For "Output size: 1224 x 816" the pointer
  // moves past the label and its blank, the first number stops at the blank after 1224, and the
  // next loop steps over " x " to 816. Each loop is bounded by end.
  const char* p = identified.data() + at + std::strlen("Output size:");
  while (p < end && *p == ' ') ++p;
  int width = 0, height = 0;
  const auto w = std::from_chars(p, end, width);
  ASSERT_EQ(w.ec, std::errc()) << identified;
  p = w.ptr;
  while (p < end && (*p == ' ' || *p == 'x')) ++p;
  ASSERT_EQ(std::from_chars(p, end, height).ec, std::errc()) << identified;
  EXPECT_EQ(WexoSplashThumbnails::pixelSizeText(dng.string()),
            std::to_string(width) + " × " + std::to_string(height) + " px");
}

TEST(SplashThumbnails, the_cache_keeps_the_48_latest_pictures) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // Fifty different paths, each awaited, are two more than the cache may hold. The cache is shared
  // by the whole process, but pictures left by earlier tests cannot change the result, as it is
  // full either way.
  for (int i = 0; i < 50; ++i) {
    const std::filesystem::path path = dir.path() / ("f" + std::to_string(i) + ".txt");
    std::ofstream(path) << i;
    load(path.string());
  }
  EXPECT_EQ(WexoSplashThumbnails::shared().cached(), 48u);
}

}  // namespace
}  // namespace brenlow
