// Paths checked against other programs: Make Selection and Stroke Path
// coverage against rsvg-convert's rendering of the same path data, and the
// paths of our TIFF and PSD files as exiftool, ImageMagick, psd-tools and
// GIMP read them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/selection/selection_state.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// The documents compared by coverage and the reference SVG share this size, and the coverage
// arrays are row-major with kWidth values to a row. Pixel (x, y) is at y * kWidth + x.
constexpr int kWidth = 400;
constexpr int kHeight = 320;
// Curves, an arc, a quadratic, a self-crossing loop and an inner square
// wound the same way (filled under the non-zero rule).
constexpr const char* kShape =
    "M50 50 C150 0 250 100 300 50 L350 250 A80 60 20 1 1 150 280 Q60 300 50 200 Z "
    "M120 120 L220 120 L220 200 L120 200 Z M260 140 L340 220 L340 140 L260 220 Z";

bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The alpha of rsvg-convert's rendering of one path element.
std::vector<std::uint8_t> rsvg_alpha(const std::filesystem::path& dir, const std::string& path_attributes) {
  // The file names are fixed, so a second call with the same directory overwrites the first call's
  // files.
  const std::filesystem::path svg = dir / "shape.svg";
  const std::filesystem::path png = dir / "shape.png";
  // The SVG has no background, so a pixel the path doesn't touch has alpha 0 and an opaque paint's
  // alpha is the path's coverage.
  const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
                           "\" height=\"" + std::to_string(kHeight) + "\"><path d=\"" + kShape + "\" " +
                           path_attributes + "/></svg>";
  std::vector<std::uint8_t> out;
  std::string error;
  if (!write_text(svg, text) || !korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}, {},
                                                             &error)) {
    // The empty result also makes the caller's size comparison fail, so a failed run can't pass as
    // a match.
    ADD_FAILURE() << "rsvg-convert failed: " << error;
    return out;
  }
  const svgscene::cairo::Surface read(cairo_image_surface_create_from_png(png.c_str()));
  cairo_surface_t* s = read.get();
  // The loop below reads kWidth by kHeight pixels without further checks, so an image of any other
  // size, or one that didn't load, leaves the result empty.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == kWidth &&
      cairo_image_surface_get_height(s) == kHeight) {
    out.resize(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
      // Alpha is the top byte of Cairo's native-endian pixel word, so the shift works on either
      // byte order.
      for (int x = 0; x < kWidth; ++x) out[static_cast<std::size_t>(y) * kWidth + x] = row[x] >> 24;
    }
  }
  return out;
}

// Intersection over union of the two coverages cut at half, and whether
// every pixel where they disagree lies within two pixels of the reference's
// edge.
void expect_same_coverage(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& reference) {
  // This also catches an empty reference from a failed rendering, before anything is indexed.
  ASSERT_EQ(ours.size(), reference.size());
  // Values of 128 and up count as covered, which reduces antialiased edges to a yes or no for each
  // pixel.
  auto inside = [&](const std::vector<std::uint8_t>& v, int x, int y) {
    return v[static_cast<std::size_t>(y) * kWidth + x] > 127;
  };
  // Looks at the 5 by 5 block around a pixel, clipped to the image. If the reference has both
  // covered and uncovered pixels there, its edge passes within two pixels. Only the reference is
  // consulted, so our own misplaced edge can't excuse itself.
  auto near_edge = [&](int x, int y) {
    bool in = false, out = false;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= kWidth || yy >= kHeight) continue;
        (inside(reference, xx, yy) ? in : out) = true;
      }
    }
    return in && out;
  };
  // either counts pixels covered in at least one image, both those covered in the two, and far the
  // disagreements that no nearby edge explains.
  long both = 0, either = 0, far = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool a = inside(ours, x, y), b = inside(reference, x, y);
      both += a && b;
      either += a || b;
      if (a != b && !near_edge(x, y)) ++far;
    }
  }
  // Two blank images would otherwise agree everywhere and lead to a division by zero.
  ASSERT_GT(either, 0);
  const double iou = static_cast<double>(both) / static_cast<double>(either);
  // With 100000 pixels in the union, at most 100 may disagree.
  EXPECT_GE(iou, 0.999);
  // The ratio alone would let a small stray patch through, since a few dozen pixels barely move
  // it. Here a single one away from an edge fails the test.
  EXPECT_EQ(far, 0) << "pixels more than 2 px from an edge disagree";
  std::cout << "coverage IoU " << platform::format_fixed(iou, 5) << " over " << either << " pixels\n";
}

