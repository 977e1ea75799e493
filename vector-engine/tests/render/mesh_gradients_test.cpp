/*
 * Checks the path of a mesh gradient from markup to pixels: it is read into a grid of points and
 * colours, split into patches, rasterised into RGBA bytes, encoded as a data URI and painted as a
 * fill. Small meshes are built from text and parsed by a fixture, whose node goes to the function
 * under test together with a target box. That node points into the parsed document, which must
 * stay alive while the node is in use. The last test needs Inkscape and fixture files on disk, and
 * holds both ways of drawing a mesh against Inkscape's picture.
 */
#include "vector-engine/render/mesh_gradients.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/render_support.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

const std::filesystem::path kDataDir = std::filesystem::path(KORVI_TEST_DATA_DIR) / "render";

// Owns the document because mesh() returns a reference into it: the first element child, or the
// root if there is none. A temporary fixture therefore serves only until the end of the full
// expression it is made in.
struct MeshFixture {
  Document doc;
  explicit MeshFixture(const std::string& text) : doc(parse_svg(text)) {}
  const Node& mesh() const {
    for (const Node& child : doc.root.children) {
      if (child.type == NodeType::element) return child;
    }
    return doc.root;
  }
};

// The paths are the top, right, bottom and left sides, each starting where the one before ended. A
// stop's colour belongs to the corner where its side starts: red top left, green top right, blue
// bottom right, white bottom left.
std::string one_patch(const std::string& attrs, const char* a, const char* b, const char* c, const char* d) {
  return "<meshgradient " + attrs + "><meshrow><meshpatch>"
         "<stop path='" + a + "' stop-color='#f00'/><stop path='" + b + "' stop-color='#0f0'/>"
         "<stop path='" + c + "' stop-color='#00f'/><stop path='" + d + "' stop-color='#fff'/>"
         "</meshpatch></meshrow></meshgradient>";
}

