// The vector window's layered PSD, layered and multi-page TIFF and PDF-based
// Illustrator files read by other programs: psd-tools, GIMP and Krita see
// our layers, tiffinfo our tags, ImageMagick our TIFF pixels past the
// appended source, qpdf and poppler a sound PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoArtworkLayers.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/export/source_svg_markers.h"

namespace skiabridge {
namespace {

// Turns one small SVG into PSD, TIFF and Illustrator bytes in memory, writes them to a temporary
// directory and runs command-line programs on them. What a program prints or draws is then held
// against either fixed text or the bridge's own rendering of the same SVG. A test skips when the
// programs it needs are not found, so a passing run may have checked less than the whole. Exports
// mostly use 72 dpi, where one SVG unit is one pixel and the art's coordinates can be read
// straight off the results.
const char* const kPython = "/usr/bin/python3";  // Debian's, with psd-tools and PIL

// Pixel-aligned shapes, so that every program's compositing agrees to a level.
const std::string kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\">"
    "<g id=\"L1\"><title>Paper</title><rect x=\"0\" y=\"0\" width=\"60\" height=\"40\" fill=\"#e0d0c0\"/></g>"
    "<g id=\"L2\" opacity=\"0.5\"><title>Half \xC3\xA9</title><rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" fill=\"#0000ff\"/></g>"
    "<g id=\"L3\" style=\"display:none\"><title>Hidden</title><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#00ff00\"/></g>"
    "<g id=\"L4\"><title>Top</title><rect x=\"40\" y=\"5\" width=\"15\" height=\"30\" fill=\"#ff0000\"/></g>"
    "</svg>";

// The string is built from the iterator range, so zero bytes inside the image data are kept and
// the length stays that of the vector. The result is false when the write fails, which the callers
// assert on.
bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return platform::write_file_atomically(path, std::string(bytes.begin(), bytes.end()));
}

// An environment entry for the child programs that limits their lookups to the system directories.
std::string env_path() { return "PATH=/usr/bin:/bin"; }

TEST(ArtworkExportsOutsideCheck, psd_tools_lists_our_layers_and_composites_them_as_we_draw) {
  if (!korvi::testing::program_on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  std::string probe;
  // A real import is tried because an interpreter on the path says nothing about its modules. It
  // runs the same absolute interpreter as the script below, so another python3 earlier on the path
  // cannot give a misleading answer.
  if (!korvi::testing::run_program({kPython, "-c", "import psd_tools"}, {env_path()}, &probe))
    GTEST_SKIP() << "psd-tools is not installed";
  korvi::testing::TempDir dir;
  std::string error;
  const auto psd = WexoArtworkLayerRenderer::buildArtworkPSD(kArt, WexoTIFFLayerMode::perLayer, 72, {}, &error);
  ASSERT_TRUE(psd) << error;
  ASSERT_TRUE(write(dir / "art.psd", *psd));
  // The reference has no transparency left, as the script pastes psd-tools' result onto white
  // before comparing the two.
  const auto png = WexoSkiaExport::pngDataForSVGOnWhite(kArt, 72);
  ASSERT_TRUE(png);
  ASSERT_TRUE(write(dir / "art.png", *png));
  // Prints one row per layer as name|visible|opacity, then a last row with the largest difference
  // in any channel. getextrema gives a (min, max) pair for each band, so b[1] is the worst pixel
  // of that band. The alpha channel serves as paste mask only when the composite has one.
  const std::string script =
      "import sys\n"
      "from psd_tools import PSDImage\n"
      "from PIL import Image, ImageChops\n"
      "psd = PSDImage.open(sys.argv[1])\n"
      "for layer in psd:\n"
      "    print('%s|%d|%d' % (layer.name, layer.visible, layer.opacity))\n"
      "mine = Image.open(sys.argv[2]).convert('RGB')\n"
      "theirs = Image.new('RGB', psd.size, (255, 255, 255))\n"
      "drawn = psd.composite()\n"
      "theirs.paste(drawn, mask=drawn.split()[3] if drawn.mode == 'RGBA' else None)\n"
      "print('diff %d' % max(b[1] for b in ImageChops.difference(mine, theirs).getextrema()))\n";
  std::string out;
  ASSERT_TRUE(korvi::testing::run_program_output({kPython, "-c", script, (dir / "art.psd").string(),
                                                  (dir / "art.png").string()},
                                                 &out, {env_path()}, &error))
      << error;
  std::istringstream lines(out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Four layers and the diff row. This must stay an assertion that stops the test, since the rows
  // are indexed right after it.
  ASSERT_EQ(rows.size(), 5u) << out;
  EXPECT_EQ(rows[0], "Paper|1|255");
  // Opacity 0.5 becomes a byte: 0.5 × 255 = 127.5, stored as 128. The name holds a two-byte UTF-8
  // letter, so it also shows that names outside ASCII survive.
  EXPECT_EQ(rows[1], "Half \xC3\xA9|1|128");
  // A layer with display:none is still written, switched off and with its full opacity, rather
  // than dropped.
  EXPECT_EQ(rows[2], "Hidden|0|255");
  EXPECT_EQ(rows[3], "Top|1|255");
  // rfind with position 0 tests for a prefix. Once that holds, skipping five characters lands on
  // the number: "diff 1" gives 1.
  ASSERT_EQ(rows[4].rfind("diff ", 0), 0u);
  // One level of slack covers the rounding where the half-transparent blue lies over the paper
  // colour.
  EXPECT_LE(std::atoi(rows[4].c_str() + 5), 1) << out;
}

TEST(ArtworkExportsOutsideCheck, tiffinfo_shows_pages_the_layer_block_lzw_and_resolution) {
  if (!korvi::testing::program_on_path("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  korvi::testing::TempDir dir;
  const auto layered = WexoArtworkLayerRenderer::assembleLayeredTIFF(kArt, WexoTIFFLayerMode::perLayer, 300, {});
  ASSERT_TRUE(layered);
  // The source SVG is put into the file before tiffinfo sees it, so the tags are read with that
  // extra data present.
  ASSERT_TRUE(write(dir / "layered.tiff", svgexport::embedSourceSVGMarkers(kArt, *layered)));
  std::string error;
  std::int32_t pages = 0;
  const auto multi =
      WexoArtworkLayerRenderer::assembleMultipageTIFF(kArt, WexoTIFFLayerMode::perLayer, 150, {}, &error, &pages);
  ASSERT_TRUE(multi) << error;
  ASSERT_TRUE(write(dir / "pages.tiff", *multi));
  std::string out;
  ASSERT_TRUE(korvi::testing::run_program_output({"tiffinfo", (dir / "layered.tiff").string()}, &out, {env_path()}, &error))
      << error;
  // Pixels are units × dpi / 72: 60 × 300 / 72 = 250, and 40 × 300 / 72 = 166.67, which rounds to
  // 167.
  EXPECT_NE(out.find("Image Width: 250 Image Length: 167"), std::string::npos) << out.substr(0, 600);
  EXPECT_NE(out.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << out.substr(0, 600);
  // This is the heading tiffinfo prints for the tag that carries Photoshop's layers inside a TIFF.
  EXPECT_NE(out.find("Adobe Photoshop Document Data Block:"), std::string::npos) << out.substr(0, 600);
  ASSERT_TRUE(korvi::testing::run_program_output({"tiffinfo", (dir / "pages.tiff").string()}, &out, {env_path()}, &error))
      << error;
  // The hidden layer is no page.
  EXPECT_EQ(pages, 3);
  std::size_t directories = 0;
  // tiffinfo prints this heading once per page. Searching again from at + 1 steps past the match
  // just counted, without which the loop would not end.
  for (std::size_t at = out.find("TIFF Directory at offset"); at != std::string::npos;
       at = out.find("TIFF Directory at offset", at + 1))
    ++directories;
  EXPECT_EQ(directories, 3u) << out;
  EXPECT_NE(out.find("Compression Scheme: LZW"), std::string::npos) << out;
  EXPECT_NE(out.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << out;
}

// ImageMagick's pixels of the first page of a file, as 8-bit RGBA.
bool magick_rgba(const std::filesystem::path& file, std::string* rgba, std::string* error) {
  // "[0]" picks the first image of the file, and "rgba:-" sends bare samples to standard output
  // with no header. The 60 × 40 canvas therefore comes to 60 × 40 × 4 = 9600 bytes.
  return korvi::testing::run_program_output({"/usr/bin/convert", file.string() + "[0]", "-depth", "8", "rgba:-"}, rgba,
                                            {env_path()}, error);
}

TEST(ArtworkExportsOutsideCheck, imagemagick_reads_our_tiff_and_its_layers_past_the_appended_source) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  // Pieces are made per object here, where the other tests split by layer.
  const auto layered = WexoArtworkLayerRenderer::assembleLayeredTIFF(kArt, WexoTIFFLayerMode::perObject, 72, {});
  ASSERT_TRUE(layered);
  ASSERT_TRUE(write(dir / "art.tiff", svgexport::embedSourceSVGMarkers(kArt, *layered)));
  std::int32_t w = 0, h = 0;
  const auto ours = WexoSkiaExport::rgbaForSVG(kArt, 72, &w, &h);
  ASSERT_TRUE(ours);
  std::string rgba, error;
  ASSERT_TRUE(magick_rgba(dir / "art.tiff", &rgba, &error)) << error;
  // Equal sizes are needed before the loop below, which indexes both buffers with one counter.
  ASSERT_EQ(rgba.size(), ours->size());
  int worst = 0;
  // char may be signed, so a sample of 200 could read as -56. The cast through unsigned char
  // brings it back to 0–255 before subtracting.
  for (std::size_t i = 0; i < rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(static_cast<unsigned char>(rgba[i])) - int((*ours)[i])));
  EXPECT_LE(worst, 1);
  // The layers come along at their places: the canvas, then each piece.
  std::string info;
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/identify", "-format", "%w,%h,%X,%Y;", (dir / "art.tiff").string()},
                                                 &info, {env_path()}, &error))
      << error;
  // At 72 dpi the sizes and offsets are the rectangles' own attributes: the blue one at 10,10 with
  // 30 × 20 gives "30,20,+10,+10". The hidden green square is listed too, as the fourth entry.
  EXPECT_EQ(info, "60,40,+0,+0;60,40,+0,+0;30,20,+10,+10;20,20,+0,+0;15,30,+40,+5;");
}

TEST(ArtworkExportsOutsideCheck, illustrator_file_is_a_sound_pdf_drawn_like_the_bare_one) {
  if (!korvi::testing::program_on_path("qpdf") || !korvi::testing::program_on_path("pdftoppm"))
    GTEST_SKIP() << "qpdf or poppler is not installed";
  korvi::testing::TempDir dir;
  const auto pdf = WexoSkiaExport::pdfDataForSVG(kArt, false);
  ASSERT_TRUE(pdf);
  const std::string bare(pdf->begin(), pdf->end());
  // The Illustrator file is made from the very PDF bytes saved as bare.pdf, so any difference in
  // the drawings below comes from what was added to them.
  const std::string ai = svgexport::ai_file_data(kArt, bare);
  ASSERT_TRUE(platform::write_file_atomically(dir / "bare.pdf", bare));
  ASSERT_TRUE(platform::write_file_atomically(dir / "art.ai", ai));
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"qpdf", "--check", (dir / "art.ai").string()}, &out, {env_path()}, &error))
      << error << out;
  // qpdf checks structure and stream encoding, not what the page looks like, which is why both
  // files are also drawn and compared.
  EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
  std::string drawn[2];
  const char* names[2] = {"bare.pdf", "art.ai"};
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path root = dir / ("drawn" + std::to_string(i));
    // pdftoppm adds ".ppm" to the root name itself, and -singlefile leaves out the page number, so
    // the results are drawn0.ppm and drawn1.ppm.
    ASSERT_TRUE(korvi::testing::run_program({"pdftoppm", "-r", "72", "-singlefile", (dir / names[i]).string(),
                                             root.string()},
                                            {env_path()}, &error))
        << error;
    platform::read_file(root.string() + ".ppm", &drawn[i]);
  }
  // Two unread files would leave two empty strings that compare equal, so this check gives the
  // next one its meaning.
  EXPECT_FALSE(drawn[0].empty());
  EXPECT_EQ(drawn[0], drawn[1]);
  // The SVG must come back out byte for byte, not merely as an equivalent drawing.
  EXPECT_EQ(svgexport::ai_embedded_source_svg(ai), kArt);

  // Inkscape imports it as the PDF it is.
  if (!korvi::testing::program_on_path("inkscape")) return;
  const std::filesystem::path png = dir / "inkscape.png";
  // HOME points into the temporary directory, which keeps Inkscape's profile apart from the
  // user's. 72 dpi gives one pixel per PDF point, hence the 60 × 40 expected below.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--pdf-poppler", (dir / "art.ai").string(), "--export-type=png", "--export-dpi=72",
                                           "--export-filename=" + png.string()},
                                          {"HOME=" + dir.path().string(), env_path()}, &error))
      << error;
  auto shown = photodoc::open_file(png.string(), &error);
  ASSERT_TRUE(shown) << error;
  EXPECT_EQ(shown->width, 60);
  EXPECT_EQ(shown->height, 40);
  // The cast is unchecked and relies on a flat PNG opening as a single pixel layer.
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*shown->layers.roots.front());
  ASSERT_GE(flat.planes.size(), 3u);
  // Inside the red rectangle on top.
  const int x = 47 - flat.bounds.left, y = 20 - flat.bounds.top;
  // Planes are indexed from the layer's own corner, so the canvas point is first shifted by its
  // bounds. The point 47,20 lies well within the rectangle's 40–55 by 5–35, away from edges that
  // might be blended.
  EXPECT_EQ(flat.planes[0].row(y)[x], 255);
  EXPECT_EQ(flat.planes[1].row(y)[x], 0);
}

