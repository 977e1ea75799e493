// Rasterize checked from outside: the picture that replaces a selection is
// what rsvg-convert draws of the same shapes on the same box at 288 dpi, in
// size and in pixels, and the document that holds it stays readable to
// xmllint and rsvg-convert.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// A square and a circle side by side whose painted box is 72 by 36 units
// from (10, 10), 74 by 38 with the margin: 296 by 152 pixels at 288 dpi.
const char* kShapes =
    "<rect data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"36\" height=\"36\" fill=\"#d01010\"/>"
    "<circle data-wexo-nid=\"2\" cx=\"64\" cy=\"28\" r=\"18\" fill=\"#1030c0\" fill-opacity=\"0.6\"/>";

std::string base64_bytes(std::string_view text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  int bits = 0, value = 0;
  for (char c : text) {
    const std::size_t v = alphabet.find(c);
    if (v == std::string::npos) break;
    value = ((value << 6) | static_cast<int>(v)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return bytes;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB
};

Picture read_png(const std::filesystem::path& file) {
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

TEST(SkiaEngineRasterizeOutsideCheck, the_picture_matches_rsvg_convert_at_288_dpi) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
  ASSERT_TRUE(engine->bootMaster(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                             "<g id=\"L1\"><title>Layer 1</title>") +
                                 kShapes + "</g></svg>"));
  skiabridge::WexoSkiaModel& master = *engine->native_model;
  master.masterScene()->selection = master.masterNodeIdsForNids({"1", "2"});
  // 288 dpi: the margined box is a whole number of pixels for both.
  engine->js_rasterize_selection_a(false, 288);
  const std::string svg = master.serializeMaster().value_or("");
  const std::string prefix = "data:image/png;base64,";
  const std::size_t at = svg.find(prefix);
  ASSERT_NE(at, std::string::npos) << svg;
  const std::size_t begin = at + prefix.size();
  const std::filesystem::path ours = dir / "ours.png";
  ASSERT_TRUE(platform::write_file_atomically(ours, base64_bytes(svg.substr(begin, svg.find('"', begin) - begin))));

  // rsvg-convert draws the same shapes on the same box, the painted one with
  // a unit of margin on every side, in points at 288 dpi.
  const std::filesystem::path reference_svg = dir / "reference.svg";
  ASSERT_TRUE(platform::write_file_atomically(
      reference_svg, std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"74pt\" height=\"38pt\" "
                                 "viewBox=\"9 9 74 38\">") +
                         kShapes + "</svg>"));
  const std::filesystem::path theirs = dir / "theirs.png";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"rsvg-convert", "-d", "288", "-p", "288", "-o", theirs.string(), reference_svg.string()}, {}, &error))
      << error;

  const Picture a = read_png(ours), b = read_png(theirs);
  ASSERT_EQ(a.width, 296);
  ASSERT_EQ(a.height, 152);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  int worst = 0, off = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    int pixel = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      pixel = std::max(pixel, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xff) -
                                       static_cast<int>((b.pixels[i] >> shift) & 0xff)));
    }
    worst = std::max(worst, pixel);
    off += pixel > 8;
  }
  // Anti-aliased edges may differ; the shapes, colours and placement not.
  EXPECT_LE(off, static_cast<int>(a.pixels.size() / 100)) << "worst channel difference " << worst;

  const std::filesystem::path document = dir / "document.svg";
  ASSERT_TRUE(platform::write_file_atomically(document, master.serializeMasterForSave().value_or("")));
  if (korvi::testing::program_on_path("xmllint")) {
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", document.string()}, {}, &error)) << error;
  }
  EXPECT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", (dir / "document.png").string(), document.string()},
                                          {}, &error))
      << error;
  platform::drain_main_queue();
}

}  // namespace
}  // namespace brenlow