struct Raster {
  std::vector<std::uint8_t> rgba;
  std::int32_t width = 0, height = 0;
  bool ok = false;
  // Rows follow each other without padding: in a raster 100 wide, pixel (98, 1) starts at byte (1
  // * 100 + 98) * 4 = 792. The pixel must lie inside the raster.
  std::array<int, 4> at(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Raster raster(const Node& mesh, const Rect& box) {
  Raster r;
  r.ok = rasterize_mesh_gradient(mesh, box, r.rgba, r.width, r.height);
  return r;
}

TEST(MeshGradients, one_patch_fills_and_fits_its_box) {
  const MeshFixture user(one_patch("x='0' y='0'", "l 100 0", "l 0 50", "l -100 0", "l 0 -50"));
  Raster r = raster(user.mesh(), {0, 0, 100, 50});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 50);
  EXPECT_EQ(r.at(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  // Other corners still mix in here. The centre of pixel (98, 1) is 98.5% across and 3% down, so
  // plain bilinear mixing gives green 0.985 * 0.97 * 255, about 244.
  EXPECT_GT(r.at(98, 1)[1], 240);
  EXPECT_GT(r.at(98, 48)[2], 240);
  EXPECT_GT(r.at(1, 48)[0], 240);
  EXPECT_GT(r.at(1, 48)[1], 240);
  // Fitted onto a smaller box: scaled by one half.
  r = raster(user.mesh(), {10, 10, 60, 35});
  EXPECT_EQ(r.width, 50);
  EXPECT_EQ(r.height, 25);
  EXPECT_EQ(r.at(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_GT(r.at(49, 24)[2], 240);
  const MeshFixture bbox(
      one_patch("gradientUnits='objectBoundingBox'", "l 1 0", "l 0 1", "l -1 0", "l 0 -1"));
  r = raster(bbox.mesh(), {0, 0, 100, 50});
  EXPECT_EQ(r.at(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_GT(r.at(98, 48)[2], 240);
  // A fractional side is rounded up, so 10.2 gives 11 columns; a box without height gives no
  // raster.
  r = raster(bbox.mesh(), {0, 0, 10.2, 3});
  EXPECT_EQ(r.width, 11);
  EXPECT_EQ(r.height, 3);
  EXPECT_FALSE(raster(bbox.mesh(), {0, 0, 10, 0}).ok);
}

TEST(MeshGradients, stop_colours_and_opacities_read_as_documented) {
  struct Case {
    const char* colour;
    const char* opacity;
    // Each short hex digit is doubled, so A becomes AA, 170. Opacity is clamped to 0..1 and scaled
    // to 255, with 0.5 giving 128. The point in 20.5 ends a number, so 20 and 5 fill two channels
    // and 30 is left over. A colour that cannot be read, which includes names such as red, becomes
    // transparent black.
    MeshColor want;
  } cases[] = {
      {"#ABC", "", {170, 187, 204, 255}},
      {" rgb(255, 128, 0) ", "0.5", {255, 128, 0, 128}},
      {"rgba(10,20.5,30)", "2", {10, 20, 5, 255}},
      {"red", "", {0, 0, 0, 0}},
      {"#12345g", "", {0, 0, 0, 0}},
      {"#102030", "-1", {16, 32, 48, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const MeshFixture f(std::string("<meshgradient><meshrow><meshpatch><stop path='l 1 0' stop-color='") + c.colour +
                        "' stop-opacity='" + c.opacity + "'/></meshpatch></meshrow></meshgradient>");
    MeshGrid grid;
    ASSERT_TRUE(read_mesh_gradient(f.mesh(), {0, 0, 1, 1}, grid));
    const MeshColor& got = grid.colors[0][0];
    EXPECT_DOUBLE_EQ(got.red, c.want.red);
    EXPECT_DOUBLE_EQ(got.green, c.want.green);
    EXPECT_DOUBLE_EQ(got.blue, c.want.blue);
    EXPECT_DOUBLE_EQ(got.alpha, c.want.alpha);
  }
}

TEST(MeshGradients, paths_need_their_points_unless_the_corner_is_known) {
  auto read = [](const std::string& text) {
    MeshGrid grid;
    return read_mesh_gradient(MeshFixture(text).mesh(), {0, 0, 10, 10}, grid);
  };
  // The curve gives two control points but no end point, and nothing else fixes that corner yet.
  EXPECT_FALSE(read("<meshgradient><meshrow><meshpatch><stop path='c 10 0 20 0'/></meshpatch></meshrow></meshgradient>"));
  // The second patch shares its left side with the first, so it lists only three stops. Its bottom
  // side ends at the first patch's bottom-right corner, which is already known, so the curve may
  // omit its end point.
  EXPECT_TRUE(read("<meshgradient><meshrow><meshpatch><stop path='l 1 0'/><stop path='l 0 1'/>"
                   "<stop path='l -1 0'/><stop path='l 0 -1'/></meshpatch><meshpatch><stop path='l 1 0'/>"
                   "<stop path='l 0 1'/><stop path='c 10 0 20 0'/></meshpatch></meshrow></meshgradient>"));
  // A line break alone does not separate numbers.
  EXPECT_FALSE(read("<meshgradient><meshrow><meshpatch><stop path='l 1&#10;0'/></meshpatch></meshrow></meshgradient>"));
  EXPECT_FALSE(read("<meshgradient/>"));
  EXPECT_FALSE(read("<meshgradient><meshrow/></meshgradient>"));
  // Extra patches of a later row are ignored.
  MeshGrid grid;
  ASSERT_TRUE(read_mesh_gradient(
      MeshFixture("<meshgradient><meshrow><meshpatch><stop path='l 1 0'/><stop path='l 0 1'/><stop path='l -1 0'/>"
                  "<stop path='l 0 -1'/></meshpatch></meshrow><meshrow><meshpatch><stop path='l 0 1'/>"
                  "<stop path='l -1 0'/><stop path='l 0 -1'/></meshpatch><meshpatch/></meshrow></meshgradient>")
          .mesh(),
      {0, 0, 10, 10}, grid));
  // Patches share the points of a common side, so n patches in a line take 3n + 1 points: 7 for
  // two rows, 4 for the single column that the first row sets.
  EXPECT_EQ(grid.points.size(), 7u);
  EXPECT_EQ(grid.points[0].size(), 4u);
}

TEST(MeshGradients, patches_come_in_drawing_order) {
  const MeshFixture f(one_patch("x='5' y='5'", "c 3 -2 7 2 10 0", "l 0 10", "l -10 0", "l 0 -10"));
  std::vector<MeshPatch> patches;
  ASSERT_TRUE(mesh_gradient_patches(f.mesh(), {5, 5, 15, 15}, patches));
  ASSERT_EQ(patches.size(), 1u);
  // Points run clockwise along the outline, three to a side. The first handle is the start plus
  // the relative numbers, 5 + 3 = 8 and 5 - 2 = 3; point 6 is the opposite corner, 5 + 10 = 15
  // both ways.
  EXPECT_DOUBLE_EQ(patches[0].points[0].x, 5);
  EXPECT_DOUBLE_EQ(patches[0].points[1].x, 8);
  EXPECT_DOUBLE_EQ(patches[0].points[1].y, 3);
  EXPECT_DOUBLE_EQ(patches[0].points[6].x, 15);
  EXPECT_DOUBLE_EQ(patches[0].points[6].y, 15);
  EXPECT_DOUBLE_EQ(patches[0].colors[2].blue, 255);  // bottom-right
  EXPECT_DOUBLE_EQ(patches[0].colors[3].red, 255);   // bottom-left, white
}

TEST(MeshGradients, crafted_meshes_stay_bounded) {
  // A huge box is rasterised under the side cap; control points far away or
  // not numbers end the subdivision.
  const MeshFixture f(one_patch("", "l 1e300 0", "c 1e308 -1e308 0 1e300 0 1e300", "l -1e300 0", "l 0 -1e300"));
  Raster r = raster(f.mesh(), {0, 0, 1e6, 20});
  ASSERT_TRUE(r.ok);
  // The cap on the long side shrinks the short one too, from 20 down to 1, but never to an empty
  // raster.
  EXPECT_EQ(r.width, kMaxMeshRasterSide);
  EXPECT_EQ(r.height, 1);
  const MeshImage image = mesh_gradient_image(f.mesh(), {0, 0, 50, 50});
  EXPECT_EQ(image.width, 50);
  const std::string uri = embed_png_data_uri(MeshFixture(one_patch("", "l 1 0", "l 0 1", "l -1 0", "l 0 -1")).mesh(),
                                             {0, 0, 4, 4});
  EXPECT_EQ(uri.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
  EXPECT_EQ(embed_png_data_uri(MeshFixture("<meshgradient/>").mesh(), {0, 0, 4, 4}), "");
}

TEST(MeshGradients, the_renderer_fills_shapes_with_meshes) {
  for (const bool gpu_mesh : {false, true}) {
    SCOPED_TRACE(gpu_mesh);
    const testing::Rendered r = testing::render_body(
        one_patch("id='m'", "l 20 0", "l 0 20", "l -20 0", "l 0 -20") +
            "<rect width='20' height='20' fill='url(#m)'/><rect x='20' width='20' height='20' fill='url(#m)'"
            " fill-opacity='0.5'/>",
        40, 20, [gpu_mesh](SceneRenderer& s) { s.gpu_mesh = gpu_mesh; });
    EXPECT_EQ(r.result.meshes, 2);
    EXPECT_EQ(r.result.unresolved, 0);
    // The pixel centre lies 7.5% in from both sides, so red is about 0.925 * 255 = 236 and green,
    // from the green and white corners, about 0.139 * 255 = 35.
    EXPECT_GT(r.red(1, 1), 225);
    EXPECT_LT(r.green(1, 1), 50);
    EXPECT_GT(r.blue(18, 18), 220);
    EXPECT_NEAR(r.alpha(30, 10), 128, 2);
  }
}

// Inkscape 1.2 draws the same fixtures: corner colours agree and interiors
// stay within interpolation noise.
TEST(MeshGradients, fixtures_render_as_inkscape_renders_them) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  korvi::testing::TempDir temp;
  for (const char* name : {"mesh-1x1", "mesh-2x2", "mesh-3x3"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path svg = kDataDir / (std::string(name) + ".svg");
    const std::filesystem::path png = temp / (std::string(name) + ".png");
    // A HOME inside the temporary folder keeps the user's own Inkscape settings out of the result.
    // The transparent background lets alpha be compared as well.
    ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-filename=" + png.string(),
                                             "--export-background-opacity=0", svg.string()},
                                            {"HOME=" + temp.path().string(), "PATH=/usr/bin:/bin"}));
    ImageRef theirs = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_TRUE(theirs);
    std::string text;
    ASSERT_TRUE(platform::read_file(svg, &text));
    Scene scene(parse_svg(text));
    const Node* mesh = nullptr;
    std::vector<const Node*> pending{&scene.root};
    while (!pending.empty() && mesh == nullptr) {
      const Node* n = pending.back();
      pending.pop_back();
      if (n->kind == ElementKind::meshgradient) mesh = n;
      for (const Node& child : n->children) pending.push_back(&child);
    }
    ASSERT_NE(mesh, nullptr);
    for (const bool patches : {false, true}) {
      // The renderer draws patches; the raster is painted the same way here.
      testing::Rendered ours = testing::render_scene(scene, 160, 120);
      // For the raster pass the rendered surface is replaced by a blank one of the same size, so
      // nothing of the patch drawing remains in the comparison.
      if (!patches) {
        ours.surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120));
        const cairo::Context context(cairo_create(ours.surface.get()));
        cairo_t* cr = context.get();
        // The mesh box is given by its corners, while cairo_rectangle below takes width and
        // height: 150 - 10 = 140 and 110 - 10 = 100.
        const cairo::Pattern raster(mesh_pattern(*mesh, {10, 10, 150, 110}, 1, false));
        cairo_set_source(cr, raster.get());
        cairo_rectangle(cr, 10, 10, 140, 100);
        cairo_fill(cr);
      }
      // Returns red, green, blue and alpha from a native-endian 32-bit pixel with alpha in the top
      // byte. The flush must come before the memory is read, and the stride counts bytes, so it is
      // added before the cast to 32-bit pixels.
      auto channels = [](cairo_surface_t* s, int x, int y) {
        cairo_surface_flush(s);
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                 y * cairo_image_surface_get_stride(s));
        return std::array<int, 4>{static_cast<int>((row[x] >> 16) & 255), static_cast<int>((row[x] >> 8) & 255),
                                  static_cast<int>(row[x] & 255), static_cast<int>(row[x] >> 24)};
      };
      // Corners of the mesh, one pixel inside the filled rect (10..150, 10..110).
      for (auto [x, y] : {std::pair{10, 10}, {149, 10}, {10, 109}, {149, 109}}) {
        const auto a = channels(ours.surface.get(), x, y), b = channels(theirs.get(), x, y);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(a[ch], b[ch], 8) << x << "," << y << " channel " << ch;
      }
      double sum = 0;
      int far = 0, count = 0;
      // Two pixels are left out along each edge, which leaves 136 * 96 = 13056. The mean runs over
      // four channels a pixel, while far counts a pixel once by its worst channel, so at most 130
      // pixels may differ by more than 16.
      for (int y = 12; y < 108; ++y) {
        for (int x = 12; x < 148; ++x, ++count) {
          const auto a = channels(ours.surface.get(), x, y), b = channels(theirs.get(), x, y);
          int worst = 0;
          for (int ch = 0; ch < 4; ++ch) {
            sum += std::abs(a[ch] - b[ch]);
            worst = std::max(worst, std::abs(a[ch] - b[ch]));
          }
          far += worst > 16;
        }
      }
      // The file name carries only the fixture's name, so just the raster pass is written; a
      // second write would replace it.
      if (const char* keep = std::getenv("KORVI_KEEP_RENDERS"); keep != nullptr && !patches) {
        cairo_surface_write_to_png(ours.surface.get(), (std::string(keep) + "/" + name + "_korvi.png").c_str());
      }
      std::cout << name << (patches ? " patches" : " raster") << ": mean " << sum / (4.0 * count) << ", over 16 "
                << static_cast<double>(far) / count << "\n";
      EXPECT_LE(sum / (4.0 * count), 3.0);
      EXPECT_LE(static_cast<double>(far) / count, 0.01);
    }
  }
}

}  // namespace
}  // namespace svgscene