// Gives each test a new model and its own temporary directory. SetUp marks the test's thread as
// the main one before creating the model, and leaves the model without a document: tests call open
// for an empty one or load a file.
class DivuzPathsOutsideCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // A failed assertion here returns from this helper only; the calling test carries on.
  void open(std::int64_t width, std::int64_t height) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }

  korvi::testing::TempDir dir_;
  std::shared_ptr<WexoDivuzModel> model_;
};

// The path becomes a selection in our document, and its mask is compared with the alpha of the
// same path data filled by rsvg-convert.
TEST_F(DivuzPathsOutsideCheckTest, make_selection_matches_rsvg_convert_fill) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  open(kWidth, kHeight);
  const std::string id = model_->pathsJob().createPathWithData(kShape, "", "", "");
  std::string error;
  ASSERT_TRUE(model_->pathsJob().pathToSelection(id, 0, 0, true, &error)) << error;
  photodoc::Plane8 plane;
  // Height comes before width here, the reverse of open.
  ASSERT_TRUE(photodoc::selection_to_plane(model_->divuzDocument()->selection, kHeight, kWidth, plane));
  std::vector<std::uint8_t> ours;
  // The plane is read row by row into a packed array, the layout the comparison indexes.
  for (int y = 0; y < kHeight; ++y) ours.insert(ours.end(), plane.row(y), plane.row(y) + kWidth);
  expect_same_coverage(ours, rsvg_alpha(dir_.path(), "fill=\"black\" fill-rule=\"nonzero\""));
}

// Paints the stroke into the document's background layer and recovers the coverage from the
// pixels, to compare with rsvg-convert's alpha.
TEST_F(DivuzPathsOutsideCheckTest, stroke_path_matches_rsvg_convert_round_stroke) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  open(kWidth, kHeight);
  const std::string id = model_->pathsJob().createPathWithData(kShape, "", "", "");
  std::string error;
  ASSERT_TRUE(model_->pathsJob().strokePath(id, 9, 0x000000, &error)) << error;
  const photodoc::Plane8& red = model_->divuzDocument()->background_layer()->planes[0];
  std::vector<std::uint8_t> ours;
  for (int y = 0; y < kHeight; ++y) {
    // The stroke is black on a white ground, so one channel is enough: an untouched pixel has red
    // 255 and gives 0, a fully covered one has red 0 and gives 255.
    for (int x = 0; x < kWidth; ++x) ours.push_back(static_cast<std::uint8_t>(255 - red.row(y)[x]));
  }
  // The width of 9 must equal the one given to strokePath, and round caps and joins are what our
  // stroke is held to.
  expect_same_coverage(ours, rsvg_alpha(dir_.path(), "fill=\"none\" stroke=\"black\" stroke-width=\"9\" "
                                                     "stroke-linecap=\"round\" stroke-linejoin=\"round\""));
}

