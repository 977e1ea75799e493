// A user pattern's tile: the SVG text it is drawn from, the pixel size a
// raster document's fill renders it at, which kind of tile wins when a
// pattern holds both, a fetched picture of several megabytes tiled whole,
// and a markup tile drawn like rsvg-convert draws the same text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternVM.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "Brenlow/models/patterns/pattern_tile_render.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

WexoUserPattern markup_pattern(double x, double y, double w, double h) {
  WexoUserPattern p;
  p.id = "M";
  p.name = "Checks";
  p.markup = "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w / 2) +
             "\" height=\"" + std::to_string(h) + "\" fill=\"#c03020\"/>";
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  // A non-empty child list is what makes this a markup tile; the markup string alone does not, as
  // the test that clears the list shows.
  p.children = {{"rect", {{"width", std::to_string(w / 2)}, {"height", std::to_string(h)}}}};
  return p;
}

// Gives each test its own folder, defaults and store, with the store's beep turned into a counter
// so that a refused fill can be noticed.
class UserPatternTile : public ::testing::Test {
 protected:
  UserPatternTile() {
    platform::mark_main_thread();
    // The members are built before this body runs, so the store already exists when its callback
    // is set.
    store->beep = [this] { ++beeps; };
  }
  // The tile sizes a raster document's fill asks for, and their pixels.
  std::vector<std::pair<double, double>> raster_sizes(const std::vector<WexoUserPattern>& patterns) {
    // Returns one size per pattern, in the order given. The fill has to happen inside apply,
    // because the sizes are returned without running the main queue.
    std::vector<std::pair<double, double>> sizes;
    WexoPatternDocument raster;
    raster.is_raster = true;
    raster.fill_with_pattern_tile = [&](const WexoPatternDocument::TileRenderer& render, const std::string&, double w,
                                        double h) {
      sizes.emplace_back(w, h);
      // The cast drops any fraction, so the byte count below matches only if the store hands over
      // whole sizes. A failed render becomes an empty string and fails the same check.
      const std::optional<std::string> rgba = render(std::int64_t(w), std::int64_t(h));
      EXPECT_EQ(rgba.value_or("").size(), std::size_t(w * h * 4));
      return true;
    };
    // Both callbacks refer to locals of this method, so all the patterns are applied before it
    // returns.
    store->active_document = [&] { return std::optional<WexoPatternDocument>(raster); };
    for (const WexoUserPattern& p : patterns) store->apply(p, "fill");
    return sizes;
  }

  // Declaration order matters: defaults and store take their paths from dir when they are built,
  // and they are destroyed before it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::unique_ptr<WexoUserPatternStore> store = std::make_unique<WexoUserPatternStore>(defaults, dir / "Patterns");
  int beeps = 0;
};

