// The Layers palette's thumbnails in drawn pixels: fitted into their box,
// no file read through an image reference, the cache held to its bytes,
// and (outside check) the thumbnail documents of a real master read by
// xmllint and drawn alike by rsvg-convert.
#include "Brenlow/models/palettes/WexoLayerThumbnails.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// One pixel with its channels as int, ready for the sums and products of the rsvg-convert
// comparison. The render tests pick single pixels well inside a colour area; the comparison walks
// over the whole picture.
struct Rgba {
  int r, g, b, a;
};
Rgba pixel(const WexoLayerThumbnail& t, int x, int y) {
  // Rows follow one another without padding, four bytes to a pixel: in a picture 26 wide, (22, 6)
  // starts at (6 * 26 + 22) * 4 = 712. The point must lie inside the picture.
  const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Later markup paints on top, so red covers the left half of the blue and extra lies over both. An
// empty group as extra changes the text but not the picture, which gives the cache test distinct
// keys.
std::string red_over_blue(const std::string& extra = {}) {
  return WexoLayersVM::thumbnailSVG(
      "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#0000ff\"/>"
      "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>" + extra,
      "0 0 100 50", "");
}

}  // namespace

TEST(LayerThumbnails, a_picture_fits_its_box_and_keeps_its_aspect) {
  const auto t = WexoLayerThumbnails::render(red_over_blue(), 26, 20);
  ASSERT_TRUE(t);
  // The 100 × 50 view is scaled by the smaller of 26 / 100 and 20 / 50, that is 0.26, which makes
  // it 26 × 13.
  EXPECT_EQ(t->width, 26);
  EXPECT_EQ(t->height, 13);
  // Both points keep clear of the colour edge at x = 13, where smoothing may mix the two.
  const Rgba left = pixel(*t, 3, 6), right = pixel(*t, 22, 6);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 15);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r, 15);
  EXPECT_EQ(WexoLayerThumbnails::render("", 26, 20), nullptr);
  EXPECT_EQ(WexoLayerThumbnails::render("not svg", 26, 20), nullptr);
}

TEST(LayerThumbnails, image_references_read_no_file) {
  korvi::testing::TempDir dir;
  // A white 2 × 2 PNG beside the document, named by an absolute path.
  const std::filesystem::path png = dir / "white.png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The file must exist and be readable; otherwise the picture would stay red for the wrong
  // reason.
  ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  const std::string image = "<image x=\"0\" y=\"0\" width=\"100\" height=\"50\" href=\"" + png.string() + "\"/>";
  const auto t = WexoLayerThumbnails::render(red_over_blue(image), 20, 10);
  ASSERT_TRUE(t);
  const Rgba left = pixel(*t, 2, 5);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.g, 15);  // white would mean the file was read
}

TEST(LayerThumbnails, the_cache_keeps_to_its_budget_least_recent_first) {
  const std::string a = red_over_blue(), b = red_over_blue("<g/>"), c = red_over_blue("<g/><g/>");
  // An entry costs its text plus four bytes a pixel. b is 4 characters longer than a, and c is 8
  // longer, so the budget holds a and c exactly, but not b and c, nor all three.
  const std::size_t one = a.size() + 20 * 10 * 4;
  WexoLayerThumbnails cache(2 * one + 8);
  ASSERT_TRUE(cache.image(a, 20, 10));
  ASSERT_TRUE(cache.image(b, 20, 10));
  EXPECT_EQ(cache.renders(), 2u);
  // An unchanged render count shows a hit. Without this use, a would be the oldest entry and would
  // go when c arrives.
  cache.image(a, 20, 10);  // a becomes the most recent
  EXPECT_EQ(cache.renders(), 2u);
  cache.image(c, 20, 10);  // b goes
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_LE(cache.bytes(), 2 * one + 8);
  // a is asked for before b, because drawing b again pushes out another entry. The count of 3 is
  // the draws of a, b and c, so a was still held.
  cache.image(a, 20, 10);
  EXPECT_EQ(cache.renders(), 3u);
  cache.image(b, 20, 10);
  EXPECT_EQ(cache.renders(), 4u);
  // Another size draws again; nothing is kept for text that does not draw.
  cache.image(b, 30, 15);
  EXPECT_EQ(cache.renders(), 5u);
  // A failed draw counts as a render and is not remembered, so two tries take the count from 5 to
  // 7.
  EXPECT_EQ(cache.image("<svg", 20, 10), nullptr);
  EXPECT_EQ(cache.image("<svg", 20, 10), nullptr);
  EXPECT_EQ(cache.renders(), 7u);
}