// A document with a work path, a saved path whose name needs escaping, a
// named clipping path and a shape layer's path.
class DivuzPathFilesTest : public DivuzPathsOutsideCheckTest {
 protected:
  // The base SetUp must run first, as it creates the model that open uses. The order of the calls
  // below matters too: the readers are expected to list the paths in this order, with the clipping
  // path third.
  void SetUp() override {
    DivuzPathsOutsideCheckTest::SetUp();
    open(120, 90);
    ASSERT_FALSE(model_->pathsJob().createPathWithData("M10,10L60,10L60,40L10,40z", "work", "", "").empty());
    ASSERT_FALSE(model_->pathsJob().createPathWithData("M20,20C40,0 80,40 100,20L100,80z", "saved", "R&D <one>", "").empty());
    clip_ = model_->pathsJob().createPathWithData("M5,5L115,5L115,85L5,85z", "saved", "Cut Out", "");
    ASSERT_TRUE(model_->pathsJob().setClippingPath(clip_, 1));
    ASSERT_FALSE(model_->pathsJob().createShapeLayerWithPathData("M30,30L90,30L60,70z", 0x3366CC, "").empty());
  }
  // What a reader of our file must find, in order.
  std::vector<std::string> names() const { return {"Work Path", "R&D <one>", "Cut Out", "Shape 1 Shape Path"}; }

  // exiftool lists the clipping path name and the path resources; their
  // names show in its verbose listing.
  void expect_exiftool_lists_paths(const std::filesystem::path& path) {
    // Returns instead of skipping the test, so the caller's remaining checks still run when
    // exiftool is absent.
    if (!korvi::testing::program_on_path("exiftool")) {
      std::printf("exiftool is not installed: its check is skipped\n");
      return;
    }
    std::string out, error;
    ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-a", "-G1", "-u", path.string()}, &out, {}, &error))
        << error;
    // The run of spaces is exiftool's column padding and is part of the text matched.
    EXPECT_NE(out.find("Clipping Path Name              : Cut Out"), std::string::npos) << out;
    // These are resource ids 2000 to 2003 in hexadecimal, one for each of the four paths.
    for (const char* tag : {"0x07d0", "0x07d1", "0x07d2", "0x07d3"}) EXPECT_NE(out.find(tag), std::string::npos) << out;
    ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-v2", path.string()}, &out, {}, &error)) << error;
    for (const std::string& name : names()) {
      EXPECT_NE(out.find("Name=\"" + name + "\""), std::string::npos) << name << "\n" << out;
    }
  }

  // Checks that a second model which loaded the file lists the same names in the same order, with
  // the clipping path and its geometry intact.
  void expect_reopened(WexoDivuzModel& reader) {
    std::vector<std::string> got;
    for (const WexoDivuzPathInfo& info : reader.pathsJob().list()) got.push_back(info.name);
    EXPECT_EQ(got, names());
    EXPECT_EQ(reader.pathsJob().clippingPathName(), "Cut Out");
    const auto list = reader.pathsJob().list();
    // Stops before the indexing below if a path is missing.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[2].isClipping);
    EXPECT_EQ(list[2].pathData, "M5,5L115,5L115,85L5,85z");
    // The curved path is compared with what the writing model lists, not with the string it was
    // created from, so only a change made by the file round trip counts.
    EXPECT_EQ(list[1].pathData, model_->pathsJob().list()[1].pathData);
  }

  std::string clip_;
};

// Our TIFF is read back by a fresh model, then by exiftool and ImageMagick, so that an error
// shared by our writer and reader would still be seen from outside.
TEST_F(DivuzPathFilesTest, tiff_paths_reopen_and_read_in_exiftool_and_imagemagick) {
  const std::filesystem::path path = dir_ / "paths.tif";
  std::string error;
  ASSERT_TRUE(model_->files().writeTIFFToURL(path, &error)) << error;
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openTIFFAtPath(path.string(), &error)) << error;
  expect_reopened(*reader);

  expect_exiftool_lists_paths(path);
  // The program is looked for at this fixed path, not on PATH, and is run by the same path.
  if (std::filesystem::exists("/usr/bin/convert")) {
    // "#1" is the first path resource; a name picks that path.
    struct Case {
      const char* selector;
      const char* anchors;
    };
    // Each expected text is the four anchors of a straight-sided path from SetUp, without the
    // closing step: "#1" must give the work path, and the name must give the clipping path.
    const Case cases[] = {{"#1", "M 10 10\nL 60 10\nL 60 40\nL 10 40"}, {"Cut Out", "M 5 5\nL 115 5\nL 115 85\nL 5 85"}};
    for (const Case& c : cases) {
      std::string out;
      // The format string asks for the 8BIM resource between ids 1999 and 2998 that fits the
      // selector, and info: prints it instead of writing an image.
      ASSERT_TRUE(korvi::testing::run_program_output(
          {"/usr/bin/convert", path.string(), "-format", std::string("%[8BIM:1999,2998:") + c.selector + "]", "info:"},
          &out, {}, &error))
          << error;
      EXPECT_NE(out.find(c.anchors), std::string::npos) << c.selector << "\n" << out;
    }
  } else {
    std::printf("/usr/bin/convert is not installed: its check is skipped\n");
  }
}