TEST_F(UserPatternTile, the_tile_text_is_the_box_stretched_over_whole_pixels) {
  // The box numbers keep at least one decimal, so 10 is written 10.0, while 0.25 stays as short as
  // it can be and 1e21 goes to exponent form as 1e+21.
  struct Case {
    double x, y, w, h;
    const char* box;
  } cases[] = {
      {0, 0, 10, 10, "0.0 0.0 10.0 10.0"},
      {-3, 2.5, 0.25, 1e21, "-3.0 2.5 0.25 1e+21"},
      {100, 50, 20.125, 7, "100.0 50.0 20.125 7.0"},
  };
  for (const Case& c : cases) {
    WexoUserPattern p = markup_pattern(c.x, c.y, c.w, c.h);
    // Compared as a whole string, so this also proves that a pattern without defs gets no empty
    // defs element. The pixel sizes are passed as text and appear unchanged.
    EXPECT_EQ(p.svgText("64", "64", "none"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" +
                  std::string(c.box) + "\" width=\"64\" height=\"64\" preserveAspectRatio=\"none\">" + p.markup +
                  "</svg>")
        << c.box;
    p.defs = "<linearGradient id=\"g\"/>";
    const std::string with_defs = p.svgText("3", "5", "none");
    // Only the end of the text is searched for, the start having been matched exactly above. The
    // defs must come between the opening tag and the markup.
    EXPECT_NE(with_defs.find("width=\"3\" height=\"5\" preserveAspectRatio=\"none\"><defs><linearGradient id=\"g\"/></defs>" +
                             p.markup + "</svg>"),
              std::string::npos)
        << with_defs;
  }
}

TEST_F(UserPatternTile, a_raster_fill_renders_the_rounded_box_within_one_to_2048_pixels) {
  // Each side is rounded and then held to 1 to 2048 on its own, without keeping the proportions:
  // 5000 × 3 becomes 2048 × 3. A side of 0.4 rounds to 0 and is raised to 1, 12.5 goes up to 13,
  // 7.49 down to 7, and 2048.4 by 1.5 gives 2048 by 2.
  EXPECT_EQ(raster_sizes({markup_pattern(0, 0, 5000, 3), markup_pattern(0, 0, 0.4, 0.4), markup_pattern(0, 0, 12.5, 7.49),
                          markup_pattern(0, 0, 2048.4, 1.5)}),
            (std::vector<std::pair<double, double>>{{2048, 3}, {1, 1}, {13, 7}, {2048, 2}}));
  EXPECT_EQ(beeps, 0);
  // A tile past the sides a fill may ask for is never drawn.
  EXPECT_FALSE(store->tileImage(markup_pattern(0, 0, 4, 4), 2049, 4));
  // A direct call gets no such raising: a side of 0 is refused here, whereas a fill brought 0.4 up
  // to 1.
  EXPECT_FALSE(store->tileImage(markup_pattern(0, 0, 4, 4), 4, 0));
  // The pixel size is fine this time; it is the box of zero width that has nothing to stretch.
  EXPECT_FALSE(store->tileImage(markup_pattern(0, 0, 0, 4), 4, 4));
}

TEST_F(UserPatternTile, a_pattern_with_both_an_image_and_children_is_a_markup_tile) {
  // A red 2 × 2 PNG as the image, the markup a half-red half-clear square.
  WexoUserPattern both = markup_pattern(0, 0, 8, 8);
  both.imageHref =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFElEQVR4nGP8z8Dwn4GBgYGJAQoAHxcCAk+Uzr4AAAAASUVORK5CYII=";
  const std::optional<WexoPatternImage> tile = store->tileImage(both, 8, 8);
  ASSERT_TRUE(tile);
  // The index is (row × width + column) × 4, plus 3 for alpha. Row 2, column 1 gives byte 71,
  // inside the rectangle that covers columns 0 to 3.
  EXPECT_EQ(tile->rgba[(2 * 8 + 1) * 4 + 3], 255) << "the left half is drawn";
  // Column 6 of the same row is byte 91. The picture would have made it opaque, so a clear pixel
  // proves that it was left out.
  EXPECT_EQ(tile->rgba[(2 * 8 + 6) * 4 + 3], 0) << "the right half is the markup's, clear";
  // The request built for a fill must settle on the same kind as the drawn tile.
  EXPECT_TRUE(WexoUserPatternStore::applyRequest(both, "fill").contains("children"));
  // Nothing else changes between the two renders, so the child list alone decides which kind wins.
  both.children.clear();
  const std::optional<WexoPatternImage> picture = store->tileImage(both, 8, 8);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->rgba[(2 * 8 + 6) * 4 + 3], 255) << "without children the picture fills the tile";
}

TEST_F(UserPatternTile, the_palettes_image_tile_and_a_user_image_pattern_draw_alike) {
  // A 2 × 2 PNG: red, green / blue, white.
  const std::string url =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAAMIM/4EAAB/uBfsL2WiLAAAAAElFTkSuQmCC";
  WexoPatternVM vm;
  vm.setImage(2, 2, url);
  WexoUserPattern image;
  // The box has the same 6 × 4 size as the tile asked for, so both paths stretch the 2 × 2 picture
  // by the same amounts.
  image.w = 6;
  image.h = 4;
  image.markup = "<image/>";
  image.imageHref = url;
  const std::optional<std::string> palette = vm.imageTileRGBA(6, 4);
  const std::optional<WexoPatternImage> user = store->tileImage(image, 6, 4);
  ASSERT_TRUE(palette);
  ASSERT_TRUE(user);
  // The two results hold their bytes in different containers, so the user tile is copied into a
  // string to compare every byte.
  EXPECT_EQ(*palette, std::string(user->rgba.begin(), user->rgba.end()));
  const std::optional<WexoPatternImage> direct = render_image_tile(url, 6, 4, false, 1 << 20);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->rgba, user->rgba);
  EXPECT_EQ(direct->rgba[0], 255) << "red top left";
  // The data: URL is longer than 100 characters, so the text that drew under the larger bound is
  // now refused.
  EXPECT_FALSE(render_image_tile(url, 6, 4, false, 100)) << "past its text bound";
  EXPECT_FALSE(render_image_tile(url, 0, 4, false, 1 << 20));
  // Four base64 characters carry three bytes, fewer than the eight of a PNG signature, so decoding
  // must fail and give no tile.
  EXPECT_FALSE(render_image_tile("data:image/png;base64,AAAA", 6, 4, false, 1 << 20));
}

