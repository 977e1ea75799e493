// The Gradient palette's paints checked from outside: a linear, a radial and
// a mesh fill written through the engine are saved so that rsvg-convert and
// Inkscape draw them as the engine itself draws them (its Rasterize picture
// of the same box at 288 dpi). rsvg-convert draws no SVG mesh, so the mesh
// is Inkscape's alone. A program that is not installed skips its check.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// One square of 36 units at (10, 10): with Rasterize's unit of margin the
// box is 38 units, 152 pixels at 288 dpi.
constexpr const char* kRoot = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">";
// Completes kRoot into a whole document. The data-wexo-nid of 1 is what select() looks up, so the
// two must change together.
constexpr const char* kSquare =
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"sq\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"36\" height=\"36\" fill=\"#808080\"/></g></svg>";
// Takes the place of the root's size in the saved file. The view starts at 9, one unit before the
// square, and 38 pt at 288 dpi gives 38 * 4 = 152 pixels, the size of the engine's own picture.
constexpr const char* kBox = "width=\"38pt\" height=\"38pt\" viewBox=\"9 9 38 38\"";

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB
};

// A file that cairo can't read gives an empty picture, which compare() scores as a complete
// mismatch. The surface is destroyed on both paths, as cairo returns an error surface rather than
// null.
Picture readPng(const std::filesystem::path& file) {
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      // Rows are stepped by the stride, which may be longer than the width's pixels, and copied
      // without the padding.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

// The share of pixels whose channels differ by more than `tolerance`, and
// the mean difference over the inside of the square (edges left out).
struct Difference {
  // The starting values are the worst possible result, so pictures of unequal size or without
  // pixels fail whatever limit the caller sets.
  double off = 1;
  double mean = 255;
};

Difference compare(const Picture& a, const Picture& b, int tolerance) {
  Difference d;
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return d;
  long long total = 0, count = 0, off = 0;
  // At 152 pixels this is 8 + 2 = 10. The margin takes 4 of them, so another 6 pixels inside the
  // square's edge are left out too, and 132 by 132 pixels, 17424 in all, are compared.
  const int inset = a.width / 19 + 2;  // the margin unit and an edge pixel
  for (int y = inset; y < a.height - inset; ++y) {
    for (int x = inset; x < a.width - inset; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x);
      int pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // A pixel counts by its worst channel, alpha included, so a large error in one channel is
        // not averaged away by the others.
        pixel = std::max(pixel, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xff) -
                                         static_cast<int>((b.pixels[i] >> shift) & 0xff)));
      }
      total += pixel;
      off += pixel > tolerance;
      ++count;
    }
  }
  d.off = static_cast<double>(off) / static_cast<double>(count);
  d.mean = static_cast<double>(total) / static_cast<double>(count);
  return d;
}