// The PSD goes through the same reopening and exiftool checks as the TIFF, then through psd-tools
// in a Python process.
TEST_F(DivuzPathFilesTest, psd_paths_reopen_and_read_in_psd_tools) {
  const std::filesystem::path path = dir_ / "paths.psd";
  std::string error;
  ASSERT_TRUE(model_->files().writePSDToURL(path, false, &error)) << error;
  // openPSDData takes the file's contents, not a path, so the file is read whole, in binary mode.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto reader = WexoDivuzModel::create();
  ASSERT_TRUE(reader->files().openPSDData(bytes, &error)) << error;
  expect_reopened(*reader);
  expect_exiftool_lists_paths(path);

  // The reopening and exiftool checks have already run by now, so this skip leaves out only the
  // psd-tools part, and failures recorded above still count.
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "Debian's python3 is not installed";
  // Prints one line for each path resource and a "clipping" line for resource 2999, which holds
  // the clipping path's name. The checks below search for these texts.
  const std::string script =
      "import sys\n"
      "from psd_tools import PSDImage\n"
      "psd = PSDImage.open(sys.argv[1])\n"
      "for key, res in psd.image_resources.items():\n"
      "    k = int(key)\n"
      "    if 2000 <= k <= 2998: print('path', k, res.name)\n"
      "    if k == 2999: print('clipping', res.data.value)\n";
  std::string out;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", script, path.string()}, &out, {}, &error)) {
    // A missing module makes the script exit with an error, so the message is searched to tell an
    // absent psd-tools, which skips, from a real reading error, which fails.
    if (error.find("No module named") != std::string::npos) GTEST_SKIP() << "psd-tools is not installed";
    FAIL() << error;
  }
  for (const std::string& name : names()) EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out;
  EXPECT_NE(out.find("clipping Cut Out"), std::string::npos) << out;
  std::printf("psd-tools:\n%s", out.c_str());
}

// GIMP loads our TIFF in batch mode and writes the names of the paths it found to a text file,
// which the test then reads.
TEST_F(DivuzPathFilesTest, gimp_loads_the_same_vectors) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  const std::filesystem::path path = dir_ / "paths.tif";
  std::string error;
  ASSERT_TRUE(model_->files().writeTIFFToURL(path, &error)) << error;
  const std::filesystem::path listing = dir_ / "vectors.txt";
  // Script-Fu procedures return lists, hence car for a single result. The vectors call returns a
  // count and then the array, hence cadr.
  const std::string script =
      "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + path.string() + "\" \"" + path.string() +
      "\")))"
      "       (vectors (vector->list (cadr (gimp-image-get-vectors image))))"
      "       (port (open-output-file \"" + listing.string() + "\")))"
      "  (for-each (lambda (v) (display (car (gimp-item-get-name v)) port) (newline port)) vectors)"
      "  (close-output-port port))";
  std::vector<std::string> env;
  // environ is an array of NAME=value strings ended by a null pointer.
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("HOME=" + dir_.path().string());
  env.push_back("XDG_CONFIG_HOME=" + (dir_.path() / "config").string());
  env.push_back("XDG_CACHE_HOME=" + (dir_.path() / "cache").string());
  std::string out;
  // GIMP runs without an interface, data files or fonts. The second batch command makes it quit,
  // as it would otherwise keep running after the script.
  ASSERT_TRUE(korvi::testing::run_program_output({"gimp", "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"},
                                                 &out, env, &error))
      << error;
  std::ifstream in(listing);
  const std::string names_text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This looks for the names only and doesn't check their order.
  for (const std::string& name : names()) EXPECT_NE(names_text.find(name), std::string::npos) << name << "\n" << names_text;
}

