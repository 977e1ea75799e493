// Smart objects rendered at the document's resolution: vector and raster
// roads, clips, the plane limit, page clamping and its cache, straight and
// premultiplied pixels, and relative references.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/smart_object_placement.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "smart_object_test_support.h"
#include "testing/temp_dir.h"

namespace {

using namespace photodoc;
using smart_fixtures::bytes_of;

// The square covers points 5 to 15 of a 20 pt box, so the centre is half-transparent red and the
// corners stay clear. An opacity of 0.5 gives alpha 127.5, hence the tolerance of one around 128
// wherever the value is checked.
const char kHalfRed[] =
    "<svg width=\"20\" height=\"20\"><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" fill=\"red\" "
    "fill-opacity=\"0.5\"/></svg>";

// At 144 dpi each point becomes 2 pixels: the 20 pt box is 40 pixels wide and the matrix's shift
// of 10 pt moves its left edge to column 20. IRect lists top, left, bottom, right, so the result
// is rows 0 to 40 and columns 20 to 60, while the planes themselves start at the box's own corner.
TEST(SmartObjectRender, rasterize_gives_straight_planes_of_the_placed_box) {
  auto layer = smart_fixtures::make_layer(bytes_of(kHalfRed), smart_object::SVG, "red.svg", {1, 0, 0, 1, 10, 0});
  std::vector<Plane8> colour;
  Plane8 alpha;
  IRect bounds;
  std::string error;
  ASSERT_TRUE(rasterize_smart_object(*layer, 0, {}, colour, alpha, bounds, &error, 144)) << error;
  EXPECT_EQ(bounds, (IRect{0, 20, 40, 60}));
  ASSERT_EQ(colour.size(), 3u);
  ASSERT_TRUE(alpha.has_data());
  // Inside the square (document pixel 40, 20 → plane 20, 20) and outside.
  EXPECT_EQ(colour[0].row(20)[20], 255);
  // Straight colour keeps red at 255 under half alpha; a premultiplied plane would hold about 128
  // here.
  EXPECT_EQ(colour[1].row(20)[20], 0);
  EXPECT_EQ(colour[2].row(20)[20], 0);
  EXPECT_NEAR(alpha.row(20)[20], 128, 1);
  // Plane pixel 2, 2 lies about 1 pt into the box, outside the square that starts at pixel 10.
  // Colour must be zero there as well as alpha, so clear pixels carry no leftover colour.
  for (const Plane8* p : {&colour[0], &colour[1], &colour[2], &alpha}) EXPECT_EQ(p->row(2)[2], 0);

  std::vector<std::uint8_t> rgba;
  // The flag before the dpi asks for premultiplied pixels: red comes back scaled by alpha and so
  // equals it.
  ASSERT_TRUE(smart_object_thumbnail(*layer, 0, {}, rgba, bounds, &error, true, 144));
  // Pixels are packed four bytes each in rows of 40, so row 20, column 20 starts at byte 3280.
  const std::size_t at = (20 * 40 + 20) * 4;
  EXPECT_NEAR(rgba[at], 128, 1);
  EXPECT_EQ(rgba[at + 3], rgba[at]);
}

TEST(SmartObjectRender, clips_and_the_plane_limit) {
  // The x scale of 2000 stretches 20 pt to 40000 pixels at 72 dpi, while the height stays at 20.
  auto layer = smart_fixtures::make_layer(bytes_of(kHalfRed), smart_object::SVG, "", {2000, 0, 0, 1, 0, 0});
  std::vector<std::uint8_t> rgba;
  IRect bounds;
  std::string error;
  EXPECT_FALSE(smart_object_thumbnail(*layer, 0, {}, rgba, bounds, &error, true, 72));
  EXPECT_EQ(error, "placed object is wider than a plane can be (40000 > 30720 px)");
  // The limit applies to what is rendered and not to the whole placed box: the same layer succeeds
  // once the clip cuts it to 1000 columns, and the returned bounds are those of the clip.
  ASSERT_TRUE(smart_object_thumbnail(*layer, 0, {0, 5000, 20, 6000}, rgba, bounds, &error, true, 72)) << error;
  EXPECT_EQ(bounds, (IRect{0, 5000, 20, 6000}));
  EXPECT_EQ(rgba.size(), 20u * 1000 * 4);
  smart_object::Rendered rendered;
  // The clip starts at row 100, below the object's 20 rows. An empty overlap counts as success
  // with no surface and empty bounds, so callers must test the surface before they use it.
  ASSERT_TRUE(smart_object::render(*layer, 0, {100, 100, 200, 200}, rendered, &error, 72));
  EXPECT_FALSE(rendered.surface);
  EXPECT_EQ(rendered.bounds, IRect{});
  // A dpi of zero is refused with its own message even though the empty clip asks for the whole
  // object.
  EXPECT_FALSE(smart_object::render(*layer, 0, {}, rendered, &error, 0));
  EXPECT_EQ(error, "dpi must be > 0");
}

TEST(SmartObjectRender, raster_sources_fill_their_box_and_name_the_missing_vector_source) {
  const auto png = smart_fixtures::make_png(40, 20, 0x00ff00ff);  // 40 × 20 pt
  auto layer = smart_fixtures::make_layer(png, smart_object::Image, "", {1, 0, 0, 1, 0, 0});
  std::vector<Plane8> colour;
  Plane8 alpha;
  IRect bounds;
  std::string error;
  // The width rounds up: 40 pt gives 40, 80 and, at 300 dpi, 166.67 and so 167 pixels. The small
  // subtraction keeps floating-point noise on a whole result from adding a column.
  for (const double dpi : {72.0, 144.0, 300.0}) {
    ASSERT_TRUE(rasterize_smart_object(*layer, 0, {}, colour, alpha, bounds, &error, dpi)) << error;
    EXPECT_EQ(bounds.width(), static_cast<int>(std::ceil(40 * dpi / 72 - 1e-6)));
    // The centre is sampled because at 300 dpi the image covers the last column only in part.
    const int mid_r = bounds.height() / 2, mid_c = bounds.width() / 2;
    EXPECT_EQ(colour[1].row(mid_r)[mid_c], 255);
    EXPECT_EQ(alpha.row(mid_r)[mid_c], 255);
  }
  // The layer's declared kind is TIFF although its bytes are a PNG. The refusal starts with the
  // layer's name and reports raster kinds as Image.
  auto tiff = smart_fixtures::make_layer(png, smart_object::TIFF, "scan");
  std::string svg;
  EXPECT_FALSE(smart_object::vector_source(*tiff, 0, svg, nullptr, &error));
  EXPECT_EQ(error, "scan: a Image smart object has no vector source");
}

TEST(SmartObjectRender, pdf_pages_clamp_and_are_converted_once) {
  // Each page fills itself with its own colour, blue, green, then red, so the colour found in a
  // result tells which page was converted.
  const auto pdf = smart_fixtures::make_pdf({"0 0 1 rg 0 0 200 100 re f", "0 1 0 rg 0 0 200 100 re f",
                                             "1 0 0 rg 0 0 200 100 re f"});
  auto layer = smart_fixtures::make_layer(pdf, smart_object::PDF, "three.pdf");
  std::string svg;
  // Page 7 of three clamps to the last one, index 2, which is red; below, page -1 clamps to the
  // first, which is blue.
  ASSERT_TRUE(smart_object::vector_source(*layer, 7, svg, nullptr, nullptr));
  EXPECT_NE(svg.find("#ff0000"), std::string::npos);
  ASSERT_TRUE(smart_object::vector_source(*layer, -1, svg, nullptr, nullptr));
  EXPECT_NE(svg.find("#0000ff"), std::string::npos);
  // A cached page answers without converting: the cache's text comes back.
  smart_object::remember_pdf_svg(pdf, 2, "<svg width=\"1\" height=\"1\"><!--cached--></svg>");
  // Page 9 must clamp to index 2 before the cache is asked, or the planted text would not be
  // found. That text also has to win over the conversion of the same page made for page 7 above.
  ASSERT_TRUE(smart_object::vector_source(*layer, 9, svg, nullptr, nullptr));
  EXPECT_NE(svg.find("cached"), std::string::npos);
  EXPECT_LE(smart_object::pdf_cache_count(), smart_object::kPdfPageCacheSize);

  std::vector<std::uint8_t> rgba;
  IRect bounds;
  std::string error;
  ASSERT_TRUE(smart_object_thumbnail(*layer, 0, {}, rgba, bounds, &error, false, 72)) << error;
  EXPECT_EQ(bounds, (IRect{0, 0, 100, 200}));
  // Row 50, column 100 is the middle of the 200 by 100 page, and byte 2 of a pixel is blue, the
  // colour of page 0.
  EXPECT_EQ(rgba[(50 * 200 + 100) * 4 + 2], 255);
}

TEST(SmartObjectRender, relative_images_resolve_only_beside_a_linked_source) {
  korvi::testing::TempDir dir;
  const auto png = smart_fixtures::make_png(4, 4, 0x0000ffff);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // render opens the file.
  std::ofstream(dir / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  const std::string svg = "<svg width=\"4\" height=\"4\"><image href=\"dot.png\" width=\"4\" height=\"4\"/></svg>";
  auto linked = smart_fixtures::make_layer(bytes_of(svg), smart_object::SVG, "a.svg");
  // No a.svg is written to disk. The markup comes from the layer's bytes, and the path serves only
  // to name the folder in which references are looked up.
  linked->source_path = (dir / "a.svg").string();
  auto pasted = smart_fixtures::make_layer(bytes_of(svg), smart_object::SVG, "Pasted SVG.svg");
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The working directory is moved to the folder that holds dot.png. A pasted source that fell
  // back to the working directory would then find the image and fail the alpha check below.
  std::filesystem::current_path(dir.path());
  std::vector<std::uint8_t> a, b;
  IRect bounds;
  ASSERT_TRUE(smart_object_thumbnail(*linked, 0, {}, a, bounds, nullptr, false, 72));
  ASSERT_TRUE(smart_object_thumbnail(*pasted, 0, {}, b, bounds, nullptr, false, 72));
  std::filesystem::current_path(cwd);
  // Row 2, column 2 of the 4 by 4 result starts at byte 40, with blue at 42 and alpha at 43.
  EXPECT_EQ(a[(2 * 4 + 2) * 4 + 2], 255);
  EXPECT_EQ(a[(2 * 4 + 2) * 4 + 3], 255);
  EXPECT_EQ(b[(2 * 4 + 2) * 4 + 3], 0);
  // A path directly under the root keeps its slash, and a bare name gives the current folder, so
  // the result is never empty in these cases.
  EXPECT_EQ(smart_object::dir_name("/a/b/c.svg"), "/a/b");
  EXPECT_EQ(smart_object::dir_name("/c.svg"), "/");
  EXPECT_EQ(smart_object::dir_name("c.svg"), ".");
}

// A placed file's references reach only into its own folder: no way out by
// "..", an absolute path, a file:// address, a link or a document it shows.
TEST(SmartObjectRender, references_never_leave_the_linked_sources_folder) {
  korvi::testing::TempDir dir;
  const auto png = smart_fixtures::make_png(4, 4, 0x0000ffff);
  const auto write = [&](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  const std::string png_bytes(png.begin(), png.end());
  std::filesystem::create_directories(dir / "art" / "sub");
  write(dir / "outside.png", png_bytes);
  write(dir / "art" / "dot.png", png_bytes);
  write(dir / "art" / "sub" / "deep.png", png_bytes);
  // The link sits inside the allowed folder but its target does not, so comparing the path text
  // alone would let it through.
  std::filesystem::create_symlink(dir / "outside.png", dir / "art" / "link.png");
  const auto shows = [](const std::string& href) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><image href=\"" + href +
           "\" width=\"4\" height=\"4\"/></svg>";
  };
  // Both helper documents use a parent reference. From art this one leads out of the folder, while
  // the one in sub climbs only as far as art, which is still allowed.
  write(dir / "art" / "escape.svg", shows("../outside.png"));
  write(dir / "art" / "sub" / "up.svg", shows("../dot.png"));
  const std::string outside = (dir / "outside.png").string();
  const std::string inside = (dir / "art" / "dot.png").string();
  // An alpha of 255 means the image was read and drawn, 0 that the reference was ignored. Absolute
  // paths and file addresses are expected to give 0 even when they name dot.png inside the folder,
  // and the upper-case scheme must be caught too.
  struct Case {
    std::string href;
    bool linked;  // a linked source in dir/art, else a pasted one
    int alpha;
  } cases[] = {
      {"dot.png", true, 255},
      {"sub/deep.png", true, 255},
      {"sub/up.svg", true, 255},  // a shown document may reach back up to the source's folder
      {"../outside.png", true, 0},
      {"sub/../../outside.png", true, 0},
      {outside, true, 0},
      {inside, true, 0},
      {"file://" + outside, true, 0},
      {"FILE://" + inside, true, 0},
      {"link.png", true, 0},
      {"escape.svg", true, 0},
      {outside, false, 0},
      {"file://" + outside, false, 0},
  };
  for (const Case& c : cases) {
    auto layer = smart_fixtures::make_layer(bytes_of(shows(c.href)), smart_object::SVG,
                                            c.linked ? "a.svg" : "Pasted SVG.svg");
    if (c.linked) layer->source_path = (dir / "art" / "a.svg").string();
    std::vector<std::uint8_t> rgba;
    IRect bounds;
    // A refused reference does not fail the render: the call still succeeds and leaves the image's
    // pixels clear.
    ASSERT_TRUE(smart_object_thumbnail(*layer, 0, {}, rgba, bounds, nullptr, false, 72)) << c.href;
    ASSERT_EQ(rgba.size(), 4u * 16) << c.href;
    EXPECT_EQ(int(rgba[(2 * 4 + 2) * 4 + 3]), c.alpha) << c.href << (c.linked ? " (linked)" : " (pasted)");
  }
}

TEST(SmartObjectRender, a_source_path_an_opened_file_names_reads_nothing_beside_it) {
  korvi::testing::TempDir dir;
  const auto png = smart_fixtures::make_png(4, 4, 0x0000ffff);
  std::ofstream(dir / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  const std::string svg = "<svg width=\"4\" height=\"4\"><image href=\"dot.png\" width=\"4\" height=\"4\"/></svg>";
  // Placed here, linked to a file in the folder that holds dot.png.
  auto doc = DivuzDocument::create(Mode::RGB, 4, 4, false, 72);
  {
    auto placed = smart_fixtures::make_layer(bytes_of(svg), smart_object::SVG, "a.svg");
    placed->source_path = (dir / "a.svg").string();
    placed->placement_bounds = {0, 0, 4, 4};
    // The document takes the pointer by its base type from a named variable, so the derived
    // pointer is moved into one first. From here on the document owns the layer.
    std::unique_ptr<Layer> owned = std::move(placed);
    doc->layers.insert(owned, 0, -1);
  }
  // ASSERT macros return void and cannot be used in a lambda that yields a value, so a failed
  // render is recorded with EXPECT and a buffer shorter than 64 bytes gives -1, which matches no
  // expected alpha.
  const auto alpha_at_centre = [](const SmartObjectLayer& layer) {
    std::vector<std::uint8_t> rgba;
    IRect bounds;
    EXPECT_TRUE(smart_object_thumbnail(layer, 0, {}, rgba, bounds, nullptr, false, 72));
    return rgba.size() < 4 * 16 ? -1 : int(rgba[(2 * 4 + 2) * 4 + 3]);
  };
  const auto& placed = static_cast<const SmartObjectLayer&>(*doc->layers.roots.back());
  EXPECT_EQ(alpha_at_centre(placed), 255);

  // Saved and reopened, the path names the same folder but is only shown.
  phototiff::Bytes file;
  std::string error;
  ASSERT_TRUE(phototiff::write_tiff(*doc, file, {}, &error)) << error;
  auto back = phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &error);
  ASSERT_TRUE(back) << error;
  // The kind is checked before the unchecked downcast on the next line.
  ASSERT_EQ(back->layers.roots.back()->kind(), kSmartObjectLayer);
  auto& reopened = static_cast<SmartObjectLayer&>(*back->layers.roots.back());
  // The path survives the round trip unchanged, so the different result below must come from
  // something other than its text.
  EXPECT_EQ(reopened.source_path, placed.source_path);
  EXPECT_EQ(alpha_at_centre(reopened), 0);
  // Edit Contents keeps the path and so its standing; a file chosen here
  // resolves beside it again.
  std::vector<std::uint8_t> source = bytes_of(svg);
  // A copy of the bytes is passed because the second replace still needs them; that last call
  // moves them instead.
  ASSERT_TRUE(smart_object::replace(reopened, std::vector<std::uint8_t>(source), "a.svg", reopened.source_path, false,
                                    &error, 72))
      << error;
  EXPECT_EQ(alpha_at_centre(reopened), 0);
  // The new path names the same folder as before, so it is choosing a different file, and not a
  // change of folder, that lets dot.png be read again.
  ASSERT_TRUE(smart_object::replace(reopened, std::move(source), "b.svg", (dir / "b.svg").string(), false, &error, 72))
      << error;
  EXPECT_EQ(alpha_at_centre(reopened), 255);
}

}  // namespace