// Boots an engine on the one square, selects it, and offers two ways out: the saved SVG, which the
// outside programs draw, and the engine's own Rasterize picture. A test paints first, then calls
// savedOnBox(), and only then ours(), because rasterizing puts a PNG into the live document and a
// later save would no longer hold the gradient.
class GradientPaintOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The engine is handed the addresses of `prefs` and `defaults`. It is declared after them, so
    // the fixture lets go of it before they are destroyed.
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(std::string(kRoot) + kSquare));
    select();
  }
  void TearDown() override { platform::drain_main_queue(); }
  // Rasterize works on the selection, so this has to follow bootMaster(), which loads the node
  // that the lookup needs.
  void select() {
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids({"1"});
  }
  // The saved document on the square's margined box, for the peers.
  std::filesystem::path savedOnBox(const std::string& name) {
    std::string text = engine->native_model->serializeMasterForSave().value_or("");
    const std::string size = "width=\"200\" height=\"100\"";
    // The replacement needs the root's size spelled exactly as in kRoot. If the serializer wrote
    // it in another way, the test would fail here rather than draw the wrong box.
    const std::size_t at = text.find(size);
    EXPECT_NE(at, std::string::npos) << text;
    if (at != std::string::npos) text.replace(at, size.size(), kBox);
    const std::filesystem::path file = dir / (name + ".svg");
    EXPECT_TRUE(platform::write_file_atomically(file, text));
    return file;
  }
  // The engine's own picture of the square: Rasterize at 288 dpi.
  Picture ours(const std::string& name) {
    engine->js_rasterize_selection_a(false, 288);
    // The rasterized square is read back out of the document: the first embedded PNG is cut from
    // after its prefix to the closing quote, decoded and written to a file, so it passes through
    // the same reader as the other programs' pictures.
    const std::string svg = engine->native_model->serializeMaster().value_or("");
    const std::string prefix = "data:image/png;base64,";
    const std::size_t at = svg.find(prefix);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + prefix.size();
    const std::string bytes = platform::base64_decode(svg.substr(begin, svg.find('"', begin) - begin));
    const std::filesystem::path file = dir / (name + "-ours.png");
    EXPECT_TRUE(platform::write_file_atomically(file, bytes));
    return readPng(file);
  }
  Picture rsvg(const std::filesystem::path& svg) {
    const std::filesystem::path png = svg.parent_path() / (svg.stem().string() + "-rsvg.png");
    std::string error;
    // Both resolutions are given, so width and height scale alike and the result is 152 pixels
    // each way.
    EXPECT_TRUE(korvi::testing::run_program({"rsvg-convert", "-d", "288", "-p", "288", "-o", png.string(), svg.string()},
                                            {}, &error))
        << error;
    return readPng(png);
  }
  Picture inkscape(const std::filesystem::path& svg) {
    const std::filesystem::path png = svg.parent_path() / (svg.stem().string() + "-inkscape.png");
    std::string error;
    // HOME points into the temporary directory, which keeps the run away from the user's own home
    // folder.
    EXPECT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-dpi=288",
                                             "--export-filename=" + png.string(), svg.string()},
                                            {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
        << error;
    return readPng(png);
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(GradientPaintOutsideCheck, saved_linear_and_radial_fills_draw_alike_in_rsvg_and_inkscape) {
  const bool haveRsvg = korvi::testing::program_on_path("rsvg-convert");
  const bool haveInkscape = korvi::testing::program_on_path("inkscape");
  // Either program alone is enough to go on; each comparison below is guarded by its own flag.
  if (!haveRsvg && !haveInkscape) GTEST_SKIP() << "neither rsvg-convert nor Inkscape is installed";
  const json stops = json::array({{{"offset", 0}, {"color", "#FF0000"}, {"opacity", 1}},
                                  {{"offset", 0.4}, {"color", "#FFFF00"}, {"opacity", 1}},
                                  {{"offset", 1}, {"color", "#0000FF"}, {"opacity", 1}}});
  struct Case {
    // Serves three purposes: the label in messages, the stem of the files, and the start of the
    // SVG element name searched for, as in "<linearGradient".
    const char* name;
    json payload;
  };
  const std::vector<Case> cases = {
      {"linear", {{"target", "fill"}, {"type", "linear"}, {"angle", 30}, {"spreadMethod", "pad"}, {"stops", stops}}},
      {"radial", {{"target", "fill"}, {"type", "radial"}, {"spreadMethod", "pad"}, {"stops", stops}}},
  };
  for (const Case& c : cases) {
    // ours() has replaced the previous case's square with a picture, so a new engine is booted
    // with a plain square selected again.
    SetUp();
    engine->js_set_gradient_fill_a(c.payload);
    const std::filesystem::path saved = savedOnBox(c.name);
    // Makes sure the paint was saved as a real gradient element, since an embedded picture could
    // look the same.
    EXPECT_NE(engine->native_model->serializeMasterForSave().value_or("").find(std::string("<") + c.name + "Gradient"),
              std::string::npos)
        << c.name;
    const Picture mine = ours(c.name);
    // Not flat: the ramp's ends differ.
    ASSERT_FALSE(mine.pixels.empty());
    // Both samples lie on row 76, the middle one, and inside the square, which spans columns 4 to
    // 147. The mask leaves alpha out.
    EXPECT_NE(mine.pixels[152 * 76 + 20] & 0xFFFFFFu, mine.pixels[152 * 76 + 130] & 0xFFFFFFu) << c.name;
    ASSERT_EQ(mine.width, 152) << c.name;
    if (haveRsvg) {
      // A channel may be off by 12 levels before its pixel counts. One percent of 17424 allows 174
      // such pixels; the two percent for Inkscape below allows 348.
      const Difference d = compare(mine, rsvg(saved), 12);
      EXPECT_LE(d.off, 0.01) << c.name << " against rsvg-convert, mean difference " << d.mean;
    }
    if (haveInkscape) {
      const Difference d = compare(mine, inkscape(saved), 12);
      EXPECT_LE(d.off, 0.02) << c.name << " against Inkscape, mean difference " << d.mean;
    }
  }
}

TEST_F(GradientPaintOutsideCheck, a_saved_mesh_draws_its_corners_in_inkscape) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "Inkscape is not installed";
  // One patch has two by two corners, listed by row: red and green above, blue and white below.
  const json corners = json::array({json::array({{{"color", "#FF0000"}, {"opacity", 1}}, {{"color", "#00FF00"}, {"opacity", 1}}}),
                                    json::array({{{"color", "#0000FF"}, {"opacity", 1}}, {{"color", "#FFFFFF"}, {"opacity", 1}}})});
  ASSERT_EQ(engine->js_apply_mesh_gradient_a({{"target", "fill"}, {"rows", 1}, {"cols", 1}, {"colors", corners}}), "mesh");
  // Recolours the lower right corner from white to black after the mesh exists. The table below
  // expects black there, so it would catch a lost single-corner edit.
  ASSERT_TRUE(engine->js_set_mesh_corner_color_a(1, 1, "#000000", "fill"));
  const std::filesystem::path saved = savedOnBox("mesh");
  const Picture mine = ours("mesh");
  const Picture theirs = inkscape(saved);
  ASSERT_EQ(theirs.width, mine.width);
  // Near each corner the peer shows that corner's colour, the corner
  // written alone included.
  auto at = [](const Picture& p, double fx, double fy) {
    // The fractions scale with the picture: at 152 pixels, 0.1 and 0.9 give columns 15 and 136,
    // both inside the square.
    const int x = static_cast<int>(fx * p.width), y = static_cast<int>(fy * p.height);
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] &
           0xFFFFFFu;
  };
  struct Corner {
    double fx, fy;
    std::uint32_t rgb;
  };
  for (const Corner& corner : {Corner{0.1, 0.1, 0xFF0000}, Corner{0.9, 0.1, 0x00FF00}, Corner{0.1, 0.9, 0x0000FF},
                               Corner{0.9, 0.9, 0x000000}}) {
    for (const Picture* p : {&mine, &theirs}) {
      const std::uint32_t got = at(*p, corner.fx, corner.fy);
      for (int shift = 0; shift < 24; shift += 8) {
        // The samples lie about 8% of the side in from the corners, where neighbouring colours
        // already mix in, hence the wide limit of 60 levels.
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xff), static_cast<int>((corner.rgb >> shift) & 0xff), 60)
            << (p == &mine ? "ours" : "Inkscape's") << " near " << corner.fx << "," << corner.fy;
      }
    }
  }
  // The corner samples leave the middle of the patch unchecked; this compares the whole inside,
  // with 24 levels of tolerance and up to 5% of pixels beyond it.
  const Difference d = compare(mine, theirs, 24);
  EXPECT_LE(d.off, 0.05) << "mean difference " << d.mean;
}

}  // namespace
}  // namespace brenlow