TEST_F(UserPatternTile, a_fetched_picture_of_several_megabytes_tiles_whole) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick makes the picture";
  const fs::path file = dir / "noise.png";
  std::string error;
  // Noise does not compress: about 7 MB of PNG, past the thumbnails' text bound as a data: URL.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "1536x1536", "xc:white", "+noise", "Random", "-type", "TrueColor", "-depth", "8", file.string()}, {}, &error))
      << error;
  std::ifstream in(file, std::ios::binary);
  const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The raw pixels come to 1536 × 1536 × 3 = 7,077,888 bytes and noise hardly shrinks, so the file
  // stays above 6,291,456. These two bounds keep the picture large enough to matter and still
  // within what a remote tile may hold.
  ASSERT_GT(png.size(), std::size_t(6) << 20);
  ASSERT_LT(png.size(), kMaxRemoteTileBytes);
  std::vector<std::thread> threads;
  // Replaces the network: the answer arrives on another thread, as a real fetch might. The
  // callback and response are copied into that thread because the locals here are gone before it
  // finishes.
  store->http_start = [&](platform::HttpRequest, std::function<void(platform::HttpResponse)> done) {
    platform::HttpResponse response;
    response.status = 200;
    response.body = png;
    threads.emplace_back([done, response] { done(response); });
  };
  WexoUserPattern remote;
  remote.id = "N";
  remote.name = "Noise";
  remote.markup = "<image/>";
  remote.w = 64;
  remote.h = 48;
  remote.imageHref = "https://tiles.example/noise.png";
  std::vector<std::string> tiles;
  WexoPatternDocument raster;
  raster.is_raster = true;
  raster.fill_with_pattern_tile = [&](const WexoPatternDocument::TileRenderer& render, const std::string&, double w,
                                      double h) {
    // An empty string stands for a failed render, so the call is still counted and the size check
    // at the end catches it.
    tiles.push_back(render(std::int64_t(w), std::int64_t(h)).value_or(""));
    return true;
  };
  store->active_document = [&] { return std::optional<WexoPatternDocument>(raster); };
  store->apply(remote, "fill");
  // Joining first means that each answer has been handed over before the queue runs; whatever it
  // left for the main thread is then carried out by the next line.
  for (std::thread& t : threads) t.join();
  platform::run_main_queue_for(std::chrono::milliseconds(20));
  EXPECT_EQ(beeps, 0);
  ASSERT_EQ(tiles.size(), 1u);
  // 64 × 48 × 4 is 12,288 bytes, the full tile at the pattern's own box size.
  EXPECT_EQ(tiles[0].size(), std::size_t(64 * 48 * 4));
}

TEST_F(UserPatternTile, a_markup_tile_is_drawn_like_rsvg_convert_draws_its_text) {
  // Both tools are needed: one draws the reference and the other turns its PNG into bare bytes.
  for (const char* program : {"rsvg-convert", "convert"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is absent";
  }
  WexoUserPattern p;
  // The box starts away from the origin and is stretched by 3.2 across and 2.4 down, so a lost
  // offset or a uniform scale would show at once.
  p.x = 10;
  p.y = 20;
  p.w = 30;
  p.h = 20;
  p.defs = "<linearGradient id=\"g\" x1=\"0\" x2=\"1\"><stop offset=\"0\" stop-color=\"#1040a0\"/>"
           "<stop offset=\"1\" stop-color=\"#f0c020\"/></linearGradient>";
  p.markup = "<rect x=\"10\" y=\"20\" width=\"30\" height=\"20\" fill=\"url(#g)\"/>"
             "<circle cx=\"25\" cy=\"30\" r=\"8\" fill=\"#c02030\" stroke=\"#102010\" stroke-width=\"1.5\"/>";
  p.children = {{"rect", {{"width", "30"}}}};
  const std::optional<WexoPatternImage> ours = store->tileImage(p, 96, 48);
  ASSERT_TRUE(ours);
  // The reference is drawn from the pattern's own svgText at the same size, so only the two
  // renderers are being compared.
  const fs::path png = svgscene::testing::rsvg_render(dir.path(), "tile", p.svgText("96", "48", "none"));
  const fs::path raw = dir / "tile.rgba";
  std::string error;
  // The RGBA output has no header, so its length is exactly 96 × 48 × 4 = 18,432 bytes and its
  // offsets line up with the tile's.
  ASSERT_TRUE(korvi::testing::run_program({"convert", png.string(), "-depth", "8", "RGBA:" + raw.string()}, {}, &error))
      << error;
  std::ifstream in(raw, std::ios::binary);
  const std::string theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Must hold before the loop, which uses offsets from one buffer to read the other.
  ASSERT_EQ(theirs.size(), ours->rgba.size()) << "rsvg-convert drew the same 96 \u00d7 48 pixels";
  std::size_t differing = 0;
  for (std::size_t px = 0; px < theirs.size(); px += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      // A plain char may be signed, in which case a byte of 200 would read as -56 and spoil the
      // difference; the cast keeps it in 0 to 255.
      worst = std::max(worst, std::abs(int(ours->rgba[px + c]) - int(static_cast<unsigned char>(theirs[px + c]))));
    }
    // A pixel counts once, by its worst channel, and only when that is more than 8 levels off.
    differing += worst > 8 ? 1 : 0;
  }
  // Anti-aliasing along the circle's edge is all that may part.
  EXPECT_LT(differing, std::size_t(96 * 48 / 50)) << "pixels differing from rsvg-convert";
}

}  // namespace
}  // namespace brenlow