TEST(LayerThumbnailsOutside, thumbnails_read_in_xmllint_and_draw_as_in_rsvg_convert) {
  if (!korvi::testing::program_on_path("xmllint") || !korvi::testing::program_on_path("rsvg-convert")) {
    GTEST_SKIP() << "xmllint or rsvg-convert is not installed";
  }
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  auto engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
  // The gradient lives in defs and the label has a foreign prefix, so a thumbnail has to bring
  // both along to be read and drawn on its own.
  ASSERT_TRUE(engine->bootMaster(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"120\" height=\"60\">"
      "<defs><linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
      "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient></defs>"
      "<g id=\"L\" inkscape:label=\"x\"><title>Art</title>"
      "<rect id=\"a\" x=\"0\" y=\"0\" width=\"60\" height=\"60\" fill=\"url(#lg)\" inkscape:label=\"r\"/>"
      "<g id=\"g\"><circle id=\"c\" cx=\"90\" cy=\"30\" r=\"25\" fill=\"#00aa00\"/></g></g></svg>"));
  WexoLayersVM vm(&defaults);
  vm.setEditor(engine);
  vm.refreshNow();
  ASSERT_EQ(vm.layers().size(), 1u);
  std::vector<std::string> thumbs{vm.layers()[0].thumb_svg};
  for (const WexoLayerObject& row : vm.layers()[0].objects) thumbs.push_back(row.thumb_svg);
  // The layer itself, the rectangle and the group; the circle is a child of the group and is not
  // added here.
  ASSERT_EQ(thumbs.size(), 3u);
  int n = 0;
  for (const std::string& svg : thumbs) {
    const std::filesystem::path file = dir / ("t" + std::to_string(n++) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(file, svg));
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error << "\n" << svg;
    const std::filesystem::path png = dir / "peer.png";
    // The peer gets a width only and finds its height from the aspect. Our picture is then asked
    // for in that box and must fill it exactly, so that pixels can be compared one to one.
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", "36", "-o", png.string(), file.string()}, {}, &error))
        << error;
    cairo_surface_t* peer = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(peer), CAIRO_STATUS_SUCCESS);
    const int pw = cairo_image_surface_get_width(peer), ph = cairo_image_surface_get_height(peer);
    const auto ours = WexoLayerThumbnails::render(svg, pw, ph);
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours->width, pw) << svg;
    ASSERT_EQ(ours->height, ph) << svg;
    cairo_surface_flush(peer);
    const unsigned char* data = cairo_image_surface_get_data(peer);
    const int stride = cairo_image_surface_get_stride(peer);
    double total = 0;
    for (int y = 0; y < ph; ++y) {
      for (int x = 0; x < pw; ++x) {
        std::uint32_t argb;
        // Cairo keeps a pixel as one 32-bit word in the machine's byte order, with alpha in the
        // top byte. Reading the whole word makes the shifts below right on either order, and
        // stride allows for padded rows.
        std::memcpy(&argb, data + y * stride + x * 4, 4);
        const int a = argb >> 24;
        const Rgba o = pixel(*ours, x, y);
        // Compare premultiplied values.
        const int channels[3] = {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
                                 static_cast<int>(argb & 255)};
        // Our bytes are not premultiplied while cairo's are: a red of 200 at alpha 128 becomes 100
        // here.
        const int mine[3] = {o.r * o.a / 255, o.g * o.a / 255, o.b * o.a / 255};
        for (int k = 0; k < 3; ++k) total += std::abs(channels[k] - mine[k]);
        total += std::abs(a - o.a);
      }
    }
    cairo_surface_destroy(peer);
    // The mean difference per channel must stay below 4 of 255. Two renderers smooth edges
    // differently, so single pixels may differ more; a 36 × 18 picture may add up to just under
    // 10368.
    EXPECT_LT(total / (pw * ph * 4.0), 4.0) << svg;
  }
}

}  // namespace brenlow