// Krita's export of `input` as `output`, run as a new user on a display of
// its own; false with `why` when it made nothing.
bool krita_export(const std::filesystem::path& home, const std::filesystem::path& input,
                  const std::filesystem::path& output, std::string* why) {
  const std::vector<std::string> environment = {"HOME=" + home.string(), env_path()};
  // A successful exit alone does not count: the output file must exist as well.
  const auto exported = [&] {
    return korvi::testing::run_program({std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "krita", "--export",
                                        "--export-filename", output.string(), input.string()},
                                       environment, why) &&
           std::filesystem::exists(output);
  };
  // The second run happens only when the first fails, with the same home directory and output
  // path.
  return exported() || exported();
}

// Lists top-level layers only, in the document's root order. A file that cannot be opened gives an
// empty list, which then fails the caller's comparison and shows the error.
std::vector<std::string> layer_names(const std::filesystem::path& file, std::string* error) {
  std::vector<std::string> names;
  if (auto doc = photodoc::open_file(file.string(), error))
    for (const auto& layer : doc->layers.roots) names.push_back(layer->name);
  return names;
}

TEST(ArtworkExportsOutsideCheck, krita_and_gimp_open_our_layers) {
  // Krita also needs Xvfb, as it is started on a virtual display, while gimp-console runs without
  // one.
  const bool krita = korvi::testing::program_on_path("krita") && korvi::testing::program_on_path("Xvfb");
  const bool gimp = korvi::testing::program_on_path("gimp-console");
  if (!krita && !gimp) GTEST_SKIP() << "neither Krita nor GIMP is installed";
  korvi::testing::TempDir dir;
  std::string error;
  const auto psd = WexoArtworkLayerRenderer::buildArtworkPSD(kArt, WexoTIFFLayerMode::perLayer, 72, {}, &error);
  ASSERT_TRUE(psd) << error;
  ASSERT_TRUE(write(dir / "art.psd", *psd));
  const auto layered = WexoArtworkLayerRenderer::assembleLayeredTIFF(kArt, WexoTIFFLayerMode::perLayer, 72, {});
  ASSERT_TRUE(layered);
  ASSERT_TRUE(write(dir / "art.tif", svgexport::embedSourceSVGMarkers(kArt, *layered)));
  // Bottom to top, as the groups are painted in the SVG, with the hidden layer in its place.
  const std::vector<std::string> want = {"Paper", "Half \xC3\xA9", "Hidden", "Top"};
  if (krita) {
    for (const char* input : {"art.psd", "art.tif"}) {
      // The input's full name is kept, giving art.psd.ora and art.tif.ora. With one shared name,
      // the file from the first round would satisfy the existence check of the second.
      const std::filesystem::path ora = dir / (std::string(input) + ".ora");
      ASSERT_TRUE(krita_export(dir.path(), dir / input, ora, &error)) << input << ": " << error;
      EXPECT_EQ(layer_names(ora, &error), want) << input << ": " << error;
    }
  }
  if (gimp) {
    // GIMP composites the layers itself when it flattens.
    const std::string in = (dir / "art.psd").string();
    const std::string out = (dir / "gimp.png").string();
    // Flattening leaves out hidden layers and removes transparency, so the result is comparable
    // with our drawing on white. The closing gimp-quit is needed because the console would
    // otherwise stay open after the batch command.
    ASSERT_TRUE(korvi::testing::run_program(
        {"gimp-console", "-i", "-d", "-f", "-b",
         "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
             "\"))) (layer (car (gimp-image-flatten img)))) (file-png-save RUN-NONINTERACTIVE img layer \"" + out +
             "\" \"" + out + "\" 0 9 0 0 0 0 0))",
         "-b", "(gimp-quit 0)"},
        {"HOME=" + dir.path().string(), env_path()}, &error))
        << error;
    auto shown = photodoc::open_file(out, &error);
    ASSERT_TRUE(shown) << error;
    std::int32_t w = 0, h = 0;
    const auto ours = WexoSkiaExport::pngDataForSVGOnWhite(kArt, 72);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(write(dir / "ours.png", *ours));
    // Our PNG is read back through the same importer as GIMP's, so both sides are compared in the
    // same plane layout.
    auto mine = photodoc::open_file((dir / "ours.png").string(), &error);
    ASSERT_TRUE(mine) << error;
    (void)w;
    (void)h;
    const auto& a = static_cast<const photodoc::PixelLayer&>(*shown->layers.roots.front());
    const auto& b = static_cast<const photodoc::PixelLayer&>(*mine->layers.roots.front());
    // The loops take their limits from one image and index both, so the bounds have to match
    // first.
    ASSERT_EQ(a.bounds, b.bounds);
    int worst = 0;
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < a.bounds.height(); ++y)
        for (int x = 0; x < a.bounds.width(); ++x)
          worst = std::max(worst, std::abs(int(a.planes[c].row(y)[x]) - int(b.planes[c].row(y)[x])));
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace skiabridge