// GIMP's own TIFF and PSD files with a path: the path opens with its name and
// anchors.
TEST_F(DivuzPathsOutsideCheckTest, gimp_made_files_open_with_their_path) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  const std::string tif = (dir_ / "gimp.tif").string(), psd = (dir_ / "gimp.psd").string();
  // The 18 numbers are three knots of handle, anchor, handle, each an x and a y. The handles sit
  // on their anchors, so the sides are straight, and TRUE closes the triangle (10, 10), (100, 20),
  // (60, 70).
  const std::string script =
      "(let* ((image (car (gimp-image-new 120 80 RGB)))"
      "       (layer (car (gimp-layer-new image 120 80 RGB-IMAGE \"Background\" 100 LAYER-MODE-NORMAL)))"
      "       (v (car (gimp-vectors-new image \"Petal outline\"))))"
      "  (gimp-image-insert-layer image layer 0 0)"
      "  (gimp-drawable-fill layer FILL-WHITE)"
      "  (gimp-image-insert-vectors image v 0 0)"
      "  (gimp-vectors-stroke-new-from-points v 0 18"
      "    (vector 10 10 10 10 10 10  100 20 100 20 100 20  60 70 60 70 60 70) TRUE)"
      "  (file-tiff-save RUN-NONINTERACTIVE image layer \"" + tif + "\" \"" + tif + "\" 1)"
      "  (file-psd-save RUN-NONINTERACTIVE image layer \"" + psd + "\" \"" + psd + "\" 0 0))";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("HOME=" + dir_.path().string());
  env.push_back("XDG_CONFIG_HOME=" + (dir_.path() / "config").string());
  env.push_back("XDG_CACHE_HOME=" + (dir_.path() / "cache").string());
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"gimp", "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"},
                                                 &out, env, &error))
      << error;
  auto tiff_reader = WexoDivuzModel::create();
  ASSERT_TRUE(tiff_reader->files().openTIFFAtPath(tif, &error)) << error;
  std::ifstream in(psd, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto psd_reader = WexoDivuzModel::create();
  ASSERT_TRUE(psd_reader->files().openPSDData(bytes, &error)) << error;
  // The same checks run on both readers, so the two formats are held to one result.
  for (WexoDivuzModel* reader : {tiff_reader.get(), psd_reader.get()}) {
    const auto paths = reader->pathsJob().list();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].name, "Petal outline");
    // The files keep 8.24 fixed-point fractions of the image size.
    const std::vector<photodoc::Subpath> sub = photodoc::parse_path_geometry(paths[0].pathData);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_TRUE(sub[0].closed);
    const double want[3][2] = {{10, 10}, {100, 20}, {60, 70}};
    // The loop below indexes three knots, so the count must be settled first.
    ASSERT_EQ(sub[0].knots.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      // On a 120-pixel side one fixed-point step is 120 / 2^24, about 0.000007 pixel, so a
      // tolerance of 0.001 leaves ample room for rounding.
      EXPECT_NEAR(sub[0].knots[static_cast<std::size_t>(k)].anchor_x, want[k][0], 1e-3);
      EXPECT_NEAR(sub[0].knots[static_cast<std::size_t>(k)].anchor_y, want[k][1], 1e-3);
    }
    // The file's only path must also be the active one once it is open.
    EXPECT_TRUE(paths[0].isActive);
  }
}

}  // namespace

}  // namespace skiabridge
